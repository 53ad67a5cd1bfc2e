/*
 * Holds the parts of reading and writing the dialect that are not in line. The reader hands out
 * cells as offsets into the text, with quotes still in place; cellBytes(), cellText() and
 * cellNumber() turn such a span into a value and need the same text it was read from. Position and
 * counts live in the reader, so beginRow() must come before the cells of each row. The writer
 * appends UTF-8 to one buffer, and finish() settles the last row.
 */
#include "format/csv_dialect.h"

#include "model/settings_values.h"
#include "rules/number_text.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>

// nextCell() comes here only for a cell that opens with a quote or when the text is used up, as
// after the comma that ends "a,", where the result is an empty last cell.
CsvCell CsvReader::readCell(bool &rowEnded) {
    const auto size = qsizetype(_text.size());
    const char *data = _text.data();
    CsvCell cell;
    rowEnded = false;

    if (_pos < size && data[_pos] == '"') {
        cell.quoted = true;
        cell.begin = ++_pos;
        while (true) {
            const void *quote =
                _pos < size ? std::memchr(data + _pos, '"', size_t(size - _pos)) : nullptr;
            if (!quote) {
                // Never closed: the rest of the text belongs to this cell.
                cell.end = _pos = size;
                cell.unclosed = true;
                rowEnded = true;
                return cell;
            }
            _pos = static_cast<const char *>(quote) - data + 1;
            if (_pos == size) {
                cell.end = size;
                cell.closedByQuote = true;
                rowEnded = true;
                return cell;
            }
            const char next = data[_pos];
            if (next == ',') {
                // The span keeps the closing quote: `"a""b",c` gives begin 1 and end 6, and
                // reading goes on at 7.
                cell.end = _pos++;
                cell.closedByQuote = true;
                return cell;
            }
            if (next == '\r' && _pos + 1 < size && data[_pos + 1] == '\n') {
                cell.end = _pos;
                _pos += 2;
                cell.closedByQuote = true;
                rowEnded = true;
                return cell;
            }
            // A doubled quote or any other character: text, and the quoted part goes on.
            ++_pos;
        }
    }

    cell.begin = _pos;
    while (_pos < size) {
        const char c = data[_pos];
        if (c == ',') {
            cell.end = _pos++;
            return cell;
        }
        if (c == '\r' && _pos + 1 < size && data[_pos + 1] == '\n') {
            cell.end = _pos;
            _pos += 2;
            rowEnded = true;
            return cell;
        }
        ++_pos;
    }
    cell.end = size;
    rowEnded = true;
    return cell;
}

bool CsvReader::beginRow() {
    _cellsInRow = 0;
    const qsizetype left = qsizetype(_text.size()) - _pos;
    if (left <= 0)
        return false;
    // An opening quote with nothing after it starts no row, yet is named all the same.
    if (left == 1 && _text[size_t(_pos)] == '"') {
        // The row is named but not counted, and moving to the end makes later calls return false
        // too.
        _unclosedQuote = Position{_rowsRead + 1, 1};
        _pos = qsizetype(_text.size());
        return false;
    }
    return true;
}

bool CsvReader::nextRow(std::vector<CsvCell> &cells) {
    cells.clear();
    if (!beginRow())
        return false;
    // A row has at least one cell, so an empty line gives one empty cell.
    CsvCell cell;
    bool more = true;
    while (more) {
        more = nextCell(cell);
        cells.push_back(cell);
    }
    return true;
}

QByteArray cellBytes(std::string_view text, const CsvCell &cell) {
    const char *begin = text.data() + cell.begin;
    const qsizetype length = cell.end - cell.begin;
    if (!cell.quoted)
        return {begin, length};
    QByteArray bytes;
    bytes.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        if (begin[i] != '"') {
            // Quotes pair up from the left: the span `a"""` gives `a"`, its last quote having no
            // partner.
            bytes.append(begin[i]);
        } else if (i + 1 < length && begin[i + 1] == '"') {
            bytes.append('"');
            ++i;
        }
        // A lone quote is a closing quote: not part of the text.
    }
    return bytes;
}

QString cellText(std::string_view text, const CsvCell &cell) {
    if (!cell.quoted)
        return decodedCellText(QByteArrayView(text.data() + cell.begin, cell.end - cell.begin));
    return decodedCellText(cellBytes(text, cell));
}

std::optional<Number> cellNumber(std::string_view text, const CsvCell &cell) {
    if (cell.closedByQuote)
        return std::nullopt;
    if (!cell.quoted)
        return readNumber(text.substr(size_t(cell.begin), size_t(cell.end - cell.begin)));
    // Only a quoted cell that never closed gets here, so `"1"2` at the end of the text is read as
    // 12.
    const QByteArray bytes = cellBytes(text, cell);
    return readNumber(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void CsvWriter::beginRow() {
    if (_anyRow)
        _out.append("\r\n", 2);
    // finishPart() leaves this set, so the first row of the next part still begins with CR LF and
    // the parts can be joined as they are.
    _anyRow = true;
}

void CsvWriter::writeCell(const QString &cell, NumberLikeText numberLike) {
    // A U+FEFF that opens the whole text would be taken for a byte-order mark and skipped.
    bool needsQuotes =
        _quoteLeadingByteOrderMark && _out.isEmpty() && cell.startsWith(QChar(0xFEFF));
    for (QChar c : cell) {
        if (needsQuotes)
            break;
        const char16_t u = c.unicode();
        if (u == ',' || u == '"' || u == '\r' || u == '\n') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes && numberLike == NumberLikeText::Quoted && readNumber(cell))
        needsQuotes = true;
    auto append = [&](QStringView part) {
        const qsizetype oldSize = _out.size();
        // The space required is an upper bound, so the buffer grows to it first and is then cut
        // back to what the encoder wrote.
        _out.resize(oldSize + _encoder.requiredSpace(part.size()));
        char *end = _encoder.appendToBuffer(_out.data() + oldSize, part);
        _out.resize(end - _out.constData());
    };
    if (!needsQuotes) {
        append(cell);
        return;
    }
    _out.append('"');
    QStringView rest(cell);
    qsizetype quote;
    while ((quote = rest.indexOf(u'"')) >= 0) {
        // Each piece goes out with its own quote, and the second one follows: `a"b` becomes
        // `"a""b"`.
        append(rest.left(quote + 1));
        _out.append('"');
        rest = rest.mid(quote + 1);
    }
    append(rest);
    _out.append('"');
}

QByteArray CsvWriter::finish() {
    // Such a row has added no bytes of its own, and the reader starts no row at the end of the
    // text, so it would be lost.
    if (_lastRowIsOneEmptyCell)
        _out.append("\"\"", 2);
    return std::move(_out);
}
