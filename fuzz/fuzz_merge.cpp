// Three versions of a table: a random base whose few values make rows repeat, and mine and
// theirs made from it by cell edits and by rows added, deleted and moved, with each side's
// changes known. The merge must keep what each side did wherever the other did not touch it.
//
// Theirs' identities reach the merge through its contents alone. Where rows repeat, or a change
// makes a row equal to or like another, the alignment may take one row of base for another, and
// a row theirs moved and changed is one deleted and one added. So theirs' changes are held
// against the rows as the alignment pairs them, which is what a diff of contents can know, and
// against theirs' true rows wherever the alignment found those. Mine's changes, whose
// identities the merge is given, are held against the true rows always.

#include "fuzz_support.h"
#include "merge/row_merge.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

namespace {

// The input's bytes, then numbers from a generator seeded by them, so that a short input can
// still make a few hundred rows.
class Choices {
public:
    Choices(const uint8_t *data, size_t size) : _data(data), _size(size) {
        for (size_t i = 0; i < size; ++i)
            _state = (_state ^ data[i]) * 0x100000001b3ULL;
    }
    size_t below(size_t bound) {
        if (bound <= 1)
            return 0;
        size_t value = 0;
        if (_at < _size) {
            value = _data[_at++];
            if (bound > 256 && _at < _size)
                value |= size_t(_data[_at++]) << 8U;
        } else {
            _state += 0x9e3779b97f4a7c15ULL;
            quint64 z = _state;
            z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27U)) * 0x94d049bb133111ebULL;
            value = size_t(z ^ (z >> 31U));
        }
        return value % bound;
    }

private:
    const uint8_t *_data;
    size_t _size;
    size_t _at = 0;
    quint64 _state = 0xcbf29ce484222325ULL;
};

struct Row {
    qint64 origin; // the row of base it is, -1 for a row the side added
    std::vector<quint32> cells;
};

// Edits, rows added (new or a copy of a row of base), deleted and moved, a few at a time.
void change(std::vector<Row> &rows, Choices &choices, int width, quint32 values,
            const std::vector<Row> &base) {
    const size_t changes = choices.below(12) + (base.size() > 64 ? choices.below(40) : 0);
    for (size_t i = 0; i < changes; ++i) {
        const size_t n = rows.size();
        const size_t kind = choices.below(10);
        if (kind < 4) {
            if (n > 0)
                rows[choices.below(n)].cells[choices.below(size_t(width))] =
                    quint32(choices.below(values + 2));
        } else if (kind < 6) {
            Row row{-1, {}};
            if (!base.empty() && choices.below(2)) {
                row.cells = base[choices.below(base.size())].cells;
            } else {
                for (int c = 0; c < width; ++c)
                    row.cells.push_back(quint32(choices.below(values + 2)));
            }
            rows.insert(rows.begin() + qsizetype(choices.below(n + 1)), row);
        } else if (kind < 8) {
            if (n == 0)
                continue;
            const size_t at = choices.below(n);
            const size_t count = 1 + choices.below(std::min<size_t>(4, n - at));
            rows.erase(rows.begin() + qsizetype(at), rows.begin() + qsizetype(at + count));
        } else {
            if (n < 2)
                continue;
            const size_t at = choices.below(n);
            const size_t count = 1 + choices.below(std::min<size_t>(8, n - at));
            const std::vector<Row> block(rows.begin() + qsizetype(at),
                                         rows.begin() + qsizetype(at + count));
            rows.erase(rows.begin() + qsizetype(at), rows.begin() + qsizetype(at + count));
            const size_t to = choices.below(rows.size() + 1);
            rows.insert(rows.begin() + qsizetype(to), block.begin(), block.end());
        }
    }
}

MergeRows tableOf(const std::vector<Row> &rows, int width) {
    MergeRows table{width, {}};
    for (const Row &row : rows)
        table.cells.insert(table.cells.end(), row.cells.begin(), row.cells.end());
    return table;
}

MergeVector<qint64> originsOf(const std::vector<Row> &rows) {
    MergeVector<qint64> origins;
    origins.reserve(rows.size());
    for (const Row &row : rows)
        origins.push_back(row.origin);
    return origins;
}

bool sameRow(const MergeRows &a, qint64 ra, const MergeRows &b, qint64 rb) {
    return std::equal(a.row(ra), a.row(ra) + a.width, b.row(rb));
}

bool sharesACell(const MergeRows &a, qint64 ra, const MergeRows &b, qint64 rb) {
    return !std::equal(a.row(ra), a.row(ra) + a.width, b.row(rb), std::not_equal_to<>());
}

bool isIdentity(const MergeVector<qint64> &positions, size_t count) {
    if (positions.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (positions[i] != qint64(i))
            return false;
    }
    return true;
}

// Where each row of a side is, by the row of base it is; -1 for one the side deleted.
MergeVector<qint64> inverse(const MergeVector<qint64> &origins, size_t baseRows) {
    MergeVector<qint64> of(baseRows, -1);
    for (size_t i = 0; i < origins.size(); ++i) {
        if (origins[i] >= 0)
            of[size_t(origins[i])] = qint64(i);
    }
    return of;
}

using Conflict = std::tuple<int, qint64, int, quint32>;

Conflict conflictOf(MergeConflict::Kind kind, qint64 row, int cell, quint32 theirs) {
    return {int(kind), row, cell, theirs};
}

struct Case {
    int width;
    MergeRows base;
    MergeRows mine;
    MergeVector<qint64> mineOrigin;
    MergeRows theirs;
    MergeVector<qint64> theirsTruth;
};

// The result as the alignment has theirs' rows: every row of each side is in it or accounted
// for, every cell follows the rule of three, and the conflicts are exactly the ones the rule
// gives.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void checkAgainstAlignment(const Case &c, const MergeVector<qint64> &aligned,
                           const MergeResult &result) {
    const qint64 baseRows = c.base.size();
    const qint64 mineRows = c.mine.size();
    const qint64 theirsRows = c.theirs.size();
    const size_t rows = result.mineRow.size();
    FUZZ_CHECK(result.theirsRow.size() == rows && result.cells.size() == rows * size_t(c.width),
               "result sizes %zu %zu %zu", result.theirsRow.size(), rows, result.cells.size());

    FUZZ_CHECK(qint64(aligned.size()) == theirsRows, "alignment size");
    MergeVector<qint64> theirsOf(size_t(baseRows), -1);
    for (qint64 t = 0; t < theirsRows; ++t) {
        const qint64 o = aligned[size_t(t)];
        FUZZ_CHECK(o >= -1 && o < baseRows, "theirs row %lld aligned to %lld", qint64(t), o);
        if (o < 0)
            continue;
        FUZZ_CHECK(theirsOf[size_t(o)] < 0, "base row %lld aligned twice", o);
        theirsOf[size_t(o)] = t;
    }
    const MergeVector<qint64> mineOf = inverse(c.mineOrigin, size_t(baseRows));

    MergeVector<qint64> resultOfTheirs(size_t(theirsRows), -1);
    MergeVector<qint64> resultOfMine(size_t(mineRows), -1);
    std::vector<Conflict> expected;
    for (size_t r = 0; r < rows; ++r) {
        const qint64 t = result.theirsRow[r];
        const qint64 m = result.mineRow[r];
        FUZZ_CHECK(t >= -1 && t < theirsRows && m >= -1 && m < mineRows && (t >= 0 || m >= 0),
                   "merged row %zu from theirs %lld and mine %lld", r, t, m);
        if (t >= 0) {
            FUZZ_CHECK(resultOfTheirs[size_t(t)] < 0, "theirs row %lld merged twice", t);
            resultOfTheirs[size_t(t)] = qint64(r);
        }
        if (m >= 0) {
            FUZZ_CHECK(resultOfMine[size_t(m)] < 0, "mine row %lld merged twice", m);
            resultOfMine[size_t(m)] = qint64(r);
        }
        const quint32 *cells = result.cells.data() + r * size_t(c.width);
        if (t >= 0 && m >= 0) {
            const qint64 o = aligned[size_t(t)];
            FUZZ_CHECK(o >= 0 && c.mineOrigin[size_t(m)] == o,
                       "merged row %zu: theirs %lld is base %lld, mine %lld is base %lld", r, t, o,
                       m, c.mineOrigin[size_t(m)]);
            for (int k = 0; k < c.width; ++k) {
                const quint32 b = c.base.row(o)[k];
                const quint32 mi = c.mine.row(m)[k];
                const quint32 th = c.theirs.row(t)[k];
                const quint32 want = mi == b ? th : mi;
                FUZZ_CHECK(cells[k] == want,
                           "merged row %zu cell %d: %u, base %u mine %u theirs %u", r, k, cells[k],
                           b, mi, th);
                if (mi != b && th != b && th != mi)
                    expected.push_back(conflictOf(MergeConflict::Kind::Cell, qint64(r), k, th));
            }
        } else if (t >= 0) {
            FUZZ_CHECK(aligned[size_t(t)] < 0, "merged row %zu: theirs %lld of a row mine deleted",
                       r, t);
            FUZZ_CHECK(std::equal(cells, cells + c.width, c.theirs.row(t)),
                       "merged row %zu: not theirs' added row %lld", r, t);
        } else {
            const qint64 o = c.mineOrigin[size_t(m)];
            FUZZ_CHECK(std::equal(cells, cells + c.width, c.mine.row(m)),
                       "merged row %zu: not mine's row %lld", r, m);
            if (o >= 0) {
                FUZZ_CHECK(theirsOf[size_t(o)] < 0 && !sameRow(c.mine, m, c.base, o),
                           "merged row %zu: mine's row %lld alone, base %lld", r, m, o);
                expected.push_back(
                    conflictOf(MergeConflict::Kind::EditedRowDeletedByTheirs, qint64(r), -1, 0));
            }
        }
    }
    for (qint64 t = 0; t < theirsRows; ++t) {
        if (resultOfTheirs[size_t(t)] >= 0)
            continue;
        const qint64 o = aligned[size_t(t)];
        FUZZ_CHECK(o >= 0 && mineOf[size_t(o)] < 0, "theirs row %lld (base %lld) lost", t, o);
        if (!sameRow(c.theirs, t, c.base, o))
            expected.push_back(conflictOf(MergeConflict::Kind::DeletedRowEditedByTheirs, t, -1, 0));
    }
    for (qint64 m = 0; m < mineRows; ++m) {
        if (resultOfMine[size_t(m)] >= 0)
            continue;
        const qint64 o = c.mineOrigin[size_t(m)];
        FUZZ_CHECK(o >= 0 && theirsOf[size_t(o)] < 0 && sameRow(c.mine, m, c.base, o),
                   "mine row %lld (base %lld) lost", m, o);
    }
    std::vector<Conflict> actual;
    for (const MergeConflict &conflict : result.conflicts)
        actual.push_back(
            conflictOf(conflict.kind, conflict.row, conflict.cell,
                       conflict.kind == MergeConflict::Kind::Cell ? conflict.theirs : 0));
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    FUZZ_CHECK(actual == expected, "%zu conflicts, %zu expected", actual.size(), expected.size());

    // Theirs' added rows keep theirs' order; a row of mine alone follows mine's row before it
    // that is in the result, or comes first.
    qint64 lastAdded = -1;
    for (size_t r = 0; r < rows; ++r) {
        const qint64 t = result.theirsRow[r];
        const qint64 m = result.mineRow[r];
        if (m < 0) {
            FUZZ_CHECK(t > lastAdded, "theirs' added row %lld after %lld", t, lastAdded);
            lastAdded = t;
        }
        if (t >= 0)
            continue;
        qint64 before = m - 1;
        while (before >= 0 && resultOfMine[size_t(before)] < 0)
            --before;
        FUZZ_CHECK(before < 0 ? r == 0 : result.mineRow[r - 1] == before,
                   "mine's row %lld at %zu, not after mine's row %lld", m, r, before);
    }
}

// What each side truly did, as far as the alignment lets the merge see it.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void checkAgainstTruth(const Case &c, const MergeVector<qint64> &aligned,
                       const MergeResult &result) {
    const auto baseRows = size_t(c.base.size());
    const MergeVector<qint64> mineOf = inverse(c.mineOrigin, baseRows);
    MergeVector<qint64> resultOfMine(c.mineOrigin.size(), -1);
    MergeVector<qint64> resultOfTheirs(c.theirsTruth.size(), -1);
    for (size_t r = 0; r < result.mineRow.size(); ++r) {
        if (result.mineRow[r] >= 0)
            resultOfMine[size_t(result.mineRow[r])] = qint64(r);
        if (result.theirsRow[r] >= 0)
            resultOfTheirs[size_t(result.theirsRow[r])] = qint64(r);
    }
    const auto cellOf = [&](qint64 r, int k) { return result.cells[size_t(r) * c.width + k]; };

    // Every cell mine changed and every row mine added is in the result, conflict or not.
    for (size_t m = 0; m < c.mineOrigin.size(); ++m) {
        const qint64 o = c.mineOrigin[m];
        const qint64 r = resultOfMine[m];
        for (int k = 0; k < c.width; ++k) {
            if (o >= 0 && c.mine.row(qint64(m))[k] == c.base.row(o)[k])
                continue;
            FUZZ_CHECK(r >= 0 && cellOf(r, k) == c.mine.row(qint64(m))[k],
                       "mine's row %zu cell %d lost", m, k);
        }
    }
    // Where the alignment found theirs' true row: every cell theirs changed that mine did not
    // touch is in the result without a conflict, every row theirs added is there, every row
    // theirs kept as it was and mine deleted is gone.
    for (size_t t = 0; t < c.theirsTruth.size(); ++t) {
        const qint64 o = c.theirsTruth[t];
        if (aligned[t] != o)
            continue;
        const qint64 r = resultOfTheirs[t];
        if (o < 0) {
            FUZZ_CHECK(r >= 0, "theirs' added row %zu lost", t);
            continue;
        }
        const qint64 m = mineOf[size_t(o)];
        if (m < 0) {
            FUZZ_CHECK(r < 0, "theirs' row %zu kept though mine deleted it", t);
            continue;
        }
        FUZZ_CHECK(r >= 0, "theirs' row %zu lost though neither deleted it", t);
        for (int k = 0; k < c.width; ++k) {
            const quint32 b = c.base.row(o)[k];
            const quint32 th = c.theirs.row(qint64(t))[k];
            if (th == b || c.mine.row(m)[k] != b)
                continue;
            FUZZ_CHECK(cellOf(r, k) == th, "theirs' row %zu cell %d lost", t, k);
            for (const MergeConflict &conflict : result.conflicts)
                FUZZ_CHECK(conflict.kind != MergeConflict::Kind::Cell || conflict.row != r ||
                               conflict.cell != k,
                           "conflict on theirs' row %zu cell %d, which mine did not touch", t, k);
        }
    }
    // A row theirs deleted and mine left as it was is gone, unless the alignment took another
    // row of theirs for it.
    const MergeVector<qint64> theirsTrueOf = inverse(c.theirsTruth, baseRows);
    MergeVector<qint64> alignedOf(baseRows, -1);
    for (size_t t = 0; t < aligned.size(); ++t) {
        if (aligned[t] >= 0)
            alignedOf[size_t(aligned[t])] = qint64(t);
    }
    for (size_t o = 0; o < baseRows; ++o) {
        const qint64 m = mineOf[o];
        if (theirsTrueOf[o] >= 0 || m < 0 || !sameRow(c.mine, m, c.base, qint64(o)) ||
            alignedOf[o] >= 0)
            continue;
        FUZZ_CHECK(resultOfMine[size_t(m)] < 0, "base row %zu kept though theirs deleted it", o);
    }
}

// The result of a side that changed nothing is the other side, exactly.
void checkIdentities(const Case &c, const MergeVector<qint64> &aligned, const MergeResult &result) {
    const auto baseRows = size_t(c.base.size());
    if (c.theirs.cells == c.base.cells) {
        FUZZ_CHECK(isIdentity(aligned, baseRows), "theirs as base, aligned otherwise");
        FUZZ_CHECK(result.cells == c.mine.cells && isIdentity(result.mineRow, c.mineOrigin.size()),
                   "theirs as base: the result is not mine");
        FUZZ_CHECK(result.theirsRow == c.mineOrigin && result.conflicts.empty(),
                   "theirs as base: rows of theirs or conflicts");
    }
    if (c.mine.cells == c.base.cells && isIdentity(c.mineOrigin, baseRows)) {
        FUZZ_CHECK(result.cells == c.theirs.cells &&
                       isIdentity(result.theirsRow, c.theirsTruth.size()) &&
                       result.conflicts.empty(),
                   "mine as base: the result is not theirs");
    }
    // Theirs changed cells only, into rows base has nowhere, each keeping a cell of the row it
    // was (a row with every cell changed is another row): the rows are theirs' own.
    if (isIdentity(c.theirsTruth, baseRows)) {
        bool changesAreNew = true;
        for (qint64 t = 0; changesAreNew && t < c.theirs.size(); ++t) {
            if (sameRow(c.theirs, t, c.base, t))
                continue;
            changesAreNew = sharesACell(c.theirs, t, c.base, t);
            for (qint64 b = 0; changesAreNew && b < c.base.size(); ++b)
                changesAreNew = !sameRow(c.theirs, t, c.base, b);
        }
        if (changesAreNew)
            FUZZ_CHECK(isIdentity(aligned, baseRows),
                       "theirs changed cells only, aligned otherwise");
    }
    // Where mine moved nothing, the rows theirs has keep theirs' order.
    MergeVector<qint64> kept;
    std::copy_if(c.mineOrigin.begin(), c.mineOrigin.end(), std::back_inserter(kept),
                 [](qint64 o) { return o >= 0; });
    if (std::is_sorted(kept.begin(), kept.end())) {
        qint64 last = -1;
        for (const qint64 t : result.theirsRow) {
            if (t < 0)
                continue;
            FUZZ_CHECK(t > last, "mine moved nothing, theirs' row %lld after %lld", t, last);
            last = t;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Choices choices(data, size);
    const int width = 1 + int(choices.below(8));
    const quint32 values = 1 + quint32(choices.below(4));
    const size_t rowCount = choices.below(4) == 0 ? choices.below(300) : choices.below(40);
    std::vector<Row> base;
    for (size_t b = 0; b < rowCount; ++b) {
        Row row{qint64(b), {}};
        for (int k = 0; k < width; ++k)
            row.cells.push_back(quint32(choices.below(values)));
        base.push_back(row);
    }
    std::vector<Row> mine = base;
    std::vector<Row> theirs = base;
    change(mine, choices, width, values, base);
    change(theirs, choices, width, values, base);

    const Case c{width,           tableOf(base, width),   tableOf(mine, width),
                 originsOf(mine), tableOf(theirs, width), originsOf(theirs)};
    const MergeVector<qint64> aligned = alignRows(c.base, c.theirs);
    const MergeResult result = mergeRows(c.base, c.mine, c.mineOrigin, c.theirs);
    checkAgainstAlignment(c, aligned, result);
    checkAgainstTruth(c, aligned, result);
    checkIdentities(c, aligned, result);
    return 0;
}
