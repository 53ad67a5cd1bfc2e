/*
 * Drives import and export of the workbook while the disk goes wrong under it: folders vanish or
 * refuse writes, a size limit cuts a write short, another process rewrites or is killed over the
 * file, and input is missing or malformed. A test queues the dialogs' answers, clicks the real
 * buttons, then checks the alert, the bytes on disk and the edits still pending. Hooks in the fake
 * dialogs change the disk between the choice of a path and the app's use of it. Two tests also
 * start the program fault_export_child, which must lie beside the test's own executable.
 */
#include "support/app_fixture.h"
#include "support/fixture_files.h"
#include "support/settings_text.h"
#include "tables/data_data.h"
#include "tables/editors/cell_editor.h"
#include "tables/tea_data.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace {

// Runs a step right before the dialog answers, as when the disk changes while it is open.
class MeddlingDialogs : public FakeFileDialogs {
public:
    // An empty hook is skipped. A hook that is set stays set and runs at every later dialog of its
    // kind until it is cleared.
    std::function<void()> beforeOpenAnswer;
    std::function<void()> beforeSaveAnswer;

    std::optional<QString> openFile(const QString &extension, const QString &folder) override {
        // The answer is taken before the hook runs, so the path is already settled when the disk
        // changes and the app receives a choice that was good a moment ago.
        auto answer = FakeFileDialogs::openFile(extension, folder);
        if (beforeOpenAnswer)
            beforeOpenAnswer();
        return answer;
    }
    std::optional<QString> saveFile(const QString &proposedName, const QString &folder) override {
        auto answer = FakeFileDialogs::saveFile(proposedName, folder);
        if (beforeSaveAnswer)
            beforeSaveAnswer();
        return answer;
    }
};

// Built on MeddlingDialogs so that a test can reach the hooks through the fixture's own dialogs
// member.
struct FaultFixture : BasicAppFixture<MeddlingDialogs> {
    DataData &grid() { return *find<DataData>("settingsPane"); }
    TeaData &teaTable() { return *find<TeaData>("teaPane"); }
    void closeAlert() {
        // With no alert open only the waiting events are handled, so a test may call this either
        // way.
        if (AlertOverlay *overlay = alert())
            overlay->dismiss();
        QCoreApplication::processEvents();
    }
    void importFile(const QString &path) {
        // The answer has to be queued before the click, because the click is what leads to the
        // dialog that takes it. If a confirmation comes first, the answer waits in the queue until
        // that is accepted.
        dialogs.openAnswers.append(path);
        click("importButton");
    }
    // Everything a person can see of the workbook: both tables' texts and errors.
    QStringList shownState() {
        QStringList state;
        for (int row = 0; row < grid().list().rowCount(); ++row) {
            for (int slot = 0; slot < 8; ++slot) {
                // A slot for which the row has no editor gives null and is left out of the list.
                if (CellEditor *editor = grid().editor(row, slot))
                    state << editor->text();
            }
        }
        for (int tea = 0; tea < teaTable().list().rowCount(); ++tea)
            state << teaTable().cell(tea, 0)->text() << teaTable().cell(tea, 1)->text();
        return state;
    }
};

} // namespace

// Each test builds its own temporary folder, and a fixture where it needs the app, so no file or
// edit carries over to the next. Qt Test runs a slot once for each row of the slot with the same
// name and _data.
class TestFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportIntoAFolderRemovedMeanwhile() {
        FaultFixture f;
        f.importFile(writeTempFile(f.dir, "in.csv", sampleSettingsText()));
        f.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                      f.workbook().importGeneration());
        const QString folder = f.dir.filePath("gone");
        QVERIFY(QDir().mkpath(folder));
        f.dialogs.saveAnswers.append(folder + "/out.csv");
        // The folder exists when the path is chosen and is gone when the app comes to write there.
        f.dialogs.beforeSaveAnswer = [folder] { QDir(folder).removeRecursively(); };
        f.click("exportButton");
        QVERIFY(f.alert());
        QCOMPARE(f.alert()->title(), QString::fromUtf8("匯出失敗"));
        QVERIFY(f.alert()->content().contains(folder + "/out.csv"));
        f.closeAlert();
        // A failed export must not count as a save: the edit stays pending and the window stays
        // marked as modified.
        QCOMPARE(f.workbook().pendingValue(0, "waterTemp"), std::optional<QString>("88"));
        QVERIFY(f.app.window().isWindowModified());

        // Once the folder is back, the next export writes the pending edits.
        f.dialogs.beforeSaveAnswer = {};
        // The hook is cleared first, or it would remove the folder again during this second
        // export.
        QVERIFY(QDir().mkpath(folder));
        f.dialogs.saveAnswers.append(folder + "/out.csv");
        f.click("exportButton");
        QVERIFY(!f.alert());
        // The line end in front ties 88 to the start of a row, where the water temperature stands,
        // so an 88 in another column would not pass.
        QVERIFY(readTempFile(folder + "/out.csv").contains("\r\n88,100,300,"));
        QVERIFY(!f.workbook().hasPendingEdits());
    }

    void exportIntoAReadOnlyFolder() {
        FaultFixture f;
        f.importFile(writeTempFile(f.dir, "in.csv", sampleSettingsText()));
        f.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                      f.workbook().importGeneration());
        const QString folder = f.dir.filePath("locked");
        QVERIFY(QDir().mkpath(folder));
        // Read and execute without write lets the folder be entered and listed, but no file can be
        // created in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Runs on every way out, a failed check or a skip included. Being declared after the
        // fixture, it gives the write permission back before the fixture is destroyed.
        const auto unlock = qScopeGuard([folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // A user such as root is not bound by permission bits, so the export would succeed and
        // there would be no failure to test.
        if (QFileInfo(folder).isWritable())
            QSKIP("this user writes into read-only folders; the full-disk case covers the failure");
        f.dialogs.saveAnswers.append(folder + "/out.csv");
        f.click("exportButton");
        QVERIFY(f.alert());
        QVERIFY(f.alert()->content().contains(folder + "/out.csv"));
        QVERIFY(f.workbook().hasPendingEdits());
    }

    // A write that runs out of room (a file size limit stands in for a full disk) leaves the
    // file that was there as it was, and the edits pending.
    void failedWriteLeavesTheExistingFileWhole() {
        FaultFixture f;
        QByteArray big = "h\r\n1\r\nn\r\nt\r\n";
        // Each row is 26 bytes with its line end, so 20000 rows make about 520000 bytes, far
        // beyond the 65536 allowed below. The write is sure to fail partway.
        for (int i = 0; i < 20000; ++i)
            big += "90,100,300,10,10,10,10,1\r\n";
        big += "f";
        f.importFile(writeTempFile(f.dir, "big.csv", big));
        f.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                      f.workbook().importGeneration());
        const QString target = writeTempFile(f.dir, "target.csv", "the earlier file");

        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again without special rights.
        small.rlim_cur = rlim_t(64) * 1024;
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the app can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        f.dialogs.saveAnswers.append(target);
        f.click("exportButton");
        // The limit and the handler belong to the whole process, so both are put back before the
        // results are checked: a failed check returns at once and would leave them in force for
        // later tests.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(f.alert());
        QCOMPARE(f.alert()->title(), QString::fromUtf8("匯出失敗"));
        QCOMPARE(readTempFile(target), QByteArray("the earlier file"));
        QVERIFY(f.workbook().hasPendingEdits());
        // No half-written temporary file is left beside it.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 2);
    }

    // Another editor writes the file while edits are pending here: before Export, or between the
    // save dialog and the replace. The export asks; Merge (Return) keeps both changes,
    // Overwrite only these, Cancel leaves the other's file.
    void anotherProgramChangesTheFileUnderPendingEdits_data() {
        QTest::addColumn<bool>("inTheDialog");
        QTest::addColumn<QString>("choice");
        // The settings row expected in the file afterwards. The edit here turns 85 into 99 and the
        // other editor turns A into new, so the row shows whose change survived: 99 with new is
        // both, 99 with A only this one, 85 with new only the other's.
        QTest::addColumn<QByteArray>("written");
        // clang-format off
        QTest::newRow("before, merge") << false << "Return" << QByteArray("99,100,300,25,25,25,25,new");
        QTest::newRow("in the dialog, merge") << true << "Return" << QByteArray("99,100,300,25,25,25,25,new");
        QTest::newRow("in the dialog, overwrite") << true << "Overwrite" << QByteArray("99,100,300,25,25,25,25,A");
        QTest::newRow("before, cancel") << false << "Cancel" << QByteArray("85,100,300,25,25,25,25,new");
        // clang-format on
    }
    void anotherProgramChangesTheFileUnderPendingEdits() {
        QFETCH(bool, inTheDialog);
        QFETCH(QString, choice);
        QFETCH(QByteArray, written);
        FaultFixture f;
        const QString path =
            writeTempFile(f.dir, "shared.csv", "h\r\n1\r\nn\r\nt\r\n85,100,300,25,25,25,25,A\r\nf");
        f.importFile(path);
        QLineEdit *temperature = f.grid().editor(0, 0)->field();
        temperature->setFocus();
        temperature->selectAll();
        QTest::keyClicks(temperature, "99");
        const auto otherEditor = [&path] {
            // The child sets the first row's species to "new" and writes the file once.
            QProcess child;
            // Source and target are the same path, so the child changes the shared file in place.
            child.start(QCoreApplication::applicationDirPath() + "/fault_export_child",
                        {path, path, QStringLiteral("once")});
            // Waiting for the child to end makes sure its version is on disk before the export
            // goes on.
            QVERIFY(child.waitForFinished(20000));
            QCOMPARE(child.exitCode(), 0);
        };
        // In the dialog, the change comes after Export was clicked, so a look at the file taken
        // only before the dialog opened would miss it.
        if (inTheDialog)
            f.dialogs.beforeSaveAnswer = otherEditor;
        else
            otherEditor();
        f.dialogs.saveAnswers.append(path);
        f.click("exportButton");

        AlertOverlay *asked = f.alert();
        QVERIFY(asked);
        QCOMPARE(asked->title(), TranslateExtension::diskChangedTitle().zh);
        if (choice == QLatin1String("Return"))
            QTest::keyClick(asked, Qt::Key_Return);
        else
            f.clickAlertButton(choice == QLatin1String("Overwrite")
                                   ? TranslateExtension::overwriteChoice().zh
                                   : TranslateExtension::cancel().zh);
        QCoreApplication::processEvents();
        QVERIFY(!f.alert());
        const QByteArray file = readTempFile(path);
        // The line ends on both sides make this match a whole row, not a part of one.
        QVERIFY2(file.contains("\r\n" + written + "\r\n"), file.constData());
        QCOMPARE(f.workbook().hasPendingEdits(), choice == QLatin1String("Cancel"));
    }

    void killedExportLeavesTheEarlierFileWhole() {
        QTemporaryDir dir;
        QByteArray big = "h\r\n1\r\nn\r\nt\r\n";
        for (int i = 0; i < 100000; ++i)
            big += "90,100,300,10,10,10,10,\"species, " + QByteArray::number(i) + "\"\r\n";
        big += "f";
        const QString source = writeTempFile(dir, "source.csv", big);
        const QByteArray earlier = "the earlier file";
        const QString target = writeTempFile(dir, "target.csv", earlier);
        // What a finished export holds: the child names the first row's species new. The closing
        // quote keeps the replacement to row 0, and the quotes go too, since new has no comma that
        // needs them.
        QByteArray complete = big;
        complete.replace("\"species, 0\"", "new");
        const QString child = QCoreApplication::applicationDirPath() + "/fault_export_child";

        // The different delays let the kill fall at different moments of the child's work. The
        // target is not reset between rounds, so a later round may start from the complete file,
        // which the check accepts as well.
        for (int delay : {0, 3, 7, 15, 30, 60}) {
            QProcess process;
            process.start(child, {source, target});
            QVERIFY(process.waitForStarted());
            // The delay counts from the child's first output, so the time it takes to start does
            // not use it up.
            QVERIFY(process.waitForReadyRead(20000));
            QTest::qSleep(delay);
            // On Unix this is SIGKILL, which the child cannot catch, so it gets no chance to tidy
            // up or finish a write.
            process.kill();
            // The child must be gone before the target is read, or the bytes could still change.
            process.waitForFinished();
            const QByteArray after = readTempFile(target);
            QVERIFY2(after == earlier || after == complete,
                     qPrintable(QStringLiteral("a kill after %1 ms left %2 bytes")
                                    .arg(delay)
                                    .arg(after.size())));
        }
    }

    void importOfAFileThatVanishedOrCannotBeRead_data() {
        // clang-format off
        QTest::addColumn<QString>("how");
        QTest::newRow("removed after the dialog") << "removed";
        QTest::newRow("a folder, not a file") << "folder";
        // clang-format on
    }
    void importOfAFileThatVanishedOrCannotBeRead() {
        QFETCH(QString, how);
        FaultFixture f;
        // A good import comes first, so that there are teas and a file path for the failed one to
        // leave alone.
        f.importFile(writeTempFile(f.dir, "in.csv", sampleSettingsText()));
        const TeaList teas = f.workbook().teas();
        QString path;
        if (how == "removed") {
            path = writeTempFile(f.dir, "vanishing.csv", sampleSettingsText());
            f.dialogs.beforeOpenAnswer = [path] { QFile::remove(path); };
        } else {
            // The path exists and ends in .csv, but opening it as a file to read cannot work.
            path = f.dir.filePath("folder.csv");
            QVERIFY(QDir().mkpath(path));
        }
        f.importFile(path);
        QVERIFY(f.alert());
        QCOMPARE(f.alert()->title(), QString::fromUtf8("匯入失敗"));
        QVERIFY(f.alert()->content().contains(path));
        QCOMPARE(f.workbook().teas(), teas);
        QCOMPARE(f.workbook().filePath(), f.dir.filePath("in.csv"));
    }

    void malformedFilesChangeNothing_data() {
        // clang-format off
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("finding");
        // An empty title marks the question about a spreadsheet's file, which is no failure and so
        // does not say Import failed.
        QTest::addColumn<QString>("title");
        QTest::newRow("lf") << "lf-line-ends.csv" << "its rows end with LF alone" << QString();
        QTest::newRow("four rows") << "four-rows.csv" << "The file needs at least 5 rows but has 4." << "Import failed";
        QTest::newRow("header") << "number-in-header.csv" << "Row 1, cell 2 is a number" << "Import failed";
        QTest::newRow("footer") << "number-in-footer.csv" << "Row 6, cell 1 is a number" << "Import failed";
        QTest::newRow("index") << "text-tea-index.csv" << "Row 2, cell 2 is not an integer." << "Import failed";
        QTest::newRow("names") << "short-name-row.csv" << "Row 3 needs a name for each of the 2 teas" << "Import failed";
        QTest::newRow("name") << "number-tea-name.csv" << "a tea name must be text" << "Import failed";
        QTest::newRow("settings") << "short-settings-row.csv" << "Row 5 is a settings row" << "Import failed";
        QTest::newRow("utf8") << "not-utf8.csv" << "not valid UTF-8" << "Import failed";
        // clang-format on
    }
    void malformedFilesChangeNothing() {
        QFETCH(QString, file);
        QFETCH(QString, finding);
        QFETCH(QString, title);
        FaultFixture f;
        // The findings and titles in the table are English, so the app's texts are switched before
        // anything is shown.
        f.app.scope().get<TranslateVm>().setTranslate();
        f.importFile(fixturePath("three-teas.csv"));
        f.grid().editor(1, 0)->field()->setFocus();
        // One typed edit in the settings and one renamed tea give both tables something to lose,
        // and make the next import ask for confirmation.
        QTest::keyClicks(f.grid().editor(1, 0)->field(), "5");
        f.teaTable().onCellChanged(0, TeaField::Name, "renamed", f.workbook().importGeneration());
        const QStringList shown = f.shownState();
        const QByteArray exportedBefore = f.workbook().settingsFileText();
        const CsvVm::PendingEdits pending = f.workbook().modifiedValues();
        const CsvVm::PendingEdits pendingTeas = f.workbook().modifiedTeas();
        const TeaList teas = f.workbook().teas();
        const auto stored = f.workbook().validity("waterTemp", 1);
        // Without a stored result here, the last comparison could pass by matching nothing with
        // nothing.
        QVERIFY(stored.has_value());

        // The confirmation first, then the failed import.
        f.importFile(fixturePath("malformed/" + file));
        QVERIFY(f.alert());
        // The last button found in the confirmation is the one that goes on with the import. A
        // button added after it would be clicked instead.
        f.alert()->findChildren<QPushButton *>().last()->click();
        QCoreApplication::processEvents();
        QVERIFY(f.alert());
        // A file a spreadsheet wrote is asked about; leaving the question reads nothing.
        QCOMPARE(f.alert()->title(), title);
        QVERIFY2(f.alert()->content().contains(finding), qPrintable(f.alert()->content()));
        f.closeAlert();

        // The model, the text an export would write, both sets of pending edits, the visible cells
        // and the stored validity are compared separately, since a failed import could disturb one
        // and leave the others as they were.
        QCOMPARE(f.workbook().teas(), teas);
        QCOMPARE(f.workbook().settingsFileText(), exportedBefore);
        QCOMPARE(f.workbook().modifiedValues(), pending);
        QCOMPARE(f.workbook().modifiedTeas(), pendingTeas);
        QCOMPARE(f.shownState(), shown);
        QCOMPARE(f.workbook().validity("waterTemp", 1), stored);
    }
};

// The test class is declared in a source file, so the moc output has to be included below it, or
// its meta-object code would be missing at link time.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
