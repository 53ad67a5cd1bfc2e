#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// A shortest edit script between two sequences of any elements (lines of text, rows of a
// table), as diff and git compute one: Myers' O(ND) difference algorithm with its linear-space
// refinement. Elements are given as hashes; two elements pair only where their hashes agree and
// `same` says they are equal, so that a collision of hashes never pairs different elements.
//
// Elements found on one side only are set aside first, as GNU diff does, so that two sequences
// sharing little cost little. Past a cost of about the square root of both lengths (at least
// 4096 edits in one stretch) a stretch is split where the search has come furthest: the script
// is still right (every pair equal, in order), no longer always the shortest, and the time stays
// near linear for sequences that differ everywhere. A run of changes that could stand at several
// places among equal elements is then moved to meet a change of the other sequence, so that an
// element changed in place is one change, not an insertion and a deletion apart.

// A stretch both sequences hold alike: elements first .. first+length of the first sequence are
// elements second .. second+length of the second.
struct CommonRun {
    qsizetype first = 0;
    qsizetype second = 0;
    qsizetype length = 0;
};

// Whether element i of the first sequence equals element j of the second; asked only where
// their hashes agree, and from two threads at once for long sequences.
using SameElements = std::function<bool(qsizetype i, qsizetype j)>;

// The common runs of the script, in order, none empty, with an edit between each two.
std::vector<CommonRun> diffSequences(const quint64 *firstHashes, qsizetype firstSize,
                                     const quint64 *secondHashes, qsizetype secondSize,
                                     const SameElements &same);
