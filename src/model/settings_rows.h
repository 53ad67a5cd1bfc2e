#pragma once

#include "model/data_model.h"
#include "platform/large_pages.h"

#include <QString>
#include <QtGlobal>

#include <utility>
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
    // Rows from the distinct texts and blocks of fieldCount ids per row into them, the rows of
    // each block following those of the one before.
    SettingsRows(std::vector<QString> values, std::vector<IdList> blocks);

    qsizetype size() const { return _rowCount; }
    bool isEmpty() const { return _rowCount == 0; }

    const QString &text(qsizetype row, SettingsField field) const {
        return _values[valueId(row, field)];
    }
    DataModel at(qsizetype row) const;
    DataModel operator[](qsizetype row) const { return at(row); }

    void setText(qsizetype row, SettingsField field, const QString &text);
    void clear();

    // The compact form, for reading and writing whole files.
    ValueId valueId(qsizetype row, SettingsField field) const { return rowIds(row)[size_t(field)]; }
    const std::vector<QString> &values() const { return _values; }
    const std::vector<IdList> &blocks() const { return _blocks; }

    friend bool operator==(const SettingsRows &a, const SettingsRows &b);
    friend bool operator!=(const SettingsRows &a, const SettingsRows &b) { return !(a == b); }

private:
    ValueId addValue(const QString &text);
    const ValueId *rowIds(qsizetype row) const {
        // A file is read in one or two blocks.
        for (const IdList &block : _blocks) {
            const auto rows = qsizetype(block.size() / fieldCount);
            if (row < rows)
                return block.data() + size_t(row) * fieldCount;
            row -= rows;
        }
        Q_UNREACHABLE();
        return nullptr;
    }
    ValueId *rowIds(qsizetype row) {
        return const_cast<ValueId *>(std::as_const(*this).rowIds(row));
    }

    std::vector<QString> _values;
    std::vector<IdList> _blocks;
    qsizetype _rowCount = 0;
};
