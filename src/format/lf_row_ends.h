#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <utility>
#include <vector>

// How a file's rows are read to end: with CR LF, as the dialect has it, or with LF alone too, as
// spreadsheets and other tools write them, when the user asks for it.
enum class RowEnds { CrLf, LfToo };

// A file read with LF as a row end, in the dialect's form, so that the reading after it (in one
// part or two, and its fast paths) is the one every file gets, and costs nothing more for them.
struct CrLfText {
    QByteArray bytes;
    // The rows that ended with LF alone and now end with CR LF.
    qint64 lfRowEnds = 0;
    // The empty cells taken off the end of the tea index and name rows.
    qint64 paddingDropped = 0;
    // Where the text's offsets part from the file's, when asked for: from each offset of the
    // text on, this much is added to reach the file's, until the next entry. Ascending.
    std::vector<std::pair<qsizetype, qsizetype>> shifts;

    // The file's offset of an offset in the text; the shifts must have been kept.
    qsizetype fileOffset(qsizetype offset) const;
};

// The file's bytes with each LF that ends a row (outside a quoted cell, and not already after a
// CR) preceded by a CR; an LF inside a quoted cell stays text, and a lone CR stays text as
// ever. The empty cells that pad the tea index row (row 2) after its last tea go, and those that
// pad the name row (row 3) past both its last name and the teas' count; an empty cell in
// quotes is a cell of its own, never padding.
// The shifts, an entry a row of a file of LF row ends, are kept where keepShifts asks for them.
CrLfText withCrLfRowEnds(QByteArrayView bytes, bool keepShifts = false);

// Whether any row of the file ends with LF alone when LF is read as a row end.
bool hasLfRowEnds(QByteArrayView bytes);
