#include "journal/journal_keeper.h"
#include "journal/recovery_journal.h"
#include "page/disk_change_bar.h"
#include "page/status_line.h"
#include "platform/file_watch.h"
#include "support/app_fixture.h"
#include "tables/data_data.h"
#include "tables/editors/cell_editor.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Rows 0 to count - 1, each with its number as its species; the temperatures given by row.
QByteArray rowsFile(int count, const QMap<int, int> &temperatures = {}) {
    // Four lines come before the settings rows, so row 0 is the fifth line. A row missing from the
    // map gets 85: rowsFile(3, {{1, 95}}) gives the temperatures 85, 95, 85.
    QByteArray text = "h\r\n1\r\nn\r\nt\r\n";
    for (int row = 0; row < count; ++row)
        text += QByteArray::number(temperatures.value(row, 85)) + ",100,300,25,25,25,25,r" +
                QByteArray::number(row) + "\r\n";
    return text + "f";
}

void rewrite(const QString &path, const QByteArray &bytes) {
    LocalTextFiles().writeAtomically(path, bytes);
}

// The pause is set in the constructor, before a test imports its file, and is kept short so that
// changes show well within the time the QTRY macros wait.
struct WatchFixture : AppFixture {
    WatchFixture() { home().fileWatch().setPause(50); }
    DataData &grid() { return *find<DataData>("settingsPane"); }
    DiskChangeBar &bar() { return home().diskChangeBar(); }
    QString status() { return find<StatusLine>("statusLine")->text(); }
    // Types into the water temperature, which is slot 0. Selecting all first makes the keys
    // replace the old value; otherwise "90" would join the 85 already there. No Return follows, so
    // the keys alone must make the edit pending.
    void type(int row, const char *text) {
        QLineEdit *field = grid().editor(row, 0)->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

} // namespace

class TestDiskWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFileChangedWithNothingPendingIsLoadedAgainWhereTheUserWas() {
        WatchFixture f;
        f.importBytes(rowsFile(40));
        const QString path = f.workbook().filePath();
        f.grid().focusCell(30, SettingsField::WaterTemp);
        // Row 30 of 40 has to lie below the first view. With a scroll value of 0, the comparison
        // after the reload could not tell a kept position from a reset one.
        const int scrolled = f.grid().verticalScrollController()->value();
        QVERIFY(scrolled > 0);

        // The changed row is the focused one, so the reload has to replace the very cell that must
        // keep the focus.
        rewrite(path, rowsFile(40, {{30, 95}}));
        QTRY_COMPARE(f.workbook().settingsText(30, SettingsField::WaterTemp), QStringLiteral("95"));
        QVERIFY(!f.workbook().isModified());
        QCOMPARE(f.grid().focusedCell(),
                 std::make_optional(std::make_pair(30, SettingsField::WaterTemp)));
        QCOMPARE(f.grid().verticalScrollController()->value(), scrolled);
        QCOMPARE(f.status(), TranslateExtension::reloadedFromDisk(path).zh);

        // A file that no longer reads is told, and what is loaded stays.
        rewrite(path, "h\r\nnot an index\r\n");
        // The reason for the failure is not known here and is passed empty, so only the first 8
        // characters of the message are compared.
        QTRY_VERIFY(
            f.status().startsWith(TranslateExtension::diskVersionUnreadable(path, {}).zh.left(8)));
        QCOMPARE(f.workbook().settingsText(30, SettingsField::WaterTemp), QStringLiteral("95"));
    }

    void pendingEditsAskWhatBecomesOfThem_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("pending");
        // clang-format off
        QTest::newRow("merge, by Return") << "merge" << "90" << "95" << true;
        QTest::newRow("keep mine") << "keep" << "90" << "85" << true;
        QTest::newRow("discard mine") << "discard" << "85" << "95" << false;
        // clang-format on
    }
    void pendingEditsAskWhatBecomesOfThem() {
        QFETCH(QString, choice);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, pending);
        WatchFixture f;
        f.importBytes(rowsFile(3));
        const QString path = f.workbook().filePath();
        f.type(0, "90");
        rewrite(path, rowsFile(3, {{1, 95}}));
        QTRY_VERIFY(f.bar().isVisible());
        // Nothing changes until the user says; the keyboard stays in the cell until the bar's
        // key takes it to Merge.
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), QStringLiteral("85"));
        QVERIFY(f.grid().focusedCell());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f.bar().mergeButton());
        if (choice == QLatin1String("merge"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(f.bar().findChild<QPushButton *>(choice == QLatin1String("keep")
                                                                   ? "keepMineButton"
                                                                   : "discardMineButton"),
                              Qt::LeftButton);
        QVERIFY(!f.bar().isVisible());
        QCOMPARE(f.workbook().settingsText(0, SettingsField::WaterTemp), first);
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), second);
        QCOMPARE(f.workbook().hasPendingEdits(), pending);
        // The keyboard is back in the grid.
        QVERIFY(f.grid().focusedCell());

        // Answered, the change is not asked about again: Export writes at once.
        f.dialogs.saveAnswers.append(path);
        f.click("exportButton");
        QVERIFY(!f.alert());
        QCOMPARE(f.workbook().settingsFileText(), readTempFile(path));
    }

    void aDeletedFileKeepsTheEditsAndItsFolder() {
        WatchFixture f;
        f.importBytes(rowsFile(2));
        const QString path = f.workbook().filePath();
        f.type(0, "90");
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE(f.status(), TranslateExtension::fileGoneFromDisk(path).zh);
        QVERIFY(f.workbook().hasPendingEdits());
        f.click("exportButton");
        // The file is gone but its folder is not, so the save dialog still has to start there.
        QCOMPARE(f.dialogs.saveFolders, QStringList({QFileInfo(path).absolutePath()}));
    }

    void itsOwnExportIsNoChange() {
        WatchFixture f;
        f.importBytes(rowsFile(2));
        const QString path = f.workbook().filePath();
        f.type(0, "90");
        f.dialogs.saveAnswers.append(path);
        f.click("exportButton");
        QCOMPARE(f.status(), TranslateExtension::exportedTo(path).zh);
        // A new edit after the export makes a mistaken report visible: with edits pending it would
        // raise the bar, whereas with none it would only reload.
        f.type(1, "91");
        // Something that must not happen cannot be waited for, so the test lets a fixed time pass,
        // well beyond the pause of 50.
        QTest::qWait(400);
        QVERIFY(!f.bar().isVisible());
        QVERIFY(f.workbook().hasPendingEdits());
    }

    // What a crash leaves behind (a journal and its base copy that no editor holds) is offered
    // at the next start and when the file is imported again.
    void editsLeftBehindAreOfferedBack() {
        QTemporaryDir folder;
        QTemporaryDir leftBehind;
        QString path;
        QMap<QString, QByteArray> files;
        const auto leaveBehind = [&] {
            for (auto file = files.cbegin(); file != files.cend(); ++file)
                writeTempFile(leftBehind, file.key(), file.value());
        };
        {
            WatchFixture f;
            f.app.keepJournalIn(folder.path());
            // The file outlives the editor.
            path = writeTempFile(folder, QStringLiteral("tea.csv"), rowsFile(3));
            f.dialogs.openAnswers.append(path);
            f.click("importButton");
            f.type(0, "90");
            f.app.journalKeeper()->flush();
            for (const QString &name : QDir(folder.path()).entryList(QDir::Files)) {
                if (name.endsWith(QLatin1String(".journal")) ||
                    name.endsWith(QLatin1String(".base")))
                    files.insert(name, readTempFile(folder.filePath(name)));
            }
            QCOMPARE(files.size(), 2);
            f.workbook().revertAll();
        }
        leaveBehind();
        {
            // At start, Return restores: the file imported, the edit pending as if typed.
            WatchFixture g;
            g.app.keepJournalIn(leftBehind.path());
            g.home().offerRestoreAtStart();
            AlertOverlay *offer = g.alert();
            QVERIFY(offer);
            QCOMPARE(offer->title(), TranslateExtension::restoreTitle().zh);
            QTest::keyClick(offer, Qt::Key_Return);
            QCOMPARE(g.workbook().filePath(), path);
            QCOMPARE(g.workbook().settingsText(0, SettingsField::WaterTemp), QStringLiteral("90"));
            QCOMPARE(g.status(), TranslateExtension::restored(1).zh);
            g.workbook().undo();
            QCOMPARE(g.workbook().settingsText(0, SettingsField::WaterTemp), QStringLiteral("85"));
            g.workbook().revertAll();
        }
        leaveBehind();
        {
            // On import, Escape puts it off: set aside, not offered again.
            WatchFixture h;
            h.app.keepJournalIn(leftBehind.path());
            h.dialogs.openAnswers.append(path);
            h.click("importButton");
            QVERIFY(h.alert());
            h.alert()->dismiss();
            const QStringList setAside =
                QDir(leftBehind.path()).entryList({QStringLiteral("*.journal.set-aside-*")});
            QCOMPARE(setAside.size(), 1);
            // Put aside by the user, not found damaged: the status line says so, and where.
            QCOMPARE(h.status(),
                     TranslateExtension::journalPutAside(leftBehind.filePath(setAside.first())).zh);
            QVERIFY(JournalStore(leftBehind.path()).findAll().isEmpty());
        }
    }

    // A file deleted after a crash: its edits are offered back into a new file, through the save
    // dialog in the folder the file was in, on the copy of the file they were made to.
    void editsOfADeletedFileGoIntoANewFile() {
        QTemporaryDir folder;
        QTemporaryDir journals;
        const QString path = writeTempFile(folder, QStringLiteral("tea.csv"), rowsFile(3));
        {
            WatchFixture f;
            f.app.keepJournalIn(journals.filePath(QStringLiteral("kept")));
            f.dialogs.openAnswers.append(path);
            f.click("importButton");
            f.type(0, "90");
            f.app.journalKeeper()->flush();
            // What a crash leaves: the journal and its copy, no editor holding them.
            QDir kept(journals.filePath(QStringLiteral("kept")));
            QDir().mkpath(journals.filePath(QStringLiteral("left")));
            for (const QString &name :
                 kept.entryList({QStringLiteral("*.journal"), QStringLiteral("*.base")})) {
                QVERIFY(QFile::copy(kept.filePath(name),
                                    journals.filePath(QStringLiteral("left/") + name)));
            }
            f.workbook().revertAll();
        }
        QVERIFY(QFile::remove(path));
        WatchFixture g;
        const QString left = journals.filePath(QStringLiteral("left"));
        g.app.keepJournalIn(left);
        const QString newPath = folder.filePath(QStringLiteral("tea again.csv"));
        g.dialogs.saveAnswers.append(newPath);
        g.home().offerRestoreAtStart();
        AlertOverlay *offer = g.alert();
        QVERIFY(offer);
        QCOMPARE(offer->title(), TranslateExtension::restoreTitle().zh);
        QTest::keyClick(offer, Qt::Key_Return);
        QCOMPARE(g.dialogs.saveRequests, QStringList({QStringLiteral("tea.csv")}));
        QCOMPARE(g.dialogs.saveFolders, QStringList({folder.path()}));
        QCOMPARE(g.workbook().filePath(), newPath);
        QCOMPARE(readTempFile(newPath), rowsFile(3));
        QCOMPARE(g.workbook().settingsText(0, SettingsField::WaterTemp), QStringLiteral("90"));
        QVERIFY(g.workbook().isModified());
        QCOMPARE(g.status(), TranslateExtension::restored(1).zh);
        // Nothing is left to offer for the file that is gone.
        QVERIFY(!QFileInfo::exists(JournalStore(left).journalPathFor(path)));
        g.workbook().revertAll();
    }

    // An editor of a file that another editor holds keeps no journal of it, and says so as it
    // starts editing.
    void aSecondEditorSaysItsEditsAreNotKept() {
        QTemporaryDir folder;
        const QString path = writeTempFile(folder, QStringLiteral("tea.csv"), rowsFile(3));
        JournalStore first(folder.filePath(QStringLiteral("journal")));
        QVERIFY(first.claim(path));
        WatchFixture f;
        f.app.keepJournalIn(first.folder());
        f.dialogs.openAnswers.append(path);
        f.click("importButton");
        f.type(0, "9");
        QCOMPARE(f.status(), TranslateExtension::journalHeldElsewhere().zh);
        f.app.journalKeeper()->flush();
        QVERIFY(!QFileInfo::exists(first.journalPathFor(path)));
        f.workbook().revertAll();
    }
};

QTEST_MAIN(TestDiskWatch)
#include "tst_disk_watch.moc"
