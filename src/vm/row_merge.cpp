#include "vm/row_merge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

using Pos = qsizetype;

// Markers in the table of contents: a slot with no row yet, a content on more than one row.
constexpr quint32 noRow = 0xffffffffU;
constexpr quint32 manyRows = 0xfffffffeU;

// A gap of at most this many rows a side, with no row to anchor on, is paired by similarity.
constexpr Pos smallGap = 64;
// In a longer one the rows are walked side by side; past a difference the walk looks this many
// rows ahead on each side for the nearest place where this many equal rows follow, and where
// there is none it pairs rows by position, twice as many each time it looks in vain, and looks
// again.
constexpr Pos maxSkip = 16;
constexpr Pos syncRun = 4;
constexpr Pos firstStride = 4;
constexpr Pos lastStride = 256;

// Rows are short: compared and copied inline, two cells at a time, rather than by a call each.
bool sameCells(const quint32 *a, const quint32 *b, int width) {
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

void appendCells(MergeVector<quint32> &cells, const quint32 *row, int width) {
    const size_t at = cells.size();
    cells.resize(at + size_t(width));
    quint32 *to = cells.data() + at;
    for (int c = 0; c < width; ++c)
        to[c] = row[c];
}

// Cells taken two by two, each with a key of its column added, and the two multiplied (the NH
// hash: a product of different rows rarely agrees, and the products go on side by side), then
// mixed. A range is hashed each time it is read, a million rows at a time.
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

// Rows b0 to b1 of base against rows t0 to t1 of theirs.
struct Range {
    Pos b0, b1, t0, t1;
};

// Anchoring counts contents in a table per share of the rows (by the top bits of their hashes)
// small enough to stay in cache, rather than in one table as large as the file.
constexpr Pos rowsPerShare = 4096;

// Per content, by the low bits of its hash: its one row in base and in theirs, or that it is on
// several. A content of theirs alone takes no slot, since it cannot anchor. The table grows with
// the contents, so that rows repeated a million times take one slot.
class ContentCounts {
public:
    void reset() {
        _slots.assign(16, Slot{});
        _used = 0;
    }
    void addBase(quint32 key, quint32 row) {
        Slot &slot = find(key);
        if (slot.base != noRow) {
            slot.base = manyRows;
            return;
        }
        slot = Slot{key, row, noRow};
        if (++_used * 2 > _slots.size())
            grow();
    }
    void addTheirs(quint32 key, quint32 row) {
        Slot &slot = find(key);
        if (slot.base < manyRows)
            slot.theirs = slot.theirs == noRow ? row : manyRows;
    }
    template <typename Found> void forEachUnique(Found found) const {
        for (const Slot &slot : _slots) {
            if (slot.base < manyRows && slot.theirs < manyRows)
                found(slot.base, slot.theirs);
        }
    }

private:
    struct Slot {
        quint32 key = 0;
        quint32 base = noRow;   // the one base row with this content, or manyRows
        quint32 theirs = noRow; // the one theirs row with it, or manyRows
    };

    Slot &find(quint32 key) {
        const size_t mask = _slots.size() - 1;
        size_t at = key & mask;
        while (_slots[at].base != noRow && _slots[at].key != key)
            at = (at + 1) & mask;
        return _slots[at];
    }
    void grow() {
        _spare.assign(_slots.size() * 2, Slot{});
        _spare.swap(_slots);
        for (const Slot &slot : _spare) {
            if (slot.base != noRow)
                find(slot.key) = slot;
        }
    }

    MergeVector<Slot> _slots;
    MergeVector<Slot> _spare;
    size_t _used = 0;
};

// Theirs' rows against base's. The common ends are trimmed, the rows whose content is on one
// row of each side anchor in the longest run that keeps both orders (patience diff), and the
// gaps between anchors are aligned the same way. Gaps with nothing to anchor on wait until all
// are known: a content once on each side among all rows left over is one row moved; the rest of
// a small gap pairs row for row or by similarity, a long one by a walk that finds its way back
// onto runs of equal rows. Last, rows left over with equal contents pair as moved.
class Aligner {
    struct Entry {
        quint32 key; // the low bits of the row's hash
        quint32 row;
    };

public:
    Aligner(const MergeRowsView &base, const MergeRowsView &theirs)
        : _width(base.width), _base(base.cells), _theirs(theirs.cells), _baseRows(base.size()),
          _theirsRows(theirs.size()), _origin(size_t(_theirsRows), -1),
          _basePaired(size_t(_baseRows), 0) {}

    // Versions that mostly line up, as most are: both walked in step, and each difference a
    // short gap past which the rows agree again within maxSkip rows a side. Rows left in the
    // gaps pair first where their content is once on each side (moves), the rest of each gap
    // as in any other small gap, then equal contents left over as moves. Gives false, with
    // nothing to keep, where a difference finds no way back or the gaps are too many: the
    // whole diff takes over.
    bool runInStep(MergeVector<qint64> &origin) {
        // The common start and end first, as the whole diff trims them, so that both place a
        // difference alike.
        Range all{0, _baseRows, 0, _theirsRows};
        Pos b = 0;
        Pos t = 0;
        while (b < all.b1 && t < all.t1 && same(b, t))
            pair(b++, t++);
        while (all.b1 > b && all.t1 > t && same(all.b1 - 1, all.t1 - 1))
            pair(--all.b1, --all.t1);
        const Pos most = std::max<Pos>(16, std::max(_baseRows, _theirsRows) / 64);
        while (b < all.b1 && t < all.t1) {
            if (same(b, t)) {
                pair(b++, t++);
                continue;
            }
            if (Pos(_loose.size()) == most)
                return false;
            bool found = false;
            for (const auto &[skipBase, skipTheirs] : skipsFor((all.t1 - t) - (all.b1 - b))) {
                if (synced(b + skipBase, t + skipTheirs, all)) {
                    _loose.push_back({b, b + skipBase, t, t + skipTheirs});
                    b += skipBase;
                    t += skipTheirs;
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        // Rows added or deleted before the common end: one side of this gap is empty.
        if (b < all.b1 || t < all.t1)
            _loose.push_back({b, all.b1, t, all.t1});
        matchUniqueLeft();
        MergeVector<Range> stretches;
        for (const Range &range : _loose) {
            if (!inPlace(range))
                return false;
            splitAtPairs(range, stretches);
        }
        for (const Range &range : stretches) {
            if (!leftAlike(range))
                return false;
        }
        for (const Range &range : stretches)
            pairSmall(range);
        recogniseMoves();
        origin = std::move(_origin);
        return true;
    }

    // Whether no row of a gap with rows on both sides was found moved: rows reordered within
    // a stretch are the whole diff's to place. Rows of the gap paired with rows of the same gap
    // in order stayed where they were (unchanged rows between changes close together); the
    // gap is then the stretches between them.
    bool inPlace(const Range &range) const {
        if (range.b0 == range.b1 || range.t0 == range.t1)
            return true;
        Pos last = range.b0 - 1;
        for (Pos r = range.t0; r < range.t1; ++r) {
            const qint64 from = _origin[size_t(r)];
            if (from < 0)
                continue;
            if (from <= last || from >= range.b1)
                return false;
            last = Pos(from);
        }
        return true;
    }
    void splitAtPairs(const Range &range, MergeVector<Range> &into) const {
        Pos b = range.b0;
        Pos t = range.t0;
        for (Pos r = range.t0; r < range.t1; ++r) {
            const qint64 from = _origin[size_t(r)];
            if (from < 0 || range.b0 == range.b1)
                continue;
            if (b < from || t < r)
                into.push_back({b, Pos(from), t, r});
            b = Pos(from) + 1;
            t = r + 1;
        }
        if (b < range.b1 || t < range.t1)
            into.push_back({b, range.b1, t, range.t1});
    }

    // Whether the rows of a gap not paired yet, where each side has as many, are each like the
    // row at its place on the other side (at least half their cells equal), as rows changed in
    // cells are; a walk that fell back into step past rows unlike each other took a wrong way.
    bool leftAlike(const Range &range) const {
        Pos b = range.b0;
        Pos t = range.t0;
        Pos baseLeft = 0;
        Pos theirsLeft = 0;
        for (Pos r = range.b0; r < range.b1; ++r)
            baseLeft += _basePaired[size_t(r)] ? 0 : 1;
        for (Pos r = range.t0; r < range.t1; ++r)
            theirsLeft += _origin[size_t(r)] >= 0 ? 0 : 1;
        if (baseLeft != theirsLeft)
            return true;
        for (Pos k = 0; k < baseLeft; ++k, ++b, ++t) {
            while (_basePaired[size_t(b)])
                ++b;
            while (_origin[size_t(t)] >= 0)
                ++t;
            if (2 * equalCells(b, t) < _width)
                return false;
        }
        return true;
    }

    MergeVector<qint64> run() {
        // Every level of anchoring reads its whole range again; rows that become unique only in
        // ever smaller ranges could make that quadratic, so past this much reading the gaps are
        // paired without anchors.
        _budget = 8 * (_baseRows + _theirsRows) + 4096;
        MergeVector<Range> pending;
        addGap(pending, {0, _baseRows, 0, _theirsRows});
        while (!pending.empty()) {
            const Range range = pending.back();
            pending.pop_back();
            align(range, pending);
        }
        matchUniqueLeft();
        for (const Range &range : _loose) {
            if (range.b1 - range.b0 <= smallGap && range.t1 - range.t0 <= smallGap)
                pairSmall(range);
            else
                resynchronise(range);
        }
        recogniseMoves();
        return std::move(_origin);
    }

private:
    const quint32 *baseRow(Pos b) const { return _base + b * _width; }
    const quint32 *theirsRow(Pos t) const { return _theirs + t * _width; }
    bool same(Pos b, Pos t) const { return sameCells(baseRow(b), theirsRow(t), _width); }
    int equalCells(Pos b, Pos t) const {
        int equal = 0;
        for (int c = 0; c < _width; ++c)
            equal += baseRow(b)[c] == theirsRow(t)[c] ? 1 : 0;
        return equal;
    }
    void pair(Pos b, Pos t) {
        _origin[size_t(t)] = b;
        _basePaired[size_t(b)] = 1;
    }
    bool paired(Pos b, Pos t) const { return _basePaired[size_t(b)] || _origin[size_t(t)] >= 0; }
    static void addGap(MergeVector<Range> &pending, const Range &range) {
        if (range.b0 < range.b1 && range.t0 < range.t1)
            pending.push_back(range);
    }

    void align(Range range, MergeVector<Range> &pending) {
        while (range.b0 < range.b1 && range.t0 < range.t1 && same(range.b0, range.t0))
            pair(range.b0++, range.t0++);
        while (range.b0 < range.b1 && range.t0 < range.t1 && same(range.b1 - 1, range.t1 - 1))
            pair(--range.b1, --range.t1);
        if (range.b0 == range.b1 || range.t0 == range.t1)
            return;
        const Pos reading = range.b1 - range.b0 + range.t1 - range.t0;
        if (reading > 2 && reading <= _budget) {
            _budget -= reading;
            if (anchor(range, pending))
                return;
        }
        _loose.push_back(range);
    }

    // Sorts the rows of one side of a range by share, each with the low bits of its hash.
    void share(const quint32 *rows, Pos from, Pos to, int bits, MergeVector<Entry> &entries,
               MergeVector<size_t> &starts) const {
        const auto shareOf = [bits](quint64 hash) {
            return bits == 0 ? size_t(0) : size_t(hash >> unsigned(64 - bits));
        };
        starts.assign((size_t(1) << bits) + 1, 0);
        for (Pos r = from; r < to; ++r)
            ++starts[shareOf(rowHash(rows + r * _width, _width)) + 1];
        for (size_t k = 1; k < starts.size(); ++k)
            starts[k] += starts[k - 1];
        entries.resize(size_t(to - from));
        MergeVector<size_t> next(starts.begin(), starts.end() - 1);
        for (Pos r = from; r < to; ++r) {
            const quint64 hash = rowHash(rows + r * _width, _width);
            entries[next[shareOf(hash)]++] = Entry{quint32(hash), quint32(r)};
        }
    }

    // Pairs the longest run, in order on both sides, of rows whose content is on one row of
    // each side, and hands on the gaps between them.
    bool anchor(const Range &range, MergeVector<Range> &pending) {
        int bits = 0;
        while (bits < 16 && (rowsPerShare << bits) < range.b1 - range.b0)
            ++bits;
        share(_base, range.b0, range.b1, bits, _baseEntries, _baseStarts);
        share(_theirs, range.t0, range.t1, bits, _theirsEntries, _theirsStarts);
        _anchorOf.assign(size_t(range.t1 - range.t0), -1);
        for (size_t k = 0; k + 1 < _baseStarts.size(); ++k) {
            _counts.reset();
            for (size_t e = _baseStarts[k]; e < _baseStarts[k + 1]; ++e)
                _counts.addBase(_baseEntries[e].key, _baseEntries[e].row);
            for (size_t e = _theirsStarts[k]; e < _theirsStarts[k + 1]; ++e)
                _counts.addTheirs(_theirsEntries[e].key, _theirsEntries[e].row);
            _counts.forEachUnique(
                [&](quint32 b, quint32 t) { _anchorOf[size_t(Pos(t) - range.t0)] = qint32(b); });
        }
        const MergeVector<quint8> chain = longestIncreasing(_anchorOf);
        Pos b = range.b0;
        Pos t = range.t0;
        bool anchored = false;
        for (size_t at = 0; at < chain.size(); ++at) {
            const Pos anchorBase = _anchorOf[at];
            const Pos anchorTheirs = range.t0 + Pos(at);
            // Equal hashes of unequal rows leave the rows to the gap.
            if (!chain[at] || !same(anchorBase, anchorTheirs))
                continue;
            addGap(pending, {b, anchorBase, t, anchorTheirs});
            pair(anchorBase, anchorTheirs);
            b = anchorBase + 1;
            t = anchorTheirs + 1;
            anchored = true;
        }
        if (anchored)
            addGap(pending, {b, range.b1, t, range.t1});
        return anchored;
    }

    // Rows left on both sides whose content each side has once are one row moved from one gap
    // to another. They are found before the gaps pair their rows by position, which would take
    // them for other rows changed (a file sorted anew, blocks of rows swapped).
    void matchUniqueLeft() {
        if (_loose.empty())
            return;
        _counts.reset();
        for (Pos b = 0; b < _baseRows; ++b) {
            if (!_basePaired[size_t(b)])
                _counts.addBase(quint32(rowHash(baseRow(b), _width)), quint32(b));
        }
        for (Pos t = 0; t < _theirsRows; ++t) {
            if (_origin[size_t(t)] < 0)
                _counts.addTheirs(quint32(rowHash(theirsRow(t), _width)), quint32(t));
        }
        _counts.forEachUnique([this](quint32 b, quint32 t) {
            if (same(b, t))
                pair(b, t);
        });
    }

    // The rows of a gap not paired yet: sides of one length are the same rows with cells
    // changed; otherwise the most similar rows in order are.
    void pairSmall(const Range &range) {
        _leftBase.clear();
        _leftTheirs.clear();
        for (Pos b = range.b0; b < range.b1; ++b) {
            if (!_basePaired[size_t(b)])
                _leftBase.push_back(b);
        }
        for (Pos t = range.t0; t < range.t1; ++t) {
            if (_origin[size_t(t)] < 0)
                _leftTheirs.push_back(t);
        }
        const size_t baseRows = _leftBase.size();
        const size_t theirsRows = _leftTheirs.size();
        if (baseRows == 0 || theirsRows == 0)
            return;
        if (baseRows == theirsRows) {
            for (size_t i = 0; i < baseRows; ++i)
                pair(_leftBase[i], _leftTheirs[i]);
            return;
        }
        // Rows with at least half their cells equal may pair, weighed by the cells they share;
        // the pairs in order with the greatest weight are taken.
        const size_t columns = theirsRows + 1;
        MergeVector<int> weight(baseRows * theirsRows);
        MergeVector<int> best((baseRows + 1) * columns, 0);
        for (size_t i = 1; i <= baseRows; ++i) {
            for (size_t j = 1; j <= theirsRows; ++j) {
                const int equal = equalCells(_leftBase[i - 1], _leftTheirs[j - 1]);
                const int w = equal > 0 && 2 * equal >= _width ? equal : 0;
                weight[(i - 1) * theirsRows + j - 1] = w;
                int score = std::max(best[(i - 1) * columns + j], best[i * columns + j - 1]);
                if (w > 0)
                    score = std::max(score, best[(i - 1) * columns + j - 1] + w);
                best[i * columns + j] = score;
            }
        }
        for (size_t i = baseRows, j = theirsRows; i > 0 && j > 0;) {
            const int w = weight[(i - 1) * theirsRows + j - 1];
            const int score = best[i * columns + j];
            if (w > 0 && score == best[(i - 1) * columns + j - 1] + w) {
                pair(_leftBase[i - 1], _leftTheirs[j - 1]);
                --i;
                --j;
            } else if (score == best[(i - 1) * columns + j]) {
                --i;
            } else {
                --j;
            }
        }
    }

    // Whether syncRun equal rows follow from these rows, or the range ends on both sides
    // before a difference.
    bool synced(Pos b, Pos t, const Range &range) const {
        if (b > range.b1 || t > range.t1)
            return false;
        for (Pos k = 0; k < syncRun; ++k) {
            if (b + k == range.b1 || t + k == range.t1)
                return b + k == range.b1 && t + k == range.t1;
            if (!same(b + k, t + k))
                return false;
        }
        return true;
    }

    // The rows to skip on each side, cheapest first for a side that has `skew` more rows left
    // than the other: a skip costs its longer side (rows changed, then added or deleted), and
    // the skew it leaves costs as much again later.
    const MergeVector<std::pair<Pos, Pos>> &skipsFor(Pos skew) {
        skew = std::clamp(skew, -maxSkip, maxSkip);
        MergeVector<std::pair<Pos, Pos>> &skips = _skips[size_t(skew + maxSkip)];
        if (!skips.empty())
            return skips;
        for (Pos i = 0; i <= maxSkip; ++i) {
            for (Pos j = 0; j <= maxSkip; ++j) {
                if (i > 0 || j > 0)
                    skips.emplace_back(i, j);
            }
        }
        const auto cost = [skew](const std::pair<Pos, Pos> &skip) {
            const Pos longer = std::max(skip.first, skip.second);
            const Pos left = skew - (skip.second - skip.first);
            return std::array<Pos, 3>{longer + std::abs(left), longer,
                                      std::abs(skip.first - skip.second)};
        };
        std::stable_sort(skips.begin(), skips.end(),
                         [&cost](const auto &a, const auto &b) { return cost(a) < cost(b); });
        return skips;
    }

    // A long gap with nothing unique to anchor on: the rows repeat. Walks both sides, pairing
    // equal rows, and past a difference goes on from the nearest place they agree again. Rows
    // found moved are passed over.
    void resynchronise(const Range &range) {
        Pos b = range.b0;
        Pos t = range.t0;
        Pos stride = firstStride;
        while (true) {
            while (b < range.b1 && _basePaired[size_t(b)])
                ++b;
            while (t < range.t1 && _origin[size_t(t)] >= 0)
                ++t;
            if (b == range.b1 || t == range.t1)
                return;
            if (same(b, t)) {
                pair(b++, t++);
                continue;
            }
            bool found = false;
            for (const auto &[skipBase, skipTheirs] : skipsFor((range.t1 - t) - (range.b1 - b))) {
                if (synced(b + skipBase, t + skipTheirs, range)) {
                    pairSmall({b, b + skipBase, t, t + skipTheirs});
                    b += skipBase;
                    t += skipTheirs;
                    found = true;
                    break;
                }
            }
            if (found) {
                stride = firstStride;
                continue;
            }
            for (Pos k = 0; k < stride && b < range.b1 && t < range.t1; ++k) {
                if (!paired(b, t))
                    pair(b, t);
                ++b;
                ++t;
            }
            stride = std::min(2 * stride, lastStride);
        }
    }

    // A base row left over whose content equals a theirs row left over is that row, moved:
    // equal contents pair in order.
    void recogniseMoves() {
        MergeVector<Pos> theirsLeft;
        for (Pos t = 0; t < _theirsRows; ++t) {
            if (_origin[size_t(t)] < 0)
                theirsLeft.push_back(t);
        }
        MergeVector<std::pair<quint64, Pos>> baseLeft;
        for (Pos b = 0; b < _baseRows; ++b) {
            if (!_basePaired[size_t(b)])
                baseLeft.emplace_back(rowHash(baseRow(b), _width), b);
        }
        if (baseLeft.empty() || theirsLeft.empty())
            return;
        // By hash, then content, then position.
        const auto before = [this](quint64 hashA, const quint32 *a, quint64 hashB,
                                   const quint32 *b) {
            if (hashA != hashB)
                return hashA < hashB;
            return std::lexicographical_compare(a, a + _width, b, b + _width);
        };
        std::sort(baseLeft.begin(), baseLeft.end(), [&](const auto &x, const auto &y) {
            if (before(x.first, baseRow(x.second), y.first, baseRow(y.second)))
                return true;
            if (before(y.first, baseRow(y.second), x.first, baseRow(x.second)))
                return false;
            return x.second < y.second;
        });
        // Per group of equal contents, at its first entry: the next one not yet taken.
        MergeVector<size_t> next(baseLeft.size());
        for (size_t i = 0; i < next.size(); ++i)
            next[i] = i;
        for (const Pos t : theirsLeft) {
            const quint64 hash = rowHash(theirsRow(t), _width);
            const auto first = std::lower_bound(
                baseLeft.begin(), baseLeft.end(), hash, [&](const auto &entry, quint64 value) {
                    return before(entry.first, baseRow(entry.second), value, theirsRow(t));
                });
            const size_t group = size_t(first - baseLeft.begin());
            if (group == baseLeft.size())
                continue;
            size_t &taken = next[group];
            if (taken < baseLeft.size() && same(baseLeft[taken].second, t))
                pair(baseLeft[taken++].second, t);
        }
    }

    int _width;
    const quint32 *_base;
    const quint32 *_theirs;
    Pos _baseRows;
    Pos _theirsRows;
    MergeVector<qint64> _origin;
    MergeVector<quint8> _basePaired;
    Pos _budget = 0;
    // Gaps with no rows to anchor on, paired once every gap is known.
    MergeVector<Range> _loose;
    MergeVector<Pos> _leftBase;
    MergeVector<Pos> _leftTheirs;
    MergeVector<Entry> _baseEntries;
    MergeVector<Entry> _theirsEntries;
    MergeVector<size_t> _baseStarts;
    MergeVector<size_t> _theirsStarts;
    ContentCounts _counts;
    MergeVector<qint32> _anchorOf;
    std::array<MergeVector<std::pair<Pos, Pos>>, 2 * maxSkip + 1> _skips;
};

// Walks theirs' rows in order, each followed by the rows of mine that follow it in mine.
class Merger {
public:
    Merger(const MergeRows &base, const MergeRows &mine, const MergeVector<qint64> &mineOrigin,
           const MergeRows &theirs, MergeVector<qint64> theirsOrigin)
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
    const MergeRows &_base;
    const MergeRows &_mine;
    const MergeRows &_theirs;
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

// Most versions of a file differ in cells, not in rows. Where both have as many rows and only a
// few differ row for row, each still like the row it replaces (at least half its cells equal)
// and none the same as another that differs (a move or a swap), the rows pair by position: one
// pass over both, with no hashing of every row.
bool pairsByPosition(const MergeRowsView &base, const MergeRowsView &theirs) {
    if (base.size() != theirs.size())
        return false;
    const Pos rows = base.size();
    const int width = base.width;
    const Pos most = std::max<Pos>(16, rows / 64);
    std::vector<Pos> differing;
    for (Pos row = 0; row < rows; ++row) {
        if (sameCells(base.row(row), theirs.row(row), width))
            continue;
        if (Pos(differing.size()) == most)
            return false;
        differing.push_back(row);
    }
    std::vector<std::pair<quint64, Pos>> baseRows;
    baseRows.reserve(differing.size());
    for (const Pos row : differing) {
        const quint32 *was = base.row(row);
        const quint32 *is = theirs.row(row);
        int equal = 0;
        for (int cell = 0; cell < width; ++cell)
            equal += was[cell] == is[cell];
        if (2 * equal < width)
            return false;
        baseRows.emplace_back(rowHash(was, width), row);
    }
    std::sort(baseRows.begin(), baseRows.end());
    for (const Pos row : differing) {
        const quint64 hash = rowHash(theirs.row(row), width);
        auto found =
            std::lower_bound(baseRows.cbegin(), baseRows.cend(), std::make_pair(hash, Pos(0)));
        for (; found != baseRows.cend() && found->first == hash; ++found) {
            if (sameCells(base.row(found->second), theirs.row(row), width))
                return false;
        }
    }
    return true;
}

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
MergeResult mergeRowForRow(const MergeRows &base, const MergeRows &mine, const MergeRows &theirs) {
    const int width = base.width;
    MergeResult result;
    result.theirsRow.resize(size_t(base.size()));
    std::iota(result.theirsRow.begin(), result.theirsRow.end(), qint64(0));
    result.mineRow = result.theirsRow;
    result.cells = theirs.cells;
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

MergeVector<qint64> alignRows(const MergeRowsView &base, const MergeRowsView &theirs) {
    Q_ASSERT(base.width == theirs.width);
    Q_ASSERT(base.size() < (qsizetype(1) << 31) && theirs.size() < (qsizetype(1) << 31));
    if (pairsByPosition(base, theirs)) {
        MergeVector<qint64> origin(size_t(base.size()));
        for (size_t row = 0; row < origin.size(); ++row)
            origin[row] = qint64(row);
        return origin;
    }
    MergeVector<qint64> origin;
    if (Aligner(base, theirs).runInStep(origin))
        return origin;
    return Aligner(base, theirs).run();
}

MergeVector<quint8> longestOrderedRun(const MergeVector<qint64> &keys) {
    return longestIncreasing(keys);
}

MergeResult mergeRows(const MergeRows &base, const MergeRows &mine,
                      const MergeVector<qint64> &mineOrigin, const MergeRows &theirs) {
    Q_ASSERT(base.width == mine.width && base.width == theirs.width);
    Q_ASSERT(qsizetype(mineOrigin.size()) == mine.size());
    Q_ASSERT(mine.size() < (qsizetype(1) << 31));
    MergeVector<qint64> theirsOrigin = alignRows(base, theirs);
    if (isIdentity(theirsOrigin, base.size()) && isIdentity(mineOrigin, base.size()))
        return mergeRowForRow(base, mine, theirs);
    return Merger(base, mine, mineOrigin, theirs, std::move(theirsOrigin)).run();
}
