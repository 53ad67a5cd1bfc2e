// Any bytes through the reader and the settings-file reading: no crash, no sanitizer report, and
// the reader agrees with a plain reference reading of the dialect and with the C library's
// reading of decimal numbers.

#include "format/settings_layout.h"
#include "format/spreadsheet_text.h"
#include "fuzz_support.h"
#include "i18n/user_facing_error.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using fuzz::describe;
using fuzz::RefCell;
using fuzz::sameNumber;
using fuzz::view;

// Far above what the fuzzer generates; larger inputs come from the timing run.
constexpr size_t maxCheckedSize = size_t(64) * 1024;

bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The C library's reading of a plain decimal text (ASCII white space around it), or none when the
// text is no such decimal. Hexadecimal, NaN and Infinity spellings are left out: the C library
// reads more of them than the dialect does.
std::optional<double> libcDecimal(const QByteArray &bytes) {
    for (char c : bytes) {
        if (!(isAsciiSpace(c) || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' ||
              c == 'e' || c == 'E'))
            return std::nullopt;
    }
    const char *begin = bytes.constData();
    char *end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    // strtod skips leading space only; the reader trims both ends.
    while (*end != '\0' && isAsciiSpace(*end))
        ++end;
    if (end != begin + bytes.size())
        return std::nullopt;
    return value;
}

// The number reading of one cell's text, whether or not the cell counts as a number cell.
void checkNumber(const QByteArray &bytes) {
    const std::optional<Number> number = readNumber(view(bytes));
    FUZZ_CHECK(!fuzz::isValidUtf8(bytes) || sameNumber(readNumber(fuzz::decodeUtf8(bytes)), number),
               "byte and text readings differ for \"%s\"", bytes.toPercentEncoding().constData());

    const auto integer = readInteger(view(bytes));
    FUZZ_CHECK(integer.has_value() == (number && number->isInteger()) &&
                   (!integer || integer == number->integer),
               "readInteger and readNumber differ for \"%s\"",
               bytes.toPercentEncoding().constData());

    if (const auto decimal = libcDecimal(bytes); decimal && !(number && number->isInteger())) {
        FUZZ_CHECK(sameNumber(number, Number::ofFloating(*decimal)),
                   "\"%s\" read as %s, the C library reads %.17g",
                   bytes.toPercentEncoding().constData(), describe(number).constData(), *decimal);
    }

    if (!number)
        return;
    // The canonical text must read back as the very same number, or an export changes values.
    const QString canonical = canonicalText(*number);
    const QByteArray canonicalUtf8 = canonical.toUtf8();
    FUZZ_CHECK(sameNumber(readNumber(view(canonicalUtf8)), number),
               "canonical text \"%s\" of %s reads back as %s", canonicalUtf8.constData(),
               describe(number).constData(), describe(readNumber(view(canonicalUtf8))).constData());
    // Up to 18 digits the fast path must know the canonical text of an integer as such.
    const qsizetype digits = canonicalUtf8.size() - (canonicalUtf8.startsWith('-') ? 1 : 0);
    FUZZ_CHECK(!number->isInteger() || digits > 18 || isCanonicalIntegerText(view(canonicalUtf8)),
               "canonical integer text \"%s\" not recognised as canonical",
               canonicalUtf8.constData());
}

void checkReader(std::string_view text) {
    const QList<QList<RefCell>> expected = fuzz::referenceRows(text);
    const QList<QList<ReadCell>> rows = readCsvRows(text);
    FUZZ_CHECK(rows.size() == expected.size(), "%lld rows read, %lld expected",
               static_cast<long long>(rows.size()), static_cast<long long>(expected.size()));

    CsvReader reader(text);
    std::vector<CsvCell> cells;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        FUZZ_CHECK(rows[r].size() == expected[r].size(), "row %lld: %lld cells, %lld expected",
                   static_cast<long long>(r + 1), static_cast<long long>(rows[r].size()),
                   static_cast<long long>(expected[r].size()));
        FUZZ_CHECK(reader.nextRow(cells) && qsizetype(cells.size()) == rows[r].size(),
                   "CsvReader and readCsvRows differ at row %lld", static_cast<long long>(r + 1));
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const RefCell &want = expected[r][c];
            const ReadCell &got = rows[r][c];
            const CsvCell &span = cells[size_t(c)];
            FUZZ_CHECK(got.text == want.text(), "row %lld cell %lld: \"%s\", expected \"%s\"",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1),
                       fuzz::quoted(got.text).constData(), fuzz::quoted(want.text()).constData());
            FUZZ_CHECK(fuzz::sameNumber(got.number, want.number()),
                       "row %lld cell %lld: number %s, expected %s", static_cast<long long>(r + 1),
                       static_cast<long long>(c + 1), describe(got.number).constData(),
                       describe(want.number()).constData());
            FUZZ_CHECK(0 <= span.begin && span.begin <= span.end &&
                           span.end <= qsizetype(text.size()) && span.quoted == want.quoted &&
                           span.closedByQuote == want.closedByQuote,
                       "row %lld cell %lld: span %lld..%lld quoted %d closed %d",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1),
                       static_cast<long long>(span.begin), static_cast<long long>(span.end),
                       int(span.quoted), int(span.closedByQuote));
            FUZZ_CHECK(cellBytes(text, span) == want.bytes, "row %lld cell %lld: cellBytes differ",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1));
            const QString valueText = got.number ? canonicalText(*got.number) : got.text;
            FUZZ_CHECK(cellValueText(text, span) == valueText,
                       "row %lld cell %lld: value text \"%s\", expected \"%s\"",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1),
                       fuzz::quoted(cellValueText(text, span)).constData(),
                       fuzz::quoted(valueText).constData());
            checkNumber(want.bytes);
        }
    }
    FUZZ_CHECK(!reader.nextRow(cells), "CsvReader gives more rows than readCsvRows");
}

std::string_view withoutByteOrderMark(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

bool isFilled(const RefCell &cell) {
    return cell.quoted || !cell.bytes.isEmpty();
}

// Put into the dialect's form as spreadsheets and data tools write files, the text holds the
// rows a reading with LF as a row end gives, with tea indexes in quotes unquoted, less the empty
// cells that end a row past what its place needs, a lone empty last row quoted, and an empty
// row after a last row that holds numbers; and it says how many of each.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void checkSpreadsheetText(const QByteArray &bytes) {
    const std::string_view text = withoutByteOrderMark(view(bytes));
    int loneLf = 0;
    std::optional<fuzz::RefPosition> unclosed;
    QList<QList<RefCell>> expected = fuzz::referenceRows(text, &unclosed, true, &loneLf);
    // A lone quote at the end starts no row, yet the row before it is not the last.
    const bool loneQuoteAtEnd = unclosed && unclosed->row > expected.size();
    const bool lineEndAtEnd = !text.empty() && text.back() == '\n';
    SpreadsheetShapes shapes;
    shapes.lfRowEnds = loneLf;
    qsizetype teas = 0;
    for (qsizetype r = 0; r < expected.size(); ++r) {
        QList<RefCell> &row = expected[r];
        const bool last = r == expected.size() - 1 && !loneQuoteAtEnd;
        if (r == 1) {
            for (RefCell &cell : row) {
                const auto number = readNumber(view(cell.bytes));
                const bool bare = !cell.bytes.contains('"') && !cell.bytes.contains(',') &&
                                  !cell.bytes.contains('\r') && !cell.bytes.contains('\n');
                if (cell.quoted && cell.closedByQuote && bare && number && number->isInteger()) {
                    cell.quoted = cell.closedByQuote = false;
                    ++shapes.quotedIndexes;
                }
            }
        }
        qsizetype keep = r == 2 ? std::max<qsizetype>(teas, 1) : r < 4 ? 1 : 8;
        bool restore = false;
        if (last && r >= 4) {
            const bool holdsNumber = std::any_of(row.cbegin(), row.cend(), [](const RefCell &c) {
                return !c.quoted && !c.bytes.isEmpty() && readNumber(view(c.bytes));
            });
            restore =
                holdsNumber && row.size() >= 8 && row.back().closedByQuote == row.back().quoted;
            keep = restore ? 8 : 1;
        }
        qsizetype filled = 0;
        for (qsizetype c = 0; c < row.size(); ++c)
            filled = isFilled(row[c]) ? c + 1 : filled;
        const qsizetype kept = std::min(row.size(), std::max(keep, filled));
        if (kept < row.size()) {
            ++shapes.paddedRows;
            shapes.paddingCells += row.size() - kept;
            if (r >= 4 && (!last || restore)) {
                ++shapes.paddedSettingsRows;
                shapes.settingsPaddingCells += row.size() - kept;
            }
            row.resize(kept);
            if (last && kept == 1 && filled == 0 && !lineEndAtEnd) {
                row[0].quoted = row[0].closedByQuote = true;
            }
        }
        if (r == 1)
            teas = kept;
        if (restore) {
            RefCell empty;
            empty.quoted = empty.closedByQuote = true;
            expected.append(QList<RefCell>{empty});
            shapes.lastRowRestored = true;
            break;
        }
    }
    const SpreadsheetText mended = inDialectForm(bytes);
    const QList<QList<RefCell>> got = fuzz::referenceRows(withoutByteOrderMark(view(mended.bytes)));
    FUZZ_CHECK(got.size() == expected.size(), "in the dialect's form: %lld rows, %lld expected",
               static_cast<long long>(got.size()), static_cast<long long>(expected.size()));
    for (qsizetype r = 0; r < got.size(); ++r) {
        FUZZ_CHECK(got[r].size() == expected[r].size(),
                   "in the dialect's form: row %lld: %lld cells, %lld expected",
                   static_cast<long long>(r + 1), static_cast<long long>(got[r].size()),
                   static_cast<long long>(expected[r].size()));
        for (qsizetype c = 0; c < got[r].size(); ++c) {
            const RefCell &want = expected[r][c];
            const RefCell &cell = got[r][c];
            FUZZ_CHECK(cell.bytes == want.bytes && cell.quoted == want.quoted &&
                           cell.closedByQuote == want.closedByQuote,
                       "in the dialect's form: row %lld cell %lld differs",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1));
        }
    }
    const SpreadsheetShapes &found = mended.shapes;
    FUZZ_CHECK(
        found.lfRowEnds == shapes.lfRowEnds && found.paddedRows == shapes.paddedRows &&
            found.paddingCells == shapes.paddingCells &&
            found.paddedSettingsRows == shapes.paddedSettingsRows &&
            found.settingsPaddingCells == shapes.settingsPaddingCells &&
            found.quotedIndexes == shapes.quotedIndexes &&
            found.lastRowRestored == shapes.lastRowRestored,
        "shapes found: %lld LF, %lld cells in %lld rows, %lld quoted, restored %d; "
        "expected %lld LF, %lld cells in %lld rows, %lld quoted, restored %d",
        static_cast<long long>(found.lfRowEnds), static_cast<long long>(found.paddingCells),
        static_cast<long long>(found.paddedRows), static_cast<long long>(found.quotedIndexes),
        int(found.lastRowRestored), static_cast<long long>(shapes.lfRowEnds),
        static_cast<long long>(shapes.paddingCells), static_cast<long long>(shapes.paddedRows),
        static_cast<long long>(shapes.quotedIndexes), int(shapes.lastRowRestored));
    FUZZ_CHECK(hasLfRowEnds(bytes) == (loneLf > 0), "hasLfRowEnds is %d for %d LF row ends",
               int(hasLfRowEnds(bytes)), loneLf);
}

// Every cell read and decoded as readCsvRows does, none kept: a large input's time and peak
// memory are then the reading's, not those of a table of all its cells.
void readEachCell(std::string_view text) {
    CsvReader reader(text);
    CsvCell cell;
    while (reader.beginRow()) {
        bool more = true;
        while (more) {
            more = reader.nextCell(cell);
            cellText(text, cell);
            cellNumber(text, cell);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Beyond fuzzing sizes only the reader runs, so that timing a large input times the reader
    // and not the checks.
    if (size <= maxCheckedSize) {
        checkReader(view(bytes));
        checkSpreadsheetText(bytes);
    } else
        readEachCell(view(bytes));
    try {
        readSettingsFile(bytes);
    } catch (const UserFacingError &) {
        // A finding about the file is an expected outcome here; only crashes count.
    }
    return 0;
}
