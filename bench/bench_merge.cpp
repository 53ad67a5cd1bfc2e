// Times the three-way merge of settings rows on its own: a base of 10^6 rows, and mine and
// theirs each with 1,000 cells changed on scattered rows and ten rows added and ten deleted.
//
//   bench_merge [ROUNDS]
//
// Three bases: rows like a generated settings file (nearly all distinct), rows drawn from 16
// distinct ones, and one row a million times. Output: one "key<TAB>value" line per measure, in
// milliseconds, the median of ROUNDS runs (5 unless told), and once a merge whose result takes
// memory new to the process; the merged rows and conflicts once.

#include "measuring.h"
#include "merge/row_merge.h"

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr qsizetype rowCount = 1000000;
constexpr int width = 8;
constexpr int changedCells = 1000;
constexpr int addedRows = 10;
constexpr int deletedRows = 10;

void print(const std::string &key, double value) {
    std::printf("%s\t%.6g\n", key.c_str(), value);
}

// Each column's values get ids of their own.
quint32 idOf(int column, quint32 value) {
    return quint32(column) * 100000U + value;
}

MergeRows generatedBase(std::mt19937_64 &random) {
    MergeRows rows{width, {}};
    rows.cells.reserve(size_t(rowCount * width));
    const auto in = [&random](quint32 low, quint32 high) {
        return low + quint32(random() % (high - low + 1));
    };
    for (qsizetype r = 0; r < rowCount; ++r) {
        const quint32 soaking = in(60, 3000);
        rows.cells.push_back(idOf(0, in(80, 99)));
        rows.cells.push_back(idOf(1, soaking));
        rows.cells.push_back(idOf(2, in(100, 5000)));
        for (int c = 3; c < 7; ++c)
            rows.cells.push_back(idOf(c, in(0, soaking / 4)));
        rows.cells.push_back(idOf(7, in(0, 7)));
    }
    return rows;
}

MergeRows drawnBase(std::mt19937_64 &random, int distinct) {
    std::vector<quint32> kinds;
    kinds.reserve(size_t(distinct) * width);
    for (int k = 0; k < distinct * width; ++k)
        kinds.push_back(idOf(k % width, quint32(random() % 50)));
    MergeRows rows{width, {}};
    rows.cells.reserve(size_t(rowCount * width));
    for (qsizetype r = 0; r < rowCount; ++r) {
        const auto kind = size_t(random() % quint64(distinct));
        rows.cells.insert(rows.cells.end(), kinds.begin() + qsizetype(kind * width),
                          kinds.begin() + qsizetype((kind + 1) * width));
    }
    return rows;
}

struct Side {
    MergeRows rows;
    MergeVector<qint64> origin;
};

// Base with cells changed to values base has not, then rows deleted and rows added.
Side changed(const MergeRows &base, std::mt19937_64 &random, quint32 &nextValue) {
    MergeRows edited = base;
    for (int i = 0; i < changedCells; ++i) {
        const auto row = size_t(random() % quint64(rowCount));
        const int cell = int(random() % width);
        edited.cells[row * width + size_t(cell)] = idOf(cell, nextValue++);
    }
    std::vector<quint8> deleted(size_t(rowCount), 0);
    for (int i = 0; i < deletedRows; ++i)
        deleted[size_t(random() % quint64(rowCount))] = 1;
    std::vector<quint8> addedBefore(size_t(rowCount), 0);
    for (int i = 0; i < addedRows; ++i)
        addedBefore[size_t(random() % quint64(rowCount))] = 1;
    Side side{{width, {}}, {}};
    side.rows.cells.reserve(edited.cells.size() + size_t(addedRows * width));
    for (qsizetype r = 0; r < rowCount; ++r) {
        if (addedBefore[size_t(r)]) {
            for (int c = 0; c < width; ++c)
                side.rows.cells.push_back(idOf(c, nextValue++));
            side.origin.push_back(-1);
        }
        if (deleted[size_t(r)])
            continue;
        side.rows.cells.insert(side.rows.cells.end(), edited.row(r), edited.row(r) + width);
        side.origin.push_back(r);
    }
    return side;
}

void measure(const std::string &name, const MergeRows &base, std::mt19937_64 &random, int rounds) {
    // Values past those any base uses.
    quint32 nextValue = 60000;
    const Side mine = changed(base, random, nextValue);
    const Side theirs = changed(base, random, nextValue);
    std::vector<double> alignMs;
    std::vector<double> mergeMs;
    MergeResult result;
    for (int round = 0; round < rounds; ++round) {
        alignMs.push_back(millisecondsOf([&] { alignRows(base, theirs.rows); }));
        mergeMs.push_back(
            millisecondsOf([&] { result = mergeRows(base, mine.rows, mine.origin, theirs.rows); }));
    }
    // As in the editor, where the merged rows go to memory the process has not used before.
    MergeResult another;
    const double newMemoryMs =
        millisecondsOf([&] { another = mergeRows(base, mine.rows, mine.origin, theirs.rows); });
    print(name + "_align_ms", median(alignMs));
    print(name + "_merge_ms", median(mergeMs));
    print(name + "_merge_new_memory_ms", newMemoryMs);
    print(name + "_merged_rows", double(result.mineRow.size()));
    print(name + "_conflicts", double(result.conflicts.size()));
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::mt19937_64 random(20240601);
    print("rows", double(rowCount));
    measure("generated", generatedBase(random), random, rounds);
    measure("drawn_from_16", drawnBase(random, 16), random, rounds);
    measure("one_row", drawnBase(random, 1), random, rounds);
    return 0;
}
