/*
 * Holds the one table that describes the settings columns and answers lookups in it. The table is
 * built on the first call and shared from then on. A column has two keys, one for its text and one
 * for its check results, and each has its own search, which ends in none for an unknown key.
 */
#include "model/settings_field.h"

#include "i18n/translate_enum.h"

const std::array<SettingsFieldInfo, settingsFieldCount> &settingsFields() {
    static const std::array<SettingsFieldInfo, settingsFieldCount> fields = [] {
        const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
        const auto error = [](const char *validityKey) {
            return TranslateExtension::fieldErrorText(QString::fromUtf8(validityKey));
        };
        // The four budget fields share one text, since they fail together as a sum.
        const QString overBudget = error("restTime1");
        using F = SettingsField;
        using R = FieldRule;
        // Entries must stand in enum order, because fieldInfo() takes the enum value as the index.
        // Low and high count only for Range; the zeros elsewhere are no bounds.
        return std::array<SettingsFieldInfo, settingsFieldCount>{{
            {F::WaterTemp, text("waterTemp"), text("waterTemp"), text("注水溫度"), 100, R::Range,
             80, 99, error("waterTemp")},
            {F::SoakingTime, text("soakingTime"), text("soaking"), text("浸泡時間"), 100, R::Range,
             1, 3000, error("soaking")},
            {F::TotalWater, text("totalWater"), text("totalWater"), text("總注水量"), 100, R::Range,
             100, 5000, error("totalWater")},
            {F::RestTime1, text("restTime1"), text("restTime1"), text("靜置時間1"), 100, R::Budget,
             0, 0, overBudget},
            {F::StirringTime1, text("stirringTime1"), text("stirringTime1"), text("攪拌時間1"), 100,
             R::Budget, 0, 0, overBudget},
            {F::RestTime2, text("restTime2"), text("restTime2"), text("靜置時間2"), 100, R::Budget,
             0, 0, overBudget},
            {F::StirringTime2, text("stirringTime2"), text("stirringTime2"), text("攪拌時間2"), 100,
             R::Budget, 0, 0, overBudget},
            {F::TeaSpecies, text("teaSpecies"), QString(), text("茶種"), 80, R::None, 0, 0,
             QString()},
        }};
    }();
    return fields;
}

std::optional<SettingsField> settingsFieldOfKey(const QString &columnKey) {
    for (const SettingsFieldInfo &info : settingsFields()) {
        if (info.key == columnKey)
            return info.field;
    }
    return std::nullopt;
}

// The keys can differ: "soaking" finds SoakingTime here but nothing in settingsFieldOfKey(). The
// unchecked column is skipped, so no key leads to it.
std::optional<SettingsField> settingsFieldOfValidityKey(const QString &validityKey) {
    for (const SettingsFieldInfo &info : settingsFields()) {
        if (info.rule != FieldRule::None && info.validityKey == validityKey)
            return info.field;
    }
    return std::nullopt;
}

bool isTimeField(SettingsField field) {
    return fieldInfo(field).rule == FieldRule::Budget;
}

QString teaKey(TeaField field) {
    return field == TeaField::Index ? QStringLiteral("index") : QStringLiteral("name");
}
