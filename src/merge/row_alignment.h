#pragma once

#include "platform/large_pages.h"

#include <QtGlobal>

#include <cstring>
#include <functional>
#include <vector>

// The arrays of an alignment or a merge run to tens of megabytes for a large file: large pages
// spare the faults of their first touch.
template <typename T> using MergeVector = std::vector<T, LargePageAllocator<T>>;

// Rows of `width` value ids each; equal texts are equal ids, so comparing cells is comparing ids.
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

// Rows are short: compared inline, two cells at a time, rather than by a call each.
inline bool sameCells(const quint32 *a, const quint32 *b, int width) {
    int c = 0;
    for (; c + 2 <= width; c += 2) {
        quint64 x = 0;
        quint64 y = 0;
        std::memcpy(&x, a + c, sizeof x);
        std::memcpy(&y, b + c, sizeof y);
        if (x != y)
            return false;
    }
    return c == width || a[c] == b[c];
}

// For each row of theirs, the row of base it is (equal, or the same row with cells changed), or
// -1 for a row theirs added. Theirs' identities are seen through contents only:
// - a shortest diff of the rows by content (merge/sequence_diff) pairs the equal rows that keep
//   their order;
// - a base row left over whose content equals a theirs row left over is that row, moved;
// - inside each block of rows the diff deleted and inserted, the rows left pair by the cells
//   they share (at least half), in order, each cell more shared weighing four times as much:
//   a row with a cell changed pairs with the row it was, not with the row at its offset, even
//   where all rows share most values; between two such pairs (or a
//   pair and the block's end), rows left one for one on each side stand in each other's place
//   and pair in order where they share a cell, the same rows rewritten.
// The answer depends on the rows alone, never on their number; a block of more than a few
// hundred rows a side is paired within a band around its diagonal, so that the cost stays
// linear in its rows.
MergeVector<qint64> alignRows(const MergeRowsView &base, const MergeRowsView &theirs);

// Rows whose cells are not ids of one space, such as two files' rows compared by the texts of
// their values: a hash of each row's cells (equal rows, equal hashes) and the tests of equality.
struct RowsToAlign {
    int width = 8;
    const quint64 *baseHashes = nullptr;
    qsizetype baseRows = 0;
    const quint64 *theirsHashes = nullptr;
    qsizetype theirsRows = 0;
    std::function<bool(qsizetype b, qsizetype t)> sameRow;
    // How many cells of the two rows are equal.
    std::function<int(qsizetype b, qsizetype t)> equalCells;
};
MergeVector<qint64> alignRows(const RowsToAlign &rows);
