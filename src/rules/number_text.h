#pragma once

#include "rules/number_value.h"

#include <QString>

#include <optional>
#include <string_view>

// How a cell's text is read as a number and how a number read from a file is written back.
// The byte forms work on UTF-8, which is what the reader hands over.

// White space trimmed; then a 64-bit integer (decimal, or hexadecimal with 0x), else a decimal
// number, NaN or Infinity; else none.
std::optional<Number> readNumber(std::string_view utf8);
std::optional<Number> readNumber(const QString &text);

// Only the integer part of the reading: white space trimmed, then a 64-bit integer or none.
std::optional<qint64> readInteger(std::string_view utf8);
std::optional<qint64> readInteger(const QString &text);

// The canonical text: plain decimal for integers; for doubles the shortest digits that read back
// as the same value, keeping ".0" on whole values, exponent form outside [1e-6, 1e21).
QString canonicalText(const Number &number);
QString canonicalDoubleText(double value);

// The canonical text of the number that UTF-8 bytes read as (which they must), written to `out`,
// which has room for canonicalNumberRoom bytes; gives how many it wrote. A number as files write
// it (a sign, zeros before or after, spaces around) is made from its bytes, without formatting.
constexpr size_t canonicalNumberRoom = 48;
size_t writeCanonicalNumber(std::string_view utf8, char *out);
QString canonicalNumberText(std::string_view utf8);

// A number in plain form (an optional minus, digits, and a point with digits) read at once, and
// whether the bytes are its canonical text, told from the bytes alone; none for any other text,
// which readNumber reads.
std::optional<Number> readPlainNumber(std::string_view bytes, bool &canonical);

// A number in scientific notation (an optional sign, digits with a point, an exponent) whose
// canonical text is plain, read at once as readNumber reads it: such bytes are never that text.
// None for any other bytes, which readNumber reads.
std::optional<Number> readScientificNumber(std::string_view bytes);

// What readPlainNumber reads, found at the start of some bytes. Its parts are apart, read one
// by one where the number is needed: a cell's number copied whole straight after it was made
// would wait on each cell for the parts to be stored.
struct PlainNumber {
    bool isInteger = true;
    qint64 integer = 0;
    double floating = 0.0;
    bool canonical = false;
    // How many bytes its text takes.
    size_t length = 0;

    Number number() const {
        return isInteger ? Number::ofInteger(integer) : Number::ofFloating(floating);
    }
};
// Reads the longest run of an optional minus, digits, and a point with digits that opens the
// bytes from `begin` to `end` as readPlainNumber reads it on its own; false where it reads
// none. A reader takes a cell's number and its end in one pass.
bool readLeadingPlainNumber(const char *begin, const char *end, PlainNumber &number);

// True when the bytes already are the canonical text of the integer they hold, so that a reader
// can take them over without formatting.
bool isCanonicalIntegerText(std::string_view s);
