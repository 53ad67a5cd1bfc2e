#include "page/status_line.h"

#include "page/accessible_role.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

// A column's title as the grid shows it, on one line.
LocalizedText columnTitle(const CheckedCell &cell) {
    if (cell.table == CheckedCell::Table::Teas)
        return TranslateExtension::indexTitle();
    return TranslateExtension::columnTitle(fieldInfo(cell.field).title);
}

} // namespace

// What the line says to a screen reader: a notification in the status bar, shown anew with each
// announcement. Qt 6.4 has no live regions, and its AT-SPI bridge passes no Alert event on; a
// notification inside a status bar that shows is spoken. It takes no room on the screen.
class StatusAnnouncement : public QWidget {
    Q_OBJECT
public:
    explicit StatusAnnouncement(QWidget *parent) : QWidget(parent) {
        giveAccessibleRole<StatusAnnouncement>(QAccessible::Notification);
        setObjectName(QStringLiteral("statusAnnouncement"));
        setGeometry(0, 0, 0, 0);
    }

    void say(const QString &text) {
        setAccessibleName(text);
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
};

StatusLine::StatusLine(CsvVm &workbook, TranslateVm &translate, QWidget *parent)
    : QWidget(parent), _workbook(workbook), _translate(translate) {
    giveAccessibleRole<StatusLine>(QAccessible::StatusBar);
    setObjectName(QStringLiteral("statusLine"));
    setFixedHeight(lineHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(6);
    // The place of the focused cell comes first, where the eye finds it at once.
    _place = new QLabel(this);
    _place->setObjectName(QStringLiteral("statusPlace"));
    _place->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(_place);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("statusText"));
    _label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A new text takes the room there is; it never moves the controls beside it.
    _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(_label, 1);
    _previous = new QToolButton(this);
    _previous->setObjectName(QStringLiteral("previousFailing"));
    _previous->setArrowType(Qt::UpArrow);
    _previous->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _previous->setFocusPolicy(Qt::TabFocus);
    _previous->setToolTip(QStringLiteral("Shift+F8"));
    _previous->setText(TranslateExtension::previousFailing().zh);
    _next = new QToolButton(this);
    _next->setObjectName(QStringLiteral("nextFailing"));
    _next->setArrowType(Qt::DownArrow);
    _next->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _next->setFocusPolicy(Qt::TabFocus);
    _next->setToolTip(QStringLiteral("F8"));
    _next->setText(TranslateExtension::nextFailing().zh);
    _review = new QToolButton(this);
    _review->setObjectName(QStringLiteral("reviewChanges"));
    _review->setFocusPolicy(Qt::TabFocus);
    _review->setToolTip(
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R).toString(QKeySequence::NativeText));
    _review->setText(TranslateExtension::reviewChanges().zh);
    _diskChanged = new QToolButton(this);
    _diskChanged->setObjectName(QStringLiteral("diskChanged"));
    _diskChanged->setFocusPolicy(Qt::TabFocus);
    _diskChanged->setToolTip(
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M).toString(QKeySequence::NativeText));
    _diskChanged->setText(TranslateExtension::diskChangedButton().zh);
    _diskChanged->hide();
    layout->addWidget(_diskChanged);
    layout->addWidget(_review);
    layout->addWidget(_previous);
    layout->addWidget(_next);
    connect(_review, &QToolButton::clicked, this, &StatusLine::reviewRequested);
    connect(_diskChanged, &QToolButton::clicked, this, &StatusLine::diskChangeRequested);
    connect(_previous, &QToolButton::clicked, this, &StatusLine::previousRequested);
    connect(_next, &QToolButton::clicked, this, &StatusLine::nextRequested);

    _messageTimer = new QTimer(this);
    _messageTimer->setSingleShot(true);
    connect(_messageTimer, &QTimer::timeout, this, [this] {
        _message.clear();
        _refresh();
    });

    _announcement = new StatusAnnouncement(this);
    _announceTimer = new QTimer(this);
    _announceTimer->setSingleShot(true);
    _announceTimer->setInterval(announceMilliseconds);
    connect(_announceTimer, &QTimer::timeout, this, [this] {
        QStringList said;
        for (QString &part : _toAnnounce) {
            if (!part.isEmpty())
                said << part;
            part.clear();
        }
        if (!said.isEmpty())
            _announcement->say(said.join(QStringLiteral("  ·  ")));
    });

    connect(&_workbook, &CsvVm::changed, this, &StatusLine::_refresh);
    connect(&_translate, &TranslateVm::changed, this, &StatusLine::_refresh);
    _refresh();
}

QString StatusLine::text() const {
    return _label->text();
}

void StatusLine::showMessage(const QString &message) {
    _message = message;
    _messageTimer->start(messageMilliseconds);
    _refresh();
    _announce(Part::Message, message);
}

void StatusLine::_announce(Part part, const QString &text) {
    _toAnnounce[size_t(part)] = text;
    if (!text.isEmpty())
        _announceTimer->start();
}

void StatusLine::setSearchSummary(const std::optional<LocalizedText> &summary) {
    _searchSummary = summary;
    _refresh();
}

void StatusLine::setRowsSummary(const std::optional<LocalizedText> &summary) {
    _rowsSummary = summary;
    _refresh();
}

void StatusLine::setPlace(const std::optional<LocalizedText> &place) {
    _placeText = place;
    _showPlace();
}

QString StatusLine::place() const {
    return _place->text();
}

void StatusLine::_showPlace() {
    const QString text = _placeText ? _placeText->in(_translate.language()) : QString();
    // Shown, not said: the cell that takes the focus says its own place.
    if (_place->text() != text)
        _place->setText(text);
    _place->setVisible(!text.isEmpty());
}

void StatusLine::_refresh() {
    const TranslateEnum language = _translate.language();
    QStringList parts;
    if (_rowsSummary)
        parts << _rowsSummary->in(language);
    if (_searchSummary)
        parts << _searchSummary->in(language);
    const auto first = _workbook.nextFailing(std::nullopt, true);
    if (first) {
        // Rows and cells as the file counts them.
        const bool tea = first->table == CheckedCell::Table::Teas;
        const int row = tea ? 2 : first->position + 5;
        const int cell = tea ? first->position + 1 : int(first->field) + 1;
        parts << TranslateExtension::valuesFail(_workbook.failingCount(), row, cell,
                                                columnTitle(*first))
                     .in(language);
    } else if (_workbook.hasFile())
        parts << TranslateExtension::allValuesPass().in(language);
    if (const auto &warning = _workbook.importWarning())
        parts << warning->in(language);
    // Every keystroke comes here: only what changed is set, so that nothing is laid out anew.
    // A change is said even while a message covers it; the message going is no change.
    const QString summary = parts.join(QStringLiteral("  ·  "));
    if (summary != _summary) {
        _summary = summary;
        _announce(Part::Summary, summary);
    }
    const QString text = _message.isEmpty() ? summary : _message;
    if (_label->text() != text)
        _label->setText(text);
    if (_language != language) {
        _language = language;
        _previous->setText(TranslateExtension::previousFailing().in(language));
        _next->setText(TranslateExtension::nextFailing().in(language));
        _review->setText(TranslateExtension::reviewChanges().in(language));
        _diskChanged->setText(TranslateExtension::diskChangedButton().in(language));
        _showPlace();
    }
    const bool modified = _workbook.isModified();
    if (_review->isEnabled() != modified)
        _review->setEnabled(modified);
    // Enabled rather than shown, so that the line keeps its layout as values fail and pass.
    if (_previous->isEnabled() != first.has_value()) {
        _previous->setEnabled(first.has_value());
        _next->setEnabled(first.has_value());
    }
}

void StatusLine::setDiskChanged(bool changed) {
    _diskChanged->setVisible(changed);
}

#include "status_line.moc"
