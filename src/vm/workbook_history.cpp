/*
 * Implements the workbook's undo steps as Qt undo commands that hold what it takes to reverse a
 * change and call back into CsvVm to make it. Qt's undo stack runs redo() when a step is pushed,
 * so the first redo makes the change itself, and takeFirstRedo() lets the workbook tell that run
 * from a repeat. Positions kept in a step fit only the state it was made in, so steps must be
 * undone and redone in strict stack order.
 */
#include "vm/workbook_history.h"

#include "vm/csv_vm.h"

WorkbookStep::WorkbookStep(CsvVm &workbook, LocalizedText label, QUndoCommand *parent)
    : QUndoCommand(parent), _workbook(workbook), _label(std::move(label)) {
    // Reads the member, because the parameter has been moved from.
    setText(_label.en);
}

SettingsCellEdit::SettingsCellEdit(CsvVm &workbook, quint32 row, int position, SettingsField field,
                                   QString before, QString after, int typingStep,
                                   QUndoCommand *parent)
    : WorkbookStep(workbook, TranslateExtension::cellEditStep(), parent), _row(row),
      _position(position), _field(field), _before(std::move(before)), _after(std::move(after)),
      _typingStep(typingStep) {}

// Qt offers only a command with the same id(), and the cast relies on that. Edits of one cell in
// one typing step join by keeping the first _before and the last _after: "8" to "85", then "85" to
// "85.5", becomes "8" to "85.5".
bool SettingsCellEdit::mergeWith(const QUndoCommand *other) {
    const auto *next = static_cast<const SettingsCellEdit *>(other);
    if (next->_row != _row || next->_field != _field || next->_typingStep != _typingStep)
        return false;
    _after = next->_after;
    // Typed back to where it began: no step at all.
    setObsolete(_after == _before);
    return true;
}

void SettingsCellEdit::undo() {
    _workbook.applySettingsText(_row, _field, _before, true, _position);
}

void SettingsCellEdit::redo() {
    _workbook.applySettingsText(_row, _field, _after, takeFirstRedo(), _position);
}

TeaCellEdit::TeaCellEdit(CsvVm &workbook, quint32 tea, TeaField field, QString before,
                         QString after, QUndoCommand *parent, std::optional<int> typingStep)
    : WorkbookStep(workbook, TranslateExtension::cellEditStep(), parent), _tea(tea), _field(field),
      _before(std::move(before)), _after(std::move(after)), _typingStep(typingStep) {}

void TeaCellEdit::undo() {
    _workbook.applyTeaText(_tea, _field, _before, true);
}

void TeaCellEdit::redo() {
    _workbook.applyTeaText(_tea, _field, _after, takeFirstRedo());
}

RowsInsertion::RowsInsertion(CsvVm &workbook, int row, std::vector<quint32> ids,
                             std::vector<FieldMask> masks, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _row(row), _ids(std::move(ids)),
      _masks(std::move(masks)) {}

void RowsInsertion::undo() {
    // Keeps the masks handed back, so that a redo restores the results the rows had when they were
    // taken out.
    _masks = _workbook.takeRows(_row, int(_ids.size()), true);
}

void RowsInsertion::redo() {
    _workbook.putRows(_row, _ids, _masks, takeFirstRedo());
}

RowsRemoval::RowsRemoval(CsvVm &workbook, int row, int count, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _row(row), _count(count) {}

// Needs the ids and masks that redo() collected, so it can only follow a redo.
void RowsRemoval::undo() {
    _workbook.putRows(_row, _ids, _masks, true);
}

void RowsRemoval::redo() {
    const bool again = takeFirstRedo();
    _ids.clear();
    _ids.reserve(size_t(_count));
    // The ids are read before takeRows, since afterwards other rows stand at these positions.
    for (int row = _row; row < _row + _count; ++row)
        _ids.push_back(_workbook.rows().rowId(row));
    _masks = _workbook.takeRows(_row, _count, again);
}

RowsMove::RowsMove(CsvVm &workbook, int row, int count, int to, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _row(row), _count(count), _to(to) {}

// The destination is a position after the move, so swapping the two ends reverses it: 2 rows moved
// from 1 to 4 stand at 4 and 5, and go back to 1.
void RowsMove::undo() {
    _workbook.shiftRows(_to, _count, _row, true);
}

void RowsMove::redo() {
    _workbook.shiftRows(_row, _count, _to, takeFirstRedo());
}

TeasInsertion::TeasInsertion(CsvVm &workbook, int tea, std::vector<quint32> ids,
                             std::vector<quint8> results,
                             QMap<quint32, QMap<QString, QString>> edits, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _tea(tea), _ids(std::move(ids)),
      _results(std::move(results)), _edits(std::move(edits)) {}

void TeasInsertion::undo() {
    _results = _workbook.takeTeas(_tea, int(_ids.size()), _edits, true);
}

void TeasInsertion::redo() {
    _workbook.putTeas(_tea, _ids, _results, _edits, takeFirstRedo());
}

TeasRemoval::TeasRemoval(CsvVm &workbook, int tea, int count, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _tea(tea), _count(count) {}

void TeasRemoval::undo() {
    _workbook.putTeas(_tea, _ids, _results, _edits, true);
}

void TeasRemoval::redo() {
    const bool again = takeFirstRedo();
    // Copied before takeTeas changes the order; assign drops the ids of an earlier redo.
    _ids.assign(_workbook._teaOrder.begin() + _tea, _workbook._teaOrder.begin() + _tea + _count);
    _results = _workbook.takeTeas(_tea, _count, _edits, again);
}

TeasMove::TeasMove(CsvVm &workbook, int tea, int count, int to, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _tea(tea), _count(count), _to(to) {}

void TeasMove::undo() {
    _workbook.shiftTeas(_to, _count, _tea, true);
}

void TeasMove::redo() {
    _workbook.shiftTeas(_tea, _count, _to, takeFirstRedo());
}

WorkbookRestore::WorkbookRestore(CsvVm &workbook, WorkbookState state, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _state(std::move(state)) {}

// Undo and redo make the same call because it exchanges the workbook's state with _state, which
// then holds the other one. The two must therefore alternate.
void WorkbookRestore::undo() {
    _workbook.swapState(_state);
}

void WorkbookRestore::redo() {
    _workbook.swapState(_state);
}

WorkbookMerge::WorkbookMerge(CsvVm &workbook, WorkbookVersion version, LocalizedText label)
    : WorkbookStep(workbook, std::move(label)), _version(std::move(version)) {}

// Works by exchange as WorkbookRestore does, with a WorkbookVersion in place of a WorkbookState.
void WorkbookMerge::undo() {
    _workbook.swapVersion(_version);
}

void WorkbookMerge::redo() {
    _workbook.swapVersion(_version);
}
