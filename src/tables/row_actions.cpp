/*
 * Turns a key press in a table cell into a row action, works out the row selection that follows,
 * and gives each action its keys and label. Nothing here holds state or touches a widget: the
 * caller passes the selection in and gets the new one back. A press goes through rowActionOf, and
 * the action it gives can then go to selectionAfter, while selectionOnEntering serves moves
 * between rows. rowActionOf and keysOf state the bindings separately, so a changed key has to be
 * changed in both.
 */
#include "tables/row_actions.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Qt marks keypad keys with a modifier of their own. rowActionOf compares modifiers for equality,
// so Ctrl with the keypad's minus would match nothing if that bit stayed.
constexpr Qt::KeyboardModifiers keypadFree(Qt::KeyboardModifiers modifiers) {
    return modifiers & ~Qt::KeypadModifier;
}

} // namespace

std::optional<RowAction> rowActionOf(const QKeyEvent &key, bool rowsSelected) {
    const Qt::KeyboardModifiers modifiers = keypadFree(key.modifiers());
    // Ctrl is Cmd on macOS: Qt maps it so.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    // Each test compares the whole set of modifiers, so Ctrl+Shift+Up is not taken for Shift+Up. A
    // key whose modifiers fit no case breaks out to the Copy and Cut tests rather than returning,
    // since those keys depend on the platform.
    switch (key.key()) {
    case Qt::Key_Space:
        if (modifiers == shift)
            return RowAction::SelectRow;
        break;
    // Window managers take Shift+Alt with an arrow for themselves (openbox sends the window to
    // another desktop): with Ctrl as well it reaches the cell, as code editors bind it.
    case Qt::Key_Up:
        if (modifiers == shift)
            return RowAction::ExtendUp;
        if (modifiers == alt)
            return RowAction::MoveUp;
        if (modifiers == (shift | alt) || modifiers == (ctrl | shift | alt))
            return RowAction::DuplicateAbove;
        break;
    case Qt::Key_Down:
        if (modifiers == shift)
            return RowAction::ExtendDown;
        if (modifiers == alt)
            return RowAction::MoveDown;
        if (modifiers == (shift | alt) || modifiers == (ctrl | shift | alt))
            return RowAction::DuplicateBelow;
        break;
    case Qt::Key_PageUp:
        if (modifiers == shift)
            return RowAction::ExtendPageUp;
        break;
    case Qt::Key_PageDown:
        if (modifiers == shift)
            return RowAction::ExtendPageDown;
        break;
    // Ctrl++ is typed as Ctrl+Shift+= on most keyboards, and as the keypad's plus.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (modifiers == ctrl || modifiers == (ctrl | shift))
            return RowAction::InsertAbove;
        break;
    case Qt::Key_Minus:
        if (modifiers == ctrl)
            return RowAction::Delete;
        break;
    case Qt::Key_D:
        if (modifiers == ctrl)
            return RowAction::FillDown;
        break;
    default:
        break;
    }
    if (rowsSelected && key.matches(QKeySequence::Copy))
        return RowAction::CopyRows;
    if (rowsSelected && key.matches(QKeySequence::Cut))
        return RowAction::CutRows;
    return std::nullopt;
}

std::optional<RowSelection> selectionOnEntering(const std::optional<RowSelection> &selection,
                                                int row, int lastRow, int rowCount,
                                                bool shiftClick) {
    // A negative lastRow, or one past the end, cannot serve as an anchor. An existing selection
    // keeps its own anchor: with none, last row 2 and a click on 5 give {2, 5}; a further
    // Shift+click on 1 gives {2, 1}, which is rows 1 and 2.
    if (shiftClick && lastRow >= 0 && lastRow != row && lastRow < rowCount)
        return RowSelection{selection ? selection->anchor : lastRow, row};
    if (selection && !selection->contains(row))
        return std::nullopt;
    return selection;
}

std::optional<RowSelection> selectionAfter(RowAction action,
                                           const std::optional<RowSelection> &selection, int row,
                                           int rowCount, int page) {
    int by = 0;
    switch (action) {
    case RowAction::SelectRow:
        return RowSelection{row, row};
    case RowAction::ExtendUp:
        by = -1;
        break;
    case RowAction::ExtendDown:
        by = 1;
        break;
    case RowAction::ExtendPageUp:
        by = -page;
        break;
    case RowAction::ExtendPageDown:
        by = page;
        break;
    default:
        return std::nullopt;
    }
    // With nothing selected, the given row is the start. Only the end moves, so the selection
    // shrinks when the end comes back towards the anchor: ExtendUp turns {3, 5} into {3, 4}.
    RowSelection extended = selection.value_or(RowSelection{row, row});
    // Paging past an edge stops at it: {8, 8} with a page of 5 in 10 rows ends at 9, not 13. The
    // inner max keeps the upper bound at 0 for an empty table, as std::clamp needs its bounds in
    // order.
    extended.end = std::clamp(extended.end + by, 0, std::max(0, rowCount - 1));
    return extended;
}

QList<QKeySequence> keysOf(RowAction action) {
    switch (action) {
    case RowAction::SelectRow:
        return {QKeySequence(Qt::SHIFT | Qt::Key_Space)};
    case RowAction::ExtendUp:
        return {QKeySequence(Qt::SHIFT | Qt::Key_Up)};
    case RowAction::ExtendDown:
        return {QKeySequence(Qt::SHIFT | Qt::Key_Down)};
    case RowAction::ExtendPageUp:
        return {QKeySequence(Qt::SHIFT | Qt::Key_PageUp)};
    case RowAction::ExtendPageDown:
        return {QKeySequence(Qt::SHIFT | Qt::Key_PageDown)};
    case RowAction::InsertAbove:
        // rowActionOf accepts more than is listed here, such as Ctrl+= without Shift.
        return {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)};
    case RowAction::Delete:
        return {QKeySequence(Qt::CTRL | Qt::Key_Minus)};
    case RowAction::DuplicateBelow:
        return {QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Down),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_Down)};
    case RowAction::DuplicateAbove:
        return {QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Up),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_Up)};
    case RowAction::MoveUp:
        return {QKeySequence(Qt::ALT | Qt::Key_Up)};
    case RowAction::MoveDown:
        return {QKeySequence(Qt::ALT | Qt::Key_Down)};
    case RowAction::FillDown:
        return {QKeySequence(Qt::CTRL | Qt::Key_D)};
    case RowAction::CopyRows:
        // This gives the platform's main copy key only, while the match in rowActionOf accepts
        // each of its copy keys.
        return {QKeySequence(QKeySequence::Copy)};
    case RowAction::CutRows:
        return {QKeySequence(QKeySequence::Cut)};
    // The list is empty because rowActionOf never returns this action.
    case RowAction::InsertCopiedAbove:
        return {};
    }
    return {};
}

LocalizedText labelOf(RowAction action) {
    switch (action) {
    case RowAction::SelectRow:
        return TranslateExtension::selectRowAction();
    case RowAction::ExtendUp:
    case RowAction::ExtendDown:
    case RowAction::ExtendPageUp:
    case RowAction::ExtendPageDown:
        return TranslateExtension::extendSelectionAction();
    case RowAction::InsertAbove:
        return TranslateExtension::insertAboveAction();
    case RowAction::Delete:
        return TranslateExtension::deleteRowsAction();
    case RowAction::DuplicateBelow:
        return TranslateExtension::duplicateBelowAction();
    case RowAction::DuplicateAbove:
        return TranslateExtension::duplicateAboveAction();
    case RowAction::MoveUp:
        return TranslateExtension::moveUpAction();
    case RowAction::MoveDown:
        return TranslateExtension::moveDownAction();
    case RowAction::FillDown:
        return TranslateExtension::fillDownAction();
    case RowAction::CopyRows:
        return TranslateExtension::copyRowsAction();
    case RowAction::CutRows:
        return TranslateExtension::cutRowsAction();
    case RowAction::InsertCopiedAbove:
        return TranslateExtension::insertCopiedAboveAction();
    }
    return {};
}
