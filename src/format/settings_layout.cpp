#include "format/settings_layout.h"

#include "format/csv_dialect.h"
#include "format/number_text.h"
#include "i18n/user_facing_error.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;
constexpr int firstSettingsRow = 5;

bool isValidUtf8(std::string_view text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    return QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8();
#else
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
#endif
}

using ValueId = SettingsRows::ValueId;

std::string_view rawOf(std::string_view text, const CsvCell &cell) {
    return text.substr(size_t(cell.begin), size_t(cell.end - cell.begin));
}

// The whole cell as the file holds it: with the quotes of a quoted cell.
std::string_view wholeCellOf(std::string_view text, const CsvCell &cell) {
    const qsizetype quote = cell.quoted ? 1 : 0;
    return text.substr(size_t(cell.begin - quote), size_t(cell.end - cell.begin + quote));
}

// Bytes of the file, or bytes the writer makes, as text to show. A U+FEFF that opens them is
// kept, as a cell keeps it.
QString shownText(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// What the writer writes, defined with it below: a settings value among the cells of a row, and
// each row of text without its line end.
QByteArray settingsCellBytes(const QString &value);
QByteArray headerRowBytes(const TextRow &row);
QByteArray teaIndexRowBytes(const QList<TeaModel> &teas);
QByteArray teaNameRowBytes(const QList<TeaModel> &teas);
QByteArray titleRowBytes(const TextRow &row);
QByteArray footerRowBytes(const TextRow &row);

// The file's bytes and the written ones as texts, where they differ.
std::optional<ExportRewrites::Rewrite> rewriteOf(std::string_view read, const QByteArray &written) {
    const std::string_view bytes(written.constData(), size_t(written.size()));
    if (bytes == read)
        return std::nullopt;
    return ExportRewrites::Rewrite{shownText(read), shownText(bytes)};
}

void requireUtf8(std::string_view bytes) {
    if (!isValidUtf8(bytes))
        throw UserFacingError(TranslateExtension::notUtf8());
}

constexpr ValueId noValue = ~ValueId(0);

// The values met so far by the bytes of their cells: open addressing in a table of a power of
// two slots, kept at most half full. Keys are short, so a hash over whole words suffices, and
// one call per cell of a large file makes the general-purpose maps the costliest step.
class KeyIndex {
public:
    static quint64 hashOf(std::string_view key) {
        quint64 hash = quint64(key.size()) * 0x9E3779B97F4A7C15ULL;
        size_t at = 0;
        for (; at + 8 <= key.size(); at += 8) {
            quint64 word;
            std::memcpy(&word, key.data() + at, 8);
            hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        }
        quint64 tail = 0;
        std::memcpy(&tail, key.data() + at, key.size() - at);
        hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
        return hash ^ (hash >> 29);
    }

    size_t size() const { return _count; }

    ValueId find(std::string_view key, quint64 hash) const {
        if (_slots.empty())
            return noValue;
        for (size_t at = size_t(hash) & _mask;; at = (at + 1) & _mask) {
            const Slot &slot = _slots[at];
            if (slot.id == noValue)
                return noValue;
            if (slot.hash == hash && slot.key == key)
                return slot.id;
        }
    }

    void insert(std::string_view key, quint64 hash, ValueId id) {
        if ((_count + 1) * 2 > _slots.size())
            grow();
        place(Slot{key, hash, id});
        ++_count;
    }

private:
    struct Slot {
        std::string_view key;
        quint64 hash = 0;
        ValueId id = noValue;
    };

    void place(const Slot &entry) {
        size_t at = size_t(entry.hash) & _mask;
        while (_slots[at].id != noValue)
            at = (at + 1) & _mask;
        _slots[at] = entry;
    }

    void grow() {
        std::vector<Slot> old = std::move(_slots);
        _slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        _mask = _slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.id != noValue)
                place(slot);
        }
    }

    std::vector<Slot> _slots;
    size_t _mask = 0;
    size_t _count = 0;
};

// The distinct settings values met so far. Settings files repeat the same few values over and
// over (temperatures, times, species), so each is decoded, checked as UTF-8 and read as a number
// once, and a row holds only their ids.
class ValueTable {
public:
    struct Entry {
        // The cell's text as a settings value: a number cell as its canonical text.
        QString text;
        // The number the brewing rules read from that text.
        std::optional<Number> number;
        // Whether the cell itself is a number cell, which a text row must not hold.
        bool numberCell = false;
        // The small natural number the cell spells, or -1.
        int natural = -1;
        // The range-checked fields in which it fails.
        FieldMask rangeFailures = 0;
        // The cell's bytes as they stand in the file (with the opening quote of a quoted cell,
        // so that "007" and 007 stay apart); empty where the value is not looked up by them.
        std::string_view key;
        // Where the writer writes the value otherwise than the cell's bytes: both as texts. An id
        // stands for one byte form, so this holds for every cell of that id.
        std::optional<ExportRewrites::Rewrite> rewrite;
    };

    explicit ValueTable(std::string_view text) : _text(text) {}

    const Entry &entry(ValueId id) const { return _entries[id]; }

    ValueId internSmallNatural(int natural) {
        ValueId &id = naturalId(natural);
        if (id == noValue)
            id = add(Entry{
                QString::number(natural), Number::ofInteger(natural), true, natural, 0, {}, {}});
        return id;
    }

    ValueId intern(const CsvCell &cell) {
        const std::string_view raw = rawOf(_text, cell);
        // Non-negative canonical integers of up to four digits are most cells, and their own
        // text.
        if (!cell.quoted) {
            if (const int natural = smallNatural(raw); natural >= 0)
                return internSmallNatural(natural);
        }
        if (raw.size() > maxKeyBytes) {
            requireUtf8(raw);
            return add(read(cell));
        }
        const std::string_view key = wholeCellOf(_text, cell);
        const quint64 hash = KeyIndex::hashOf(key);
        if (const ValueId found = _byKey.find(key, hash); found != noValue)
            return found;
        // Every byte of the file lies in some cell or is a separator, and equal bytes were
        // checked when first met: checking each new value checks the whole text.
        requireUtf8(raw);
        Entry entry = read(cell);
        entry.key = key;
        return addKeyed(std::move(entry), hash);
    }

    // Takes the other table's values in, each value it has already once; gives for each id of
    // the other table the id here.
    std::vector<ValueId> adopt(ValueTable &&other) {
        std::vector<ValueId> ids;
        ids.reserve(other._entries.size());
        for (Entry &entry : other._entries) {
            if (entry.natural >= 0) {
                ValueId &id = naturalId(entry.natural);
                if (id == noValue)
                    id = add(std::move(entry));
                ids.push_back(id);
            } else if (!entry.key.empty()) {
                const quint64 hash = KeyIndex::hashOf(entry.key);
                if (const ValueId found = _byKey.find(entry.key, hash); found != noValue) {
                    ids.push_back(found);
                    continue;
                }
                ids.push_back(addKeyed(std::move(entry), hash));
            } else {
                ids.push_back(add(std::move(entry)));
            }
        }
        return ids;
    }

    // The values written otherwise than their cells, by id; taken before the texts.
    std::vector<std::pair<ValueId, ExportRewrites::Rewrite>> takeRewrites() {
        std::vector<std::pair<ValueId, ExportRewrites::Rewrite>> rewrites;
        for (size_t id = 0; id < _entries.size(); ++id) {
            if (_entries[id].rewrite)
                rewrites.emplace_back(ValueId(id), std::move(*_entries[id].rewrite));
        }
        return rewrites;
    }

    std::vector<QString> takeTexts() {
        std::vector<QString> texts;
        texts.reserve(_entries.size());
        for (Entry &entry : _entries)
            texts.push_back(std::move(entry.text));
        _entries.clear();
        return texts;
    }

private:
    static constexpr int naturalCount = 10000;
    static constexpr size_t maxKeyBytes = 64;
    static constexpr size_t maxKeys = 65536;

    // The value of 1 to 4 digits without a leading zero, or "0"; else -1.
    static int smallNatural(std::string_view raw) {
        if (raw.empty() || raw.size() > 4 || (raw[0] == '0' && raw.size() > 1))
            return -1;
        int value = 0;
        for (const char c : raw) {
            const auto digit = unsigned(c) - unsigned('0');
            if (digit > 9)
                return -1;
            value = value * 10 + int(digit);
        }
        return value;
    }

    ValueId &naturalId(int natural) {
        if (_naturalIds.empty())
            _naturalIds.assign(naturalCount, noValue);
        return _naturalIds[size_t(natural)];
    }

    ValueId add(Entry entry) {
        entry.rangeFailures = rangeFailures(entry.number);
        _entries.push_back(std::move(entry));
        return ValueId(_entries.size() - 1);
    }

    // Adds an entry that has a key; it is found by that key from then on while the index has
    // room.
    ValueId addKeyed(Entry entry, quint64 hash) {
        const std::string_view key = entry.key;
        const ValueId id = add(std::move(entry));
        if (_byKey.size() < maxKeys)
            _byKey.insert(key, hash, id);
        return id;
    }

    // Once per distinct value: what the rules and the writer make of it, and whether the writer
    // writes it back as the file has it.
    Entry read(const CsvCell &cell) const {
        const std::string_view raw = rawOf(_text, cell);
        if (const auto number = cellNumber(_text, cell)) {
            // Most settings cells are plain integers already in canonical form, which the writer
            // writes as they are.
            if (!cell.quoted && isCanonicalIntegerText(raw))
                return Entry{QString::fromLatin1(raw.data(), qsizetype(raw.size())),
                             number,
                             true,
                             -1,
                             0,
                             {},
                             {}};
            Entry entry{canonicalText(*number), number, true, -1, 0, {}, {}};
            entry.rewrite = writtenOtherwise(cell, entry.text);
            return entry;
        }
        if (!cell.closedByQuote) {
            Entry entry{cellText(_text, cell), std::nullopt, false, -1, 0, {}, {}};
            // A bare text is written as it stands unless it holds what the writer quotes.
            if (cell.quoted || raw.find_first_of("\"\r\n") != std::string_view::npos)
                entry.rewrite = writtenOtherwise(cell, entry.text);
            return entry;
        }
        // A quoted text cell, such as "007": the rules read the number of its text. The text
        // comes from cellText, which keeps a U+FEFF that opens the cell.
        const QByteArray bytes = cellBytes(_text, cell);
        Entry entry{cellText(_text, cell),
                    readNumber(std::string_view(bytes.constData(), size_t(bytes.size()))),
                    false,
                    -1,
                    0,
                    {},
                    {}};
        entry.rewrite = writtenOtherwise(cell, entry.text);
        return entry;
    }

    std::optional<ExportRewrites::Rewrite> writtenOtherwise(const CsvCell &cell,
                                                            const QString &text) const {
        return rewriteOf(wholeCellOf(_text, cell), settingsCellBytes(text));
    }

    std::string_view _text;
    std::vector<Entry> _entries;
    std::vector<ValueId> _naturalIds;
    KeyIndex _byKey;
};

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
};

// Reads the rows of one stretch of the text: from the file's start, the header, tea and title
// rows and then settings rows; from a later row start, settings rows only. The last row read is
// held back, since only the rows after it tell whether it is a settings row or the footer.
// Rows, findings and the open quote count from the stretch's first row.
class RowsReader {
public:
    enum class Start { FileStart, SettingsRows };

    RowsReader(std::string_view text, qsizetype from, Start start, bool checkValues,
               SharedProgress &progress, int part)
        : _text(text), _reader(text, from), _start(start), _checkValues(checkValues),
          _progress(progress), _part(part), _from(from), _values(text) {
        // A settings row takes at least nine bytes; reserving for the whole text costs no
        // memory until the rows are there.
        const size_t rowsAtMost = (text.size() - size_t(from)) / 9 + 1;
        _ids.reserve(rowsAtMost * SettingsRows::fieldCount);
        if (checkValues)
            _failures.reserve(rowsAtMost);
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
        for (size_t i = 0; i < _heldCount; ++i) {
            if (_values.entry(_held[i]).numberCell) {
                const int cell = int(i) + 1;
                finding = Finding{
                    [cell](int row) { return TranslateExtension::numberInTextRow(row, cell); },
                    rowNumber, cell};
                return;
            }
        }
        _held.resize(_heldCount);
        footer = textRow(std::move(_held));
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
    QList<TeaModel> teas;
    TextRow titleRow;

    ValueTable &values() { return _values; }
    SettingsRows::IdList &ids() { return _ids; }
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
        bool more = true;
        while (more) {
            int natural = 0;
            if (_reader.nextSmallNatural(natural, more)) {
                hold(_values.internSmallNatural(natural));
                continue;
            }
            more = _reader.nextCell(cell);
            hold(_values.intern(cell));
        }
        _holding = true;
        _heldStart = _rowStart;
        _heldEnd = _reader.position();
    }

    void hold(ValueId id) {
        if (_heldCount == _held.size())
            _held.resize(std::max<size_t>(16, _held.size() * 2));
        _held[_heldCount++] = id;
    }

    void skipRow() {
        CsvCell cell;
        while (_reader.nextCell(cell)) {
        }
    }

    TextRow textRow(SettingsRows::IdList ids) const {
        return {std::move(ids), [this](ValueId id) { return _values.entry(id).text; }};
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
                     rowNumber, index);
                return;
            }
            ids.push_back(_values.intern(cell));
        });
        return textRow(std::move(ids));
    }

    void readTeaIndexes() {
        forEachCell([&](const CsvCell &cell, int index) {
            if (_finding)
                return;
            const auto number = cellNumber(_text, cell);
            if (!number || !number->isInteger()) {
                fail([index](int row) { return TranslateExtension::notInteger(row, index); },
                     teaIndexRow, index);
                return;
            }
            teas.append(TeaModel{number->integer, QString()});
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
            teas[at - 1].name = cellText(_text, cell);
        });
        // A row too short is named before a number among the names.
        if (index < teaCount)
            fail([index, teaCount](
                     int) { return TranslateExtension::nameRowTooShort(index, int(teaCount)); },
                 teaNameRow, index + 1);
        else if (numberAt)
            fail([cell = *numberAt](
                     int row) { return TranslateExtension::numberAtTeaName(row, cell); },
                 teaNameRow, *numberAt);
    }

    void appendSettingsRow(int rowNumber) {
        _holding = false;
        if (_heldCount < size_t(SettingsRows::fieldCount)) {
            const int cells = int(_heldCount);
            fail([cells](int row) { return TranslateExtension::settingsRowTooShort(row, cells); },
                 rowNumber, cells + 1);
            return;
        }
        if (_heldCount > size_t(SettingsRows::fieldCount))
            _droppedCells.emplace_back(SettingsRows::RowId(_ids.size() / SettingsRows::fieldCount),
                                       cellsAfterEighth());
        FieldMask failing = 0;
        _ids.insert(_ids.end(), _held.begin(), _held.begin() + SettingsRows::fieldCount);
        for (int i = 0; i < SettingsRows::fieldCount; ++i)
            failing |= _values.entry(_held[size_t(i)]).rangeFailures & FieldMask(1U << unsigned(i));
        if (!_checkValues)
            return;
        if (!fitsSoakingTime(_held.data()))
            failing |= timeFieldBits();
        _failures.push_back(failing);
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

    bool fitsSoakingTime(const ValueId *row) const {
        const ValueTable::Entry &soaking = _values.entry(row[int(SettingsField::SoakingTime)]);
        // Small naturals add up exactly as integers; anything else takes the general rule.
        int sum = 0;
        bool naturals = soaking.natural >= 0;
        for (SettingsField time : timeFields) {
            const int natural = _values.entry(row[int(time)]).natural;
            naturals = naturals && natural >= 0;
            sum += natural;
        }
        if (naturals)
            return sum <= soaking.natural;
        std::array<std::optional<Number>, 4> times;
        for (size_t at = 0; at < timeFields.size(); ++at)
            times[at] = _values.entry(row[int(timeFields[at])]).number;
        return ::fitsSoakingTime(soaking.number, times);
    }

    void fail(std::function<LocalizedText(int row)> describe, int row, int cell) {
        if (!_finding) {
            _finding = Finding{std::move(describe), row, cell};
            _uncheckedFrom = _rowStart;
        }
        // What was read so far is of no use any more.
        headerRow = TextRow();
        teas.clear();
        titleRow = TextRow();
        _ids = SettingsRows::IdList();
        _failures = std::vector<FieldMask>();
        _droppedCells.clear();
        _holding = false;
    }

    std::string_view _text;
    CsvReader _reader;
    Start _start;
    bool _checkValues;
    SharedProgress &_progress;
    int _part;
    qsizetype _from;
    ValueTable _values;
    SettingsRows::IdList _ids;
    std::vector<FieldMask> _failures;
    std::vector<std::pair<SettingsRows::RowId, QString>> _droppedCells;
    // The held row's ids: the first _heldCount of _held.
    SettingsRows::IdList _held;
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

SettingsFile assemble(RowsReader &first, RowsReader *second, std::string_view text) {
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

    std::optional<CsvReader::Position> open =
        second ? second->unclosedQuote() : first.unclosedQuote();
    if (open && second)
        open->row += first.rowCount();
    // A lone quote at the very end opens no cell and starts no row, so it swallowed nothing: it
    // is named by the last row, which it follows, and is never what breaks the layout.
    if (open && open->row > rowNumber) {
        if (rowNumber >= firstSettingsRow && !finding) {
            file.warning = TranslateExtension::loneQuoteAfterLastRow(rowNumber);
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
                                  open->row, open->cell);
        if (!finding) {
            file.warning = TranslateExtension::unclosedQuoteWarning(open->row, open->cell);
            file.warningRow = open->row;
            file.warningCell = open->cell;
        }
    }
    if (rowNumber < firstSettingsRow) {
        const bool lfOnly = text.find('\n') != std::string_view::npos &&
                            text.find("\r\n") == std::string_view::npos;
        throw UserFacingError(lfOnly ? TranslateExtension::tooFewRowsLfLineEnds(rowNumber)
                                     : TranslateExtension::tooFewRows(rowNumber));
    }
    if (finding)
        throw UserFacingError(finding->describe(finding->row), finding->row, finding->cell);

    file.headerRow = std::move(first.headerRow);
    file.teas = std::move(first.teas);
    file.titleRow = std::move(first.titleRow);
    std::vector<SettingsRows::IdList> blocks;
    const auto firstRows = SettingsRows::RowId(first.ids().size() / SettingsRows::fieldCount);
    blocks.push_back(std::move(first.ids()));
    file.rowFailures = std::move(first.failures());
    file.rewrites.droppedCells = std::move(first.droppedCells());
    if (second) {
        // The second part's values join the first's, and its rows follow where they were
        // written, their ids translated.
        const std::vector<ValueId> translated = first.values().adopt(std::move(second->values()));
        for (ValueId &id : second->ids())
            id = translated[id];
        blocks.push_back(std::move(second->ids()));
        const std::vector<FieldMask> &failures = second->failures();
        file.rowFailures.insert(file.rowFailures.end(), failures.begin(), failures.end());
        for (auto &dropped : second->droppedCells())
            file.rewrites.droppedCells.emplace_back(firstRows + dropped.first,
                                                    std::move(dropped.second));
    }
    file.rewrites.values = first.values().takeRewrites();
    file.rows = SettingsRows(first.values().takeTexts(), std::move(blocks));

    // Each row of text against what the writer makes of what was read from it.
    using Kind = ExportRewrites::TextRowKind;
    const auto compare = [&file](Kind kind, std::string_view read, const QByteArray &written) {
        file.rewrites.textRows[size_t(kind)] = rewriteOf(read, written);
    };
    const auto &leading = first.leadingRows();
    compare(Kind::Header, leading[0], headerRowBytes(file.headerRow));
    compare(Kind::TeaIndexes, leading[1], teaIndexRowBytes(file.teas));
    compare(Kind::TeaNames, leading[2], teaNameRowBytes(file.teas));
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

SettingsFile readText(std::string_view text, std::optional<qsizetype> split, bool checkValues,
                      WorkProgress *progress) {
    if (progress)
        progress->setTotal(qint64(text.size()));
    const auto end = qsizetype(text.size());
    SharedProgress shared(progress, split ? 2 : 1);
    RowsReader first(text, 0, RowsReader::Start::FileStart, checkValues, shared, 0);
    if (!split) {
        first.read(end);
        return assemble(first, nullptr, text);
    }

    // The second half is read on another thread on the guess that its first row starts at
    // the split; the first half, read up to there, tells whether it does.
    std::optional<RowsReader> second;
    second.emplace(text, *split, RowsReader::Start::SettingsRows, checkValues, shared, 1);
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
        return assemble(first, nullptr, text);
    }
    worker.join();
    if (secondFailure)
        std::rethrow_exception(secondFailure);
    first.releaseHeldRow();
    return assemble(first, &*second, text);
}

} // namespace

SettingsFile readSettingsFile(const QByteArray &bytes, bool checkValues, WorkProgress *progress) {
    const std::string_view text = withoutByteOrderMark(bytes);
    const std::optional<qsizetype> split =
        text.size() >= splitAbove && std::thread::hardware_concurrency() >= 2
            ? splitPoint(text, text.size() / 2)
            : std::nullopt;
    SettingsFile file = readText(text, split, checkValues, progress);
    file.rewrites.byteOrderMark = text.size() != size_t(bytes.size());
    return file;
}

SettingsFile readSettingsFileInParts(const QByteArray &bytes, qsizetype splitFrom,
                                     bool checkValues) {
    const std::string_view text = withoutByteOrderMark(bytes);
    SettingsFile file = readText(text, splitPoint(text, size_t(std::max<qsizetype>(splitFrom, 0))),
                                 checkValues, nullptr);
    file.rewrites.byteOrderMark = text.size() != size_t(bytes.size());
    return file;
}

namespace {

QByteArray settingsCellBytes(const QString &value) {
    // A row of one empty cell comes back as "", which a cell among others needs not.
    if (value.isEmpty())
        return {};
    CsvWriter writer;
    writer.writeRow(std::array<std::reference_wrapper<const QString>, 1>{value});
    return writer.finish();
}

// The settings rows' distinct values as the dialect writes them, side by side in one block, so
// that a row is written by copying bytes. A value is written by copying a fixed 16 bytes and
// moving on by its length, which beats a call per cell for the short values of settings files.
class EncodedValues {
public:
    static constexpr qsizetype copyWidth = 16;

    explicit EncodedValues(const std::vector<QString> &values) {
        _spans.reserve(values.size());
        for (const QString &value : values)
            add(value);
    }

    SettingsRows::ValueId add(const QString &value) {
        const QByteArray bytes = settingsCellBytes(value);
        _spans.push_back(Span{_bytes.size(), bytes.size()});
        _bytes.append(bytes);
        return SettingsRows::ValueId(_spans.size() - 1);
    }

    // Pads the block so that every fixed copy stays inside it.
    void seal() { _bytes.append(QByteArray(copyWidth, '\0')); }

    qsizetype size(SettingsRows::ValueId id) const { return _spans[id].size; }

    // Writes the value at `at`, writing nothing at or past `limit` but for the fixed copy's
    // slack where the limit lies at least copyWidth bytes on.
    char *write(char *at, SettingsRows::ValueId id, const char *limit) const {
        const Span span = _spans[id];
        const char *from = _bytes.constData() + span.offset;
        if (span.size <= copyWidth && limit - at >= copyWidth)
            std::memcpy(at, from, copyWidth);
        else
            std::memcpy(at, from, size_t(span.size));
        return at + span.size;
    }

private:
    struct Span {
        qsizetype offset;
        qsizetype size;
    };
    std::vector<Span> _spans;
    QByteArray _bytes;
};

using RowIds = std::array<SettingsRows::ValueId, SettingsRows::fieldCount>;
// Edited rows by their identity.
using EditedRows = std::map<SettingsRows::RowId, RowIds>;

// Calls visit(ids) with the ids of each row from `from` up to `to`, edited rows with their
// edited ids.
template <typename Visit>
void forEachRow(const SettingsRows &rows, const EditedRows &edited, qsizetype from, qsizetype to,
                Visit visit) {
    if (!rows.inFileOrder()) {
        // Rows inserted, removed or moved: each through its identity.
        for (qsizetype row = from; row < to; ++row) {
            const SettingsRows::RowId id = rows.rowId(row);
            const SettingsRows::ValueId *ids = rows.idsOf(id);
            if (!edited.empty()) {
                if (const auto edit = edited.find(id); edit != edited.cend())
                    ids = edit->second.data();
            }
            visit(ids);
        }
        return;
    }
    // In the file's order a row's identity is its position.
    auto nextEdited = edited.lower_bound(SettingsRows::RowId(from));
    qsizetype blockStart = 0;
    for (const SettingsRows::IdList &block : rows.blocks()) {
        const qsizetype blockRows = qsizetype(block.size()) / SettingsRows::fieldCount;
        const qsizetype begin = std::max(from, blockStart);
        const qsizetype end = std::min(to, blockStart + blockRows);
        for (qsizetype row = begin; row < end; ++row) {
            const SettingsRows::ValueId *ids =
                block.data() + (row - blockStart) * SettingsRows::fieldCount;
            if (nextEdited != edited.cend() && qsizetype(nextEdited->first) == row) {
                ids = nextEdited->second.data();
                ++nextEdited;
            }
            visit(ids);
        }
        blockStart += blockRows;
    }
}

// The rows from `from` up to `to` as the dialect writes them, each opening with CR LF.
qsizetype rowsBytes(const SettingsRows &rows, const EditedRows &edited,
                    const EncodedValues &encoded, qsizetype from, qsizetype to) {
    constexpr qsizetype separators = 2 + SettingsRows::fieldCount - 1;
    qsizetype bytes = (to - from) * separators;
    forEachRow(rows, edited, from, to, [&](const SettingsRows::ValueId *ids) {
        for (int field = 0; field < SettingsRows::fieldCount; ++field)
            bytes += encoded.size(ids[field]);
    });
    return bytes;
}

// Writes the rows from `from` up to `to` at `at`, and nothing at or past `limit`.
void fillRows(const SettingsRows &rows, const EditedRows &edited, const EncodedValues &encoded,
              qsizetype from, qsizetype to, char *at, const char *limit) {
    forEachRow(rows, edited, from, to, [&](const SettingsRows::ValueId *ids) {
        *at++ = '\r';
        *at++ = '\n';
        at = encoded.write(at, ids[0], limit);
        for (int field = 1; field < SettingsRows::fieldCount; ++field) {
            *at++ = ',';
            at = encoded.write(at, ids[field], limit);
        }
    });
}

// Rows per piece of a text made piece by piece: a few megabytes.
constexpr qsizetype rowsPerPiece = 65536;

// The settings rows' values and their edits, ready to be written.
struct RowsToWrite {
    EncodedValues encoded;
    EditedRows editedRows;

    RowsToWrite(const SettingsRows &rows, const SettingsRowEdits &rowEdits)
        : encoded(rows.values()) {
        // Edited rows take their texts as further values. Edits of rows that are in no file
        // (a row taken out) are passed over as the rows are written.
        const qsizetype knownRows = rows.inFileOrder() ? rows.size() : rows.knownRowCount();
        for (auto edits = rowEdits.cbegin(); edits != rowEdits.cend(); ++edits) {
            if (qsizetype(edits.key()) >= knownRows)
                break;
            RowIds ids;
            const SettingsRows::ValueId *stored = rows.idsOf(edits.key());
            std::copy(stored, stored + SettingsRows::fieldCount, ids.begin());
            for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
                if (const auto field = settingsFieldOfKey(edit.key()))
                    ids[size_t(*field)] = encoded.add(edit.value());
            }
            editedRows.emplace(edits.key(), ids);
        }
        encoded.seal();
    }

    // The rows from `from` up to `to`, each opening with CR LF, in place of the buffer's text.
    void write(const SettingsRows &rows, qsizetype from, qsizetype to, QByteArray &buffer) const {
        const qsizetype bytes = rowsBytes(rows, editedRows, encoded, from, to);
        buffer.resize(bytes + EncodedValues::copyWidth);
        fillRows(rows, editedRows, encoded, from, to, buffer.data(),
                 buffer.constData() + buffer.size());
        buffer.resize(bytes);
    }
};

TextRow teaIndexes(const QList<TeaModel> &teas) {
    QStringList indexes;
    indexes.reserve(teas.size());
    for (const TeaModel &tea : teas)
        indexes.append(QString::number(tea.index));
    return {indexes};
}

QStringList teaNames(const QList<TeaModel> &teas) {
    QStringList names;
    names.reserve(teas.size());
    for (const TeaModel &tea : teas)
        names.append(tea.name);
    return names;
}

// Header, names, title and footer must hold text only: a text that would read as a number keeps
// its quotes, or the file could not be imported again.
constexpr auto textOnly = CsvWriter::NumberLikeText::Quoted;

QByteArray headerRowBytes(const TextRow &row) {
    CsvWriter writer;
    // The header opens the file, whose reader skips a byte-order mark.
    writer.quoteLeadingByteOrderMark();
    writer.writeRow(row, textOnly);
    return writer.finishPart();
}

QByteArray teaIndexRowBytes(const QList<TeaModel> &teas) {
    CsvWriter writer;
    writer.writeRow(teaIndexes(teas));
    return writer.finishPart();
}

QByteArray teaNameRowBytes(const QList<TeaModel> &teas) {
    CsvWriter writer;
    writer.writeRow(teaNames(teas), textOnly);
    return writer.finishPart();
}

QByteArray titleRowBytes(const TextRow &row) {
    CsvWriter writer;
    writer.writeRow(row, textOnly);
    return writer.finishPart();
}

QByteArray footerRowBytes(const TextRow &row) {
    CsvWriter writer;
    writer.writeRow(row, textOnly);
    return writer.finish();
}

QByteArray leadingRows(const TextRow &headerRow, const QList<TeaModel> &teas,
                       const TextRow &titleRow) {
    QByteArray rows = headerRowBytes(headerRow);
    for (const QByteArray &row :
         {teaIndexRowBytes(teas), teaNameRowBytes(teas), titleRowBytes(titleRow)}) {
        rows += "\r\n";
        rows += row;
    }
    return rows;
}

} // namespace

QByteArray writeSettingsFile(const TextRow &headerRow, const QList<TeaModel> &teas,
                             const TextRow &titleRow, const SettingsRows &rows,
                             const TextRow &footerRow, const SettingsRowEdits &rowEdits) {
    QByteArray text;
    writeSettingsFile([&text](QByteArrayView piece) { text.append(piece); }, headerRow, teas,
                      titleRow, rows, footerRow, rowEdits);
    return text;
}

void writeSettingsFile(const std::function<void(QByteArrayView)> &sink, const TextRow &headerRow,
                       const QList<TeaModel> &teas, const TextRow &titleRow,
                       const SettingsRows &rows, const TextRow &footerRow,
                       const SettingsRowEdits &rowEdits) {
    sink(leadingRows(headerRow, teas, titleRow));

    const RowsToWrite toWrite(rows, rowEdits);
    const qsizetype rowCount = rows.size();
    const bool twoThreads = rowCount > rowsPerPiece && std::thread::hardware_concurrency() >= 2;
    // One piece is made while the sink takes the one before.
    std::array<QByteArray, 2> pieces;
    toWrite.write(rows, 0, std::min(rowCount, rowsPerPiece), pieces[0]);
    for (qsizetype from = 0, piece = 0; from < rowCount; from += rowsPerPiece, piece ^= 1) {
        const qsizetype next = from + rowsPerPiece;
        const auto makeNext = [&, next, piece] {
            toWrite.write(rows, next, std::min(rowCount, next + rowsPerPiece),
                          pieces[size_t(piece ^ 1)]);
        };
        std::thread making;
        if (next < rowCount && twoThreads)
            making = std::thread(makeNext);
        try {
            sink(pieces[size_t(piece)]);
        } catch (...) {
            if (making.joinable())
                making.join();
            throw;
        }
        if (making.joinable())
            making.join();
        else if (next < rowCount)
            makeNext();
    }

    sink("\r\n");
    sink(footerRowBytes(footerRow));
}
