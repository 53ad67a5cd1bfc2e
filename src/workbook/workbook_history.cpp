/*
 * Sets up a history step's label and its Qt command text.
 */
#include "workbook/workbook_history.h"

WorkbookStep::WorkbookStep(WorkbookTables &tables, LocalizedText label, QUndoCommand *parent)
    : QUndoCommand(parent), _tables(tables), _label(std::move(label)) {
    // Read from the member: `label` was already moved from.
    setText(_label.en);
}
