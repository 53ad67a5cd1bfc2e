#include "merge/row_alignment.h"

#include "merge/sequence_diff.h"

#include <algorithm>
#include <utility>

namespace {

using Pos = qsizetype;

// Cells taken two by two, each with a key of its column added, and the two multiplied (the NH
// hash: a product of different rows rarely agrees, and the products go on side by side), then
// mixed.
quint64 rowHash(const quint32 *row, int width) {
    static constexpr quint32 keys[16] = {
        0x52e6b438U, 0xf2a74de4U, 0x269e0d37U, 0x6513270eU, 0xa6a3a450U, 0x0c5c7fd0U,
        0x128b2f33U, 0xd23f0824U, 0x892f902bU, 0x1818e811U, 0x5d9dc9f8U, 0x9531985dU,
        0x0ed90475U, 0xe8e25d94U, 0x81e74ef5U, 0x36f675ccU,
    };
    const auto keyed = [row](int c) {
        return quint64(quint32(row[c] + keys[c & 15] + quint32(c >> 4) * 0x9e3779b9U));
    };
    quint64 h = quint64(width) * 0x9e3779b97f4a7c15ULL;
    int c = 0;
    for (; c + 2 <= width; c += 2)
        h += keyed(c) * keyed(c + 1);
    if (c < width)
        h += keyed(c) * 0xc2b2ae3d27d4eb4fULL;
    h ^= h >> 32U;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32U;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32U;
    return h;
}

MergeVector<quint64> hashesOf(const MergeRowsView &rows) {
    MergeVector<quint64> hashes(size_t(rows.size()));
    for (Pos r = 0; r < rows.size(); ++r)
        hashes[size_t(r)] = rowHash(rows.row(r), rows.width);
    return hashes;
}

// Which hashes a set may hold, by a bit for the top bits of each (a megabyte of bits).
class HashFilter {
public:
    void add(quint64 hash) { _words[word(hash)] |= bit(hash); }
    bool mayHold(quint64 hash) const { return (_words[word(hash)] & bit(hash)) != 0; }

private:
    static constexpr unsigned bits = 23;
    static size_t word(quint64 hash) { return size_t(hash >> (64U - bits + 6U)); }
    static quint64 bit(quint64 hash) { return quint64(1) << ((hash >> (64U - bits)) & 63U); }
    MergeVector<quint64> _words = MergeVector<quint64>(size_t(1) << (bits - 6U));
};

// A block of the diff: rows b0 to b1 of base against rows t0 to t1 of theirs.
struct Block {
    Pos b0, b1, t0, t1;
};

// Up to this many pairs of rows, a block is weighed whole; past it, within a band around its
// diagonal that holds about this many, or a few per row where the rows are more.
constexpr Pos wholeBlockPairs = Pos(1) << 16;
constexpr Pos bandPairsPerRow = 2;

// Rows of ids of one space: equal ids are equal cells.
class IdRows {
public:
    IdRows(const MergeRowsView &base, const MergeRowsView &theirs)
        : _base(base), _theirs(theirs), _baseHashes(hashesOf(base)),
          _theirsHashes(hashesOf(theirs)) {}
    int width() const { return _base.width; }
    Pos baseRows() const { return _base.size(); }
    Pos theirsRows() const { return _theirs.size(); }
    const quint64 *baseHashes() const { return _baseHashes.data(); }
    const quint64 *theirsHashes() const { return _theirsHashes.data(); }
    bool sameRow(Pos b, Pos t) const {
        return sameCells(_base.row(b), _theirs.row(t), _base.width);
    }
    int equalCells(Pos b, Pos t) const {
        const quint32 *was = _base.row(b);
        const quint32 *is = _theirs.row(t);
        int equal = 0;
        for (int c = 0; c < _base.width; ++c)
            equal += was[c] == is[c] ? 1 : 0;
        return equal;
    }

private:
    MergeRowsView _base;
    MergeRowsView _theirs;
    MergeVector<quint64> _baseHashes;
    MergeVector<quint64> _theirsHashes;
};

// Rows the caller compares, with a hash of each.
class GivenRows {
public:
    explicit GivenRows(const RowsToAlign &rows) : _rows(rows) {}
    int width() const { return _rows.width; }
    Pos baseRows() const { return _rows.baseRows; }
    Pos theirsRows() const { return _rows.theirsRows; }
    const quint64 *baseHashes() const { return _rows.baseHashes; }
    const quint64 *theirsHashes() const { return _rows.theirsHashes; }
    bool sameRow(Pos b, Pos t) const { return _rows.sameRow(b, t); }
    int equalCells(Pos b, Pos t) const { return _rows.equalCells(b, t); }

private:
    const RowsToAlign &_rows;
};

template <typename Rows> class Alignment {
public:
    explicit Alignment(const Rows &rows)
        : _width(rows.width()), _rows(rows), _baseRows(rows.baseRows()),
          _theirsRows(rows.theirsRows()), _origin(size_t(_theirsRows), -1),
          _basePaired(size_t(_baseRows), 0) {}

    MergeVector<qint64> run() {
        std::vector<CommonRun> runs =
            diffSequences(_rows.baseHashes(), _baseRows, _rows.theirsHashes(), _theirsRows,
                          [this](qsizetype b, qsizetype t) { return same(b, t); });
        balanceBlocks(runs);
        for (const CommonRun &run : runs) {
            for (Pos k = 0; k < run.length; ++k)
                pair(run.first + k, run.second + k);
        }
        recogniseMoves();
        // The blocks between the runs, the first before the first run, the last after the last.
        Pos b = 0;
        Pos t = 0;
        for (const CommonRun &run : runs) {
            pairAlike({b, run.first, t, run.second});
            b = run.first + run.length;
            t = run.second + run.length;
        }
        pairAlike({b, _baseRows, t, _theirsRows});
        return std::move(_origin);
    }

private:
    bool same(Pos b, Pos t) const { return _rows.sameRow(b, t); }
    int equalCells(Pos b, Pos t) const { return _rows.equalCells(b, t); }
    // Rows that share at least half their cells may pair, weighed by the cells they share.
    qint64 weight(Pos b, Pos t) const {
        const int equal = equalCells(b, t);
        if (equal == 0 || 2 * equal < _width)
            return 0;
        // Each cell more counts four times as much, so that rows that share more pair before
        // more rows that share less: in a file whose rows share most values, a row with a cell
        // changed pairs with its own rather than every row with the next.
        return qint64(1) << std::min(2 * (equal - (_width + 1) / 2), 40);
    }
    // Base rows deleted in one block and theirs' rows added in another, with equal rows
    // between, could as well stand together: the diff keeps one of many shortest scripts, and
    // in a run of equal rows it may delete rows far from where the changed rows stood. Such
    // deleted rows move across the runs of equal rows between, towards the blocks that have
    // rows of theirs left, so that the rows changed in place pair there. One sweep each way,
    // each run tried once a sweep: linear in the rows.
    void balanceBlocks(std::vector<CommonRun> &runs) const {
        // How many more base rows than theirs' rows the block before run k holds.
        std::vector<Pos> surplus(runs.size() + 1);
        for (size_t k = 0; k <= runs.size(); ++k) {
            const Pos b0 = k == 0 ? 0 : runs[k - 1].first + runs[k - 1].length;
            const Pos t0 = k == 0 ? 0 : runs[k - 1].second + runs[k - 1].length;
            const Pos b1 = k == runs.size() ? _baseRows : runs[k].first;
            const Pos t1 = k == runs.size() ? _theirsRows : runs[k].second;
            surplus[k] = (b1 - b0) - (t1 - t0);
        }
        // Backwards: rows left over after run k go before it while the blocks before it lack
        // rows of base.
        Pos before = 0;
        std::vector<Pos> upTo(runs.size());
        for (size_t k = 0; k < runs.size(); ++k) {
            before += surplus[k];
            upTo[k] = before;
        }
        for (size_t k = runs.size(); k-- > 0;) {
            const Pos by =
                moveAcross(runs[k], std::max<Pos>(0, std::min(surplus[k + 1], -upTo[k])));
            runs[k].first += by;
            surplus[k] += by;
            surplus[k + 1] -= by;
        }
        // Forwards: rows left over before run k go after it while the blocks after it lack them.
        Pos after = 0;
        std::vector<Pos> from(runs.size() + 1, 0);
        for (size_t k = runs.size(); k > 0; --k) {
            after += surplus[k];
            from[k] = after;
        }
        for (size_t k = 0; k < runs.size(); ++k) {
            const Pos by =
                moveAcross(runs[k], -std::max<Pos>(0, std::min(surplus[k], -from[k + 1])));
            runs[k].first += by;
            surplus[k] += by;
            surplus[k + 1] -= by;
        }
    }
    // Whether a run, its base rows moved by `by`, still pairs equal rows.
    bool pairsMoved(const CommonRun &run, Pos by) const {
        for (Pos q = 0; q < run.length; ++q) {
            if (!same(run.first + by + q, run.second + q))
                return false;
        }
        return true;
    }
    // How far a run's base rows move towards `wanted` (positive: the rows after it come into
    // it): all the way, or one row, where the rows it pairs stay equal; else not at all.
    Pos moveAcross(const CommonRun &run, Pos wanted) const {
        if (wanted == 0 || pairsMoved(run, wanted))
            return wanted;
        const Pos one = wanted > 0 ? 1 : -1;
        return pairsMoved(run, one) ? one : 0;
    }
    void pair(Pos b, Pos t) {
        _origin[size_t(t)] = b;
        _basePaired[size_t(b)] = 1;
    }

    // A base row left over whose content equals a theirs row left over is that row, moved:
    // equal contents pair in order.
    void recogniseMoves() {
        const quint64 *baseHashes = _rows.baseHashes();
        const quint64 *theirsHashes = _rows.theirsHashes();
        // Most rows left over in a file much rewritten have no equal on the other side: a bit
        // for the top bits of each hash left on a side sets them aside before any search.
        HashFilter theirsLeft;
        for (Pos t = 0; t < _theirsRows; ++t) {
            if (_origin[size_t(t)] < 0)
                theirsLeft.add(theirsHashes[t]);
        }
        HashFilter baseFilter;
        MergeVector<std::pair<quint64, Pos>> baseLeft;
        for (Pos b = 0; b < _baseRows; ++b) {
            if (!_basePaired[size_t(b)] && theirsLeft.mayHold(baseHashes[b])) {
                baseLeft.emplace_back(baseHashes[b], b);
                baseFilter.add(baseHashes[b]);
            }
        }
        if (baseLeft.empty())
            return;
        // By hash, then position: rows of one content stand together, in order.
        std::sort(baseLeft.begin(), baseLeft.end());
        // Per group of one hash, at its first entry: the first not yet taken.
        MergeVector<size_t> next(baseLeft.size());
        for (size_t i = 0; i < next.size(); ++i)
            next[i] = i;
        for (Pos t = 0; t < _theirsRows; ++t) {
            if (_origin[size_t(t)] >= 0 || !baseFilter.mayHold(theirsHashes[t]))
                continue;
            const quint64 hash = theirsHashes[t];
            const auto first =
                std::lower_bound(baseLeft.begin(), baseLeft.end(), std::make_pair(hash, Pos(0)));
            const auto group = size_t(first - baseLeft.begin());
            if (group == baseLeft.size() || first->first != hash)
                continue;
            // Rows of one hash are one content but where hashes collide: the first free one of
            // the same content is taken.
            size_t &from = next[group];
            while (from < baseLeft.size() && baseLeft[from].first == hash &&
                   _basePaired[size_t(baseLeft[from].second)])
                ++from;
            for (size_t at = from; at < baseLeft.size() && baseLeft[at].first == hash; ++at) {
                const Pos b = baseLeft[at].second;
                if (!_basePaired[size_t(b)] && same(b, t)) {
                    pair(b, t);
                    break;
                }
            }
        }
    }

    // Which rows of theirs row i of a block's base rows is weighed against: those within
    // `band` of the place i takes on the block's diagonal.
    struct Band {
        Pos rows;
        Pos columns;
        Pos band;
        Pos low(Pos i) const { return std::max<Pos>(0, i * columns / rows - band); }
        Pos high(Pos i) const { return std::min(columns, (i * columns + rows - 1) / rows + band); }
    };

    // The rows of a block not paired yet pair by the cells they share: the pairs in order with
    // the most cells in all, within a band around the block's diagonal (all of the block where
    // it has few rows).
    void pairAlike(const Block &block) {
        _left.clear();
        _right.clear();
        for (Pos b = block.b0; b < block.b1; ++b) {
            if (!_basePaired[size_t(b)])
                _left.push_back(b);
        }
        for (Pos t = block.t0; t < block.t1; ++t) {
            if (_origin[size_t(t)] < 0)
                _right.push_back(t);
        }
        const auto rows = Pos(_left.size());
        const auto columns = Pos(_right.size());
        if (rows == 0 || columns == 0)
            return;
        Band band{rows, columns, columns};
        if (rows * columns > wholeBlockPairs) {
            const Pos longer = std::max(rows, columns);
            const Pos pairs = std::max(wholeBlockPairs, bandPairsPerRow * (rows + columns));
            // Wide enough that each row's columns meet the next row's.
            band.band = std::max(pairs / (2 * longer), (columns + rows - 1) / rows / 2 + 1);
        }
        weigh(band);
        takePairs(band);
    }

    // The best total per cell of the table, a row at a time, and at each cell the step that
    // gave it: 0 from above (base row i-1 unpaired), 1 from the left (theirs row j-1 unpaired),
    // 2 the pair of both.
    void weigh(const Band &band) {
        constexpr qint64 none = -1;
        _steps.clear();
        _rowStart.assign(size_t(band.rows) + 1, 0);
        _above.clear();
        Pos aboveLow = 0;
        for (Pos i = 0; i <= band.rows; ++i) {
            const Pos lo = band.low(i);
            const Pos hi = band.high(i);
            _current.assign(size_t(hi - lo + 1), none);
            _rowStart[size_t(i)] = Pos(_steps.size());
            const auto fromAbove = [&](Pos j) {
                return i > 0 && j >= aboveLow && j - aboveLow < Pos(_above.size())
                           ? _above[size_t(j - aboveLow)]
                           : none;
            };
            for (Pos j = lo; j <= hi; ++j) {
                qint64 best = i == 0 && j == 0 ? 0 : fromAbove(j);
                quint8 step = 0;
                const qint64 left = j > lo ? _current[size_t(j - 1 - lo)] : none;
                if (left > best) {
                    best = left;
                    step = 1;
                }
                const qint64 diagonal = j > 0 ? fromAbove(j - 1) : none;
                const qint64 w =
                    diagonal == none ? 0 : weight(_left[size_t(i - 1)], _right[size_t(j - 1)]);
                if (w > 0 && diagonal + w >= best) {
                    best = diagonal + w;
                    step = 2;
                }
                _current[size_t(j - lo)] = best;
                _steps.push_back(step);
            }
            _above.swap(_current);
            aboveLow = lo;
        }
    }

    // The pairs of the best total, and between two of them (or a pair and the block's end) as
    // many rows left on each side: those stand in each other's place, the same rows rewritten,
    // where they share a cell at all.
    void takePairs(const Band &band) {
        _pairs.clear();
        for (Pos i = band.rows, j = band.columns; i > 0 || j > 0;) {
            const quint8 step = _steps[size_t(_rowStart[size_t(i)] + j - band.low(i))];
            if (step == 2)
                _pairs.emplace_back(i - 1, j - 1);
            i -= step == 1 ? 0 : 1;
            j -= step == 0 ? 0 : 1;
        }
        std::reverse(_pairs.begin(), _pairs.end());
        _pairs.emplace_back(band.rows, band.columns);
        Pos i = 0;
        Pos j = 0;
        for (const auto &[pi, pj] : _pairs) {
            if (pi - i == pj - j) {
                for (; i < pi; ++i, ++j) {
                    if (equalCells(_left[size_t(i)], _right[size_t(j)]) > 0)
                        pair(_left[size_t(i)], _right[size_t(j)]);
                }
            }
            if (pi < band.rows)
                pair(_left[size_t(pi)], _right[size_t(pj)]);
            i = pi + 1;
            j = pj + 1;
        }
    }

    int _width;
    const Rows &_rows;
    Pos _baseRows;
    Pos _theirsRows;
    MergeVector<qint64> _origin;
    MergeVector<quint8> _basePaired;
    MergeVector<Pos> _left;
    MergeVector<Pos> _right;
    MergeVector<quint8> _steps;
    MergeVector<Pos> _rowStart;
    MergeVector<std::pair<Pos, Pos>> _pairs;
    std::vector<qint64> _above;
    std::vector<qint64> _current;
};

} // namespace

MergeVector<qint64> alignRows(const MergeRowsView &base, const MergeRowsView &theirs) {
    Q_ASSERT(base.width == theirs.width);
    Q_ASSERT(base.size() < (qsizetype(1) << 31) && theirs.size() < (qsizetype(1) << 31));
    return Alignment<IdRows>(IdRows(base, theirs)).run();
}

MergeVector<qint64> alignRows(const RowsToAlign &rows) {
    Q_ASSERT(rows.baseRows < (qsizetype(1) << 31) && rows.theirsRows < (qsizetype(1) << 31));
    return Alignment<GivenRows>(GivenRows(rows)).run();
}
