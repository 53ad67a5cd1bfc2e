/*
 * Checks that journal content survives encoding and decoding, and that the store finds, claims,
 * sets aside and removes journals in temporary folders. Broken input is made by encoding a sample
 * and then cutting or altering the bytes, or by encoding content whose positions are out of range.
 * Some store tests open two stores on one folder to stand for two editors. For a claim held by
 * another process the program starts itself with --hold, and main turns that run into a lock
 * holder instead of a test run.
 */
#include "journal/recovery_journal.h"
#include "support/temp_files.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

using Cell = JournalContent::Cell;

// Rows taken from the base, added and moved, cells of every kind of text, and two teas swapped.
JournalContent sample(const QString &filePath = QStringLiteral("/data/teas.csv")) {
    JournalContent content;
    content.filePath = filePath;
    content.base = {1234, 1700000000000, 0x0123456789ABCDEFULL};
    content.savedAtMs = 1700000001000;
    // Each pair is a first row in the base and a run length, with -1 for added rows: 3 + 2 + 1 + 4
    // makes ten rows, so the cell in row 9 below sits on the last one.
    content.rowOrigin = {{0, 3}, {-1, 2}, {7, 1}, {3, 4}};
    // The lone surrogate at the end has no valid UTF-8 form, so it comes back unchanged only if
    // the encoding keeps the UTF-16 units as they are.
    content.cells = {{0, 0, QStringLiteral("85")},
                     {3, 7, QString()},
                     {4, 7, QString()},
                     {4, 0, QString::fromUtf8("\xe7\x83\x8f\xe9\xbe\x8d \xf0\x9f\x8d\xb5")},
                     {9, 2, QString(QChar(0xD800))}};
    content.teaOrigin = {{1, 1}, {0, 1}, {-1, 1}};
    content.teaCells = {{2, 0, QStringLiteral("14")}, {2, 1, QStringLiteral("Puerh")}};
    return content;
}

// The sample over a million rows: in the file's order, or every other row swapped with the next.
JournalContent millionRows(bool scattered) {
    JournalContent content = sample();
    content.rowOrigin.clear();
    constexpr qint64 rows = 1000000;
    // Scattered, row ^ 1 gives 1, 0, 3, 2, 5, 4 and so on: no row is followed by its successor, so
    // no two join into a run. In order, the whole million is one run.
    for (qint64 row = 0; row < rows; ++row)
        appendOrigin(content.rowOrigin, scattered ? row ^ 1 : row);
    content.cells.clear();
    // Every 500th row gets a cell, 2000 in all, in columns 0 and 4 by turns (500 % 8 is 4, 1000 %
    // 8 is 0).
    for (qint64 row = 0; row < rows; row += 500)
        content.cells.push_back({row, int(row % 8), QStringLiteral("changed %1").arg(row)});
    return content;
}

QByteArray truncated(const QByteArray &bytes, qsizetype size) {
    // The size must lie between 0 and the length of the bytes, as first() requires.
    return bytes.first(size);
}

QByteArray flipped(const QByteArray &bytes, qsizetype at) {
    QByteArray copy = bytes;
    // XOR with a non-zero mask changes the byte whatever it held, so the result is sure to differ
    // from the original.
    copy[at] = char(copy[at] ^ 0x40);
    return copy;
}

// The version is the second of the header's big-endian 32-bit numbers.
QByteArray withVersion(const QByteArray &bytes, char version) {
    QByteArray copy = bytes;
    // Bytes 4 to 7 hold the version, highest byte first, so byte 7 alone sets a version below 256.
    copy[7] = version;
    return copy;
}

// Holds the claim on a file's journal until killed: the second editor of the lock tests.
int holdClaim(const char *folder, const char *filePath) {
    JournalStore store(QString::fromLocal8Bit(folder));
    if (!store.claim(QString::fromLocal8Bit(filePath)))
        return 1;
    // The line tells the parent that the claim is taken. Output to a pipe is buffered in full, so
    // without the flush the parent would wait for it until its timeout.
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

QStringList pathsOf(const QList<JournalStore::Found> &found) {
    QStringList paths;
    for (const JournalStore::Found &one : found)
        paths.append(one.content ? one.content->filePath : QStringLiteral("damaged"));
    return paths;
}

} // namespace

class TestRecoveryJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<QString>("kind");
        // clang-format off
        QTest::newRow("empty") << "empty";
        QTest::newRow("rows added, moved and edited") << "sample";
        QTest::newRow("a million rows in order") << "in order";
        QTest::newRow("a million rows scattered") << "scattered";
        // clang-format on
    }
    void roundTrip() {
        QFETCH(QString, kind);
        // The content is built here from its kind, so the million rows exist only while their own
        // data row runs.
        const JournalContent content = kind == "empty"    ? JournalContent()
                                       : kind == "sample" ? sample()
                                                          : millionRows(kind == "scattered");
        const QByteArray bytes = encodeJournal(content);
        const std::optional<JournalContent> decoded = decodeJournal(bytes);
        QVERIFY(decoded);
        QVERIFY(*decoded == content);
        // Encoding again must give the same bytes, which would also show a difference that the
        // comparison of contents overlooks.
        QCOMPARE(encodeJournal(*decoded), bytes);
        if (kind == "in order") {
            // One run, and little beyond the cells' own text.
            QCOMPARE(content.rowOrigin.size(), size_t(1));
            QVERIFY(bytes.size() < 100000);
        }
        if (kind == "scattered")
            QCOMPARE(rowCountOf(decoded->rowOrigin), qint64(1000000));
    }

    void brokenBytesDecodeToNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = encodeJournal(sample());
        JournalContent outside = sample();
        // Rows count from 0, so the row count itself, ten here, is the first row that does not
        // exist.
        outside.cells.push_back({rowCountOf(outside.rowOrigin), 0, QStringLiteral("x")});
        JournalContent noField = sample();
        // Tea 0 exists; just the field is out of range, as teas have fields 0 and 1.
        noField.teaCells.push_back({0, 2, QStringLiteral("x")});
        // clang-format off
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic only") << truncated(good, 4);
        QTest::newRow("header only") << truncated(good, 16);
        QTest::newRow("cut in the payload") << truncated(good, good.size() / 2);
        QTest::newRow("cut in the checksum") << truncated(good, good.size() - 1);
        QTest::newRow("one byte more") << good + '\0';
        QTest::newRow("wrong magic") << flipped(good, 0);
        QTest::newRow("unknown version") << withVersion(good, 2);
        QTest::newRow("flipped in the size") << flipped(good, 15);
        QTest::newRow("flipped in the payload") << flipped(good, good.size() / 2);
        QTest::newRow("flipped in the checksum") << flipped(good, good.size() - 1);
        QTest::newRow("a cell below the last row") << encodeJournal(outside);
        QTest::newRow("a tea field that is not there") << encodeJournal(noField);
        QTest::newRow("not a journal") << QByteArray("h\r\n1\r\nOolong\r\nt\r\nf");
        // clang-format on
    }
    void brokenBytesDecodeToNothing() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!decodeJournal(bytes));
    }

    void damagedJournalIsSetAsideAndTheRestNewestFirst() {
        QTemporaryDir dir;
        JournalStore store(dir.filePath(QStringLiteral("journal")));
        JournalContent older = sample(QStringLiteral("/data/older.csv"));
        older.savedAtMs = 1000;
        JournalContent newer = sample(QStringLiteral("/data/newer.csv"));
        newer.savedAtMs = 2000;
        QVERIFY(store.write(older));
        QVERIFY(store.write(newer));
        const QString damagedPath = store.journalPathFor(QStringLiteral("/data/damaged.csv"));
        // Forty bytes reach past the 16 of the header, so the damage lies in what follows it.
        const QByteArray damaged = truncated(encodeJournal(sample()), 40);
        writeTempFile(dir, QStringLiteral("journal/") + QFileInfo(damagedPath).fileName(), damaged);

        // Looking for journals also acts on them: the unreadable one is renamed with its bytes
        // kept, and is reported without content under its new path.
        const QList<JournalStore::Found> found = store.findAll();
        // The filter drops the "damaged" entry, so the test fixes the order of the readable
        // journals and leaves the place of the damaged one open.
        QCOMPARE(
            pathsOf(found).filter(QStringLiteral("/data/")),
            QStringList({QStringLiteral("/data/newer.csv"), QStringLiteral("/data/older.csv")}));
        QCOMPARE(found.size(), 3);
        const auto setAside =
            std::find_if(found.begin(), found.end(), [](const auto &one) { return !one.content; });
        QVERIFY(setAside->journalPath.startsWith(damagedPath + QStringLiteral(".damaged-")));
        QCOMPARE(readTempFile(setAside->journalPath), damaged);
        QVERIFY(!QFileInfo::exists(damagedPath));

        // Put off twice within a second: the second gets a name of its own.
        const QString first = store.setAside(store.journalPathFor(newer.filePath));
        QVERIFY(store.write(newer));
        const QString second = store.setAside(store.journalPathFor(newer.filePath));
        QVERIFY(first.contains(QStringLiteral(".set-aside-")));
        QVERIFY(first != second);
        QVERIFY(decodeJournal(readTempFile(second)) == newer);
        // Neither the two journals set aside nor the damaged one found before is offered again.
        QCOMPARE(pathsOf(store.findAll()), QStringList({older.filePath}));
    }

    void claimedJournalIsNotOffered() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        const JournalContent content = sample();
        JournalStore writer(folder);
        QVERIFY(writer.write(content));
        JournalStore other(folder);

        // Held by this process.
        QVERIFY(writer.claim(content.filePath));
        QVERIFY(other.findAll().isEmpty());
        QVERIFY(!other.claim(content.filePath));
        // Releasing gives up the claim and leaves the journal, which the other store can then
        // find.
        writer.release();
        QCOMPARE(pathsOf(other.findAll()), QStringList({content.filePath}));

        // Held by another editor, then left behind by it when it is killed.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--hold"), folder, content.filePath});
        // The child prints after it has the claim, so once output arrives the checks below cannot
        // run too early.
        QVERIFY(child.waitForReadyRead(20000));
        QVERIFY(other.findAll().isEmpty());
        QVERIFY(!other.findFor(content.filePath));
        // Killed, the child gets no chance to release anything. The wait makes sure it is gone
        // before the claim it left is tested.
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(pathsOf(other.findAll()), QStringList({content.filePath}));
        QVERIFY(other.claim(content.filePath));
    }

    void baseCopyIsKeptOnlyOfTheBase() {
        QTemporaryDir dir;
        JournalStore store(dir.filePath(QStringLiteral("journal")));
        const QByteArray base = "h\r\n1\r\nOolong\r\nt\r\n85,100,300,25,25,25,25,Oolong\r\nf";
        const QString path = writeTempFile(dir, QStringLiteral("teas.csv"), base);
        const FileFingerprint print = fingerprintOf(path, base);

        QVERIFY(store.keepBaseCopy(path, print));
        const std::optional<QString> copy = store.baseCopyFor(path, print);
        QVERIFY(copy);
        // Changed on disk since: the copy still holds the base.
        writeTempFile(dir, QStringLiteral("teas.csv"), base + "x");
        QCOMPARE(readTempFile(*copy), base);
        // The file no longer fits the fingerprint, yet this succeeds, because a copy with that
        // fingerprint is already kept.
        QVERIFY(store.keepBaseCopy(path, print));
        QVERIFY(store.baseCopyFor(path, print) == copy);

        // A base the file no longer holds is not copied, and the earlier copy goes.
        JournalStore later(store.folder());
        const QByteArray next = "h\r\n1\r\nGreen\r\nt\r\nf";
        const FileFingerprint nextPrint = fingerprintOf(path, next);
        QVERIFY(!later.keepBaseCopy(path, nextPrint));
        QVERIFY(!later.baseCopyFor(path, nextPrint));
        QVERIFY(!later.baseCopyFor(path, print));

        writeTempFile(dir, QStringLiteral("teas.csv"), next);
        QVERIFY(later.keepBaseCopy(path, nextPrint));
        later.remove(path);
        QVERIFY(!later.baseCopyFor(path, nextPrint));
        // Removing takes the base copy too and leaves no other visible file behind.
        QVERIFY(QDir(store.folder()).isEmpty());
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    // This must come before the test run, which would take --hold for an option of its own.
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0)
        return holdClaim(argv[2], argv[3]);
    TestRecoveryJournal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery_journal.moc"
