#pragma once

#include "model/data_model.h"
#include "platform/large_pages.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// The settings rows of a file, compactly: each distinct text once, and per row the ids of its
// eight texts. A large file repeats the same few values, so its rows take a few bytes per cell.
// A row is made a DataModel only where one is asked for.
class SettingsRows {
public:
    using ValueId = quint32;
    using IdList = std::vector<ValueId, LargePageAllocator<ValueId>>;
    static constexpr int fieldCount = DataModel::fieldCount;

    SettingsRows() = default;
    // Rows from the distinct texts and fieldCount ids per row into them.
    SettingsRows(std::vector<QString> values, IdList ids);

    qsizetype size() const { return qsizetype(_ids.size() / fieldCount); }
    bool isEmpty() const { return _ids.empty(); }

    const QString &text(qsizetype row, SettingsField field) const {
        return _values[valueId(row, field)];
    }
    DataModel at(qsizetype row) const;
    DataModel operator[](qsizetype row) const { return at(row); }

    void append(const DataModel &row);
    void setText(qsizetype row, SettingsField field, const QString &text);
    void clear();

    // The compact form, for reading and writing whole files.
    ValueId valueId(qsizetype row, SettingsField field) const {
        return _ids[size_t(row) * fieldCount + size_t(field)];
    }
    const std::vector<QString> &values() const { return _values; }
    const IdList &ids() const { return _ids; }

    friend bool operator==(const SettingsRows &a, const SettingsRows &b);
    friend bool operator!=(const SettingsRows &a, const SettingsRows &b) { return !(a == b); }

private:
    ValueId addValue(const QString &text);

    std::vector<QString> _values;
    IdList _ids;
};
