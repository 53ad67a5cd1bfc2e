// What an export writes is the canonical form: a file once normalized comes back byte for byte
// from an unedited export. Held over every file of the fuzz corpus that loads.

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

QByteArray canonical(const QByteArray &bytes) {
    const SettingsFile file = readSettingsFile(bytes);
    return writeSettingsFile(file.headerRow, file.teas, file.titleRow, file.rows, file.footerRow);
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
};

QTEST_GUILESS_MAIN(TestCanonicalForm)
#include "tst_canonical_form.moc"
