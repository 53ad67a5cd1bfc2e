/*
 * Builds the main screen and connects its parts: the tea table, the settings grid, the bars and
 * panels under the grid, and the status line. The parts signal what the user asked for, and the
 * page answers by calling the workbook, the find controller or the tables. Undo, redo, replace,
 * the filter and the review first commit a tea cell still being typed in, so that they work on its
 * latest text. Before a bar takes the keyboard, _rememberFocus notes where it was, and
 * _restoreFocus gives it back. Tab is also routed here, from part to part.
 */
#include "page/home_page.h"

#include "format/settings_layout.h"
#include "journal/recovery_journal.h"
#include "page/alert_overlay.h"
#include "page/disk_change_bar.h"
#include "page/filter_bar.h"
#include "page/find_bar.h"
#include "page/go_to_bar.h"
#include "page/review_panel.h"
#include "page/status_line.h"
#include "page/toolbar_button.h"
#include "tables/data_data.h"
#include "tables/tea_data.h"
#include "vm/disk_change_watch.h"
#include "vm/find_controller.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"
#include "workbook/cell_place.h"
#include "workbook/csv_vm.h"
#include "workbook/row_filter.h"
#include "workbook/workbook_review.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor importBlue(0x21, 0x96, 0xF3);
const QColor exportRed(0xF4, 0x43, 0x36);
constexpr QSize buttonSize(120, 60);
constexpr int toolbarMargin = 10;

} // namespace

// The parts are made first, then laid out, then connected. The page is the parent of each, so none
// is deleted by hand.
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
    // Made before the find bar, which keeps a reference to it.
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
    // With stretches 1 and 4, a body 1000 pixels wide gives the teas 200 and the settings 800,
    // unless a minimum size asks for more.
    body->addWidget(_teaTable, 1);
    body->addLayout(settingsColumn, 4);
    page->addLayout(body, 1);

    connect(_importButton, &ToolbarButton::clicked, this, &HomePage::_onImport);
    connect(_exportButton, &ToolbarButton::clicked, this, &HomePage::_onExport);
    connect(_translateToggle, &ToolbarButton::clicked, &_translate, &TranslateVm::setTranslate);
    connect(&_translate, &TranslateVm::changed, this, &HomePage::_relabel);
    // The signal above tells only of later changes, so the first labels are set by hand.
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
    // A text that names no row leaves the bar open to be corrected. For a good one the cell
    // already has the keyboard when the bar hides.
    connect(_goToBar, &GoToBar::chosen, this, [this](const QString &typed) {
        if (goToRow(typed))
            _goToBar->hide();
    });
    connect(_goToBar, &GoToBar::closed, this, &HomePage::_restoreFocus);
    connect(_statusLine, &StatusLine::reviewRequested, this, &HomePage::openReview);
    // What is said is the label of the step that undo would now take back; with no such step
    // nothing is said.
    connect(_reviewPanel, &ReviewPanel::reverted, this, [this] {
        if (const auto step = _workbook.undoLabel())
            _say(*step);
    });
    connect(_statusLine, &StatusLine::diskChangeRequested, this, &HomePage::_goToDiskBar);
    connect(_diskBar, &DiskChangeBar::shownChanged, _statusLine, &StatusLine::setDiskChanged);
    connect(_reviewPanel, &ReviewPanel::closed, this, &HomePage::_restoreFocus);
    // An entry that belongs to neither table has no cell to go to and moves nothing.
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
    // Asked at each search, not stored, so the range is the selection of that moment. The
    // settings' selection goes before the teas'. Three settings rows from position 2 give
    // {Settings, 2, 3}: a first row and a count, not a last row.
    _findBar->setSelectedRowsSource([this]() -> std::optional<FindScope::Rows> {
        if (const auto rows = _settingsGrid->selection())
            return FindScope::Rows{CheckedCell::Table::Settings, rows->top(), rows->count()};
        if (const auto teas = _teaTable->selection())
            return FindScope::Rows{CheckedCell::Table::Teas, teas->top(), teas->count()};
        return std::nullopt;
    });
    connect(_settingsGrid, &DataData::selectionChanged, this, &HomePage::_onSelectionChanged);
    connect(_settingsGrid, &DataData::shownRowsChanged, this, &HomePage::_showRows);
    // The column and the value are captured by copy, as the timer runs after the signal's
    // references have ended. With the page as its context, the call is dropped if the page goes
    // first.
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

// Left to the base classes, the connection would still be alive while QWidget deletes the
// children, when this class's own members are already gone.
HomePage::~HomePage() {
    // The focused cell loses its focus as the children go, and the place is no longer to tell.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void HomePage::undo() {
    // A tea cell being typed in commits first: its text is the latest step.
    commitTyping();
    // Read before undoing: afterwards the label would name the step before it.
    const auto step = _workbook.undoLabel();
    _workbook.undo();
    // Said, as a screen reader hears nothing else of it but the cell's new text.
    if (step)
        _say(TranslateExtension::undoneStep(*step));
}

void HomePage::redo() {
    // If this records a new step, the undo stack drops the steps that were undone, so the label is
    // read only after it.
    commitTyping();
    const auto step = _workbook.redoLabel();
    _workbook.redo();
    if (step)
        _say(TranslateExtension::redoneStep(*step));
}

// Searches the whole window, not just the page, and counts only alerts on the screen. Going to a
// failing cell, Tab and the disk watch depend on it.
bool HomePage::_alertShown() const {
    const QList<AlertOverlay *> alerts = window()->findChildren<AlertOverlay *>();
    return std::any_of(alerts.cbegin(), alerts.cend(),
                       [](const AlertOverlay *alert) { return alert->isVisible(); });
}

void HomePage::goToFailing(bool forward) {
    if (_alertShown())
        return;
    // Stays empty when no cell has the keyboard; the workbook then picks the start, and no wrap is
    // announced.
    std::optional<CheckedCell> from;
    if (const auto cell = _settingsGrid->focusedCell())
        from = CheckedCell{CheckedCell::Table::Settings, cell->first, cell->second};
    else if (const auto tea = _teaTable->focusedTea())
        from = CheckedCell{CheckedCell::Table::Teas, *tea, SettingsField::WaterTemp};
    _focusFailing(from, forward);
}

// Wrapping is told by order alone. Going forward, a target that does not come after the start
// counts as wrapped: row 3 reached from row 8, or the same cell when it is the only one failing.
void HomePage::_focusFailing(const std::optional<CheckedCell> &from, bool forward) {
    auto target = _workbook.nextFailing(from, forward);
    // Inside a filter, the failing cells of the rows shown.
    const auto first = target;
    // Steps past failing cells in hidden rows. With failures in rows 2, 5 and 9 and only row 9
    // shown, a search from row 1 tries 2, then 5, and stops at 9. If all three are hidden it comes
    // round to row 2, equal to first, and leaves the keyboard where it is. Teas are not filtered,
    // so a failing tea ends the loop.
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
    // A failing tea is shown at its Index cell, a settings cell at the column that fails.
    if (target->table == CheckedCell::Table::Teas)
        _teaTable->focusCell(target->position, TeaField::Index);
    else
        _settingsGrid->focusCell(target->position, target->field);
}

void HomePage::_say(const LocalizedText &message) {
    _statusLine->showMessage(message.in(_translate.language()));
}

// Runs on each focus change in the application and each change of the workbook. An empty place is
// passed on too, so the line drops the old one when the keyboard leaves the cells. A cell with a
// negative row has no place.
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

// The early return also needs _rowsSaid to be empty. Otherwise, when a filter or selection ends,
// the last summary would stay on the line.
void HomePage::_showRows() {
    // Nothing to say while every row is shown and none is selected: the common keystroke.
    if (!_settingsGrid->shownRows() && !_settingsGrid->selection() && !_teaTable->selection() &&
        _rowsSaid.isEmpty())
        return;
    // How many rows a filter shows, and how many are selected, in the table that has a
    // selection.
    QStringList parts[2];
    // Both languages are made at once, since the summary carries both texts. The array is indexed
    // by the enum's value, so zh must stay 0 and en 1.
    for (const TranslateEnum language : {TranslateEnum::zh, TranslateEnum::en}) {
        QStringList &said = parts[int(language)];
        if (const auto &shown = _settingsGrid->shownRows())
            said << TranslateExtension::showingRows(qint64(shown->size()), _workbook.rows().size())
                        .in(language);
        // The settings' selection is counted before the teas', in the same order as for a search
        // in the selected rows.
        if (const auto rows = _settingsGrid->selection())
            said << TranslateExtension::rowsSelected(rows->count()).in(language);
        else if (const auto teas = _teaTable->selection())
            said << TranslateExtension::rowsSelected(teas->count()).in(language);
    }
    std::optional<LocalizedText> summary;
    // Both lists get the same entries, so looking at one is enough.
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
    // The filter reads the workbook, so the text of a tea cell still being typed must be in it
    // first.
    commitTyping();
    // Found cells are those of the text in the find bar, as the tables mark them.
    _settingsGrid->setShownRows(rowsKept(_workbook, _filterBar->filter(), _find->finder()));
    const auto &shown = _settingsGrid->shownRows();
    // The keyboard moves to the first row shown only if no settings cell and nothing in the filter
    // bar has it. Return pressed in the bar therefore leaves it there, to change the filter again.
    // The test for an empty list guards front() when no row was kept.
    if (shown && !shown->empty() && !_settingsGrid->focusedCell() && !_filterBar->hasFocus() &&
        !_filterBar->isAncestorOf(QApplication::focusWidget()))
        _settingsGrid->focusCell(shown->front(), _columnBeforeBar);
}

void HomePage::showAllRows() {
    // The cell being typed in, or the one the bar took the keyboard from, stays focused.
    std::optional<std::pair<int, SettingsField>> cell = _settingsGrid->focusedCell();
    // Only a widget inside the grid can be turned into a cell. A remembered tea cell or button is
    // left to _restoreFocus.
    if (!cell && _focusBeforeBar && _settingsGrid->isAncestorOf(_focusBeforeBar))
        cell = _settingsGrid->cellOf(_focusBeforeBar);
    _filterBar->hide();
    // The cell was read before this and is focused after it: a row is named by its position in the
    // workbook, which stays the same when hidden rows come back.
    _settingsGrid->setShownRows(std::nullopt);
    if (cell)
        _settingsGrid->focusCell(cell->first, cell->second);
    else
        _restoreFocus();
}

// Widgets inside the bars and panels are passed over, so going from one bar to another keeps the
// cell noted first: find opened from a cell and then the filter from the find field still leads
// back to that cell. The column is noted only for a settings cell and serves when the widget
// itself can no longer be used.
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

// A remembered widget that is no longer visible cannot take the keyboard, so the first row does,
// in the column last noted. With no rows at all the focus is left alone.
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
    // The user's row numbers begin at 5 for position 0, so ten rows are offered as 5 to 14.
    // goToRow uses the same offset, and the two must agree.
    _goToBar->open(5, int(_workbook.rows().size()) + 4);
}

bool HomePage::goToRow(const QString &typed) {
    const int rows = int(_workbook.rows().size());
    bool isNumber = false;
    // An empty text, one with letters or a number too large for an int clears isNumber and is
    // refused like a row out of range.
    const int row = typed.trimmed().toInt(&isNumber);
    // With ten rows, 14 is the last accepted and 15 is refused. With no rows the two limits meet
    // and each number is refused.
    if (!isNumber || row < 5 || row >= rows + 5) {
        _say(TranslateExtension::noSuchRow(typed.trimmed(), 5, rows + 4));
        return false;
    }
    // Keeps the column the keyboard is in. Coming from the bar no cell is focused, so the column
    // noted when the bar opened is used; typing 7 goes to position 2.
    const auto focused = _settingsGrid->focusedCell();
    _settingsGrid->focusCell(row - 5, focused ? focused->second : _columnBeforeBar);
    return true;
}

void HomePage::openReview() {
    // What the cell being typed in shows is among the changes.
    commitTyping();
    // With the panel already open, the place noted at its first opening is the one to return to.
    if (!_reviewPanel->isVisible())
        _rememberFocus();
    _reviewPanel->open();
}

// Only a part of a cell's text is taken over: "Green" selected in "Green tea" becomes the search,
// but a selection of the whole text leaves the find field as it was. Setting the field starts the
// search by itself, through its textChanged signal.
void HomePage::openFind(bool replacing) {
    if (!_findBar->isVisible())
        _rememberFocus();
    // A text selected in a cell is what to find.
    if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        field && isAncestorOf(field) && !_findBar->isAncestorOf(field) &&
        field->hasSelectedText() && field->selectedText() != field->text())
        _findBar->findField()->setText(field->selectedText());
    // Comes last because it moves the focus, and the selection above is read from the focused
    // field.
    _findBar->open(replacing);
}

// The current match is marked as such only while it still matches; a cell whose text has changed
// since then gets no mark. With no match shown, each match gets the plain mark.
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
    // The matcher asks _foundMark at each call, so it follows the controller's finder and current
    // match and keeps no copy of either.
    _settingsGrid->setFindMatcher([this](int row, int column) {
        return _foundMark(FoundCell{CheckedCell::Table::Settings, row, column});
    });
    _teaTable->setFindMatcher([this](int tea, int column) {
        return _foundMark(FoundCell{CheckedCell::Table::Teas, tea, column});
    });
}

void HomePage::findNext(bool forward) {
    // Nothing to search for yet, so the bar opens to ask for it.
    if (!_find->finder()) {
        openFind(false);
        return;
    }
    // Committed before the search, so that the text just typed in a tea cell is searched too.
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
    // With the keyboard in a find field the tables only scroll, so Return can be pressed again and
    // again to go through the matches. It is read before a table is asked to focus a cell, which
    // would change the answer.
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
    // Replaces first and then moves on, so repeated calls work through the matches one at a time.
    // From the replace field the keyboard stays in the field, as findNext only scrolls then.
    _find->replaceCurrent(_findBar->replacement());
    findNext(true);
}

void HomePage::replaceAll() {
    // Text still being typed in a tea cell must be in the workbook to be among what is replaced.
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

// Labels only what the page itself owns; the find bar, for one, follows the language by its own
// connection.
void HomePage::_relabel() {
    const TranslateExtension labels = _translate.labels();
    _importButton->setText(labels.import());
    _exportButton->setText(labels.export_());
    _translateToggle->setAccessibleName(
        TranslateExtension::switchLanguage().in(_translate.language()));
    _tipButtons();
}

void HomePage::commitTyping() {
    // The settings editors record every keystroke; a tea cell records when it is left.
    _teaTable->commitFocusedCell();
}

// These members hold work put off until the page is shown. The keyboard is placed before the
// offers are made.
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

void HomePage::_connectDiskWatch() {
    // The watch is given functions to ask with, so it learns the state of the screen at the moment
    // it needs it and knows nothing of the page.
    _diskWatch->setPromptShown([this] { return _alertShown(); });
    _diskWatch->setCommitTyping([this] { commitTyping(); });
    connect(_diskWatch, &DiskChangeWatch::questionRaised, this, [this](const QString &path) {
        // A question raised again while the bar is open changes nothing: neither the remembered
        // place nor the bar's text is replaced.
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
    // Noted before the reload, as the rows the cells and scroll positions belong to are about to
    // be replaced. The handler for reloaded reads it back.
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
        // A row counts as still there by its position alone: of 15 rows, position 14 is focused
        // again and position 15 is not.
        if (place.settingsCell && place.settingsCell->first < _workbook.rows().size())
            _settingsGrid->focusCell(place.settingsCell->first, place.settingsCell->second);
        else if (place.teaCell && place.teaCell->first < _workbook.teaCount())
            _teaTable->focusCell(place.teaCell->first, place.teaCell->second);
    });
    // In all three answers the keyboard leaves the bar before the watch acts. If a reload follows,
    // the place noted for it is then the user's cell; from the bar there would be no focused cell
    // to note.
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
        // The policy is a set of bits: StrongFocus and WheelFocus contain TabFocus, ClickFocus
        // does not. Disabled and hidden children cannot take the keyboard.
        if ((child->focusPolicy() & Qt::TabFocus) && !child->focusProxy() && child->isEnabled() &&
            child->isVisible())
            stops.append(child);
    }
    return stops;
}

} // namespace

// Replaces Qt's single chain of Tab stops with a walk through the parts. Inside a bar Tab goes
// from stop to stop, and past either end it enters the next part that can take the keyboard. The
// tables are entered as a whole, at their first or last cell.
bool HomePage::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    // In the order of the layout: a part added to the screen needs its place here too, or Tab
    // passes it by.
    const QList<QWidget *> parts{_teaTable, _settingsGrid, _diskBar, _reviewPanel,
                                 _findBar,  _filterBar,    _goToBar, _statusLine};
    const auto current = std::find_if(parts.cbegin(), parts.cend(), [focus](const QWidget *part) {
        return focus && part->isAncestorOf(focus);
    });
    // From outside these parts, as on the toolbar, or under an alert, Qt's own order applies.
    if (current == parts.cend() || _alertShown())
        return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (*current != _teaTable && *current != _settingsGrid) {
        const QList<QWidget *> stops = tabStopsIn(**current);
        const qsizetype at = stops.indexOf(focus);
        const qsizetype to = at + (next ? 1 : -1);
        // A focused widget that is not a stop gives at = -1 and goes straight on to the next part.
        // With four stops, Tab on the last gives to = 4, which leaves the bar.
        if (at >= 0 && to >= 0 && to < stops.size()) {
            stops.at(to)->setFocus(reason);
            return true;
        }
    }
    const qsizetype count = parts.size();
    const qsizetype from = current - parts.cbegin();
    // Tries each part once, the one left coming last, so Tab goes round inside it when no other
    // can be entered. Going back adds count - step in place of subtracting, which keeps the index
    // from going negative: with eight parts, from 1 the first tries are 0 and then 7.
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype to = (from + (next ? step : count - step)) % count;
        if (_enterPart(parts.at(to), next))
            return true;
    }
    // True although nothing was entered, so the caller takes the key as handled.
    return true;
}

// False means the part has nowhere to put the keyboard, and the caller then tries the next one.
// Going forward it lands on the first place, going back on the last, so Tab and Shift+Tab pass the
// same places in opposite order.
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
        // The list holds positions in the workbook: a filter that keeps 4, 7 and 9 gives three
        // rows, the first 4 and the last 9. Ten rows without a filter give 0 and 9.
        const int rows = shown ? int(shown->size()) : int(_workbook.rows().size());
        // Also keeps front() and back() below from being called on an empty list, when a filter
        // keeps no row.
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

void HomePage::_showAlert(const QString &title, const QString &content) {
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(this, title, content, {{TranslateExtension::ok().in(language), {}}});
}

// The workbook's own stack, not a copy. Undoing through it directly skips the commit and the
// spoken message that undo() adds.
QUndoStack &HomePage::history() const {
    return _workbook.history();
}
