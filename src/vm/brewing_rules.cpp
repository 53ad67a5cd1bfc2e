#include "vm/brewing_rules.h"

#include "format/number_text.h"

#include <vector>

bool isInRange(const std::optional<Number> &number, qint64 low, qint64 high) {
    if (!number)
        return false;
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
    // Rest time 1, then rest time 2, then stirring time 2, then stirring time 1.
    constexpr std::array<size_t, 4> sumOrder = {0, 2, 3, 1};
    std::optional<Number> sum;
    for (size_t at : sumOrder) {
        if (!times[at])
            return false;
        sum = sum ? addNumbers(*sum, *times[at]) : *times[at];
    }
    const auto order = compareNumbers(*soaking, *sum);
    return order && *order >= 0;
}

FieldMask failingFields(const std::array<std::optional<Number>, settingsFieldCount> &values) {
    // The three ranges, taken once from the field table: this runs for every row of a file.
    struct Range {
        FieldMask bit;
        size_t at;
        Number low;
        Number high;
    };
    static const std::vector<Range> ranges = [] {
        std::vector<Range> found;
        for (const SettingsFieldInfo &info : settingsFields()) {
            if (info.rule == FieldRule::Range)
                found.push_back({FieldMask(1U << unsigned(info.field)), size_t(info.field),
                                 Number::ofInteger(info.low), Number::ofInteger(info.high)});
        }
        return found;
    }();
    FieldMask failing = 0;
    for (const Range &range : ranges) {
        const std::optional<Number> &value = values[range.at];
        if (!value) {
            failing |= range.bit;
            continue;
        }
        const auto low = compareNumbers(*value, range.low);
        const auto high = compareNumbers(*value, range.high);
        if (!low || *low < 0 || !high || *high > 0)
            failing |= range.bit;
    }
    // Checked with the row's own texts, the four times share one sum: they pass or fail together.
    std::array<std::optional<Number>, 4> times;
    for (size_t at = 0; at < timeFields.size(); ++at)
        times[at] = values[size_t(timeFields[at])];
    if (!fitsSoakingTime(values[size_t(SettingsField::SoakingTime)], times)) {
        for (SettingsField time : timeFields)
            failing |= FieldMask(1U << unsigned(time));
    }
    return failing;
}

FieldMask rangeFailures(const std::optional<Number> &value) {
    FieldMask failing = 0;
    for (const SettingsFieldInfo &info : settingsFields()) {
        if (info.rule == FieldRule::Range && !isInRange(value, info.low, info.high))
            failing |= FieldMask(1U << unsigned(info.field));
    }
    return failing;
}

FieldMask timeFieldBits() {
    FieldMask bits = 0;
    for (SettingsField time : timeFields)
        bits |= FieldMask(1U << unsigned(time));
    return bits;
}
