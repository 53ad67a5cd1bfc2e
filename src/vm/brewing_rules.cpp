#include "vm/brewing_rules.h"

#include "format/number_text.h"

#include <vector>

bool isInRange(const std::optional<Number> &number, qint64 low, qint64 high) {
    if (!number)
        return false;
    // Once per cell of a file: integers, and doubles against bounds that are doubles exactly,
    // compare at once (NaN is in no range).
    if (number->isInteger())
        return number->integer >= low && number->integer <= high;
    constexpr qint64 exactInDouble = qint64(1) << 53;
    if (low >= -exactInDouble && high <= exactInDouble)
        return number->floating >= double(low) && number->floating <= double(high);
    const auto belowLow = compareNumbers(*number, Number::ofInteger(low));
    if (belowLow && *belowLow < 0)
        return false;
    const auto aboveHigh = compareNumbers(*number, Number::ofInteger(high));
    return aboveHigh && *aboveHigh <= 0;
}

bool isInRange(const QString &text, qint64 low, qint64 high) {
    return isInRange(readNumber(text), low, high);
}

bool fitsSoakingTime(const std::optional<Number> &soaking,
                     const std::array<std::optional<Number>, 4> &times) {
    if (!soaking)
        return false;
    // Rest time 1, then rest time 2, then stirring time 2, then stirring time 1. Integers add up
    // exactly, whatever their partial sums; from the first floating-point term on the sum is
    // floating point.
    constexpr std::array<size_t, 4> sumOrder = {0, 2, 3, 1};
    WideInteger exact = 0;
    std::optional<double> floating;
    for (size_t at : sumOrder) {
        if (!times[at])
            return false;
        const Number &term = *times[at];
        if (floating || !term.isInteger())
            floating = (floating ? *floating : static_cast<double>(exact)) + term.toDouble();
        else
            exact += term.integer;
    }
    const auto order = floating ? compareNumbers(*soaking, Number::ofFloating(*floating))
                                : compareNumbers(*soaking, exact);
    return order && *order >= 0;
}

FieldMask rangeFailures(const std::optional<Number> &value) {
    // Asked of every value a file holds: the range rules are gathered once.
    struct RangeRule {
        FieldMask bit;
        qint64 low;
        qint64 high;
    };
    static const std::vector<RangeRule> rules = [] {
        std::vector<RangeRule> ranges;
        for (const SettingsFieldInfo &info : settingsFields()) {
            if (info.rule == FieldRule::Range)
                ranges.push_back({FieldMask(1U << unsigned(info.field)), info.low, info.high});
        }
        return ranges;
    }();
    static const FieldMask allRanges = [] {
        FieldMask bits = 0;
        for (const RangeRule &rule : rules)
            bits |= rule.bit;
        return bits;
    }();
    // A text that is no number fails every range.
    if (!value)
        return allRanges;
    FieldMask failing = 0;
    for (const RangeRule &rule : rules) {
        if (!isInRange(value, rule.low, rule.high))
            failing |= rule.bit;
    }
    return failing;
}

FieldMask timeFieldBits() {
    FieldMask bits = 0;
    for (SettingsField time : timeFields)
        bits |= FieldMask(1U << unsigned(time));
    return bits;
}

FieldMask failingFields(const DataModel &row) {
    FieldMask failing = 0;
    for (const SettingsFieldInfo &info : settingsFields()) {
        if (info.rule == FieldRule::Range &&
            !isInRange(row.field(int(info.field)), info.low, info.high))
            failing |= FieldMask(1U << unsigned(info.field));
    }
    std::array<std::optional<Number>, 4> times;
    for (size_t at = 0; at < timeFields.size(); ++at)
        times[at] = readNumber(row.field(int(timeFields[at])));
    if (!fitsSoakingTime(readNumber(row.field(int(SettingsField::SoakingTime))), times))
        failing |= timeFieldBits();
    return failing;
}
