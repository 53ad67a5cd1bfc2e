#pragma once

#include "tables/cell_menu.h"
#include "tables/row_actions.h"

#include <QList>

#include <functional>
#include <optional>
#include <utility>

class LazyList;
struct WorkbookChange;

// What the settings grid and the tea table share about their rows: which rows an action takes,
// how the list and the selection follow rows that came, went or moved, a selection step by key,
// and the row items of the cell menu.

// The selection, when the row is in it; else the row alone: first and count.
std::pair<int, int> rowsActedOn(const std::optional<RowSelection> &selection, int row);

// Puts rows inserted, removed or moved into the list and the selection: inserted or moved rows
// are selected, none after a removal. Gives the row to focus: the first inserted, the one now
// where the first removed stood (-1 where none is left), the first moved at its new place.
int followRowsChange(LazyList &list, std::optional<RowSelection> &selection,
                     const WorkbookChange &change, int rowCount);

// The selection after a selecting action (see selectionAfter), a page being the rows in view;
// none for an action that selects nothing.
std::optional<RowSelection> selectionAfterKey(const LazyList &list, RowAction action,
                                              const std::optional<RowSelection> &selection, int row,
                                              int rowCount);

// The menu's row items both tables have: insert, duplicate below and above, delete, move up and
// down, each performed on the rows of rowsActedOn.
QList<CellMenuItem> rowMenuItems(const std::function<void(RowAction)> &perform, int first,
                                 int count, int rowCount, bool canDelete);
