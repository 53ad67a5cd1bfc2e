#pragma once

#include "format/csv_dialect.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <string_view>
#include <vector>

// Where a cell starts in the file, as editors and problem matchers count: the physical line and
// column from 1 (lines end at LF, so a CR LF ends one; the column counts characters, and the
// byte-order mark is none of them), and the byte offset from the file's first byte.
struct CellLocation {
    qint64 line = 0;
    qint64 column = 0;
    qint64 offset = -1;
};

// Finds cells named by row and cell (counted from 1, as findings name them) in one pass over the
// file, so that a file with a finding in every row costs one more reading, not one per finding.
// The cells must be asked for in file order.
class CellLocator {
public:
    // The file's bytes as read, a byte-order mark included; they must outlive the locator.
    explicit CellLocator(QByteArrayView bytes);

    // The cell's first character (its opening quote, if it has one). A cell past the row's last
    // is where it would begin, at the row's end; a row past the last, the end of the file.
    CellLocation locate(int row, int cell);
    // The file's last character, which no row holds when it is a lone quote after the last row.
    CellLocation locateLastCharacter();

private:
    qint64 startOf(int row, int cell);
    // Moves the line count forward to the offset in the text without the byte-order mark.
    CellLocation placeAt(qint64 offset);

    std::string_view _text;
    qint64 _markBytes = 0;
    CsvReader _reader;
    std::vector<CsvCell> _cells;
    int _row = 0;
    bool _ended = false;
    // How far the line count has come: the offset, its line and its column.
    qint64 _counted = 0;
    qint64 _line = 1;
    qint64 _columnAtCounted = 1;
};
