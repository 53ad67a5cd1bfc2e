/*
 * Turns a cell's text into a key and orders two keys. Each key gets its kind and value once, when
 * it is made, so that comparing it many times in a sort never reads the text as a number again.
 */
#include "vm/cell_order.h"

#include "format/number_text.h"
#include "model/settings_values.h"

#include <cmath>

namespace {

bool isNaN(const Number &number) {
    return !number.isInteger() && std::isnan(number.floating);
}

} // namespace

CellOrderKey CellOrderKey::of(const QString &text) {
    CellOrderKey key;
    if (text.trimmed().isEmpty())
        return key;
    if (const auto number = readNumber(text)) {
        key._kind = isNaN(*number) ? Kind::NotANumber : Kind::Number;
        key._number = *number;
        return key;
    }
    key._kind = Kind::Text;
    key._text = text;
    return key;
}

CellOrderKey CellOrderKey::ofUtf8(std::string_view utf8) {
    if (const auto number = readNumber(utf8)) {
        CellOrderKey key;
        key._kind = isNaN(*number) ? Kind::NotANumber : Kind::Number;
        key._number = *number;
        return key;
    }
    return of(decodedCellText(QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
}

int CellOrderKey::compare(const CellOrderKey &other, bool descending) const {
    // The kinds are settled before the direction is applied, so descending order leaves empty
    // cells last: Empty is 3 and Number 0, which gives 3 in both directions.
    if (_kind != other._kind)
        return int(_kind) - int(other._kind);
    int order = 0;
    if (_kind == Kind::Number) {
        order = compareNumbers(_number, other._number).value_or(0);
    } else if (_kind == Kind::Text) {
        order = _text.compare(other._text, Qt::CaseInsensitive);
        if (order == 0)
            order = _text.compare(other._text, Qt::CaseSensitive);
    }
    return descending ? -order : order;
}
