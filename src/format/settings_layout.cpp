#include "format/settings_layout.h"

#include "enum/user_facing_error.h"
#include "format/csv_dialect.h"
#include "format/number_text.h"

#include <QStringDecoder>

#include <optional>
#include <string_view>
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

class LayoutReader {
public:
    explicit LayoutReader(std::string_view text) : _text(text) {}

    SettingsFile read() {
        CsvReader reader(_text);
        std::vector<CsvCell> cells;
        int rowNumber = 0;
        while (reader.nextRow(cells)) {
            ++rowNumber;
            // After the first finding only the rows are counted, since a file with too few
            // rows is named as such whatever else is wrong with it.
            if (!_finding)
                takeRow(rowNumber, cells);
        }
        if (rowNumber < firstSettingsRow) {
            const bool lfOnly = _text.find('\n') != std::string_view::npos &&
                                _text.find("\r\n") == std::string_view::npos;
            throw UserFacingError(lfOnly ? TranslateExtension::tooFewRowsLfLineEnds(rowNumber)
                                         : TranslateExtension::tooFewRows(rowNumber));
        }
        if (!_finding) {
            // The row held back last is the footer.
            _file.footerRow = textRow(rowNumber, _heldCells);
        }
        if (_finding)
            throw UserFacingError(*_finding);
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
                fail(TranslateExtension::numberInTextRow(rowNumber, int(i) + 1));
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
                fail(TranslateExtension::notInteger(teaIndexRow, int(i) + 1));
                return;
            }
            _file.teas.append(TeaModel{number->integer, QString()});
        }
    }

    void readTeaNames(const std::vector<CsvCell> &cells) {
        const qsizetype teaCount = _file.teas.size();
        if (qsizetype(cells.size()) < teaCount) {
            fail(TranslateExtension::nameRowTooShort(int(cells.size()), int(teaCount)));
            return;
        }
        for (qsizetype i = 0; i < teaCount; ++i) {
            const CsvCell &cell = cells[size_t(i)];
            if (cellNumber(_text, cell)) {
                fail(TranslateExtension::numberAtTeaName(teaNameRow, int(i) + 1));
                return;
            }
            _file.teas[i].name = cellText(_text, cell);
        }
    }

    void appendSettingsRow(int rowNumber, const std::vector<CsvCell> &cells) {
        if (cells.size() < size_t(DataModel::fieldCount)) {
            fail(TranslateExtension::settingsRowTooShort(rowNumber, int(cells.size())));
            return;
        }
        DataModel row;
        for (int i = 0; i < DataModel::fieldCount; ++i)
            row.field(i) = cellValueText(_text, cells[size_t(i)]);
        _file.rows.append(std::move(row));
    }

    void fail(LocalizedText finding) {
        if (!_finding)
            _finding = std::move(finding);
        // What was read so far is of no use any more.
        _file = SettingsFile();
    }

    std::string_view _text;
    SettingsFile _file;
    std::vector<CsvCell> _heldCells;
    std::optional<LocalizedText> _finding;
};

} // namespace

SettingsFile readSettingsFile(const QByteArray &bytes) {
    std::string_view text(bytes.constData(), size_t(bytes.size()));
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!isValidUtf8(text))
        throw UserFacingError(TranslateExtension::notUtf8());
    return LayoutReader(text).read();
}

QByteArray writeSettingsFile(const QStringList &headerRow, const QList<TeaModel> &teas,
                             const QStringList &titleRow, const QList<DataModel> &rows,
                             const QStringList &footerRow) {
    CsvWriter writer;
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
    std::array<QString, DataModel::fieldCount> cells;
    for (const DataModel &row : rows) {
        for (int i = 0; i < DataModel::fieldCount; ++i)
            cells[size_t(i)] = row.field(i);
        writer.writeRow(cells);
    }
    writer.writeRow(footerRow, textOnly);
    return writer.finish();
}
