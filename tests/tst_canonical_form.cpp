// What an export writes is the canonical form: a file once normalized comes back byte for byte
// from an unedited export. Held over every file of the fuzz corpus that loads.

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "rules/number_text.h"
#include "support/settings_text.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

QByteArray canonical(const QByteArray &bytes) {
    const SettingsFile file = readSettingsFile(bytes);
    return writeSettingsFile(file.headerRow, file.teas, file.titleRow, file.rows, file.footerRow);
}

// The rows again, every value a text of its own: what the writer writes of values it copies
// from the file's bytes must be what it writes of their texts.
SettingsRows asTexts(const SettingsRows &rows) {
    SettingsValues values;
    for (SettingsValues::ValueId id = 0; id < SettingsValues::ValueId(rows.values().size()); ++id)
        values.add(rows.values().text(id));
    return {std::move(values), rows.blocks()};
}

// Whether two files hold the same: the same texts, but where a number column's texts read as
// the same number.
bool holdTheSame(const QByteArray &first, const QByteArray &second) {
    const SettingsFile a = readSettingsFile(first);
    const SettingsFile b = readSettingsFile(second);
    if (writeSettingsFile(a.headerRow, a.teas, a.titleRow, {}, a.footerRow) !=
            writeSettingsFile(b.headerRow, b.teas, b.titleRow, {}, b.footerRow) ||
        a.rows.size() != b.rows.size())
        return false;
    for (qsizetype row = 0; row < a.rows.size(); ++row) {
        for (int column = 0; column < SettingsRows::fieldCount; ++column) {
            const auto field = SettingsField(column);
            const QString before = a.rows.text(row, field);
            const QString after = b.rows.text(row, field);
            if (before == after)
                continue;
            const std::optional<Number> was = readNumber(before);
            const std::optional<Number> is = readNumber(after);
            if (field == SettingsField::TeaSpecies || !was || !is ||
                canonicalText(*was) != canonicalText(*is))
                return false;
        }
    }
    return true;
}

qsizetype spanCount(const SettingsValues &values) {
    qsizetype spans = 0;
    for (SettingsValues::ValueId id = 0; id < SettingsValues::ValueId(values.size()); ++id)
        spans += values.isSpan(id) ? 1 : 0;
    return spans;
}

} // namespace

class TestCanonicalForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anExportOfAnExportIsTheSameBytes() {
        const QString corpus = qEnvironmentVariable("TEABREW_FUZZ_CORPUS");
        QVERIFY2(QFileInfo(corpus).isDir(), qPrintable(corpus));
        int loaded = 0;
        QDirIterator files(corpus, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray once;
            try {
                once = canonical(file.readAll());
            } catch (const UserFacingError &) {
                continue;
            }
            ++loaded;
            // A number column's text that is not its number's canonical text (a quoted 090) is
            // written as it stands, read back as the number and written canonical from then on.
            const QByteArray twice = canonical(once);
            QCOMPARE(canonical(twice), twice);
            QVERIFY2(twice == once || holdTheSame(once, twice), qPrintable(path));
        }
        // Most of the corpus is settings files; a corpus that moved would pass by loading none.
        QVERIFY2(loaded >= 5, qPrintable(QString::number(loaded)));
    }

    // A number column writes its text as it stands, quoted only for a comma, quote, CR or LF: a
    // quoted number such as "090" comes back bare, and the second export writes its number's
    // canonical text. The species writes a text that would read back as another in quotes.
    void aValueIsWrittenAsItsColumnWritesIt_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("once");
        QTest::addColumn<QByteArray>("twice");
        QTest::addColumn<int>("rewrites");
        // clang-format off
        QTest::newRow("quoted leading zero") << QByteArray("\"090\",100,300,25,25,25,25,x") << QByteArray("090,100,300,25,25,25,25,x") << QByteArray("90,100,300,25,25,25,25,x") << 1;
        QTest::newRow("quoted trailing zero") << QByteArray("85,\"0100\",\"300.50\",25,25,25,25,x") << QByteArray("85,0100,300.50,25,25,25,25,x") << QByteArray("85,100,300.5,25,25,25,25,x") << 2;
        QTest::newRow("quoted exponent and sign") << QByteArray("85,100,\"3e2\",\"+25\",25,25,25,x") << QByteArray("85,100,3e2,+25,25,25,25,x") << QByteArray("85,100,300.0,25,25,25,25,x") << 2;
        QTest::newRow("quoted canonical number") << QByteArray("\"85\",100,300,25,25,25,25,\"7\"") << QByteArray("85,100,300,25,25,25,25,7") << QByteArray("85,100,300,25,25,25,25,7") << 2;
        QTest::newRow("bare number in another form") << QByteArray("085,100,300,25,25,25,25,007") << QByteArray("85,100,300,25,25,25,25,7") << QByteArray("85,100,300,25,25,25,25,7") << 2;
        QTest::newRow("species codes keep their quotes") << QByteArray("85,100,300,25,25,25,25,\"007\"") << QByteArray("85,100,300,25,25,25,25,\"007\"") << QByteArray("85,100,300,25,25,25,25,\"007\"") << 0;
        QTest::newRow("species exponent keeps its quotes") << QByteArray("85,100,300,25,25,25,25,\"1e3\"") << QByteArray("85,100,300,25,25,25,25,\"1e3\"") << QByteArray("85,100,300,25,25,25,25,\"1e3\"") << 0;
        QTest::newRow("same bytes in both kinds of column") << QByteArray("\"090\",100,300,25,25,25,25,\"090\"") << QByteArray("090,100,300,25,25,25,25,\"090\"") << QByteArray("90,100,300,25,25,25,25,\"090\"") << 1;
        QTest::newRow("comma keeps its quotes anywhere") << QByteArray("\"8,5\",100,300,25,25,25,25,\"1,5\"") << QByteArray("\"8,5\",100,300,25,25,25,25,\"1,5\"") << QByteArray("\"8,5\",100,300,25,25,25,25,\"1,5\"") << 0;
        // clang-format on
    }

    void aValueIsWrittenAsItsColumnWritesIt() {
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, once);
        QFETCH(QByteArray, twice);
        QFETCH(int, rewrites);
        // The last settings row, as the writer wrote it.
        const auto lastRow = [](const QByteArray &text) {
            const QList<QByteArray> rows = text.split('\n');
            return rows.at(rows.size() - 2).chopped(1);
        };
        // Alone, where every value is looked up by its bytes, and after thousands of values that
        // never repeat, where values are stretches of the file.
        for (const QByteArray &before :
             {QByteArray("h\r\n1,2\r\na,b\r\n,t"), distinctValuesText(6000).chopped(5)}) {
            const QByteArray text = before + "\r\n" + row + "\r\nend";
            const QByteArray first = canonical(text);
            QCOMPARE(lastRow(first), once);
            QCOMPARE(lastRow(canonical(first)), twice);
            QVERIFY(holdTheSame(first, canonical(first)));
            if (before.size() < 100)
                QCOMPARE(readSettingsFile(text).rewrites.values.size(), size_t(rewrites));
        }
    }

    // Values that never repeat are written by copying their cells from the file; the text the
    // writer makes of them must be the same bytes, over the corpus and a file of such values.
    void valuesCopiedFromTheFileWriteAsTheirTexts() {
        QList<QByteArray> texts = {distinctValuesText(12000), sampleSettingsText()};
        QDirIterator files(qEnvironmentVariable("TEABREW_FUZZ_CORPUS"), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            texts << file.readAll();
        }
        qsizetype spans = 0;
        for (const QByteArray &text : texts) {
            SettingsFile file;
            try {
                file = readSettingsFile(text);
            } catch (const UserFacingError &) {
                continue;
            }
            spans += spanCount(file.rows.values());
            const SettingsRows texts = asTexts(file.rows);
            QCOMPARE(texts, file.rows);
            QCOMPARE(
                writeSettingsFile(file.headerRow, file.teas, file.titleRow, file.rows,
                                  file.footerRow),
                writeSettingsFile(file.headerRow, file.teas, file.titleRow, texts, file.footerRow));
        }
        QVERIFY(spans > 50000);
    }
};

QTEST_GUILESS_MAIN(TestCanonicalForm)
#include "tst_canonical_form.moc"
