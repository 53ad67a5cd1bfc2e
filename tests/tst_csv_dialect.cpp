/*
 * Checks the CSV reader and writer against tables of exact inputs and expected outputs, then
 * against each other. Qt Test runs each private slot as a test and fills it from the slot of the
 * same name ending in _data, so columns and QFETCH names and types must match. Reader results are
 * flattened to one string by describe, which keeps a table row readable, while writer results are
 * compared byte for byte. The last test sends texts through the writer and back through the
 * reader.
 */
#include "format/csv_dialect.h"
#include "support/csv_rows.h"

#include <QtTest>

namespace {

// Rows written as cells joined by "|" and rows by "/", number cells marked with "#".
QString describe(const QByteArray &text) {
    QStringList rows;
    for (const auto &row : readCsvRows(std::string_view(text.constData(), size_t(text.size())))) {
        QStringList cells;
        for (const ReadCell &cell : row)
            cells.append(cell.number ? QStringLiteral("#") + cell.text : cell.text);
        rows.append(cells.join(u'|'));
    }
    // No rows and one row with a single empty cell both join to an empty string, so callers need
    // the row count as well to tell them apart.
    return rows.join(u'/');
}

} // namespace

class TestCsvDialect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsRows_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("empty text") << QByteArray() << "" << 0;
        QTest::newRow("one cell") << QByteArray("a") << "a" << 1;
        QTest::newRow("final crlf adds no row") << QByteArray("a,b\r\nc\r\n") << "a|b/c" << 2;
        QTest::newRow("no final crlf") << QByteArray("a,b\r\nc") << "a|b/c" << 2;
        QTest::newRow("leading empty line") << QByteArray("\r\na") << "/a" << 2;
        QTest::newRow("empty line between") << QByteArray("a\r\n\r\nb") << "a//b" << 3;
        QTest::newRow("only crlf") << QByteArray("\r\n") << "" << 1;
        QTest::newRow("empty cells") << QByteArray(",,") << "||" << 1;
        QTest::newRow("trailing comma") << QByteArray("a,\r\n") << "a|" << 1;
        QTest::newRow("lone lf is text") << QByteArray("a\nb,c") << "a\nb|c" << 1;
        QTest::newRow("lone cr is text") << QByteArray("a\rb") << "a\rb" << 1;
        // The first CR is text because another CR follows it; the second pairs with the LF and
        // ends the row.
        QTest::newRow("cr before crlf") << QByteArray("a\r\r\nb") << "a\r/b" << 2;
        QTest::newRow("quoted comma and crlf") << QByteArray("\"a,\r\nb\",c") << "a,\r\nb|c" << 1;
        QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\"") << "say \"hi\"" << 1;
        QTest::newRow("empty quoted cell") << QByteArray("\"\"") << "" << 1;
        // After the closing quote, x is appended and quoting resumes, so the next comma is text.
        // The quote after y closes the cell again, and the comma before z separates.
        QTest::newRow("text after closing quote reopens") << QByteArray("\"abc\"x,y\",z") << "abcx,y|z" << 1;
        QTest::newRow("text after closing quote to the end") << QByteArray("\"abc\"x,y\r\nz") << "abcx,y\r\nz" << 1;
        QTest::newRow("lone cr after closing quote") << QByteArray("\"a\"\r,b\"") << "a\r,b" << 1;
        QTest::newRow("unclosed quote runs to the end") << QByteArray("a,\"b,c\r\nd") << "a|b,c\r\nd" << 1;
        // An opening quote with nothing after it yields no row, whereas a closed empty pair in the
        // same place does count as one.
        QTest::newRow("lone opening quote at the end is no row") << QByteArray("a\r\n\"") << "a" << 1;
        QTest::newRow("quote inside unquoted cell") << QByteArray("a\"b,c") << "a\"b|c" << 1;
        // Being a number sets a flag and leaves the text alone: the spaces around 3 and the 0x
        // prefix survive.
        QTest::newRow("numbers") << QByteArray("1,2.5,x, 3 ,0x1F") << "#1|#2.5|x|# 3 |#0x1F" << 1;
        QTest::newRow("closed quote keeps text") << QByteArray("\"12\",3") << "12|#3" << 1;
        // Quoting keeps digits as text once the quote is closed; here it never closes, so the cell
        // still counts as a number.
        QTest::newRow("unclosed quoted number is a number") << QByteArray("\"12") << "#12" << 1;
        QTest::newRow("reopened quote then number") << QByteArray("\"1\"2\"\r\n") << "12" << 1;
        QTest::newRow("utf8 cells") << QByteArray("烏龍,\"鐵,觀音\"") << "烏龍|鐵,觀音" << 1;
        // The literals are split after \xBF because a hex escape would otherwise take in the
        // following a or b as further digits.
        QTest::newRow("U+FEFF opening a cell is text") << QByteArray("\xEF\xBB\xBF" "a,\"\xEF\xBB\xBF" "b\"") << QStringLiteral(u"\uFEFFa|\uFEFFb") << 1;
        QTest::newRow("ragged rows") << QByteArray("a\r\nb,c,d\r\ne,f") << "a/b|c|d/e|f" << 3;
        // Cells are looked through eight bytes at a time: separators on and across those steps.
        QTest::newRow("long cells") << QByteArray("abcdefghij,klmnopqrstuvwxyz012\r\n0123456789abcdef") << "abcdefghij|klmnopqrstuvwxyz012/0123456789abcdef" << 2;
        QTest::newRow("lone cr in a long cell") << QByteArray("abcdefgh\rijklmnop\r,q\rr") << "abcdefgh\rijklmnop\r|q\rr" << 1;
        // Counted from the start of the text, the CRs sit at offsets 7 and 23 and their LFs at 8
        // and 24, so both pairs straddle an eight-byte boundary.
        QTest::newRow("cr lf across eight bytes") << QByteArray("abcdefg\r\nhijklmnopqrstu\r\nv") << "abcdefg/hijklmnopqrstu/v" << 3;
        QTest::newRow("long utf8 cell") << QByteArray("烏龍茶烏龍茶烏龍茶,x") << "烏龍茶烏龍茶烏龍茶|x" << 1;
        // clang-format on
    }
    void readsRows() {
        QFETCH(QByteArray, text);
        QFETCH(QString, rows);
        QFETCH(int, rowCount);
        QCOMPARE(describe(text), rows);
        // Separates cases that describe renders alike, such as empty text with 0 rows and a lone
        // CRLF with 1.
        QCOMPARE(readCsvRows(std::string_view(text.constData(), size_t(text.size()))).size(),
                 qsizetype(rowCount));
    }

    void writesRows_data() {
        // clang-format off
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QList<QStringList>{{"a", "b"}, {"c"}} << QByteArray("a,b\r\nc");
        QTest::newRow("needs quotes") << QList<QStringList>{{"a,b", "say \"hi\"", "x\ny", "x\ry"}} << QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"x\ny\",\"x\ry\"");
        QTest::newRow("spaces and numbers stay bare") << QList<QStringList>{{" a ", "007", ""}} << QByteArray(" a ,007,");
        QTest::newRow("row without cells is an empty line") << QList<QStringList>{{"a"}, {}, {"b"}} << QByteArray("a\r\n\r\nb");
        // Left bare, the last row would give "a\r\n", which reads as one row because a final CRLF
        // adds none. The quotes keep the second row.
        QTest::newRow("final single empty cell is quoted") << QList<QStringList>{{"a"}, {""}} << QByteArray("a\r\n\"\"");
        QTest::newRow("inner single empty cell stays bare") << QList<QStringList>{{""}, {"a"}} << QByteArray("\r\na");
        // CRLF goes between rows and not after the last, so five rows give four of them.
        QTest::newRow("five rows without cells") << QList<QStringList>{{}, {}, {}, {}, {}} << QByteArray("\r\n\r\n\r\n\r\n");
        QTest::newRow("utf8") << QList<QStringList>{{QString::fromUtf8("茶,種")}} << QByteArray("\"茶,種\"");
        // clang-format on
    }
    void writesRows() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QByteArray, text);
        QCOMPARE(writeCsvRows(rows), text);
    }

    // Written texts read back as the same texts, whatever characters they hold.
    void writtenTextsReadBack() {
        const QList<QStringList> rows = {
            {"", "\"", "\"\"", ",", "\r\n", "\r", "\n", "a\"b", " x "},
            {QString::fromUtf8("烏龍茶"), "\"quoted\"", "end\""},
            {""},
        };
        const QByteArray text = writeCsvRows(rows);
        const auto back = readCsvRows(std::string_view(text.constData(), size_t(text.size())));
        // QCOMPARE returns from the test on a mismatch, so checking sizes first keeps the indexing
        // below in range.
        QCOMPARE(back.size(), rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QCOMPARE(back[r].size(), rows[r].size());
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                QCOMPARE(back[r][c].text, rows[r][c]);
        }
    }
};

QTEST_APPLESS_MAIN(TestCsvDialect)
#include "tst_csv_dialect.moc"
