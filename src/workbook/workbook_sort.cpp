#include "workbook/cell_order.h"
#include "workbook/csv_vm.h"
#include "workbook/workbook_history.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>
#include <utility>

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

// The keys of one sort. Numbers, NaN and empty cells are keys; texts are their folded units one
// after another in one buffer, so that a million texts are neither a million strings made and
// freed nor a million places in memory that each pass of the sort reaches into.
class SortKeys {
public:
    static constexpr quint32 textBit = quint32(1) << 31;

    SortKeys(const SettingsValues &values, size_t most) : _values(values) {
        // Reserved, not touched: a column of texts leaves the keys' room unused, and one of
        // numbers the texts'.
        _keys.reserve(most);
        _texts.reserve(most);
        _sources.reserve(most);
    }

    quint32 ofValue(SettingsValues::ValueId value) {
        const qsizetype start = _folded.size();
        if (_values.isSpan(value))
            return add(CellOrderKey::ofUtf8Folding(_values.spanText(value), _folded), start,
                       {nullptr, value});
        return add(CellOrderKey::of(_values.text(value)), start, {nullptr, value});
    }
    quint32 ofEdit(const QString &edit) {
        return add(CellOrderKey::of(edit), _folded.size(), {&edit, 0});
    }

    const std::vector<CellOrderKey> &keys() const { return _keys; }
    size_t textCount() const { return _texts.size(); }
    QStringView folded(quint32 text) const {
        return QStringView(_folded).mid(_texts[text].start, _texts[text].length);
    }
    // The text as it stands, which orders texts that fold alike.
    QString original(quint32 text) const {
        const Source &source = _sources[text];
        if (source.edit)
            return *source.edit;
        if (_values.isSpan(source.value)) {
            const std::string_view bytes = _values.spanText(source.value);
            return decodedCellText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        }
        return _values.text(source.value);
    }
    bool standTogether(quint32 text, quint32 other) const {
        return folded(text) == folded(other) && original(text) == original(other);
    }

    // Another's keys after this one's own; a key of the other's is then `key + shift(key)`.
    void append(SortKeys &&other) {
        const qsizetype moved = _folded.size();
        _keys.insert(_keys.end(), std::make_move_iterator(other._keys.begin()),
                     std::make_move_iterator(other._keys.end()));
        _folded.append(other._folded);
        for (const Text &text : other._texts)
            _texts.push_back({text.start + moved, text.length});
        _sources.insert(_sources.end(), other._sources.cbegin(), other._sources.cend());
    }
    quint32 shift(quint32 key) const {
        return quint32((key & textBit) != 0 ? _texts.size() : _keys.size());
    }

private:
    struct Text {
        qsizetype start;
        qsizetype length;
    };
    struct Source {
        const QString *edit;
        SettingsValues::ValueId value;
    };

    quint32 add(CellOrderKey &&key, qsizetype start, Source source) {
        if (!key.isText()) {
            _keys.push_back(std::move(key));
            return quint32(_keys.size() - 1);
        }
        // A key made from a whole text still holds its folded form.
        _folded.append(key.folded());
        _texts.push_back({start, _folded.size() - start});
        _sources.push_back(source);
        return quint32(_texts.size() - 1) | textBit;
    }

    const SettingsValues &_values;
    std::vector<CellOrderKey> _keys;
    QString _folded;
    std::vector<Text> _texts;
    std::vector<Source> _sources;
};

// A text key being sorted: sixteen UTF-16 units of its folded text from the depth reached, packed
// four to an integer so that comparing the integers compares the units one by one, with where the
// text lies, so that a sort moves these small records rather than reaching into the texts at each
// compare. Sixteen units are one read of memory; the texts' openings are long. Left unset when
// made, so that each thread is the first to touch the entries it lays out.
struct TextEntry {
    std::array<quint64, 4> units;
    const QChar *text;
    qsizetype length;
    quint32 key;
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

using TextEntries = TextEntry *;

// The entries in full order, for a few, or where a text ends inside the units read (a zero unit
// of the text and its end read alike). They agree on their first `depth` folded units, so their
// folded texts are compared from there; the texts as they stand only where those are the same.
void sortWhole(TextEntries first, TextEntries last, qsizetype depth, const SortKeys &keys) {
    std::sort(first, last, [&](const TextEntry &a, const TextEntry &b) {
        const int order = QStringView(a.text + depth, a.length - depth)
                              .compare(QStringView(b.text + depth, b.length - depth));
        return order != 0 ? order < 0 : keys.original(a.key) < keys.original(b.key);
    });
}

// Sorts entries that agree on their first `depth` folded units: by the next sixteen, then each
// run that agrees on those too by the sixteen after them. The texts of a large file share long
// openings ("Darjeeling first flush lot ..."); compared whole, each compare walked both openings
// again.
void sortTextsFrom(TextEntries first, TextEntries last, qsizetype depth, const SortKeys &keys) {
    constexpr std::ptrdiff_t few = 16;
    while (last - first >= 2) {
        if (last - first <= few)
            return sortWhole(first, last, depth, keys);
        bool allAlike = true;
        bool anyEnds = false;
        for (auto *entry = first; entry != last; ++entry) {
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
    // Entries with the same units keep the order they stood in, so that the next pass reads
    // each run's texts in the order they lie in memory.
    std::sort(first, last, [](const TextEntry &a, const TextEntry &b) {
        for (size_t at = 0; at < a.units.size(); ++at) {
            if (a.units[at] != b.units[at])
                return a.units[at] < b.units[at];
        }
        return a.key < b.key;
    });
    for (auto *run = first; run != last;) {
        auto *const runEnd = std::find_if(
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

// The first sixteen folded units of a text.
std::array<quint64, 4> openingOf(QStringView text) {
    TextEntry entry;
    entry.text = text.data();
    entry.length = text.size();
    return unitsAt(entry, 0);
}

// The entries of the texts `side` names, in the order of the texts.
void fillEntries(TextEntries first, const SortKeys &keys, const std::vector<quint8> &sides,
                 quint8 side) {
    for (quint32 at = 0; at < sides.size(); ++at) {
        if (sides[at] != side)
            continue;
        const QStringView folded = keys.folded(at);
        first->text = folded.data();
        first->length = folded.size();
        first->key = at;
        ++first;
    }
}

// The texts' indices, ascending. Many texts are sorted in two halves at once, split at a sampled
// middle of their openings: texts that share an opening stay on one side. Each half is laid out
// by its own thread, texts in their order, so that the next pass reads them in the order they
// lie in memory; laying them all out and then partitioning them cost a sixth of the sort.
std::vector<quint32> textsInOrder(const SortKeys &keys) {
    const size_t count = keys.textCount();
    const std::unique_ptr<TextEntry[]> entries(new TextEntry[count]);
    constexpr size_t manyTexts = 1 << 16;
    if (count < manyTexts || std::thread::hardware_concurrency() < 2) {
        fillEntries(entries.get(), keys, std::vector<quint8>(count, 0), 0);
        sortTextsFrom(entries.get(), entries.get() + count, 0, keys);
    } else {
        constexpr size_t samples = 1024;
        std::vector<std::array<quint64, 4>> sampled;
        sampled.reserve(samples);
        for (size_t at = 0; at < count; at += count / samples)
            sampled.push_back(openingOf(keys.folded(quint32(at))));
        std::sort(sampled.begin(), sampled.end());
        const std::array<quint64, 4> middle = sampled[sampled.size() / 2];
        std::vector<quint8> sides(count);
        size_t lower = 0;
        for (quint32 at = 0; at < count; ++at) {
            sides[at] = openingOf(keys.folded(at)) < middle ? 0 : 1;
            lower += sides[at] == 0 ? 1 : 0;
        }
        if (lower == 0) {
            for (quint32 at = 0; at < count; ++at) {
                sides[at] = openingOf(keys.folded(at)) <= middle ? 0 : 1;
                lower += sides[at] == 0 ? 1 : 0;
            }
        }
        TextEntry *const split = entries.get() + lower;
        std::thread lowerHalf([&] {
            fillEntries(entries.get(), keys, sides, 0);
            sortTextsFrom(entries.get(), split, 0, keys);
        });
        fillEntries(split, keys, sides, 1);
        sortTextsFrom(split, entries.get() + count, 0, keys);
        lowerHalf.join();
    }
    std::vector<quint32> sorted(count);
    for (size_t at = 0; at < count; ++at)
        sorted[at] = entries[at].key;
    return sorted;
}

// The keys in order, texts marked: numbers by their nearest doubles held beside them (so that a
// file of distinct values is not sorted through a million keys scattered in memory), then NaN,
// texts and empty cells. Descending turns numbers and texts round; their reversed order is still
// sorted.
std::vector<quint32> keysInOrder(const SortKeys &sortKeys, bool descending) {
    const std::vector<CellOrderKey> &keys = sortKeys.keys();
    std::vector<std::pair<double, quint32>> numbers;
    std::vector<quint32> notNumbers;
    std::vector<quint32> empty;
    for (quint32 at = 0; at < keys.size(); ++at) {
        if (keys[at].isNumber())
            numbers.emplace_back(descending ? -keys[at].nearest() : keys[at].nearest(), at);
        else if (keys[at].compare(CellOrderKey()) == 0)
            empty.push_back(at);
        else
            notNumbers.push_back(at);
    }
    std::sort(numbers.begin(), numbers.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return keys[a.second].compare(keys[b.second], descending) < 0;
    });
    std::vector<quint32> texts = textsInOrder(sortKeys);
    if (descending)
        std::reverse(texts.begin(), texts.end());
    std::vector<quint32> sorted;
    sorted.reserve(keys.size() + texts.size());
    for (const auto &number : numbers)
        sorted.push_back(number.second);
    sorted.insert(sorted.end(), notNumbers.cbegin(), notNumbers.cend());
    for (const quint32 text : texts)
        sorted.push_back(text | SortKeys::textBit);
    sorted.insert(sorted.end(), empty.cbegin(), empty.cend());
    return sorted;
}

// Each key's rank in the order; keys that stand together share one.
class Ranks {
public:
    Ranks(const SortKeys &keys, bool descending)
        : _ofKey(keys.keys().size()), _ofText(keys.textCount()) {
        const std::vector<quint32> sorted = keysInOrder(keys, descending);
        quint32 rank = 0;
        for (size_t at = 0; at < sorted.size(); ++at) {
            if (at > 0 && !standTogether(keys, sorted[at - 1], sorted[at]))
                ++rank;
            (isText(sorted[at]) ? _ofText[sorted[at] & ~SortKeys::textBit] : _ofKey[sorted[at]]) =
                rank;
        }
        _count = sorted.empty() ? 0 : rank + 1;
    }

    quint32 count() const { return _count; }
    quint32 of(quint32 key) const {
        return isText(key) ? _ofText[key & ~SortKeys::textBit] : _ofKey[key];
    }

private:
    static bool isText(quint32 key) { return (key & SortKeys::textBit) != 0; }
    static bool standTogether(const SortKeys &keys, quint32 a, quint32 b) {
        if (isText(a) != isText(b))
            return false;
        if (isText(a))
            return keys.standTogether(a & ~SortKeys::textBit, b & ~SortKeys::textBit);
        return keys.keys()[a].standsWith(keys.keys()[b]);
    }

    std::vector<quint32> _ofKey;
    std::vector<quint32> _ofText;
    quint32 _count = 0;
};

// The rows by rank, counted out, so that rows of one rank keep their order.
std::vector<int> rowsByRank(const std::vector<quint32> &keyOfRow, const Ranks &ranks) {
    std::vector<quint32> start(size_t(ranks.count()) + 1, 0);
    for (const quint32 rowKey : keyOfRow)
        ++start[ranks.of(rowKey) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> sorted(keyOfRow.size());
    for (size_t at = 0; at < keyOfRow.size(); ++at)
        sorted[start[ranks.of(keyOfRow[at])]++] = int(at);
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
    const auto edited = size_t(_modifiedValues.size());
    std::vector<quint32> keyOfRow(static_cast<size_t>(count));
    const auto makeKeys = [&](SortKeys &keys, int from, int to) {
        std::vector<quint32> keyOfValue(size_t(values.size()), unread);
        for (int at = from; at < to; ++at) {
            const RowId id = _rows.rowId(first + at);
            if (!_modifiedValues.isEmpty()) {
                if (const auto edits = _modifiedValues.constFind(id);
                    edits != _modifiedValues.cend()) {
                    if (const auto edit = edits->constFind(key); edit != edits->cend()) {
                        keyOfRow[size_t(at)] = keys.ofEdit(*edit);
                        continue;
                    }
                }
            }
            const SettingsValues::ValueId value = _rows.idsOf(id)[size_t(field)];
            quint32 &known = keyOfValue[value];
            if (known == unread)
                known = keys.ofValue(value);
            keyOfRow[size_t(at)] = known;
        }
    };
    const size_t most = std::min(static_cast<size_t>(count), size_t(values.size())) + edited;
    SortKeys keys(values, most);
    constexpr int manyRows = 1 << 16;
    if (count < manyRows || std::thread::hardware_concurrency() < 2) {
        makeKeys(keys, 0, count);
    } else {
        // The rows' second half on a thread of its own: a value both halves hold is then two
        // keys, which stand together as one.
        const int half = count / 2;
        SortKeys secondKeys(values, std::min(size_t(count - half), size_t(values.size())) + edited);
        std::thread second([&] { makeKeys(secondKeys, half, count); });
        makeKeys(keys, 0, half);
        second.join();
        for (auto row = keyOfRow.begin() + half; row != keyOfRow.end(); ++row)
            *row += keys.shift(*row);
        keys.append(std::move(secondKeys));
    }

    std::vector<int> sorted = rowsByRank(keyOfRow, Ranks(keys, descending));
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
