#pragma once

#include "rules/number_value.h"

#include <QString>

#include <string_view>

// Where a cell's text stands when rows are sorted by it or kept to a range of it: numbers by
// value first, then NaN, then texts (regardless of case, then by case), empty cells last.
class CellOrderKey {
public:
    static CellOrderKey of(const QString &text);
    // A cell as the file holds it, UTF-8; its text is made only where it is no number.
    static CellOrderKey ofUtf8(std::string_view utf8);
    // As ofUtf8(), for sorting many cells: a text's folded form is appended to `folded` instead
    // of held in the key, which then holds no text (isText() with an empty folded()).
    static CellOrderKey ofUtf8Folding(std::string_view utf8, QString &folded);

    // Below zero where this one comes first, zero where the two stand together, above zero
    // where the other comes first. Descending turns numbers and texts round among themselves;
    // numbers still come before texts and empty cells last.
    // Texts that differ only in case stand together where case does not matter.
    int compare(const CellOrderKey &other, bool descending = false,
                Qt::CaseSensitivity caseMatters = Qt::CaseSensitive) const;
    // Whether the two stand together: compare() would give zero, found without ordering them.
    bool standsWith(const CellOrderKey &other) const;
    // A number other than NaN, and its nearest double: such keys order by it where it differs.
    bool isNumber() const { return _kind == Kind::Number; }
    double nearest() const { return _nearest; }
    // A text other than an empty cell, and the text folded to one case: such keys order by it,
    // unit by unit, and by the text as it stands only where the folded texts are the same.
    bool isText() const { return _kind == Kind::Text; }
    const QString &folded() const { return _folded; }

private:
    enum class Kind { Number, NotANumber, Text, Empty };

    void setNumber(const Number &number);
    // A text that is no number, or an empty cell.
    static CellOrderKey ofText(const QString &text);

    Kind _kind = Kind::Empty;
    // A number's nearest double orders it wherever two of them differ; the exact value only
    // where they do not.
    double _nearest = 0;
    Number _number;
    // A text folded to one case, compared unit by unit, and the text as it stands.
    QString _folded;
    QString _text;
};
