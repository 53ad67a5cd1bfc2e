#include "format/lf_row_ends.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;

// How a cell ended.
enum class CellEnd { Comma, CrLf, Lf, Text };

// Goes through the cells as CsvReader reads them, but with LF alone ending a row too; with
// write, builds the text in the dialect's form on the way.
template <bool write> class RowEndScanner {
public:
    explicit RowEndScanner(QByteArrayView bytes) : _data(bytes.data()), _size(bytes.size()) {}

    CrLfText scan() {
        if constexpr (write)
            _out.bytes.reserve(_size + qsizetype(std::count(_data, _data + _size, '\n')));
        if (_size >= 3 && std::memcmp(_data, "\xEF\xBB\xBF", 3) == 0)
            copy(0, _pos = 3);
        int row = 0;
        qsizetype teaIndexes = 0;
        while (_pos < _size) {
            ++row;
            const bool padded = row == teaIndexRow || row == teaNameRow;
            // The cells counted so far, and the output's end after the last one kept.
            qsizetype cells = 0;
            qsizetype kept = 0;
            qsizetype keptEnd = 0;
            CellEnd end = CellEnd::Comma;
            while (end == CellEnd::Comma) {
                const qsizetype from = _pos;
                qsizetype to = 0;
                end = nextCell(to);
                copy(from, to);
                ++cells;
                const bool empty = to == from;
                if (!empty || cells == 1 || (row == teaNameRow && cells <= teaIndexes)) {
                    kept = cells;
                    keptEnd = _out.bytes.size();
                }
                if (end == CellEnd::Comma)
                    append(",", 1);
            }
            if (padded && kept < cells) {
                _out.paddingDropped += cells - kept;
                if constexpr (write) {
                    _shift += _out.bytes.size() - keptEnd;
                    _out.bytes.truncate(keptEnd);
                    _out.shifts.emplace_back(keptEnd, _shift);
                }
            }
            if (row == teaIndexRow)
                teaIndexes = kept;
            if (end == CellEnd::Lf) {
                ++_out.lfRowEnds;
                if constexpr (!write)
                    break;
                append("\r\n", 2);
                _out.shifts.emplace_back(_out.bytes.size() - 1, --_shift);
            } else if (end == CellEnd::CrLf) {
                append("\r\n", 2);
            }
        }
        return std::move(_out);
    }

private:
    // Reads the cell at the position, gives where its bytes end and moves past what ended it.
    CellEnd nextCell(qsizetype &cellEnd) {
        qsizetype at = _pos;
        if (at < _size && _data[at] == '"') {
            ++at;
            while (true) {
                const void *quote =
                    at < _size ? std::memchr(_data + at, '"', size_t(_size - at)) : nullptr;
                // Never closed: the rest of the text is the cell's.
                if (!quote)
                    return endText(cellEnd);
                at = static_cast<const char *>(quote) - _data + 1;
                if (at == _size)
                    return endText(cellEnd);
                const char next = _data[at];
                if (next == ',' || next == '\n' ||
                    (next == '\r' && at + 1 < _size && _data[at + 1] == '\n'))
                    return endAt(at, cellEnd);
                // A doubled quote or any other character: text, and the quoted part goes on.
                ++at;
            }
        }
        while (at < _size && _data[at] != ',' && _data[at] != '\n')
            ++at;
        if (at == _size)
            return endText(cellEnd);
        // A CR right before the LF, in this cell, makes the dialect's own row end.
        if (_data[at] == '\n' && at > _pos && _data[at - 1] == '\r')
            --at;
        return endAt(at, cellEnd);
    }

    CellEnd endText(qsizetype &cellEnd) {
        cellEnd = _pos = _size;
        return CellEnd::Text;
    }
    CellEnd endAt(qsizetype at, qsizetype &cellEnd) {
        cellEnd = at;
        switch (_data[at]) {
        case ',':
            _pos = at + 1;
            return CellEnd::Comma;
        case '\n':
            _pos = at + 1;
            return CellEnd::Lf;
        default:
            _pos = at + 2;
            return CellEnd::CrLf;
        }
    }

    void copy(qsizetype from, qsizetype to) { append(_data + from, to - from); }
    void append(const char *bytes, qsizetype count) {
        if constexpr (write)
            _out.bytes.append(bytes, count);
    }

    const char *_data;
    qsizetype _size;
    qsizetype _pos = 0;
    // What is added to an offset of the output to reach the file's, from here on.
    qsizetype _shift = 0;
    CrLfText _out;
};

} // namespace

qsizetype CrLfText::fileOffset(qsizetype offset) const {
    const auto after =
        std::upper_bound(shifts.cbegin(), shifts.cend(), offset,
                         [](qsizetype at, const std::pair<qsizetype, qsizetype> &shift) {
                             return at < shift.first;
                         });
    return after == shifts.cbegin() ? offset : offset + std::prev(after)->second;
}

CrLfText withCrLfRowEnds(QByteArrayView bytes) {
    return RowEndScanner<true>(bytes).scan();
}

bool hasLfRowEnds(QByteArrayView bytes) {
    return RowEndScanner<false>(bytes).scan().lfRowEnds > 0;
}
