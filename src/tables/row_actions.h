#pragma once

#include "i18n/translate_enum.h"

#include <QKeySequence>
#include <QList>

#include <optional>

class QKeyEvent;

// What the keys of a table do to its rows (settings rows or teas), as in a spreadsheet.
enum class RowAction {
    SelectRow,
    ExtendUp,
    ExtendDown,
    ExtendPageUp,
    ExtendPageDown,
    InsertAbove,
    Delete,
    DuplicateBelow,
    DuplicateAbove,
    MoveUp,
    MoveDown,
    FillDown,
    CopyRows,
    CutRows,
    InsertCopiedAbove,
};

// The action of a key in a table cell; Copy and Cut only count while rows are selected.
std::optional<RowAction> rowActionOf(const QKeyEvent &key, bool rowsSelected);
// The keys that do an action, as the shortcut list and the cells' menu show them.
QList<QKeySequence> keysOf(RowAction action);
LocalizedText labelOf(RowAction action);

// The rows selected: from the anchor, where the selection began, to the row it reaches now.
struct RowSelection {
    int anchor = 0;
    int end = 0;

    int top() const { return anchor < end ? anchor : end; }
    int count() const { return (anchor < end ? end - anchor : anchor - end) + 1; }
    bool contains(int row) const { return row >= top() && row < top() + count(); }
    friend bool operator==(const RowSelection &a, const RowSelection &b) {
        return a.anchor == b.anchor && a.end == b.end;
    }
    friend bool operator!=(const RowSelection &a, const RowSelection &b) { return !(a == b); }
};

// What going into a row makes of the selection: Shift with a click selects from the row gone
// into last to this one, as in a spreadsheet; going to a row outside the selection otherwise
// leaves it.
std::optional<RowSelection> selectionOnEntering(const std::optional<RowSelection> &selection,
                                                int row, int lastRow, int rowCount,
                                                bool shiftClick);

// What a selecting action makes of the selection, from the row given, in a table of rowCount
// rows that shows `page` at a time; none for an action that does not select.
std::optional<RowSelection> selectionAfter(RowAction action,
                                           const std::optional<RowSelection> &selection, int row,
                                           int rowCount, int page);
