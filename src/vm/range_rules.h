#pragma once

#include "model/settings_field.h"

#include <QString>

// The fixed ranges of the three range-checked settings, bounds inclusive. A text without a
// number, or NaN, fails.
bool isInRange(const QString &text, qint64 low, qint64 high);

inline bool isInRangeOf(SettingsField field, const QString &text) {
    return isInRange(text, fieldInfo(field).low, fieldInfo(field).high);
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
