#pragma once

#include "rules/number_text.h"
#include "rules/number_value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include <QtEndian>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

// The settings file's comma-separated dialect. Rows end with CR LF; a lone CR or LF is text.
// A cell that opens with a double quote is quoted up to the next quote; after a closing quote,
// a second quote is a literal quote, a comma or CR LF ends the cell, anything else is text and
// reopens the quoted part. No input is an error.

// Where one cell lies in the text. For a quoted cell the span starts after the opening quote and
// still holds the closing and doubled quotes, which cellText() drops.
struct CsvCell {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool quoted = false;
    // The cell's last character before its separator is a closing quote: a text cell always.
    bool closedByQuote = false;
    // Its quoted part never closed: it ran to the end of the text.
    bool unclosed = false;
    // Its bytes are all ASCII, as the reader saw while it looked for the cell's end; false
    // where it did not look.
    bool ascii = false;
};

// Marks each byte of the word, eight bytes read as one (the first the lowest), that equals `byte`
// with its high bit. Only the lowest mark is sure: a byte after a match may be marked falsely,
// so only the first match is used, or whether there is one.
inline quint64 bytesEqualTo(quint64 word, char byte) {
    const quint64 diff = word ^ (0x0101010101010101ULL * quint8(byte));
    return (diff - 0x0101010101010101ULL) & ~diff & 0x8080808080808080ULL;
}

// Reads the rows of a UTF-8 text one at a time, without copying it. The text must outlive the
// reader and the cells it gives.
class CsvReader {
public:
    // Reads from the given offset, which must be where a row starts; rows count from there.
    explicit CsvReader(std::string_view text, qsizetype from = 0) : _text(text), _pos(from) {}

    // Fills cells with the next row; false when there are no more rows.
    bool nextRow(std::vector<CsvCell> &cells);

    // The same rows a cell at a time, for rows too long to hold: beginRow() starts the next row
    // (false when there are no more), then nextCell() fills each of its cells in turn and says
    // whether more follow in the row.
    bool beginRow();
    // Reads the next cell if it is the commonest of settings cells, one to four digits that
    // spell a natural number without a leading zero, giving its value and whether more cells
    // follow in the row. Leaves the reader as it was otherwise.
    bool nextSmallNatural(int &value, bool &more) {
        const char *data = _text.data();
        const char *end = data + _text.size();
        const char *at = data + _pos;
        if (at == end)
            return false;
        unsigned digit = unsigned(*at) - unsigned('0');
        if (digit > 9)
            return false;
        int natural = int(digit);
        ++at;
        if (natural != 0) {
            for (int digits = 1; digits < 4 && at != end; ++digits, ++at) {
                digit = unsigned(*at) - unsigned('0');
                if (digit > 9)
                    break;
                natural = natural * 10 + int(digit);
            }
        }
        if (!endCellAt(at, more))
            return false;
        value = natural;
        return true;
    }
    // Reads the next cell if it is a number in plain form, unquoted, as readPlainNumber reads
    // it, giving the number, the cell and whether more cells follow in the row: the cell's
    // bytes are read once. Leaves the reader as it was otherwise, bar `number`.
    bool nextPlainNumber(PlainNumber &number, CsvCell &cell, bool &more) {
        const char *data = _text.data();
        const char *end = data + _text.size();
        const char *at = data + _pos;
        if (at == end || (unsigned(*at) - unsigned('0') > 9 && *at != '-'))
            return false;
        if (!readLeadingPlainNumber(at, end, number))
            return false;
        const char *after = at + number.length;
        const qsizetype begin = _pos;
        if (!endCellAt(after, more))
            return false;
        cell = CsvCell{begin, after - data, false, false, false, true};
        return true;
    }
    // In line wherever it is called: a cell of a large file costs little more than the call.
    Q_ALWAYS_INLINE bool nextCell(CsvCell &cell) {
        bool rowEnded = false;
        const auto size = qsizetype(_text.size());
        if (_pos < size && _text[size_t(_pos)] != '"')
            readBareCell(cell, rowEnded);
        else
            cell = readCell(rowEnded);
        ++_cellsInRow;
        if (cell.unclosed)
            _unclosedQuote = Position{_rowsRead + 1, _cellsInRow};
        if (rowEnded)
            ++_rowsRead;
        return !rowEnded;
    }
    // Where the quote opened that was still open at the end of the text, as row and cell
    // counted from 1. A lone quote at the very end starts no row, yet is named all the same.
    struct Position {
        int row;
        int cell;
    };
    std::optional<Position> unclosedQuote() const { return _unclosedQuote; }
    // How far into the text the reader has come, in bytes.
    qsizetype position() const { return _pos; }

private:
    // Ends the cell being read where its text stops at `at`, if a comma, CR LF or the end of
    // the text follows it there, telling whether more cells follow in the row; false, and the
    // reader as it was, otherwise.
    Q_ALWAYS_INLINE bool endCellAt(const char *at, bool &more) {
        const char *data = _text.data();
        const char *end = data + _text.size();
        if (at == end) {
            more = false;
        } else if (*at == ',') {
            more = true;
            ++at;
        } else if (*at == '\r' && at + 1 != end && at[1] == '\n') {
            more = false;
            at += 2;
        } else {
            return false;
        }
        _pos = at - data;
        ++_cellsInRow;
        if (!more)
            ++_rowsRead;
        return true;
    }

    CsvCell readCell(bool &rowEnded);
    // A cell that does not open with a quote: most cells, and short, so read here in line,
    // eight bytes at a time, telling on the way whether they are all ASCII.
    Q_ALWAYS_INLINE void readBareCell(CsvCell &cell, bool &rowEnded) {
        const char *data = _text.data();
        const auto size = qsizetype(_text.size());
        cell = CsvCell{_pos, _pos, false, false, false, false};
        qsizetype at = _pos;
        quint64 high = 0;
        while (true) {
            // The next comma or CR, and the bytes before it, a word at a time while one fits.
            quint64 found = 0;
            while (at + 8 <= size) {
                const auto word = qFromLittleEndian<quint64>(data + at);
                found = bytesEqualTo(word, ',') | bytesEqualTo(word, '\r');
                if (found) {
                    const int before = __builtin_ctzll(found) / 8;
                    high |= before == 0 ? 0 : word & (~quint64(0) >> (64 - 8 * before));
                    at += before;
                    break;
                }
                high |= word;
                at += 8;
            }
            if (!found) {
                while (at < size && data[at] != ',' && data[at] != '\r')
                    high |= quint64(quint8(data[at++]));
            }
            if (at == size) {
                cell.end = _pos = size;
                rowEnded = true;
                break;
            }
            if (data[at] == ',') {
                cell.end = at;
                _pos = at + 1;
                break;
            }
            if (at + 1 < size && data[at + 1] == '\n') {
                cell.end = at;
                _pos = at + 2;
                rowEnded = true;
                break;
            }
            // A lone CR is text.
            ++at;
        }
        cell.ascii = (high & 0x8080808080808080ULL) == 0;
    }

    std::string_view _text;
    qsizetype _pos = 0;
    int _rowsRead = 0;
    int _cellsInRow = 0;
    std::optional<Position> _unclosedQuote;
};

// The cell's text as UTF-8 bytes, quotes resolved.
QByteArray cellBytes(std::string_view text, const CsvCell &cell);
// The cell's text; the text must be valid UTF-8.
QString cellText(std::string_view text, const CsvCell &cell);
// The cell's number if it is a number cell, else none.
std::optional<Number> cellNumber(std::string_view text, const CsvCell &cell);

// Builds the dialect's text row by row: CR LF between rows and none after the last, commas
// between cells, double quotes around a cell with a comma, quote, CR or LF, inner quotes doubled.
class CsvWriter {
public:
    // Whether a text that would read as a number is written in quotes, so that it is read back
    // as a text cell. The dialect itself never asks for it; rows that must hold text do.
    enum class NumberLikeText { Bare, Quoted };

    template <typename Range>
    void writeRow(const Range &cells, NumberLikeText numberLike = NumberLikeText::Bare) {
        beginRow();
        bool first = true;
        for (const QString &cell : cells) {
            if (!first)
                _out.append(',');
            first = false;
            writeCell(cell, numberLike);
        }
        _lastRowIsOneEmptyCell =
            cells.size() == 1 && static_cast<const QString &>(*std::begin(cells)).isEmpty();
    }

    // The same for a row whose cells are made one at a time, cellOf(0) to cellOf(count - 1),
    // so that a row of many cells is never held as a list of texts.
    template <typename CellOf>
    void writeRowOf(qsizetype count, CellOf cellOf,
                    NumberLikeText numberLike = NumberLikeText::Bare) {
        beginRow();
        for (qsizetype cell = 0; cell < count; ++cell) {
            if (cell > 0)
                _out.append(',');
            writeCell(cellOf(cell), numberLike);
        }
        _lastRowIsOneEmptyCell = count == 1 && QString(cellOf(0)).isEmpty();
    }

    void reserve(qsizetype bytes) { _out.reserve(bytes); }
    // For files whose reader skips a byte-order mark: a first cell that begins with U+FEFF is
    // quoted, so that the character is read back as text.
    void quoteLeadingByteOrderMark() { _quoteLeadingByteOrderMark = true; }

    // The text; a final row that is one empty cell is written as "" so that it is read back.
    QByteArray finish();
    // The text of rows that more rows follow.
    QByteArray finishPart() { return std::move(_out); }

private:
    void beginRow();
    void writeCell(const QString &cell, NumberLikeText numberLike);

    QStringEncoder _encoder{QStringEncoder::Utf8};
    QByteArray _out;
    bool _anyRow = false;
    bool _quoteLeadingByteOrderMark = false;
    bool _lastRowIsOneEmptyCell = false;
};
