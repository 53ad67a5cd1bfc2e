#include "format/lf_row_ends.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;

// How a cell ended.
enum class CellEnd { Comma, CrLf, Lf, Text };

// Goes through the text as CsvReader reads it, but with LF alone ending a row too; with write,
// builds the text in the dialect's form on the way. The tea rows are read cell by cell, for
// their padding; the others only stop where a quote opens or a line ends, and are copied whole
// between the CRs put in, since a file of millions of rows is read so once more.
template <bool write> class RowEndScanner {
public:
    RowEndScanner(QByteArrayView bytes, bool keepShifts)
        : _data(bytes.data()), _size(bytes.size()), _keepShifts(keepShifts) {}

    CrLfText scan() {
        if constexpr (write)
            _out.bytes.resize(_size + qsizetype(std::count(_data, _data + _size, '\n')));
        if (_size >= 3 && std::memcmp(_data, "\xEF\xBB\xBF", 3) == 0)
            _pos = 3;
        qsizetype teaIndexes = 0;
        for (int row = 1; row < teaIndexRow && _pos < _size; ++row)
            scanRows(true);
        for (int row = teaIndexRow; row <= teaNameRow && _pos < _size; ++row)
            teaIndexes = scanPaddedRow(row, teaIndexes);
        if (_pos < _size)
            scanRows(false);
        if constexpr (write) {
            copyUpTo(_size);
            _out.bytes.truncate(_written);
        }
        return std::move(_out);
    }

private:
    // From a row start: one row, or all the rest.
    void scanRows(bool oneRow) {
        Found next;
        while (_pos < _size) {
            // A quote opens a cell only at its start; in a bare cell it is text.
            const qsizetype cellStart = _pos;
            const CellEnd end = _data[_pos] == '"' ? skipQuotedCell() : skipBare(cellStart, next);
            if ((end == CellEnd::Lf || end == CellEnd::CrLf) && (!rowEnded(end) || oneRow))
                return;
        }
    }

    // The next quote and LF found, ahead of the position or behind it once passed.
    struct Found {
        qsizetype quote = -1;
        qsizetype lf = -1;
    };
    qsizetype find(char c) const {
        const void *at = std::memchr(_data + _pos, c, size_t(_size - _pos));
        return at ? static_cast<const char *>(at) - _data : _size;
    }

    // Through bare cells from a cell start, to a quote that opens the next cell (Comma) or past
    // the line end that ends the row.
    CellEnd skipBare(qsizetype bareFrom, Found &next) {
        while (true) {
            if (next.quote < _pos)
                next.quote = find('"');
            if (next.lf < _pos)
                next.lf = find('\n');
            if (next.lf < next.quote) {
                // A CR right before the LF, in the bare text, makes the dialect's own row end.
                const bool crLf = next.lf > bareFrom && _data[next.lf - 1] == '\r';
                _pos = next.lf + 1;
                return crLf ? CellEnd::CrLf : CellEnd::Lf;
            }
            _pos = next.quote;
            if (_pos == _size)
                return CellEnd::Text;
            if (_data[_pos - 1] == ',')
                return CellEnd::Comma;
            ++_pos;
        }
    }

    // Past a quoted cell at the position, to past what ended it.
    CellEnd skipQuotedCell() {
        qsizetype cellEnd = 0;
        return nextCell(cellEnd);
    }

    // Notes a row end just passed, putting in the CR of an LF alone; false when the scan is over.
    bool rowEnded(CellEnd end) {
        if (end != CellEnd::Lf)
            return true;
        ++_out.lfRowEnds;
        if constexpr (!write) {
            // Found: no more is asked.
            _pos = _size;
            return false;
        } else {
            copyUpTo(_pos - 1);
            append("\r", 1);
            _shift -= 1;
            addShift(_written);
            return true;
        }
    }

    // The tea index or name row, cell by cell: the empty cells that end it go, but the name row
    // keeps a cell for each tea index and every row its first; a row of empty cells alone stays
    // as it is, since an empty last row would be none. Gives the cells kept.
    qsizetype scanPaddedRow(int row, qsizetype teaIndexes) {
        copyUpTo(_pos);
        bool firstEmpty = false;
        qsizetype cells = 0;
        qsizetype kept = 0;
        qsizetype keptEnd = 0;
        CellEnd end = CellEnd::Comma;
        while (end == CellEnd::Comma) {
            const qsizetype from = _pos;
            qsizetype to = 0;
            end = nextCell(to);
            append(_data + from, to - from);
            ++cells;
            if (cells == 1)
                firstEmpty = to == from;
            if (to != from || cells == 1 || (row == teaNameRow && cells <= teaIndexes)) {
                kept = cells;
                keptEnd = _written;
            }
            if (end == CellEnd::Comma)
                append(",", 1);
        }
        if (kept < cells && (kept > 1 || !firstEmpty)) {
            _out.paddingDropped += cells - kept;
            if constexpr (write) {
                _shift += _written - keptEnd;
                _written = keptEnd;
                addShift(keptEnd);
            }
        }
        _copied = _pos;
        if (end == CellEnd::Lf) {
            ++_out.lfRowEnds;
            if constexpr (write) {
                append("\r\n", 2);
                _shift -= 1;
                addShift(_written - 1);
            } else {
                // Found: no more is asked.
                _pos = _size;
            }
        } else if (end == CellEnd::CrLf) {
            append("\r\n", 2);
        }
        return kept;
    }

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

    // From this offset of the output on, the shift as it stands now reaches the file's offsets.
    void addShift(qsizetype at) {
        if (_keepShifts)
            _out.shifts.emplace_back(at, _shift);
    }

    // The file's bytes from the last copied up to the offset go out as they are.
    void copyUpTo(qsizetype to) {
        append(_data + _copied, to - _copied);
        _copied = to;
    }
    void append(const char *bytes, qsizetype count) {
        if constexpr (write) {
            std::memcpy(_out.bytes.data() + _written, bytes, size_t(count));
            _written += count;
        }
    }

    const char *_data;
    qsizetype _size;
    bool _keepShifts;
    qsizetype _pos = 0;
    // The file's bytes before this went out already, and the output's length.
    qsizetype _copied = 0;
    qsizetype _written = 0;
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

CrLfText withCrLfRowEnds(QByteArrayView bytes, bool keepShifts) {
    return RowEndScanner<true>(bytes, keepShifts).scan();
}

bool hasLfRowEnds(QByteArrayView bytes) {
    return RowEndScanner<false>(bytes, false).scan().lfRowEnds > 0;
}
