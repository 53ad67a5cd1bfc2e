#include "vm/cell_order.h"
#include "vm/csv_vm.h"
#include "vm/workbook_history.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

// Rows put in order, and back in the order they stood in.
class RowsSort : public WorkbookStep {
public:
    RowsSort(WorkbookTables &tables, int first, std::vector<int> from, LocalizedText label)
        : WorkbookStep(tables, std::move(label)), _first(first), _from(std::move(from)),
          _back(_from.size()) {
        for (size_t at = 0; at < _from.size(); ++at)
            _back[size_t(_from[at])] = int(at);
    }

    void undo() override { _tables.arrangeRows(_first, _back); }
    void redo() override { _tables.arrangeRows(_first, _from); }

private:
    int _first;
    std::vector<int> _from;
    std::vector<int> _back;
};

namespace {

constexpr quint32 unread = std::numeric_limits<quint32>::max();

// A text key being sorted: sixteen UTF-16 units of its folded text from the depth reached, packed
// four to an integer so that comparing the integers compares the units one by one, with where the
// text lies, so that a sort moves these small records rather than reaching into a million strings
// at each compare. Sixteen units are one read of memory; the texts' openings are long.
struct TextEntry {
    std::array<quint64, 4> units{};
    const QChar *text = nullptr;
    qsizetype length = 0;
    quint32 key = 0;
};

constexpr qsizetype unitsPerStep = 16;

// Past its end a text reads as zeros: shorter texts come first, as they do compared whole.
std::array<quint64, 4> unitsAt(const TextEntry &entry, qsizetype depth) {
    std::array<quint64, 4> units{};
    for (qsizetype at = depth; at < depth + unitsPerStep && at < entry.length; ++at) {
        const auto place = size_t(at - depth);
        units[place / 4] |= quint64(entry.text[at].unicode()) << (16 * (3 - place % 4));
    }
    return units;
}

using TextEntries = std::vector<TextEntry>::iterator;

// The entries in full order, for a few, or where a text ends inside the units read (a zero unit
// of the text and its end read alike). They agree on their first `depth` folded units, so their
// folded texts are compared from there; the texts as they stand only where those are the same.
void sortWhole(TextEntries first, TextEntries last, qsizetype depth,
               const std::vector<CellOrderKey> &keys) {
    std::sort(first, last, [&](const TextEntry &a, const TextEntry &b) {
        const int order = QStringView(a.text + depth, a.length - depth)
                              .compare(QStringView(b.text + depth, b.length - depth));
        return order != 0 ? order < 0 : keys[a.key].compare(keys[b.key]) < 0;
    });
}

// Sorts entries that agree on their first `depth` folded units: by the next sixteen, then each
// run that agrees on those too by the sixteen after them. The texts of a large file share long
// openings
// ("Darjeeling first flush lot ..."); compared whole, each compare walked both openings again.
void sortTextsFrom(TextEntries first, TextEntries last, qsizetype depth,
                   const std::vector<CellOrderKey> &keys) {
    constexpr std::ptrdiff_t few = 16;
    while (last - first >= 2) {
        if (last - first <= few)
            return sortWhole(first, last, depth, keys);
        bool allAlike = true;
        bool anyEnds = false;
        for (auto entry = first; entry != last; ++entry) {
            entry->units = unitsAt(*entry, depth);
            allAlike = allAlike && entry->units == first->units;
            anyEnds = anyEnds || entry->length <= depth + unitsPerStep;
        }
        if (anyEnds && allAlike)
            return sortWhole(first, last, depth, keys);
        if (!allAlike)
            break;
        depth += unitsPerStep;
    }
    if (last - first < 2)
        return;
    std::sort(first, last, [](const TextEntry &a, const TextEntry &b) {
        for (size_t at = 0; at < a.units.size(); ++at) {
            if (a.units[at] != b.units[at])
                return a.units[at] < b.units[at];
        }
        return false;
    });
    for (auto run = first; run != last;) {
        const auto runEnd = std::find_if(
            run, last, [&](const TextEntry &entry) { return entry.units != run->units; });
        const bool ends = std::any_of(run, runEnd, [&](const TextEntry &entry) {
            return entry.length <= depth + unitsPerStep;
        });
        if (ends)
            sortWhole(run, runEnd, depth, keys);
        else
            sortTextsFrom(run, runEnd, depth + unitsPerStep, keys);
        run = runEnd;
    }
}

// The text keys among `textKeys`, ascending.
void sortTexts(std::vector<quint32> &textKeys, const std::vector<CellOrderKey> &keys) {
    std::vector<TextEntry> entries(textKeys.size());
    for (size_t at = 0; at < textKeys.size(); ++at) {
        const QString &folded = keys[textKeys[at]].folded();
        entries[at].text = folded.constData();
        entries[at].length = folded.size();
        entries[at].key = textKeys[at];
    }
    sortTextsFrom(entries.begin(), entries.end(), 0, keys);
    for (size_t at = 0; at < entries.size(); ++at)
        textKeys[at] = entries[at].key;
}

// The keys in order: numbers by their nearest doubles held beside them (so that a file of distinct
// values is not sorted through a million keys scattered in memory), then NaN, texts and empty
// cells. Descending turns numbers and texts round; their reversed order is still sorted.
std::vector<quint32> keysInOrder(const std::vector<CellOrderKey> &keys, bool descending) {
    std::vector<std::pair<double, quint32>> numbers;
    std::vector<quint32> texts;
    std::vector<quint32> others;
    for (quint32 at = 0; at < keys.size(); ++at) {
        if (keys[at].isNumber())
            numbers.emplace_back(descending ? -keys[at].nearest() : keys[at].nearest(), at);
        else if (keys[at].isText())
            texts.push_back(at);
        else
            others.push_back(at);
    }
    std::sort(numbers.begin(), numbers.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return keys[a.second].compare(keys[b.second], descending) < 0;
    });
    sortTexts(texts, keys);
    if (descending)
        std::reverse(texts.begin(), texts.end());
    // NaN before empty cells, whichever way.
    const CellOrderKey empty;
    std::stable_partition(others.begin(), others.end(),
                          [&](quint32 at) { return keys[at].compare(empty) != 0; });
    std::vector<quint32> sorted;
    sorted.reserve(keys.size());
    for (const auto &number : numbers)
        sorted.push_back(number.second);
    const auto emptyCells = std::find_if(others.cbegin(), others.cend(),
                                         [&](quint32 at) { return keys[at].compare(empty) == 0; });
    sorted.insert(sorted.end(), others.cbegin(), emptyCells);
    sorted.insert(sorted.end(), texts.cbegin(), texts.cend());
    sorted.insert(sorted.end(), emptyCells, others.cend());
    return sorted;
}

// Each key's rank in the order; keys that stand together share one.
std::vector<quint32> ranksOfKeys(const std::vector<CellOrderKey> &keys, bool descending) {
    const std::vector<quint32> sortedKeys = keysInOrder(keys, descending);
    std::vector<quint32> rankOfKey(keys.size());
    quint32 rank = 0;
    for (size_t at = 0; at < sortedKeys.size(); ++at) {
        if (at > 0 && !keys[sortedKeys[at - 1]].standsWith(keys[sortedKeys[at]]))
            ++rank;
        rankOfKey[sortedKeys[at]] = rank;
    }
    return rankOfKey;
}

// The rows by rank, counted out, so that rows of one rank keep their order.
std::vector<int> rowsByRank(const std::vector<quint32> &keyOfRow,
                            const std::vector<quint32> &rankOfKey) {
    const quint32 ranks =
        rankOfKey.empty() ? 0 : *std::max_element(rankOfKey.cbegin(), rankOfKey.cend()) + 1;
    std::vector<quint32> start(size_t(ranks) + 1, 0);
    for (const quint32 rowKey : keyOfRow)
        ++start[rankOfKey[rowKey] + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> sorted(keyOfRow.size());
    for (size_t at = 0; at < keyOfRow.size(); ++at)
        sorted[start[rankOfKey[keyOfRow[at]]]++] = int(at);
    return sorted;
}

} // namespace

void CsvVm::sortRows(int first, int count, SettingsField field, bool descending) {
    if (first < 0 || count < 2 || first + count > _rows.size())
        return;
    const SettingsValues &values = _rows.values();
    const QString key = fieldInfo(field).key;

    // Each value the rows hold is read once: a large file repeats a few thousand values in a
    // million rows. A pending edit is a key of its own.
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

    std::vector<int> sorted = rowsByRank(keyOfRow, ranksOfKeys(keys, descending));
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
