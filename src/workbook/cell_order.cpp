#include "workbook/cell_order.h"

#include "model/settings_values.h"
#include "rules/number_text.h"

#include <cmath>

namespace {

bool isNaN(const Number &number) {
    return !number.isInteger() && std::isnan(number.floating);
}

// Folding ASCII text lowers A to Z and nothing else; done here, since Qt looks up every unit's
// properties, which was most of making a million keys.
QString foldedCase(const QString &text) {
    bool ascii = true;
    bool upper = false;
    for (const QChar unit : text) {
        ascii = ascii && unit.unicode() < 0x80;
        upper = upper || (unit >= u'A' && unit <= u'Z');
    }
    if (!ascii)
        return text.toCaseFolded();
    if (!upper)
        return text;
    QString folded = text;
    for (QChar &unit : folded) {
        if (unit >= u'A' && unit <= u'Z')
            unit = QChar(unit.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// Most cells are plain numbers, read at once; the rest take the full reading.
std::optional<Number> numberOfUtf8(std::string_view utf8) {
    bool canonical = false;
    std::optional<Number> number = readPlainNumber(utf8, canonical);
    return number ? number : readNumber(utf8);
}

} // namespace

void CellOrderKey::setNumber(const Number &number) {
    _kind = isNaN(number) ? Kind::NotANumber : Kind::Number;
    _number = number;
    _nearest = number.toDouble();
}

CellOrderKey CellOrderKey::of(const QString &text) {
    if (const auto number = readNumber(text)) {
        CellOrderKey key;
        key.setNumber(*number);
        return key;
    }
    return ofText(text);
}

CellOrderKey CellOrderKey::ofText(const QString &text) {
    CellOrderKey key;
    if (text.trimmed().isEmpty())
        return key;
    key._kind = Kind::Text;
    key._folded = foldedCase(text);
    key._text = text;
    return key;
}

CellOrderKey CellOrderKey::ofUtf8(std::string_view utf8) {
    if (const auto number = numberOfUtf8(utf8)) {
        CellOrderKey key;
        key.setNumber(*number);
        return key;
    }
    // The bytes were no number; their text, read again, would be none either.
    return ofText(decodedCellText(QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
}

CellOrderKey CellOrderKey::ofUtf8Folding(std::string_view utf8, QString &folded) {
    CellOrderKey key;
    if (const auto number = numberOfUtf8(utf8)) {
        key.setNumber(*number);
        return key;
    }
    // ASCII goes straight into the folded texts, without a text of its own on the way.
    bool ascii = true;
    bool blank = true;
    for (const char byte : utf8) {
        ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
        blank = blank && QChar::isSpace(static_cast<unsigned char>(byte));
    }
    if (!ascii) {
        key = ofText(decodedCellText(QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
        folded.append(key._folded);
        key._folded.clear();
        key._text.clear();
        return key;
    }
    if (blank)
        return key;
    key._kind = Kind::Text;
    const qsizetype start = folded.size();
    folded.append(QLatin1String(utf8.data(), qsizetype(utf8.size())));
    for (QChar *unit = folded.data() + start; unit != folded.data() + folded.size(); ++unit) {
        if (*unit >= u'A' && *unit <= u'Z')
            *unit = QChar(unit->unicode() + (u'a' - u'A'));
    }
    return key;
}

int CellOrderKey::compare(const CellOrderKey &other, bool descending,
                          Qt::CaseSensitivity caseMatters) const {
    if (_kind != other._kind)
        return int(_kind) - int(other._kind);
    int order = 0;
    if (_kind == Kind::Number) {
        // Rounding to the nearest double keeps the order; only equal doubles need more.
        if (_nearest != other._nearest)
            order = _nearest < other._nearest ? -1 : 1;
        else
            order = compareNumbers(_number, other._number).value_or(0);
    } else if (_kind == Kind::Text) {
        order = _folded.compare(other._folded);
        if (order == 0 && caseMatters == Qt::CaseSensitive)
            order = _text.compare(other._text);
    }
    return descending ? -order : order;
}

bool CellOrderKey::standsWith(const CellOrderKey &other) const {
    if (_kind != other._kind)
        return false;
    if (_kind == Kind::Number)
        return _nearest == other._nearest &&
               compareNumbers(_number, other._number).value_or(0) == 0;
    if (_kind == Kind::Text)
        return _folded == other._folded && _text == other._text;
    return true;
}
