#pragma once

#include "model/settings_field.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One settings row: eight texts, held as read from the file or as typed. Numbers are read from
// them only to check them.
struct DataModel {
    QString waterTemp;
    QString soakingTime;
    QString totalWater;
    QString restTime1;
    QString stirringTime1;
    QString restTime2;
    QString stirringTime2;
    QString teaSpecies;

    static constexpr int fieldCount = settingsFieldCount;

    // The column keys in field order.
    static const QStringList &fieldNames();

    const QString &field(int position) const;
    QString &field(int position);
    const QString &field(SettingsField field) const { return this->field(int(field)); }
    QString &field(SettingsField field) { return this->field(int(field)); }

    QJsonObject toJson() const;

    friend bool operator==(const DataModel &a, const DataModel &b);
    friend bool operator!=(const DataModel &a, const DataModel &b) { return !(a == b); }
};

// Eight implicitly shared strings move as plain bytes, so a growing list need not copy them.
Q_DECLARE_TYPEINFO(DataModel, Q_RELOCATABLE_TYPE);
