#include "merge/sequence_diff.h"

#include "platform/large_pages.h"

#include <algorithm>
#include <climits>
#include <future>
#include <thread>
#include <utility>

namespace {

template <typename T> using Buffer = std::vector<T, LargePageAllocator<T>>;

using Pos = qint32;

// The top bit of an entry's place tells the second sequence's elements from the first's.
constexpr quint32 secondBit = 0x80000000U;

// Entries are grouped by the top bits of their hashes into shares of about this many, so that
// each share's table stays in cache rather than one table as large as both sequences.
constexpr qsizetype entriesPerShare = 2048;

struct Entry {
    // The hash in two halves, so that an entry takes 12 bytes rather than 16.
    quint32 low;
    quint32 high;
    quint32 at;
    quint64 hash() const { return (quint64(high) << 32U) | low; }
};

// Marks every element whose hash some element of the other sequence has (1), leaving the others
// 0: those are inserted or deleted whatever the script, and the search need not see them.
void markShared(const quint64 *first, Pos firstSize, const quint64 *second, Pos secondSize,
                Buffer<quint8> &firstShared, Buffer<quint8> &secondShared) {
    firstShared.assign(size_t(firstSize), 0);
    secondShared.assign(size_t(secondSize), 0);
    if (firstSize == 0 || secondSize == 0)
        return;
    const qsizetype total = qsizetype(firstSize) + secondSize;
    int bits = 0;
    while (bits < 16 && (total >> bits) > entriesPerShare)
        ++bits;
    const auto shareOf = [bits](quint64 hash) {
        return bits == 0 ? size_t(0) : size_t(hash >> unsigned(64 - bits));
    };
    Buffer<size_t> starts((size_t(1) << bits) + 1, 0);
    for (Pos i = 0; i < firstSize; ++i)
        ++starts[shareOf(first[i]) + 1];
    for (Pos j = 0; j < secondSize; ++j)
        ++starts[shareOf(second[j]) + 1];
    for (size_t s = 1; s < starts.size(); ++s)
        starts[s] += starts[s - 1];
    Buffer<Entry> entries(static_cast<size_t>(total));
    {
        Buffer<size_t> next(starts.begin(), starts.end() - 1);
        for (Pos i = 0; i < firstSize; ++i)
            entries[next[shareOf(first[i])]++] = {quint32(first[i]), quint32(first[i] >> 32U),
                                                  quint32(i)};
        for (Pos j = 0; j < secondSize; ++j)
            entries[next[shareOf(second[j])]++] = {quint32(second[j]), quint32(second[j] >> 32U),
                                                   quint32(j) | secondBit};
    }
    // Per hash of a share: which sequences hold it (bit 1 the first, bit 2 the second).
    struct Slot {
        quint64 hash = 0;
        quint8 sides = 0;
    };
    Buffer<Slot> slots;
    for (size_t s = 0; s + 1 < starts.size(); ++s) {
        const size_t begin = starts[s];
        const size_t end = starts[s + 1];
        if (begin == end)
            continue;
        size_t size = 16;
        while (size < 2 * (end - begin))
            size *= 2;
        slots.assign(size, Slot{});
        const size_t mask = size - 1;
        const auto find = [&slots, mask](quint64 hash) -> Slot & {
            size_t at = size_t(hash) & mask;
            while (slots[at].sides != 0 && slots[at].hash != hash)
                at = (at + 1) & mask;
            return slots[at];
        };
        for (size_t e = begin; e < end; ++e) {
            Slot &slot = find(entries[e].hash());
            slot.hash = entries[e].hash();
            slot.sides |= (entries[e].at & secondBit) ? 2 : 1;
        }
        for (size_t e = begin; e < end; ++e) {
            if (find(entries[e].hash()).sides != 3)
                continue;
            const quint32 at = entries[e].at;
            if (at & secondBit)
                secondShared[at & ~secondBit] = 1;
            else
                firstShared[at] = 1;
        }
    }
}

struct Split {
    Pos x;
    Pos y;
    // Whether each half is to be searched without the cost limit: the search came this way at
    // a cost under it.
    bool lowMinimal;
    bool highMinimal;
};

// Myers' search for the middle of a shortest script, from both ends at once, in linear space,
// over elements compared by `equal(x, y)`; marks what it finds inserted or deleted.
template <typename Equal> class MiddleSnakes {
public:
    MiddleSnakes(const Equal &equal, Pos firstSize, Pos secondSize, Buffer<quint8> &firstChanged,
                 Buffer<quint8> &secondChanged)
        : _equal(equal), _forwardStore(size_t(firstSize) + size_t(secondSize) + 3),
          _backwardStore(_forwardStore.size()), _forward(_forwardStore.data() + secondSize + 1),
          _backward(_backwardStore.data() + secondSize + 1), _firstChanged(firstChanged),
          _secondChanged(secondChanged) {
        // As GNU diff: about the square root of both lengths, and never below 4096.
        qsizetype diagonals = qsizetype(firstSize) + secondSize + 3;
        Pos limit = 1;
        for (; diagonals != 0; diagonals >>= 2)
            limit <<= 1;
        _tooExpensive = std::max<Pos>(4096, limit);
    }

    void run(Pos firstSize, Pos secondSize) {
        struct Stretch {
            Pos xoff, xlim, yoff, ylim;
            bool minimal;
        };
        std::vector<Stretch> pending{{0, firstSize, 0, secondSize, false}};
        while (!pending.empty()) {
            Stretch s = pending.back();
            pending.pop_back();
            while (s.xoff < s.xlim && s.yoff < s.ylim && _equal(s.xoff, s.yoff)) {
                ++s.xoff;
                ++s.yoff;
            }
            while (s.xlim > s.xoff && s.ylim > s.yoff && _equal(s.xlim - 1, s.ylim - 1)) {
                --s.xlim;
                --s.ylim;
            }
            if (s.xoff == s.xlim || s.yoff == s.ylim) {
                std::fill(_secondChanged.begin() + s.yoff, _secondChanged.begin() + s.ylim, 1);
                std::fill(_firstChanged.begin() + s.xoff, _firstChanged.begin() + s.xlim, 1);
                continue;
            }
            const Split split = middle(s.xoff, s.xlim, s.yoff, s.ylim, s.minimal);
            if ((split.x == s.xoff && split.y == s.yoff) ||
                (split.x == s.xlim && split.y == s.ylim)) {
                // No way forward: the stretch is all changed (never seen, but never a loop).
                std::fill(_secondChanged.begin() + s.yoff, _secondChanged.begin() + s.ylim, 1);
                std::fill(_firstChanged.begin() + s.xoff, _firstChanged.begin() + s.xlim, 1);
                continue;
            }
            pending.push_back({split.x, s.xlim, split.y, s.ylim, split.highMinimal});
            pending.push_back({s.xoff, split.x, s.yoff, split.y, split.lowMinimal});
        }
    }

private:
    // The diagonals each search has reached, for one stretch.
    struct Frontier {
        Pos xoff, xlim, yoff, ylim;
        Pos dmin, dmax;
        Pos fmin, fmax, bmin, bmax;
        bool odd;
    };

    Split middle(Pos xoff, Pos xlim, Pos yoff, Pos ylim, bool minimal) {
        const Pos fmid = xoff - yoff;
        const Pos bmid = xlim - ylim;
        Frontier f{xoff,
                   xlim,
                   yoff,
                   ylim,
                   xoff - ylim,
                   xlim - yoff,
                   fmid,
                   fmid,
                   bmid,
                   bmid,
                   ((fmid - bmid) & 1) != 0};
        _forward[fmid] = xoff;
        _backward[bmid] = xlim;
        Split split{};
        for (Pos c = 1;; ++c) {
            if (forwardStep(f, split) || backwardStep(f, split))
                return split;
            if (!minimal && c >= _tooExpensive)
                return furthest(f);
        }
    }

    // One more edit forward on every diagonal in reach; true where it meets the other search.
    bool forwardStep(Frontier &f, Split &split) {
        Pos *const fd = _forward;
        if (f.fmin > f.dmin)
            fd[--f.fmin - 1] = -1;
        else
            ++f.fmin;
        if (f.fmax < f.dmax)
            fd[++f.fmax + 1] = -1;
        else
            --f.fmax;
        for (Pos d = f.fmax; d >= f.fmin; d -= 2) {
            const Pos tlo = fd[d - 1];
            const Pos thi = fd[d + 1];
            Pos x = tlo >= thi ? tlo + 1 : thi;
            Pos y = x - d;
            while (x < f.xlim && y < f.ylim && _equal(x, y)) {
                ++x;
                ++y;
            }
            fd[d] = x;
            if (f.odd && f.bmin <= d && d <= f.bmax && _backward[d] <= x) {
                split = {x, y, true, true};
                return true;
            }
        }
        return false;
    }

    bool backwardStep(Frontier &f, Split &split) {
        Pos *const bd = _backward;
        if (f.bmin > f.dmin)
            bd[--f.bmin - 1] = INT_MAX;
        else
            ++f.bmin;
        if (f.bmax < f.dmax)
            bd[++f.bmax + 1] = INT_MAX;
        else
            --f.bmax;
        for (Pos d = f.bmax; d >= f.bmin; d -= 2) {
            const Pos tlo = bd[d - 1];
            const Pos thi = bd[d + 1];
            Pos x = tlo < thi ? tlo : thi - 1;
            Pos y = x - d;
            while (x > f.xoff && y > f.yoff && _equal(x - 1, y - 1)) {
                --x;
                --y;
            }
            bd[d] = x;
            if (!f.odd && f.fmin <= d && d <= f.fmax && x <= _forward[d]) {
                split = {x, y, true, true};
                return true;
            }
        }
        return false;
    }

    // Too costly to go on: the stretch splits where either search has come furthest.
    Split furthest(const Frontier &f) const {
        Pos fxybest = -1;
        Pos fxbest = f.xoff;
        for (Pos d = f.fmax; d >= f.fmin; d -= 2) {
            Pos x = std::min(_forward[d], f.xlim);
            Pos y = x - d;
            if (f.ylim < y) {
                x = f.ylim + d;
                y = f.ylim;
            }
            if (fxybest < x + y) {
                fxybest = x + y;
                fxbest = x;
            }
        }
        Pos bxybest = INT_MAX;
        Pos bxbest = f.xlim;
        for (Pos d = f.bmax; d >= f.bmin; d -= 2) {
            Pos x = std::max(f.xoff, _backward[d]);
            Pos y = x - d;
            if (y < f.yoff) {
                x = f.yoff + d;
                y = f.yoff;
            }
            if (x + y < bxybest) {
                bxybest = x + y;
                bxbest = x;
            }
        }
        if ((f.xlim + f.ylim) - bxybest < fxybest - (f.xoff + f.yoff))
            return {fxbest, fxybest - fxbest, true, false};
        return {bxbest, bxybest - bxbest, false, true};
    }

    const Equal &_equal;
    Buffer<Pos> _forwardStore;
    Buffer<Pos> _backwardStore;
    // Indexed by diagonal (x - y), which runs from minus the second's length to the first's.
    Pos *_forward;
    Pos *_backward;
    Buffer<quint8> &_firstChanged;
    Buffer<quint8> &_secondChanged;
    Pos _tooExpensive = 4096;
};

// Where a run of changes could stand at several places among equal elements, it is moved to meet
// a change of the other sequence, as GNU diff does: an element changed in place then reads as one
// change, not as an insertion here and a deletion of an equal element further on (the search sets
// the changed element aside and deletes whichever of the equal ones it meets last). The script
// keeps its length. `equal(s, o)` compares element s of this sequence with element o of the
// other; the unchanged elements of the two pair in order.
template <typename Equal> class BoundaryShift {
public:
    BoundaryShift(Buffer<quint8> &changed, const Buffer<quint8> &otherChanged, const Equal &equal)
        : _changed(changed), _otherChanged(otherChanged), _equal(equal), _size(Pos(changed.size())),
          _otherSize(Pos(otherChanged.size())) {}

    void run() {
        for (;;) {
            while (_i < _size && !isChanged(_i)) {
                skipOtherChanges();
                ++_j;
                ++_i;
            }
            if (_i == _size)
                break;
            _start = _i;
            while (isChanged(++_i)) {
            }
            skipOtherChanges();
            Pos runLength = 0;
            Pos corresponding = _size;
            do {
                runLength = _i - _start;
                slideBack();
                corresponding = slideForward();
            } while (runLength != _i - _start);
            // Back to where it meets the other sequence's change, if it met one.
            while (corresponding < _i)
                moveBack();
        }
    }

private:
    bool isChanged(Pos k) const { return k >= 0 && k < _size && _changed[size_t(k)] != 0; }
    bool otherIsChanged(Pos k) const {
        return k >= 0 && k < _otherSize && _otherChanged[size_t(k)] != 0;
    }
    void skipOtherChanges() {
        while (otherIsChanged(_j))
            ++_j;
    }
    // The unchanged element of the other sequence before `at`.
    Pos pairedBefore(Pos at) const {
        Pos p = at - 1;
        while (otherIsChanged(p))
            --p;
        return p;
    }
    void moveBack() {
        _changed[size_t(--_start)] = 1;
        _changed[size_t(--_i)] = 0;
        _j = pairedBefore(_j);
    }
    // Back while the element before the run equals its last: this joins earlier runs.
    void slideBack() {
        while (_start > 0 && _equal(_i - 1, pairedBefore(_j))) {
            moveBack();
            while (isChanged(_start - 1))
                --_start;
        }
    }
    // Forward while the run's first element equals the one after it, joining later runs; the
    // furthest place where the run met a change of the other sequence, or the end.
    Pos slideForward() {
        Pos corresponding = otherIsChanged(_j - 1) ? _i : _size;
        while (_i < _size && _equal(_start, _j)) {
            _changed[size_t(_start++)] = 0;
            _changed[size_t(_i++)] = 1;
            while (isChanged(_i))
                ++_i;
            ++_j;
            while (otherIsChanged(_j)) {
                corresponding = _i;
                ++_j;
            }
        }
        return corresponding;
    }

    Buffer<quint8> &_changed;
    const Buffer<quint8> &_otherChanged;
    const Equal &_equal;
    Pos _size;
    Pos _otherSize;
    // The run of changes is _start.._i; _j is the element of the other sequence paired with
    // element _i.
    Pos _start = 0;
    Pos _i = 0;
    Pos _j = 0;
};

template <typename Equal>
void shiftBoundaries(Buffer<quint8> &changed, const Buffer<quint8> &otherChanged,
                     const Equal &equal) {
    BoundaryShift<Equal>(changed, otherChanged, equal).run();
}

// The script of both sequences with elements compared by `equal(i, j)` on their places.
template <typename Equal>
std::vector<CommonRun> diffWith(const quint64 *firstHashes, Pos firstSize,
                                const quint64 *secondHashes, Pos secondSize, const Equal &equal) {
    // The common start and end first, which most versions of a file mostly are.
    Pos head = 0;
    while (head < firstSize && head < secondSize && equal(head, head))
        ++head;
    Pos tail = 0;
    while (tail < firstSize - head && tail < secondSize - head &&
           equal(firstSize - 1 - tail, secondSize - 1 - tail))
        ++tail;
    const Pos firstMiddle = firstSize - head - tail;
    const Pos secondMiddle = secondSize - head - tail;

    Buffer<quint8> firstChanged;
    Buffer<quint8> secondChanged;
    markShared(firstHashes + head, firstMiddle, secondHashes + head, secondMiddle, firstChanged,
               secondChanged);
    // The elements the search sees: those the other side may share, by their places.
    Buffer<Pos> firstKept;
    Buffer<Pos> secondKept;
    for (Pos i = 0; i < firstMiddle; ++i) {
        if (firstChanged[size_t(i)])
            firstKept.push_back(head + i);
        firstChanged[size_t(i)] ^= 1;
    }
    for (Pos j = 0; j < secondMiddle; ++j) {
        if (secondChanged[size_t(j)])
            secondKept.push_back(head + j);
        secondChanged[size_t(j)] ^= 1;
    }
    {
        const Pos keptFirst = Pos(firstKept.size());
        const Pos keptSecond = Pos(secondKept.size());
        Buffer<quint8> firstKeptChanged(firstKept.size(), 0);
        Buffer<quint8> secondKeptChanged(secondKept.size(), 0);
        const auto keptEqual = [&](Pos x, Pos y) {
            return equal(firstKept[size_t(x)], secondKept[size_t(y)]);
        };
        MiddleSnakes<decltype(keptEqual)> search(keptEqual, keptFirst, keptSecond, firstKeptChanged,
                                                 secondKeptChanged);
        search.run(keptFirst, keptSecond);
        for (size_t x = 0; x < firstKept.size(); ++x)
            firstChanged[size_t(firstKept[x] - head)] = firstKeptChanged[x];
        for (size_t y = 0; y < secondKept.size(); ++y)
            secondChanged[size_t(secondKept[y] - head)] = secondKeptChanged[y];
    }
    shiftBoundaries(firstChanged, secondChanged,
                    [&](Pos s, Pos o) { return equal(head + s, head + o); });
    shiftBoundaries(secondChanged, firstChanged,
                    [&](Pos s, Pos o) { return equal(head + o, head + s); });

    std::vector<CommonRun> runs;
    if (head > 0)
        runs.push_back({0, 0, head});
    Pos i = 0;
    Pos j = 0;
    while (i < firstMiddle || j < secondMiddle) {
        if (i < firstMiddle && firstChanged[size_t(i)]) {
            ++i;
            continue;
        }
        if (j < secondMiddle && secondChanged[size_t(j)]) {
            ++j;
            continue;
        }
        Q_ASSERT(i < firstMiddle && j < secondMiddle);
        if (!runs.empty() && runs.back().first + runs.back().length == head + i &&
            runs.back().second + runs.back().length == head + j)
            ++runs.back().length;
        else
            runs.push_back({head + i, head + j, 1});
        ++i;
        ++j;
    }
    if (tail > 0) {
        if (!runs.empty() && runs.back().first + runs.back().length == firstSize - tail &&
            runs.back().second + runs.back().length == secondSize - tail)
            runs.back().length += tail;
        else
            runs.push_back({firstSize - tail, secondSize - tail, tail});
    }
    return runs;
}

} // namespace

namespace {

// From this many pairs on, the pairs are checked on two threads.
constexpr qsizetype checkedApart = qsizetype(1) << 16;

// Whether the pairs `begin` to `end` of the runs, counted through them in order, are all equal.
bool pairsSame(const std::vector<CommonRun> &runs, qsizetype begin, qsizetype end,
               const SameElements &same) {
    qsizetype at = 0;
    for (const CommonRun &run : runs) {
        if (at >= end)
            break;
        const qsizetype from = std::max<qsizetype>(begin - at, 0);
        const qsizetype to = std::min(end - at, run.length);
        for (qsizetype k = from; k < to; ++k) {
            if (!same(run.first + k, run.second + k))
                return false;
        }
        at += run.length;
    }
    return true;
}

} // namespace

std::vector<CommonRun> diffSequences(const quint64 *firstHashes, qsizetype firstSize,
                                     const quint64 *secondHashes, qsizetype secondSize,
                                     const SameElements &same) {
    Q_ASSERT(firstSize < (qsizetype(1) << 31) - 4 && secondSize < (qsizetype(1) << 31) - 4);
    const auto first = Pos(firstSize);
    const auto second = Pos(secondSize);
    // Hashes alone first; every pair is then checked, and only where two different elements
    // share a hash is the script made again asking about every pair whose hashes agree.
    const auto byHash = [&](Pos i, Pos j) { return firstHashes[i] == secondHashes[j]; };
    std::vector<CommonRun> runs = diffWith(firstHashes, first, secondHashes, second, byHash);
    qsizetype pairs = 0;
    for (const CommonRun &run : runs)
        pairs += run.length;
    // A million pairs take a while to check: two threads take half each.
    bool allSame = false;
    if (pairs >= checkedApart && std::thread::hardware_concurrency() >= 2) {
        auto firstHalf =
            std::async(std::launch::async, [&] { return pairsSame(runs, 0, pairs / 2, same); });
        const bool secondHalf = pairsSame(runs, pairs / 2, pairs, same);
        allSame = firstHalf.get() && secondHalf;
    } else {
        allSame = pairsSame(runs, 0, pairs, same);
    }
    if (allSame)
        return runs;
    const auto checked = [&](Pos i, Pos j) {
        return firstHashes[i] == secondHashes[j] && same(i, j);
    };
    return diffWith(firstHashes, first, secondHashes, second, checked);
}
