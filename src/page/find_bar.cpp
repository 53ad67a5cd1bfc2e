/*
 * Turns what the user types and ticks into a pattern and a scope, and sends both to the find
 * controller on each change of text, option or column. That path runs through _search, which also
 * shows why a pattern cannot be used. Moving to a match, replacing and closing are only signalled,
 * for the owner to carry out. The column box and scope() both count on the order of
 * columnChoices(), so the two must change together.
 */
#include "page/find_bar.h"

#include "model/settings_field.h"
#include "vm/find_controller.h"
#include "vm/translate_vm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The columns a search can keep to, after "all columns": the teas' two, then the settings'.
struct ColumnChoice {
    CheckedCell::Table table;
    // A TeaField when the table is Teas and a SettingsField otherwise, so the number means nothing
    // without the table beside it.
    int column;
};

// The order is a contract: the box puts "all columns" in front, so entry n of the box is item n -
// 1 here. Entry 1 is the teas' Index, entry 2 their Name, and entry 3 the first of
// settingsFields().
QList<ColumnChoice> columnChoices() {
    QList<ColumnChoice> choices{{CheckedCell::Table::Teas, int(TeaField::Index)},
                                {CheckedCell::Table::Teas, int(TeaField::Name)}};
    for (const SettingsFieldInfo &info : settingsFields())
        choices.append({CheckedCell::Table::Settings, int(info.field)});
    return choices;
}

// A tea column other than Index is titled as the name, which holds while columnChoices() offers
// just those two. A third tea column would need its own title here.
LocalizedText choiceTitle(const ColumnChoice &choice) {
    if (choice.table == CheckedCell::Table::Teas)
        return choice.column == int(TeaField::Index) ? TranslateExtension::indexTitle()
                                                     : TranslateExtension::nameTitle();
    return TranslateExtension::columnTitle(fieldInfo(SettingsField(choice.column)).title);
}

QPushButton *barButton(QWidget *parent, const char *name) {
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // Inside a dialog, an auto-default button would be pressed by Return in a field.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// All widgets are made before the connections, and _relabel runs last because it writes to nearly
// all of them. It fills the column box with signals blocked, so building the bar starts no search.
FindBar::FindBar(FindController &find, TranslateVm &translate, QWidget *parent)
    : QWidget(parent), _find(find), _translate(translate) {
    setObjectName(QStringLiteral("findBar"));
    auto *lines = new QGridLayout(this);
    lines->setContentsMargins(8, 2, 8, 2);
    lines->setVerticalSpacing(2);

    _findLabel = new QLabel(this);
    _findField = new QLineEdit(this);
    _findField->setObjectName(QStringLiteral("findField"));
    _findField->setClearButtonEnabled(true);
    _findLabel->setBuddy(_findField);
    _previous = barButton(this, "findPrevious");
    _next = barButton(this, "findNext");
    _matchCase = new QCheckBox(this);
    _matchCase->setObjectName(QStringLiteral("matchCase"));
    _columns = new QComboBox(this);
    _columns->setObjectName(QStringLiteral("findColumns"));
    _close = barButton(this, "closeFind");
    _close->setText(QStringLiteral("\u2715"));
    lines->addWidget(_findLabel, 0, 0);
    lines->addWidget(_findField, 0, 1);
    lines->addWidget(_previous, 0, 2);
    lines->addWidget(_next, 0, 3);
    lines->addWidget(_matchCase, 0, 4);
    lines->addWidget(_columns, 0, 5);
    lines->addWidget(_close, 0, 6);

    // The pattern's error, then the options, under the find field.
    _patternError = new QLabel(this);
    _patternError->setObjectName(QStringLiteral("patternError"));
    _patternError->setWordWrap(true);
    // A hidden widget takes no room in the layout, so this row stays closed until there is an
    // error to show.
    _patternError->hide();
    lines->addWidget(_patternError, 1, 1, 1, 6);
    _wholeCell = new QCheckBox(this);
    _wholeCell->setObjectName(QStringLiteral("wholeCell"));
    _regularExpression = new QCheckBox(this);
    _regularExpression->setObjectName(QStringLiteral("regularExpression"));
    _inSelectedRows = new QCheckBox(this);
    _inSelectedRows->setObjectName(QStringLiteral("inSelectedRows"));
    auto *options = new QHBoxLayout();
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(_wholeCell);
    options->addWidget(_regularExpression);
    options->addWidget(_inSelectedRows);
    options->addStretch(1);
    lines->addLayout(options, 2, 1, 1, 6);

    _replaceLabel = new QLabel(this);
    _replaceField = new QLineEdit(this);
    _replaceField->setObjectName(QStringLiteral("replaceField"));
    _replaceLabel->setBuddy(_replaceField);
    _replace = barButton(this, "replaceOne");
    _replaceAll = barButton(this, "replaceAll");
    lines->addWidget(_replaceLabel, 3, 0);
    lines->addWidget(_replaceField, 3, 1);
    lines->addWidget(_replace, 3, 2);
    lines->addWidget(_replaceAll, 3, 3);
    lines->setColumnStretch(1, 1);

    // One filter serves both fields and tells them apart by the object watched. It sees a key
    // before the field does.
    _findField->installEventFilter(this);
    _replaceField->installEventFilter(this);
    connect(_findField, &QLineEdit::textChanged, this, &FindBar::_search);
    for (QCheckBox *option : {_matchCase, _wholeCell, _regularExpression, _inSelectedRows})
        connect(option, &QCheckBox::toggled, this, &FindBar::_search);
    connect(_columns, qOverload<int>(&QComboBox::currentIndexChanged), this, &FindBar::_search);
    connect(_previous, &QPushButton::clicked, this, [this] { Q_EMIT nextRequested(false); });
    connect(_next, &QPushButton::clicked, this, [this] { Q_EMIT nextRequested(true); });
    connect(_replace, &QPushButton::clicked, this, &FindBar::replaceRequested);
    connect(_replaceAll, &QPushButton::clicked, this, &FindBar::replaceAllRequested);
    connect(_close, &QPushButton::clicked, this, [this] {
        // Hidden before the signal goes out, so that the owner places the keyboard when the bar is
        // already gone. Escape keeps the same order.
        hide();
        Q_EMIT closed();
    });
    connect(&_translate, &TranslateVm::changed, this, &FindBar::_relabel);
    _relabel();
    hide();
}

void FindBar::_relabel() {
    const TranslateEnum language = _translate.language();
    _findLabel->setText(TranslateExtension::findLabel().in(language));
    _findField->setAccessibleName(TranslateExtension::findLabel().in(language));
    _previous->setText(TranslateExtension::findPreviousLabel().in(language));
    _previous->setToolTip(QKeySequence(Qt::SHIFT | Qt::Key_F3).toString(QKeySequence::NativeText));
    _next->setText(TranslateExtension::findNextLabel().in(language));
    _next->setToolTip(QKeySequence(Qt::Key_F3).toString(QKeySequence::NativeText));
    _matchCase->setText(TranslateExtension::matchCaseLabel().in(language));
    _wholeCell->setText(TranslateExtension::findWholeCell().in(language));
    _regularExpression->setText(TranslateExtension::findRegularExpression().in(language));
    _inSelectedRows->setText(TranslateExtension::findInSelectedRows().in(language));
    _close->setAccessibleName(TranslateExtension::closeBar().in(language));
    _close->setToolTip(TranslateExtension::closeBar().in(language));
    _replaceLabel->setText(TranslateExtension::replaceWithLabel().in(language));
    _replaceField->setAccessibleName(TranslateExtension::replaceWithLabel().in(language));
    _replace->setText(TranslateExtension::replaceLabel().in(language));
    _replaceAll->setText(TranslateExtension::replaceAllLabel().in(language));
    // Clearing the box loses the choice, so its index is kept and set again; the order of the
    // columns is the same in both languages. An unfilled box reports -1, which becomes 0, "all
    // columns".
    const int chosen = qMax(0, _columns->currentIndex());
    // Without this, clearing and refilling would each emit currentIndexChanged and start searches,
    // some with a scope the user did not choose.
    const QSignalBlocker quiet(_columns);
    _columns->clear();
    _columns->addItem(TranslateExtension::allColumnsLabel().in(language));
    for (const ColumnChoice &choice : columnChoices())
        _columns->addItem(choiceTitle(choice).in(language));
    _columns->setCurrentIndex(chosen);
    _columns->setAccessibleName(TranslateExtension::allColumnsLabel().in(language));
    // The error text was made in the language before the change; searching again writes it anew.
    if (_patternError->isVisible())
        _search();
}

Qt::CaseSensitivity FindBar::sensitivity() const {
    return _matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

FindPattern FindBar::pattern() const {
    return FindPattern(_findField->text(),
                       {sensitivity(), _wholeCell->isChecked(), _regularExpression->isChecked()});
}

FindScope FindBar::scope() const {
    FindScope scope;
    // Entry 0 leaves the table and column as FindScope sets them. Entry 3 reads item 2, the first
    // settings column.
    if (const int chosen = _columns->currentIndex(); chosen > 0) {
        const ColumnChoice choice = columnChoices().at(chosen - 1);
        scope.table = choice.table;
        scope.column = choice.column;
    }
    if (_inSelectedRows->isChecked()) {
        // With no row selected, no row to look in.
        scope.rows = _selectedRows ? _selectedRows() : std::nullopt;
        // Reached when no source was set as well as when it reports no selection. A range of zero
        // rows keeps "nothing selected" apart from the option being off, when rows is not touched.
        if (!scope.rows)
            scope.rows = FindScope::Rows{CheckedCell::Table::Settings, 0, 0};
    }
    return scope;
}

void FindBar::selectionChanged() {
    if (_inSelectedRows->isChecked() && isVisible())
        _search();
}

void FindBar::_search() {
    const FindPattern typed = pattern();
    const QString error = typed.error();
    if (!error.isEmpty())
        _patternError->setText(TranslateExtension::badPattern(error).in(_translate.language()));
    // Must come before the description below, which reads isVisible(). While the bar itself is
    // hidden that is false, and the description is emptied.
    _patternError->setVisible(!error.isEmpty());
    // The field tells a screen reader too why nothing is found.
    _findField->setAccessibleDescription(_patternError->isVisible() ? _patternError->text()
                                                                    : QString());
    // Called for a pattern with an error too, so the controller does not go on with the search
    // typed before it.
    _find.search(typed, scope());
}

// Without the replace line its text is only hidden, so the replacement typed earlier is there
// again at the next open(true).
void FindBar::open(bool replacing) {
    _replaceLabel->setVisible(replacing);
    _replaceField->setVisible(replacing);
    _replace->setVisible(replacing);
    _replaceAll->setVisible(replacing);
    show();
    _findField->setFocus(Qt::ShortcutFocusReason);
    // The last search stays in the field but selected, so the first character typed takes its
    // place.
    _findField->selectAll();
    _find.open();
}

QString FindBar::replacement() const {
    return _replaceField->text();
}

// Only the two text fields count. With the keyboard on a button of the bar this is false, and the
// page then moves it to the cell found.
bool FindBar::hasKeyboard() const {
    return _findField->hasFocus() || _replaceField->hasFocus();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Key_Enter is the one on the number pad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return finds the next match, Shift+Return the one before; in the replace field
            // it replaces the match shown.
            if (watched == _replaceField)
                Q_EMIT replaceRequested();
            else
                Q_EMIT nextRequested(!(key->modifiers() & Qt::ShiftModifier));
            // Taken here, so the field does not handle the key a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A key that the focused child leaves unhandled comes up to the bar, so Escape works from the
// buttons as well as from the fields.
void FindBar::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        Q_EMIT closed();
        return;
    }
    QWidget::keyPressEvent(event);
}
