/*
 * Holds one search and the match shown, and signals marks and status text as they change. search,
 * open, close and showNext lead to _changed, which emits searchChanged and then counts. Workbook
 * changes reach the count through a timer, and only while open with a search. A null finder means
 * there is no search, so it is tested before use.
 */
#include "vm/find_controller.h"

#include "workbook/cell_place.h"
#include "workbook/csv_vm.h"

namespace {

constexpr int countPauseMs = 150;

} // namespace

FindController::FindController(CsvVm &workbook, QObject *parent)
    : QObject(parent), _workbook(workbook) {
    _countTimer.setSingleShot(true);
    _countTimer.setInterval(countPauseMs);
    connect(&_countTimer, &QTimer::timeout, this, &FindController::_count);
    // Starting a running timer begins it again, so changes 100 ms apart give one count, 150 ms
    // after the last.
    connect(&_workbook, &CsvVm::changed, this, [this] {
        if (_finder && _open)
            _countTimer.start();
    });
}

void FindController::search(const FindPattern &pattern, const FindScope &scope) {
    if (pattern.findsNothing())
        _finder.reset();
    else
        _finder = std::make_unique<CellFinder>(_workbook, pattern, scope);
    // The match shown is kept even if the new search does not match it; summary and replaceCurrent
    // test for that.
    _changed();
}

void FindController::open() {
    if (_open)
        return;
    _open = true;
    _changed();
}

std::optional<FoundCell> FindController::close() {
    std::optional<FoundCell> shown = std::exchange(_current, std::nullopt);
    _open = false;
    _changed();
    return shown;
}

std::optional<FoundCell> FindController::showNext(const std::optional<FoundCell> &from,
                                                  bool forward) {
    if (!_finder)
        return std::nullopt;
    auto target = _finder->next(from ? from : _current, forward);
    // Inside a filter, the matches of the rows shown.
    const auto first = target;
    while (target && _rowShown && target->table == CheckedCell::Table::Settings &&
           !_rowShown(target->position)) {
        target = _finder->next(target, forward);
        // The search wraps round, so meeting the first candidate again means no match is visible:
        // with settings rows 2, 5 and 9 all hidden, 5, 9, 2, 5 ends here with none.
        if (target == first) {
            target.reset();
            break;
        }
    }
    _current = target;
    _changed();
    return target;
}

void FindController::replaceCurrent(const QString &with) {
    if (_finder && _current && _finder->matches(*_current))
        _workbook.replaceInCell(*_current, _finder->pattern(), with);
}

qint64 FindController::replaceAll(const QString &with) {
    if (!_finder)
        return 0;
    const qint64 replaced = _workbook.replaceAll(_finder->pattern(), with, _finder->scope());
    // Counts at once, stopping the timer the replacements may have started.
    _count();
    Q_EMIT said(TranslateExtension::cellsReplaced(replaced));
    return replaced;
}

std::optional<LocalizedText> FindController::summary() const {
    if (!_finder || !_open)
        return std::nullopt;
    const qint64 count = _finder->count();
    if (count == 0)
        return TranslateExtension::noMatchFor(_finder->text());
    // A match edited away since it was shown falls through to the plain count.
    if (_current && _finder->matches(*_current))
        return TranslateExtension::placedMatch(
            placeOf(*_current),
            TranslateExtension::matchOrdinal(_finder->ordinal(*_current), count));
    return TranslateExtension::matchCount(count);
}

void FindController::_changed() {
    Q_EMIT searchChanged();
    _count();
}

void FindController::_count() {
    _countTimer.stop();
    Q_EMIT summaryChanged(summary());
}
