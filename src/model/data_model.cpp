/*
 * Ties each of the eight texts to its field position, so that reading, JSON output and comparison
 * all walk the same positions.
 */
#include "model/data_model.h"

namespace {

using Member = QString DataModel::*;

// Position 3 must be restTime1 here and in settingsFields(), or texts come out under the wrong
// key.
constexpr std::array<Member, DataModel::fieldCount> members = {
    &DataModel::waterTemp,     &DataModel::soakingTime,   &DataModel::totalWater,
    &DataModel::restTime1,     &DataModel::stirringTime1, &DataModel::restTime2,
    &DataModel::stirringTime2, &DataModel::teaSpecies,
};

} // namespace

const QStringList &DataModel::fieldNames() {
    static const QStringList names = [] {
        QStringList keys;
        for (const SettingsFieldInfo &info : settingsFields())
            keys.append(info.key);
        return keys;
    }();
    return names;
}

// A position outside 0 to 7 makes at() throw std::out_of_range.
const QString &DataModel::field(int position) const {
    return this->*members.at(position);
}

QString &DataModel::field(int position) {
    return this->*members.at(position);
}

QJsonObject DataModel::toJson() const {
    QJsonObject json;
    for (int i = 0; i < fieldCount; ++i)
        json.insert(fieldNames().at(i), field(i));
    return json;
}

// Texts are compared, not numbers: "80" and "080" differ.
bool operator==(const DataModel &a, const DataModel &b) {
    for (int i = 0; i < DataModel::fieldCount; ++i) {
        if (a.field(i) != b.field(i))
            return false;
    }
    return true;
}
