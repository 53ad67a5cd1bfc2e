#pragma once

#include "model/settings_field.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// One tea of the settings file: its index number and its name. A value: an edit puts a new
// record in the list.
struct TeaModel {
    qint64 index = 0;
    QString name;

    TeaModel copyWith(std::optional<qint64> newIndex = std::nullopt,
                      const std::optional<QString> &newName = std::nullopt) const;
    QJsonObject toJson() const;
    // The text of one of its two cells, as the file holds it.
    QString text(TeaField field) const {
        return field == TeaField::Index ? QString::number(index) : name;
    }

    friend bool operator==(const TeaModel &a, const TeaModel &b) {
        return a.index == b.index && a.name == b.name;
    }
    friend bool operator!=(const TeaModel &a, const TeaModel &b) { return !(a == b); }
};
