#include "merge/row_merge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

using Pos = qsizetype;

void appendCells(MergeVector<quint32> &cells, const quint32 *row, int width) {
    const size_t at = cells.size();
    cells.resize(at + size_t(width));
    quint32 *to = cells.data() + at;
    for (int c = 0; c < width; ++c)
        to[c] = row[c];
}

// Which keys, taken in order, make a longest strictly increasing run; negative keys take no
// part. Patience sorting, n log n, and one pass where the keys already increase.
template <typename Key> MergeVector<quint8> longestIncreasing(const MergeVector<Key> &keys) {
    MergeVector<quint8> on(keys.size(), 0);
    Key last = -1;
    bool increasing = true;
    for (const Key key : keys) {
        if (key < 0)
            continue;
        increasing = increasing && key > last;
        last = key;
    }
    if (increasing) {
        for (size_t i = 0; i < keys.size(); ++i)
            on[i] = keys[i] >= 0 ? 1 : 0;
        return on;
    }
    MergeVector<size_t> tails;
    // Rows that mostly keep their order make the run nearly as long as the rows.
    tails.reserve(keys.size());
    MergeVector<qint64> previous(keys.size(), -1);
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key key = keys[i];
        if (key < 0)
            continue;
        const auto slot =
            tails.empty() || keys[tails.back()] < key
                ? tails.end()
                : std::lower_bound(tails.begin(), tails.end(), key,
                                   [&keys](size_t tail, Key value) { return keys[tail] < value; });
        previous[i] = slot == tails.begin() ? -1 : qint64(*(slot - 1));
        if (slot == tails.end())
            tails.push_back(i);
        else
            *slot = i;
    }
    for (qint64 i = tails.empty() ? -1 : qint64(tails.back()); i >= 0; i = previous[size_t(i)])
        on[size_t(i)] = 1;
    return on;
}

// Walks theirs' rows in order, each followed by the rows of mine that follow it in mine.
class Merger {
public:
    Merger(MergeRowsView base, MergeRowsView mine, const MergeVector<qint64> &mineOrigin,
           MergeRowsView theirs, MergeVector<qint64> theirsOrigin)
        : _width(base.width), _base(base), _mine(mine), _theirs(theirs),
          _theirsOrigin(std::move(theirsOrigin)), _theirsOf(size_t(base.size()), -1),
          _mineOf(size_t(base.size()), -1), _origin(size_t(mine.size()), -1) {
        for (size_t t = 0; t < _theirsOrigin.size(); ++t) {
            if (_theirsOrigin[t] >= 0)
                _theirsOf[size_t(_theirsOrigin[t])] = qint32(t);
        }
        // A base row named twice is one row and a copy mine added.
        for (size_t m = 0; m < _origin.size() && m < mineOrigin.size(); ++m) {
            const qint64 o = mineOrigin[m];
            if (o >= 0 && o < base.size() && _mineOf[size_t(o)] < 0) {
                _mineOf[size_t(o)] = qint32(m);
                _origin[m] = qint32(o);
            }
        }
        placeMine();
    }

    MergeResult run() {
        addFollowersOf(-1);
        for (Pos t = 0; t < _theirs.size(); ++t) {
            const qint64 o = _theirsOrigin[size_t(t)];
            if (o < 0) {
                addRow(t, -1, _theirs.row(t));
                continue;
            }
            const qint64 m = _mineOf[size_t(o)];
            if (m < 0) {
                if (!unchanged(_theirs.row(t), o))
                    _result.conflicts.push_back(
                        {MergeConflict::Kind::DeletedRowEditedByTheirs, t, -1, 0});
                continue;
            }
            if (_place[size_t(m)] != FollowsTheirs)
                continue;
            addMerged(m, t, o);
            addFollowersOf(m);
        }
        return std::move(_result);
    }

private:
    enum Place : quint8 { FollowsTheirs, FollowsMine, Gone };

    bool unchanged(const quint32 *row, Pos o) const { return sameCells(row, _base.row(o), _width); }

    // Mine's moves are its rows off a longest run that keeps base's order. A row that stands
    // still in mine takes theirs' place; the others follow the row before them in mine, and a
    // row theirs deleted goes with it unless mine changed it.
    void placeMine() {
        const MergeVector<quint8> still = longestIncreasing(_origin);
        _place.assign(_origin.size(), FollowsMine);
        size_t following = 0;
        for (size_t m = 0; m < _origin.size(); ++m) {
            const qint32 o = _origin[m];
            if (o >= 0 && _theirsOf[size_t(o)] < 0)
                _place[m] = unchanged(_mine.row(Pos(m)), o) ? Gone : FollowsMine;
            else if (o >= 0 && still[m])
                _place[m] = FollowsTheirs;
            following += _place[m] == FollowsMine ? 1 : 0;
        }
        const size_t rows = size_t(_theirs.size()) + following;
        _result.theirsRow.reserve(rows);
        _result.mineRow.reserve(rows);
        _result.cells.reserve(rows * size_t(std::max(_width, 0)));
    }

    void addRow(qint64 t, qint64 m, const quint32 *cells) {
        _result.theirsRow.push_back(t);
        _result.mineRow.push_back(m);
        appendCells(_result.cells, cells, _width);
    }

    // A cell takes the side that changed it, mine's where both did, differently.
    void addMerged(Pos m, Pos t, Pos o) {
        const quint32 *mine = _mine.row(m);
        const quint32 *theirs = _theirs.row(t);
        if (unchanged(mine, o)) {
            addRow(t, m, theirs);
            return;
        }
        const auto row = qint64(_result.mineRow.size());
        addRow(t, m, mine);
        const quint32 *base = _base.row(o);
        quint32 *cells = _result.cells.data() + _result.cells.size() - size_t(_width);
        for (int c = 0; c < _width; ++c) {
            if (mine[c] == base[c])
                cells[c] = theirs[c];
            else if (theirs[c] != base[c] && theirs[c] != mine[c])
                _result.conflicts.push_back({MergeConflict::Kind::Cell, row, c, theirs[c]});
        }
    }

    void addMineAlone(Pos m) {
        const qint32 o = _origin[size_t(m)];
        if (o >= 0 && _theirsOf[size_t(o)] >= 0) {
            addMerged(m, _theirsOf[size_t(o)], o);
            return;
        }
        if (o >= 0)
            _result.conflicts.push_back({MergeConflict::Kind::EditedRowDeletedByTheirs,
                                         qint64(_result.mineRow.size()), -1, 0});
        addRow(-1, m, _mine.row(m));
    }

    // The rows after mine's row m, up to mine's next row that takes theirs' place.
    void addFollowersOf(Pos m) {
        for (auto k = size_t(m + 1); k < _place.size() && _place[k] != FollowsTheirs; ++k) {
            if (_place[k] == FollowsMine)
                addMineAlone(Pos(k));
        }
    }

    int _width;
    MergeRowsView _base;
    MergeRowsView _mine;
    MergeRowsView _theirs;
    MergeVector<qint64> _theirsOrigin;
    // Rows of the three, four bytes each: a row count stays below 2^31.
    MergeVector<qint32> _theirsOf;
    MergeVector<qint32> _mineOf;
    MergeVector<qint32> _origin;
    MergeVector<quint8> _place;
    MergeResult _result;
};

} // namespace

namespace {

bool isIdentity(const MergeVector<qint64> &origin, Pos rows) {
    if (Pos(origin.size()) != rows)
        return false;
    for (size_t row = 0; row < origin.size(); ++row) {
        if (origin[row] != qint64(row))
            return false;
    }
    return true;
}

// Where both sides keep the base's rows in their order, as most merges find them, the rows are
// merged row for row: theirs' cells, with mine's where mine changed them.
MergeResult mergeRowForRow(MergeRowsView base, MergeRowsView mine, MergeRowsView theirs) {
    const int width = base.width;
    MergeResult result;
    result.theirsRow.resize(size_t(base.size()));
    std::iota(result.theirsRow.begin(), result.theirsRow.end(), qint64(0));
    result.mineRow = result.theirsRow;
    result.cells.assign(theirs.cells, theirs.cells + theirs.size() * width);
    for (Pos row = 0; row < base.size(); ++row) {
        const quint32 *mineCells = mine.row(row);
        const quint32 *baseCells = base.row(row);
        if (sameCells(mineCells, baseCells, width))
            continue;
        quint32 *cells = result.cells.data() + row * width;
        for (int c = 0; c < width; ++c) {
            if (mineCells[c] == baseCells[c])
                continue;
            if (cells[c] != baseCells[c] && cells[c] != mineCells[c])
                result.conflicts.push_back({MergeConflict::Kind::Cell, row, c, cells[c]});
            cells[c] = mineCells[c];
        }
    }
    return result;
}

} // namespace

MergeVector<quint8> longestOrderedRun(const MergeVector<qint64> &keys) {
    return longestIncreasing(keys);
}

MergeResult mergeRows(MergeRowsView base, MergeRowsView mine, const MergeVector<qint64> &mineOrigin,
                      MergeRowsView theirs) {
    Q_ASSERT(base.width == mine.width && base.width == theirs.width);
    Q_ASSERT(qsizetype(mineOrigin.size()) == mine.size());
    Q_ASSERT(mine.size() < (qsizetype(1) << 31));
    MergeVector<qint64> theirsOrigin = alignRows(base, theirs);
    if (isIdentity(theirsOrigin, base.size()) && isIdentity(mineOrigin, base.size()))
        return mergeRowForRow(base, mine, theirs);
    return Merger(base, mine, mineOrigin, theirs, std::move(theirsOrigin)).run();
}
