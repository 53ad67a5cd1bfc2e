#pragma once

// What a merge of the workbook with another version of its file goes by, for the workbook's own
// sources: the merge and the restore of a journal.

#include "format/settings_layout.h"
#include "vm/csv_vm.h"
#include "vm/row_merge.h"

#include <QHash>

#include <algorithm>
#include <vector>

// One id for each distinct text across the three versions. The other file's own value ids come
// first, so that its rows need no mapping.
class ValueSpace {
public:
    explicit ValueSpace(const std::vector<QString> &theirs) : _texts(theirs) {
        _index.reserve(qsizetype(theirs.size()));
        for (size_t id = 0; id < theirs.size(); ++id)
            _index.insert(theirs[id], quint32(id));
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

private:
    std::vector<QString> _texts;
    QHash<QString, quint32> _index;
};

// The base, the workbook's side and the file now, as value ids of one space; the other file's
// rows and teas are filled in from it.
struct CsvVm::MergeSides {
    static constexpr int rowWidth = SettingsRows::fieldCount;

    explicit MergeSides(const SettingsFile &theirs) : space(theirs.rows.values()) {
        base.width = mine.width = other.width = rowWidth;
        baseTeas.width = mineTeas.width = otherTeas.width = 2;
        for (const TeaModel &model : theirs.teas)
            addTea(otherTeas, QString::number(model.index), model.name);
    }
    // The other file's rows, where they are merged as rows of ids: a file just read is its
    // blocks, in order.
    void addOtherRows(const SettingsFile &theirs) {
        other.cells.reserve(size_t(theirs.rows.size()) * rowWidth);
        for (const SettingsRows::IdList &block : theirs.rows.blocks())
            other.cells.insert(other.cells.end(), block.cbegin(), block.cend());
    }
    void addTea(MergeRows &into, const QString &index, const QString &name) {
        into.cells.push_back(space.idOf(index));
        into.cells.push_back(space.idOf(name));
    }

    ValueSpace space;
    MergeRows base;
    MergeRows mine;
    MergeVector<qint64> mineOrigin;
    MergeRows other;
    MergeRows baseTeas;
    MergeRows mineTeas;
    MergeVector<qint64> mineTeaOrigin;
    MergeRows otherTeas;
};
