#include "format/settings_layout.h"

#include "format/csv_dialect.h"
#include "format/number_text.h"
#include "i18n/user_facing_error.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;
constexpr int titleRowNumber = 4;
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

// Settings files repeat the same few values over and over (temperatures, times, species).
// Equal cells share one string, which spares most of the allocations and memory of a large file.
class CellTextCache {
public:
    explicit CellTextCache(std::string_view text) : _text(text) {}

    // The cell's text as a settings value (a number cell as its canonical text) and the number
    // the brewing rules read from that text.
    struct Value {
        QString text;
        std::optional<Number> number;
    };

    Value value(const CsvCell &cell) {
        const std::string_view raw =
            _text.substr(size_t(cell.begin), size_t(cell.end - cell.begin));
        // Non-negative canonical integers of up to four digits are their own text.
        if (!cell.quoted && raw.size() <= 4 && isCanonicalIntegerText(raw) && raw[0] != '-') {
            if (_smallNaturals.empty())
                _smallNaturals.resize(10000);
            const int natural = naturalValue(raw);
            QString &shared = _smallNaturals[size_t(natural)];
            if (shared.isNull())
                shared = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
            return Value{shared, Number::ofInteger(natural)};
        }
        if (raw.size() > maxKeyBytes)
            return readValue(cell);
        // The key keeps the opening quote, so that "007" and 007 stay apart.
        const std::string_view key =
            _text.substr(size_t(cell.begin - (cell.quoted ? 1 : 0)),
                         size_t(cell.end - cell.begin + (cell.quoted ? 1 : 0)));
        if (const auto found = _shared.find(key); found != _shared.end())
            return found->second;
        Value read = readValue(cell);
        if (_shared.size() < maxEntries)
            _shared.emplace(key, read);
        return read;
    }

private:
    static constexpr size_t maxKeyBytes = 64;

    Value readValue(const CsvCell &cell) const {
        if (const auto number = cellNumber(_text, cell)) {
            const std::string_view raw =
                _text.substr(size_t(cell.begin), size_t(cell.end - cell.begin));
            // Most settings cells are plain integers already in canonical form.
            if (!cell.quoted && isCanonicalIntegerText(raw))
                return Value{QString::fromLatin1(raw.data(), qsizetype(raw.size())), number};
            return Value{canonicalText(*number), number};
        }
        if (!cell.closedByQuote)
            return Value{cellText(_text, cell), std::nullopt};
        // A quoted text cell, such as "007": the rules read the number of its text. The text
        // comes from cellText, which keeps a U+FEFF that opens the cell.
        const QByteArray bytes = cellBytes(_text, cell);
        return Value{cellText(_text, cell),
                     readNumber(std::string_view(bytes.constData(), size_t(bytes.size())))};
    }

    static constexpr size_t maxEntries = 65536;

    static int naturalValue(std::string_view raw) {
        int value = 0;
        for (char c : raw)
            value = value * 10 + (c - '0');
        return value;
    }

    std::string_view _text;
    std::vector<QString> _smallNaturals;
    std::unordered_map<std::string_view, Value> _shared;
};

class LayoutReader {
public:
    LayoutReader(std::string_view text, bool checkValues, WorkProgress *progress)
        : _text(text), _checkValues(checkValues), _progress(progress), _cache(text) {}

    SettingsFile read() {
        // Every row but the last ends with a line feed, and a settings row takes at least nine
        // bytes; this spares the list's regrowth without trusting lone line feeds.
        const auto lineFeeds = size_t(std::count(_text.begin(), _text.end(), '\n'));
        const size_t rowsAtMost = std::min(lineFeeds, _text.size() / 9 + 1);
        _file.rows.reserve(qsizetype(rowsAtMost));
        if (_checkValues)
            _file.rowFailures.reserve(rowsAtMost);
        CsvReader reader(_text);
        std::vector<CsvCell> cells;
        int rowNumber = 0;
        while (reader.nextRow(cells)) {
            ++rowNumber;
            if (_progress && rowNumber % 4096 == 0) {
                _progress->throwIfCancelled();
                _progress->setDone(qint64(reader.position()));
            }
            // After the first finding only the rows are counted, since a file with too few
            // rows is named as such whatever else is wrong with it.
            if (!_finding)
                takeRow(rowNumber, cells);
        }
        if (rowNumber >= firstSettingsRow && !_finding) {
            // The row held back last is the footer.
            _file.footerRow = textRow(rowNumber, _heldCells);
        }
        // A quote that never closed swallowed the rest of the file: where the layout breaks
        // after it opened, that quote is what to mend.
        if (const auto open = reader.unclosedQuote()) {
            const bool breaksAfter =
                rowNumber < firstSettingsRow || (_finding && _findingRow >= open->row);
            if (breaksAfter)
                throw UserFacingError(TranslateExtension::unclosedQuote(open->row, open->cell),
                                      open->row, open->cell);
            if (!_finding) {
                _file.warning = TranslateExtension::unclosedQuoteWarning(open->row, open->cell);
                _file.warningRow = open->row;
                _file.warningCell = open->cell;
            }
        }
        if (rowNumber < firstSettingsRow) {
            const bool lfOnly = _text.find('\n') != std::string_view::npos &&
                                _text.find("\r\n") == std::string_view::npos;
            throw UserFacingError(lfOnly ? TranslateExtension::tooFewRowsLfLineEnds(rowNumber)
                                         : TranslateExtension::tooFewRows(rowNumber));
        }
        if (_finding)
            throw UserFacingError(*_finding, _findingRow, _findingCell);
        return std::move(_file);
    }

private:
    void takeRow(int rowNumber, std::vector<CsvCell> &cells) {
        switch (rowNumber) {
        case 1:
            _file.headerRow = textRow(rowNumber, cells);
            return;
        case teaIndexRow:
            readTeaIndexes(cells);
            return;
        case teaNameRow:
            readTeaNames(cells);
            return;
        case titleRowNumber:
            _file.titleRow = textRow(rowNumber, cells);
            return;
        default:
            break;
        }
        // A row is a settings row once another row follows it; the last one is the footer.
        if (rowNumber > firstSettingsRow)
            appendSettingsRow(rowNumber - 1, _heldCells);
        _heldCells.swap(cells);
    }

    QStringList textRow(int rowNumber, const std::vector<CsvCell> &cells) {
        QStringList texts;
        texts.reserve(qsizetype(cells.size()));
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cellNumber(_text, cells[i])) {
                fail(TranslateExtension::numberInTextRow(rowNumber, int(i) + 1), rowNumber,
                     int(i) + 1);
                return {};
            }
            texts.append(cellText(_text, cells[i]));
        }
        return texts;
    }

    void readTeaIndexes(const std::vector<CsvCell> &cells) {
        _file.teas.reserve(qsizetype(cells.size()));
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto number = cellNumber(_text, cells[i]);
            if (!number || !number->isInteger()) {
                fail(TranslateExtension::notInteger(teaIndexRow, int(i) + 1), teaIndexRow,
                     int(i) + 1);
                return;
            }
            _file.teas.append(TeaModel{number->integer, QString()});
        }
    }

    void readTeaNames(const std::vector<CsvCell> &cells) {
        const qsizetype teaCount = _file.teas.size();
        if (qsizetype(cells.size()) < teaCount) {
            fail(TranslateExtension::nameRowTooShort(int(cells.size()), int(teaCount)), teaNameRow,
                 int(cells.size()) + 1);
            return;
        }
        for (qsizetype i = 0; i < teaCount; ++i) {
            const CsvCell &cell = cells[size_t(i)];
            if (cellNumber(_text, cell)) {
                fail(TranslateExtension::numberAtTeaName(teaNameRow, int(i) + 1), teaNameRow,
                     int(i) + 1);
                return;
            }
            _file.teas[i].name = cellText(_text, cell);
        }
    }

    void appendSettingsRow(int rowNumber, const std::vector<CsvCell> &cells) {
        if (cells.size() < size_t(DataModel::fieldCount)) {
            fail(TranslateExtension::settingsRowTooShort(rowNumber, int(cells.size())), rowNumber,
                 int(cells.size()) + 1);
            return;
        }
        DataModel row;
        std::array<std::optional<Number>, DataModel::fieldCount> numbers;
        for (int i = 0; i < DataModel::fieldCount; ++i) {
            CellTextCache::Value value = _cache.value(cells[size_t(i)]);
            row.field(i) = std::move(value.text);
            numbers[size_t(i)] = value.number;
        }
        _file.rows.append(std::move(row));
        if (_checkValues)
            _file.rowFailures.push_back(failingFields(numbers));
    }

    void fail(LocalizedText finding, int row, int cell) {
        if (!_finding) {
            _finding = std::move(finding);
            _findingRow = row;
            _findingCell = cell;
        }
        // What was read so far is of no use any more.
        _file = SettingsFile();
    }

    std::string_view _text;
    bool _checkValues;
    WorkProgress *_progress;
    CellTextCache _cache;
    SettingsFile _file;
    std::vector<CsvCell> _heldCells;
    std::optional<LocalizedText> _finding;
    int _findingRow = 0;
    int _findingCell = 0;
};

} // namespace

SettingsFile readSettingsFile(const QByteArray &bytes, bool checkValues, WorkProgress *progress) {
    std::string_view text(bytes.constData(), size_t(bytes.size()));
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!isValidUtf8(text))
        throw UserFacingError(TranslateExtension::notUtf8());
    if (progress)
        progress->setTotal(qint64(text.size()));
    return LayoutReader(text, checkValues, progress).read();
}

QByteArray writeSettingsFile(const QStringList &headerRow, const QList<TeaModel> &teas,
                             const QStringList &titleRow, const QList<DataModel> &rows,
                             const QStringList &footerRow, const SettingsRowEdits &rowEdits) {
    CsvWriter writer;
    writer.quoteLeadingByteOrderMark();
    // Settings cells are short; this spares most of the buffer's regrowth.
    writer.reserve(qsizetype(rows.size()) * 48 + 1024);
    // Header, names, title and footer must hold text only: a text that would read as a number
    // keeps its quotes, or the file could not be imported again.
    constexpr auto textOnly = CsvWriter::NumberLikeText::Quoted;
    writer.writeRow(headerRow, textOnly);
    QStringList indexes;
    QStringList names;
    indexes.reserve(teas.size());
    names.reserve(teas.size());
    for (const TeaModel &tea : teas) {
        indexes.append(QString::number(tea.index));
        names.append(tea.name);
    }
    writer.writeRow(indexes);
    writer.writeRow(names, textOnly);
    writer.writeRow(titleRow, textOnly);
    auto nextEdits = rowEdits.lowerBound(0);
    for (qsizetype position = 0; position < rows.size(); ++position) {
        const DataModel *row = &rows.at(position);
        DataModel edited;
        if (nextEdits != rowEdits.cend() && nextEdits.key() == position) {
            edited = *row;
            for (auto edit = nextEdits->cbegin(); edit != nextEdits->cend(); ++edit) {
                if (const auto field = settingsFieldOfKey(edit.key()))
                    edited.field(*field) = edit.value();
            }
            row = &edited;
            ++nextEdits;
        }
        const std::array<std::reference_wrapper<const QString>, DataModel::fieldCount> cells = {
            row->waterTemp,     row->soakingTime, row->totalWater,    row->restTime1,
            row->stirringTime1, row->restTime2,   row->stirringTime2, row->teaSpecies};
        writer.writeRow(cells);
    }
    writer.writeRow(footerRow, textOnly);
    return writer.finish();
}
