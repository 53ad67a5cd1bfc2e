#pragma once

#include "platform/large_pages.h"

#include <QtGlobal>

#include <vector>

// The arrays of a merge run to tens of megabytes for a large file: large pages spare the faults
// of their first touch.
template <typename T> using MergeVector = std::vector<T, LargePageAllocator<T>>;

// A three-way merge of table rows, cell by cell: base is the file as last read or written, mine
// the user's version, theirs the file as it is on disk now. Cells are value ids the caller gives
// equal texts in all three versions, so that comparing cells is comparing ids.

// Rows of `width` ids each.
struct MergeRows {
    int width = 8;
    MergeVector<quint32> cells;

    qsizetype size() const { return width > 0 ? qsizetype(cells.size()) / width : 0; }
    const quint32 *row(qsizetype r) const { return cells.data() + r * width; }
};

// The same rows held elsewhere, such as the rows of a file just read, which must outlive the
// use of the view.
struct MergeRowsView {
    int width = 8;
    const quint32 *cells = nullptr;
    qsizetype rows = 0;

    MergeRowsView() = default;
    MergeRowsView(int rowWidth, const quint32 *rowCells, qsizetype rowCount)
        : width(rowWidth), cells(rowCells), rows(rowCount) {}
    MergeRowsView(const MergeRows &held) // NOLINT(google-explicit-constructor): a view of it
        : width(held.width), cells(held.cells.data()), rows(held.size()) {}
    qsizetype size() const { return rows; }
    const quint32 *row(qsizetype r) const { return cells + r * width; }
};

// For each row of theirs, the row of base it is (equal, or the same row with cells changed), or
// -1 for a row theirs added. Theirs' identities are seen through contents only: a diff of rows
// anchored on rows unique to both, then a base row left over whose content equals a theirs row
// left over is that row, moved.
// Versions that differ in a few scattered places (rows changed, added, deleted, moved) are
// walked side by side in one pass; others take the whole diff.
MergeVector<qint64> alignRows(const MergeRowsView &base, const MergeRowsView &theirs);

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
MergeResult mergeRows(const MergeRows &base, const MergeRows &mine,
                      const MergeVector<qint64> &mineOrigin, const MergeRows &theirs);
