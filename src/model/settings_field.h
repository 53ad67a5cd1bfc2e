#pragma once

#include <QString>

#include <array>
#include <optional>

// The file's rows count from 1; the settings rows begin at row 5.
inline constexpr int firstSettingsRow = 5;

// The eight columns of a settings row, in file order.
enum class SettingsField : quint8 {
    WaterTemp,
    SoakingTime,
    TotalWater,
    RestTime1,
    StirringTime1,
    RestTime2,
    StirringTime2,
    TeaSpecies,
};

// The two columns of the tea table.
enum class TeaField : quint8 { Index, Name };

// Everything that sets one settings column apart.
struct SettingsFieldInfo {
    SettingsField field;
    // The column key: the DataModel field name, under which pending edits are kept.
    QString key;
    // The key its check results are stored under; empty for the unchecked tea species.
    QString validityKey;
    // The column's title in the file's title row (Chinese), as the label tables know it.
    QString title;
    // The width of its slot in the settings grid, in logical pixels. Its rule is in the rule
    // book (rules/brewing_rules).
    int width;
};

inline constexpr int settingsFieldCount = 8;

// All eight, in file order.
const std::array<SettingsFieldInfo, settingsFieldCount> &settingsFields();
inline const SettingsFieldInfo &fieldInfo(SettingsField field) {
    return settingsFields()[size_t(field)];
}
// The field of a column key, or none for any other text.
std::optional<SettingsField> settingsFieldOfKey(const QString &columnKey);
// The field whose results are stored under the validity key, or none.
std::optional<SettingsField> settingsFieldOfValidityKey(const QString &validityKey);

// "index" or "name".
QString teaKey(TeaField field);
