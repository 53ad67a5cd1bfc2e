/*
 * Parses the text once, then compares the number with both bounds.
 */
#include "vm/range_rules.h"

#include "format/number_text.h"

bool isInRange(const QString &text, qint64 low, qint64 high) {
    const auto number = readNumber(text);
    if (!number)
        return false;
    const auto belowLow = compareNumbers(*number, Number::ofInteger(low));
    if (belowLow && *belowLow < 0)
        return false;
    const auto aboveHigh = compareNumbers(*number, Number::ofInteger(high));
    // A comparison without a result passes the low check and fails here.
    return aboveHigh && *aboveHigh <= 0;
}
