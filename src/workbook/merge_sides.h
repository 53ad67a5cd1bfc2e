#pragma once

// What a merge of the workbook with another version of its file goes by, for the workbook's own
// sources: the merge and the restore of a journal.

#include "format/settings_layout.h"
#include "merge/row_merge.h"
#include "merge/value_space.h"
#include "workbook/csv_vm.h"

#include <algorithm>
#include <vector>

// The base, the workbook's side and the file now, as value ids of one space; the other file's
// rows and teas are filled in from it.
struct CsvVm::MergeSides {
    static constexpr int rowWidth = SettingsRows::fieldCount;

    explicit MergeSides(const SettingsFile &theirs)
        : space(theirs.rows.values()), otherIds(space.idsOf(theirs.rows.values())) {
        base.width = mine.width = other.width = rowWidth;
        baseTeas.width = mineTeas.width = otherTeas.width = 2;
        for (const TeaModel &model : theirs.teas)
            addTea(otherTeas, QString::number(model.index), model.name);
    }
    // The other file's rows, where they are merged as rows of ids: a file just read is its
    // blocks, in order, each id the one of its text (otherIds).
    void addOtherRows(const SettingsFile &theirs) {
        appendSettingsRows(other, theirs.rows, &otherIds);
    }
    void addTea(MergeRows &into, const QString &index, const QString &name) {
        into.cells.push_back(space.idOf(index));
        into.cells.push_back(space.idOf(name));
    }

    ValueSpace space;
    // The space's id of each of the other file's own value ids. Its table may hold one text
    // under two ids (85.50 and 85.5, or a value read in each part of a large file), which the
    // space makes one, as it does for the other sides.
    std::vector<quint32> otherIds;
    MergeRows base;
    MergeRows mine;
    MergeVector<qint64> mineOrigin;
    MergeRows other;
    MergeRows baseTeas;
    MergeRows mineTeas;
    MergeVector<qint64> mineTeaOrigin;
    MergeRows otherTeas;
};
