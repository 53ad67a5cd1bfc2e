#pragma once

#include "format/number_value.h"

#include <QString>

#include <string_view>

// Where a cell's text stands when rows are sorted by it or kept to a range of it: numbers by
// value first, then NaN, then texts (regardless of case, then by case), empty cells last.
class CellOrderKey {
public:
    static CellOrderKey of(const QString &text);
    // A cell as the file holds it, UTF-8; its text is made only where it is no number.
    static CellOrderKey ofUtf8(std::string_view utf8);

    // Below zero where this one comes first, zero where the two stand together, above zero
    // where the other comes first. Descending turns numbers and texts round among themselves;
    // numbers still come before texts and empty cells last.
    int compare(const CellOrderKey &other, bool descending = false) const;

private:
    enum class Kind { Number, NotANumber, Text, Empty };

    Kind _kind = Kind::Empty;
    Number _number;
    QString _text;
};
