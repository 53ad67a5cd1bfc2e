/*
 * Stores rows as ids into a shared value table and keeps their order apart from their contents. A
 * position is first turned into an identity, which then finds the ids in the file's blocks or,
 * past those, in _added. Inserting, removing and moving touch only the order, so a removed row
 * keeps its texts and can be put back by its identity.
 */
#include "model/settings_rows.h"

#include <algorithm>
#include <utility>

SettingsRows::SettingsRows(SettingsValues values, std::vector<RowIdBlock> blocks)
    : _values(std::move(values)), _blocks(std::move(blocks)) {
    for (const RowIdBlock &block : _blocks)
        _rowCount += qsizetype(block.rowCount());
}

DataModel SettingsRows::at(qsizetype row) const {
    return rowOf(rowId(row));
}

DataModel SettingsRows::rowOf(RowId id) const {
    DataModel model;
    for (int field = 0; field < fieldCount; ++field)
        model.field(field) = textOf(id, SettingsField(field));
    return model;
}

void SettingsRows::setText(qsizetype row, SettingsField field, const QString &text) {
    setTextOf(rowId(row), field, text);
}

void SettingsRows::setTextOf(RowId id, SettingsField field, const QString &text) {
    if (textOf(id, field) == text)
        return;
    // Edits are few; each adds its text rather than searching the table for it.
    const ValueId added = addValue(text);
    // Each block passed takes its rows off the number; what remains counts within _added. With 10
    // file rows, identity 12 is added row 2, and its field 3 lies at 2 * 8 + 3 = 19.
    auto row = qsizetype(id);
    for (RowIdBlock &block : _blocks) {
        const auto rows = qsizetype(block.rowCount());
        if (row < rows) {
            block.set(size_t(row), size_t(field), added);
            return;
        }
        row -= rows;
    }
    _added[size_t(row) * fieldCount + size_t(field)] = added;
}

std::optional<qsizetype> SettingsRows::position(RowId id) const {
    // Without a list of its own the order holds just the file's rows, so an added row has no
    // position yet.
    if (!_ordered)
        return id < RowId(_rowCount) ? std::optional<qsizetype>(id) : std::nullopt;
    const auto at = std::find(_order.cbegin(), _order.cend(), id);
    if (at == _order.cend())
        return std::nullopt;
    return qsizetype(at - _order.cbegin());
}

SettingsRows::RowId SettingsRows::addRow(const DataModel &row) {
    // Taken before the ids are pushed, which would raise the count.
    const auto id = RowId(_rowCount + qsizetype(_added.size() / fieldCount));
    for (int field = 0; field < fieldCount; ++field)
        _added.push_back(addValue(row.field(field)));
    return id;
}

void SettingsRows::makeOrder() {
    // The flag decides, not an empty list: once all rows are removed, the order is empty but still
    // not the file's.
    if (_ordered)
        return;
    _order.resize(size_t(_rowCount));
    for (size_t row = 0; row < _order.size(); ++row)
        _order[row] = RowId(row);
    _ordered = true;
}

// A second call with the same argument restores the first order, which suits undoing and redoing.
void SettingsRows::swapOrder(std::optional<std::vector<RowId>> &order) {
    std::optional<std::vector<RowId>> current;
    if (_ordered)
        current = std::move(_order);
    _ordered = order.has_value();
    _order = order ? std::move(*order) : std::vector<RowId>();
    order = std::move(current);
}

void SettingsRows::insertIds(qsizetype row, const std::vector<RowId> &ids) {
    makeOrder();
    // Grown by an eighth, not doubled: the order stays near four bytes a row.
    if (_order.size() + ids.size() > _order.capacity())
        _order.reserve(_order.size() + ids.size() + _order.size() / 8);
    _order.insert(_order.begin() + row, ids.cbegin(), ids.cend());
}

std::vector<SettingsRows::RowId> SettingsRows::removeIds(qsizetype row, qsizetype count) {
    makeOrder();
    const auto first = _order.begin() + row;
    std::vector<RowId> removed(first, first + count);
    _order.erase(first, first + count);
    return removed;
}

// Moving 2 rows from 1 to 2 in 0 1 2 3 4 gives 0 3 1 2 4. As `to` counts without the moved rows,
// it may be at most size() - count.
void SettingsRows::moveIds(qsizetype row, qsizetype count, qsizetype to) {
    makeOrder();
    const auto first = _order.begin() + row;
    if (to < row)
        std::rotate(_order.begin() + to, first, first + count);
    else if (to > row)
        std::rotate(first, first + count, first + count + (to - row));
}

void SettingsRows::clear() {
    _values.clear();
    _blocks.clear();
    _rowCount = 0;
    _added.clear();
    _order.clear();
    _ordered = false;
}

SettingsRows::ValueId SettingsRows::addValue(const QString &text) {
    return _values.add(text);
}

// Compares texts, since equal texts may have different ids; identities play no part.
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

// Blocks and added rows must both be mapped, or their ids would point into the old table. `ids` is
// indexed by old id.
void SettingsRows::rekey(SettingsValues values, const std::vector<ValueId> &ids) {
    for (RowIdBlock &block : _blocks)
        block.mapIds([&ids](ValueId id) { return ids[id]; });
    for (ValueId &id : _added)
        id = ids[id];
    _values = std::move(values);
}
