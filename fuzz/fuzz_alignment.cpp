// Two tables of rows from the input's bytes, the second mostly the first edited, with few values
// so that rows repeat and share cells: the row aligner is held against the plain quadratic
// reference. Its pairs name each row once; it keeps as many equal rows in their order as a
// longest common run of them has; no row left unpaired (or paired with a row unlike it) has an
// equal row left unpaired on the other side. The same rows given with a weak hash of the
// caller's, so that different rows collide, must hold the same.

#include "fuzz_support.h"
#include "merge/row_alignment.h"
#include "support/reference_alignment.h"

#include <cstdint>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : _data(data), _size(size) {}
    unsigned next() { return _at < _size ? _data[_at++] : 0; }
    bool more() const { return _at < _size; }

private:
    const uint8_t *_data;
    size_t _size;
    size_t _at = 0;
};

// Why the alignment breaks a property, or nullptr.
const char *faultOf(const MergeRows &base, const MergeRows &theirs,
                    const MergeVector<qint64> &origin) {
    if (qsizetype(origin.size()) != theirs.size())
        return "not one entry per row";
    std::vector<bool> taken(size_t(base.size()), false);
    for (const qint64 o : origin) {
        if (o < -1 || o >= base.size())
            return "a row out of range";
        if (o >= 0 && taken[size_t(o)])
            return "a row paired twice";
        if (o >= 0)
            taken[size_t(o)] = true;
    }
    const int width = base.width;
    for (size_t t = 0; t < origin.size(); ++t) {
        const qint64 o = origin[t];
        if (o >= 0 && sharedCells(base.row(o), theirs.row(qsizetype(t)), width) == width)
            continue;
        for (qsizetype b = 0; b < base.size(); ++b) {
            if (!taken[size_t(b)] &&
                sharedCells(base.row(b), theirs.row(qsizetype(t)), width) == width)
                return "an equal row left unpaired";
        }
    }
    if (equalRowsInOrder(base, theirs, origin) != referenceAlignment(base, theirs).equalInOrder)
        return "fewer equal rows in order than the reference";
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Bytes bytes(data, size);
    const int width = 1 + int(bytes.next() % 8);
    const unsigned values = 2 + bytes.next() % 6;
    MergeRows base{width, {}};
    MergeRows theirs{width, {}};
    // Base rows, then an edit script: keep, delete, change a cell, insert a row, each by a byte.
    const unsigned rows = bytes.next() % 120;
    for (unsigned r = 0; r < rows * unsigned(width); ++r)
        base.cells.push_back(bytes.next() % values);
    for (qsizetype r = 0; r < base.size(); ++r) {
        const unsigned edit = bytes.next();
        std::vector<quint32> row(base.row(r), base.row(r) + width);
        if (edit % 8 == 1)
            continue;
        if (edit % 8 == 2)
            row[size_t(bytes.next()) % size_t(width)] = bytes.next() % values;
        if (edit % 8 == 3) {
            for (int c = 0; c < width; ++c)
                theirs.cells.push_back(bytes.next() % values);
        }
        theirs.cells.insert(theirs.cells.end(), row.begin(), row.end());
    }
    while (bytes.more() && theirs.size() < 240) {
        for (int c = 0; c < width; ++c)
            theirs.cells.push_back(bytes.next() % values);
    }

    const MergeVector<qint64> origin = alignRows(base, theirs);
    const char *fault = faultOf(base, theirs, origin);
    FUZZ_CHECK(!fault, "%s (%lld rows against %lld)", fault, qint64(base.size()),
               qint64(theirs.size()));

    // A hash that collides: the sum of the cells.
    const auto weakHash = [width](const MergeRows &rows) {
        std::vector<quint64> hashes;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            quint64 sum = 0;
            for (int c = 0; c < width; ++c)
                sum += rows.row(r)[c];
            hashes.push_back(sum);
        }
        return hashes;
    };
    const std::vector<quint64> baseHashes = weakHash(base);
    const std::vector<quint64> theirsHashes = weakHash(theirs);
    RowsToAlign given;
    given.width = width;
    given.baseHashes = baseHashes.data();
    given.baseRows = base.size();
    given.theirsHashes = theirsHashes.data();
    given.theirsRows = theirs.size();
    given.sameRow = [&](qsizetype b, qsizetype t) {
        return sameCells(base.row(b), theirs.row(t), width);
    };
    given.equalCells = [&](qsizetype b, qsizetype t) {
        return sharedCells(base.row(b), theirs.row(t), width);
    };
    const char *weakFault = faultOf(base, theirs, alignRows(given));
    FUZZ_CHECK(!weakFault, "with colliding hashes: %s", weakFault);
    return 0;
}
