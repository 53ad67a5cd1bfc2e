/*
 * Undo commands that write a cell's text to the workbook and then reveal the cell in its table.
 * Pushing a command onto a QUndoStack runs redo once, so _done makes that first _apply skip the
 * reveal.
 */
#include "tables/edit_history.h"

#include "tables/data_data.h"
#include "tables/tea_data.h"
#include "vm/csv_vm.h"
#include "vm/tea_name_vm.h"

SettingsCellEdit::SettingsCellEdit(CsvVm &workbook, DataData &grid, int row, SettingsField field,
                                   QString before, QString after, int typingSession)
    : _workbook(workbook), _grid(grid), _row(row), _field(field), _before(std::move(before)),
      _after(std::move(after)), _typingSession(typingSession) {}

// Qt offers only commands with the same id, so the cast needs id 1 to stay this class's own.
bool SettingsCellEdit::mergeWith(const QUndoCommand *other) {
    const auto *next = static_cast<const SettingsCellEdit *>(other);
    if (next->_row != _row || next->_field != _field || next->_typingSession != _typingSession)
        return false;
    // _before stays: "a" to "ab" and "ab" to "abc" become "a" to "abc".
    _after = next->_after;
    // Typed back to where it began: no step at all.
    setObsolete(_after == _before);
    return true;
}

void SettingsCellEdit::_apply(const QString &text) {
    _workbook.editSettingsCell(_row, _field, text, _workbook.importGeneration());
    if (_done)
        _grid.revealCell(_row, _field);
    _done = true;
}

TeaCellEdit::TeaCellEdit(CsvVm &workbook, TeaNameVm &teaNames, TeaData &teaTable, int tea,
                         TeaField field, QString before, QString after)
    : _workbook(workbook), _teaNames(teaNames), _teaTable(teaTable), _tea(tea), _field(field),
      _before(std::move(before)), _after(std::move(after)) {}

void TeaCellEdit::_apply(const QString &text) {
    // The name store follows only when the workbook reports success.
    if (_workbook.editTeaCell(_tea, _field, text, _workbook.importGeneration()) &&
        _field == TeaField::Name)
        _teaNames.updateTeaName(_tea, text);
    if (_done)
        _teaTable.revealCell(_tea, _field);
    _done = true;
}
