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

// How a settings value is checked: against a fixed range of its own, against the soaking-time
// budget of its row, or not at all.
enum class FieldRule : quint8 { None, Range, Budget };

// Everything that sets one settings column apart.
struct SettingsFieldInfo {
    SettingsField field;
    // The column key: the DataModel field name, under which pending edits are kept.
    QString key;
    // The key its check results are stored under; empty for the unchecked tea species.
    QString validityKey;
    // The column's title in the file's title row (Chinese), as the label tables know it.
    QString title;
    // The width of its slot in the settings grid, in logical pixels.
    int width;
    FieldRule rule;
    // The inclusive bounds of a range rule.
    qint64 low;
    qint64 high;
    // The error text shown while its value fails; the same in both display languages.
    QString errorText;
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

// The four rest and stirring times, in file order, whose sum must fit within the soaking time.
inline constexpr std::array<SettingsField, 4> timeFields = {
    SettingsField::RestTime1, SettingsField::StirringTime1, SettingsField::RestTime2,
    SettingsField::StirringTime2};
bool isTimeField(SettingsField field);

// "index" or "name".
QString teaKey(TeaField field);
