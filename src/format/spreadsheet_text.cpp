#include "format/spreadsheet_text.h"

#include "model/settings_field.h"
#include "rules/number_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;
constexpr int titleRow = 4;
constexpr qsizetype settingsCells = 8;

// How a cell ended.
enum class CellEnd { Comma, CrLf, Lf, Text };

// A cell's bytes in the file: from its first byte (an opening quote too) to past its last,
// before what ended it.
struct Cell {
    qsizetype from = 0;
    qsizetype to = 0;
    bool quoted = false;
    // Its last byte is the quote that closed it.
    bool closedByQuote = false;

    bool isEmptyBare() const { return !quoted && to == from; }
};

// Goes through the text as CsvReader reads it, but with LF alone ending a row too; with write,
// builds the text in the dialect's form on the way. The first four rows and the rows that end
// with an empty cell are read cell by cell, for their padding; the others only stop where a
// quote opens or a line ends, and are copied whole between the CRs put in, since a file of
// millions of rows is read so once more. Without write, it stops at the first LF row end.
template <bool write> class SpreadsheetScanner {
public:
    SpreadsheetScanner(QByteArrayView bytes, bool keepShifts)
        : _data(bytes.data()), _size(bytes.size()), _keepShifts(keepShifts) {}

    SpreadsheetText scan() {
        // Each LF may gain a CR, and a restored last row takes four bytes; nothing else grows.
        if constexpr (write)
            _out.bytes.resize(_size + qsizetype(std::count(_data, _data + _size, '\n')) + 4);
        if (_size >= 3 && std::memcmp(_data, "\xEF\xBB\xBF", 3) == 0)
            _pos = 3;
        int row = 0;
        qsizetype teas = 0;
        Found next;
        while (_pos < _size) {
            ++row;
            if (row <= titleRow) {
                const qsizetype kept =
                    copyRow(row, row == teaNameRow ? std::max<qsizetype>(teas, 1) : 1);
                if (row == teaIndexRow)
                    teas = kept;
                continue;
            }
            const qsizetype rowStart = _pos;
            qsizetype contentEnd = 0;
            const CellEnd end = skipRow(next, contentEnd);
            const bool last = _pos >= _size;
            if (last || (contentEnd > rowStart && _data[contentEnd - 1] == ',')) {
                _pos = rowStart;
                copyRow(row, settingsCells);
            } else if (end == CellEnd::Lf) {
                lfRowEnd();
            }
        }
        if constexpr (write) {
            copyUpTo(_size);
            _out.bytes.truncate(_written);
        }
        return std::move(_out);
    }

private:
    // The next quote and LF found, ahead of the position or behind it once passed.
    struct Found {
        qsizetype quote = -1;
        qsizetype lf = -1;
    };
    qsizetype find(char c) const {
        const void *at =
            _pos < _size ? std::memchr(_data + _pos, c, size_t(_size - _pos)) : nullptr;
        return at ? static_cast<const char *>(at) - _data : _size;
    }

    // From a row start, past its row end; gives how it ended and where its cells end.
    CellEnd skipRow(Found &next, qsizetype &contentEnd) {
        while (true) {
            CellEnd end = CellEnd::Comma;
            if (_pos < _size && _data[_pos] == '"') {
                Cell cell;
                end = nextCell(cell);
            } else {
                end = skipBare(_pos, next);
            }
            switch (end) {
            case CellEnd::Comma:
                continue;
            case CellEnd::Lf:
                contentEnd = _pos - 1;
                return end;
            case CellEnd::CrLf:
                contentEnd = _pos - 2;
                return end;
            case CellEnd::Text:
                contentEnd = _size;
                return end;
            }
        }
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

    // Puts a CR before the LF alone that ended the row just passed.
    void lfRowEnd() {
        ++_out.shapes.lfRowEnds;
        if constexpr (!write) {
            // Found: no more is asked.
            _pos = _size;
        } else {
            copyUpTo(_pos - 1);
            append("\r", 1);
            _shift -= 1;
            addShift(_written);
        }
    }

    static bool holdsInteger(std::string_view bytes) {
        const std::optional<Number> number = readNumber(bytes);
        return number && number->isInteger();
    }

    // The text of a tea index in quotes that holds an integer and nothing a bare cell cannot; none
    // for any other cell. A quote followed by another is one in the text, followed by anything
    // else it goes.
    std::optional<std::string> quotedInteger(const Cell &cell) const {
        if (!cell.quoted || !cell.closedByQuote || cell.to - cell.from < 2)
            return std::nullopt;
        const std::string_view inner(_data + cell.from + 1, size_t(cell.to - cell.from - 2));
        std::string text;
        for (size_t at = 0; at < inner.size(); ++at) {
            if (inner[at] != '"') {
                text += inner[at];
                continue;
            }
            if (at + 1 < inner.size() && inner[at + 1] == '"')
                return std::nullopt;
        }
        // White space around an integer may be a line break, which a bare cell cannot hold.
        if (text.find_first_of(",\r\n") != std::string::npos || !holdsInteger(text))
            return std::nullopt;
        return text;
    }

    // What copying a row cell by cell found: its cells, the last that is not padding, and
    // where the output ends after the first cell, the eighth, the one `keep` names and that one.
    struct RowCopy {
        qsizetype start = 0;
        qsizetype cells = 0;
        qsizetype filled = 0;
        qint64 unquoted = 0;
        bool holdsNumber = false;
        qsizetype endOfFirst = 0;
        qsizetype endOfEighth = 0;
        qsizetype endOfKeep = 0;
        qsizetype endOfFilled = 0;
    };

    // The row at the position, cell by cell, less the empty cells that end it past `keep`: a
    // last row keeps one unless it holds a number and eight cells, which makes it a settings
    // row whose empty closing row is put back after it. Tea indexes lose their quotes. Moves
    // past the row end; gives the cells kept.
    qsizetype copyRow(int row, qsizetype keep) {
        copyUpTo(_pos);
        RowCopy copy;
        copy.start = _pos;
        Cell cell;
        CellEnd end = CellEnd::Comma;
        while (end == CellEnd::Comma) {
            end = nextCell(cell);
            copyCell(row == teaIndexRow, keep, cell, copy);
            if (end == CellEnd::Comma)
                append(",", 1);
        }
        const bool last = _pos >= _size;
        // A quote still open at the end holds whatever would follow it.
        const bool restore = last && row >= firstSettingsRow && copy.holdsNumber &&
                             copy.cells >= settingsCells && cell.closedByQuote == cell.quoted;
        if (last && row >= firstSettingsRow)
            keep = restore ? settingsCells : 1;
        const qsizetype kept = std::min(copy.cells, std::max(keep, copy.filled));
        const bool footer = last && !restore && row > titleRow;
        if (kept < copy.cells)
            dropPadding(row, keep, kept, copy, end == CellEnd::Text, footer);
        _out.shapes.quotedIndexes += copy.unquoted;
        if constexpr (write) {
            const int textRow = row <= titleRow ? row - 1
                                : footer        ? int(SpreadsheetText::Footer)
                                                : -1;
            if (textRow >= 0 && (kept < copy.cells || copy.unquoted > 0))
                _out.changedTextRows[size_t(textRow)] =
                    QByteArray(_data + copy.start, cell.to - copy.start);
        }
        _copied = _pos;
        endRow(end);
        if (restore) {
            if (end == CellEnd::Text)
                append("\r\n", 2);
            append("\"\"", 2);
            _out.shapes.lastRowRestored = true;
            _out.restoredAfterRow = row;
        }
        return kept;
    }

    // One cell of a row copied cell by cell: a tea index in quotes without them.
    void copyCell(bool teaIndexes, qsizetype keep, const Cell &cell, RowCopy &copy) {
        ++copy.cells;
        const std::optional<std::string> integer = teaIndexes ? quotedInteger(cell) : std::nullopt;
        if (integer) {
            ++copy.unquoted;
            if (_out.firstQuotedIndex == 0)
                _out.firstQuotedIndex = int(copy.cells);
            // Offsets inside the cell are never asked for: its start and its end are the
            // file's.
            _shift += 1;
            addShift(_written);
            append(integer->data(), qsizetype(integer->size()));
            _shift += cell.to - cell.from - 1 - qsizetype(integer->size());
            addShift(_written);
        } else {
            append(_data + cell.from, cell.to - cell.from);
        }
        if (!cell.isEmptyBare()) {
            copy.filled = copy.cells;
            copy.endOfFilled = _written;
        }
        if (!copy.holdsNumber && !cell.quoted && cell.to > cell.from)
            copy.holdsNumber =
                readNumber(std::string_view(_data + cell.from, size_t(cell.to - cell.from)))
                    .has_value();
        if (copy.cells == 1)
            copy.endOfFirst = _written;
        if (copy.cells == settingsCells)
            copy.endOfEighth = _written;
        if (copy.cells == keep)
            copy.endOfKeep = _written;
    }

    // Takes the cells after the kept ones off the output; a last row left one empty cell is
    // written "", which stays a row.
    void dropPadding(int row, qsizetype keep, qsizetype kept, const RowCopy &copy, bool endsText,
                     bool footer) {
        const qsizetype dropped = copy.cells - kept;
        ++_out.shapes.paddedRows;
        _out.shapes.paddingCells += dropped;
        if (row >= firstSettingsRow && !footer) {
            ++_out.shapes.paddedSettingsRows;
            _out.shapes.settingsPaddingCells += dropped;
        }
        if (row == teaIndexRow) {
            _out.teaIndexPadding = dropped;
            _out.teaIndexPaddingFrom = int(kept) + 1;
        }
        if constexpr (write) {
            const qsizetype keptEnd = copy.filled >= keep     ? copy.endOfFilled
                                      : keep == 1             ? copy.endOfFirst
                                      : keep == settingsCells ? copy.endOfEighth
                                                              : copy.endOfKeep;
            _shift += _written - keptEnd;
            _written = keptEnd;
            while (!_out.shifts.empty() && _out.shifts.back().first >= keptEnd)
                _out.shifts.pop_back();
            addShift(keptEnd);
            if (endsText && kept == 1 && copy.filled == 0)
                append("\"\"", 2);
        }
    }

    // The line end of a row copied cell by cell, CR LF where it was LF alone.
    void endRow(CellEnd end) {
        switch (end) {
        case CellEnd::Lf:
            ++_out.shapes.lfRowEnds;
            if constexpr (write) {
                append("\r\n", 2);
                _shift -= 1;
                addShift(_written - 1);
            } else {
                // Found: no more is asked.
                _pos = _size;
            }
            break;
        case CellEnd::CrLf:
            append("\r\n", 2);
            break;
        default:
            break;
        }
    }

    // Reads the cell at the position and moves past what ended it.
    CellEnd nextCell(Cell &cell) {
        cell = Cell{_pos, _pos, false, false};
        qsizetype at = _pos;
        if (at < _size && _data[at] == '"') {
            cell.quoted = true;
            ++at;
            while (true) {
                const void *quote =
                    at < _size ? std::memchr(_data + at, '"', size_t(_size - at)) : nullptr;
                // Never closed: the rest of the text is the cell's.
                if (!quote)
                    return endText(cell);
                at = static_cast<const char *>(quote) - _data + 1;
                if (at == _size) {
                    cell.closedByQuote = true;
                    return endText(cell);
                }
                const char next = _data[at];
                if (next == ',' || next == '\n' ||
                    (next == '\r' && at + 1 < _size && _data[at + 1] == '\n')) {
                    cell.closedByQuote = true;
                    return endAt(at, cell);
                }
                // A doubled quote or any other character: text, and the quoted part goes on.
                ++at;
            }
        }
        while (at < _size && _data[at] != ',' && _data[at] != '\n')
            ++at;
        if (at == _size)
            return endText(cell);
        // A CR right before the LF, in this cell, makes the dialect's own row end.
        if (_data[at] == '\n' && at > _pos && _data[at - 1] == '\r')
            --at;
        return endAt(at, cell);
    }

    CellEnd endText(Cell &cell) {
        cell.to = _pos = _size;
        return CellEnd::Text;
    }
    CellEnd endAt(qsizetype at, Cell &cell) {
        cell.to = at;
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
    SpreadsheetText _out;
};

} // namespace

qsizetype SpreadsheetText::fileOffset(qsizetype offset) const {
    const auto after =
        std::upper_bound(shifts.cbegin(), shifts.cend(), offset,
                         [](qsizetype at, const std::pair<qsizetype, qsizetype> &shift) {
                             return at < shift.first;
                         });
    return after == shifts.cbegin() ? offset : offset + std::prev(after)->second;
}

SpreadsheetText inDialectForm(QByteArrayView bytes, bool keepShifts) {
    return SpreadsheetScanner<true>(bytes, keepShifts).scan();
}

bool hasLfRowEnds(QByteArrayView bytes) {
    return SpreadsheetScanner<false>(bytes, false).scan().shapes.lfRowEnds > 0;
}
