#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// How a settings file is read: strictly in the dialect, or as spreadsheets and data tools write
// it, when the user asks for it.
enum class FileReading { Strict, FromSpreadsheet };

// What reading a file as spreadsheets and data tools write it found and mended.
struct SpreadsheetShapes {
    // Rows that ended with LF alone, read as ending with CR LF.
    qint64 lfRowEnds = 0;
    // Rows that ended with empty cells past what the layout needs, and those cells.
    qint64 paddedRows = 0;
    qint64 paddingCells = 0;
    // Of them, the settings rows, padded past their eighth cell.
    qint64 paddedSettingsRows = 0;
    qint64 settingsPaddingCells = 0;
    // Tea indexes written in quotes, read as the integers they hold.
    qint64 quotedIndexes = 0;
    // The last row holds numbers: the empty row after it, which a tool left out, is put back.
    bool lastRowRestored = false;

    bool any() const {
        return lfRowEnds > 0 || paddedRows > 0 || quotedIndexes > 0 || lastRowRestored;
    }
};

// A file read as spreadsheets and data tools write it, in the dialect's form, so that the
// reading after it (in one part or two, and its fast paths) is the one every file gets.
struct SpreadsheetText {
    // The rows of text whose cells changed, by place among them.
    enum TextRow { Header, TeaIndexes, TeaNames, Title, Footer, textRowCount };

    QByteArray bytes;
    SpreadsheetShapes shapes;
    // The empty cells that ended the tea index row, and the first of them, counted from 1.
    qint64 teaIndexPadding = 0;
    int teaIndexPaddingFrom = 0;
    // The first tea index in quotes, counted from 1; 0 for none.
    int firstQuotedIndex = 0;
    // The row number of the last row, whose numbers made it a settings row.
    int restoredAfterRow = 0;
    // Those rows as the file holds them, without their line ends.
    std::array<std::optional<QByteArray>, textRowCount> changedTextRows;
    // Where the text's offsets part from the file's, when asked for: from each offset of the
    // text on, this much is added to reach the file's, until the next entry. Ascending.
    std::vector<std::pair<qsizetype, qsizetype>> shifts;

    // The file's offset of an offset in the text; the shifts must have been kept.
    qsizetype fileOffset(qsizetype offset) const;
};

// The file's bytes as such a tool meant them, in the dialect's form:
// - an LF that ends a row (outside a quoted cell, and not already after a CR) gets a CR before
//   it; an LF inside a quoted cell stays text, and a lone CR stays text as ever;
// - the empty cells that end a row go, past what its place in the layout needs: a settings row
//   keeps eight cells, the name row one for each tea index, every row its first; an empty cell
//   in quotes is a cell of its own, never padding, and a last row left one empty cell is
//   written "" so that it stays a row;
// - a tea index in quotes that holds an integer loses its quotes;
// - a last row that holds a number and at least eight cells, and no quote still open at its
//   end, is a settings row whose empty closing row the tool left out: "" is put back after it.
// The shifts are kept where keepShifts asks for them.
SpreadsheetText inDialectForm(QByteArrayView bytes, bool keepShifts = false);

// Whether any row of the file ends with LF alone when LF is read as a row end.
bool hasLfRowEnds(QByteArrayView bytes);
