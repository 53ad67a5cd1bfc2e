#pragma once

#include "model/settings_rows.h"
#include "vm/row_merge.h"

#include <QHash>
#include <QString>

#include <vector>

// One id for each distinct text across the versions of a file being compared or merged, so
// that equal texts are equal ids. The given table's own value ids come first, so that rows of
// that table need no mapping.
class ValueSpace {
public:
    explicit ValueSpace(const std::vector<QString> &first) : _texts(first) {
        _index.reserve(qsizetype(first.size()));
        for (size_t id = 0; id < first.size(); ++id)
            _index.insert(first[id], quint32(id));
    }
    quint32 idOf(const QString &text) {
        const auto found = _index.constFind(text);
        if (found != _index.cend())
            return *found;
        _texts.push_back(text);
        const auto id = quint32(_texts.size() - 1);
        _index.insert(text, id);
        return id;
    }
    const QString &text(quint32 id) const { return _texts[id]; }
    const std::vector<QString> &texts() const { return _texts; }

    // The id here of each value of a table. A table may hold one text under two ids (9.50 and
    // 9.5 are both "9.5"): both get the one id.
    std::vector<quint32> idsOf(const std::vector<QString> &values) {
        std::vector<quint32> ids;
        ids.reserve(values.size());
        for (const QString &value : values)
            ids.push_back(idOf(value));
        return ids;
    }

private:
    std::vector<QString> _texts;
    QHash<QString, quint32> _index;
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
        for (const SettingsRows::IdList &block : rows.blocks()) {
            if (asTheyAre) {
                into.cells.insert(into.cells.end(), block.cbegin(), block.cend());
                continue;
            }
            const size_t at = into.cells.size();
            into.cells.resize(at + block.size());
            quint32 *to = into.cells.data() + at;
            for (size_t cell = 0; cell < block.size(); ++cell)
                to[cell] = (*ids)[block[cell]];
        }
        return;
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const SettingsRows::ValueId *cells = rows.idsOf(rows.rowId(row));
        for (int field = 0; field < width; ++field)
            into.cells.push_back(asTheyAre ? cells[field] : (*ids)[cells[field]]);
    }
}
