#pragma once

#include "i18n/translate_enum.h"

class CellField;
class QPoint;
class QUndoStack;

// A table cell's own menu, in the display language: Undo and Redo (the field's typing first,
// then the workbook's steps), Cut, Copy, Paste (through the field's one paste path) and Select
// All. It stays open until the user chooses or leaves it.
void showCellMenu(CellField &field, const QPoint &globalPosition, TranslateEnum language,
                  QUndoStack &history);
