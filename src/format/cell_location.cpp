/*
 * Turns a row and cell number into a line, a column and a byte offset. startOf() reads rows
 * forward until it holds the wanted one and gives the cell's offset in the text without the
 * byte-order mark; placeAt() then counts lines and characters up to that offset. Both keep their
 * progress in members, which is why requests in file order share one pass.
 */
#include "format/cell_location.h"

#include <cstring>

namespace {

std::string_view withoutMark(QByteArrayView bytes) {
    std::string_view text(bytes.data(), size_t(bytes.size()));
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.remove_prefix(3);
    return text;
}

// UTF-8 continuation bytes are no characters of their own.
qint64 charactersIn(const char *from, const char *to) {
    qint64 count = 0;
    for (const char *at = from; at != to; ++at)
        count += (static_cast<unsigned char>(*at) & 0xC0U) != 0x80U;
    return count;
}

} // namespace

// _markBytes is 3 or 0 and is added back to offsets at the end. _reader is built from _text, so
// _text must stay declared ahead of it.
CellLocator::CellLocator(QByteArrayView bytes)
    : _text(withoutMark(bytes)), _markBytes(bytes.size() - qint64(withoutMark(bytes).size())),
      _reader(_text) {}

CellLocation CellLocator::locate(int row, int cell) {
    if (row <= 0)
        return {};
    return placeAt(startOf(row, cell));
}

CellLocation CellLocator::locateLastCharacter() {
    return _text.empty() ? CellLocation{} : placeAt(qint64(_text.size()) - 1);
}

qint64 CellLocator::startOf(int row, int cell) {
    while (_row < row && !_ended) {
        if (_reader.nextRow(_cells))
            ++_row;
        else
            _ended = true;
    }
    // nextRow() clears the cells when it finds no further row, so an empty list also means that
    // the end of the text was reached.
    if (_row < row || _cells.empty())
        return qint64(_text.size());
    if (cell <= 0)
        cell = 1;
    if (size_t(cell) > _cells.size()) {
        const CsvCell &last = _cells.back();
        return last.end;
    }
    const CsvCell &found = _cells[size_t(cell) - 1];
    // A quoted cell's span begins after its opening quote, so one byte is taken off. In a,"b" the
    // span begins at 3 and the quote is at 2.
    return found.quoted ? found.begin - 1 : found.begin;
}

CellLocation CellLocator::placeAt(qint64 offset) {
    // Findings come in file order; one that goes back (two cells of one row asked out of
    // order) is counted again from the file's start.
    if (offset < _counted) {
        _counted = 0;
        _line = 1;
        _columnAtCounted = 1;
    }
    const char *data = _text.data();
    const char *at = data + _counted;
    const char *end = data + offset;
    while (at != end) {
        const void *lineEnd = std::memchr(at, '\n', size_t(end - at));
        if (!lineEnd)
            break;
        at = static_cast<const char *>(lineEnd) + 1;
        ++_line;
        _columnAtCounted = 1;
        _counted = at - data;
    }
    _columnAtCounted += charactersIn(data + _counted, end);
    _counted = offset;
    return CellLocation{_line, _columnAtCounted, offset + _markBytes};
}
