/*
 * One table, built on first use, holds the keys, title and width of the eight settings columns,
 * and both key lookups scan it from the front. Its rows must stand in the order of SettingsField,
 * since fieldInfo() takes the enum value as the index. teaKey() does not use the table.
 */
#include "model/settings_field.h"

const std::array<SettingsFieldInfo, settingsFieldCount> &settingsFields() {
    static const std::array<SettingsFieldInfo, settingsFieldCount> fields = [] {
        const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
        using F = SettingsField;
        return std::array<SettingsFieldInfo, settingsFieldCount>{{
            {F::WaterTemp, text("waterTemp"), text("waterTemp"), text("注水溫度"), 100},
            {F::SoakingTime, text("soakingTime"), text("soaking"), text("浸泡時間"), 100},
            {F::TotalWater, text("totalWater"), text("totalWater"), text("總注水量"), 100},
            {F::RestTime1, text("restTime1"), text("restTime1"), text("靜置時間1"), 100},
            {F::StirringTime1, text("stirringTime1"), text("stirringTime1"), text("攪拌時間1"),
             100},
            {F::RestTime2, text("restTime2"), text("restTime2"), text("靜置時間2"), 100},
            {F::StirringTime2, text("stirringTime2"), text("stirringTime2"), text("攪拌時間2"),
             100},
            {F::TeaSpecies, text("teaSpecies"), QString(), text("茶種"), 80},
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

std::optional<SettingsField> settingsFieldOfValidityKey(const QString &validityKey) {
    for (const SettingsFieldInfo &info : settingsFields()) {
        // The tea species has an empty validity key, so without the isEmpty() test an empty
        // argument would find TeaSpecies. The two keys differ for the soaking time: "soaking"
        // finds it here, "soakingTime" finds nothing.
        if (!info.validityKey.isEmpty() && info.validityKey == validityKey)
            return info.field;
    }
    return std::nullopt;
}

QString teaKey(TeaField field) {
    return field == TeaField::Index ? QStringLiteral("index") : QStringLiteral("name");
}
