#pragma once

#include "model/data_model.h"
#include "model/row_id_block.h"
#include "model/settings_values.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// The settings rows of a file, compactly: per row the ids of its eight values. A value that
// repeats is held once, so the rows of a large file of the same few values take a few bytes per
// cell; values that never repeat stay bytes of the file until asked for.
// A row is made a DataModel only where one is asked for.
//
// Every row has an identity that stays while rows are inserted, removed and moved around it:
// the rows of the file are 0 to n - 1, rows added later follow. The order of the rows is a list
// of identities, four bytes a row, made only once the order first differs from the file's.
class SettingsRows {
public:
    using ValueId = SettingsValues::ValueId;
    using RowId = quint32;
    using IdList = RowIdBlock::IdList;
    using RowIds = RowIdBlock::RowIds;
    static constexpr int fieldCount = DataModel::fieldCount;
    static_assert(fieldCount == RowIdBlock::fieldCount);

    SettingsRows() = default;
    // Rows from their values and blocks of ids into them, the rows of each block following
    // those of the one before.
    SettingsRows(SettingsValues values, std::vector<RowIdBlock> blocks);

    // Rows in their order; positions count from 0.
    qsizetype size() const { return _ordered ? qsizetype(_order.size()) : _rowCount; }
    bool isEmpty() const { return size() == 0; }

    QString text(qsizetype row, SettingsField field) const {
        return _values.text(valueId(row, field));
    }
    DataModel at(qsizetype row) const;
    DataModel operator[](qsizetype row) const { return at(row); }

    void setText(qsizetype row, SettingsField field, const QString &text);
    void clear();

    // The identity of the row at a position, and the row of an identity, in or out of the order.
    RowId rowId(qsizetype row) const { return _ordered ? _order[size_t(row)] : RowId(row); }
    // Where a row stands now; none for a row that is out of the order. A search through the order.
    std::optional<qsizetype> position(RowId id) const;
    QString textOf(RowId id, SettingsField field) const {
        return _values.text(idsOf(id)[size_t(field)]);
    }
    DataModel rowOf(RowId id) const;
    void setTextOf(RowId id, SettingsField field, const QString &text);
    // A new row with these texts, not yet in the order.
    RowId addRow(const DataModel &row);
    // Puts rows into the order at a position, takes rows out of it, moves them to stand from
    // `to` on (counted in the order without them).
    void insertIds(qsizetype row, const std::vector<RowId> &ids);
    std::vector<RowId> removeIds(qsizetype row, qsizetype count);
    void moveIds(qsizetype row, qsizetype count, qsizetype to);
    // How many rows there are, in the order or not.
    qsizetype knownRowCount() const { return _rowCount + qsizetype(_added.size() / fieldCount); }
    // The rows read from the file: their identities are 0 up to this.
    qsizetype fileRowCount() const { return _rowCount; }
    // Whether the order is still that of the file: then a row's identity is its position.
    bool inFileOrder() const { return !_ordered; }
    // The order as a whole, none while it is the file's.
    std::optional<std::vector<RowId>> order() const {
        return _ordered ? std::optional<std::vector<RowId>>(_order) : std::nullopt;
    }
    // Puts another order in place of this one, which the argument then holds; none stands for
    // the file's order, as it was before any change.
    void swapOrder(std::optional<std::vector<RowId>> &order);
    // Puts the rows' values in another table: every id through `ids` to one of `values`, which
    // holds every value the rows use at its new id. Rows, order and identities stay.
    void rekey(SettingsValues values, const std::vector<ValueId> &ids);

    // The compact form, for reading and writing whole files.
    ValueId valueId(qsizetype row, SettingsField field) const {
        return idsOf(rowId(row))[size_t(field)];
    }
    RowIds idsOf(RowId id) const {
        auto row = qsizetype(id);
        // A file is read in one or two blocks; rows added later follow them.
        for (const RowIdBlock &block : _blocks) {
            const auto rows = qsizetype(block.rowCount());
            if (row < rows)
                return block.row(size_t(row));
            row -= rows;
        }
        RowIds ids;
        std::copy_n(_added.cbegin() + row * fieldCount, fieldCount, ids.begin());
        return ids;
    }
    const SettingsValues &values() const { return _values; }
    // The file's rows in file order; rows added later are not among them.
    const std::vector<RowIdBlock> &blocks() const { return _blocks; }
    // What the order and the added rows take in memory.
    qint64 orderBytes() const {
        return qint64(_order.capacity()) * qint64(sizeof(RowId)) +
               qint64(_added.capacity()) * qint64(sizeof(ValueId));
    }

    friend bool operator==(const SettingsRows &a, const SettingsRows &b);
    friend bool operator!=(const SettingsRows &a, const SettingsRows &b) { return !(a == b); }

private:
    ValueId addValue(const QString &text);
    // The order is made on the first change that needs it.
    void makeOrder();

    SettingsValues _values;
    std::vector<RowIdBlock> _blocks;
    // The file's rows.
    qsizetype _rowCount = 0;
    // The ids of rows added after the file was read, fieldCount a row.
    std::vector<ValueId> _added;
    std::vector<RowId> _order;
    bool _ordered = false;
};
