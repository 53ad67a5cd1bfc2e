#include "vm/brewing_rules.h"

#include "format/number_text.h"

#include <utility>
#include <vector>

bool isInRange(const std::optional<Number> &number, qint64 low, qint64 high) {
    return number && isInRange(*number, low, high);
}

bool isInRange(const Number &number, qint64 low, qint64 high) {
    // Once per cell of a file: integers, and doubles against bounds that are doubles exactly,
    // compare at once (NaN is in no range).
    if (number.isInteger())
        return number.integer >= low && number.integer <= high;
    constexpr qint64 exactInDouble = qint64(1) << 53;
    if (low >= -exactInDouble && high <= exactInDouble)
        return number.floating >= double(low) && number.floating <= double(high);
    const auto belowLow = compareNumbers(number, Number::ofInteger(low));
    if (belowLow && *belowLow < 0)
        return false;
    const auto aboveHigh = compareNumbers(number, Number::ofInteger(high));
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
    // Asked of every value a file holds: the range rules are gathered once, with their bounds
    // as doubles where those are exact, as they are for every rule today.
    struct RangeRule {
        FieldMask bit;
        qint64 low;
        qint64 high;
    };
    struct RangeRules {
        std::vector<RangeRule> rules;
        std::vector<std::pair<double, double>> doubleBounds;
        FieldMask all = 0;
        bool exactInDouble = true;
    };
    static const RangeRules ranges = [] {
        constexpr qint64 exactInDouble = qint64(1) << 53;
        RangeRules gathered;
        for (const SettingsFieldInfo &info : settingsFields()) {
            if (info.rule != FieldRule::Range)
                continue;
            const auto bit = FieldMask(1U << unsigned(info.field));
            gathered.rules.push_back({bit, info.low, info.high});
            gathered.doubleBounds.emplace_back(double(info.low), double(info.high));
            gathered.all |= bit;
            gathered.exactInDouble =
                gathered.exactInDouble && info.low >= -exactInDouble && info.high <= exactInDouble;
        }
        return gathered;
    }();
    // A text that is no number fails every range.
    if (!value)
        return ranges.all;
    FieldMask failing = 0;
    if (value->isInteger()) {
        const qint64 number = value->integer;
        for (const RangeRule &rule : ranges.rules)
            failing |= number < rule.low || number > rule.high ? rule.bit : FieldMask(0);
        return failing;
    }
    if (ranges.exactInDouble) {
        // NaN is in no range.
        const double number = value->floating;
        for (size_t at = 0; at < ranges.rules.size(); ++at) {
            const auto &[low, high] = ranges.doubleBounds[at];
            failing |= number >= low && number <= high ? FieldMask(0) : ranges.rules[at].bit;
        }
        return failing;
    }
    for (const RangeRule &rule : ranges.rules) {
        if (!isInRange(value, rule.low, rule.high))
            failing |= rule.bit;
    }
    return failing;
}

FieldMask rangeFailureIn(SettingsField field, const Number &value) {
    // Asked of most cells of a file whose values do not repeat: the ranges gathered once.
    struct FieldRange {
        bool checked = false;
        qint64 low = 0;
        qint64 high = 0;
    };
    static const std::array<FieldRange, settingsFieldCount> ranges = [] {
        std::array<FieldRange, settingsFieldCount> gathered{};
        for (const SettingsFieldInfo &info : settingsFields())
            gathered[size_t(info.field)] = {info.rule == FieldRule::Range, info.low, info.high};
        return gathered;
    }();
    const FieldRange &range = ranges[size_t(field)];
    if (!range.checked || isInRange(value, range.low, range.high))
        return 0;
    return FieldMask(1U << unsigned(field));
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
