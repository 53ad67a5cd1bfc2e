/*
 * Holds one table of rules and judges settings values by it, as single numbers or as whole rows.
 * Three rules test one field against a range; the fourth tests four times against the soaking
 * time. Results leave as field masks: the whole-row checks collect the marks of each rule that
 * fails, while the per-value checks look at ranges alone, so the budget needs a row. The lookups
 * by field and the gathered ranges are derived from the table once, on first use, and then kept.
 */
#include "rules/brewing_rules.h"

#include "rules/number_text.h"

#include <utility>
#include <vector>

const std::vector<BrewingRule> &brewingRules() {
    using F = SettingsField;
    using T = TranslateExtension;
    // Built on the first call and constant from then on. ruleOf keeps pointers into this vector,
    // so its elements must stay where they are.
    static const std::vector<BrewingRule> rules = [] {
        FieldMask times = 0;
        for (SettingsField time : timeFields)
            times |= fieldBit(time);
        const auto range = [](const char *id, SettingsField field, qint64 low, qint64 high,
                              const char *textKey, LocalizedText (*statement)()) {
            return BrewingRule{id,   FieldRule::Range, fieldBit(field), fieldBit(field), low,
                               high, textKey,          statement};
        };
        return std::vector<BrewingRule>{
            range("water-temperature", F::WaterTemp, 80, 99, "waterTemp", T::waterTemperatureRule),
            range("soaking-time", F::SoakingTime, 1, 3000, "soaking", T::soakingTimeRule),
            range("total-water", F::TotalWater, 100, 5000, "totalWater", T::totalWaterRule),
            BrewingRule{"time-budget", FieldRule::Budget,
                        FieldMask(fieldBit(F::SoakingTime) | times), times, 0, 0, "budget",
                        T::timeBudgetRule},
        };
    }();
    return rules;
}

// Looks the field up in an array filled once from the rules' marks; a field that no rule marks
// keeps its null pointer. Were two rules to mark one field, the later one in the table would win.
const BrewingRule *ruleOf(SettingsField field) {
    static const std::array<const BrewingRule *, settingsFieldCount> byField = [] {
        std::array<const BrewingRule *, settingsFieldCount> gathered{};
        for (const BrewingRule &rule : brewingRules()) {
            for (const SettingsFieldInfo &info : settingsFields()) {
                if (rule.marks & fieldBit(info.field))
                    gathered[size_t(info.field)] = &rule;
            }
        }
        return gathered;
    }();
    return byField[size_t(field)];
}

// Reads and marks differ for the budget. A change of the soaking time gives its own bit and those
// of the four times; a change of one rest time gives all four times, but not the soaking time.
FieldMask fieldsJudgedWith(SettingsField field) {
    FieldMask judged = 0;
    for (const BrewingRule &rule : brewingRules()) {
        if (rule.reads & fieldBit(field))
            judged |= rule.marks;
    }
    return judged;
}

bool isTimeField(SettingsField field) {
    return ruleOf(field) && ruleOf(field)->kind == FieldRule::Budget;
}

QString BrewingRule::errorText() const {
    return TranslateExtension::fieldErrorText(QString::fromUtf8(textKey));
}

LocalizedText BrewingRule::failureOf(const QString &value) const {
    return TranslateExtension::fieldFails(QString::fromUtf8(textKey), value);
}

// Anything but a range is taken for the budget, here as in kindName and passesNumbers, so a new
// kind of rule needs its own branch in each.
LocalizedText BrewingRule::diffText() const {
    return kind == FieldRule::Range ? TranslateExtension::diffRangeRule(low, high)
                                    : TranslateExtension::diffBudgetRule();
}

QLatin1String BrewingRule::kindName() const {
    return kind == FieldRule::Range ? QLatin1String("range") : QLatin1String("budget");
}

// Reads a text as a number only when the rule asks for that field, then judges as passesNumbers
// does.
bool BrewingRule::passes(const std::function<QString(SettingsField)> &textOf) const {
    return passesNumbers([&textOf](SettingsField field) { return readNumber(textOf(field)); });
}

bool BrewingRule::passesNumbers(
    const std::function<std::optional<Number>(SettingsField)> &numberOf) const {
    if (kind == FieldRule::Range) {
        // A range reads exactly one field, so the first match decides.
        for (const SettingsFieldInfo &info : settingsFields()) {
            if (reads & fieldBit(info.field))
                return isInRange(numberOf(info.field), low, high);
        }
        return false;
    }
    std::array<std::optional<Number>, 4> times;
    for (size_t at = 0; at < timeFields.size(); ++at)
        times[at] = numberOf(timeFields[at]);
    return fitsSoakingTime(numberOf(SettingsField::SoakingTime), times);
}

bool isInRange(const std::optional<Number> &number, qint64 low, qint64 high) {
    return number && isInRange(*number, low, high);
}

bool isInRange(const Number &number, qint64 low, qint64 high) {
    // Once per cell of a file: integers, and doubles against bounds that are doubles exactly,
    // compare at once (NaN is in no range).
    if (number.isInteger())
        return number.integer >= low && number.integer <= high;
    // Up to 2^53 in magnitude, every integer has an exact double, so converting the bounds cannot
    // move them. With 80 to 99, the value 99.5 fails, as it is compared unrounded.
    constexpr qint64 exactInDouble = qint64(1) << 53;
    if (low >= -exactInDouble && high <= exactInDouble)
        return number.floating >= double(low) && number.floating <= double(high);
    const auto belowLow = compareNumbers(number, Number::ofInteger(low));
    if (belowLow && *belowLow < 0)
        return false;
    // A comparison without a result passes the lower test and is refused here.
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
    // Empty while all terms so far are integers. Times of 10, 20.5, 30 and 5 in file order add up
    // as 10, 40 and 45 exactly, then 65.5 in floating point: a soaking time of 66 passes, 65
    // fails.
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
    // A sum equal to the soaking time still fits; a comparison without a result fails.
    return order && *order >= 0;
}

// Tests the value against every range, whichever field it came from, so the caller picks out the
// bit it needs. For 90, only the total water's bit is set: 90 lies within 80 to 99 and 1 to 3000,
// but below 100.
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
        // Runs parallel to rules: the same index must mean the same rule in both.
        std::vector<std::pair<double, double>> doubleBounds;
        FieldMask all = 0;
        bool exactInDouble = true;
    };
    static const RangeRules ranges = [] {
        constexpr qint64 exactInDouble = qint64(1) << 53;
        RangeRules gathered;
        for (const BrewingRule &rule : brewingRules()) {
            if (rule.kind != FieldRule::Range)
                continue;
            gathered.rules.push_back({rule.marks, rule.low, rule.high});
            gathered.doubleBounds.emplace_back(double(rule.low), double(rule.high));
            gathered.all |= rule.marks;
            gathered.exactInDouble =
                gathered.exactInDouble && rule.low >= -exactInDouble && rule.high <= exactInDouble;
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
            // Asks whether the value is inside, not outside, because both comparisons are false
            // for NaN, which must get the bit.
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

namespace {

struct FieldRange {
    // Stays false for fields without a range of their own, the four times among them.
    bool checked = false;
    qint64 low = 0;
    qint64 high = 0;
};

// Apart from the check and never inlined into it, so that the check, asked of most cells of a
// file whose values do not repeat, stays a few instructions.
Q_NEVER_INLINE std::array<FieldRange, settingsFieldCount> fieldRanges() {
    std::array<FieldRange, settingsFieldCount> gathered{};
    for (const SettingsFieldInfo &info : settingsFields()) {
        if (const BrewingRule *rule = ruleOf(info.field); rule && rule->isPerValue())
            gathered[size_t(info.field)] = {true, rule->low, rule->high};
    }
    return gathered;
}

} // namespace

// A result of 0 for a time field says only that no range applies to it; the budget still has to be
// judged on the row.
FieldMask rangeFailureIn(SettingsField field, const Number &value) {
    static const std::array<FieldRange, settingsFieldCount> ranges = fieldRanges();
    const FieldRange &range = ranges[size_t(field)];
    if (!range.checked || isInRange(value, range.low, range.high))
        return 0;
    return fieldBit(field);
}

FieldMask timeFieldBits() {
    FieldMask bits = 0;
    for (SettingsField time : timeFields)
        bits |= fieldBit(time);
    return bits;
}

// The numbers are indexed by the field's enum value. An empty entry fails each rule that reads it,
// so a missing soaking time marks itself and all four times.
FieldMask failingFields(const std::array<std::optional<Number>, settingsFieldCount> &numbers) {
    const auto numberOf = [&numbers](SettingsField field) { return numbers[size_t(field)]; };
    FieldMask failing = 0;
    for (const BrewingRule &rule : brewingRules()) {
        if (!rule.passesNumbers(numberOf))
            failing |= rule.marks;
    }
    return failing;
}

// Each rule reads its texts anew, so the soaking time, which two rules read, is turned into a
// number twice.
FieldMask failingFields(const DataModel &row) {
    const auto textOf = [&row](SettingsField field) { return row.field(int(field)); };
    FieldMask failing = 0;
    for (const BrewingRule &rule : brewingRules()) {
        if (!rule.passes(textOf))
            failing |= rule.marks;
    }
    return failing;
}
