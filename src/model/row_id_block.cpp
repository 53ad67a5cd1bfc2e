/*
 * Keeps ids in groups of eight rows, each either a run, stored as its first id, or 64 ids in
 * _whole. The Builder gathers a group and picks its form. A change that breaks a run first expands
 * it at the end of _whole, so whole groups may then lie out of row order.
 */
#include "model/row_id_block.h"

#include <algorithm>
#include <utility>

RowIdBlock::RowIdBlock(IdList ids) : _whole(std::move(ids)), _rows(_whole.size() / fieldCount) {}

void RowIdBlock::makeWhole(size_t group) {
    const quint32 head = _heads[group];
    const ValueId first = head & ~runBit;
    const size_t at = _whole.size();
    _whole.resize(at + groupIds);
    for (size_t id = 0; id < groupIds; ++id)
        _whole[at + id] = first + ValueId(id);
    // The place counts groups, so _whole must have held a multiple of 64 ids before.
    _heads[group] = quint32(at / groupIds);
}

void RowIdBlock::set(size_t row, size_t field, ValueId id) {
    if (_heads.empty()) {
        _whole[row * fieldCount + field] = id;
        return;
    }
    const size_t group = row / groupRows;
    if (_heads[group] & runBit)
        makeWhole(group);
    // Row 19 is row 3 of group 2; with head 1, its field 2 lies at (1 * 8 + 3) * 8 + 2 = 90.
    _whole[(size_t(_heads[group]) * groupRows + row % groupRows) * fieldCount + field] = id;
}

void RowIdBlock::shift(ValueId moved) {
    if (moved == 0)
        return;
    for (size_t group = 0; group < _heads.size(); ++group) {
        const quint32 head = _heads[group];
        if (!(head & runBit))
            continue;
        // A run whose ids would reach the flag is held whole.
        const quint64 last = quint64(head & ~runBit) + moved + groupIds - 1;
        if (last < runBit)
            _heads[group] = head + moved;
        else
            makeWhole(group);
    }
    // Runs expanded above still hold their old ids and are moved here with the rest.
    for (ValueId &id : _whole)
        id += moved;
}

void RowIdBlock::Builder::append(const ValueId *ids) {
    std::copy(ids, ids + fieldCount, _pending.begin() + qsizetype(_pendingRows * fieldCount));
    if (++_pendingRows < groupRows)
        return;
    _pendingRows = 0;
    _block._rows += groupRows;
    const ValueId first = _pending[0];
    // A run from 100 must reach 163, and its last id must stay below runBit.
    bool run = quint64(first) + groupIds - 1 < runBit;
    for (size_t id = 1; run && id < groupIds; ++id)
        run = _pending[id] == first + ValueId(id);
    if (run) {
        _block._heads.push_back(runBit | first);
        _anyRun = true;
        return;
    }
    _block._heads.push_back(quint32(_block._whole.size() / groupIds));
    _block._whole.insert(_block._whole.end(), _pending.cbegin(), _pending.cend());
}

RowIdBlock RowIdBlock::Builder::finish() {
    const auto *const pending = _pending.cbegin() + qsizetype(_pendingRows * fieldCount);
    if (!_anyRun) {
        // Every group whole, in order: the block is its ids as they stand.
        _block._whole.insert(_block._whole.end(), _pending.cbegin(), pending);
        _block._heads = std::vector<quint32>();
    } else if (_pendingRows > 0) {
        _block._heads.push_back(quint32(_block._whole.size() / groupIds));
        _block._whole.insert(_block._whole.end(), _pending.cbegin(), pending);
        // Pads the last group to 64 ids, so one added later by makeWhole starts on a group
        // boundary.
        _block._whole.resize(size_t(_block._heads.back() + 1) * groupIds);
    }
    _block._rows += _pendingRows;
    _pendingRows = 0;
    _anyRun = false;
    return std::move(_block);
}
