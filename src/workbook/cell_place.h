#pragma once

#include "i18n/translate_enum.h"
#include "workbook/cell_finder.h"

// A cell's place as the status line says it, by its row in the file as it will be
// written: the teas' indexes in row 2, their names in row 3, the settings from row 5 on.
LocalizedText placeOf(const FoundCell &cell);
