#include "page/home_page.h"

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "page/alert_overlay.h"
#include "page/disk_change_bar.h"
#include "page/filter_bar.h"
#include "page/find_bar.h"
#include "page/go_to_bar.h"
#include "page/review_panel.h"
#include "page/status_line.h"
#include "page/toolbar_button.h"
#include "tables/data_data.h"
#include "tables/row_actions.h"
#include "tables/tea_data.h"
#include "vm/cell_place.h"
#include "vm/csv_vm.h"
#include "vm/disk_change_watch.h"
#include "vm/find_controller.h"
#include "vm/recovery_journal.h"
#include "vm/row_filter.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"
#include "vm/workbook_review.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor importBlue(0x21, 0x96, 0xF3);
const QColor exportRed(0xF4, 0x43, 0x36);
constexpr QSize buttonSize(120, 60);
constexpr int toolbarMargin = 10;

} // namespace

HomePage::HomePage(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames, QWidget *parent)
    : QWidget(parent), _workbook(workbook), _translate(translate), _teaNames(teaNames) {
    setObjectName(QStringLiteral("homePage"));
    setAutoFillBackground(true);
    // Files dropped anywhere on the screen; the cells take no drops of their own.
    setAcceptDrops(true);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *toolbar = new QHBoxLayout();
    toolbar->setContentsMargins(toolbarMargin, toolbarMargin, toolbarMargin, toolbarMargin);
    toolbar->setSpacing(0);
    _importButton = new ToolbarButton(importBlue, buttonSize, this);
    _importButton->setObjectName(QStringLiteral("importButton"));
    _exportButton = new ToolbarButton(exportRed, buttonSize, this);
    _exportButton->setObjectName(QStringLiteral("exportButton"));
    _translateToggle = new TranslateToggle(this);
    _translateToggle->setObjectName(QStringLiteral("translateToggle"));
    toolbar->addWidget(_importButton);
    toolbar->addSpacing(10);
    toolbar->addWidget(_exportButton);
    toolbar->addStretch(1);
    toolbar->addWidget(_translateToggle);
    page->addLayout(toolbar);

    auto *body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    _teaTable = new TeaData(_workbook, _translate, _teaNames, this);
    _settingsGrid = new DataData(_workbook, _translate, _teaNames, this);
    _statusLine = new StatusLine(_workbook, _translate, this);
    _goToBar = new GoToBar(_translate, this);
    _find = new FindController(_workbook, this);
    _findBar = new FindBar(*_find, _translate, this);
    _filterBar = new FilterBar(_translate, this);
    _reviewPanel = new ReviewPanel(_workbook, _translate, this);
    _diskBar = new DiskChangeBar(_translate, this);
    _diskWatch = new DiskChangeWatch(_workbook, this);
    // The bars and panels open under the grid: its rows lose height, never a slot's place.
    auto *settingsColumn = new QVBoxLayout();
    settingsColumn->setContentsMargins(0, 0, 0, 0);
    settingsColumn->setSpacing(0);
    settingsColumn->addWidget(_settingsGrid, 1);
    settingsColumn->addWidget(_diskBar);
    settingsColumn->addWidget(_reviewPanel);
    settingsColumn->addWidget(_findBar);
    settingsColumn->addWidget(_filterBar);
    settingsColumn->addWidget(_goToBar);
    settingsColumn->addWidget(_statusLine);
    body->addWidget(_teaTable, 1);
    body->addLayout(settingsColumn, 4);
    page->addLayout(body, 1);

    connect(_importButton, &ToolbarButton::clicked, this, &HomePage::_onImport);
    connect(_exportButton, &ToolbarButton::clicked, this, &HomePage::_onExport);
    connect(_translateToggle, &ToolbarButton::clicked, &_translate, &TranslateVm::setTranslate);
    connect(&_translate, &TranslateVm::changed, this, &HomePage::_relabel);
    _relabel();

    const auto sayLeftOut = [this](int texts) {
        _statusLine->showMessage(TranslateExtension::pasteLeftOut(texts).in(_translate.language()));
    };
    connect(_settingsGrid, &DataData::pasteLeftOut, this, sayLeftOut);
    connect(_teaTable, &TeaData::pasteLeftOut, this, sayLeftOut);
    const auto say = [this](const LocalizedText &message) {
        _statusLine->showMessage(message.in(_translate.language()));
    };
    connect(_settingsGrid, &DataData::said, this, say);
    connect(_teaTable, &TeaData::said, this, say);
    connect(_statusLine, &StatusLine::previousRequested, this, [this] { goToFailing(false); });
    connect(_statusLine, &StatusLine::nextRequested, this, [this] { goToFailing(true); });
    connect(_goToBar, &GoToBar::chosen, this, [this](const QString &typed) {
        if (goToRow(typed))
            _goToBar->hide();
    });
    connect(_goToBar, &GoToBar::closed, this, &HomePage::_restoreFocus);
    connect(_statusLine, &StatusLine::reviewRequested, this, &HomePage::openReview);
    connect(_reviewPanel, &ReviewPanel::reverted, this, [this] {
        if (const auto step = _workbook.undoLabel())
            _say(*step);
    });
    connect(_statusLine, &StatusLine::diskChangeRequested, this, &HomePage::_goToDiskBar);
    connect(_diskBar, &DiskChangeBar::shownChanged, _statusLine, &StatusLine::setDiskChanged);
    connect(_reviewPanel, &ReviewPanel::closed, this, &HomePage::_restoreFocus);
    connect(_reviewPanel, &ReviewPanel::entryActivated, this, [this](const ReviewEntry &entry) {
        // The panel stays open beside the cell, to go on with the next entry.
        if (entry.table == CheckedCell::Table::Teas)
            _teaTable->focusCell(entry.position, TeaField(entry.column));
        else if (entry.table == CheckedCell::Table::Settings)
            _settingsGrid->focusCell(entry.position, SettingsField(entry.column));
    });
    connect(_find, &FindController::searchChanged, this, &HomePage::_markMatches);
    connect(_find, &FindController::summaryChanged, _statusLine, &StatusLine::setSearchSummary);
    connect(_find, &FindController::said, this, &HomePage::_say);
    _find->setRowShown([this](int row) { return _settingsGrid->isShown(row); });
    connect(_findBar, &FindBar::nextRequested, this, &HomePage::findNext);
    connect(_findBar, &FindBar::replaceRequested, this, &HomePage::replaceCurrent);
    connect(_findBar, &FindBar::replaceAllRequested, this, &HomePage::replaceAll);
    connect(_findBar, &FindBar::closed, this, &HomePage::_onFindClosed);
    _findBar->setSelectedRowsSource([this]() -> std::optional<FindScope::Rows> {
        if (const auto rows = _settingsGrid->selection())
            return FindScope::Rows{CheckedCell::Table::Settings, rows->top(), rows->count()};
        if (const auto teas = _teaTable->selection())
            return FindScope::Rows{CheckedCell::Table::Teas, teas->top(), teas->count()};
        return std::nullopt;
    });
    connect(_settingsGrid, &DataData::selectionChanged, this, &HomePage::_onSelectionChanged);
    connect(_settingsGrid, &DataData::shownRowsChanged, this, &HomePage::_showRows);
    connect(_settingsGrid, &DataData::filterRequested, this,
            [this](SettingsField column, const QString &value) {
                _rememberFocus();
                // Once the menu has closed and given the cell its keyboard back.
                QTimer::singleShot(0, this,
                                   [this, column, value] { _filterBar->openFor(column, value); });
            });
    connect(_filterBar, &FilterBar::applyRequested, this, &HomePage::applyFilter);
    connect(_filterBar, &FilterBar::showAllRequested, this, &HomePage::showAllRows);
    connect(_teaTable, &TeaData::selectionChanged, this, &HomePage::_onSelectionChanged);
    _connectDiskWatch();
    connect(qApp, &QApplication::focusChanged, this, &HomePage::_showPlace);
    connect(&_workbook, &CsvVm::changed, this, &HomePage::_showPlace);
    // Row changes move the selection with them without a word.
    connect(&_workbook, &CsvVm::changed, this, &HomePage::_showRows);
    _addShortcuts();
}

HomePage::~HomePage() {
    // The focused cell loses its focus as the children go, and the place is no longer to tell.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QList<HomePage::Shortcut> HomePage::_shortcuts() {
    const auto standard = [](std::initializer_list<QKeySequence::StandardKey> keys) {
        QList<QKeySequence> all;
        for (QKeySequence::StandardKey key : keys) {
            for (const QKeySequence &binding : QKeySequence::keyBindings(key)) {
                if (!all.contains(binding))
                    all << binding;
            }
        }
        return all;
    };
    QList<QKeySequence> redoKeys = standard({QKeySequence::Redo});
#ifndef Q_OS_MACOS
    // Ctrl+Y redoes on every desktop but the Mac, whatever the platform's own binding.
    for (const QKeySequence &key :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        if (!redoKeys.contains(key))
            redoKeys << key;
    }
#endif
    QList<QKeySequence> saveAsKeys = standard({QKeySequence::SaveAs});
    // Not every platform binds Save As; Ctrl+Shift+S is what every desktop editor takes.
    if (const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_S); !saveAsKeys.contains(key))
        saveAsKeys << key;
    const auto labels = [](TranslateEnum language) { return TranslateExtension(language); };
    return {
        {standard({QKeySequence::Open}),
         {labels(TranslateEnum::zh).import(), labels(TranslateEnum::en).import()},
         &HomePage::_onImport,
         "importButton"},
        {saveAsKeys, TranslateExtension::exportAsLabel(), &HomePage::_onExport, "exportButton"},
        {standard({QKeySequence::Save}), TranslateExtension::saveInPlaceLabel(),
         &HomePage::saveInPlace, "exportButton"},
        {{QKeySequence(Qt::CTRL | Qt::Key_L)},
         TranslateExtension::switchLanguage(),
         [](HomePage &home) { home._translate.setTranslate(); },
         "translateToggle"},
        {standard({QKeySequence::Undo}), TranslateExtension::undoLabel(), &HomePage::undo},
        {redoKeys, TranslateExtension::redoLabel(), &HomePage::redo},
        {{QKeySequence(Qt::Key_F8)},
         TranslateExtension::nextFailingLabel(),
         [](HomePage &home) { home.goToFailing(true); }},
        {{QKeySequence(Qt::SHIFT | Qt::Key_F8)},
         TranslateExtension::previousFailingLabel(),
         [](HomePage &home) { home.goToFailing(false); }},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
         TranslateExtension::reviewChanges(),
         &HomePage::openReview},
        {{QKeySequence(Qt::CTRL | Qt::Key_G)},
         TranslateExtension::goToRow(),
         &HomePage::openGoToRow},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
         TranslateExtension::filterBarLabel(),
         &HomePage::openFilter},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
         TranslateExtension::diskChangedKeyLabel(),
         &HomePage::_goToDiskBar},
        {standard({QKeySequence::Find}), TranslateExtension::findLabel(),
         [](HomePage &home) { home.openFind(false); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_H)},
         TranslateExtension::replaceBarLabel(),
         [](HomePage &home) { home.openFind(true); }},
        {{QKeySequence(Qt::Key_F3)},
         TranslateExtension::nextMatchLabel(),
         [](HomePage &home) { home.findNext(true); }},
        {{QKeySequence(Qt::SHIFT | Qt::Key_F3)},
         TranslateExtension::previousMatchLabel(),
         [](HomePage &home) { home.findNext(false); }},
        {standard({QKeySequence::Close, QKeySequence::Quit}), TranslateExtension::closeLabel(),
         [](HomePage &home) { home.window()->close(); }},
        {{QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)},
         TranslateExtension::shortcutsTitle(),
         &HomePage::_showShortcuts},
    };
}

QList<HomePage::Shortcut> HomePage::_rowShortcuts() {
    // The tables' own keys, listed here; each table takes them in its cells.
    QList<Shortcut> keys;
    for (RowAction action : {RowAction::SelectRow, RowAction::InsertAbove, RowAction::Delete,
                             RowAction::DuplicateBelow, RowAction::DuplicateAbove,
                             RowAction::MoveUp, RowAction::MoveDown, RowAction::FillDown})
        keys.append({keysOf(action), labelOf(action), {}});
    keys.append({{QKeySequence(Qt::SHIFT | Qt::Key_Up), QKeySequence(Qt::SHIFT | Qt::Key_Down)},
                 labelOf(RowAction::ExtendDown),
                 {}});
    keys.append({{QKeySequence(Qt::Key_Return)}, TranslateExtension::commitDownLabel(), {}});
    keys.append(
        {{QKeySequence(Qt::SHIFT | Qt::Key_Return)}, TranslateExtension::commitUpLabel(), {}});
    keys.append({{QKeySequence(Qt::Key_Escape)}, TranslateExtension::takeBackTypingLabel(), {}});
    keys.append({{QKeySequence(Qt::Key_Menu)}, TranslateExtension::cellMenuLabel(), {}});
    return keys;
}

void HomePage::_addShortcuts() {
    // The platform's own keys where it has them; they work whatever has the focus in the window.
    for (const Shortcut &entry : _shortcuts()) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(entry.keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action = entry.action] {
            // Nothing under an open alert or a running piece of work is reached.
            if (!_alertShown())
                action(*this);
        });
    }
}

void HomePage::_showShortcuts() {
    // Every key that works, as the platform writes it.
    const TranslateEnum language = _translate.language();
    QStringList text;
    for (const Shortcut &entry : _shortcuts() + _rowShortcuts()) {
        QStringList keys;
        for (const QKeySequence &key : entry.keys)
            keys << key.toString(QKeySequence::NativeText);
        // The menu's letter marks go.
        static const QRegularExpression menuLetterMark(QStringLiteral("\\(&.\\)|&"));
        const QString label = QString(entry.label.in(language)).remove(menuLetterMark);
        text << keys.join(QStringLiteral(" / ")) + QStringLiteral("\t") + label;
    }
    _showAlert(TranslateExtension::shortcutsTitle().in(language), text.join(u'\n'));
}

void HomePage::undo() {
    // A tea cell being typed in commits first: its text is the latest step.
    commitTyping();
    const auto step = _workbook.undoLabel();
    _workbook.undo();
    // Said, as a screen reader hears nothing else of it but the cell's new text.
    if (step)
        _say(TranslateExtension::undoneStep(*step));
}

void HomePage::redo() {
    commitTyping();
    const auto step = _workbook.redoLabel();
    _workbook.redo();
    if (step)
        _say(TranslateExtension::redoneStep(*step));
}

bool HomePage::_alertShown() const {
    const QList<AlertOverlay *> alerts = window()->findChildren<AlertOverlay *>();
    return std::any_of(alerts.cbegin(), alerts.cend(),
                       [](const AlertOverlay *alert) { return alert->isVisible(); });
}

void HomePage::goToFailing(bool forward) {
    if (_alertShown())
        return;
    std::optional<CheckedCell> from;
    if (const auto cell = _settingsGrid->focusedCell())
        from = CheckedCell{CheckedCell::Table::Settings, cell->first, cell->second};
    else if (const auto tea = _teaTable->focusedTea())
        from = CheckedCell{CheckedCell::Table::Teas, *tea, SettingsField::WaterTemp};
    _focusFailing(from, forward);
}

void HomePage::_focusFailing(const std::optional<CheckedCell> &from, bool forward) {
    auto target = _workbook.nextFailing(from, forward);
    // Inside a filter, the failing cells of the rows shown.
    const auto first = target;
    while (target && target->table == CheckedCell::Table::Settings &&
           !_settingsGrid->isShown(target->position)) {
        target = _workbook.nextFailing(target, forward);
        if (target == first)
            return;
    }
    if (!target)
        return;
    // Past the last one the search starts again from the first, and says so.
    if (from && (forward ? !(*from < *target) : !(*target < *from)))
        _say(forward ? TranslateExtension::wrappedToFirstFailing()
                     : TranslateExtension::wrappedToLastFailing());
    if (target->table == CheckedCell::Table::Teas)
        _teaTable->focusCell(target->position, TeaField::Index);
    else
        _settingsGrid->focusCell(target->position, target->field);
}

void HomePage::_say(const LocalizedText &message) {
    _statusLine->showMessage(message.in(_translate.language()));
}

void HomePage::_showPlace() {
    std::optional<LocalizedText> place;
    if (const auto cell = _settingsGrid->focusedCell()) {
        if (cell->first >= 0)
            place =
                placeOf(FoundCell{CheckedCell::Table::Settings, cell->first, int(cell->second)});
    } else if (const auto tea = _teaTable->focusedCell()) {
        if (tea->first >= 0)
            place = placeOf(FoundCell{CheckedCell::Table::Teas, tea->first, int(tea->second)});
    }
    _statusLine->setPlace(place);
}

void HomePage::_onSelectionChanged() {
    _showRows();
    _findBar->selectionChanged();
}

void HomePage::_showRows() {
    // Nothing to say while every row is shown and none is selected: the common keystroke.
    if (!_settingsGrid->shownRows() && !_settingsGrid->selection() && !_teaTable->selection() &&
        _rowsSaid.isEmpty())
        return;
    // How many rows a filter shows, and how many are selected, in the table that has a
    // selection.
    QStringList parts[2];
    for (const TranslateEnum language : {TranslateEnum::zh, TranslateEnum::en}) {
        QStringList &said = parts[int(language)];
        if (const auto &shown = _settingsGrid->shownRows())
            said << TranslateExtension::showingRows(qint64(shown->size()), _workbook.rows().size())
                        .in(language);
        if (const auto rows = _settingsGrid->selection())
            said << TranslateExtension::rowsSelected(rows->count()).in(language);
        else if (const auto teas = _teaTable->selection())
            said << TranslateExtension::rowsSelected(teas->count()).in(language);
    }
    std::optional<LocalizedText> summary;
    if (!parts[0].isEmpty())
        summary = LocalizedText{parts[0].join(QStringLiteral("  ·  ")),
                                parts[1].join(QStringLiteral("  ·  "))};
    // Every keystroke comes here: the line is told only of a change.
    const QString said = summary ? summary->zh + u'\n' + summary->en : QString();
    if (said == _rowsSaid)
        return;
    _rowsSaid = said;
    _statusLine->setRowsSummary(summary);
}

void HomePage::openFilter() {
    // A cell the keyboard was in; the bar's own widgets are not remembered.
    _rememberFocus();
    _filterBar->open();
}

void HomePage::applyFilter() {
    commitTyping();
    // Found cells are those of the text in the find bar, as the tables mark them.
    _settingsGrid->setShownRows(rowsKept(_workbook, _filterBar->filter(), _find->finder()));
    const auto &shown = _settingsGrid->shownRows();
    if (shown && !shown->empty() && !_settingsGrid->focusedCell() && !_filterBar->hasFocus() &&
        !_filterBar->isAncestorOf(QApplication::focusWidget()))
        _settingsGrid->focusCell(shown->front(), _columnBeforeBar);
}

void HomePage::showAllRows() {
    // The cell being typed in, or the one the bar took the keyboard from, stays focused.
    std::optional<std::pair<int, SettingsField>> cell = _settingsGrid->focusedCell();
    if (!cell && _focusBeforeBar && _settingsGrid->isAncestorOf(_focusBeforeBar))
        cell = _settingsGrid->cellOf(_focusBeforeBar);
    _filterBar->hide();
    _settingsGrid->setShownRows(std::nullopt);
    if (cell)
        _settingsGrid->focusCell(cell->first, cell->second);
    else
        _restoreFocus();
}

void HomePage::_rememberFocus() {
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) && !_goToBar->isAncestorOf(focused) &&
        !_findBar->isAncestorOf(focused) && !_reviewPanel->isAncestorOf(focused) &&
        !_diskBar->isAncestorOf(focused) && !_filterBar->isAncestorOf(focused)) {
        _focusBeforeBar = focused;
        if (const auto cell = _settingsGrid->focusedCell())
            _columnBeforeBar = cell->second;
    }
}

void HomePage::_goToDiskBar() {
    if (!_diskBar->isVisible())
        return;
    _rememberFocus();
    _diskBar->takeFocus();
}

void HomePage::_restoreFocus() {
    if (_focusBeforeBar && _focusBeforeBar->isVisible())
        _focusBeforeBar->setFocus(Qt::OtherFocusReason);
    else if (!_workbook.rows().isEmpty())
        _settingsGrid->focusCell(0, _columnBeforeBar);
}

void HomePage::openGoToRow() {
    if (_workbook.rows().isEmpty())
        return;
    _rememberFocus();
    _goToBar->open(5, int(_workbook.rows().size()) + 4);
}

bool HomePage::goToRow(const QString &typed) {
    const int rows = int(_workbook.rows().size());
    bool isNumber = false;
    const int row = typed.trimmed().toInt(&isNumber);
    if (!isNumber || row < 5 || row >= rows + 5) {
        _say(TranslateExtension::noSuchRow(typed.trimmed(), 5, rows + 4));
        return false;
    }
    const auto focused = _settingsGrid->focusedCell();
    _settingsGrid->focusCell(row - 5, focused ? focused->second : _columnBeforeBar);
    return true;
}

void HomePage::openReview() {
    // What the cell being typed in shows is among the changes.
    commitTyping();
    if (!_reviewPanel->isVisible())
        _rememberFocus();
    _reviewPanel->open();
}

void HomePage::openFind(bool replacing) {
    if (!_findBar->isVisible())
        _rememberFocus();
    // A text selected in a cell is what to find.
    if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        field && isAncestorOf(field) && !_findBar->isAncestorOf(field) &&
        field->hasSelectedText() && field->selectedText() != field->text())
        _findBar->findField()->setText(field->selectedText());
    _findBar->open(replacing);
}

FoundMark HomePage::_foundMark(const FoundCell &cell) const {
    const CellFinder *finder = _find->finder();
    if (!finder || !finder->matches(cell))
        return FoundMark::None;
    return _find->current() == cell ? FoundMark::Current : FoundMark::Match;
}

void HomePage::_markMatches() {
    // Matches are marked while the bar is open.
    if (!_find->finder() || !_find->isOpen()) {
        _settingsGrid->setFindMatcher({});
        _teaTable->setFindMatcher({});
        return;
    }
    _settingsGrid->setFindMatcher([this](int row, int column) {
        return _foundMark(FoundCell{CheckedCell::Table::Settings, row, column});
    });
    _teaTable->setFindMatcher([this](int tea, int column) {
        return _foundMark(FoundCell{CheckedCell::Table::Teas, tea, column});
    });
}

void HomePage::findNext(bool forward) {
    if (!_find->finder()) {
        openFind(false);
        return;
    }
    commitTyping();
    // From the cell being typed in, or else from the match shown.
    std::optional<FoundCell> from;
    if (const auto cell = _settingsGrid->focusedCell())
        from = FoundCell{CheckedCell::Table::Settings, cell->first, int(cell->second)};
    else if (const auto tea = _teaTable->focusedCell())
        from = FoundCell{CheckedCell::Table::Teas, tea->first, int(tea->second)};
    const auto target = _find->showNext(from, forward);
    if (!target)
        return;
    const bool keepKeyboard = _findBar->hasKeyboard();
    if (target->table == CheckedCell::Table::Teas) {
        if (keepKeyboard)
            _teaTable->scrollToTea(target->position);
        else
            _teaTable->focusCell(target->position, TeaField(target->column));
    } else if (keepKeyboard) {
        _settingsGrid->scrollToCell(target->position, SettingsField(target->column));
    } else {
        _settingsGrid->focusCell(target->position, SettingsField(target->column));
    }
}

void HomePage::replaceCurrent() {
    if (!_find->finder())
        return;
    commitTyping();
    _find->replaceCurrent(_findBar->replacement());
    findNext(true);
}

void HomePage::replaceAll() {
    commitTyping();
    _find->replaceAll(_findBar->replacement());
}

void HomePage::_onFindClosed() {
    const auto current = _find->close();
    // The keyboard lands on the match shown, or goes back where it was.
    if (current && current->table == CheckedCell::Table::Teas)
        _teaTable->focusCell(current->position, TeaField(current->column));
    else if (current)
        _settingsGrid->focusCell(current->position, SettingsField(current->column));
    else
        _restoreFocus();
}

void HomePage::_relabel() {
    const TranslateExtension labels = _translate.labels();
    _importButton->setText(labels.import());
    _exportButton->setText(labels.export_());
    _translateToggle->setAccessibleName(
        TranslateExtension::switchLanguage().in(_translate.language()));
    // Each button tells the keys that do what it does, or the like, as the platform writes them:
    // Export's tells Save in place apart from Export to a place asked for.
    QHash<QWidget *, QStringList> tips;
    QList<QWidget *> buttons;
    for (const Shortcut &entry : _shortcuts()) {
        auto *button = entry.button ? findChild<QWidget *>(QLatin1String(entry.button)) : nullptr;
        if (!button)
            continue;
        if (!tips.contains(button))
            buttons << button;
        tips[button] << TranslateExtension::keyTip(
                            entry.label, entry.keys.constFirst().toString(QKeySequence::NativeText))
                            .in(_translate.language());
    }
    for (QWidget *button : buttons)
        button->setToolTip(tips.value(button).join(u'\n'));
}

void HomePage::commitTyping() {
    // The settings editors record every keystroke; a tea cell records when it is left.
    _teaTable->commitFocusedCell();
}

void HomePage::confirmDiscardingEdits(const LocalizedText &question,
                                      std::function<void()> proceed) {
    commitTyping();
    if (!_workbook.isModified()) {
        proceed();
        return;
    }
    const TranslateEnum language = _translate.language();
    // The prompt says what would be lost, and offers to look at it first. Enter keeps the
    // edits; Export writes them first and goes on once they are written.
    const WorkbookReview review(_workbook);
    const QString lost =
        WorkbookReview::summary(review.changeCount(), review.changedRowCount()).in(language);
    AlertOverlay::open(this, QString(), question.in(language) + QStringLiteral("\n") + lost,
                       {{TranslateExtension::cancel().in(language), {}, true},
                        {TranslateExtension::reviewChoice().in(language), [this] { openReview(); }},
                        {TranslateExtension(language).export_(),
                         [this, proceed] {
                             if (_export())
                                 proceed();
                         }},
                        {TranslateExtension::discard().in(language), std::move(proceed)}});
}

void HomePage::_onImport() {
    confirmDiscardingEdits(TranslateExtension::discardBeforeImport(), [this] { _import(); });
}

void HomePage::_import() {
    _runImport([this] { _workbook.importCsv(); });
}

void HomePage::importFile(const QString &path) {
    _runImport([this, &path] { _workbook.importFrom(path); });
}

void HomePage::_runImport(const std::function<void()> &importStep) {
    const quint64 generationBefore = _workbook.importGeneration();
    try {
        importStep();
    } catch (const SpreadsheetShapeRefused &refused) {
        _offerSpreadsheetReading(refused);
        return;
    } catch (const UserFacingError &error) {
        const TranslateEnum language = _translate.language();
        _showAlert(TranslateExtension::importFailed().in(language), error.message().in(language));
        return;
    } catch (const WorkCancelled &) {
        // Stopped by the user: the workbook is as it was.
        return;
    }
    // Steps made in another file are not to be taken back in this one; typing starts in its
    // first cell.
    if (_workbook.importGeneration() != generationBefore) {
        _focusFirstCell();
    }
    // Edits of this file that an editor left behind when it did not end are offered back.
    if (_journals && _workbook.importGeneration() != generationBefore) {
        if (const auto found = _journals->findFor(_workbook.filePath())) {
            if (found->content)
                _offerRestore(*found->content, found->journalPath);
            else
                _say(TranslateExtension::journalSetAside(found->journalPath));
        }
    }
}

namespace {

// The question names what the reading would mend for the refusal's cause; where the cause is
// not one shape alone, the shape the file has first among padding, LF row ends, quoted tea
// indexes and a left-out last row.
LocalizedText spreadsheetQuestion(const SpreadsheetShapeRefused &refused) {
    using Cause = SpreadsheetShapeRefused::Cause;
    const SpreadsheetShapes &shapes = refused.shapes();
    switch (refused.cause()) {
    case Cause::Padding:
        return TranslateExtension::paddedRowsQuestion();
    case Cause::QuotedIndex:
        return TranslateExtension::quotedIndexesQuestion();
    case Cause::LastRowLeftOut:
        return TranslateExtension::lastRowQuestion();
    case Cause::LfRowEnds:
    case Cause::Other:
        break;
    }
    if (shapes.paddedRows > 0)
        return TranslateExtension::paddedRowsQuestion();
    if (shapes.lfRowEnds > 0 || refused.cause() == Cause::LfRowEnds)
        return TranslateExtension::lfRowEndsQuestion();
    if (shapes.quotedIndexes > 0)
        return TranslateExtension::quotedIndexesQuestion();
    return TranslateExtension::lastRowQuestion();
}

} // namespace

void HomePage::_offerSpreadsheetReading(const SpreadsheetShapeRefused &refused) {
    // Spreadsheets and data tools write files in shapes of their own: asked once, the file is
    // read as they meant it, and the status line says what that mended.
    const LocalizedText question = spreadsheetQuestion(refused);
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(
        this, QString(),
        question.in(language) + QStringLiteral("\n") + refused.message().in(language),
        {{TranslateExtension::cancel().in(language), {}},
         {TranslateExtension::readItChoice().in(language),
          [this, path = refused.path()] {
              const quint64 generationBefore = _workbook.importGeneration();
              _runImport(
                  [this, &path] { _workbook.importFrom(path, FileReading::FromSpreadsheet); });
              if (_workbook.importGeneration() == generationBefore)
                  return;
              const SpreadsheetShapes &read = _workbook.readingUsed().shapes;
              _say(TranslateExtension::readFromSpreadsheet(read.lfRowEnds, read.paddingCells,
                                                           read.paddedRows, read.quotedIndexes,
                                                           read.lastRowRestored));
          },
          true}});
}

void HomePage::offerRestoreAtStart() {
    // A file given at start arrives before the window is shown, and is offered its own journal.
    if (!isVisible()) {
        _offerRestoreOnShow = true;
        return;
    }
    _offerRestoreOnShow = false;
    if (!_journals || _workbook.hasFile())
        return;
    const QList<JournalStore::Found> found = _journals->findAll();
    bool offered = false;
    for (const JournalStore::Found &journal : found) {
        if (!journal.content) {
            _say(TranslateExtension::journalSetAside(journal.journalPath));
            continue;
        }
        // The newest first; the others wait until their files are opened.
        if (!offered) {
            offered = true;
            _offerRestore(*journal.content, journal.journalPath);
        }
    }
}

void HomePage::_offerRestore(const JournalContent &journal, const QString &journalPath) {
    // A file given at start is offered once the window shows it, with its first cell focused
    // under the offer to come back to.
    if (!isVisible()) {
        _restoreOnShow = std::make_unique<std::pair<JournalContent, QString>>(journal, journalPath);
        return;
    }
    const TranslateEnum language = _translate.language();
    const QString &path = journal.filePath;
    // A file gone since: its edits go into a new file, made from the copy they were made to.
    std::optional<QString> intoNewFileFrom;
    const bool gone = !QFileInfo::exists(path);
    if (gone) {
        intoNewFileFrom = _journals->baseCopyFor(path, journal.base);
        if (!intoNewFileFrom) {
            // Kept for whoever finds the file again.
            _say(TranslateExtension::journalFileMissing(path));
            return;
        }
    }
    const QString when =
        QLocale(language == TranslateEnum::zh ? QLocale::Chinese : QLocale::English)
            .toString(QDateTime::fromMSecsSinceEpoch(journal.savedAtMs), QLocale::ShortFormat);
    AlertOverlay::open(
        this, TranslateExtension::restoreTitle().in(language),
        (gone ? TranslateExtension::restoreGoneOffer(path, when)
              : TranslateExtension::restoreOffer(path, when))
            .in(language),
        {{TranslateExtension::discard().in(language), [this, path] { _journals->remove(path); }},
         {(gone ? TranslateExtension::restoreIntoNewFileChoice()
                : TranslateExtension::restoreChoice())
              .in(language),
          [this, journal, intoNewFileFrom] { _restore(journal, intoNewFileFrom); }, true}},
        [this, journalPath] {
            // Put off: nothing is lost, and it is not offered at every start.
            _say(TranslateExtension::journalPutAside(_journals->setAside(journalPath)));
        });
}

void HomePage::_restore(const JournalContent &journal,
                        const std::optional<QString> &intoNewFileFrom) {
    const TranslateEnum language = _translate.language();
    const quint64 generationBefore = _workbook.importGeneration();
    CsvVm::MergeSummary summary;
    try {
        if (!intoNewFileFrom) {
            summary = _workbook.restoreFrom(journal.filePath, journal,
                                            _journals->baseCopyFor(journal.filePath, journal.base));
        } else if (const auto restored = _workbook.restoreIntoNewFile(journal, *intoNewFileFrom)) {
            summary = *restored;
            // The edits are the new file's now, and its journal keeps them.
            _journals->remove(journal.filePath);
        } else {
            // No file chosen: the journal waits for the next start.
            _say(TranslateExtension::journalFileMissing(journal.filePath));
            return;
        }
    } catch (const UserFacingError &error) {
        _showAlert(TranslateExtension::importFailed().in(language), error.message().in(language));
        return;
    } catch (const WorkCancelled &) {
        return;
    }
    if (_workbook.importGeneration() != generationBefore)
        _focusFirstCell();
    _say(TranslateExtension::restored(WorkbookReview(_workbook).changeCount()));
    if (summary.conflicts > 0)
        openReview();
}

void HomePage::_focusFirstCell() {
    // A file given at start arrives before the window is shown: its rows have no widgets yet.
    if (!isVisible()) {
        _focusFirstCellOnShow = true;
        return;
    }
    _focusFirstCellOnShow = false;
    if (!_workbook.rows().isEmpty())
        _settingsGrid->focusCell(0, SettingsField::WaterTemp);
    else if (!_workbook.teas()->isEmpty())
        _teaTable->focusCell(0, TeaField::Index);
}

void HomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_focusFirstCellOnShow)
        _focusFirstCell();
    if (_offerRestoreOnShow)
        offerRestoreAtStart();
    if (_restoreOnShow) {
        const auto offer = std::move(_restoreOnShow);
        _offerRestore(offer->first, offer->second);
    }
}

void HomePage::_onExport() {
    _export();
}

bool HomePage::saveInPlace() {
    // Where the file went away, or none was read, a place is asked for as Export does.
    if (!_workbook.hasFile() || !QFileInfo::exists(_workbook.filePath()))
        return _export();
    return _exportTo(_workbook.filePath(), false);
}

bool HomePage::_export() {
    // What the cell being typed in shows goes into the file.
    commitTyping();
    if (!_workbook.hasFile()) {
        // An empty workbook would write a file nothing can read, perhaps over a real one.
        const TranslateEnum language = _translate.language();
        _showAlert(QString(), TranslateExtension::nothingToExport().in(language));
        return false;
    }
    if (!_workbook.isAllValid()) {
        _refuseExport();
        return false;
    }
    try {
        if (!_workbook.exportToCsv())
            return false;
    } catch (const TargetChangedOnDisk &changed) {
        _askAboutChangedTarget(changed.path());
        return false;
    } catch (const UserFacingError &error) {
        const TranslateEnum language = _translate.language();
        _showAlert(TranslateExtension::exportFailed().in(language), error.message().in(language));
        return false;
    }
    _say(TranslateExtension::exportedTo(_workbook.filePath()));
    return true;
}

void HomePage::_refuseExport() {
    // Its button leads to the first value to mend.
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(this, TranslateExtension::exportRefusedTitle().in(language),
                       TranslateExtension::exportRefusedContent().in(language),
                       {{TranslateExtension::exportRefusedButton().in(language),
                         [this] { _focusFailing(std::nullopt, true); }}});
}

bool HomePage::_exportTo(const QString &path, bool replaceChanged) {
    commitTyping();
    const TranslateEnum language = _translate.language();
    if (!_workbook.isAllValid()) {
        // A merge may bring in a value that fails: it is to be mended first.
        _refuseExport();
        return false;
    }
    try {
        _workbook.exportTo(path,
                           replaceChanged ? CsvVm::Replace::Always : CsvVm::Replace::UnlessChanged);
    } catch (const TargetChangedOnDisk &changed) {
        _askAboutChangedTarget(changed.path());
        return false;
    } catch (const UserFacingError &error) {
        _showAlert(TranslateExtension::exportFailed().in(language), error.message().in(language));
        return false;
    } catch (const WorkCancelled &) {
        return false;
    }
    _say(TranslateExtension::exportedTo(_workbook.filePath()));
    return true;
}

void HomePage::_askAboutChangedTarget(const QString &path) {
    // Nothing was written: the other program's change is still there to be merged.
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(this, TranslateExtension::diskChangedTitle().in(language),
                       TranslateExtension::exportTargetChanged(path).in(language),
                       {{TranslateExtension::cancel().in(language), {}},
                        {TranslateExtension::overwriteChoice().in(language),
                         [this, path] { _exportTo(path, true); }},
                        {TranslateExtension::mergeChoice().in(language),
                         [this, path] {
                             if (mergeFromDisk())
                                 _exportTo(path, false);
                         },
                         true}});
}

void HomePage::_connectDiskWatch() {
    _diskWatch->setPromptShown([this] { return _alertShown(); });
    _diskWatch->setCommitTyping([this] { commitTyping(); });
    connect(_diskWatch, &DiskChangeWatch::questionRaised, this, [this](const QString &path) {
        if (!_diskBar->isVisible()) {
            _rememberFocus();
            _diskBar->open(path);
        }
    });
    connect(_diskWatch, &DiskChangeWatch::questionSettled, _diskBar, &DiskChangeBar::hide);
    connect(_diskWatch, &DiskChangeWatch::said, this, &HomePage::_say);
    connect(_diskWatch, &DiskChangeWatch::alertRaised, this,
            [this](const LocalizedText &title, const LocalizedText &content) {
                const TranslateEnum language = _translate.language();
                _showAlert(title.in(language), content.in(language));
            });
    connect(_diskWatch, &DiskChangeWatch::conflictsToReview, this, &HomePage::openReview);
    connect(_diskWatch, &DiskChangeWatch::aboutToReload, this, [this] {
        _placeBeforeReload = {_settingsGrid->focusedCell(), _teaTable->focusedCell(),
                              _settingsGrid->verticalScrollController()->value(),
                              _settingsGrid->horizontalScrollController()->value()};
    });
    connect(_diskWatch, &DiskChangeWatch::reloaded, this, [this] {
        // Where the user was, as far as those rows are still there.
        const PlaceBeforeReload &place = _placeBeforeReload;
        _settingsGrid->verticalScrollController()->setValue(place.down);
        _settingsGrid->horizontalScrollController()->setValue(place.across);
        if (place.settingsCell && place.settingsCell->first < _workbook.rows().size())
            _settingsGrid->focusCell(place.settingsCell->first, place.settingsCell->second);
        else if (place.teaCell && place.teaCell->first < _workbook.teaCount())
            _teaTable->focusCell(place.teaCell->first, place.teaCell->second);
    });
    connect(_diskBar, &DiskChangeBar::mergeChosen, this, [this] {
        _restoreFocus();
        _diskWatch->merge();
    });
    connect(_diskBar, &DiskChangeBar::keepMineChosen, this, [this] {
        _restoreFocus();
        _diskWatch->keepMine();
    });
    connect(_diskBar, &DiskChangeBar::discardMineChosen, this, [this] {
        _restoreFocus();
        _diskWatch->discardMine();
    });
}

void HomePage::checkDisk() {
    _diskWatch->check();
}

bool HomePage::mergeFromDisk() {
    return _diskWatch->merge();
}

FileWatch &HomePage::fileWatch() const {
    return _diskWatch->fileWatch();
}

namespace {

// The places Tab stops at in a part of the window that is not a table, in the order they were
// made there; a widget that hands its focus to another is left to that one.
QList<QWidget *> tabStopsIn(const QWidget &part) {
    QList<QWidget *> stops;
    if (!part.isVisible())
        return stops;
    for (QWidget *child : part.findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && !child->focusProxy() && child->isEnabled() &&
            child->isVisible())
            stops.append(child);
    }
    return stops;
}

} // namespace

bool HomePage::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    const QList<QWidget *> parts{_teaTable, _settingsGrid, _diskBar, _reviewPanel,
                                 _findBar,  _filterBar,    _goToBar, _statusLine};
    const auto current = std::find_if(parts.cbegin(), parts.cend(), [focus](const QWidget *part) {
        return focus && part->isAncestorOf(focus);
    });
    if (current == parts.cend() || _alertShown())
        return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (*current != _teaTable && *current != _settingsGrid) {
        const QList<QWidget *> stops = tabStopsIn(**current);
        const qsizetype at = stops.indexOf(focus);
        const qsizetype to = at + (next ? 1 : -1);
        if (at >= 0 && to >= 0 && to < stops.size()) {
            stops.at(to)->setFocus(reason);
            return true;
        }
    }
    const qsizetype count = parts.size();
    const qsizetype from = current - parts.cbegin();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype to = (from + (next ? step : count - step)) % count;
        if (_enterPart(parts.at(to), next))
            return true;
    }
    return true;
}

bool HomePage::_enterPart(QWidget *part, bool forward) {
    if (!part->isVisible())
        return false;
    if (part == _teaTable) {
        const int teas = _workbook.teaCount();
        if (teas == 0)
            return false;
        if (forward)
            _teaTable->focusCell(0, TeaField::Index);
        else
            _teaTable->focusCell(teas - 1, TeaField::Name);
        return true;
    }
    if (part == _settingsGrid) {
        // The rows a filter shows, or all of them.
        const auto &shown = _settingsGrid->shownRows();
        const int rows = shown ? int(shown->size()) : int(_workbook.rows().size());
        if (rows == 0)
            return false;
        const int first = shown ? shown->front() : 0;
        const int last = shown ? shown->back() : rows - 1;
        if (forward)
            _settingsGrid->focusCell(first, SettingsField(0));
        else
            _settingsGrid->focusCell(last, SettingsField(settingsFieldCount - 1));
        return true;
    }
    const QList<QWidget *> stops = tabStopsIn(*part);
    if (stops.isEmpty())
        return false;
    (forward ? stops.first() : stops.last())
        ->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void HomePage::dragEnterEvent(QDragEnterEvent *event) {
    // Files: a .csv is imported, anything else is refused with a word on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void HomePage::dropEvent(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    const QString path = urls.size() == 1 ? urls.first().toLocalFile() : QString();
    if (path.isEmpty() || !path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        // Several files, or one of another kind: each told apart.
        const TranslateEnum language = _translate.language();
        _showAlert(TranslateExtension::importFailed().in(language),
                   (urls.size() == 1 ? TranslateExtension::onlyCsvFiles()
                                     : TranslateExtension::onlyOneCsvFile())
                       .in(language));
        return;
    }
    confirmDiscardingEdits(TranslateExtension::discardBeforeImport(),
                           [this, path] { importFile(path); });
}

void HomePage::_showAlert(const QString &title, const QString &content) {
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(this, title, content, {{TranslateExtension::ok().in(language), {}}});
}

QUndoStack &HomePage::history() const {
    return _workbook.history();
}
