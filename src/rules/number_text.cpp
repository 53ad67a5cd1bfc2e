#include "rules/number_text.h"

#include <QByteArray>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a text that opens with this byte may read as a number: a number opens with a sign, a
// point, a digit or the N of NaN or the I of Infinity, after white space, which may also be a
// character beyond ASCII.
bool opensNumberOrSpace(char first) {
    const auto byte = static_cast<unsigned char>(first);
    return byte >= 0x80 || (byte >= 0x09 && byte <= 0x0D) || byte == ' ' || byte == '+' ||
           byte == '-' || byte == '.' || isDigit(first) || byte == 'N' || byte == 'I';
}

// Length of the white-space character that starts at the front of s, or 0.
size_t leadingSpaceLength(std::string_view s) {
    if (s.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20)
        return 1;
    if (s.size() >= 2 && b0 == 0xC2) {
        const auto b1 = static_cast<unsigned char>(s[1]);
        if (b1 == 0x85 || b1 == 0xA0)
            return 2;
    }
    if (s.size() < 3)
        return 0;
    const auto b1 = static_cast<unsigned char>(s[1]);
    const auto b2 = static_cast<unsigned char>(s[2]);
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) // U+1680
        return 3;
    if (b0 == 0xE2 && b1 == 0x80 &&
        ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 ||
         b2 == 0xAF)) // U+2000-200A, 2028, 2029, 202F
        return 3;
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) // U+205F
        return 3;
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) // U+3000
        return 3;
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) // U+FEFF
        return 3;
    return 0;
}

// Length of the white-space character that ends s, or 0.
size_t trailingSpaceLength(std::string_view s) {
    if (s.empty())
        return 0;
    const auto last = static_cast<unsigned char>(s.back());
    if (last < 0x80)
        return leadingSpaceLength(s.substr(s.size() - 1));
    for (size_t length = 2; length <= 3 && length <= s.size(); ++length) {
        if (leadingSpaceLength(s.substr(s.size() - length)) == length)
            return length;
    }
    return 0;
}

std::string_view trimmed(std::string_view s) {
    while (size_t n = leadingSpaceLength(s))
        s.remove_prefix(n);
    while (size_t n = trailingSpaceLength(s))
        s.remove_suffix(n);
    return s;
}

// Magnitudes are gathered unsigned; beyond 2^63 no signed 64-bit value holds them.
constexpr quint64 limit = quint64(1) << 63;

std::optional<qint64> withSign(bool negative, quint64 magnitude) {
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min()
                                  : -static_cast<qint64>(magnitude);
    if (magnitude == limit)
        return std::nullopt;
    return static_cast<qint64>(magnitude);
}

// Integer of the already trimmed text, or none.
std::optional<qint64> parseInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        if (s.empty())
            return std::nullopt;
        quint64 magnitude = 0;
        for (char c : s) {
            const int digit = hexValue(c);
            if (digit < 0)
                return std::nullopt;
            if (magnitude > (limit >> 4))
                return std::nullopt;
            magnitude = (magnitude << 4) | quint64(digit);
            if (magnitude > limit)
                return std::nullopt;
        }
        return withSign(negative, magnitude);
    }
    quint64 magnitude = 0;
    for (char c : s) {
        if (!isDigit(c))
            return std::nullopt;
        const auto digit = quint64(c - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return withSign(negative, magnitude);
}

// Whether the trimmed text is a decimal number: sign, digits with at most one point, at least one
// digit, then an optional exponent. A "+" is accepted as well as a "-".
bool isDecimalNumber(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            ++digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i == s.size())
        return true;
    if (s[i] != 'e' && s[i] != 'E')
        return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t exponentDigits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        ++exponentDigits;
    return exponentDigits > 0 && i == s.size();
}

// Whether a decimal number's magnitude is at least 1: the power of ten of its first non-zero
// digit, with the exponent added, is not negative. Only asked of texts that have a non-zero digit.
bool isAtLeastOne(std::string_view s) {
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // The power of ten of the first non-zero digit, before the exponent.
    long long power = 0;
    bool found = false;
    bool afterPoint = false;
    long long wholeDigits = 0;
    long long fractionZeros = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            afterPoint = true;
        } else if (!found && s[i] == '0') {
            fractionZeros += afterPoint ? 1 : 0;
        } else if (!found) {
            found = true;
            if (afterPoint)
                power = -(fractionZeros + 1);
            else
                wholeDigits = 1;
        } else if (!afterPoint) {
            ++wholeDigits;
        }
    }
    if (found && wholeDigits > 0)
        power = wholeDigits - 1;
    // Exponent digits saturate: far beyond the double range either way, the sign decides.
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        for (; i < s.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
        exponent = negative ? -exponent : exponent;
    }
    return power + exponent >= 0;
}

// Shortest round-trip digits of a double are at most this many where a decimal of this many
// significant digits reads as it: any such decimal comes back from its double digit for digit.
constexpr size_t roundTripDigits = 15;

// A decimal in exponent form (8.55e+01, 1.2E2, 5e-3) whose canonical text is plain, read from
// its bytes: files of scientific notation hold little else, and the general conversion and
// formatting of each would cost several times what reading the plain form costs.
struct ScaledDecimal {
    // The significant digits, without the zeros that add nothing; none for a zero.
    std::array<char, roundTripDigits> digits{};
    int count = 0;
    // The power of ten of the first digit.
    int power = 0;
    double value = 0.0;
};

// Reads digits, a point with digits, and an exponent, without a sign, where there are at most
// 15 significant digits and the value lies in [1e-6, 1e21): then the digits are a double's
// shortest round-trip digits, and the value, the digits times or over an exact power of ten, is
// correctly rounded. False for any other bytes.
bool readScaledDecimal(const char *at, const char *end, ScaledDecimal &scaled) {
    // The digits read, those after the point, and where the first that is not zero stands.
    int digitsRead = 0;
    int fractionDigits = 0;
    int first = -1;
    bool point = false;
    int count = 0;
    // Zeros after the last digit that is not zero, held back until another such digit comes.
    int zerosHeld = 0;
    for (; at != end; ++at) {
        const char c = *at;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            break;
        fractionDigits += point ? 1 : 0;
        if (first < 0 && c == '0') {
            ++digitsRead;
            continue;
        }
        if (first < 0)
            first = digitsRead;
        ++digitsRead;
        if (c == '0') {
            ++zerosHeld;
            continue;
        }
        if (count + zerosHeld >= int(roundTripDigits))
            return false;
        std::fill_n(scaled.digits.begin() + count, zerosHeld, '0');
        count += zerosHeld;
        zerosHeld = 0;
        scaled.digits[size_t(count++)] = c;
    }
    if (digitsRead == 0 || at == end || (*at != 'e' && *at != 'E'))
        return false;
    ++at;
    const bool negativeExponent = at != end && *at == '-';
    if (at != end && (*at == '-' || *at == '+'))
        ++at;
    if (at == end || end - at > 4)
        return false;
    int exponent = 0;
    for (; at != end; ++at) {
        if (!isDigit(*at))
            return false;
        exponent = exponent * 10 + (*at - '0');
    }
    exponent = negativeExponent ? -exponent : exponent;
    scaled.count = count;
    if (count == 0) {
        scaled.power = 0;
        scaled.value = 0.0;
        return true;
    }
    scaled.power = (digitsRead - 1 - first) - fractionDigits + exponent;
    if (scaled.power < -6 || scaled.power > 20)
        return false;
    quint64 digits = 0;
    for (int i = 0; i < count; ++i)
        digits = digits * 10 + quint64(scaled.digits[size_t(i)] - '0');
    // Exact powers of ten, as far as any such value needs: 10^20 up, 10^20 down.
    static constexpr std::array<double, 23> powersOfTen = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int last = scaled.power - (count - 1);
    scaled.value = last >= 0 ? double(digits) * powersOfTen[size_t(last)]
                             : double(digits) / powersOfTen[size_t(-last)];
    return true;
}

// The canonical text of a scaled decimal, its sign apart: the digits with the point put in.
size_t writeScaledDecimal(const ScaledDecimal &scaled, bool negative, char *out) {
    char *at = out;
    if (negative)
        *at++ = '-';
    const char *digits = scaled.digits.data();
    const int count = scaled.count;
    if (count == 0) {
        constexpr std::string_view zero = "0.0";
        return size_t(std::copy(zero.cbegin(), zero.cend(), at) - out);
    }
    if (scaled.power >= 0) {
        const int whole = scaled.power + 1;
        if (count <= whole) {
            at = std::copy_n(digits, count, at);
            at = std::fill_n(at, whole - count, '0');
            *at++ = '.';
            *at++ = '0';
        } else {
            at = std::copy_n(digits, whole, at);
            *at++ = '.';
            at = std::copy_n(digits + whole, count - whole, at);
        }
    } else {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -scaled.power - 1, '0');
        at = std::copy_n(digits, count, at);
    }
    return size_t(at - out);
}

double parseDecimal(std::string_view s) {
    const bool negative = s[0] == '-';
    const char *from = s.data() + ((negative || s[0] == '+') ? 1 : 0);
    if (ScaledDecimal scaled; readScaledDecimal(from, s.data() + s.size(), scaled))
        return negative ? -scaled.value : scaled.value;
    // Qt's conversion is locale-independent and correctly rounded, subnormals included. It
    // flags a value beyond the double range, either way, as a failure.
    bool ok = false;
    const double value = QByteArray(s.data(), qsizetype(s.size())).toDouble(&ok);
    if (ok)
        return value;
    // The digits are not all zero (zero never fails), so the value overflowed when it is at
    // least 1, and underflowed otherwise.
    const double magnitude = isAtLeastOne(s) ? std::numeric_limits<double>::infinity() : 0.0;
    return s[0] == '-' ? -magnitude : magnitude;
}

} // namespace

std::optional<Number> readNumber(std::string_view utf8) {
    // Most texts open with a letter, which no number does, nor white space.
    if (!utf8.empty() && !opensNumberOrSpace(utf8[0]))
        return std::nullopt;
    const std::string_view s = trimmed(utf8);
    if (s.empty())
        return std::nullopt;
    if (auto integer = parseInteger(s))
        return Number::ofInteger(*integer);
    if (s == "NaN" || s == "-NaN")
        return Number::ofFloating(std::numeric_limits<double>::quiet_NaN());
    if (s == "Infinity")
        return Number::ofFloating(std::numeric_limits<double>::infinity());
    if (s == "-Infinity")
        return Number::ofFloating(-std::numeric_limits<double>::infinity());
    if (isDecimalNumber(s))
        return Number::ofFloating(parseDecimal(s));
    return std::nullopt;
}

std::optional<Number> readNumber(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return readNumber(std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::optional<qint64> readInteger(std::string_view utf8) {
    return parseInteger(trimmed(utf8));
}

std::optional<qint64> readInteger(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return readInteger(std::string_view(utf8.constData(), size_t(utf8.size())));
}

QString canonicalText(const Number &number) {
    if (number.isInteger())
        return QString::number(number.integer);
    return canonicalDoubleText(number.floating);
}

QString canonicalDoubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits in the form d.ddde±XX; take the digits and the exponent apart.
    const QByteArray shortest = QByteArray::number(value, 'e', QLocale::FloatingPointShortest);
    const bool negative = shortest.startsWith('-');
    const qsizetype ePos = shortest.indexOf('e');
    QByteArray digits;
    for (qsizetype i = negative ? 1 : 0; i < ePos; ++i) {
        if (shortest[i] != '.')
            digits.append(shortest[i]);
    }
    const int exponent = shortest.mid(ePos + 1).toInt();

    QByteArray out;
    if (negative)
        out.append('-');
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        if (exponent >= 0) {
            const qsizetype whole = exponent + 1;
            if (digits.size() <= whole) {
                out.append(digits).append(QByteArray(whole - digits.size(), '0')).append(".0");
            } else {
                out.append(digits.left(whole)).append('.').append(digits.mid(whole));
            }
        } else {
            out.append("0.").append(QByteArray(-exponent - 1, '0')).append(digits);
        }
    } else {
        out.append(digits[0]);
        if (digits.size() > 1)
            out.append('.').append(digits.mid(1));
        out.append('e')
            .append(exponent >= 0 ? '+' : '-')
            .append(QByteArray::number(std::abs(exponent)));
    }
    return QString::fromLatin1(out);
}

namespace {

// The eight bytes from `at` on as one word, the first in the lowest byte; past `end`, zero
// bytes, which are no digits.
inline quint64 wordAt(const char *at, const char *end) {
    // A load of eight bytes at once where they are there: a copy of fewer, and the load of
    // the word it made, would cost a stall each time.
    if (end - at >= 8)
        return qFromLittleEndian<quint64>(at);
    quint64 word = 0;
    std::memcpy(&word, at, size_t(end - at));
    return qFromLittleEndian(word);
}

// How many of the word's bytes, from the first on, are digits. Only the first byte that is no
// digit is sure to be marked, which is the one that counts: no carry or borrow reaches it from
// the digits before it.
inline int leadingDigitCount(quint64 word) {
    const quint64 notDigit =
        ((word + 0x4646464646464646ULL) | (word - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
    return notDigit == 0 ? 8 : __builtin_ctzll(notDigit) / 8;
}

// The number the word's first `count` digits (1 to 8) spell: moved up to the top of the word,
// with zeros before them, they are combined two, four and then eight at a time.
inline quint64 valueOfDigits(quint64 word, int count) {
    quint64 digits = (word - 0x3030303030303030ULL) << (8 * (8 - count));
    digits = digits * 10 + (digits >> 8);
    digits = ((digits & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
              ((digits >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
             32;
    return quint32(digits);
}

constexpr std::array<quint64, 17> integerPowersOfTen = {1ULL,
                                                        10ULL,
                                                        100ULL,
                                                        1000ULL,
                                                        10000ULL,
                                                        100000ULL,
                                                        1000000ULL,
                                                        10000000ULL,
                                                        100000000ULL,
                                                        1000000000ULL,
                                                        10000000000ULL,
                                                        100000000000ULL,
                                                        1000000000000ULL,
                                                        10000000000000ULL,
                                                        100000000000000ULL,
                                                        1000000000000000ULL,
                                                        10000000000000000ULL};

// Reads the digits from `at` on, eight at a time, moving `at` past them and giving the number
// they spell in `value`. Gives how many there were, or a count above `most` once there are more.
inline size_t readDigits(const char *&at, const char *end, size_t most, quint64 &value) {
    const char *from = at;
    quint64 read = 0;
    while (from < end && size_t(from - at) <= most) {
        const quint64 word = wordAt(from, end);
        const int run = leadingDigitCount(word);
        if (run == 0)
            break;
        // A value past `most` digits may wrap; it is of no use then.
        read = read * integerPowersOfTen[size_t(run)] + valueOfDigits(word, run);
        from += run;
        if (run < 8)
            break;
    }
    const auto count = size_t(from - at);
    at = from;
    value = read;
    return count;
}

} // namespace

std::optional<Number> readPlainNumber(std::string_view s, bool &canonical) {
    PlainNumber plain;
    if (!readLeadingPlainNumber(s.data(), s.data() + s.size(), plain) || plain.length != s.size())
        return std::nullopt;
    canonical = plain.canonical;
    return plain.number();
}

std::optional<Number> readScientificNumber(std::string_view bytes) {
    if (bytes.empty())
        return std::nullopt;
    const bool negative = bytes[0] == '-';
    const char *from = bytes.data() + ((negative || bytes[0] == '+') ? 1 : 0);
    ScaledDecimal scaled;
    if (!readScaledDecimal(from, bytes.data() + bytes.size(), scaled))
        return std::nullopt;
    return Number::ofFloating(negative ? -scaled.value : scaled.value);
}

bool readLeadingPlainNumber(const char *begin, const char *end, PlainNumber &number) {
    const char *at = begin;
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    const char *wholeStart = at;
    quint64 whole = 0;
    // 18 digits always fit in 64 bits; longer texts take the general path.
    const size_t wholeDigits = readDigits(at, end, 18, whole);
    if (wholeDigits == 0 || wholeDigits > 18)
        return false;
    const bool leadingZero = *wholeStart == '0' && wholeDigits > 1;
    if (at == end || *at != '.') {
        const auto magnitude = qint64(whole);
        number.isInteger = true;
        number.integer = negative ? -magnitude : magnitude;
        number.floating = 0.0;
        number.canonical = !leadingZero && !(negative && magnitude == 0);
        number.length = size_t(at - begin);
        return true;
    }
    if (wholeDigits > roundTripDigits)
        return false;
    const char *fractionStart = ++at;
    quint64 fractionValue = 0;
    const size_t fractionDigits = readDigits(at, end, roundTripDigits + 1, fractionValue);
    if (fractionDigits == 0 || fractionDigits > roundTripDigits + 1)
        return false;
    const std::string_view fraction(fractionStart, fractionDigits);
    size_t significant = 0;
    if (wholeDigits != 1 || *wholeStart != '0') {
        significant = wholeDigits + fractionDigits;
    } else {
        const size_t zeros = std::min(fraction.find_first_not_of('0'), fraction.size());
        significant = fractionDigits - zeros;
        // Below 1e-6 the canonical text takes the exponent form.
        if (significant > 0 && zeros > 5)
            return false;
    }
    if (significant > roundTripDigits)
        return false;
    // A whole value keeps ".0"; other fractions end in a digit that is not zero.
    const bool canonical = !leadingZero && (fraction == "0" || fraction.back() != '0');
    // The digits are below 10^15 and so a double exactly, as is the power of ten (at most
    // 10^16): their quotient is correctly rounded.
    static constexpr std::array<double, 17> powersOfTen = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    const quint64 digits = whole * integerPowersOfTen[fractionDigits] + fractionValue;
    const double value = double(digits) / powersOfTen[fractionDigits];
    number.isInteger = false;
    number.integer = 0;
    number.floating = negative ? -value : value;
    number.canonical = canonical;
    number.length = size_t(at - begin);
    return true;
}

bool isCanonicalIntegerText(std::string_view s) {
    size_t i = 0;
    if (!s.empty() && s[0] == '-')
        i = 1;
    const size_t digits = s.size() - i;
    // 18 digits always fit in 64 bits; longer texts take the general path.
    if (digits == 0 || digits > 18)
        return false;
    if (s[i] == '0')
        return digits == 1 && i == 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            return false;
    }
    return true;
}

namespace {

size_t writeFormattedNumber(std::string_view utf8, char *out) {
    const std::optional<Number> number = readNumber(utf8);
    const QByteArray text = number ? canonicalText(*number).toLatin1() : QByteArray();
    const size_t size = std::min(size_t(text.size()), canonicalNumberRoom);
    std::memcpy(out, text.constData(), size);
    return size;
}

} // namespace

size_t writeCanonicalNumber(std::string_view utf8, char *out) {
    const char *begin = utf8.data();
    const char *end = begin + utf8.size();
    const auto isAsciiSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (begin != end && isAsciiSpace(*begin))
        ++begin;
    while (end != begin && isAsciiSpace(end[-1]))
        --end;
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    PlainNumber plain;
    // Digits with at most one point and digits, which stand for themselves once the zeros that
    // add nothing are gone: at most 15 significant digits come back from a double as written.
    if (begin != end && *begin != '-' && readLeadingPlainNumber(begin, end, plain) &&
        plain.length == size_t(end - begin)) {
        const char *point = std::find(begin, end, '.');
        while (point - begin > 1 && *begin == '0')
            ++begin;
        const char *last = end;
        if (point != end) {
            while (last - point > 2 && last[-1] == '0')
                --last;
            // Below 1e-6 the canonical text takes the exponent form, which formatting makes.
            const char *digit = std::find_if(point + 1, last, [](char c) { return c != '0'; });
            if (*begin == '0' && digit != last && digit - point > 6)
                return writeFormattedNumber(utf8, out);
        }
        // An integer zero has no sign; a floating-point one keeps it.
        negative = negative && !(plain.isInteger && plain.integer == 0);
        char *at = out;
        if (negative)
            *at++ = '-';
        std::memcpy(at, begin, size_t(last - begin));
        return size_t(at - out) + size_t(last - begin);
    }
    if (ScaledDecimal scaled;
        begin != end && *begin != '-' && *begin != '+' && readScaledDecimal(begin, end, scaled))
        return writeScaledDecimal(scaled, negative, out);
    return writeFormattedNumber(utf8, out);
}

QString canonicalNumberText(std::string_view utf8) {
    std::array<char, canonicalNumberRoom> bytes;
    return QString::fromLatin1(bytes.data(), qsizetype(writeCanonicalNumber(utf8, bytes.data())));
}
