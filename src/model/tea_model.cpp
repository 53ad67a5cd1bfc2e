/*
 * Makes a tea's edited copies and its JSON object; a field not given keeps its present value.
 */
#include "model/tea_model.h"

TeaModel TeaModel::copyWith(std::optional<qint64> newIndex,
                            const std::optional<QString> &newName) const {
    return TeaModel{newIndex.value_or(index), newName.value_or(name)};
}

QJsonObject TeaModel::toJson() const {
    return QJsonObject{{QStringLiteral("index"), index}, {QStringLiteral("name"), name}};
}
