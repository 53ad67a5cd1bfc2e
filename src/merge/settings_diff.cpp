#include "merge/settings_diff.h"

#include "format/csv_dialect.h"
#include "merge/row_merge.h"
#include "merge/settings_row_texts.h"
#include "merge/value_space.h"
#include "rules/number_text.h"
#include "rules/row_failures.h"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Numbers compare by value: 200 and 200.0 are one water temperature, though an integer's text
// and a floating-point number's differ.
bool equalByValue(const QString &a, const QString &b) {
    const std::optional<Number> first = readNumber(a);
    if (!first)
        return false;
    const std::optional<Number> second = readNumber(b);
    return second && compareNumbers(*first, *second) == std::optional<int>(0);
}

using Pos = qsizetype;
using ValueId = SettingsRows::ValueId;

constexpr int rowWidth = SettingsRows::fieldCount;
constexpr int teaWidth = 2;
// The header, the two tea rows and the title row come first: settings rows count from here, from
// 0 as the reader gives them.
constexpr Pos firstSettingsRow = 4;

std::string_view textOf(QByteArrayView bytes) {
    std::string_view text(bytes.data(), size_t(bytes.size()));
    // The reader skips a byte-order mark, and rows count from after it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

// The cell as the file writes it: with the quotes of a quoted cell.
std::string_view written(std::string_view text, const CsvCell &cell) {
    const qsizetype quote = cell.quoted ? 1 : 0;
    return text.substr(size_t(cell.begin - quote), size_t(cell.end - cell.begin + quote));
}

QString writtenText(std::string_view text, const CsvCell &cell) {
    const std::string_view bytes = written(text, cell);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// One file's cells as it writes them, read again for an exact diff: the rows before the settings
// rows in order, the settings rows from where each starts.
class WrittenFile {
public:
    explicit WrittenFile(QByteArrayView bytes) : _text(textOf(bytes)), _reader(_text) {}

    std::string_view text() const { return _text; }
    CsvReader &reader() { return _reader; }
    // Where every row starts, found in one pass of the reader over the whole text.
    void indexRows() {
        CsvReader reader(_text);
        CsvCell cell;
        for (qsizetype at = reader.position(); reader.beginRow(); at = reader.position()) {
            _rowStarts.push_back(at);
            while (reader.nextCell(cell)) {
            }
        }
    }
    // The cells of a row (counted from 0) with the index made.
    void readRow(Pos row, std::vector<CsvCell> &cells) const {
        CsvReader reader(_text, rowStart(row));
        reader.nextRow(cells);
    }
    // Where a row starts; the end of the text for a row past the last.
    qsizetype rowStart(Pos row) const {
        return size_t(row) < _rowStarts.size() ? _rowStarts[size_t(row)] : qsizetype(_text.size());
    }

private:
    std::string_view _text;
    CsvReader _reader;
    MergeVector<qsizetype> _rowStarts;
};

// The cells of one row handed out one at a time, for rows too long to hold.
class CellStream {
public:
    explicit CellStream(CsvReader &reader) : _reader(reader), _more(reader.beginRow()) {}
    ~CellStream() {
        CsvCell cell;
        while (next(cell)) {
        }
    }
    CellStream(const CellStream &) = delete;
    CellStream &operator=(const CellStream &) = delete;

    bool next(CsvCell &cell) {
        if (!_more)
            return false;
        _more = _reader.nextCell(cell);
        return true;
    }

private:
    CsvReader &_reader;
    bool _more;
};

// For each row of `rows` in order, whether it stands still, and for each row it came from
// whether it stayed (still), moved or went.
struct Alignment {
    enum OldState : quint8 { Gone, Moved, Still };

    Alignment(MergeVector<qint64> rowOrigin, Pos oldRows)
        : origin(std::move(rowOrigin)), still(longestOrderedRun(origin)),
          oldState(size_t(oldRows), Gone) {
        for (size_t t = 0; t < origin.size(); ++t) {
            if (origin[t] >= 0)
                oldState[size_t(origin[t])] = still[t] ? Still : Moved;
        }
    }

    // Walks the new rows in order, with the old rows that went each right after the nearest
    // row before it that stands still: deleted(old, newPosition), then row(new, old or -1,
    // moved).
    template <typename Deleted, typename Row> void walk(Deleted deleted, Row row) const {
        size_t nextOld = 0;
        const auto goneAfter = [&](Pos position) {
            for (; nextOld < oldState.size() && oldState[nextOld] != Still; ++nextOld) {
                if (oldState[nextOld] == Gone)
                    deleted(Pos(nextOld), position);
            }
        };
        goneAfter(0);
        for (size_t t = 0; t < origin.size(); ++t) {
            const qint64 o = origin[t];
            row(Pos(t), Pos(o), o >= 0 && !still[t]);
            if (o >= 0 && still[t]) {
                nextOld = size_t(o) + 1;
                goneAfter(Pos(t) + 1);
            }
        }
    }

    MergeVector<qint64> origin;
    MergeVector<quint8> still;
    MergeVector<quint8> oldState;
};

class Differ {
public:
    Differ(const SettingsDiffSide &oldSide, const SettingsDiffSide &newSide,
           const SettingsDiffOptions &options, const SettingsDiffSink &sink)
        : _old(oldSide.file), _new(newSide.file), _sink(sink) {
        if (options.exact) {
            _oldWritten.emplace(oldSide.bytes);
            _newWritten.emplace(newSide.bytes);
            // The old rows are read again in the new file's order, so by where each starts;
            // that is found while the rest of the diff goes on.
            _oldIndexing = std::async(std::launch::async, [this] { _oldWritten->indexRows(); });
        }
    }
    ~Differ() {
        if (_oldIndexing.valid())
            _oldIndexing.wait();
    }
    Differ(const Differ &) = delete;
    Differ &operator=(const Differ &) = delete;

    void run() {
        textRow(DiffPart::Header, _old.headerRow, _new.headerRow);
        teas();
        textRow(DiffPart::Title, _old.titleRow, _new.titleRow);
        settings();
        textRow(DiffPart::Footer, _old.footerRow, _new.footerRow);
    }

private:
    bool exact() const { return _oldWritten.has_value(); }
    void waitForIndex() {
        if (_oldIndexing.valid())
            _oldIndexing.get();
    }

    // Cells position by position; as the files write them only where equal by value.
    void textRow(DiffPart part, const TextRow &was, const TextRow &is) {
        std::optional<CellStream> oldCells;
        std::optional<CellStream> newCells;
        if (exact()) {
            if (part == DiffPart::Footer) {
                waitForIndex();
                _oldFooter.emplace(_oldWritten->text(),
                                   _oldWritten->rowStart(firstSettingsRow + _old.rows.size()));
                oldCells.emplace(*_oldFooter);
            } else {
                oldCells.emplace(_oldWritten->reader());
            }
            newCells.emplace(_newWritten->reader());
        }
        const Pos common = std::min(was.size(), is.size());
        CsvCell oldCell;
        CsvCell newCell;
        for (Pos cell = 0; cell < common; ++cell) {
            const QString &before = was.at(cell);
            const QString &after = is.at(cell);
            const bool readWritten = oldCells && oldCells->next(oldCell) && newCells->next(newCell);
            if (before != after) {
                cellOfTextRow(part, DiffChange::Changed, cell, before, after);
            } else if (readWritten) {
                const std::string_view oldBytes = written(_oldWritten->text(), oldCell);
                const std::string_view newBytes = written(_newWritten->text(), newCell);
                if (oldBytes != newBytes) {
                    SettingsDiffEntry entry = cellEntry(part, DiffChange::Changed, cell, cell);
                    entry.oldText = writtenText(_oldWritten->text(), oldCell);
                    entry.newText = writtenText(_newWritten->text(), newCell);
                    entry.asWritten = true;
                    _sink(entry);
                }
            }
        }
        for (Pos cell = common; cell < is.size(); ++cell)
            cellOfTextRow(part, DiffChange::Inserted, cell, QString(), is.at(cell));
        for (Pos cell = common; cell < was.size(); ++cell)
            cellOfTextRow(part, DiffChange::Deleted, cell, was.at(cell), QString());
    }

    static SettingsDiffEntry cellEntry(DiffPart part, DiffChange change, Pos oldPosition,
                                       Pos newPosition) {
        SettingsDiffEntry entry;
        entry.part = part;
        entry.change = change;
        entry.oldPosition = oldPosition;
        entry.newPosition = newPosition;
        return entry;
    }

    void cellOfTextRow(DiffPart part, DiffChange change, Pos cell, const QString &before,
                       const QString &after) {
        SettingsDiffEntry entry =
            cellEntry(part, change, change == DiffChange::Inserted ? -1 : cell,
                      change == DiffChange::Deleted ? -1 : cell);
        entry.oldText = before;
        entry.newText = after;
        _sink(entry);
    }

    // Teas as rows of two cells, index and name, aligned as the settings rows are.
    void teas() {
        ValueSpace space{SettingsValues()};
        MergeRows was;
        MergeRows is;
        was.width = is.width = teaWidth;
        const auto add = [&space](MergeRows &into, const FileTeas &teas) {
            into.cells.reserve(size_t(teas.size()) * teaWidth);
            for (const TeaModel &tea : teas) {
                into.cells.push_back(space.idOf(tea.text(TeaField::Index)));
                into.cells.push_back(space.idOf(tea.name));
            }
        };
        add(was, _old.teas);
        add(is, _new.teas);
        std::vector<CsvCell> oldCells[teaWidth];
        std::vector<CsvCell> newCells[teaWidth];
        if (exact()) {
            for (int field = 0; field < teaWidth; ++field) {
                _oldWritten->reader().nextRow(oldCells[field]);
                _newWritten->reader().nextRow(newCells[field]);
            }
        }
        const Alignment alignment(alignRows(was, is), was.size());
        const auto texts = [](const TeaModel &tea) {
            return QStringList{tea.text(TeaField::Index), tea.name};
        };
        alignment.walk(
            [&](Pos o, Pos position) {
                SettingsDiffEntry entry =
                    cellEntry(DiffPart::Teas, DiffChange::Deleted, o, position);
                entry.oldRow = texts(_old.teas[o]);
                _sink(entry);
            },
            [&](Pos t, Pos o, bool moved) {
                const TeaModel &tea = _new.teas[t];
                if (o < 0) {
                    SettingsDiffEntry entry =
                        cellEntry(DiffPart::Teas, DiffChange::Inserted, -1, t);
                    entry.newRow = texts(tea);
                    _sink(entry);
                    return;
                }
                if (moved)
                    _sink(cellEntry(DiffPart::Teas, DiffChange::Moved, o, t));
                const TeaModel &old = _old.teas[o];
                for (int field = 0; field < teaWidth; ++field) {
                    const QString before = old.text(TeaField(field));
                    const QString after = tea.text(TeaField(field));
                    SettingsDiffEntry entry = cellEntry(DiffPart::Teas, DiffChange::Changed, o, t);
                    entry.field = field;
                    if (before != after) {
                        entry.oldText = before;
                        entry.newText = after;
                    } else if (exact() && size_t(o) < oldCells[field].size() &&
                               size_t(t) < newCells[field].size()) {
                        const CsvCell &oldCell = oldCells[field][size_t(o)];
                        const CsvCell &newCell = newCells[field][size_t(t)];
                        if (written(_oldWritten->text(), oldCell) ==
                            written(_newWritten->text(), newCell))
                            continue;
                        entry.oldText = writtenText(_oldWritten->text(), oldCell);
                        entry.newText = writtenText(_newWritten->text(), newCell);
                        entry.asWritten = true;
                    } else {
                        continue;
                    }
                    _sink(entry);
                }
            });
    }

    static SettingsDiffEntry::RowCells rowCells(const SettingsRows &rows, Pos row) {
        return {&rows.values(), rows.idsOf(rows.rowId(row))};
    }

    // A file read without its checks is judged row by row, only where a row is shown.
    FieldMask newFailures(Pos row) const {
        if (_new.rowFailures.empty())
            return row < _new.rows.size() ? failingFieldsOf(_new.rows, row) : 0;
        return size_t(row) < _new.rowFailures.size() ? _new.rowFailures[size_t(row)] : 0;
    }

    // The cells of an aligned pair of rows that differ by value, or as written in an exact diff
    // (reading the old row there on the first cell equal by value).
    void changedCells(Pos o, Pos t, const SettingsRowTexts &texts, std::vector<CsvCell> &oldCells,
                      const std::vector<CsvCell> &newCells) {
        const SettingsRows &oldRows = _old.rows;
        const SettingsRows &newRows = _new.rows;
        const std::string_view oldText = exact() ? _oldWritten->text() : std::string_view();
        const std::string_view newText = exact() ? _newWritten->text() : std::string_view();
        const SettingsRows::RowIds was = oldRows.idsOf(oldRows.rowId(o));
        const SettingsRows::RowIds is = newRows.idsOf(newRows.rowId(t));
        bool readOld = false;
        for (int field = 0; field < rowWidth; ++field) {
            const bool equal =
                texts.sameCell(o, t, field) ||
                equalByValue(oldRows.values().text(was[field]), newRows.values().text(is[field]));
            if (equal && !exact())
                continue;
            if (equal) {
                // Equal by value: a change only where the files write the cell otherwise, and
                // the entry is made only then.
                if (!readOld) {
                    _oldWritten->readRow(firstSettingsRow + o, oldCells);
                    readOld = true;
                }
                if (size_t(field) >= oldCells.size() || size_t(field) >= newCells.size())
                    continue;
                if (written(oldText, oldCells[size_t(field)]) ==
                    written(newText, newCells[size_t(field)]))
                    continue;
            }
            SettingsDiffEntry entry = cellEntry(DiffPart::Settings, DiffChange::Changed, o, t);
            entry.field = field;
            entry.newFailures = newFailures(t);
            if (!equal) {
                entry.oldText = oldRows.values().text(was[field]);
                entry.newText = newRows.values().text(is[field]);
            } else {
                entry.oldText = writtenText(oldText, oldCells[size_t(field)]);
                entry.newText = writtenText(newText, newCells[size_t(field)]);
                entry.asWritten = true;
            }
            _sink(entry);
        }
    }

    void settings() {
        const SettingsRows &oldRows = _old.rows;
        const SettingsRows &newRows = _new.rows;
        // The rows compare by their cells' texts, each file's values as they are: no table of
        // both files' values is made.
        const SettingsRowTexts texts(oldRows, newRows);
        const Alignment alignment(texts.align(), oldRows.size());
        if (exact())
            waitForIndex();
        std::vector<CsvCell> oldCells;
        std::vector<CsvCell> newCells;
        alignment.walk(
            [&](Pos o, Pos position) {
                SettingsDiffEntry entry =
                    cellEntry(DiffPart::Settings, DiffChange::Deleted, o, position);
                entry.rowCells = rowCells(oldRows, o);
                _sink(entry);
            },
            [&](Pos t, Pos o, bool moved) {
                if (exact())
                    _newWritten->reader().nextRow(newCells);
                if (o < 0) {
                    SettingsDiffEntry entry =
                        cellEntry(DiffPart::Settings, DiffChange::Inserted, -1, t);
                    entry.rowCells = rowCells(newRows, t);
                    entry.newFailures = newFailures(t);
                    _sink(entry);
                    return;
                }
                if (moved) {
                    SettingsDiffEntry entry =
                        cellEntry(DiffPart::Settings, DiffChange::Moved, o, t);
                    entry.newFailures = newFailures(t);
                    _sink(entry);
                }
                if (!exact() && texts.sameRow(o, t))
                    return;
                changedCells(o, t, texts, oldCells, newCells);
            });
    }

    const SettingsFile &_old;
    const SettingsFile &_new;
    const SettingsDiffSink &_sink;
    std::optional<WrittenFile> _oldWritten;
    std::optional<WrittenFile> _newWritten;
    std::optional<CsvReader> _oldFooter;
    std::future<void> _oldIndexing;
};

} // namespace

QStringList SettingsDiffEntry::RowCells::texts() const {
    QStringList texts;
    texts.reserve(rowWidth);
    for (int field = 0; field < rowWidth; ++field)
        texts.append(values->text(ids[size_t(field)]));
    return texts;
}

void diffSettingsFiles(const SettingsDiffSide &oldSide, const SettingsDiffSide &newSide,
                       const SettingsDiffOptions &options, const SettingsDiffSink &sink) {
    Differ(oldSide, newSide, options, sink).run();
}

void diffSettingsFiles(const SettingsFile &oldFile, const SettingsFile &newFile,
                       const SettingsDiffOptions &options, const SettingsDiffSink &sink) {
    Q_ASSERT(!options.exact);
    SettingsDiffOptions byValue = options;
    byValue.exact = false;
    diffSettingsFiles({oldFile, {}}, {newFile, {}}, byValue, sink);
}

std::pair<SettingsFile, SettingsFile> readSettingsFilesAtOnce(const QByteArray &oldBytes,
                                                              const QByteArray &newBytes) {
    if (std::thread::hardware_concurrency() < 2)
        return {readSettingsFile(oldBytes, false), readSettingsFile(newBytes, false)};
    // Two readings keep two cores busy, so each is read in one part: a split point past the end
    // splits nothing, and saves the parts' joining.
    // Neither file's values are checked as they are read: only the rows shown are judged.
    auto oldReading = std::async(std::launch::async, [&oldBytes] {
        return readSettingsFileInParts(oldBytes, oldBytes.size(), false);
    });
    std::optional<SettingsFile> newFile;
    std::exception_ptr newFailure;
    try {
        newFile = readSettingsFileInParts(newBytes, newBytes.size(), false);
    } catch (...) {
        newFailure = std::current_exception();
    }
    SettingsFile oldFile = oldReading.get();
    if (newFailure)
        std::rethrow_exception(newFailure);
    return {std::move(oldFile), std::move(*newFile)};
}

void shareValuesWith(SettingsFile &oldFile, const SettingsFile &newFile) {
    ValueSpace space(newFile.rows.values());
    const std::vector<quint32> ids = space.idsOf(oldFile.rows.values());
    oldFile.rows.rekey(space.values(), ids);
}
