#include "format/settings_layout.h"
#include "support/reading_outcome.h"
#include "support/settings_text.h"

#include <QtTest>

// Large files are read in two parts at once, the second from a guessed row start. Whatever the
// guess, the result and the finding must be those of reading the file in one part.
class TestReadingInParts : public QObject {
    Q_OBJECT
private slots:
    void everySplitAgreesWithOnePart_data() {
        const QByteArray lead = "h\r\n1,2\r\na,b\r\n,t\r\n";
        const QByteArray row = "85,100,300,25,25,25,25,x\r\n";
        QTest::addColumn<QByteArray>("text");
        // clang-format off
        QTest::newRow("fits") << sampleSettingsText();
        QTest::newRow("rows fail their rules") << lead + row + "120,10,5,9,9,9,9,y\r\n" + row + "end";
        QTest::newRow("line end inside a quoted cell") << lead + row + "85,100,300,25,25,25,25,\"a\r\n,b\r\nc\"\r\n" + row + "end";
        QTest::newRow("short row late") << lead + row + row + "1,2,3\r\n" + row + "end";
        QTest::newRow("number in footer") << lead + row + row + "end,42";
        QTest::newRow("early finding, quote open at end") << "h\r\nx\r\na\r\n,t\r\n" + row + row + "\"open";
        QTest::newRow("quote open in the footer") << lead + row + row + "\"end";
        QTest::newRow("lone quote at the end") << lead + row + row + "end\r\n\"";
        QTest::newRow("bad byte after a finding") << "h\r\nx\r\na\r\n,t\r\n" + row + row + "\xff\r\nend";
        QTest::newRow("bad byte in the second half") << lead + row + row + row + "85,100,300,25,25,25,25,\xc3\r\nend";
        QTest::newRow("too few rows") << QByteArray("h\r\n1\r\na\r\n");
        // clang-format on
    }
    void everySplitAgreesWithOnePart() {
        QFETCH(QByteArray, text);
        const QString whole = readingOutcome([&] { return readSettingsFile(text); });
        for (qsizetype from = 0; from <= text.size(); ++from) {
            const QString inParts =
                readingOutcome([&] { return readSettingsFileInParts(text, from); });
            QVERIFY2(inParts == whole,
                     qPrintable(QStringLiteral("split from %1:\n%2\n--- one part:\n%3")
                                    .arg(from)
                                    .arg(inParts, whole)));
        }
    }
};

QTEST_GUILESS_MAIN(TestReadingInParts)
#include "tst_reading_in_parts.moc"
