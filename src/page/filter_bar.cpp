/*
 * Lets the user pick a kind of row filter and, where the kind needs them, a column and one or two
 * values. The bar filters nothing itself: it emits applyRequested or showAllRequested, and
 * filter() builds a RowFilter from whatever the inputs hold at that moment. The selected row of
 * the kind list is an index into kinds, which decides both the fields shown and the filter built,
 * while _relabel refills the lists on a language change without losing the selection.
 */
#include "page/filter_bar.h"

#include "vm/translate_vm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The order here is the order of the kind list: the label at row 3 stands for ColumnEquals because
// kinds[3] is. Reordering is harmless as long as the list is filled from this array.
constexpr RowFilter::Kind kinds[] = {RowFilter::Kind::Failing, RowFilter::Kind::Changed,
                                     RowFilter::Kind::FindMatch, RowFilter::Kind::ColumnEquals,
                                     RowFilter::Kind::ColumnBetween};

LocalizedText kindLabel(RowFilter::Kind kind) {
    switch (kind) {
    case RowFilter::Kind::Failing:
        return TranslateExtension::filterFailing();
    case RowFilter::Kind::Changed:
        return TranslateExtension::filterChanged();
    case RowFilter::Kind::FindMatch:
        return TranslateExtension::filterFound();
    case RowFilter::Kind::ColumnEquals:
        return TranslateExtension::filterColumnEquals();
    case RowFilter::Kind::ColumnBetween:
        break;
    }
    return TranslateExtension::filterColumnBetween();
}

} // namespace

FilterBar::FilterBar(TranslateVm &translate, QWidget *parent)
    : QWidget(parent), _translate(translate) {
    setObjectName(QStringLiteral("filterBar"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 2, 8, 2);
    _label = new QLabel(this);
    _kind = new QComboBox(this);
    _kind->setObjectName(QStringLiteral("filterKind"));
    _label->setBuddy(_kind);
    _column = new QComboBox(this);
    _column->setObjectName(QStringLiteral("filterColumn"));
    _value = new QLineEdit(this);
    _value->setObjectName(QStringLiteral("filterValue"));
    _and = new QLabel(this);
    _upTo = new QLineEdit(this);
    _upTo->setObjectName(QStringLiteral("filterUpTo"));
    _and->setBuddy(_upTo);
    _apply = new QPushButton(this);
    _apply->setObjectName(QStringLiteral("applyFilter"));
    _apply->setAutoDefault(false);
    _all = new QPushButton(this);
    _all->setObjectName(QStringLiteral("showAllRows"));
    _all->setAutoDefault(false);
    line->addWidget(_label);
    line->addWidget(_kind);
    line->addWidget(_column);
    line->addWidget(_value, 1);
    line->addWidget(_and);
    line->addWidget(_upTo, 1);
    line->addWidget(_apply);
    line->addWidget(_all);

    // Return pressed in an input goes to that input first, so the bar watches all four to catch it
    // in eventFilter.
    for (QWidget *input : {static_cast<QWidget *>(_kind), static_cast<QWidget *>(_column),
                           static_cast<QWidget *>(_value), static_cast<QWidget *>(_upTo)})
        input->installEventFilter(this);
    connect(_kind, qOverload<int>(&QComboBox::currentIndexChanged), this, &FilterBar::_showFields);
    connect(_apply, &QPushButton::clicked, this, &FilterBar::applyRequested);
    connect(_all, &QPushButton::clicked, this, &FilterBar::_showAll);
    connect(&_translate, &TranslateVm::changed, this, &FilterBar::_relabel);
    _relabel();
    // Needed although _relabel has just selected a kind: it does so with signals blocked, so
    // nothing has hidden the column and value fields yet.
    _showFields();
    hide();
}

void FilterBar::_relabel() {
    const TranslateEnum language = _translate.language();
    _label->setText(TranslateExtension::filterBarLabel().in(language));
    _kind->setAccessibleName(TranslateExtension::filterBarLabel().in(language));
    // The selections are read before the lists are cleared. On the first call both lists are empty
    // and report -1, which becomes row 0.
    const int kind = qMax(0, _kind->currentIndex());
    const int column = qMax(0, _column->currentIndex());
    // Clearing and refilling would otherwise announce passing selections and run _showFields for
    // each; the row is the same afterwards, so the visible fields need no change.
    const QSignalBlocker quietKind(_kind);
    const QSignalBlocker quietColumn(_column);
    _kind->clear();
    for (RowFilter::Kind each : kinds)
        _kind->addItem(kindLabel(each).in(language));
    _kind->setCurrentIndex(kind);
    _column->clear();
    // A row's position is cast to a SettingsField in filter() and back in openFor(), so
    // settingsFields() has to list the fields in the order of their enum values, starting at 0.
    for (const SettingsFieldInfo &info : settingsFields())
        _column->addItem(TranslateExtension::columnTitle(info.title).in(language));
    _column->setCurrentIndex(column);
    _column->setAccessibleName(TranslateExtension::filterColumnEquals().in(language));
    _value->setAccessibleName(TranslateExtension::filterValue().in(language));
    _value->setPlaceholderText(TranslateExtension::filterValue().in(language));
    _and->setText(TranslateExtension::filterUpTo().in(language));
    _upTo->setAccessibleName(TranslateExtension::filterUpTo().in(language));
    _apply->setText(TranslateExtension::filterApply().in(language));
    _all->setText(TranslateExtension::filterShowAll().in(language));
    _all->setToolTip(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText));
}

void FilterBar::_showFields() {
    const RowFilter::Kind kind = kinds[qMax(0, _kind->currentIndex())];
    const bool column =
        kind == RowFilter::Kind::ColumnEquals || kind == RowFilter::Kind::ColumnBetween;
    _column->setVisible(column);
    _value->setVisible(column);
    _and->setVisible(kind == RowFilter::Kind::ColumnBetween);
    _upTo->setVisible(kind == RowFilter::Kind::ColumnBetween);
}

// Column and both texts are copied whatever the kind, so a Failing filter can still carry values
// typed earlier into fields now hidden. The texts are taken as typed, neither trimmed nor checked.
RowFilter FilterBar::filter() const {
    RowFilter chosen;
    chosen.kind = kinds[qMax(0, _kind->currentIndex())];
    chosen.column = SettingsField(qMax(0, _column->currentIndex()));
    chosen.value = _value->text();
    chosen.upTo = _upTo->text();
    return chosen;
}

void FilterBar::open() {
    show();
    _kind->setFocus(Qt::ShortcutFocusReason);
}

// Selecting the kind comes first: if it changes, _showFields runs at once and makes the value
// field visible, so that it can take the focus below. The filter is only prepared here;
// applyRequested is not emitted.
void FilterBar::openFor(SettingsField column, const QString &value) {
    _kind->setCurrentIndex(
        int(std::find(std::begin(kinds), std::end(kinds), RowFilter::Kind::ColumnEquals) -
            std::begin(kinds)));
    _column->setCurrentIndex(int(column));
    _value->setText(value);
    show();
    _value->setFocus(Qt::ShortcutFocusReason);
    _value->selectAll();
}

void FilterBar::_showAll() {
    hide();
    Q_EMIT showAllRequested();
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event) {
    // Only a Return that applies is swallowed; other keys go on to the input, and so does Return
    // while a combo's list is open, where it picks the row.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return applies, from whichever of the bar's inputs; a combo's own list takes it
        // while it is open.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(qobject_cast<QComboBox *>(watched) &&
              static_cast<QComboBox *>(watched)->view()->isVisible())) {
            Q_EMIT applyRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilterBar::keyPressEvent(QKeyEvent *event) {
    // Arrives here when the focused child leaves Escape unhandled, and does the same as the
    // show-all button.
    if (event->key() == Qt::Key_Escape) {
        _showAll();
        return;
    }
    QWidget::keyPressEvent(event);
}
