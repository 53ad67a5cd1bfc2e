/*
 * Compares 64-bit integers, 128-bit integers and doubles without letting a conversion round either
 * side, and adds in integers while the sum fits. The two comparisons settle integer pairs first,
 * then turn away NaN, and only then reach the helpers for mixed pairs. That order matters, because
 * the helpers have no answer for NaN.
 */
#include "rules/number_value.h"

#include <cmath>

namespace {

template <typename Integer> int compareIntegers(Integer a, Integer b) {
    return (a > b) - (a < b);
}

// Exact comparison of an integer with a finite or infinite double that is not NaN.
int compareIntegerWithDouble(WideInteger i, double d) {
    // 2^127 is exactly representable; every WideInteger lies in [-2^127, 2^127).
    constexpr double twoTo127 = 170141183460469231731687303715884105728.0;
    // The range checks come before the cast below, since converting a double outside the integer's
    // range is undefined. Infinities end here too.
    if (d >= twoTo127)
        return -1;
    if (d < -twoTo127)
        return 1;
    const double whole = std::trunc(d);
    const auto wholeInteger = static_cast<WideInteger>(whole);
    if (i != wholeInteger)
        return compareIntegers(i, wholeInteger);
    const double fraction = d - whole;
    // The whole parts are equal, so the fraction decides: for -2 and -2.5, trunc gives -2, the
    // fraction is -0.5 and the result is 1.
    return (fraction < 0) - (fraction > 0);
}

// Integers up to 2^53 are doubles exactly, and doubles compare exactly: the common case.
bool isExactInDouble(qint64 i) {
    constexpr qint64 limit = qint64(1) << 53;
    return i >= -limit && i <= limit;
}

int compareDoubles(double a, double b) {
    return (a > b) - (a < b);
}

} // namespace

std::optional<int> compareNumbers(const Number &a, const Number &b) {
    if (a.isInteger() && b.isInteger())
        return compareIntegers(a.integer, b.integer);
    if ((!a.isInteger() && std::isnan(a.floating)) || (!b.isInteger() && std::isnan(b.floating)))
        return std::nullopt;
    if (a.isInteger()) {
        if (isExactInDouble(a.integer))
            return compareDoubles(double(a.integer), b.floating);
        return compareIntegerWithDouble(a.integer, b.floating);
    }
    if (b.isInteger()) {
        if (isExactInDouble(b.integer))
            return compareDoubles(a.floating, double(b.integer));
        // The helper takes the integer first, so its sign is turned round.
        return -compareIntegerWithDouble(b.integer, a.floating);
    }
    return (a.floating > b.floating) - (a.floating < b.floating);
}

std::optional<int> compareNumbers(const Number &a, WideInteger b) {
    if (a.isInteger())
        return compareIntegers(WideInteger(a.integer), b);
    if (std::isnan(a.floating))
        return std::nullopt;
    return -compareIntegerWithDouble(b, a.floating);
}

Number addNumbers(const Number &a, const Number &b) {
    if (a.isInteger() && b.isInteger()) {
        qint64 sum = 0;
        // A sum that overflows falls through to doubles: 2^63 - 1 plus 1 gives 2^63 as floating
        // point.
        if (!__builtin_add_overflow(a.integer, b.integer, &sum))
            return Number::ofInteger(sum);
    }
    return Number::ofFloating(a.toDouble() + b.toDouble());
}
