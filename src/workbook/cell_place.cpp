/*
 * Turns a cell into the row and title shown for it: a tea gives the fixed index or name row and
 * its number from 1, a settings cell at position 0 gives firstSettingsRow.
 */
#include "workbook/cell_place.h"

#include "model/settings_field.h"

LocalizedText placeOf(const FoundCell &cell) {
    if (cell.table == CheckedCell::Table::Teas) {
        const bool index = TeaField(cell.column) == TeaField::Index;
        return TranslateExtension::reviewTeaCell(index ? 2 : 3, cell.position + 1,
                                                 index ? TranslateExtension::indexTitle()
                                                       : TranslateExtension::nameTitle());
    }
    return TranslateExtension::reviewSettingsCell(
        cell.position + firstSettingsRow,
        TranslateExtension::columnTitle(fieldInfo(SettingsField(cell.column)).title));
}
