#include "model/settings_rows.h"

#include <utility>

SettingsRows::SettingsRows(std::vector<QString> values, std::vector<IdList> blocks)
    : _values(std::move(values)), _blocks(std::move(blocks)) {
    for (const IdList &block : _blocks)
        _rowCount += qsizetype(block.size() / fieldCount);
}

DataModel SettingsRows::at(qsizetype row) const {
    DataModel model;
    for (int field = 0; field < fieldCount; ++field)
        model.field(field) = text(row, SettingsField(field));
    return model;
}

void SettingsRows::setText(qsizetype row, SettingsField field, const QString &text) {
    if (this->text(row, field) == text)
        return;
    // Edits are few; each adds its text rather than searching the table for it.
    rowIds(row)[size_t(field)] = addValue(text);
}

void SettingsRows::clear() {
    _values.clear();
    _blocks.clear();
    _rowCount = 0;
}

SettingsRows::ValueId SettingsRows::addValue(const QString &text) {
    _values.push_back(text);
    return ValueId(_values.size() - 1);
}

bool operator==(const SettingsRows &a, const SettingsRows &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype row = 0; row < a.size(); ++row) {
        for (int field = 0; field < SettingsRows::fieldCount; ++field) {
            if (a.text(row, SettingsField(field)) != b.text(row, SettingsField(field)))
                return false;
        }
    }
    return true;
}
