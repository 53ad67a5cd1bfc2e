#pragma once

#include <QString>

// The fixed ranges of the three range-checked settings, bounds inclusive. A text without a
// number, or NaN, fails.
bool isInRange(const QString &text, qint64 low, qint64 high);

inline bool isWaterTempValid(const QString &text) {
    return isInRange(text, 80, 99);
}
inline bool isSoakingTimeValid(const QString &text) {
    return isInRange(text, 1, 3000);
}
inline bool isTotalWaterValid(const QString &text) {
    return isInRange(text, 100, 5000);
}
