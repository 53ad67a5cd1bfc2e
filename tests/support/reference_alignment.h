#pragma once

#include "merge/row_alignment.h"

#include <algorithm>
#include <vector>

// A plain aligner to hold the real one against, for small inputs: one quadratic table over the
// rows of both sides, each pair weighed by its cells. Equal rows count first (a longest run of
// equal rows in order, as a shortest diff keeps), then the cells shared by rows that share at
// least half; rows left over with equal contents pair in order, as moved.
struct ReferenceAlignment {
    std::vector<qint64> origin; // per row of theirs, its row of base or -1
    qsizetype equalInOrder = 0; // the equal rows of the longest run that keeps both orders
};

inline int sharedCells(const quint32 *a, const quint32 *b, int width) {
    int shared = 0;
    for (int c = 0; c < width; ++c)
        shared += a[c] == b[c] ? 1 : 0;
    return shared;
}

inline ReferenceAlignment referenceAlignment(const MergeRowsView &base,
                                             const MergeRowsView &theirs) {
    const int width = base.width;
    const auto n = size_t(base.size());
    const auto m = size_t(theirs.size());
    // Scores as (equal rows, shared cells), compared in that order.
    struct Score {
        qsizetype equal = 0;
        qsizetype shared = 0;
        bool operator<(const Score &o) const {
            return equal != o.equal ? equal < o.equal : shared < o.shared;
        }
    };
    std::vector<std::vector<Score>> best(n + 1, std::vector<Score>(m + 1));
    const auto gain = [&](size_t i, size_t j, Score &add) {
        const int shared = sharedCells(base.row(qsizetype(i)), theirs.row(qsizetype(j)), width);
        if (shared == width) {
            add = {1, shared};
            return true;
        }
        add = {0, shared};
        return shared > 0 && 2 * shared >= width;
    };
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            Score score = std::max(best[i - 1][j], best[i][j - 1]);
            Score add;
            if (gain(i - 1, j - 1, add)) {
                const Score with{best[i - 1][j - 1].equal + add.equal,
                                 best[i - 1][j - 1].shared + add.shared};
                score = std::max(score, with);
            }
            best[i][j] = score;
        }
    }
    ReferenceAlignment result;
    result.origin.assign(m, -1);
    result.equalInOrder = best[n][m].equal;
    std::vector<bool> paired(n, false);
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        Score add;
        if (gain(i - 1, j - 1, add) &&
            !(best[i][j] < Score{best[i - 1][j - 1].equal + add.equal,
                                 best[i - 1][j - 1].shared + add.shared}) &&
            !(Score{best[i - 1][j - 1].equal + add.equal, best[i - 1][j - 1].shared + add.shared} <
              best[i][j])) {
            result.origin[j - 1] = qint64(i - 1);
            paired[i - 1] = true;
            --i;
            --j;
        } else if (!(best[i - 1][j] < best[i][j])) {
            --i;
        } else {
            --j;
        }
    }
    // Rows left over: equal contents pair in order, as moved.
    for (size_t j = 0; j < m; ++j) {
        if (result.origin[j] >= 0)
            continue;
        for (size_t i = 0; i < n; ++i) {
            if (!paired[i] &&
                sharedCells(base.row(qsizetype(i)), theirs.row(qsizetype(j)), width) == width) {
                result.origin[j] = qint64(i);
                paired[i] = true;
                break;
            }
        }
    }
    return result;
}

// Of an alignment's pairs, those of equal rows that keep both orders, the most of them: the
// plain quadratic count.
inline qsizetype equalRowsInOrder(const MergeRowsView &base, const MergeRowsView &theirs,
                                  const MergeVector<qint64> &origin) {
    std::vector<qint64> keys;
    for (size_t t = 0; t < origin.size(); ++t) {
        const qint64 o = origin[t];
        if (o >= 0 && sharedCells(base.row(o), theirs.row(qsizetype(t)), base.width) == base.width)
            keys.push_back(o);
    }
    std::vector<qsizetype> longest(keys.size(), 1);
    qsizetype most = 0;
    for (size_t a = 0; a < keys.size(); ++a) {
        for (size_t b = 0; b < a; ++b) {
            if (keys[b] < keys[a])
                longest[a] = std::max(longest[a], longest[b] + 1);
        }
        most = std::max(most, longest[a]);
    }
    return most;
}
