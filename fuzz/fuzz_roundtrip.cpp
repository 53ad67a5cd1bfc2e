// Any rows of texts through the writer and back through the reader give the same texts. The
// writer's bytes are also held against a plain writing of the dialect.
//
// Input: the first byte picks UTF-8 or UTF-16 cells and whether number-like texts are quoted.
// The rest is cells, each ended by the unit 0x1F, rows ended by 0x1E; what follows a row's last
// 0x1F is one more cell if it is not empty. So "" is a row without cells and "\x1F" a row of one
// empty cell.

#include "fuzz_support.h"

#include <cstdint>

namespace {

using fuzz::view;

constexpr char16_t cellEnd = 0x1F;
constexpr char16_t rowEnd = 0x1E;

// UTF-16 units from the bytes two at a time; lone surrogates are dropped, since UTF-8 cannot
// carry them and the file is UTF-8.
QString unitsOf(const uint8_t *data, size_t size) {
    QList<QChar> all;
    for (size_t i = 0; i + 1 < size; i += 2)
        all.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    QString units;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].isHighSurrogate() && i + 1 < all.size() && all[i + 1].isLowSurrogate()) {
            units.append(all[i]).append(all[i + 1]);
            ++i;
        } else if (!all[i].isSurrogate()) {
            units.append(all[i]);
        }
    }
    return units;
}

QList<QStringList> rowsOf(const QString &units) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    for (QChar c : units) {
        if (c.unicode() == cellEnd) {
            row.append(cell);
            cell.clear();
        } else if (c.unicode() == rowEnd) {
            if (!cell.isEmpty())
                row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
        } else {
            cell.append(c);
        }
    }
    if (!cell.isEmpty())
        row.append(cell);
    if (!row.isEmpty() || !units.isEmpty())
        rows.append(row);
    return rows;
}

bool needsQuotes(const QString &cell, CsvWriter::NumberLikeText numberLike) {
    return cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r') ||
           cell.contains(u'\n') ||
           (numberLike == CsvWriter::NumberLikeText::Quoted && readNumber(cell));
}

// The dialect written plainly: cells joined by commas, rows by CR LF, a cell that needs it in
// quotes with its quotes doubled, and a final row of one empty cell as "".
QByteArray referenceText(const QList<QStringList> &rows, CsvWriter::NumberLikeText numberLike) {
    QByteArray out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out.append("\r\n");
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            if (c > 0)
                out.append(',');
            const QString &cell = rows[r][c];
            if (needsQuotes(cell, numberLike)) {
                QString doubled = cell;
                doubled.replace(u'"', QStringLiteral("\"\""));
                out.append('"').append(doubled.toUtf8()).append('"');
            } else {
                out.append(cell.toUtf8());
            }
        }
    }
    if (!rows.isEmpty() && rows.back().size() == 1 && rows.back().front().isEmpty())
        out.append("\"\"");
    return out;
}

// What reading gives back: a row without cells is an empty line, which reads as one empty cell,
// except as the final row, which leaves nothing behind.
QList<QStringList> expectedRows(QList<QStringList> rows) {
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    for (QStringList &row : rows) {
        if (row.isEmpty())
            row.append(QString());
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const bool utf16 = data[0] & 1;
    const auto numberLike =
        (data[0] & 2) ? CsvWriter::NumberLikeText::Quoted : CsvWriter::NumberLikeText::Bare;
    const QString units =
        utf16 ? unitsOf(data + 1, size - 1)
              : fuzz::decodeUtf8(
                    QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const QList<QStringList> rows = rowsOf(units);

    CsvWriter writer;
    for (const QStringList &row : rows)
        writer.writeRow(row, numberLike);
    const QByteArray text = writer.finish();
    FUZZ_CHECK(text == referenceText(rows, numberLike), "written \"%s\", expected \"%s\"",
               text.toPercentEncoding().constData(),
               referenceText(rows, numberLike).toPercentEncoding().constData());
    if (numberLike == CsvWriter::NumberLikeText::Bare)
        FUZZ_CHECK(writeCsvRows(rows) == text, "writeCsvRows and CsvWriter differ");

    const QList<QStringList> want = expectedRows(rows);
    const QList<QList<ReadCell>> read = readCsvRows(view(text));
    FUZZ_CHECK(read.size() == want.size(), "%lld rows read back from \"%s\", %lld written",
               static_cast<long long>(read.size()), text.toPercentEncoding().constData(),
               static_cast<long long>(want.size()));
    for (qsizetype r = 0; r < read.size(); ++r) {
        FUZZ_CHECK(read[r].size() == want[r].size(), "row %lld: %lld cells back, %lld written",
                   static_cast<long long>(r + 1), static_cast<long long>(read[r].size()),
                   static_cast<long long>(want[r].size()));
        for (qsizetype c = 0; c < read[r].size(); ++c) {
            const QString &cell = want[r][c];
            FUZZ_CHECK(read[r][c].text == cell, "row %lld cell %lld: \"%s\" back, \"%s\" written",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1),
                       fuzz::quoted(read[r][c].text).constData(), fuzz::quoted(cell).constData());
            // A quoted cell reads as text; a bare one is a number exactly when its text is.
            const bool number = !needsQuotes(cell, numberLike) && readNumber(cell).has_value();
            FUZZ_CHECK(read[r][c].number.has_value() == number,
                       "row %lld cell %lld: \"%s\" read back %s a number",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1),
                       fuzz::quoted(cell).constData(), number ? "not as" : "as");
        }
    }
    return 0;
}
