#pragma once

#include "format/number_value.h"
#include "model/data_model.h"
#include "model/settings_field.h"

#include <QString>

#include <array>
#include <optional>

// The brewing rules on numbers as the number reading gives them (none: the text has no number).

// The fixed range of a range-checked setting, bounds inclusive. No number, or NaN, fails.
bool isInRange(const std::optional<Number> &number, qint64 low, qint64 high);
bool isInRange(const Number &number, qint64 low, qint64 high);
bool isInRange(const QString &text, qint64 low, qint64 high);

// The soaking-time budget: the four times, given in file order (rest time 1, stirring time 1,
// rest time 2, stirring time 2) and added up in the rule's fixed order, fit within the soaking
// time. Any of the five without a number fails.
bool fitsSoakingTime(const std::optional<Number> &soaking,
                     const std::array<std::optional<Number>, 4> &times);

// Fields of a settings row, bit (1 << field) for each.
using FieldMask = quint8;

// The range-checked fields in which the value would fail, bit (1 << field) for each: worked out
// once for a value that many cells share.
FieldMask rangeFailures(const std::optional<Number> &value);
// The same for one field: its bit where the number fails the field's range, else 0. For a
// value that only one cell holds.
FieldMask rangeFailureIn(SettingsField field, const Number &value);
// The bits of the four time fields, which fail or pass together.
FieldMask timeFieldBits();
// The fields of a settings row with these texts that fail, by the rules its file is read with:
// the ranges, and the four times that share the soaking-time budget.
FieldMask failingFields(const DataModel &row);
