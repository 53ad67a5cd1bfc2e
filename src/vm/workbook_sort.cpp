#include "vm/cell_order.h"
#include "vm/csv_vm.h"
#include "vm/workbook_history.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The rank of each key in order, keys that stand together sharing one; `rank` is the highest.
std::vector<quint32> ranksOf(const std::vector<CellOrderKey> &keys, bool descending,
                             quint32 &rank) {
    // Numbers, which come first either way, are sorted by their nearest doubles held beside
    // them, so that a file of distinct values is not sorted through a million keys scattered in
    // memory.
    std::vector<std::pair<double, quint32>> numbers;
    std::vector<quint32> sortedKeys;
    sortedKeys.reserve(keys.size());
    for (quint32 at = 0; at < keys.size(); ++at) {
        if (keys[at].isNumber())
            numbers.emplace_back(descending ? -keys[at].nearest() : keys[at].nearest(), at);
        else
            sortedKeys.push_back(at);
    }
    std::sort(numbers.begin(), numbers.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return keys[a.second].compare(keys[b.second], descending) < 0;
    });
    std::sort(sortedKeys.begin(), sortedKeys.end(),
              [&](quint32 a, quint32 b) { return keys[a].compare(keys[b], descending) < 0; });
    sortedKeys.insert(sortedKeys.begin(), numbers.size(), 0);
    for (size_t at = 0; at < numbers.size(); ++at)
        sortedKeys[at] = numbers[at].second;
    std::vector<quint32> rankOfKey(keys.size());
    rank = 0;
    for (size_t at = 0; at < sortedKeys.size(); ++at) {
        if (at > 0 && keys[sortedKeys[at - 1]].compare(keys[sortedKeys[at]], descending) != 0)
            ++rank;
        rankOfKey[sortedKeys[at]] = rank;
    }
    return rankOfKey;
}

} // namespace

// Rows put in order, and back in the order they stood in.
class RowsSort : public WorkbookStep {
public:
    RowsSort(CsvVm &workbook, int first, std::vector<int> from, LocalizedText label)
        : WorkbookStep(workbook, std::move(label)), _first(first), _from(std::move(from)),
          _back(_from.size()) {
        for (size_t at = 0; at < _from.size(); ++at)
            _back[size_t(_from[at])] = int(at);
    }

    void undo() override { _workbook.arrangeRows(_first, _back); }
    void redo() override { _workbook.arrangeRows(_first, _from); }

private:
    int _first;
    std::vector<int> _from;
    std::vector<int> _back;
};

void CsvVm::sortRows(int first, int count, SettingsField field, bool descending) {
    if (first < 0 || count < 2 || first + count > _rows.size())
        return;
    const SettingsValues &values = _rows.values();
    const QString key = fieldInfo(field).key;

    // Each value the rows hold is read once: a large file repeats a few thousand values in a
    // million rows. A pending edit is a key of its own.
    constexpr quint32 unread = std::numeric_limits<quint32>::max();
    std::vector<quint32> keyOfValue(size_t(values.size()), unread);
    std::vector<CellOrderKey> keys;
    keys.reserve(std::min(static_cast<size_t>(count), size_t(values.size())) +
                 size_t(_modifiedValues.size()));
    std::vector<quint32> keyOfRow(static_cast<size_t>(count));
    for (int at = 0; at < count; ++at) {
        const RowId id = _rows.rowId(first + at);
        if (!_modifiedValues.isEmpty()) {
            if (const auto edits = _modifiedValues.constFind(id); edits != _modifiedValues.cend()) {
                if (const auto edit = edits->constFind(key); edit != edits->cend()) {
                    keyOfRow[size_t(at)] = quint32(keys.size());
                    keys.push_back(CellOrderKey::of(*edit));
                    continue;
                }
            }
        }
        const SettingsValues::ValueId value = _rows.idsOf(id)[size_t(field)];
        quint32 &known = keyOfValue[value];
        if (known == unread) {
            known = quint32(keys.size());
            keys.push_back(values.isSpan(value) ? CellOrderKey::ofUtf8(values.spanText(value))
                                                : CellOrderKey::of(values.text(value)));
        }
        keyOfRow[size_t(at)] = known;
    }

    quint32 rank = 0;
    const std::vector<quint32> rankOfKey = ranksOf(keys, descending, rank);

    // The rows by rank, counted out, so that rows of one rank keep their order.
    std::vector<quint32> start(size_t(rank) + 2, 0);
    for (const quint32 rowKey : keyOfRow)
        ++start[rankOfKey[rowKey] + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> sorted(static_cast<size_t>(count));
    for (int at = 0; at < count; ++at)
        sorted[start[rankOfKey[keyOfRow[size_t(at)]]]++] = at;
    bool moved = false;
    for (int at = 0; at < count && !moved; ++at)
        moved = sorted[size_t(at)] != at;
    if (moved)
        pushStep(
            new RowsSort(*this, first, std::move(sorted), TranslateExtension::sortRowsStep(count)));
}

void CsvVm::arrangeRows(int first, const std::vector<int> &from) {
    std::optional<std::vector<RowId>> order = rowOrderNow();
    ValidityRegistry::Results results;
    results.rows.resize(order->size());
    for (size_t row = 0; row < order->size(); ++row)
        results.rows[row] = _validity.rowMask(int(row));
    results.teas.resize(size_t(teaCount()));
    for (int tea = 0; tea < teaCount(); ++tea)
        results.teas[size_t(tea)] = _validity.teaIndexResult(tea) == false ? 1 : 0;
    std::vector<RowId> ids(from.size());
    std::vector<FieldMask> masks(from.size());
    for (size_t at = 0; at < from.size(); ++at) {
        const auto row = size_t(first) + size_t(from[at]);
        ids[at] = (*order)[row];
        masks[at] = results.rows[row];
    }
    std::copy(ids.cbegin(), ids.cend(), order->begin() + first);
    std::copy(masks.cbegin(), masks.cend(), results.rows.begin() + first);
    _rows.swapOrder(order);
    _validity.swapResults(results);
    notify(WorkbookChange{WorkbookChange::Kind::Reloaded, {}, {}});
}
