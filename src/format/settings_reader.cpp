#include "format/settings_layout.h"

#include "format/csv_dialect.h"
#include "format/merge_conflict.h"
#include "format/spreadsheet_text.h"
#include "format/value_table.h"
#include "format/written_bytes.h"
#include "i18n/user_facing_error.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;

// Thrown into a part of the reading whose result is no longer wanted.
struct ReadingAbandoned {};

// The progress of a reading done in parts at once: each part says how far it has come, and
// asks whether to go on.
class SharedProgress {
public:
    SharedProgress(WorkProgress *progress, int parts) : _progress(progress), _done(size_t(parts)) {}

    void report(int part, qint64 done) {
        if (part != 0 && _abandoned)
            throw ReadingAbandoned();
        if (!_progress)
            return;
        _progress->throwIfCancelled();
        _done[size_t(part)] = done;
        qint64 sum = 0;
        for (const std::atomic<qint64> &each : _done)
            sum += each;
        _progress->setDone(sum);
    }
    // The parts after the first stop at their next report.
    void abandon() { _abandoned = true; }

private:
    WorkProgress *_progress;
    std::vector<std::atomic<qint64>> _done;
    std::atomic<bool> _abandoned{false};
};

// The first thing wrong, with its text made once the row is known in the whole file.
struct Finding {
    std::function<LocalizedText(int row)> describe;
    int row = 0;
    int cell = 0;
    // The rule's stable id, as UserFacingError::kind() gives it.
    QString kind;
};

// The ids of a stretch's settings rows. While every id fits in two bytes, as in a file of few
// distinct values, they are kept in two: then they take half the memory while the file's bytes
// are still held, and their full width only once the bytes may have gone. Past that, rows whose
// ids follow one another, as where no value repeats, are held eight at a time as one id.
struct RowIds {
    using Narrow = std::vector<quint16, LargePageAllocator<quint16>>;
    static constexpr ValueId narrowLimit = 0xFFFF;

    Narrow narrow;
    RowIdBlock::Builder wide;
    bool isNarrow = true;

    size_t rowCount() const {
        return isNarrow ? narrow.size() / SettingsRows::fieldCount : wide.rowCount();
    }
    // From here on at full width, with room for this many rows.
    void widen(size_t rows) {
        wide.reserve(std::max(rows, narrow.size() / SettingsRows::fieldCount));
        SettingsRows::RowIds row;
        for (size_t at = 0; at < narrow.size(); at += SettingsRows::fieldCount) {
            std::copy_n(narrow.cbegin() + qsizetype(at), SettingsRows::fieldCount, row.begin());
            wide.append(row.data());
        }
        narrow = Narrow();
        isNarrow = false;
    }
    // The ids at full width, each moved on by `moved`.
    RowIdBlock take(ValueId moved) {
        RowIdBlock block;
        if (isNarrow) {
            SettingsRows::IdList ids;
            ids.reserve(narrow.size());
            // In large pages like the bytes the reading has just let go, which they take again.
            adviseLargePages(ids.data(), ids.capacity() * sizeof(ValueId));
            ids.assign(narrow.cbegin(), narrow.cend());
            narrow = Narrow();
            block = RowIdBlock(std::move(ids));
        } else {
            block = wide.finish();
        }
        block.shift(moved);
        return block;
    }
};

// The settings rows of a reading: their values, and each part's ids with what moves them on
// into those values.
struct ReadRows {
    SettingsValues values;
    std::vector<std::pair<RowIds, ValueId>> parts;

    // The parts' ids at full width, the second's on a thread of its own meanwhile.
    SettingsRows take() {
        std::vector<RowIdBlock> blocks(parts.size());
        const auto widen = [this, &blocks](size_t part) {
            blocks[part] = parts[part].first.take(parts[part].second);
        };
        if (parts.size() == 2) {
            std::exception_ptr failure;
            std::thread other([&] {
                try {
                    widen(1);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
            widen(0);
            other.join();
            if (failure)
                std::rethrow_exception(failure);
        } else if (parts.size() == 1) {
            widen(0);
        }
        parts.clear();
        return {std::move(values), std::move(blocks)};
    }
};

// Reads the rows of one stretch of the text: from the file's start, the header, tea and title
// rows and then settings rows; from a later row start, settings rows only. The last row read is
// held back, since only the rows after it tell whether it is a settings row or the footer.
// Rows, findings and the open quote count from the stretch's first row.
class RowsReader {
public:
    enum class Start { FileStart, SettingsRows };

    RowsReader(std::string_view text, qsizetype textOffset, qsizetype from, Start start,
               bool checkValues, SharedProgress &progress, int part)
        : _text(text), _textOffset(textOffset), _reader(text, from), _start(start),
          _checkValues(checkValues), _progress(progress), _part(part), _from(from),
          _values(text, textOffset) {
        // A settings row takes at least nine bytes; reserving for the whole text costs no
        // memory until the rows are there. The first part's values take in the second's.
        _rowsAtMost = (text.size() - size_t(from)) / 9 + 1;
        _ids.narrow.reserve(_rowsAtMost * SettingsRows::fieldCount);
        _values.reserve(_rowsAtMost * SettingsRows::fieldCount);
        if (checkValues)
            _failures.reserve(_rowsAtMost);
    }

    // Reads rows until the text ends, or until the next row would start at or after stopAt.
    void read(qsizetype stopAt) {
        while (_reader.position() < stopAt) {
            const qsizetype rowStart = _reader.position();
            if (!_reader.beginRow())
                break;
            ++_rowCount;
            if (_rowCount % 4096 == 0)
                _progress.report(_part, qint64(_reader.position() - _from));
            // After the first finding only the rows are counted, since a file with too few
            // rows is named as such whatever else is wrong with it.
            if (_finding) {
                skipRow();
                continue;
            }
            _rowStart = rowStart;
            readRow();
        }
        // The bytes after a finding were not checked cell by cell.
        if (_finding)
            requireUtf8(
                _text.substr(size_t(_uncheckedFrom), size_t(_reader.position() - _uncheckedFrom)));
    }

    // Takes the held row as a settings row: another stretch follows with at least one row.
    void releaseHeldRow() {
        if (_holding && !_finding)
            appendSettingsRow(_rowCount);
        _holding = false;
    }

    // Takes the held row as the footer, at the row number given.
    void takeFooter(TextRow &footer, std::optional<Finding> &finding, int rowNumber) {
        if (!_holding)
            return;
        SettingsRows::IdList ids(_held.begin(), _held.begin() + std::min(_heldCount, _held.size()));
        int numberAt = 0;
        for (size_t cell = 0; cell < ids.size() && numberAt == 0; ++cell)
            numberAt = _heldFacts[cell].numberCell ? int(cell) + 1 : 0;
        // Only the first cells of a longer row were kept: the footer is read again, whole.
        if (_heldCount > _held.size()) {
            ids.clear();
            numberAt = 0;
            CsvReader reader(_text, _heldStart);
            reader.beginRow();
            CsvCell cell;
            CellFacts facts;
            bool more = true;
            while (more) {
                more = reader.nextCell(cell);
                ids.push_back(_values.intern(cell, facts));
                if (facts.numberCell && numberAt == 0)
                    numberAt = int(ids.size());
            }
        }
        if (numberAt != 0) {
            const int cell = numberAt;
            finding =
                Finding{[cell](int row) { return TranslateExtension::numberInTextRow(row, cell); },
                        rowNumber, cell, QStringLiteral("number-in-text-row")};
            return;
        }
        footer = textRow(std::move(ids));
    }

    // The bytes of the first four rows of the file, without their line ends.
    const std::array<std::string_view, firstSettingsRow - 1> &leadingRows() const {
        return _leadingRows;
    }
    // The held row's bytes without the CR LF that ended it, and whether one did: a CR LF inside
    // a quote that never closed is the cell's text.
    std::string_view heldRowBytes(bool &lineEnded) const {
        std::string_view row = _text.substr(size_t(_heldStart), size_t(_heldEnd - _heldStart));
        const std::optional<CsvReader::Position> open = _reader.unclosedQuote();
        lineEnded = !(open && open->row == _rowCount) && row.size() >= 2 &&
                    row.substr(row.size() - 2) == "\r\n";
        if (lineEnded)
            row.remove_suffix(2);
        return row;
    }

    qsizetype position() const { return _reader.position(); }
    int rowCount() const { return _rowCount; }
    bool holdsRow() const { return _holding; }
    const std::optional<Finding> &finding() const { return _finding; }
    std::optional<CsvReader::Position> unclosedQuote() const { return _reader.unclosedQuote(); }

    TextRow headerRow;
    FileTeas teas;
    TextRow titleRow;

    ValueTable &values() { return _values; }
    RowIds &ids() { return _ids; }
    // The rows with cells after their eighth, counted among this stretch's settings rows.
    std::vector<std::pair<SettingsRows::RowId, QString>> &droppedCells() { return _droppedCells; }
    std::vector<FieldMask> &failures() { return _failures; }

private:
    void readRow() {
        if (_start == Start::FileStart && _rowCount < firstSettingsRow) {
            switch (_rowCount) {
            case 1:
                headerRow = readTextRow(_rowCount);
                break;
            case teaIndexRow:
                readTeaIndexes();
                break;
            case teaNameRow:
                readTeaNames();
                break;
            default:
                titleRow = readTextRow(_rowCount);
                break;
            }
            // Rows follow it, so a CR LF ended it.
            std::string_view row =
                _text.substr(size_t(_rowStart), size_t(_reader.position() - _rowStart));
            if (row.size() >= 2 && row.substr(row.size() - 2) == "\r\n")
                row.remove_suffix(2);
            _leadingRows[size_t(_rowCount - 1)] = row;
            return;
        }
        // A row is a settings row once another row follows it.
        if (_holding)
            appendSettingsRow(_rowCount - 1);
        if (_finding) {
            skipRow();
            return;
        }
        _heldCount = 0;
        CsvCell cell;
        PlainNumber plain;
        bool more = true;
        while (more && _heldCount < _held.size()) {
            int natural = 0;
            CellFacts &facts = _heldFacts[_heldCount];
            ValueId id = 0;
            if (_reader.nextSmallNatural(natural, more)) {
                id = _values.internSmallNatural(natural, facts);
            } else if (_reader.nextPlainNumber(plain, cell, more)) {
                id = _values.internPlainNumber(cell, plain, SettingsField(_heldCount), facts);
            } else {
                more = _reader.nextCell(cell);
                id = _values.intern(cell, facts, SettingsField(_heldCount));
            }
            _held[_heldCount++] = id;
        }
        // A settings row drops the cells after its eighth, so they are only counted and checked
        // as UTF-8 here; the footer, should the row be the last, is read again.
        if (more) {
            const qsizetype restFrom = _reader.position();
            while (more) {
                more = _reader.nextCell(cell);
                ++_heldCount;
            }
            requireUtf8(_text.substr(size_t(restFrom), size_t(_reader.position() - restFrom)));
        }
        _holding = true;
        _heldStart = _rowStart;
        _heldEnd = _reader.position();
    }

    void skipRow() {
        CsvCell cell;
        while (_reader.nextCell(cell)) {
        }
    }

    TextRow textRow(SettingsRows::IdList ids) const {
        return {std::move(ids), [this](ValueId id) { return _values.textOf(id); }};
    }

    // Calls visit(cell, index) for each cell of the row being read, index counted from 1; gives
    // the row's cell count.
    template <typename Visit> int forEachCell(Visit visit) {
        CsvCell cell;
        int index = 0;
        bool more = true;
        while (more) {
            more = _reader.nextCell(cell);
            visit(cell, ++index);
        }
        return index;
    }

    TextRow readTextRow(int rowNumber) {
        SettingsRows::IdList ids;
        forEachCell([&](const CsvCell &cell, int index) {
            if (_finding)
                return;
            if (cellNumber(_text, cell)) {
                fail([index](int row) { return TranslateExtension::numberInTextRow(row, index); },
                     rowNumber, index, QStringLiteral("number-in-text-row"));
                return;
            }
            CellFacts facts;
            ids.push_back(_values.intern(cell, facts));
        });
        return textRow(std::move(ids));
    }

    void readTeaIndexes() {
        // Room for as many teas as the row has commas before its line end, at most: a file
        // may hold millions of them.
        const std::string_view rest = _text.substr(size_t(_reader.position()));
        const std::string_view row = rest.substr(0, rest.find("\r\n"));
        const auto commas = qsizetype(std::count(row.cbegin(), row.cend(), ','));
        teas.reserve(commas + 1);
        teas.names().reserve(size_t(commas) + 1);
        forEachCell([&](const CsvCell &cell, int index) {
            if (_finding)
                return;
            const auto number = cellNumber(_text, cell);
            if (!number || !number->isInteger()) {
                fail([index](int row) { return TranslateExtension::notInteger(row, index); },
                     teaIndexRow, index, QStringLiteral("tea-index"));
                return;
            }
            teas.appendIndex(number->integer);
        });
    }

    void readTeaNames() {
        const qsizetype teaCount = teas.size();
        std::optional<int> numberAt;
        const int index = forEachCell([&](const CsvCell &cell, int at) {
            requireUtf8(rawOf(_text, cell));
            if (at > teaCount || numberAt)
                return;
            if (cellNumber(_text, cell)) {
                numberAt = at;
                return;
            }
            addTeaName(cell);
        });
        // A row too short is named before a number among the names.
        if (index < teaCount)
            fail([index, teaCount](
                     int) { return TranslateExtension::nameRowTooShort(index, int(teaCount)); },
                 teaNameRow, index + 1, QStringLiteral("tea-name-missing"));
        else if (numberAt)
            fail([cell = *numberAt](
                     int row) { return TranslateExtension::numberAtTeaName(row, cell); },
                 teaNameRow, *numberAt, QStringLiteral("number-in-tea-name"));
    }

    // A name whose text is the cell's bytes stays those bytes: a bare cell, or a quoted one
    // without doubled quotes. The writer writes names from their texts.
    void addTeaName(const CsvCell &cell) {
        const std::string_view raw = rawOf(_text, cell);
        SettingsValues &names = teas.names();
        if (SettingsValues::fitsSpan(_textOffset + cell.begin, qsizetype(raw.size()))) {
            if (!cell.quoted) {
                names.addSpan(_textOffset + cell.begin, qsizetype(raw.size()), false);
                return;
            }
            const std::string_view inner = raw.substr(0, raw.empty() ? 0 : raw.size() - 1);
            if (cell.closedByQuote && inner.find('"') == std::string_view::npos) {
                names.addSpan(_textOffset + cell.begin, qsizetype(inner.size()), true);
                return;
            }
        }
        names.add(cellText(_text, cell));
    }

    void appendSettingsRow(int rowNumber) {
        _holding = false;
        if (_heldCount < size_t(SettingsRows::fieldCount)) {
            const int cells = int(_heldCount);
            fail([cells](int row) { return TranslateExtension::settingsRowTooShort(row, cells); },
                 rowNumber, cells + 1, QStringLiteral("settings-row-too-short"));
            return;
        }
        if (_heldCount > size_t(SettingsRows::fieldCount))
            _droppedCells.emplace_back(SettingsRows::RowId(_ids.rowCount()), cellsAfterEighth());
        FieldMask failing = 0;
        appendHeldIds();
        for (int i = 0; i < SettingsRows::fieldCount; ++i)
            failing |= _heldFacts[size_t(i)].rangeFailures & FieldMask(1U << unsigned(i));
        if (!_checkValues)
            return;
        if (!fitsSoakingTime())
            failing |= timeFieldBits();
        _failures.push_back(failing);
    }

    void appendHeldIds() {
        const auto *held = _held.data();
        if (_ids.isNarrow) {
            ValueId all = 0;
            for (size_t field = 0; field < size_t(SettingsRows::fieldCount); ++field)
                all |= held[field];
            if (all <= RowIds::narrowLimit) {
                _ids.narrow.insert(_ids.narrow.end(), held, held + SettingsRows::fieldCount);
                return;
            }
            _ids.widen(_rowsAtMost);
        }
        _ids.wide.append(held);
    }

    // The held row's cells after its eighth as the file has them, read again: rows that hold
    // more are few.
    QString cellsAfterEighth() const {
        CsvReader reader(_text, _heldStart);
        reader.beginRow();
        CsvCell cell;
        for (int field = 0; field < SettingsRows::fieldCount; ++field)
            reader.nextCell(cell);
        std::string_view cells =
            _text.substr(size_t(reader.position()), size_t(_heldEnd - reader.position()));
        if (cells.size() >= 2 && cells.substr(cells.size() - 2) == "\r\n")
            cells.remove_suffix(2);
        return shownText(cells);
    }

    bool fitsSoakingTime() const {
        return fitsSoakingTimeOf(
            [this](SettingsField field) -> const CellFacts & { return _heldFacts[size_t(field)]; });
    }

    void fail(std::function<LocalizedText(int row)> describe, int row, int cell, QString kind) {
        if (!_finding) {
            _finding = Finding{std::move(describe), row, cell, std::move(kind)};
            _uncheckedFrom = _rowStart;
        }
        // What was read so far is of no use any more.
        headerRow = TextRow();
        teas.clear();
        titleRow = TextRow();
        _ids = RowIds();
        _failures = std::vector<FieldMask>();
        _droppedCells.clear();
        _holding = false;
    }

    std::string_view _text;
    qsizetype _textOffset;
    CsvReader _reader;
    Start _start;
    bool _checkValues;
    SharedProgress &_progress;
    int _part;
    qsizetype _from;
    ValueTable _values;
    size_t _rowsAtMost = 0;
    RowIds _ids;
    std::vector<FieldMask> _failures;
    std::vector<std::pair<SettingsRows::RowId, QString>> _droppedCells;
    // The held row's first cells, with their facts; _heldCount counts all its cells.
    std::array<ValueId, SettingsRows::fieldCount> _held{};
    std::array<CellFacts, SettingsRows::fieldCount> _heldFacts{};
    size_t _heldCount = 0;
    bool _holding = false;
    // Where the held row lies in the text, with its line end.
    qsizetype _heldStart = 0;
    qsizetype _heldEnd = 0;
    std::array<std::string_view, firstSettingsRow - 1> _leadingRows;
    int _rowCount = 0;
    qsizetype _rowStart = 0;
    std::optional<Finding> _finding;
    qsizetype _uncheckedFrom = 0;
};

// Below this size a file is read in one part: a second thread would cost more than it saves.
constexpr size_t splitAbove = size_t(4) << 20;

// Where a second part may start: just after the first CR LF at or after the offset given. A
// quote may have been open there, which only reading up to it tells.
std::optional<qsizetype> splitPoint(std::string_view text, size_t from) {
    const size_t lineEnd = text.find("\r\n", from);
    // The second part must hold a row, which a lone quote at the end is not.
    if (lineEnd == std::string_view::npos || text.size() - (lineEnd + 2) < 2)
        return std::nullopt;
    return qsizetype(lineEnd + 2);
}

SettingsFile assemble(RowsReader &first, RowsReader *second, std::string_view text,
                      const QByteArray &bytes, const std::shared_ptr<const void> &keeper,
                      ReadRows &rows) {
    const int rowNumber = first.rowCount() + (second ? second->rowCount() : 0);
    std::optional<Finding> finding = first.finding();
    if (!finding && second && second->finding()) {
        finding = second->finding();
        // The second part counted its rows from its own start.
        finding->row += first.rowCount();
    }
    SettingsFile file;
    RowsReader &last = second ? *second : first;
    if (rowNumber >= firstSettingsRow && !finding)
        last.takeFooter(file.footerRow, finding, rowNumber);

    // Too few rows where rows end with LF alone: the line ends are what to mend, whatever quote
    // they left open, and LF read as a row end may make the file hold.
    if (rowNumber < firstSettingsRow &&
        hasLfRowEnds(QByteArrayView(text.data(), qsizetype(text.size()))))
        throw SpreadsheetShapeRefused(TranslateExtension::tooFewRowsLfLineEnds(rowNumber), 0, 0,
                                      QStringLiteral("too-few-rows"),
                                      SpreadsheetShapeRefused::Cause::LfRowEnds);
    std::optional<CsvReader::Position> open =
        second ? second->unclosedQuote() : first.unclosedQuote();
    if (open && second)
        open->row += first.rowCount();
    // A lone quote at the very end opens no cell and starts no row, so it swallowed nothing: it
    // is named by the last row, which it follows, and is never what breaks the layout.
    if (open && open->row > rowNumber) {
        if (rowNumber >= firstSettingsRow && !finding) {
            file.warning = TranslateExtension::loneQuoteAfterLastRow(rowNumber);
            file.warningKind = QStringLiteral("lone-quote");
            file.warningRow = rowNumber;
        }
        open.reset();
    }
    // A quote that never closed swallowed the rest of the file: where the layout breaks after
    // it opened, that quote is what to mend.
    if (open) {
        const bool breaksAfter =
            rowNumber < firstSettingsRow || (finding && finding->row >= open->row);
        if (breaksAfter)
            throw UserFacingError(TranslateExtension::unclosedQuote(open->row, open->cell),
                                  open->row, open->cell, QStringLiteral("unclosed-quote"));
        if (!finding) {
            file.warning = TranslateExtension::unclosedQuoteWarning(open->row, open->cell);
            file.warningKind = QStringLiteral("unclosed-quote");
            file.warningRow = open->row;
            file.warningCell = open->cell;
        }
    }
    if (rowNumber < firstSettingsRow) {
        throw UserFacingError(TranslateExtension::tooFewRows(rowNumber), 0, 0,
                              QStringLiteral("too-few-rows"));
    }
    if (finding)
        throw UserFacingError(finding->describe(finding->row), finding->row, finding->cell,
                              finding->kind);

    file.headerRow = std::move(first.headerRow);
    file.teas = std::move(first.teas);
    file.teas.names().keepBytes(bytes, keeper);
    file.titleRow = std::move(first.titleRow);
    const auto firstRows = SettingsRows::RowId(first.ids().rowCount());
    rows.parts.emplace_back(std::move(first.ids()), 0);
    file.rowFailures = std::move(first.failures());
    file.rewrites.droppedCells = std::move(first.droppedCells());
    if (second) {
        // The second part's values join the first's, and its rows follow where they were
        // written, their ids translated.
        const ValueId moved = first.values().adopt(std::move(second->values()));
        rows.parts.emplace_back(std::move(second->ids()), moved);
        const std::vector<FieldMask> &failures = second->failures();
        file.rowFailures.insert(file.rowFailures.end(), failures.begin(), failures.end());
        for (auto &dropped : second->droppedCells())
            file.rewrites.droppedCells.emplace_back(firstRows + dropped.first,
                                                    std::move(dropped.second));
    }
    file.rewrites.values = first.values().takeRewrites();
    rows.values = first.values().takeValues(bytes, keeper);
    file.rewrites.numberSpans = rows.values.hasNumberSpans();
    file.rewrites.unquotedSpans = rows.values.hasUnquotedSpans();

    // Each row of text against what the writer makes of what was read from it.
    using Kind = ExportRewrites::TextRowKind;
    const auto compare = [&file](Kind kind, std::string_view read, const QByteArray &written) {
        file.rewrites.textRows[size_t(kind)] = rewriteOf(read, written);
    };
    const auto &leading = first.leadingRows();
    compare(Kind::Header, leading[0], headerRowBytes(file.headerRow));
    // The tea rows may be most of a file: compared piece by piece as they are written, and
    // written whole only where they differ.
    const auto compareInPieces = [&](Kind kind, std::string_view read,
                                     void (*write)(const FileTeas &, const BytesSink &)) {
        size_t at = 0;
        bool same = true;
        write(file.teas, [&](QByteArrayView piece) {
            const auto size = size_t(piece.size());
            same = same && read.substr(at, size) == std::string_view(piece.data(), size);
            at += size;
        });
        if (!same || at != read.size()) {
            QByteArray written;
            write(file.teas, [&written](QByteArrayView piece) { written.append(piece); });
            compare(kind, read, written);
        }
    };
    compareInPieces(Kind::TeaIndexes, leading[1], writeTeaIndexRow);
    compareInPieces(Kind::TeaNames, leading[2], writeTeaNameRow);
    compare(Kind::Title, leading[3], titleRowBytes(file.titleRow));
    const std::string_view footer = last.heldRowBytes(file.rewrites.finalLineEnd);
    compare(Kind::Footer, footer, footerRowBytes(file.footerRow));
    return file;
}

std::string_view withoutByteOrderMark(const QByteArray &bytes) {
    std::string_view text(bytes.constData(), size_t(bytes.size()));
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

SettingsFile readText(const QByteArray &bytes, const std::shared_ptr<const void> &keeper,
                      std::string_view text, std::optional<qsizetype> split, bool checkValues,
                      WorkProgress *progress, ReadRows &rows) {
    const qsizetype textOffset = text.data() - bytes.constData();
    if (progress)
        progress->setTotal(qint64(text.size()));
    const auto end = qsizetype(text.size());
    SharedProgress shared(progress, split ? 2 : 1);
    RowsReader first(text, textOffset, 0, RowsReader::Start::FileStart, checkValues, shared, 0);
    if (!split) {
        first.read(end);
        return assemble(first, nullptr, text, bytes, keeper, rows);
    }

    // The second half is read on another thread on the guess that its first row starts at
    // the split; the first half, read up to there, tells whether it does.
    std::optional<RowsReader> second;
    second.emplace(text, textOffset, *split, RowsReader::Start::SettingsRows, checkValues, shared,
                   1);
    std::exception_ptr secondFailure;
    std::thread worker([&] {
        try {
            second->read(end);
        } catch (const ReadingAbandoned &) {
        } catch (...) {
            secondFailure = std::current_exception();
        }
    });
    const auto abandonSecond = [&] {
        shared.abandon();
        worker.join();
    };
    try {
        first.read(*split);
    } catch (...) {
        abandonSecond();
        throw;
    }
    if (first.position() != *split || first.rowCount() < firstSettingsRow || !first.holdsRow()) {
        // The split fell inside a quoted cell, or among the first rows: read on alone.
        abandonSecond();
        first.read(end);
        return assemble(first, nullptr, text, bytes, keeper, rows);
    }
    worker.join();
    if (secondFailure)
        std::rethrow_exception(secondFailure);
    first.releaseHeldRow();
    return assemble(first, &*second, text, bytes, keeper, rows);
}

// Called while a reading's failure is handled: a file that a merge left with conflict markers
// is named so, rather than by what the markers break (a settings row of one cell). A file that
// is not UTF-8 is no text to look for rows in, and is named as such first.
[[noreturn]] void rethrowNamingConflict(std::string_view text, const UserFacingError &failure) {
    if (failure.kind() == QLatin1String("not-utf8"))
        throw;
    if (const std::optional<ConflictMarker> marker = firstConflictMarker(text)) {
        throw UserFacingError(
            TranslateExtension::mergeConflict(marker->row, marker->line, marker->text), marker->row,
            1, QStringLiteral("merge-conflict"));
    }
    throw;
}

} // namespace

SettingsFile readSettingsFile(QByteArray bytes, bool checkValues, WorkProgress *progress,
                              const std::shared_ptr<const void> &keeper) {
    const std::string_view text = withoutByteOrderMark(bytes);
    const std::optional<qsizetype> split =
        text.size() >= splitAbove && std::thread::hardware_concurrency() >= 2
            ? splitPoint(text, text.size() / 2)
            : std::nullopt;
    ReadRows rows;
    SettingsFile file;
    try {
        file = readText(bytes, keeper, text, split, checkValues, progress, rows);
    } catch (const UserFacingError &failure) {
        rethrowNamingConflict(text, failure);
    }
    file.rewrites.byteOrderMark = text.size() != size_t(bytes.size());
    // Bytes handed over go here unless the values hold them: the ids take their full width
    // in the memory the bytes took.
    bytes = QByteArray();
    file.rows = rows.take();
    return file;
}

SettingsFile readSettingsFileInParts(const QByteArray &bytes, qsizetype splitFrom,
                                     bool checkValues) {
    const std::string_view text = withoutByteOrderMark(bytes);
    ReadRows rows;
    SettingsFile file;
    try {
        file =
            readText(bytes, {}, text, splitPoint(text, size_t(std::max<qsizetype>(splitFrom, 0))),
                     checkValues, nullptr, rows);
    } catch (const UserFacingError &failure) {
        rethrowNamingConflict(text, failure);
    }
    file.rewrites.byteOrderMark = text.size() != size_t(bytes.size());
    file.rows = rows.take();
    return file;
}
