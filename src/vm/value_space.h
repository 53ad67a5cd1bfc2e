#pragma once

#include "model/settings_rows.h"
#include "vm/row_merge.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

// One id for each distinct text across the versions of a file being compared or merged, so
// that equal texts are equal ids. The given table's own value ids come first, so that rows of
// that table need no mapping. Texts are found by their UTF-8 bytes, so that a value that is a
// stretch of a file is looked up without being made a text.
class ValueSpace {
public:
    explicit ValueSpace(const SettingsValues &first) : _values(first) {
        _index.reserve(size_t(first.size()));
        for (quint32 id = 0; id < quint32(first.size()); ++id)
            _index[utf8Of(_values, id)] = id;
    }
    quint32 idOf(const QString &text) {
        _encoded.push_back(text.toUtf8());
        const QByteArray &utf8 = _encoded.back();
        const auto [at, added] = _index.emplace(
            std::string_view(utf8.constData(), size_t(utf8.size())), quint32(_values.size()));
        if (added)
            _values.add(text);
        else
            _encoded.pop_back();
        return at->second;
    }
    QString text(quint32 id) const { return _values.text(id); }
    const SettingsValues &values() const { return _values; }

    // The id here of each value of a table. A table may hold one text under two ids (9.50 and
    // 9.5 are both "9.5"): both get the one id.
    std::vector<quint32> idsOf(const SettingsValues &values) {
        std::vector<quint32> ids;
        ids.reserve(size_t(values.size()));
        for (quint32 id = 0; id < quint32(values.size()); ++id) {
            if (!values.isSpan(id)) {
                ids.push_back(idOf(values.text(id)));
                continue;
            }
            const std::string_view utf8 = values.spanText(id);
            const auto found = _index.find(utf8);
            ids.push_back(found != _index.end() ? found->second : idOf(values.text(id)));
        }
        return ids;
    }

private:
    // The value's text as UTF-8: a stretch where it is one, else encoded and kept here.
    std::string_view utf8Of(const SettingsValues &values, quint32 id) {
        if (values.isSpan(id))
            return values.spanText(id);
        _encoded.push_back(values.text(id).toUtf8());
        return {_encoded.back().constData(), size_t(_encoded.back().size())};
    }

    SettingsValues _values;
    // The UTF-8 of the texts the index holds that are no stretch of _values' bytes.
    std::deque<QByteArray> _encoded;
    std::unordered_map<std::string_view, quint32> _index;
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
