/*
 * Keeps pass or fail results for cells by position, with a set bit or a 1 meaning failure, and
 * finds the next failing cell in either direction. Three counts are derived from the results:
 * failures per block of rows, failures among the teas, and the total of both. Every method that
 * changes results must bring these counts up to date, because the search skips whole blocks and
 * the tea list on their word. Stores adjust the counts by the difference, while changes to the row
 * layout recount from the first block touched.
 */
#include "workbook/validity_registry.h"

#include <algorithm>
#include <bitset>

namespace {

FieldMask bitOf(SettingsField field) {
    return FieldMask(1U << unsigned(field));
}

// Counts the low eight bits only, so a mask may hold no failure above bit 7.
int failures(FieldMask mask) {
    return int(std::bitset<8>(mask).count());
}

} // namespace

bool operator<(const CheckedCell &a, const CheckedCell &b) {
    // Teas come first because the enum lists them first.
    if (a.table != b.table)
        return a.table < b.table;
    if (a.position != b.position)
        return a.position < b.position;
    return a.field < b.field;
}

void ValidityRegistry::load(int rowCount, int teaCount, std::vector<FieldMask> rowFailures) {
    _rows = std::move(rowFailures);
    // Rows read without their checks pass.
    _rows.resize(size_t(rowCount), 0);
    _teas.assign(size_t(teaCount), 0);
    _teaFailures = 0;
    // Rounds up, so a partly filled last block has its count: 1024 rows take one block, 1025 take
    // two and none take none.
    _blockFailures.assign((_rows.size() + blockRows - 1) / blockRows, 0);
    _failingCount = 0;
    for (size_t row = 0; row < _rows.size(); ++row) {
        if (const int failing = failures(_rows[row])) {
            _blockFailures[row / blockRows] += failing;
            _failingCount += failing;
        }
    }
}

void ValidityRegistry::swapResults(Results &results) {
    _rows.swap(results.rows);
    _teas.swap(results.teas);
    // Must come before the recount, which starts its total from the tea failures. Only the value 1
    // is counted as a failure.
    _teaFailures = int(std::count(_teas.cbegin(), _teas.cend(), quint8(1)));
    recountFrom(0);
}

std::optional<bool> ValidityRegistry::settingsResult(int row, SettingsField field) const {
    if (row < 0 || row >= rowCount() || !isChecked(field))
        return std::nullopt;
    return (_rows[size_t(row)] & bitOf(field)) == 0;
}

std::optional<bool> ValidityRegistry::teaIndexResult(int tea) const {
    if (tea < 0 || tea >= teaCount())
        return std::nullopt;
    return _teas[size_t(tea)] == 0;
}

bool ValidityRegistry::storeSettingsResult(int row, SettingsField field, bool valid) {
    if (row < 0 || row >= rowCount() || !isChecked(field))
        return false;
    const FieldMask before = _rows[size_t(row)];
    const FieldMask after =
        valid ? FieldMask(before & ~bitOf(field)) : FieldMask(before | bitOf(field));
    // An unchanged result returns early, so true tells the caller that something shown may differ.
    // Storing a failure for field 1 in mask 0101 gives 0111 and adds one to the counts.
    if (after == before)
        return false;
    _rows[size_t(row)] = after;
    countRowChange(row, before, after);
    return true;
}

bool ValidityRegistry::storeTeaIndexResult(int tea, bool valid) {
    if (tea < 0 || tea >= teaCount() || (_teas[size_t(tea)] == 0) == valid)
        return false;
    _teas[size_t(tea)] = valid ? 0 : 1;
    const int change = valid ? -1 : 1;
    _teaFailures += change;
    _failingCount += change;
    return true;
}

// The row may be anything from 0 to the row count, the latter appending; it is not checked here.
// Every later row shifts and may cross into another block, so all blocks from this one on are
// recounted.
void ValidityRegistry::insertRows(int row, const std::vector<FieldMask> &masks) {
    _rows.insert(_rows.begin() + row, masks.cbegin(), masks.cend());
    recountFrom(row);
}

std::vector<FieldMask> ValidityRegistry::removeRows(int row, int count) {
    const auto first = _rows.begin() + row;
    // Copied out before the erase, which invalidates the iterator.
    std::vector<FieldMask> removed(first, first + count);
    _rows.erase(first, first + count);
    recountFrom(row);
    return removed;
}

// The destination is where the first moved row stands afterwards, not a gap in the old order.
// Moving two rows from 1 to 2 in A B C D E gives A D B C E: the rotation brings D before B and C.
void ValidityRegistry::moveRows(int row, int count, int to) {
    const auto first = _rows.begin() + row;
    if (to < row)
        std::rotate(_rows.begin() + to, first, first + count);
    else if (to > row)
        std::rotate(first, first + count, first + count + (to - row));
    // Blocks before the lower of the two positions hold the same rows as before.
    recountFrom(std::min(row, to));
}

void ValidityRegistry::recountFrom(int row) {
    const auto firstBlock = size_t(row / blockRows);
    // The total is rebuilt from three parts: the tea failures, the counts of the untouched blocks,
    // and the blocks counted again below. The block holding the row is counted from its own first
    // row, so row 1500 starts the count at row 1024.
    qint64 failing = _teaFailures;
    for (size_t block = 0; block < firstBlock && block < _blockFailures.size(); ++block)
        failing += _blockFailures[block];
    _blockFailures.resize((_rows.size() + blockRows - 1) / blockRows);
    for (size_t block = firstBlock; block < _blockFailures.size(); ++block) {
        int blockFailing = 0;
        const size_t end = std::min(_rows.size(), (block + 1) * blockRows);
        for (size_t at = block * blockRows; at < end; ++at)
            blockFailing += failures(_rows[at]);
        _blockFailures[block] = blockFailing;
        failing += blockFailing;
    }
    _failingCount = failing;
}

void ValidityRegistry::insertTeas(int tea, const std::vector<quint8> &results) {
    _teas.insert(_teas.begin() + tea, results.cbegin(), results.cend());
    const int failing = int(std::count(results.cbegin(), results.cend(), quint8(1)));
    _teaFailures += failing;
    _failingCount += failing;
}

std::vector<quint8> ValidityRegistry::removeTeas(int tea, int count) {
    const auto first = _teas.begin() + tea;
    std::vector<quint8> removed(first, first + count);
    _teas.erase(first, first + count);
    const int failing = int(std::count(removed.cbegin(), removed.cend(), quint8(1)));
    _teaFailures -= failing;
    _failingCount -= failing;
    return removed;
}

// No count changes, as teas have one total and no blocks.
void ValidityRegistry::moveTeas(int tea, int count, int to) {
    const auto first = _teas.begin() + tea;
    if (to < tea)
        std::rotate(_teas.begin() + to, first, first + count);
    else if (to > tea)
        std::rotate(first, first + count, first + count + (to - tea));
}

void ValidityRegistry::countRowChange(int row, FieldMask before, FieldMask after) {
    // May be negative: a mask going from 0111 to 0001 takes two off both counts.
    const int change = failures(after) - failures(before);
    _blockFailures[size_t(row / blockRows)] += change;
    _failingCount += change;
}

std::optional<CheckedCell> ValidityRegistry::failingInTeas(int fromTea, bool forward) const {
    if (_teaFailures == 0)
        return std::nullopt;
    // A start outside the list, such as -1 or the tea count, ends the search at once, so callers
    // can step past either end without a check.
    for (int tea = fromTea; tea >= 0 && tea < teaCount(); tea += forward ? 1 : -1) {
        // A tea has no settings field, so the same one is filled in each time. Equality compares
        // the field too and relies on this.
        if (_teas[size_t(tea)])
            return CheckedCell{CheckedCell::Table::Teas, tea, SettingsField::WaterTemp};
    }
    return std::nullopt;
}

std::optional<CheckedCell> ValidityRegistry::failingInRows(int fromRow, int fromField,
                                                           bool forward) const {
    const int step = forward ? 1 : -1;
    int row = fromRow;
    int field = fromField;
    while (row >= 0 && row < rowCount()) {
        const int block = row / blockRows;
        if (_blockFailures[size_t(block)] == 0) {
            // Nothing fails in this block: go on at the neighbouring block's first row.
            row = forward ? (block + 1) * blockRows : block * blockRows - 1;
            field = forward ? 0 : settingsFieldCount - 1;
            continue;
        }
        // The starting field may be one past either end, after the last or before the first field
        // of a row. The loop then does nothing and the search moves to the next row.
        for (const FieldMask mask = _rows[size_t(row)]; field >= 0 && field < settingsFieldCount;
             field += step) {
            if (mask & FieldMask(1U << unsigned(field)))
                return CheckedCell{CheckedCell::Table::Settings, row, SettingsField(field)};
        }
        row += step;
        field = forward ? 0 : settingsFieldCount - 1;
    }
    return std::nullopt;
}

std::optional<CheckedCell> ValidityRegistry::nextFailing(const std::optional<CheckedCell> &from,
                                                         bool forward) const {
    if (_failingCount == 0)
        return std::nullopt;
    const int lastField = settingsFieldCount - 1;
    std::optional<CheckedCell> found;
    if (forward) {
        if (!from)
            found = failingInTeas(0, true);
        else if (from->table == CheckedCell::Table::Teas)
            found = failingInTeas(from->position + 1, true);
        if (!found) {
            // Within the rows the search resumes one field further on; from a tea or from nothing
            // it starts at the first row.
            const bool inRows = from && from->table == CheckedCell::Table::Settings;
            found = inRows ? failingInRows(from->position, int(from->field) + 1, true)
                           : failingInRows(0, 0, true);
        }
        // Round to the start of the file.
        if (!found)
            found = failingInTeas(0, true);
        // The second round starts from the very top and so reaches the given cell again. If it is
        // the only one failing, it is returned itself, and a caller walking all failures must stop
        // there.
        if (!found)
            found = failingInRows(0, 0, true);
        return found;
    }
    if (!from)
        found = failingInRows(rowCount() - 1, lastField, false);
    else if (from->table == CheckedCell::Table::Settings)
        found = failingInRows(from->position, int(from->field) - 1, false);
    if (!found) {
        // The mirror of the forward search: rows from the end first, then teas. Coming from a
        // settings row, all teas lie before it, so the search begins at the last one.
        const bool inTeas = from && from->table == CheckedCell::Table::Teas;
        found = failingInTeas(inTeas ? from->position - 1 : teaCount() - 1, false);
    }
    // Round to the end of the file.
    if (!found)
        found = failingInRows(rowCount() - 1, lastField, false);
    if (!found)
        found = failingInTeas(teaCount() - 1, false);
    return found;
}
