/*
 * Drives the application's window as a user would and checks what comes of it: labels, tooltips,
 * prompts, the window title, the files written and the pixels of a grabbed image. A typical test
 * imports a settings file through AppFixture, changes a cell or a stored validity, presses a
 * button or key, and then looks at the alert, the dialogs' recorded requests and the workbook.
 * Dialog answers are queued before the click that asks for them, and a dialog with no answer
 * queued counts as cancelled. Three tests build MyApp by hand, for their own order of start, file
 * reader or first location. The application's palette is shared by the whole program, so a test
 * that changes it puts it back.
 */
#include "app/label_font.h"
#include "page/status_line.h"
#include "platform/qt_window_manager.h"
#include "support/app_fixture.h"
#include "support/lf_files.h"
#include "support/settings_text.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QThread>

namespace {

// What a system in dark mode hands the program.
QPalette darkPalette() {
    // Sets three ground roles and the three text roles that lie over them. Roles not named here
    // are not touched, so a widget that paints with another role does not show these greys.
    QPalette dark;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(0x20, 0x20, 0x20));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xF0, 0xF0, 0xF0));
    return dark;
}

} // namespace

// The fixture starts in Chinese. One click on translateToggle turns to English and a second turns
// back, so the language of an expected text depends on the clicks before it.
class TestHomePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the layout at one window size. The toolbar takes 10 + 60 + 10 = 80 pixels of the
    // height, which leaves 600 - 80 = 520 for the panes.
    void toolbarAndPanesAt1024x600() {
        AppFixture fixture;
        QCOMPARE(fixture.home().size(), QSize(1024, 600));
        QCOMPARE(fixture.find("importButton")->geometry(), QRect(10, 10, 120, 60));
        QCOMPARE(fixture.find("exportButton")->geometry(), QRect(140, 10, 120, 60));
        const QRect toggle = fixture.find("translateToggle")->geometry();
        // QRect::right() is the last pixel inside the rectangle, so a margin of 10 in a width of
        // 1024 gives 1013.
        QCOMPARE(toggle.right(), 1024 - 10 - 1);
        QCOMPARE(toggle.top(), 10);
        const QRect teas = fixture.find("teaPane")->geometry();
        const QRect settings = fixture.find("settingsPane")->geometry();
        QCOMPARE(teas.topLeft(), QPoint(0, 80));
        QCOMPARE(teas.height(), 520);
        // The status line sits under the settings grid.
        const QRect status = fixture.find("statusLine")->geometry();
        // The grid and the status line together are as high as the tea pane beside them.
        QCOMPARE(settings.height() + status.height(), 520);
        QCOMPARE(status.top(), settings.bottom() + 1);
        QCOMPARE(status.left(), settings.left());
        QCOMPARE(settings.left(), teas.right() + 1);
        QCOMPARE(settings.right(), 1023);
        // A fifth of 1024 is 204.8 and the integer division gives 204, so widths from 203 to 205
        // pass, whichever way the layout rounds.
        QVERIFY(qAbs(teas.width() - 1024 / 5) <= 1);
        // The buttons are not reachable from the keyboard.
        QCOMPARE(fixture.find("importButton")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(fixture.find("translateToggle")->focusPolicy(), Qt::NoFocus);
    }

    void toggleRelabelsBothButtons() {
        AppFixture fixture;
        auto *importButton = fixture.find<ToolbarButton>("importButton");
        auto *exportButton = fixture.find<ToolbarButton>("exportButton");
        QCOMPARE(importButton->text(), QString::fromUtf8("匯入"));
        QCOMPARE(exportButton->text(), QString::fromUtf8("匯出"));
        fixture.click("translateToggle");
        QCOMPARE(importButton->text(), QStringLiteral("Import"));
        QCOMPARE(exportButton->text(), QStringLiteral("Export"));
        fixture.click("translateToggle");
        QCOMPARE(importButton->text(), QString::fromUtf8("匯入"));
        // Back in Chinese here, so that the effect of the key below shows as a change to English.
        QVERIFY(fixture.translate().language() == TranslateEnum::zh);
        // The toggle has a key of its own.
        QTest::keyClick(&fixture.app.window(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(importButton->text(), QStringLiteral("Import"));
    }

    // Each toolbar button's tooltip names what it does and its key, as the platform writes the
    // key, and Export's names Save in place beside it; the shortcut list has the same key beside
    // the same name.
    void toolbarButtonsNameTheirKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        // clang-format off
        QTest::newRow("import") << "importButton" << QKeySequence(QKeySequence::Open) << "匯入" << "Import";
        QTest::newRow("export") << "exportButton" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << "匯出到選擇的位置" << "Export to a place you choose";
        // Save has no button of its own, so this row looks for it on another line of the Export
        // button's tooltip.
        QTest::newRow("save") << "exportButton" << QKeySequence(QKeySequence::Save) << "儲存到最後匯入或寫入的檔案" << "Save to the file last imported or written";
        QTest::newRow("language") << "translateToggle" << QKeySequence(Qt::CTRL | Qt::Key_L) << "切換語言" << "Switch language";
        // clang-format on
    }

    // Looks for one key in three places: the Chinese tooltip, the English one after the toggle,
    // and the shortcut list that F1 opens.
    void toolbarButtonsNameTheirKeys() {
        QFETCH(QString, button);
        QFETCH(QKeySequence, key);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        AppFixture fixture;
        QWidget *target = fixture.find(button.toLatin1().constData());
        // The spelling of a key differs by platform, such as Ctrl+O against symbols on macOS, and
        // so do the standard keys themselves. The expected text is therefore built at run time.
        const QString keys = key.toString(QKeySequence::NativeText);
        // A tooltip can have several lines, and one of them has to match whole. The Chinese line
        // has full-width brackets, the English one a space and plain brackets.
        QVERIFY2(target->toolTip().split(u'\n').contains(zh + QString::fromUtf8("（") + keys +
                                                         QString::fromUtf8("）")),
                 qPrintable(target->toolTip()));
        fixture.click("translateToggle");
        QVERIFY2(target->toolTip().split(u'\n').contains(en + " (" + keys + ")"),
                 qPrintable(target->toolTip()));
        QTest::keyClick(&fixture.app.window(), Qt::Key_F1);
        QVERIFY(fixture.alert());
        const QStringList lines = fixture.alert()->content().split(u'\n');
        // A line of the list ends in a tab and the name. Asking for the tab makes the whole name
        // match, not just the last words of a longer one.
        const auto listed = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return line.endsWith("\t" + en);
        });
        QVERIFY2(listed != lines.cend() && listed->contains(keys),
                 qPrintable(fixture.alert()->content()));
    }

    // Qt's own texts, such as a text field's menu and the file dialogs, are in the display
    // language where the system has Qt's translations.
    void toolkitTextsFollowTheDisplayLanguage() {
        // Without this file Qt's own texts stay English in both languages, and the first check
        // below could not hold.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_TW.qm"))
            QSKIP("Qt's Chinese translations are not installed");
        AppFixture fixture;
        // A new menu is made for each look, because its texts are set when it is created. The
        // caller owns the menu, hence the unique_ptr.
        const auto firstMenuItem = [] {
            QLineEdit field;
            const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
            return menu->actions().constFirst()->text();
        };
        // The item's text may go on with a tab and its shortcut, so just the start is compared.
        const QString english = QStringLiteral("&Undo");
        QVERIFY2(!firstMenuItem().startsWith(english), qPrintable(firstMenuItem()));
        fixture.click("translateToggle");
        QVERIFY2(firstMenuItem().startsWith(english), qPrintable(firstMenuItem()));
        fixture.click("translateToggle");
        QVERIFY(!firstMenuItem().startsWith(english));
    }

    void importSharesTheWorkbookList() {
        AppFixture fixture;
        // In place before the import, to count the signals it causes.
        QSignalSpy stored(&fixture.teaNames(), &TeaNameVm::changed);
        fixture.importBytes(sampleSettingsText());
        // importBytes() leads to one open request, for csv. With no name given the file is called
        // in.csv, as the title below shows.
        QCOMPARE(fixture.dialogs.openRequests, QStringList({"csv"}));
        QCOMPARE(fixture.workbook().teas()->size(), 3);
        QCOMPARE(fixture.teaNames().teas(), fixture.workbook().teas());
        // The tea name store takes over the workbook's list in one step; a second signal would
        // mean that it was filled twice.
        QCOMPARE(stored.count(), 1);
        // [*] is where Qt puts the mark for unsaved changes. windowTitle() returns it as written,
        // whether or not there are any.
        QCOMPARE(fixture.app.window().windowTitle(), QStringLiteral("Teabrew - in.csv[*]"));
        QVERIFY(!fixture.alert());
    }

    void cancelledImportHandsTheSameListAgain() {
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        const TeaList teas = fixture.workbook().teas();
        // The spies are set up after the first import, so that they count what the cancelled one
        // does and nothing else.
        QSignalSpy stored(&fixture.teaNames(), &TeaNameVm::changed);
        QSignalSpy workbookChanged(&fixture.workbook(), &CsvVm::changed);
        // No answer is queued, so the dialog counts as cancelled. The request is still recorded,
        // which makes two with the first import.
        fixture.click("importButton");
        QCOMPARE(fixture.dialogs.openRequests.size(), 2);
        // The store follows the workbook, which a cancel leaves as it was.
        QCOMPARE(stored.count(), 0);
        QCOMPARE(workbookChanged.count(), 0);
        QCOMPARE(fixture.teaNames().teas(), teas);
        QCOMPARE(fixture.workbook().teas(), teas);
    }

    void exportRefusedWhileAStoredResultIsFalse_data() {
        // clang-format off
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("button") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("click outside") << "outside";
        // clang-format on
    }
    // Export goes by the validity results stored in the workbook, so the test sets one directly
    // and types nothing.
    void exportRefusedWhileAStoredResultIsFalse() {
        QFETCH(QString, closeBy);
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        fixture.click("translateToggle"); // the alert stays Chinese in English too
        // The cell's text stays as imported; just the stored result for waterTemp in row 0 turns
        // false.
        fixture.workbook().setValidity("waterTemp", 0, false);
        fixture.click("exportButton");
        AlertOverlay *alert = fixture.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString::fromUtf8("輸入錯誤"));
        QCOMPARE(alert->content(), QString::fromUtf8("請確認所有欄位輸入正確後再匯出"));
        // With a single button the alert can be acknowledged but not overruled.
        QCOMPARE(alert->findChildren<QPushButton *>().size(), 1);
        // The refusal comes before the save dialog, so no place was asked for.
        QVERIFY(fixture.dialogs.saveRequests.isEmpty());

        // The three ways of closing must end alike. The point (5, 5) is near the corner of the
        // overlay, which covers more than the prompt's box, so a click there counts as outside.
        if (closeBy == "button")
            fixture.clickAlertButton(QString::fromUtf8("確定"));
        else if (closeBy == "escape")
            QTest::keyClick(alert, Qt::Key_Escape);
        else
            QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(5, 5));
        // Lets posted events run before the alert is looked for again.
        QCoreApplication::processEvents();
        QVERIFY(!fixture.alert());
        QVERIFY(fixture.dialogs.saveRequests.isEmpty());

        // Once every stored result is true, Export goes ahead.
        fixture.workbook().setValidity("waterTemp", 0, true);
        const QString target = fixture.dir.filePath("out.csv");
        fixture.dialogs.saveAnswers.append(target);
        fixture.click("exportButton");
        // The request carries pralo.csv although in.csv was imported; the file itself is written
        // to the path queued as the answer.
        QCOMPARE(fixture.dialogs.saveRequests, QStringList({"pralo.csv"}));
        QCOMPARE(readTempFile(target), fixture.workbook().settingsFileText());
    }

    void exportBeforeAnyImportIsRefusedAndWritesNothing() {
        AppFixture fixture;
        // A real file that the empty workbook would have replaced by four line ends.
        const QString existing = writeTempFile(fixture.dir, "pralo.csv", sampleSettingsText());
        // Queued so that an export that did go ahead would overwrite this file. Both refusals
        // below must leave the answer unused and the bytes unchanged.
        fixture.dialogs.saveAnswers.append(existing);
        fixture.click("exportButton");
        QVERIFY(fixture.alert());
        QCOMPARE(fixture.alert()->content(),
                 QString::fromUtf8("尚無可匯出的內容：請先匯入設定檔。"));
        fixture.clickAlertButton(QString::fromUtf8("確定"));
        fixture.click("translateToggle");
        // Ctrl+S is the way that saves in place. It is refused as well, here with the English
        // text.
        QTest::keyClick(&fixture.app.window(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(fixture.alert());
        QCOMPARE(fixture.alert()->content(),
                 QStringLiteral("Nothing to export yet: import a settings file first."));
        QVERIFY(fixture.dialogs.saveRequests.isEmpty());
        QCOMPARE(readTempFile(existing), sampleSettingsText());
    }

    void failedImportShowsTheFindingAndChangesNothing_data() {
        // clang-format off
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("button");
        QTest::newRow("zh") << false << QString::fromUtf8("匯入失敗") << QString::fromUtf8("第 2 列第 1 格不是整數") << QString::fromUtf8("確定");
        QTest::newRow("en") << true << "Import failed" << "Row 2, cell 1 is not an integer." << "OK";
        // clang-format on
    }
    // A good file is imported first, so that there is a tea list, a title and a file name that the
    // failed import could have spoilt.
    void failedImportShowsTheFindingAndChangesNothing() {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, button);
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        const TeaList teas = fixture.workbook().teas();
        // This alert follows the display language, its button included, unlike the refusal of
        // invalid cells, which stays Chinese.
        if (english)
            fixture.click("translateToggle");
        QSignalSpy stored(&fixture.teaNames(), &TeaNameVm::changed);
        // The second row holds the tea indexes, and x is not a whole number, hence the finding for
        // row 2, cell 1.
        fixture.importBytes("h\r\nx\r\nn\r\nt\r\nf", "bad.csv");
        AlertOverlay *alert = fixture.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), title);
        QCOMPARE(alert->content(), content);
        fixture.clickAlertButton(button);
        QVERIFY(!fixture.alert());
        // No signal, the same list and the old title: the failure was found before anything was
        // replaced.
        QCOMPARE(stored.count(), 0);
        QCOMPARE(fixture.workbook().teas(), teas);
        QCOMPARE(fixture.app.window().windowTitle(), QStringLiteral("Teabrew - in.csv[*]"));
    }

    // A file another tool wrote is asked about once: Cancel leaves it unread; Return reads it
    // as the tool meant it, says so in the status line, and it exports in the dialect's form.
    void aFileFromAnotherToolIsReadOnceAsked_data() { addLfFileRows(); }
    void aFileFromAnotherToolIsReadOnceAsked() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, canonical);
        QFETCH(QString, note);
        AppFixture fixture;
        fixture.importBytes(file, "lf.csv");
        QVERIFY(fixture.alert());
        QVERIFY(fixture.alert()->content().startsWith(
            QString::fromUtf8("此檔案由試算表或資料工具寫成")));
        QVERIFY(fixture.alert()->content().contains(QLatin1String("LF")));
        fixture.clickAlertButton(QString::fromUtf8("取消"));
        QVERIFY(!fixture.workbook().hasFile());

        // The second round is in English, and the row's note is compared with the status line in
        // that language.
        fixture.click("translateToggle");
        // The same bytes under the same name lead to the question again: the Cancel before is not
        // remembered.
        fixture.importBytes(file, "lf.csv");
        QVERIFY(fixture.alert());
        // Return takes the prompt's default, which here reads the file. In the discard prompt the
        // default is Cancel.
        QTest::keyClick(fixture.alert(), Qt::Key_Return);
        QVERIFY(!fixture.alert());
        QCOMPARE(fixture.workbook().filePath(), fixture.dir.filePath("lf.csv"));
        QCOMPARE(fixture.find<StatusLine>("statusLine")->text(), note);
        const QString saved = fixture.dir.filePath("saved.csv");
        fixture.dialogs.saveAnswers.append(saved);
        fixture.click("exportButton");
        QCOMPARE(readTempFile(saved), canonical);
    }

    // The question names the shape the refusal comes from, and Return reads the file so.
    void theQuestionNamesTheShape_data() {
        // Each file departs from the plain form in one way alone, so the question has a single
        // shape to name.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("question");
        // The names, the heading and one settings row, with a line end before them and none after.
        // A file that stops here lacks its last row, while the quoted one adds it back.
        const QByteArray rows = "\r\nn,m\r\nt\r\n85,100,300,25,25,25,25,x";
        // clang-format off
        QTest::newRow("padded") << QByteArray("h\r\n1,2,,\r\nn,m,,\r\nt\r\n85,100,300,25,25,25,25,x,\r\nf,,,") << "This file was written by a spreadsheet or data tool: its rows are padded with empty cells. Read it without the padding?";
        QTest::newRow("LF alone") << QByteArray("h\n1,2\nn,m\nt\n85,100,300,25,25,25,25,x\nf") << "This file was written by a spreadsheet or data tool: its rows end with LF alone. Read it with LF as a row end?";
        QTest::newRow("quoted indexes") << "h\r\n\"1\",\"2\"" + rows + "\r\nf" << "This file was written by a spreadsheet or data tool: its tea indexes are in quotes. Read them as numbers?";
        QTest::newRow("last row left out") << "h\r\n1,2" + rows << "This file was written by a spreadsheet or data tool: its empty last row was left out. Read it with that row put back?";
        // clang-format on
    }
    void theQuestionNamesTheShape() {
        QFETCH(QByteArray, file);
        QFETCH(QString, question);
        AppFixture fixture;
        fixture.click("translateToggle");
        fixture.importBytes(file, "tool.csv");
        QVERIFY(fixture.alert());
        // The question is the first line of the alert's text; what may follow it is not compared.
        QCOMPARE(fixture.alert()->content().section(QLatin1Char('\n'), 0, 0), question);
        QTest::keyClick(fixture.alert(), Qt::Key_Return);
        QVERIFY(!fixture.alert());
        QCOMPARE(fixture.workbook().filePath(), fixture.dir.filePath("tool.csv"));
        // Whatever the shape, the file has one settings row. Padding cells and a last row put back
        // must not count as further ones.
        QCOMPARE(fixture.workbook().rows().size(), 1);
    }

    // What a screen reader finds of a prompt: an alert named by its title, or by its question
    // where it has none, its text as the description, and the keyboard on its default button.
    void promptsAreNamedAlertsFocusedOnTheirDefault_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("button");
        // clang-format off
        QTest::newRow("refusal") << "refused" << QString::fromUtf8("輸入錯誤") << QString::fromUtf8("請確認所有欄位輸入正確後再匯出") << QString::fromUtf8("確定");
        // The alert's text has two lines here: the question becomes the name, and the count of
        // changes below it the description.
        QTest::newRow("discard") << "import" << QString::fromUtf8("有尚未匯出的修改，要放棄並匯入其他檔案嗎？") << QString::fromUtf8("1 項變更，共 1 列") << QString::fromUtf8("取消");
        QTest::newRow("close") << "close" << QString::fromUtf8("有尚未匯出的修改，要放棄並關閉嗎？") << QString::fromUtf8("1 項變更，共 1 列") << QString::fromUtf8("取消");
        QTest::newRow("nothing to export") << "empty" << QString::fromUtf8("尚無可匯出的內容：請先匯入設定檔。") << QString() << QString::fromUtf8("確定");
        QTest::newRow("failed import") << "bad" << QString::fromUtf8("匯入失敗") << QString::fromUtf8("第 2 列第 1 格不是整數") << QString::fromUtf8("確定");
        // clang-format on
    }
    void promptsAreNamedAlertsFocusedOnTheirDefault() {
        QFETCH(QString, how);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, button);
        AppFixture fixture;
        // Leads to each prompt by the steps a user would take. An export with nothing loaded and a
        // bad file need no more than a fresh window; the other three need an imported file and an
        // edit.
        if (how == "empty") {
            fixture.click("exportButton");
        } else if (how == "bad") {
            fixture.importBytes("h\r\nx\r\nn\r\nt\r\nf", "bad.csv");
        } else {
            fixture.importBytes(sampleSettingsText());
            // 9 is a water temperature the check refuses, so Export is blocked. 88 is accepted and
            // stays as a pending edit, which import and close then ask about.
            fixture.workbook().editSettingsCell(0, SettingsField::WaterTemp,
                                                how == "refused" ? "9" : "88",
                                                fixture.workbook().importGeneration());
            if (how == "refused")
                fixture.click("exportButton");
            else if (how == "import")
                fixture.click("importButton");
            else
                fixture.app.window().close();
        }
        AlertOverlay *alert = fixture.alert();
        QVERIFY(alert);
        QAccessibleInterface *prompt = QAccessible::queryAccessibleInterface(alert);
        QCOMPARE(prompt->role(), QAccessible::AlertMessage);
        QVERIFY(prompt->state().modal);
        QCOMPARE(prompt->text(QAccessible::Name), name);
        QCOMPARE(prompt->text(QAccessible::Description), description);
        // Asks the window and not the application for its focus widget, so the answer does not
        // depend on the test's window being the active one.
        auto *focused = qobject_cast<QPushButton *>(fixture.app.window().focusWidget());
        QVERIFY(focused && alert->isAncestorOf(focused));
        QAccessibleInterface *chosen = QAccessible::queryAccessibleInterface(focused);
        QCOMPARE(chosen->text(QAccessible::Name), button);
        QVERIFY(chosen->state().defaultButton);
        // Tab goes round the prompt's own buttons, back to where it started.
        const qsizetype buttons = alert->findChildren<QPushButton *>().size();
        // One Tab for each button: the focus must stay inside the prompt at each step and, after
        // as many steps as there are buttons, be back on the first. With one button it comes
        // straight back.
        for (qsizetype i = 0; i < buttons; ++i) {
            QTest::keyClick(fixture.app.window().focusWidget(), Qt::Key_Tab);
            QVERIFY(alert->isAncestorOf(fixture.app.window().focusWidget()));
        }
        QCOMPARE(fixture.app.window().focusWidget(), focused);
    }

    void pendingEditsAskBeforeImport() {
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        fixture.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                            fixture.workbook().importGeneration());
        QVERIFY(fixture.app.window().isWindowModified());

        fixture.click("importButton");
        QVERIFY(fixture.alert());
        // The prompt says what would be lost.
        QCOMPARE(
            fixture.alert()->content(),
            QString::fromUtf8("有尚未匯出的修改，要放棄並匯入其他檔案嗎？\n1 項變更，共 1 列"));
        fixture.clickAlertButton(QString::fromUtf8("取消"));
        // Cancel ends the matter before a dialog opens: the one request is from the first import.
        QCOMPARE(fixture.dialogs.openRequests.size(), 1);
        QCOMPARE(fixture.workbook().pendingValue(0, "waterTemp"), std::optional<QString>("88"));

        // Runs into the same prompt, so the file is not read yet. The dialog opens once the edits
        // are given up, which makes the second request.
        fixture.importBytes(sampleSettingsText(), "second.csv");
        fixture.clickAlertButton(QString::fromUtf8("放棄"));
        QCOMPARE(fixture.dialogs.openRequests.size(), 2);
        QVERIFY(!fixture.workbook().hasPendingEdits());
        QVERIFY(!fixture.app.window().isWindowModified());
        QCOMPARE(fixture.app.window().windowTitle(), QStringLiteral("Teabrew - second.csv[*]"));
    }

    void alertsCloseThroughTheirDefaultButton_data() {
        // clang-format off
        QTest::addColumn<int>("key");
        // Qt has two key codes for this: Return is on the main block and Enter on the number pad,
        // and a handler for one does not see the other.
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        // clang-format on
    }
    void alertsCloseThroughTheirDefaultButton() {
        QFETCH(int, key);
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        fixture.workbook().setValidity("waterTemp", 0, false);
        fixture.click("exportButton");
        QVERIFY(fixture.alert());
        QTest::keyClick(fixture.alert(), Qt::Key(key));
        QCoreApplication::processEvents();
        QVERIFY(!fixture.alert());
        // The discard prompt's default keeps the edits.
        fixture.workbook().setValidity("waterTemp", 0, true);
        // A pending edit this time, with the stored result true again, so that the prompt is about
        // losing work and not about an invalid cell.
        fixture.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                            fixture.workbook().importGeneration());
        fixture.click("importButton");
        QVERIFY(fixture.alert());
        QTest::keyClick(fixture.alert(), Qt::Key(key));
        QCoreApplication::processEvents();
        QVERIFY(!fixture.alert());
        // Still the first import's request: the key did not go on to the dialog.
        QCOMPARE(fixture.dialogs.openRequests.size(), 1);
        QVERIFY(fixture.workbook().hasPendingEdits());
    }

    void exportUnderANewNameRetitlesTheWindow() {
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        fixture.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                            fixture.workbook().importGeneration());
        QVERIFY(fixture.app.window().isWindowModified());
        fixture.dialogs.saveAnswers.append(fixture.dir.filePath("renamed.csv"));
        fixture.click("exportButton");
        // A written export makes the new file the current one, so the title and the mark for
        // unsaved changes both follow it.
        QCOMPARE(fixture.app.window().windowTitle(), QStringLiteral("Teabrew - renamed.csv[*]"));
        QVERIFY(!fixture.app.window().isWindowModified());
    }

    void startsWithTheFileItWasGiven() {
        AppFixture fixture;
        // An import like the others but with no dialog, so no open request is recorded for it.
        fixture.app.importAtStart(writeTempFile(fixture.dir, "given.csv", sampleSettingsText()));
        QCOMPARE(fixture.app.window().windowTitle(), QStringLiteral("Teabrew - given.csv[*]"));
        QCOMPARE(fixture.teaNames().teas(), fixture.workbook().teas());
        QVERIFY(fixture.dialogs.openRequests.isEmpty());

        // A second application, so that the failing start has no file loaded before it.
        AppFixture failing;
        failing.app.importAtStart(failing.dir.filePath("missing.csv"));
        QVERIFY(failing.alert());
        QCOMPARE(failing.alert()->title(), QString::fromUtf8("匯入失敗"));
    }

    // A file given at start arrives before the window shows; its first cell takes the typing.
    void fileGivenAtStartHasItsFirstCellFocused() {
        // Built by hand because the import has to come before show().
        FakeFileDialogs dialogs;
        LocalTextFiles files;
        QTemporaryDir dir;
        MyApp app(dialogs, files);
        app.start();
        app.window().resize(1024, 600);
        app.importAtStart(writeTempFile(dir, "given.csv", sampleSettingsText()));
        app.window().show();
        app.window().activateWindow();
        // The application has a focus widget only while one of its windows is active, so the test
        // waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&app.window()));
        auto *focused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(focused);
        // The whole text is selected, so typing replaces it: the value must become 93 and not 93
        // joined to the old digits.
        QCOMPARE(focused->selectedText(), focused->text());
        QTest::keyClicks(focused, "93");
        QCOMPARE(app.scope().get<CsvVm>().pendingValue(0, "waterTemp"),
                 std::optional<QString>("93"));
    }

    void droppedFilesImportWithTheDiscardPrompt() {
        AppFixture fixture;
        // Sends the two events of a drag by hand, the enter and then the drop in the middle of the
        // page. The enter is accepted even for files that will be refused, since the refusal is
        // told by an alert after the drop.
        const auto drop = [&fixture](const QList<QUrl> &urls) {
            QMimeData mime;
            mime.setUrls(urls);
            const QPoint at = fixture.home().rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&fixture.home(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&fixture.home(), &dropped);
            QCoreApplication::processEvents();
        };
        const QString first = writeTempFile(fixture.dir, "first.csv", sampleSettingsText());
        drop({QUrl::fromLocalFile(first)});
        QCOMPARE(fixture.app.window().windowTitle(), QStringLiteral("Teabrew - first.csv[*]"));
        QVERIFY(fixture.dialogs.openRequests.isEmpty());

        // With an edit pending the drop asks first.
        fixture.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                            fixture.workbook().importGeneration());
        const QString second = writeTempFile(fixture.dir, "second.csv", sampleSettingsText());
        drop({QUrl::fromLocalFile(second)});
        QVERIFY(fixture.alert());
        fixture.clickAlertButton(QString::fromUtf8("取消"));
        // The cancelled drop leaves the first file in place. The same file dropped again, with the
        // edits given up, replaces it.
        QCOMPARE(fixture.workbook().filePath(), first);
        drop({QUrl::fromLocalFile(second)});
        fixture.clickAlertButton(QString::fromUtf8("放棄"));
        QCOMPARE(fixture.workbook().filePath(), second);

        // Anything but one .csv file is refused, saying which of the two it was.
        drop({QUrl::fromLocalFile(fixture.dir.filePath("notes.txt"))});
        // No file of this name was written; its ending is enough for the refusal.
        QVERIFY(fixture.alert());
        QCOMPARE(fixture.alert()->content(), QString::fromUtf8("只能匯入 .csv 檔案。"));
        fixture.clickAlertButton(QString::fromUtf8("確定"));
        // Either file would be taken on its own. It is their number that is refused.
        drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QVERIFY(fixture.alert());
        QCOMPARE(fixture.alert()->content(), QString::fromUtf8("只能匯入一個 .csv 檔案。"));
        fixture.clickAlertButton(QString::fromUtf8("確定"));
        QCOMPARE(fixture.workbook().filePath(), second);
    }

    void discardPromptCanExportFirst() {
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        fixture.workbook().editSettingsCell(0, SettingsField::WaterTemp, "88",
                                            fixture.workbook().importGeneration());
        // The export is cancelled: nothing goes on.
        fixture.click("importButton");
        // No save answer is queued, so the save dialog is cancelled. The edits stay pending, and
        // the import dialog does not open a second time.
        fixture.clickAlertButton(QString::fromUtf8("匯出"));
        QCOMPARE(fixture.dialogs.saveRequests.size(), 1);
        QCOMPARE(fixture.dialogs.openRequests.size(), 1);
        QVERIFY(fixture.workbook().hasPendingEdits());
        // Written: the import goes on.
        const QString saved = fixture.dir.filePath("saved.csv");
        // Both answers are queued ahead, because the save dialog and then the open dialog follow
        // from the one click on the prompt's Export button.
        fixture.dialogs.saveAnswers.append(saved);
        fixture.dialogs.openAnswers.append(
            writeTempFile(fixture.dir, "next.csv", sampleSettingsText()));
        fixture.click("importButton");
        fixture.clickAlertButton(QString::fromUtf8("匯出"));
        // 88 is the edited water temperature, the first cell of a settings row: the edit reached
        // the disk before the next file took its place.
        QVERIFY(readTempFile(saved).contains("\r\n88,100,300,"));
        QCOMPARE(fixture.app.window().windowTitle(), QStringLiteral("Teabrew - next.csv[*]"));
    }

    // The second import reads a file that takes 1.5 seconds. A timer at 600 milliseconds looks for
    // the progress panel and clicks its button, while another timer counts how often the window's
    // event loop gets its turn.
    void slowImportShowsProgressAndCancelLeavesTheWorkbookAsItWas() {
        // Files that take their time to read, off the window's thread.
        class SlowFiles : public LocalTextFiles {
        public:
            // Both ways of reading are slowed, so the delay holds whichever of them the import
            // uses.
            QByteArray readAll(const QString &path) override {
                QThread::msleep(slowMilliseconds);
                return LocalTextFiles::readAll(path);
            }
            FileBytes readKept(const QString &path) override {
                QThread::msleep(slowMilliseconds);
                return LocalTextFiles::readKept(path);
            }
            // Zero for the first import, which is meant to be quick, and raised before the second
            // one starts.
            int slowMilliseconds = 0;
        };
        // The dialogs, the file reader and the folder are declared before the application, so they
        // outlive it.
        FakeFileDialogs dialogs;
        SlowFiles files;
        QTemporaryDir dir;
        MyApp app(dialogs, files);
        app.start();
        app.window().resize(1024, 600);
        app.window().show();
        auto &workbook = app.scope().get<CsvVm>();
        auto *importButton = app.window().findChild<QWidget *>("importButton");
        dialogs.openAnswers.append(writeTempFile(dir, "first.csv", sampleSettingsText()));
        QTest::mouseClick(importButton, Qt::LeftButton);
        const TeaList teas = workbook.teas();

        // The cell that has the keyboard after the first import. It is compared by pointer at the
        // end, so the cancelled import must not have rebuilt the cells.
        QWidget *typingIn = app.window().focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(typingIn));
        files.slowMilliseconds = 1500;
        dialogs.openAnswers.append(writeTempFile(dir, "second.csv", sampleSettingsText()));
        bool progressShown = false;
        int repaintsWhileWaiting = 0;
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, [&] { ++repaintsWhileWaiting; });
        // By the cancel at 600 milliseconds this can have fired about 30 times, so asking for more
        // than 20 leaves room for late ticks. A blocked thread would give next to none.
        repaint.start(20);
        // Set before the click, because the click does not return until the import has ended.
        QTimer::singleShot(600, &app.window(), [&] {
            // Looks among the window's own children, as there is no fixture here to ask, and
            // passes over overlays that are hidden.
            for (AlertOverlay *alert : app.window().findChildren<AlertOverlay *>()) {
                if (!alert->isVisible())
                    continue;
                // The progress panel is known by two things: the file's name as its title, and a
                // progress bar inside it.
                progressShown = alert->title() == QStringLiteral("second.csv") &&
                                alert->findChild<QProgressBar *>("alertProgress");
                for (QPushButton *button : alert->findChildren<QPushButton *>())
                    button->click();
            }
        });
        QTest::mouseClick(importButton, Qt::LeftButton);
        // The import runs an event loop while it waits, and the timer above fired in it, so the
        // flag is already set when the click returns.
        QVERIFY(progressShown);
        // The window's thread went on meanwhile; the cancelled import changed nothing.
        QVERIFY(repaintsWhileWaiting > 20);
        QCOMPARE(workbook.filePath(), dir.filePath("first.csv"));
        QCOMPARE(workbook.teas(), teas);
        QCOMPARE(app.window().windowTitle(), QStringLiteral("Teabrew - first.csv[*]"));
        // The cell that had the keyboard has it again.
        QCOMPARE(app.window().focusWidget(), typingIn);
    }

    void lightLookHoldsUnderADarkSystemPalette() {
        // Kept to be put back at the end. The inner block destroys the fixture first, so no window
        // of this test is repainted by that change.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkPalette());
        // Called after the dark palette is set, which is the order at a start under a dark system,
        // and has to win over it.
        applyLightLook();
        {
            AppFixture fixture;
            fixture.importBytes(sampleSettingsText());
            // Waits until the page has no opacity effect. During a fade the grabbed colours would
            // be mixed with what lies behind.
            QTRY_VERIFY_WITH_TIMEOUT(!fixture.home().graphicsEffect(), 2000);
            const QImage shot = fixture.app.window().grab().toImage();
            // The darkest and lightest pixel of an area: its ink and its ground.
            const auto contrast = [&shot](const QRect &area) {
                // Each starts at the opposite end of the range from 0 to 255, so the first pixel
                // replaces both.
                int darkest = 255;
                int lightest = 0;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        const int grey = qGray(shot.pixel(x, y));
                        darkest = std::min(darkest, grey);
                        lightest = std::max(lightest, grey);
                    }
                }
                return std::make_pair(darkest, lightest);
            };
            // A patch just inside the settings pane, mapped to window coordinates because the
            // image is of the whole window.
            const QRect titleCell(
                fixture.find("settingsPane")->mapTo(&fixture.app.window(), QPoint(2, 2)),
                QSize(90, 50));
            const auto [ink, ground] = contrast(titleCell);
            // Letters must be darker than 80 on a ground lighter than 200. The dark palette's
            // ground, 0x20, has a grey value of 32 and would fail by far.
            QVERIFY2(ink < 80 && ground > 200,
                     qPrintable(QStringLiteral("%1 / %2").arg(ink).arg(ground)));
            const QWidget *toggle = fixture.find("translateToggle");
            // The toggle's picture is measured in the same way, in a patch 12 pixels in from the
            // button's corner so that its edge is left out.
            const auto [iconInk, iconGround] = contrast(
                QRect(toggle->mapTo(&fixture.app.window(), QPoint(12, 12)), QSize(36, 36)));
            QVERIFY2(iconInk < 60 && iconGround > 200,
                     qPrintable(QStringLiteral("%1 / %2").arg(iconInk).arg(iconGround)));
            QCOMPARE(QApplication::palette().color(QPalette::Window).lightness() > 128, true);
        }
        QApplication::setPalette(before);
    }

    // The progress of a long piece of work lies over the grid on a panel of its own.
    void progressPanelIsOpaqueInLightAndDarkPalettes_data() {
        QTest::addColumn<bool>("dark");
        // clang-format off
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
        // clang-format on
    }

    // Grabs the window with a progress panel open over a loaded grid, then measures the panel's
    // text and the ground behind it. A see-through panel would let the grid show as further
    // colours.
    void progressPanelIsOpaqueInLightAndDarkPalettes() {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkPalette());
        {
            AppFixture fixture;
            // As the window preparation leaves it: a transparent ground.
            QtWindowManager(&fixture.app.window()).setBackgroundColor({0, 0, 0, 0});
            fixture.importBytes(sampleSettingsText());
            // What the work shows once it takes longer than a moment, over the whole window.
            AlertOverlay *panel = AlertOverlay::open(
                &fixture.app.window(), "big.csv", QString::fromUtf8("處理中…"), {{"Cancel", {}}});
            panel->setProgress(1, 3);
            QCoreApplication::processEvents();
            const QImage shot = fixture.app.window().grab().toImage();
            const auto *text = panel->findChild<QLabel *>("alertContent");
            const QRect area(text->mapTo(&fixture.app.window(), QPoint(0, 0)), text->size());
            // The search starts from the worst value: 0 when looking for the lightest letter on a
            // dark ground, 255 when looking for the darkest on a light one.
            int ink = dark ? 0 : 255;
            int groundSum = 0;
            int ground = 0;
            QSet<QRgb> grounds;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const int grey = qGray(shot.pixel(x, y));
                    ink = dark ? std::max(ink, grey) : std::min(ink, grey);
                }
            }
            // The ground at the text's right end, where no letter reaches.
            for (int y = area.top(); y <= area.bottom(); ++y) {
                // One column of pixels stands for the ground. Its greys are averaged for the
                // contrast check, and its colours are gathered in a set to see whether there is
                // more than one.
                groundSum += qGray(shot.pixel(area.right() - 1, y));
                grounds.insert(shot.pixel(area.right() - 1, y));
                ++ground;
            }
            const int groundGrey = groundSum / ground;
            // One colour behind the text, whatever lies under the panel.
            QCOMPARE(grounds.size(), 1);
            // On dark the ground must be below 60 and the letters above 180; on light the ground
            // above 200 and the letters below 90. The greys of darkPalette() are 32 and 240, well
            // inside the dark limits.
            QVERIFY2(dark ? groundGrey < 60 && ink > 180 : groundGrey > 200 && ink < 90,
                     qPrintable(QStringLiteral("%1 / %2").arg(ink).arg(groundGrey)));
            panel->closeQuietly();
        }
        // Put back after the inner block, once the fixture and its window are gone.
        QApplication::setPalette(before);
    }

    void failedExportWriteShowsPathAndReasonAndKeepsEdits() {
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        fixture.workbook().markModified(0, "waterTemp", "88");
        // The folder in this path is not created, so the file cannot be opened for writing.
        const QString target = fixture.dir.filePath("missing/out.csv");
        fixture.dialogs.saveAnswers.append(target);
        fixture.click("exportButton");
        QVERIFY(fixture.alert());
        QCOMPARE(fixture.alert()->title(), QString::fromUtf8("匯出失敗"));
        QVERIFY(fixture.alert()->content().contains(target));
        fixture.clickAlertButton(QString::fromUtf8("確定"));
        // An edit stays pending until a write has succeeded, so the user can try another place.
        QVERIFY(fixture.workbook().hasPendingEdits());
    }

    void closingWithPendingEditsAsks() {
        AppFixture fixture;
        fixture.importBytes(sampleSettingsText());
        fixture.workbook().markModifiedTea(0, "name", "x");
        // close() returns false when the window ignores the close event, which is how it stays
        // open to ask.
        QVERIFY(!fixture.app.window().close());
        QVERIFY(fixture.app.window().isVisible());
        // The edit is to a tea's name and not to a settings cell, and it counts as one change in
        // one row all the same.
        QCOMPARE(fixture.alert()->content(),
                 QString::fromUtf8("有尚未匯出的修改，要放棄並關閉嗎？\n1 項變更，共 1 列"));
        fixture.clickAlertButton(QString::fromUtf8("取消"));
        QVERIFY(fixture.app.window().isVisible());
        fixture.app.window().close();
        // Giving up the edits closes the window by itself, with no further close() from the test.
        fixture.clickAlertButton(QString::fromUtf8("放棄"));
        QVERIFY(!fixture.app.window().isVisible());
    }

    void firstLocation_data() {
        // clang-format off
        QTest::addColumn<QString>("defaultRoute");
        QTest::addColumn<QString>("location");
        QTest::newRow("slash") << "/" << "/home";
        QTest::newRow("empty") << "" << "/home";
        // The query is kept and the missing path filled in with /. Unlike a bare /, this does not
        // lead on to /home.
        QTest::newRow("empty path keeps query") << "?a=1" << "/?a=1";
        QTest::newRow("other") << "/other" << "/other";
        // clang-format on
    }
    void firstLocation() {
        QFETCH(QString, defaultRoute);
        QFETCH(QString, location);
        QCOMPARE(Router::firstLocation(defaultRoute), location);
    }

    void unknownLocationShowsNoPage() {
        FakeFileDialogs dialogs;
        LocalTextFiles files;
        MyApp app(dialogs, files);
        app.start(QStringLiteral("/elsewhere"));
        // An unknown location still gives the view a widget, but it is a QLabel and not a
        // HomePage.
        QVERIFY(!qobject_cast<HomePage *>(app.window().routerView().page()));
        QVERIFY(qobject_cast<QLabel *>(app.window().routerView().page()));
    }

    void labelFontPutsTheChineseFamilyBeforeTheSystemOnes_data() {
        QTest::addColumn<QStringList>("system");
        QTest::newRow("one family") << QStringList{"Sans Serif"};
        QTest::newRow("several") << QStringList{"DejaVu Sans", "Sans Serif"};
    }

    void labelFontPutsTheChineseFamilyBeforeTheSystemOnes() {
        QFETCH(QStringList, system);
        QFont systemFont;
        systemFont.setFamilies(system);
        systemFont.setPointSizeF(10.5);
        const QFont font = labelFont(systemFont);
        // The Chinese family depends on the platform, so its name is taken from the result. The
        // test asks that it is none of the system's families and comes before them, in their old
        // order.
        const QString chinese = font.families().constFirst();
        QVERIFY(!system.contains(chinese));
        QCOMPARE(font.families(), QStringList{chinese} + system);
        QCOMPARE(font.pointSizeF(), 10.5);
        // Named twice, it is still tried once.
        systemFont.setFamilies(QStringList{chinese} + system);
        // The font passed in already names the Chinese family first, and the list must come back
        // the same, without a second entry.
        QCOMPARE(labelFont(systemFont).families(), QStringList{chinese} + system);
    }

    void labelFontNamesAnInstalledFamilyAsItIsSpelt() {
        const QFont font = labelFont(QFont());
        const QString chinese = font.families().constFirst();
        // A family that is not installed would be replaced by another one, and the comparison
        // below would say nothing about the spelling.
        if (!QFontDatabase::hasFamily(chinese))
            QSKIP("the platform's Traditional Chinese family is not installed here");
        // QFontInfo gives the family that was really matched, so a name that differs from the
        // installed one shows up as another string.
        QCOMPARE(QFontInfo(font).family(), chinese);
    }

    void firstPageShowsAtOnceAndAReplacingPageFadesIn() {
        AppFixture fixture;
        // With no page before it there is nothing to fade from, so the first page has no effect on
        // it.
        QVERIFY(!fixture.home().graphicsEffect());
        QVERIFY(fixture.home().isVisible());

        RouterView &frame = fixture.app.window().routerView();
        // Going to the same location again is enough to replace the page. home() is asked anew
        // below, as the page from before may be gone.
        frame.go(QStringLiteral("/home"));
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(fixture.home().graphicsEffect());
        QVERIFY(effect);
        // Looked at right after go(), before the event loop has run the fade to its end. The
        // effect is then taken off the page, which the next line waits for, up to two seconds.
        QVERIFY(effect->opacity() < 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.home().graphicsEffect(), 2000);
    }
};

// Windows, focus and palettes need a full widget application, not just a core one.
QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
