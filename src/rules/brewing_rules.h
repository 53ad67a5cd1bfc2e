#pragma once

#include "i18n/translate_enum.h"
#include "model/data_model.h"
#include "model/settings_field.h"
#include "rules/number_value.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The rule book: every rule a settings value answers to, defined once, with the fields it reads,
// its stable id and its texts. The reader, the workbook, the command line and the editors ask
// it; the number reading it needs lies beside it.

// Fields of a settings row, bit (1 << field) for each.
using FieldMask = quint8;
inline constexpr FieldMask fieldBit(SettingsField field) {
    return FieldMask(1U << unsigned(field));
}

// How a rule judges: one value against a fixed range of its own, or the four rest and stirring
// times of a row against its soaking time.
enum class FieldRule : quint8 { Range, Budget };

struct BrewingRule {
    // The finding's kind and SARIF's rule id; never changes once files and scripts name it.
    const char *id;
    FieldRule kind;
    // The fields whose values it reads, and the fields marked failing while it fails: a range
    // reads and marks its own field; the budget reads five fields and marks the four times.
    FieldMask reads;
    FieldMask marks;
    // A range's inclusive bounds.
    qint64 low = 0;
    qint64 high = 0;
    // The key of its texts in the label tables: the grid's error text and a finding's sentence.
    const char *textKey;
    // The rule as check's list of rules (SARIF) states it.
    LocalizedText (*statement)();

    // Whether it judges each value alone (a range), or values of a row together.
    bool isPerValue() const { return kind == FieldRule::Range; }
    // Shown under a failing field in the grid; the same in both display languages.
    QString errorText() const;
    // "Must be 80 to 99 (is "120")": a finding's sentence about a value that fails it.
    LocalizedText failureOf(const QString &value) const;
    // Its short form in a diff: "80-99", "the soaking-time budget".
    LocalizedText diffText() const;
    // Its kind as diff's JSON names it: "range" or "budget".
    QLatin1String kindName() const;
    // Whether the row whose texts textOf gives passes it.
    bool passes(const std::function<QString(SettingsField)> &textOf) const;
    // The same with each field's number (none where its text has none) given by numberOf.
    bool passesNumbers(const std::function<std::optional<Number>(SettingsField)> &numberOf) const;
};

// Every rule, in the order check lists them.
const std::vector<BrewingRule> &brewingRules();
// The rule that marks the field failing, or none for a field no rule checks (the tea species).
const BrewingRule *ruleOf(SettingsField field);
inline bool isChecked(SettingsField field) {
    return ruleOf(field) != nullptr;
}
// The fields whose result a change of this field's value can change: the marks of every rule
// that reads it.
FieldMask fieldsJudgedWith(SettingsField field);

// The four rest and stirring times, in file order, whose sum must fit within the soaking time.
inline constexpr std::array<SettingsField, 4> timeFields = {
    SettingsField::RestTime1, SettingsField::StirringTime1, SettingsField::RestTime2,
    SettingsField::StirringTime2};
bool isTimeField(SettingsField field);

// The rules on numbers as the number reading gives them (none: the text has no number).

// The fixed range of a range-checked setting, bounds inclusive. No number, or NaN, fails.
bool isInRange(const std::optional<Number> &number, qint64 low, qint64 high);
bool isInRange(const Number &number, qint64 low, qint64 high);
bool isInRange(const QString &text, qint64 low, qint64 high);

// The soaking-time budget: the four times, given in file order (rest time 1, stirring time 1,
// rest time 2, stirring time 2) and added up in the rule's fixed order, fit within the soaking
// time. Any of the five without a number fails.
bool fitsSoakingTime(const std::optional<Number> &soaking,
                     const std::array<std::optional<Number>, 4> &times);

// The same for a row read from a file, whose cells' facts (factsOf(field)) give each number and,
// where it is a small natural number, that number as `natural` (else -1): those add up at once,
// as most files' cells are.
template <typename FactsOf> bool fitsSoakingTimeOf(const FactsOf &factsOf) {
    const auto &soaking = factsOf(SettingsField::SoakingTime);
    int sum = 0;
    bool naturals = soaking.natural >= 0;
    for (SettingsField time : timeFields) {
        const int natural = factsOf(time).natural;
        naturals = naturals && natural >= 0;
        sum += natural;
    }
    if (naturals)
        return sum <= soaking.natural;
    std::array<std::optional<Number>, 4> times;
    for (size_t at = 0; at < timeFields.size(); ++at)
        times[at] = factsOf(timeFields[at]).number;
    return fitsSoakingTime(soaking.number, times);
}

// The range-checked fields in which the value would fail, bit (1 << field) for each: worked out
// once for a value that many cells share.
FieldMask rangeFailures(const std::optional<Number> &value);
// The same for one field: its bit where the number fails the field's range, else 0. For a
// value that only one cell holds.
FieldMask rangeFailureIn(SettingsField field, const Number &value);
// The bits of the four time fields, which fail or pass together.
FieldMask timeFieldBits();
// The fields of a settings row with these texts that fail, by every rule of the book.
FieldMask failingFields(const DataModel &row);
// The same for a row whose numbers, a field each (none where its text has none), are given.
FieldMask failingFields(const std::array<std::optional<Number>, settingsFieldCount> &numbers);
