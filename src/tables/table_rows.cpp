/*
 * Ties row actions to a table shown in a LazyList: which rows an action covers, how far a page
 * reaches and what the cell menu offers. For a workbook change, followRowsChange updates the list
 * and the caller's selection together and returns a row at the change. rowsActedOn gives a first
 * row and a count, the form rowMenuItems takes.
 */
#include "tables/table_rows.h"

#include "tables/lazy_list.h"
#include "workbook/workbook_change.h"

#include <QScrollBar>

#include <algorithm>

std::pair<int, int> rowsActedOn(const std::optional<RowSelection> &selection, int row) {
    if (selection && selection->contains(row))
        return {selection->top(), selection->count()};
    return {row, 1};
}

int followRowsChange(LazyList &list, std::optional<RowSelection> &selection,
                     const WorkbookChange &change, int rowCount) {
    switch (change.kind) {
    case WorkbookChange::Kind::RowsInserted:
    case WorkbookChange::Kind::TeasInserted:
        list.insertRows(change.position, change.count);
        selection = RowSelection{change.position, change.position + change.count - 1};
        return change.position;
    case WorkbookChange::Kind::RowsRemoved:
    case WorkbookChange::Kind::TeasRemoved:
        list.removeRows(change.position, change.count);
        selection.reset();
        // With rowCount taken after the removal, this is the row that closed the gap, or the new
        // last row; -1 in an empty table.
        return std::min(change.position, rowCount - 1);
    default:
        // The destination is counted without the moved rows, so it is their first new index.
        list.moveRows(change.position, change.count, change.destination);
        selection = RowSelection{change.destination, change.destination + change.count - 1};
        return change.destination;
    }
}

std::optional<RowSelection> selectionAfterKey(const LazyList &list, RowAction action,
                                              const std::optional<RowSelection> &selection, int row,
                                              int rowCount) {
    // A page keeps one row of overlap: 600 pixels hold 10 rows and step 9.
    const int page = qMax(1, list.viewport()->height() / LazyList::rowHeight - 1);
    return selectionAfter(action, selection, row, rowCount, page);
}

QList<CellMenuItem> rowMenuItems(const std::function<void(RowAction)> &perform, int first,
                                 int count, int rowCount, bool canDelete) {
    const auto item = [&perform](RowAction action, bool enabled = true) {
        // Each item copies perform, so it can run after this call returns.
        return CellMenuItem{labelOf(action), keysOf(action), enabled,
                            [perform, action] { perform(action); }};
    };
    return {
        item(RowAction::InsertAbove),       item(RowAction::DuplicateBelow),
        item(RowAction::DuplicateAbove),    item(RowAction::Delete, canDelete),
        item(RowAction::MoveUp, first > 0), item(RowAction::MoveDown, first + count < rowCount)};
}
