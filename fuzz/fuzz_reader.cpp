// Any bytes through the reader and the settings-file reading: no crash, no sanitizer report, and
// the reader agrees with a plain reference reading of the dialect and with the C library's
// reading of decimal numbers.

#include "format/lf_row_ends.h"
#include "format/settings_layout.h"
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

// Put into the dialect's form with LF as a row end, the text holds the rows a reading with LF as
// a row end gives, less the empty cells that pad the tea rows, and says how many of each.
void checkLfRowEnds(const QByteArray &bytes) {
    int loneLf = 0;
    QList<QList<RefCell>> expected =
        fuzz::referenceRows(withoutByteOrderMark(view(bytes)), nullptr, true, &loneLf);
    qint64 padding = 0;
    qsizetype teas = 0;
    for (qsizetype r = 1; r < std::min<qsizetype>(3, expected.size()); ++r) {
        QList<RefCell> &row = expected[r];
        // The name row keeps a cell for each tea index, and every row its first cell.
        const qsizetype keep = r == 2 ? std::max<qsizetype>(teas, 1) : 1;
        qsizetype kept = row.size();
        while (kept > keep && !row[kept - 1].quoted && row[kept - 1].bytes.isEmpty())
            --kept;
        // A row of empty cells alone stays as it is.
        const bool empty = kept == 1 && !row[0].quoted && row[0].bytes.isEmpty();
        if (!empty) {
            padding += row.size() - kept;
            row.resize(kept);
        }
        teas = kept;
    }
    const CrLfText crlf = withCrLfRowEnds(bytes);
    const QList<QList<RefCell>> got = fuzz::referenceRows(withoutByteOrderMark(view(crlf.bytes)));
    FUZZ_CHECK(got.size() == expected.size(), "with CR LF row ends: %lld rows, %lld expected",
               static_cast<long long>(got.size()), static_cast<long long>(expected.size()));
    for (qsizetype r = 0; r < got.size(); ++r) {
        FUZZ_CHECK(got[r].size() == expected[r].size(),
                   "with CR LF row ends: row %lld: %lld cells, %lld expected",
                   static_cast<long long>(r + 1), static_cast<long long>(got[r].size()),
                   static_cast<long long>(expected[r].size()));
        for (qsizetype c = 0; c < got[r].size(); ++c) {
            const RefCell &want = expected[r][c];
            const RefCell &cell = got[r][c];
            FUZZ_CHECK(cell.bytes == want.bytes && cell.quoted == want.quoted &&
                           cell.closedByQuote == want.closedByQuote,
                       "with CR LF row ends: row %lld cell %lld differs",
                       static_cast<long long>(r + 1), static_cast<long long>(c + 1));
        }
    }
    FUZZ_CHECK(crlf.lfRowEnds == loneLf, "%lld rows ended with LF, %d expected",
               static_cast<long long>(crlf.lfRowEnds), loneLf);
    FUZZ_CHECK(crlf.paddingDropped == padding, "%lld padding cells dropped, %lld expected",
               static_cast<long long>(crlf.paddingDropped), static_cast<long long>(padding));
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
        checkLfRowEnds(bytes);
    } else
        readEachCell(view(bytes));
    try {
        readSettingsFile(bytes);
    } catch (const UserFacingError &) {
        // A finding about the file is an expected outcome here; only crashes count.
    }
    return 0;
}
