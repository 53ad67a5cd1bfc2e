#pragma once

#include "model/settings_field.h"
#include "rules/brewing_rules.h"

// The three range rules by column, each with the bounds the rule book gives it,
// as the workbook applies them.
inline bool isInRangeOf(SettingsField field, const QString &text) {
    return isInRange(text, ruleOf(field)->low, ruleOf(field)->high);
}
inline bool isWaterTempValid(const QString &text) {
    return isInRangeOf(SettingsField::WaterTemp, text);
}
inline bool isSoakingTimeValid(const QString &text) {
    return isInRangeOf(SettingsField::SoakingTime, text);
}
inline bool isTotalWaterValid(const QString &text) {
    return isInRangeOf(SettingsField::TotalWater, text);
}
