#pragma once

#include "platform/large_pages.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

// The value ids of a stretch of settings rows, eight a row. Where no value repeats, every cell
// of a file holds a value of its own, and the ids of eight rows in a row follow one another:
// such a group is held as its first id alone. Other groups are held whole, in order; a block
// with no such group is its ids as they stand, which the callers that copy whole blocks take as
// they lie.
class RowIdBlock {
public:
    using ValueId = quint32;
    static constexpr int fieldCount = 8;
    using RowIds = std::array<ValueId, fieldCount>;
    using IdList = std::vector<ValueId, LargePageAllocator<ValueId>>;

    RowIdBlock() = default;
    // The rows of plain ids, fieldCount a row.
    explicit RowIdBlock(IdList ids);

    size_t rowCount() const { return _rows; }

    RowIds row(size_t row) const {
        RowIds ids;
        size_t at = row * fieldCount;
        if (!_heads.empty()) {
            const quint32 head = _heads[row / groupRows];
            if (head & runBit) {
                const ValueId first = (head & ~runBit) + ValueId((row % groupRows) * fieldCount);
                for (size_t field = 0; field < fieldCount; ++field)
                    ids[field] = first + ValueId(field);
                return ids;
            }
            at = (size_t(head) * groupRows + row % groupRows) * fieldCount;
        }
        std::copy_n(_whole.cbegin() + qsizetype(at), fieldCount, ids.begin());
        return ids;
    }
    void set(size_t row, size_t field, ValueId id);

    // The ids as they lie, row after row, where the block holds no group as its first id alone;
    // else none.
    const IdList *plain() const { return _heads.empty() ? &_whole : nullptr; }
    // Calls visit(id) for every id, row after row.
    template <typename Visit> void forEachId(Visit visit) const {
        if (_heads.empty()) {
            for (const ValueId id : _whole)
                visit(id);
            return;
        }
        for (size_t row = 0; row < _rows; ++row) {
            for (const ValueId id : this->row(row))
                visit(id);
        }
    }
    // Puts every id through `map`.
    template <typename Map> void mapIds(Map map) {
        // The map may send a run's ids anywhere: every run is held whole first.
        for (size_t group = 0; group < _heads.size(); ++group) {
            if (_heads[group] & runBit)
                makeWhole(group);
        }
        for (ValueId &id : _whole)
            id = map(id);
    }
    // Moves every id on by `moved`.
    void shift(ValueId moved);

    // Builds a block a row at a time.
    class Builder;

private:
    static constexpr size_t groupRows = 8;
    static constexpr size_t groupIds = groupRows * fieldCount;
    static constexpr quint32 runBit = quint32(1) << 31;

    void makeWhole(size_t group);

    // Per group of eight rows: the first id with runBit, or where in _whole it lies (in groups).
    // None where no group is a run.
    std::vector<quint32> _heads;
    IdList _whole;
    size_t _rows = 0;
};

// Builds a block a row at a time.
class RowIdBlock::Builder {
public:
    // Room for this many rows, which costs nothing until they come.
    void reserve(size_t rows) { _block._whole.reserve(rows * fieldCount); }
    void append(const ValueId *ids);
    size_t rowCount() const { return _block._rows + _pendingRows; }
    RowIdBlock finish();

private:
    RowIdBlock _block;
    std::array<ValueId, groupRows * fieldCount> _pending{};
    size_t _pendingRows = 0;
    bool _anyRun = false;
};
