#pragma once

#include "merge/row_alignment.h"

#include <QtGlobal>

#include <vector>

// A three-way merge of table rows, cell by cell: base is the file as last read or written, mine
// the user's version, theirs the file as it is on disk now. Cells are value ids the caller gives
// equal texts in all three versions, so that comparing cells is comparing ids. Theirs' rows are
// paired with base's by alignRows.

// Which of the keys, taken in order, make a longest strictly increasing run (1 for those on it);
// negative keys take no part. For alignRows' result: the rows that keep base's order, those off
// it moved. One pass where the keys already increase, n log n otherwise.
MergeVector<quint8> longestOrderedRun(const MergeVector<qint64> &keys);

struct MergeConflict {
    enum class Kind {
        Cell,                     // both changed the cell, differently: mine's value is kept
        EditedRowDeletedByTheirs, // kept with mine's cells
        DeletedRowEditedByTheirs, // left out of the result
    };
    Kind kind;
    // The merged row; for DeletedRowEditedByTheirs the row of theirs, which is not in the result.
    qint64 row;
    int cell;       // -1 for a whole row
    quint32 theirs; // theirs' value of the cell (Kind::Cell)
};

struct MergeResult {
    // Per merged row: the row of theirs and the row of mine it is, -1 where it is in neither.
    MergeVector<qint64> theirsRow;
    MergeVector<qint64> mineRow;
    MergeVector<quint32> cells; // width ids per merged row
    std::vector<MergeConflict> conflicts;
};

// mineOrigin[i] is the row of base that row i of mine is, or -1 for a row mine added (mine knows
// its identities; only theirs needs a diff). A base row no entry names was deleted by mine.
// The result follows theirs' order, with the rows mine moved or added placed after the row
// before them in mine. A cell either side changed takes that side's value, mine's where both
// changed it differently (a Cell conflict). A row one side deleted goes unless the other changed
// it: mine's edits keep it, theirs' only give a conflict.
// The rows are views: rows held elsewhere, such as a file's just read, are merged where they lie.
MergeResult mergeRows(MergeRowsView base, MergeRowsView mine, const MergeVector<qint64> &mineOrigin,
                      MergeRowsView theirs);
