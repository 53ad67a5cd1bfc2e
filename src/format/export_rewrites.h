#pragma once

#include "format/spreadsheet_text.h"
#include "model/settings_rows.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// What an export writes otherwise than the file it was read from, though nobody edited it. The
// reader keeps the file's own text only where the writer would not write it back byte for byte,
// so that a file that is written as it was read carries nothing here.
struct ExportRewrites {
    // A text as the file holds it and as the writer writes it.
    struct Rewrite {
        QString before;
        QString after;
    };
    // The rows of text, in file order.
    enum class TextRowKind : quint8 { Header, TeaIndexes, TeaNames, Title, Footer };
    static constexpr size_t textRowKinds = 5;

    // The settings values that are written otherwise, by their id among the values of the file's
    // rows, in id order. The reader keeps apart every byte form of a value, so one entry stands
    // for every cell that holds those bytes.
    std::vector<std::pair<SettingsRows::ValueId, Rewrite>> values;
    // Past those, numbers written otherwise than in their canonical text are told by the values
    // themselves (SettingsValues::isNumberSpan), which hold the cell's bytes.
    bool numberSpans = false;
    // And so are quoted cells written bare (SettingsValues::isUnquotedSpan).
    bool unquotedSpans = false;
    std::array<std::optional<Rewrite>, textRowKinds> textRows;
    // The settings rows of the file that hold cells after their eighth, which the writer leaves
    // out: by row identity, in order, with those cells as the file has them.
    std::vector<std::pair<SettingsRows::RowId, QString>> droppedCells;
    // The file opened with a byte-order mark, which the writer does not write.
    bool byteOrderMark = false;
    // The file's last row ended with CR LF, which the writer does not write after the last row.
    bool finalLineEnd = false;
    // What reading the file as spreadsheets and data tools write it mended past its rows of
    // text, which show as rewritten rows: LF row ends, settings rows' padding, a last row put
    // back.
    SpreadsheetShapes fromSpreadsheet;

    const std::optional<Rewrite> &textRow(TextRowKind kind) const { return textRows[size_t(kind)]; }
    bool isEmpty() const {
        for (const std::optional<Rewrite> &row : textRows) {
            if (row)
                return false;
        }
        return values.empty() && !numberSpans && !unquotedSpans && droppedCells.empty() &&
               !byteOrderMark && !finalLineEnd && !fromSpreadsheet.any();
    }
};
