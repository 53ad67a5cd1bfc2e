#pragma once

#include "model/settings_field.h"

#include <QString>

#include <vector>

class CellFinder;
class CsvVm;

// Which settings rows a filter keeps: those with a failing value; with a change (a pending
// edit, a new row, a merge conflict); with a match of the text being found; whose column equals
// a value, or lies between two (as rows are sorted: numbers by value, texts regardless of case,
// the bounds included, in either order).
struct RowFilter {
    enum class Kind { Failing, Changed, FindMatch, ColumnEquals, ColumnBetween };

    Kind kind = Kind::Failing;
    SettingsField column = SettingsField::WaterTemp;
    QString value;
    QString upTo;
};

// The positions of the rows the filter keeps now, in order. A find match needs the finder of
// the text being found; without one no row matches.
std::vector<int> rowsKept(const CsvVm &workbook, const RowFilter &filter,
                          const CellFinder *finder = nullptr);
