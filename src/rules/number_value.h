#pragma once

#include <QtGlobal>

#include <optional>

// A number read from a cell: a signed 64-bit integer or a double. Comparisons and sums work on
// exact values, so an integer and a double that differ only beyond double precision still differ.
struct Number {
    enum class Kind { Integer, Floating };

    Kind kind = Kind::Integer;
    qint64 integer = 0;
    double floating = 0.0;

    static Number ofInteger(qint64 value) { return Number{Kind::Integer, value, 0.0}; }
    static Number ofFloating(double value) { return Number{Kind::Floating, 0, value}; }

    bool isInteger() const { return kind == Kind::Integer; }
    double toDouble() const { return isInteger() ? static_cast<double>(integer) : floating; }
};

// -1, 0 or 1 by exact value; none when either side is NaN.
std::optional<int> compareNumbers(const Number &a, const Number &b);

// An integer wide enough for the exact sum of many 64-bit integers (GCC's and Clang's).
using WideInteger = __int128_t;
// The same with an integer of any width as the second side.
std::optional<int> compareNumbers(const Number &a, WideInteger b);

// a + b: integer while both are integers and the sum fits in 64 bits, otherwise floating point.
Number addNumbers(const Number &a, const Number &b);
