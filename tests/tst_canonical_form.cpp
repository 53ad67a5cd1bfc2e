// What an export writes is the canonical form: a file once normalized comes back byte for byte
// from an unedited export. Held over every file of the fuzz corpus that loads.

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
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
            QCOMPARE(canonical(once), once);
        }
        // Most of the corpus is settings files; a corpus that moved would pass by loading none.
        QVERIFY2(loaded >= 5, qPrintable(QString::number(loaded)));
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
