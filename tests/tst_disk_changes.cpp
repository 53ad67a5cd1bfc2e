#include "i18n/user_facing_error.h"
#include "journal/journal_keeper.h"
#include "journal/recovery_journal.h"
#include "platform/file_fingerprint.h"
#include "platform/file_watch.h"
#include "support/loaded_workbook.h"
#include "support/settings_text.h"
#include "support/temp_files.h"
#include "support/throws.h"
#include "support/workbook_state.h"
#include "vm/disk_change_watch.h"
#include "vm/tea_name_vm.h"
#include "workbook/csv_vm.h"
#include "workbook/workbook_review.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// A file of settings rows told apart by their tea species; "B:90" is row B with a water
// temperature of 90, the others have 85; "B:90:900" a total water of 900 too, the others 300. Teas
// "a b" are named so, indexed from 1.
QByteArray fileOf(const QString &rows, const QString &teas = QStringLiteral("a b")) {
    QByteArray text = "h\r\n";
    const QStringList names = teas.split(u' ', Qt::SkipEmptyParts);
    QStringList indexes;
    for (int tea = 0; tea < names.size(); ++tea)
        indexes << QString::number(tea + 1);
    text += indexes.join(u',').toUtf8() + "\r\n" + names.join(u',').toUtf8() + "\r\nt\r\n";
    for (const QString &token : rows.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u':');
        const QString temperature = parts.size() > 1 ? parts[1] : QStringLiteral("85");
        const QString water = parts.size() > 2 ? parts[2] : QStringLiteral("300");
        text += (temperature + QStringLiteral(",100,") + water + QStringLiteral(",25,25,25,25,") +
                 parts[0])
                    .toUtf8() +
                "\r\n";
    }
    return text + "f";
}

// The settings rows of a text in the same short form.
QString rowsOf(const QByteArray &text) {
    QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    QStringList tokens;
    for (int line = 4; line < lines.size() - 1; ++line) {
        const QStringList cells = lines[line].split(u',');
        if (cells[2] != QLatin1String("300"))
            tokens << cells[7] + u':' + cells[0] + u':' + cells[2];
        else
            tokens << (cells[0] == QLatin1String("85") ? cells[7] : cells[7] + u':' + cells[0]);
    }
    return tokens.join(u' ');
}

// Changes made in the workbook, separated by spaces: "t1=90" a water temperature, "w1=900" a
// total water, "+2=E" row E
// inserted at 2, "-1" row 1 removed, "v0" row 0 moved down, "n0=x" tea 0 renamed.
void applyScript(CsvVm &vm, const QString &script) {
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QString rest = step.mid(1);
        const int at = rest.section(u'=', 0, 0).toInt();
        const QString value = rest.section(u'=', 1);
        switch (step[0].unicode()) {
        case 't':
            vm.editSettingsCell(at, SettingsField::WaterTemp, value, vm.importGeneration());
            vm.closeTypingStep();
            break;
        case 'w':
            vm.editSettingsCell(at, SettingsField::TotalWater, value, vm.importGeneration());
            vm.closeTypingStep();
            break;
        case '+':
            vm.insertRowTexts(
                at, {QStringList{QStringLiteral("85"), QStringLiteral("100"), QStringLiteral("300"),
                                 QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("25"),
                                 QStringLiteral("25"), value}});
            break;
        case '-':
            vm.removeRows(at, 1);
            break;
        case 'v':
            vm.moveRows(at, 1, 1);
            break;
        case 'n':
            vm.editTeaCell(at, TeaField::Name, value, vm.importGeneration());
            break;
        default:
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

void rewrite(const QString &path, const QByteArray &bytes) {
    // As git or another editor would: a new file renamed over the old one.
    LocalTextFiles().writeAtomically(path, bytes);
}

// A workbook whose file is watched, with what the watch told, in order.
struct WatchedWorkbook : LoadedWorkbook {
    DiskChangeWatch watch{vm};
    QStringList told;
    bool promptShown = false;

    WatchedWorkbook() {
        watch.fileWatch().setPause(50);
        watch.setPromptShown([this] { return promptShown; });
        QObject::connect(&watch, &DiskChangeWatch::questionRaised, &watch,
                         [this](const QString &path) { told << QStringLiteral("ask ") + path; });
        QObject::connect(&watch, &DiskChangeWatch::questionSettled, &watch,
                         [this] { told << QStringLiteral("settled"); });
        QObject::connect(&watch, &DiskChangeWatch::said, &watch,
                         [this](const LocalizedText &message) { told << message.en; });
        QObject::connect(&watch, &DiskChangeWatch::alertRaised, &watch,
                         [this](const LocalizedText &title, const LocalizedText &) {
                             told << QStringLiteral("alert ") + title.en;
                         });
        QObject::connect(&watch, &DiskChangeWatch::aboutToReload, &watch,
                         [this] { told << QStringLiteral("reloading"); });
        QObject::connect(&watch, &DiskChangeWatch::reloaded, &watch,
                         [this] { told << QStringLiteral("reloaded"); });
        QObject::connect(&watch, &DiskChangeWatch::conflictsToReview, &watch,
                         [this] { told << QStringLiteral("review"); });
    }
    // What was told since last asked.
    QStringList take() { return std::exchange(told, {}); }
};

} // namespace

class DiskChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergesCellByCell_data() {
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<int>("conflicts");
        // clang-format off
        QTest::newRow("each side a cell") << "t0=90" << "A B C:95 D" << "A:90 B C:95 D" << 0;
        QTest::newRow("both the same cell") << "t1=90" << "A B:95 C D" << "A B:90 C D" << 1;
        QTest::newRow("both alike") << "t1=90" << "A B:90 C D" << "A B:90 C D" << 0;
        QTest::newRow("theirs inserted") << "t3=90" << "E A B C D" << "E A B C D:90" << 0;
        QTest::newRow("theirs deleted") << "t0=90" << "A C D" << "A:90 C D" << 0;
        QTest::newRow("theirs moved") << "t0=90" << "B C D A" << "B C D A:90" << 0;
        QTest::newRow("mine inserted") << "+2=E" << "A B C:95 D" << "A B E C:95 D" << 0;
        QTest::newRow("mine deleted") << "-1" << "A B C D:95" << "A C D:95" << 0;
        QTest::newRow("mine moved") << "v0" << "A B C:95 D" << "B A C:95 D" << 0;
        QTest::newRow("edited, deleted by theirs") << "t1=90" << "A C D" << "A B:90 C D" << 1;
        QTest::newRow("deleted, edited by theirs") << "-1" << "A B:95 C D" << "A C D" << 1;
        QTest::newRow("theirs unchanged") << "t2=90 -0" << "A B C D" << "B C:90 D" << 0;
        QTest::newRow("nothing of mine") << "" << "D C:90 B" << "D C:90 B" << 0;
        // clang-format on
    }
    void mergesCellByCell() {
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        QFETCH(int, conflicts);
        LoadedWorkbook book;
        book.load(fileOf(QStringLiteral("A B C D")));
        applyScript(book.vm, mine);
        const QStringList before = stateOf(book.vm);
        rewrite(book.vm.filePath(), fileOf(theirs));

        const CsvVm::MergeSummary summary = book.vm.mergeFrom(book.vm.filePath());
        QCOMPARE(rowsOf(book.vm.exportText()), merged);
        QCOMPARE(summary.conflicts, qint64(conflicts));
        // The file now is the base: what the merge kept of the workbook's own is pending, and
        // the review marks a cell both changed.
        const WorkbookReview review(book.vm);
        const bool marked = std::any_of(review.changes().cbegin(), review.changes().cend(),
                                        [](const ReviewEntry &entry) { return entry.conflict; });
        QCOMPARE(marked, QByteArray(QTest::currentDataTag()) == "both the same cell");
        QCOMPARE(book.vm.isModified(), merged != theirs);
        // One step: Undo gives the workbook before the merge back, Redo the merge again.
        const QStringList after = stateOf(book.vm);
        book.vm.undo();
        QCOMPARE(stateOf(book.vm), before);
        book.vm.redo();
        QCOMPARE(stateOf(book.vm), after);
        // Exported, the file holds the merge, and nothing is asked.
        book.vm.exportTo(book.vm.filePath());
        QCOMPARE(rowsOf(readTempFile(book.vm.filePath())), merged);
    }

    // The other program deleted a row and changed a cell in each of the next three, then added a
    // row: each change lands on its own row, the user's edit stays on the row it was made in,
    // and the count says what the disk changed.
    void aBlockOfChangesOnDiskMergesRowByRow() {
        LoadedWorkbook book;
        book.load(fileOf(QStringLiteral("A B C D E F")));
        applyScript(book.vm, QStringLiteral("w1=1777"));
        rewrite(book.vm.filePath(), fileOf(QStringLiteral("B:95 C:96 D:97 N E F")));
        const CsvVm::MergeSummary summary = book.vm.mergeFrom(book.vm.filePath());
        QCOMPARE(rowsOf(book.vm.exportText()), QStringLiteral("B:95:1777 C:96 D:97 N E F"));
        QCOMPARE(summary.conflicts, qint64(0));
        QCOMPARE(summary.taken, qint64(5));
    }

    // A file may write one value two ways (85.50 and 85.5 are one temperature): on disk they are
    // still one value, so a cell the other program left alone is no change of its and no edit
    // left pending, in a merge row for row and in one that aligns rows alike.
    void aValueWrittenTwoWaysIsOneValueOnDisk_data() {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        QTest::newRow("row for row") << "A:85.50 B:85.5 C D:95"
                                     << "A:85.5 B:85.5 C:90 D:95";
        QTest::newRow("a row inserted") << "E A:85.50 B:85.5 C D"
                                        << "E A:85.5 B:85.5 C:90 D";
    }
    void aValueWrittenTwoWaysIsOneValueOnDisk() {
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        LoadedWorkbook book;
        book.load(fileOf(QStringLiteral("A:85.50 B:85.5 C D")));
        applyScript(book.vm, QStringLiteral("t2=90"));
        rewrite(book.vm.filePath(), fileOf(theirs));
        const CsvVm::MergeSummary summary = book.vm.mergeFrom(book.vm.filePath());
        QCOMPARE(rowsOf(book.vm.exportText()), merged);
        QCOMPARE(summary.conflicts, qint64(0));
        QCOMPARE(summary.taken, qint64(1));
        // Only the user's edit is pending.
        const QString temperature = fieldInfo(SettingsField::WaterTemp).key;
        for (int row = 0; row < int(book.vm.rows().size()); ++row) {
            const bool edited = book.vm.settingsText(row, SettingsField::TeaSpecies) == u'C';
            QCOMPARE(book.vm.pendingValue(row, temperature).has_value(), edited);
        }
    }

    void mergesTeasAndChecksAgain() {
        LoadedWorkbook book;
        book.load(fileOf(QStringLiteral("A B")));
        applyScript(book.vm, QStringLiteral("n0=x"));
        // Theirs renames the other tea and brings in a value that fails.
        rewrite(book.vm.filePath(), fileOf(QStringLiteral("A B:200"), QStringLiteral("a y")));
        book.vm.mergeFrom(book.vm.filePath());
        QCOMPARE(book.vm.teaText(0, TeaField::Name), QStringLiteral("x"));
        QCOMPARE(book.vm.teaText(1, TeaField::Name), QStringLiteral("y"));
        QCOMPARE(book.vm.failingCount(), qint64(1));
        QCOMPARE(book.vm.validity(QStringLiteral("waterTemp"), 1), std::optional<bool>(false));
    }

    // A large file's values stay bytes of it as read, in memory of the workbook's own: a file
    // truncated and written again in place, as some editors write, changes none of them.
    void valuesStayAsReadWhenTheFileIsWrittenInPlace() {
        const QByteArray text = distinctValuesText(120000);
        QVERIFY(text.size() > (8 << 20));
        LoadedWorkbook book;
        book.load(text);
        const QString species = book.vm.settingsText(100000, SettingsField::TeaSpecies);
        const QByteArray exported = readTempFile(book.exportHere(QStringLiteral("before.csv")));
        QFile file(book.vm.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(1000, 'x'));
        file.close();
        QCOMPARE(book.vm.settingsText(100000, SettingsField::TeaSpecies), species);
        QCOMPARE(readTempFile(book.exportHere(QStringLiteral("after.csv"))), exported);
    }

    // A file read with LF as a row end is known on disk as the bytes it holds, like any other.
    void aFileReadWithLfRowEndsIsKnownOnDisk() {
        LoadedWorkbook book;
        QByteArray text = fileOf(QStringLiteral("A B"));
        text.replace("\r\n", "\n");
        book.vm.importFrom(writeTempFile(book.dir, QStringLiteral("lf.csv"), text),
                           FileReading::FromSpreadsheet);
        QCOMPARE(book.vm.diskChange(), DiskChange::Same);
        text.replace("A\n", "C\n");
        rewrite(book.vm.filePath(), text);
        QCOMPARE(book.vm.diskChange(), DiskChange::Changed);
    }

    void aFileThatNoLongerReadsChangesNothing() {
        LoadedWorkbook book;
        book.load(fileOf(QStringLiteral("A B")));
        applyScript(book.vm, QStringLiteral("t0=90"));
        const QStringList before = stateOf(book.vm);
        rewrite(book.vm.filePath(), "h\r\n1\r\n");
        QVERIFY(throws<UserFacingError>([&] { book.vm.mergeFrom(book.vm.filePath()); }));
        QCOMPARE(stateOf(book.vm), before);
        QCOMPARE(book.vm.diskChange(), DiskChange::Changed);
    }

    void exportAsksBeforeReplacingAChangedFile() {
        LoadedWorkbook book;
        book.load(fileOf(QStringLiteral("A B")));
        const QString path = book.vm.filePath();
        applyScript(book.vm, QStringLiteral("t0=90"));
        QCOMPARE(book.vm.diskChange(), DiskChange::Same);

        // Touched with the same bytes is no change.
        QFile touched(path);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        touched.setFileTime(QDateTime::currentDateTime().addSecs(5),
                            QFileDevice::FileModificationTime);
        touched.close();
        QCOMPARE(book.vm.diskChange(), DiskChange::Same);

        // The same size, other bytes: changed, and nothing is written over it.
        const QByteArray theirs = fileOf(QStringLiteral("A B:95"));
        rewrite(path, theirs);
        QCOMPARE(book.vm.diskChange(), DiskChange::Changed);
        QVERIFY(throws<TargetChangedOnDisk>([&] { book.vm.exportTo(path); }));
        QCOMPARE(readTempFile(path), theirs);
        QVERIFY(book.vm.hasPendingEdits());

        // Another file is the save dialog's to ask about.
        book.vm.exportTo(book.dir.filePath(QStringLiteral("other.csv")));
        QVERIFY(!book.vm.hasPendingEdits());
        applyScript(book.vm, QStringLiteral("t1=80"));
        rewrite(book.vm.filePath(), theirs);
        // Keep mine: the change is answered, and the export goes on.
        book.vm.acceptDiskVersion();
        book.vm.exportTo(book.vm.filePath());
        QCOMPARE(rowsOf(readTempFile(book.vm.filePath())), QStringLiteral("A:90 B:80"));

        // Told to, it replaces a changed file.
        applyScript(book.vm, QStringLiteral("t1=81"));
        rewrite(book.vm.filePath(), theirs);
        book.vm.exportTo(book.vm.filePath(), CsvVm::Replace::Always);
        QCOMPARE(rowsOf(readTempFile(book.vm.filePath())), QStringLiteral("A:90 B:81"));
        // A file deleted meanwhile is written anew.
        applyScript(book.vm, QStringLiteral("t1=82"));
        QVERIFY(QFile::remove(book.vm.filePath()));
        QCOMPARE(book.vm.diskChange(), DiskChange::Missing);
        book.vm.exportTo(book.vm.filePath());
        QCOMPARE(rowsOf(readTempFile(book.vm.filePath())), QStringLiteral("A:90 B:82"));
    }

    void dialogsStartWhereTheLastFileWas() {
        LoadedWorkbook book;
        book.vm.importCsv();
        QCOMPARE(book.dialogs.openFolders, QStringList({QDir::currentPath()}));
        book.load(fileOf(QStringLiteral("A")));
        const QString folder = QFileInfo(book.vm.filePath()).absolutePath();
        // A name typed without an extension gets .csv.
        book.dialogs.saveAnswers = {book.dir.filePath(QStringLiteral("sub/../plain"))};
        QVERIFY(QDir(book.dir.path()).mkpath(QStringLiteral("sub")));
        QVERIFY(book.vm.exportToCsv());
        QCOMPARE(book.dialogs.saveFolders, QStringList({folder}));
        QCOMPARE(book.vm.filePath(), book.dir.filePath(QStringLiteral("sub/../plain.csv")));
        QVERIFY(QFileInfo::exists(book.dir.filePath(QStringLiteral("plain.csv"))));
        book.vm.importCsv();
        QCOMPARE(book.dialogs.openFolders.last(), QFileInfo(book.vm.filePath()).absolutePath());
    }

    void journalPutsTheChangesBack_data() {
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<bool>("withBaseCopy");
        QTest::addColumn<QString>("restored");
        // clang-format off
        QTest::newRow("file as it was") << "t1=90 +0=E -3 v1 n1=z" << "" << false << "E B:90 A D";
        QTest::newRow("changed, with the base") << "t1=90" << "A B C:95 D" << true << "A B:90 C:95 D";
        QTest::newRow("inserted above, with the base") << "t1=90" << "X A B C D" << true << "X A B:90 C D";
        QTest::newRow("changed, without the base") << "t1=90" << "A B C:95 D" << false << "A B:90 C:95 D";
        // clang-format on
    }
    void journalPutsTheChangesBack() {
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(bool, withBaseCopy);
        QFETCH(QString, restored);
        LoadedWorkbook book;
        const QByteArray base = fileOf(QStringLiteral("A B C D"));
        book.load(base);
        applyScript(book.vm, mine);
        const JournalContent journal = book.vm.journalContent();
        const QByteArray expected = book.vm.exportText();
        if (!theirs.isEmpty())
            rewrite(book.vm.filePath(), fileOf(theirs));
        std::optional<QString> copy;
        if (withBaseCopy)
            copy = writeTempFile(book.dir, QStringLiteral("base.csv"), base);

        // Another editor, started afresh.
        LoadedWorkbook next;
        next.vm.restoreFrom(book.vm.filePath(), journal, copy);
        if (theirs.isEmpty())
            QCOMPARE(next.vm.exportText(), expected);
        QCOMPARE(rowsOf(next.vm.exportText()), restored);
        QVERIFY(next.vm.isModified());
        // Pending as if typed: Undo gives the file.
        next.vm.undo();
        QCOMPARE(next.vm.exportText(), next.vm.settingsFileText());
        QVERIFY(!next.vm.isModified());
    }

    // A journal within a moment of a change, never on it; gone once nothing is pending.
    void keeperFollowsThePendingEdits() {
        LoadedWorkbook book;
        QTemporaryDir folder;
        JournalStore store(folder.path());
        JournalKeeper keeper(book.vm, store);
        keeper.setDelay(20);
        book.load(fileOf(QStringLiteral("A B C")));
        const QString path = QFileInfo(book.vm.filePath()).absoluteFilePath();
        const QString journal = store.journalPathFor(path);
        const auto written = [&] {
            const auto content = decodeJournal(readTempFile(journal));
            if (!content)
                return false;
            JournalContent now = book.vm.journalContent();
            now.savedAtMs = content->savedAtMs;
            return *content == now;
        };

        applyScript(book.vm, QStringLiteral("t1=90"));
        QVERIFY(!QFileInfo::exists(journal));
        QTRY_VERIFY(written());
        QVERIFY(store.baseCopyFor(path, book.vm.diskFingerprint()));
        // Rows moved and added are written as they come.
        applyScript(book.vm, QStringLiteral("+0=E v2"));
        keeper.flush();
        QVERIFY(written());

        book.vm.exportTo(path);
        keeper.flush();
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(!store.baseCopyFor(path, book.vm.diskFingerprint()));

        // Undone back to the file, and another file imported, it goes too.
        applyScript(book.vm, QStringLiteral("t0=91"));
        keeper.flush();
        QVERIFY(QFileInfo::exists(journal));
        book.vm.undo();
        keeper.flush();
        QVERIFY(!QFileInfo::exists(journal));
        applyScript(book.vm, QStringLiteral("t0=92"));
        keeper.flush();
        QVERIFY(QFileInfo::exists(journal));
        book.load(fileOf(QStringLiteral("Z")), QStringLiteral("other.csv"));
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(!QFileInfo::exists(store.journalPathFor(book.vm.filePath())));
    }

    // With nothing pending, a file another program changed is read again; one that no longer
    // reads is told, and what is loaded stays. (Each change here changes the file's size: the
    // watch tells a change of size or time, and a rewrite may fall in the same millisecond.)
    void theWatchReadsAnUnchangedWorkbookAgain() {
        WatchedWorkbook book;
        book.load(fileOf(QStringLiteral("A B")));
        const QString path = book.vm.filePath();
        book.take();
        rewrite(path, fileOf(QStringLiteral("A B:95 C")));
        QTRY_COMPARE(book.vm.settingsText(1, SettingsField::WaterTemp), QStringLiteral("95"));
        QVERIFY(!book.vm.isModified());
        // The new reading's own fingerprint is watched from then on.
        QCOMPARE(book.take(), QStringList({QStringLiteral("reloading"), QStringLiteral("settled"),
                                           QStringLiteral("settled"), QStringLiteral("reloaded"),
                                           TranslateExtension::reloadedFromDisk(path).en}));
        rewrite(path, "h\r\nnot an index\r\n");
        QTRY_COMPARE(book.told.size(), 2);
        QCOMPARE(book.told.at(0), QStringLiteral("reloading"));
        QVERIFY(book.told.at(1).startsWith(
            TranslateExtension::diskVersionUnreadable(path, {}).en.left(20)));
        QCOMPARE(book.vm.settingsText(1, SettingsField::WaterTemp), QStringLiteral("95"));
    }

    // Edits pending, the user is asked and nothing changes until the answer; answered, the
    // change is not asked about again.
    void theWatchAsksWhatBecomesOfPendingEdits_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("pending");
        // clang-format off
        QTest::newRow("merge") << "merge" << "A:90 B:95 C" << true;
        QTest::newRow("keep mine") << "keep" << "A:90 B" << true;
        QTest::newRow("discard mine") << "discard" << "A B:95 C" << false;
        // clang-format on
    }
    void theWatchAsksWhatBecomesOfPendingEdits() {
        QFETCH(QString, answer);
        QFETCH(QString, rows);
        QFETCH(bool, pending);
        WatchedWorkbook book;
        book.load(fileOf(QStringLiteral("A B")));
        const QString path = book.vm.filePath();
        applyScript(book.vm, QStringLiteral("t0=90"));
        book.take();
        rewrite(path, fileOf(QStringLiteral("A B:95 C")));
        QTRY_VERIFY(!book.told.isEmpty());
        QCOMPARE(book.take(), QStringList({QStringLiteral("ask ") + path}));
        QCOMPARE(rowsOf(book.vm.exportText()), QStringLiteral("A:90 B"));

        if (answer == QLatin1String("merge"))
            QVERIFY(book.watch.merge());
        else if (answer == QLatin1String("keep"))
            book.watch.keepMine();
        else
            book.watch.discardMine();
        QCOMPARE(rowsOf(book.vm.exportText()), rows);
        QCOMPARE(book.vm.hasPendingEdits(), pending);
        QVERIFY(book.take().contains(QStringLiteral("settled")));
        book.watch.check();
        QCOMPARE(book.take(), QStringList({QStringLiteral("settled")}));
        book.vm.exportTo(path);
        QCOMPARE(rowsOf(readTempFile(path)), rows);
    }

    // The cell being typed in counts as pending: it commits before the edits are looked at.
    void theWatchCommitsTypingBeforeItDecides() {
        WatchedWorkbook book;
        book.load(fileOf(QStringLiteral("A B")));
        book.watch.setCommitTyping([&book] { applyScript(book.vm, QStringLiteral("t0=90")); });
        rewrite(book.vm.filePath(), fileOf(QStringLiteral("A B:95 C")));
        book.take();
        QTRY_VERIFY(!book.told.isEmpty());
        QCOMPARE(book.take(), QStringList({QStringLiteral("ask ") + book.vm.filePath()}));
        QCOMPARE(rowsOf(book.vm.exportText()), QStringLiteral("A:90 B"));
    }

    // A prompt up is let close first; the workbook's own export is no change; a file gone is
    // told, the edits kept.
    void theWatchWaitsForPromptsAndKnowsItsOwnWrites() {
        WatchedWorkbook book;
        book.load(fileOf(QStringLiteral("A B")));
        const QString path = book.vm.filePath();
        book.promptShown = true;
        rewrite(path, fileOf(QStringLiteral("A B:95 C")));
        QTest::qWait(400);
        QCOMPARE(book.vm.settingsText(1, SettingsField::WaterTemp), QStringLiteral("85"));
        book.promptShown = false;
        QTRY_COMPARE(book.vm.settingsText(1, SettingsField::WaterTemp), QStringLiteral("95"));

        applyScript(book.vm, QStringLiteral("t0=90"));
        book.vm.exportTo(path);
        applyScript(book.vm, QStringLiteral("t1=91"));
        book.take();
        QTest::qWait(400);
        QVERIFY(!book.take().contains(QStringLiteral("ask ") + path));

        QVERIFY(QFile::remove(path));
        QTRY_VERIFY(book.told.contains(TranslateExtension::fileGoneFromDisk(path).en));
        QVERIFY(book.vm.hasPendingEdits());
    }

    // A merge that cannot read the file says so and changes nothing; one that leaves conflicts
    // leads to the review.
    void theWatchTellsWhatAMergeCameTo() {
        WatchedWorkbook book;
        book.load(fileOf(QStringLiteral("A B C D")));
        const QString path = book.vm.filePath();
        applyScript(book.vm, QStringLiteral("t1=90"));
        book.promptShown = true;
        book.take();
        rewrite(path, "h\r\nnot an index\r\n");
        QVERIFY(!book.watch.merge());
        QCOMPARE(book.take(),
                 QStringList({QStringLiteral("alert ") + TranslateExtension::mergeFailed().en}));
        QCOMPARE(rowsOf(book.vm.exportText()), QStringLiteral("A B:90 C D"));
        rewrite(path, fileOf(QStringLiteral("A B:95 C D")));
        QVERIFY(book.watch.merge());
        const QStringList told = book.take();
        QVERIFY(told.contains(TranslateExtension::merged(0, 1).en));
        QCOMPARE(told.constLast(), QStringLiteral("review"));
    }

    // The tea-name store holds the workbook's list through imports, merges and their undo,
    // told of each, and of nothing else.
    void theTeaNameStoreFollowsTheWorkbook() {
        LoadedWorkbook book;
        TeaNameVm store;
        store.follow(book.vm);
        QSignalSpy stored(&store, &TeaNameVm::changed);
        book.load(fileOf(QStringLiteral("A B")));
        QCOMPARE(store.teas(), book.vm.teas());
        QCOMPARE(stored.count(), 1);
        applyScript(book.vm, QStringLiteral("t0=90 +1=E"));
        QCOMPARE(stored.count(), 1);
        rewrite(book.vm.filePath(), fileOf(QStringLiteral("A B"), QStringLiteral("a y")));
        book.vm.mergeFrom(book.vm.filePath());
        QCOMPARE(stored.count(), 2);
        QCOMPARE(store.teas()->at(1).name, QStringLiteral("y"));
        book.vm.undo();
        QCOMPARE(stored.count(), 3);
        QCOMPARE(store.teas(), book.vm.teas());
        QCOMPARE(store.teas()->at(1).name, QStringLiteral("b"));
        QVERIFY(throws<UserFacingError>([&] { book.load("h\r\nx\r\nn\r\nt\r\nf", "bad.csv"); }));
        QCOMPARE(stored.count(), 3);
        book.load(fileOf(QStringLiteral("C"), QStringLiteral("z")), QStringLiteral("other.csv"));
        QCOMPARE(store.teas(), book.vm.teas());
        QCOMPARE(store.teas()->at(0).name, QStringLiteral("z"));
    }
};

QTEST_GUILESS_MAIN(DiskChangesTest)
#include "tst_disk_changes.moc"
