#pragma once

#include "i18n/translate_enum.h"

#include <QKeySequence>
#include <QList>

#include <functional>

class CellField;
class QPoint;
class CsvVm;

// A table cell's own menu, in the display language: Undo and Redo (the field's typing first,
// then the workbook's steps), Cut, Copy, Paste (through the field's one paste path) and Select
// All, then what the table adds for its rows. It stays open until the user chooses or leaves it.
struct CellMenuItem {
    LocalizedText label;
    QList<QKeySequence> keys;
    bool enabled = true;
    std::function<void()> action;
};
void showCellMenu(CellField &field, const QPoint &globalPosition, TranslateEnum language,
                  CsvVm &workbook, const QList<CellMenuItem> &rowItems = {});
