#pragma once

#include "merge/row_merge.h"
#include "model/settings_rows.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// One id for each distinct text across the versions of a file being compared or merged, so
// that equal texts are equal ids. The given table's own value ids come first, so that rows of
// that table need no mapping. Texts are found by their UTF-8 bytes, so that a value that is a
// stretch of a file is looked up without being made a text.
class ValueSpace {
public:
    explicit ValueSpace(const SettingsValues &first) : _values(first) {
        for (const QString &text : _values.texts())
            _encoded.push_back(text.toUtf8());
        const auto count = quint32(first.size());
        size_t slots = 16;
        while (slots < 2 * size_t(count))
            slots *= 2;
        _slots.assign(slots, 0);
        _firstIsOwn.assign(count, false);
        // With millions of values each insert is a miss of the cache: the slots of a batch are
        // asked for before any of them is probed, so that their misses overlap.
        constexpr quint32 batch = 16;
        std::array<size_t, batch> hashes{};
        for (quint32 start = 0; start < count; start += batch) {
            const quint32 end = std::min(count, start + batch);
            for (quint32 id = start; id < end; ++id) {
                hashes[id - start] = hashOf(id);
                __builtin_prefetch(&_slots[hashes[id - start] & (slots - 1)]);
            }
            for (quint32 id = start; id < end; ++id) {
                if (const std::optional<quint32> same = findId(id, hashes[id - start])) {
                    _firstAliases.emplace_back(id, *same);
                    continue;
                }
                insert(hashes[id - start], id);
                _firstIsOwn[id] = true;
            }
        }
    }
    quint32 idOf(const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
        const size_t hash = std::hash<std::string_view>()(bytes);
        if (const std::optional<quint32> found = find(bytes, hash))
            return *found;
        const quint32 id = _values.add(text);
        _encoded.push_back(utf8);
        insert(hash, id);
        return id;
    }
    QString text(quint32 id) const { return _values.text(id); }
    const SettingsValues &values() const { return _values; }

    // The id here of each value of a table. A table may hold one text under two ids (9.50 and
    // 9.5 are both "9.5"): both get the one id.
    // Versions of one file hold their values mostly in the same order, so the value after the
    // one just found is tried first; a table of millions of values is then looked up mostly in
    // order rather than at a random slot each.
    std::vector<quint32> idsOf(const SettingsValues &values) {
        std::vector<quint32> ids;
        ids.reserve(size_t(values.size()));
        quint32 guess = 0;
        for (quint32 id = 0; id < quint32(values.size()); ++id) {
            const bool span = values.isSpan(id);
            const QByteArray own = span ? QByteArray() : values.text(id).toUtf8();
            const std::string_view utf8 =
                span ? values.spanText(id) : std::string_view(own.constData(), size_t(own.size()));
            if (guess < _firstIsOwn.size() && holds(guess, utf8)) {
                ids.push_back(firstIdOf(guess));
                ++guess;
                continue;
            }
            const std::optional<quint32> known = find(utf8, std::hash<std::string_view>()(utf8));
            const quint32 found = known ? *known : idOf(values.text(id));
            ids.push_back(found);
            guess = found + 1;
        }
        return ids;
    }

private:
    // The id of the text of an id of the first table.
    quint32 firstIdOf(quint32 id) const {
        if (_firstIsOwn[id])
            return id;
        const auto alias = std::lower_bound(_firstAliases.cbegin(), _firstAliases.cend(), id,
                                            [](const std::pair<quint32, quint32> &entry,
                                               quint32 key) { return entry.first < key; });
        return alias->second;
    }
    // Whether the value's text is these UTF-8 bytes, and its hash: a stretch's bytes, a text's
    // own encoded here, a number written otherwise than canonically its canonical text's.
    bool holds(quint32 id, std::string_view utf8) const {
        if (_values.isSpan(id))
            return _values.spanText(id) == utf8;
        if (_values.isNumberSpan(id))
            return _values.text(id).toUtf8() == QByteArrayView(utf8.data(), qsizetype(utf8.size()));
        const QByteArray &own = _encoded[_values.textIndex(id)];
        return std::string_view(own.constData(), size_t(own.size())) == utf8;
    }
    size_t hashOf(quint32 id) const {
        if (_values.isSpan(id))
            return std::hash<std::string_view>()(_values.spanText(id));
        const QByteArray utf8 =
            _values.isNumberSpan(id) ? _values.text(id).toUtf8() : _encoded[_values.textIndex(id)];
        return std::hash<std::string_view>()({utf8.constData(), size_t(utf8.size())});
    }
    // Slots hold an id and the top half of its text's hash, so that a probe compares texts only
    // where the hashes agree; no slot is a node of its own, as in a table of a million values.
    std::optional<quint32> find(std::string_view utf8, size_t hash) const {
        const size_t mask = _slots.size() - 1;
        const auto tag = quint32(quint64(hash) >> 32U);
        for (size_t at = hash & mask; _slots[at] != 0; at = (at + 1) & mask) {
            const quint64 slot = _slots[at];
            const auto id = quint32(slot) - 1;
            if (quint32(slot >> 32U) == tag && holds(id, utf8))
                return id;
        }
        return std::nullopt;
    }
    // The id already here of a value of the first table with the same text.
    std::optional<quint32> findId(quint32 id, size_t hash) const {
        if (_values.isSpan(id))
            return find(_values.spanText(id), hash);
        const QByteArray utf8 = _values.text(id).toUtf8();
        return find({utf8.constData(), size_t(utf8.size())}, hash);
    }
    void insert(size_t hash, quint32 id) {
        if (2 * (_used + 1) > _slots.size())
            grow();
        const size_t mask = _slots.size() - 1;
        size_t at = hash & mask;
        while (_slots[at] != 0)
            at = (at + 1) & mask;
        _slots[at] = (quint64(quint32(quint64(hash) >> 32U)) << 32U) | (quint64(id) + 1);
        ++_used;
    }
    void grow() {
        std::vector<quint64> old(_slots.size() * 2, 0);
        old.swap(_slots);
        const size_t mask = _slots.size() - 1;
        for (const quint64 slot : old) {
            if (slot == 0)
                continue;
            const size_t hash = hashOf(quint32(slot) - 1);
            size_t at = hash & mask;
            while (_slots[at] != 0)
                at = (at + 1) & mask;
            _slots[at] = slot;
        }
    }

    SettingsValues _values;
    // The UTF-8 of each of _values' texts of their own, by their index among them.
    std::deque<QByteArray> _encoded;
    std::vector<quint64> _slots;
    size_t _used = 0;
    // Which ids of the first table are the one id of their text; the others, by id, with the
    // id before them that has their text.
    std::vector<bool> _firstIsOwn;
    std::vector<std::pair<quint32, quint32>> _firstAliases;
};

// Whether ids map each id to itself: then rows are copied as they are.
inline bool isIdentityMap(const std::vector<quint32> &ids) {
    for (size_t id = 0; id < ids.size(); ++id) {
        if (ids[id] != id)
            return false;
    }
    return true;
}

// Appends the settings rows in their order to `into` (SettingsRows::fieldCount wide), each value
// id through `ids` (as idsOf gives it); none keeps the rows' own ids. A file just read is its
// blocks, in order, copied whole.
inline void appendSettingsRows(MergeRows &into, const SettingsRows &rows,
                               const std::vector<quint32> *ids = nullptr) {
    constexpr int width = SettingsRows::fieldCount;
    const bool asTheyAre = !ids || isIdentityMap(*ids);
    into.cells.reserve(into.cells.size() + size_t(rows.size()) * width);
    if (rows.inFileOrder() && rows.size() == rows.fileRowCount()) {
        for (const RowIdBlock &block : rows.blocks()) {
            const SettingsRows::IdList *plain = block.plain();
            if (asTheyAre && plain) {
                into.cells.insert(into.cells.end(), plain->cbegin(), plain->cend());
                continue;
            }
            const size_t at = into.cells.size();
            into.cells.resize(at + block.rowCount() * width);
            quint32 *to = into.cells.data() + at;
            block.forEachId([&](quint32 id) { *to++ = asTheyAre ? id : (*ids)[id]; });
        }
        return;
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const SettingsRows::RowIds cells = rows.idsOf(rows.rowId(row));
        for (int field = 0; field < width; ++field)
            into.cells.push_back(asTheyAre ? cells[field] : (*ids)[cells[field]]);
    }
}
