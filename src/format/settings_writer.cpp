#include "format/settings_layout.h"

#include "format/csv_dialect.h"
#include "format/written_bytes.h"
#include "rules/number_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Whether the text reads as a number whose canonical text is another (a quoted 007, " 5", 1e3).
bool readsAsAnotherNumber(const QString &value) {
    const std::optional<Number> number = readNumber(value);
    return number && canonicalText(*number) != value;
}

} // namespace

QByteArray settingsCellBytes(const QString &value, SettingsField field) {
    // A row of one empty cell comes back as "", which a cell among others needs not.
    if (value.isEmpty())
        return {};
    // A number column is written as its text, quoted only for a comma, quote, CR or LF: a quoted
    // 090 is written 090 and read back as the same number, which the machines reading these
    // files expect bare. The species is a text whose every character counts: one that would read
    // back as a number of another text (a quoted 007, " 5", 1e3) keeps its quotes.
    const bool quoteNumberLike = field == SettingsField::TeaSpecies && readsAsAnotherNumber(value);
    CsvWriter writer;
    writer.writeRow(std::array<std::reference_wrapper<const QString>, 1>{value},
                    quoteNumberLike ? CsvWriter::NumberLikeText::Quoted
                                    : CsvWriter::NumberLikeText::Bare);
    return writer.finish();
}

namespace {

// Header, names, title and footer must hold text only: a text that would read as a number keeps
// its quotes, or the file could not be imported again.
constexpr auto textOnly = CsvWriter::NumberLikeText::Quoted;

} // namespace

QByteArray headerRowBytes(const TextRow &row) {
    CsvWriter writer;
    // The header opens the file, whose reader skips a byte-order mark.
    writer.quoteLeadingByteOrderMark();
    writer.writeRow(row, textOnly);
    return writer.finishPart();
}

namespace {

// A row of many cells written a few thousand at a time, so that its text is never held whole.
template <typename CellOf>
void writeRowInPieces(qsizetype count, CellOf cellOf, CsvWriter::NumberLikeText numberLike,
                      const BytesSink &sink) {
    constexpr qsizetype cellsPerPiece = 65536;
    qsizetype from = 0;
    do {
        const qsizetype to = std::min(count, from + cellsPerPiece);
        CsvWriter writer;
        writer.writeRowOf(
            to - from, [&](qsizetype cell) { return cellOf(from + cell); }, numberLike);
        if (from > 0)
            sink(",");
        sink(writer.finishPart());
        from = to;
    } while (from < count);
}

QByteArray collected(const std::function<void(const BytesSink &)> &write) {
    QByteArray bytes;
    write([&bytes](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

} // namespace

void writeTeaIndexRow(const FileTeas &teas, const BytesSink &sink) {
    writeRowInPieces(
        teas.size(), [&teas](qsizetype tea) { return QString::number(teas.index(tea)); },
        CsvWriter::NumberLikeText::Bare, sink);
}

void writeTeaNameRow(const FileTeas &teas, const BytesSink &sink) {
    writeRowInPieces(
        teas.size(), [&teas](qsizetype tea) { return teas.name(tea); }, textOnly, sink);
}

QByteArray teaIndexRowBytes(const FileTeas &teas) {
    return collected([&teas](const BytesSink &sink) { writeTeaIndexRow(teas, sink); });
}

QByteArray teaNameRowBytes(const FileTeas &teas) {
    return collected([&teas](const BytesSink &sink) { writeTeaNameRow(teas, sink); });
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

namespace {

// The settings rows' values as the dialect writes them, so that a row is written by copying
// bytes: a value that is a stretch of the file is copied from there, as the file holds it; the
// others are written side by side in one block. A short value is written by copying a fixed 16
// bytes and moving on by its length, which beats a call per cell for the values of settings
// files. Ids past the rows' values are the edits' texts, added here. A text is written as the
// number columns write it; the few that the species column writes otherwise have those bytes
// apart.
class EncodedValues {
public:
    static constexpr qsizetype copyWidth = 16;

    explicit EncodedValues(const SettingsValues &values)
        : _values(values), _valueCount(SettingsRows::ValueId(values.size())) {
        _spans.reserve(values.texts().size());
        for (const QString &text : values.texts())
            encode(text);
    }

    SettingsRows::ValueId add(const QString &value) {
        encode(value);
        return SettingsRows::ValueId(_valueCount + _spans.size() - _values.texts().size() - 1);
    }

    // Pads the block so that every fixed copy stays inside it, and lists where each value's
    // bytes are where the values are few enough for the list to stay small: then the numbers
    // written otherwise than the file has them are written into the block first.
    void seal() {
        const bool listing = _valueCount <= denseAtMost;
        std::vector<Span> numbers;
        if (listing && _values.hasNumberSpans()) {
            for (SettingsRows::ValueId id = 0; id < _valueCount; ++id) {
                if (_values.isNumberSpan(id))
                    numbers.push_back(encodeNumber(id));
            }
        }
        _bytes.append(QByteArray(copyWidth, '\0'));
        const auto longest =
            std::max_element(_spans.cbegin(), _spans.cend(),
                             [](const Span &a, const Span &b) { return a.size < b.size; });
        if (!listing ||
            (longest != _spans.cend() && longest->size > std::numeric_limits<qint32>::max()))
            return;
        _sources.reserve(_valueCount + _spans.size() - _values.texts().size());
        auto number = numbers.cbegin();
        for (SettingsRows::ValueId id = 0; id < _valueCount; ++id) {
            if (_values.isSpan(id))
                _sources.push_back(fileSource(id));
            else if (number != numbers.cend() && _values.isNumberSpan(id))
                _sources.push_back(blockSource(*number++));
            else
                _sources.push_back(blockSource(spanIndex(id)));
        }
        for (size_t edit = _values.texts().size(); edit < _spans.size(); ++edit)
            _sources.push_back(blockSource(edit));
        // The species column's list, where it writes some text otherwise.
        if (!_speciesSpans.empty()) {
            std::vector<Source> species = _sources;
            for (SettingsRows::ValueId id = 0; id < SettingsRows::ValueId(species.size()); ++id) {
                if (const Span *span = speciesSpanOf(id))
                    species[id] = blockSource(*span);
            }
            _speciesSources = std::move(species);
        }
    }

    // A value's bytes, and up to what size a fixed copy may read on past them.
    struct Source {
        const char *from;
        qint32 size;
        qint32 slack;
    };

    // Whether where each value's bytes are is listed: then finding them costs next to nothing.
    bool listed() const { return !_sources.empty(); }

    // Only where listed().
    qsizetype size(SettingsRows::ValueId id) const { return _sources[id].size; }
    qsizetype speciesSize(SettingsRows::ValueId id) const {
        if (!_speciesSources.empty())
            return _speciesSources[id].size;
        const Span *species = speciesSpanOf(id);
        return species ? species->size : size(id);
    }

    // Writes the value at `at`, writing nothing at or past `limit` but for the fixed copy's
    // slack where the limit lies at least copyWidth bytes on. Only where listed().
    char *write(char *at, SettingsRows::ValueId id, const char *limit) const {
        return write(at, _sources[id], limit);
    }

    char *writeSpecies(char *at, SettingsRows::ValueId id, const char *limit) const {
        if (!_speciesSources.empty())
            return write(at, _speciesSources[id], limit);
        const Span *species = speciesSpanOf(id);
        return species ? write(at, blockSource(*species), limit) : write(at, id, limit);
    }

    // Room for a number's canonical text made as it is written, with the slack of a fixed copy.
    using NumberRoom = std::array<char, canonicalNumberRoom + copyWidth>;

    // Where the species column's bytes of a value are: the same as the number columns' but for
    // a text such as a quoted 007.
    Source speciesSourceOf(SettingsRows::ValueId id, NumberRoom &room) const {
        const Span *species = speciesSpanOf(id);
        return species ? blockSource(*species) : sourceOf(id, room);
    }

    // Where the values are not listed, a number written otherwise is made in `room`.
    Source sourceOf(SettingsRows::ValueId id, NumberRoom &room) const {
        if (!_sources.empty())
            return _sources[id];
        if (id < _valueCount && _values.isSpan(id))
            return fileSource(id);
        if (id < _valueCount && _values.isNumberSpan(id)) {
            const size_t size = writeCanonicalNumber(_values.spanText(id), room.data());
            return {room.data(), qint32(size), qint32(copyWidth)};
        }
        return blockSource(spanIndex(id));
    }

    // The same with the value's bytes already looked up.
    static char *write(char *at, const Source &source, const char *limit) {
        if (source.size <= source.slack && limit - at >= copyWidth)
            std::memcpy(at, source.from, copyWidth);
        else
            std::memcpy(at, source.from, size_t(source.size));
        return at + source.size;
    }

private:
    // Past this many values, where each value's bytes are is looked up cell by cell rather than
    // listed: a file of values that never repeat would take as much again for the list.
    static constexpr SettingsRows::ValueId denseAtMost = 1U << 20;

    struct Span {
        qsizetype offset;
        qsizetype size;
    };

    void encode(const QString &value) {
        const QByteArray bytes = settingsCellBytes(value, SettingsField::WaterTemp);
        _spans.push_back(Span{_bytes.size(), bytes.size()});
        _bytes.append(bytes);
        // Only a bare text that reads as another number is written otherwise as a species.
        if (!bytes.startsWith('"') && readsAsAnotherNumber(value)) {
            const QByteArray species = settingsCellBytes(value, SettingsField::TeaSpecies);
            _speciesSpans.emplace(_spans.size() - 1, Span{_bytes.size(), species.size()});
            _bytes.append(species);
        }
    }
    // A number's canonical text needs no quotes.
    Span encodeNumber(SettingsRows::ValueId id) {
        std::array<char, canonicalNumberRoom> text;
        const size_t size = writeCanonicalNumber(_values.spanText(id), text.data());
        const Span span{_bytes.size(), qsizetype(size)};
        _bytes.append(text.data(), qsizetype(size));
        return span;
    }
    // The species column's own bytes of a text it writes otherwise, else none.
    const Span *speciesSpanOf(SettingsRows::ValueId id) const {
        if (_speciesSpans.empty() ||
            (id < _valueCount && (_values.isSpan(id) || _values.isNumberSpan(id))))
            return nullptr;
        const auto species = _speciesSpans.find(spanIndex(id));
        return species != _speciesSpans.cend() ? &species->second : nullptr;
    }
    size_t spanIndex(SettingsRows::ValueId id) const {
        return id < _valueCount ? _values.textIndex(id)
                                : _values.texts().size() + size_t(id - _valueCount);
    }
    Source fileSource(SettingsRows::ValueId id) const {
        const std::string_view cell = _values.spanCell(id);
        return {cell.data(), qint32(cell.size()), -1};
    }
    Source blockSource(size_t index) const { return blockSource(_spans[index]); }
    Source blockSource(const Span &span) const {
        return {_bytes.constData() + span.offset, qint32(span.size), qint32(copyWidth)};
    }
    const SettingsValues &_values;
    SettingsRows::ValueId _valueCount;
    std::vector<Span> _spans;
    // The species column's bytes of the texts it writes otherwise, by their index in _spans.
    std::unordered_map<size_t, Span> _speciesSpans;
    QByteArray _bytes;
    std::vector<Source> _sources;
    std::vector<Source> _speciesSources;
};

using RowIds = SettingsRows::RowIds;
// Edited rows by their identity.
using EditedRows = std::map<SettingsRows::RowId, RowIds>;

// Calls visit(ids) with the ids of each row from `from` up to `to`, edited rows with their
// edited ids. In line wherever it is called, as are the visits: a row costs a few copies.
template <typename Visit>
Q_ALWAYS_INLINE void forEachRow(const SettingsRows &rows, const EditedRows &edited, qsizetype from,
                                qsizetype to, Visit visit) {
    if (!rows.inFileOrder()) {
        // Rows inserted, removed or moved: each through its identity.
        for (qsizetype row = from; row < to; ++row) {
            const SettingsRows::RowId id = rows.rowId(row);
            const RowIds stored = rows.idsOf(id);
            const SettingsRows::ValueId *ids = stored.data();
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
    for (const RowIdBlock &block : rows.blocks()) {
        const auto blockRows = qsizetype(block.rowCount());
        const qsizetype begin = std::max(from, blockStart);
        const qsizetype end = std::min(to, blockStart + blockRows);
        const SettingsRows::IdList *plain = block.plain();
        RowIds held;
        for (qsizetype row = begin; row < end; ++row) {
            // One call of visit, so that it is made in line.
            const SettingsRows::ValueId *ids = nullptr;
            if (nextEdited != edited.cend() && qsizetype(nextEdited->first) == row) {
                ids = nextEdited->second.data();
                ++nextEdited;
            } else if (plain) {
                ids = plain->data() + (row - blockStart) * SettingsRows::fieldCount;
            } else {
                held = block.row(size_t(row - blockStart));
                ids = held.data();
            }
            visit(ids);
        }
        blockStart += blockRows;
    }
}

// The species is the last of a row's values, the number columns before it.
constexpr int speciesColumn = int(SettingsField::TeaSpecies);
static_assert(speciesColumn == SettingsRows::fieldCount - 1);

// The rows from `from` up to `to` as the dialect writes them, each opening with CR LF.
qsizetype rowsBytes(const SettingsRows &rows, const EditedRows &edited,
                    const EncodedValues &encoded, qsizetype from, qsizetype to) {
    constexpr qsizetype separators = 2 + SettingsRows::fieldCount - 1;
    qsizetype bytes = (to - from) * separators;
    forEachRow(rows, edited, from, to, [&](const SettingsRows::ValueId *ids) {
        for (int field = 0; field < speciesColumn; ++field)
            bytes += encoded.size(ids[field]);
        bytes += encoded.speciesSize(ids[speciesColumn]);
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
        for (int field = 1; field < speciesColumn; ++field) {
            *at++ = ',';
            at = encoded.write(at, ids[field], limit);
        }
        *at++ = ',';
        at = encoded.writeSpecies(at, ids[speciesColumn], limit);
    });
}

// A text made piece by piece: its first piece a few hundred kilobytes, so that the sink starts
// soon; the others about two megabytes, and so rows enough for that at the first piece's bytes
// a row, within bounds. A piece's buffer is fresh memory once, and one that fits in the cache
// is written out faster; a piece of few rows costs a thread's start for little.
constexpr qsizetype firstPieceRows = 4096;
constexpr qsizetype pieceBytes = qsizetype(2) << 20;
constexpr qsizetype fewestRowsPerPiece = 16384;
constexpr qsizetype mostRowsPerPiece = 65536;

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
            RowIds ids = rows.idsOf(edits.key());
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
        if (!encoded.listed()) {
            writeLookingUp(rows, from, to, buffer);
            return;
        }
        const qsizetype bytes = rowsBytes(rows, editedRows, encoded, from, to);
        buffer.resize(bytes + EncodedValues::copyWidth);
        fillRows(rows, editedRows, encoded, from, to, buffer.data(),
                 buffer.constData() + buffer.size());
        buffer.resize(bytes);
    }

private:
    // The same where a value's bytes are looked up cell by cell: in one pass, the buffer grown
    // where a row would not fit. The lookup is most of what writing a row costs, and tells how
    // many bytes it takes.
    Q_NEVER_INLINE void writeLookingUp(const SettingsRows &rows, qsizetype from, qsizetype to,
                                       QByteArray &buffer) const {
        constexpr qsizetype separators = 2 + SettingsRows::fieldCount - 1;
        // Memory not written to costs nothing, so the first guess may well be generous.
        constexpr qsizetype bytesPerRowAtFirst = 128;
        buffer.resize(std::max(buffer.capacity(), (to - from) * bytesPerRowAtFirst));
        char *start = buffer.data();
        char *at = start;
        const char *limit = start + buffer.size();
        forEachRow(rows, editedRows, from, to, [&](const SettingsRows::ValueId *ids) {
            std::array<EncodedValues::Source, SettingsRows::fieldCount> sources;
            std::array<EncodedValues::NumberRoom, SettingsRows::fieldCount> numbers;
            qsizetype bytes = separators;
            for (size_t field = 0; field < sources.size(); ++field) {
                sources[field] = int(field) == speciesColumn
                                     ? encoded.speciesSourceOf(ids[field], numbers[field])
                                     : encoded.sourceOf(ids[field], numbers[field]);
                bytes += sources[field].size;
            }
            if (limit - at < bytes + EncodedValues::copyWidth) {
                const qsizetype filled = at - start;
                buffer.resize(
                    std::max(2 * buffer.size(), filled + bytes + EncodedValues::copyWidth));
                start = buffer.data();
                at = start + filled;
                limit = start + buffer.size();
            }
            *at++ = '\r';
            *at++ = '\n';
            at = EncodedValues::write(at, sources[0], limit);
            for (size_t field = 1; field < sources.size(); ++field) {
                *at++ = ',';
                at = EncodedValues::write(at, sources[field], limit);
            }
        });
        buffer.resize(at - start);
    }
};

} // namespace

QByteArray writeSettingsFile(const TextRow &headerRow, const FileTeas &teas,
                             const TextRow &titleRow, const SettingsRows &rows,
                             const TextRow &footerRow, const SettingsRowEdits &rowEdits) {
    QByteArray text;
    writeSettingsFile([&text](QByteArrayView piece) { text.append(piece); }, headerRow, teas,
                      titleRow, rows, footerRow, rowEdits);
    return text;
}

void writeSettingsFile(const std::function<void(QByteArrayView)> &sink, const TextRow &headerRow,
                       const FileTeas &teas, const TextRow &titleRow, const SettingsRows &rows,
                       const TextRow &footerRow, const SettingsRowEdits &rowEdits) {
    sink(headerRowBytes(headerRow));
    sink("\r\n");
    writeTeaIndexRow(teas, sink);
    sink("\r\n");
    writeTeaNameRow(teas, sink);
    sink("\r\n");
    sink(titleRowBytes(titleRow));

    const RowsToWrite toWrite(rows, rowEdits);
    const qsizetype rowCount = rows.size();
    // One piece is made while the sink takes the one before.
    qsizetype rowsPerPiece = firstPieceRows;
    const auto pieceEnd = [rowCount, &rowsPerPiece](qsizetype from) {
        return std::min(rowCount, from + (from == 0 ? firstPieceRows : rowsPerPiece));
    };
    std::array<QByteArray, 2> pieces;
    toWrite.write(rows, 0, pieceEnd(0), pieces[0]);
    const qsizetype firstRows = pieceEnd(0);
    const qsizetype bytesPerRow = firstRows > 0 ? pieces[0].size() / firstRows : 0;
    rowsPerPiece = std::clamp(pieceBytes / std::max<qsizetype>(1, bytesPerRow), fewestRowsPerPiece,
                              mostRowsPerPiece);
    const bool twoThreads =
        rowCount > firstRows + rowsPerPiece && std::thread::hardware_concurrency() >= 2;
    for (qsizetype from = 0, piece = 0; from < rowCount; from = pieceEnd(from), piece ^= 1) {
        const qsizetype next = pieceEnd(from);
        const auto makeNext = [&, next, piece] {
            toWrite.write(rows, next, pieceEnd(next), pieces[size_t(piece ^ 1)]);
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
