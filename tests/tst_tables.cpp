/*
 * Tests the two tables of the application through its real window: keys, mouse, clipboard, menus
 * and accessibility calls go in, and the widgets, the workbook and the written file are checked. A
 * test makes a TablesFixture, imports bytes that are mostly built by manyRows or manyTeas, and
 * then drives cells found by row and column. Grid cells record an edit with each keystroke, while
 * tea cells record when they are left or committed, so many tests clear the focus before they
 * look. Rows far out of view have no widgets, so a cell has to be scrolled to or focused before
 * its field is used. Rows count from 0 in the code and by file line in the texts shown, where the
 * first settings row is 5.
 */
#include "page/filter_bar.h"
#include "page/review_panel.h"
#include "page/status_line.h"
#include "support/app_fixture.h"
#include "support/fixture_files.h"
#include "tables/budget_gauge.h"
#include "tables/data_data.h"
#include "tables/editors/brewing_editors.h"
#include "tables/row_actions.h"
#include "tables/tea_data.h"
#include "tables/title_cell.h"
#include "workbook/workbook_review.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QUndoStack>

namespace {

QByteArray fixture(const char *name) {
    return readFixture(QString::fromLatin1(name));
}

// A file of the given number of settings rows, each fitting every rule but for a water
// temperature of 1 in the rows named.
QByteArray manyRows(int count, const QList<int> &failing = {}) {
    // Four lines stand before the settings rows, so row i is line i + 5 of the file. The tea
    // species holds i itself, which lets a test follow a row after it was moved, sorted or copied.
    // There are two teas, a and b, with the indexes 1 and 2.
    QByteArray text = "h\r\n1,2\r\na,b\r\n,注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,"
                      "靜置時間2,攪拌時間2,茶種\r\n";
    for (int i = 0; i < count; ++i) {
        text += failing.contains(i) ? "1" : "90";
        // The four times add up to 40 against a soaking time of 100, so tests can raise a time or
        // two without breaking the budget.
        text += ",100,300,10,10,10,10," + QByteArray::number(i) + "\r\n";
    }
    // The footer has no line break after it. With count 0 it follows the title row directly.
    return text + "f";
}

// A file of the given number of teas and two settings rows.
QByteArray manyTeas(int count) {
    // The count has to be at least 1, since the indexes and names are joined into one line each
    // and a settings file needs a tea. The names are "tea 1", "tea 2" and so on, in the order of
    // the indexes.
    QByteArrayList indexes;
    QByteArrayList names;
    for (int i = 1; i <= count; ++i) {
        indexes << QByteArray::number(i);
        names << "tea " + QByteArray::number(i);
    }
    return "h\r\n" + indexes.join(',') + "\r\n" + names.join(',') +
           "\r\n,注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種\r\n"
           "90,100,300,10,10,10,10,a\r\n90,100,300,10,10,10,10,b\r\nf";
}

// What the status line last said to a screen reader: the name of the notification in it.
QString announced(StatusLine &line) {
    // Looks at the direct children of the bar and gives the name of the first notification. The
    // two texts in brackets stand for a wrong role and for no child found, so a failed comparison
    // shows which of them happened.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(&line);
    if (bar->role() != QAccessible::StatusBar)
        return QStringLiteral("(no status bar)");
    for (int i = 0; i < bar->childCount(); ++i) {
        if (bar->child(i)->role() == QAccessible::Notification)
            return bar->child(i)->text(QAccessible::Name);
    }
    return QStringLiteral("(no notification)");
}

// Adds the two tables and ways of typing to the application fixture. A test makes its own, so
// workbook, history and window start afresh each time.
struct TablesFixture : AppFixture {
    TablesFixture() {
        app.window().activateWindow();
        // Keyboard focus works only in an active window, and most tests depend on it. If the
        // window is not activated in time a warning is printed and the test goes on, so later
        // focus failures can be traced to this.
        if (!QTest::qWaitForWindowActive(&app.window()))
            qWarning("the window did not become active");
    }

    DataData &grid() { return *find<DataData>("settingsPane"); }
    TeaData &teaTable() { return *find<TeaData>("teaPane"); }
    // Goes through the editor of the row, which is null for a row scrolled out of view. Tests that
    // expect no widget ask editor() for null instead of calling this.
    QLineEdit *field(int row, int slot) { return grid().editor(row, slot)->field(); }

    // As after a click at the end of the field's text.
    void type(QLineEdit *target, const QString &text) {
        target->setFocus(Qt::MouseFocusReason);
        // Moves the cursor to the end without keeping a selection, so the text is added to what is
        // there: "90" and "1" give "901". An empty text still gives focus and places the cursor,
        // which tests use before a Backspace.
        target->end(false);
        QTest::keyClicks(target, text);
    }
    // Text from an input method, as Chinese is typed.
    void typeText(QLineEdit *target, const QString &text) {
        target->setFocus(Qt::MouseFocusReason);
        QInputMethodEvent event(QString(), {});
        // The whole text arrives in one event and replaces the selection, if there is one, whereas
        // typed keys would arrive one by one.
        event.setCommitString(text);
        QCoreApplication::sendEvent(target, &event);
    }
    void clear(QLineEdit *target) {
        target->setFocus(Qt::MouseFocusReason);
        // Selecting everything first makes this one keystroke whatever the length, so a cell that
        // records keystrokes gets one change rather than one for each character.
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Backspace);
    }
    QString shownError(int row, int slot) {
        // The label under the field, shown exactly while the editor has an error text.
        auto *label = grid().editor(row, slot)->findChild<QLabel *>(QStringLiteral("cellError"));
        // An error text left in a hidden label counts as no error, since the user does not see it.
        return label->isVisible() ? label->text() : QString();
    }
};

} // namespace

// The tests are independent of each other; a method ending in _data fills the table of cases for
// the test named before that ending.
class TestTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Editors

    void typingChecksEveryKeystroke() {
        // Follows one cell through a failing and a passing value: "8" lies below 80 and fails at
        // once, although the user may be on the way to "85", which passes.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        QLineEdit *water = f.field(0, 0);
        QCOMPARE(water->text(), QString());
        QCOMPARE(water->inputMethodHints(), Qt::ImhFormattedNumbersOnly);
        f.type(water, "8");
        // Validity has three states: passed, failed, and nothing recorded. Comparing with an
        // optional tells a recorded failure from a cell that was not checked.
        QCOMPARE(f.workbook().validity("waterTemp", 0), std::optional<bool>(false));
        QCOMPARE(f.workbook().pendingValue(0, "waterTemp"), std::optional<QString>("8"));
        QCOMPARE(f.shownError(0, 0), QString::fromUtf8("溫度：80~99度"));
        f.type(water, "5");
        QCOMPARE(f.workbook().validity("waterTemp", 0), std::optional<bool>(true));
        QCOMPARE(f.workbook().pendingValue(0, "waterTemp"), std::optional<QString>("85"));
        QCOMPARE(f.shownError(0, 0), QString());
        // The grid rebuilt around the field after each keystroke; it kept text, focus, cursor.
        QCOMPARE(f.field(0, 0), water);
        QVERIFY(water->hasFocus());
        QCOMPARE(water->cursorPosition(), 2);
    }

    void clearingSoakingTimeStoresUnderSoaking() {
        // The soaking time uses two keys: its result is stored under "soaking" and its edited text
        // under "soakingTime". Asking for the validity of "soakingTime" gives nothing, so code
        // that mixes up the keys would take a failure for an unchecked cell.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        f.clear(f.field(0, 1));
        QCOMPARE(f.workbook().validity("soaking", 0), std::optional<bool>(false));
        QCOMPARE(f.workbook().validity("soakingTime", 0), std::nullopt);
        // An emptied cell is an edit holding an empty string, which is not the same as having no
        // edit.
        QCOMPARE(f.workbook().pendingValue(0, "soakingTime"), std::optional<QString>(""));
        QCOMPARE(f.shownError(0, 1), QString::fromUtf8("時間：1~3000s"));
        // Export is refused now.
        f.click("exportButton");
        // The refusal shows as an alert, and no file dialog may have been asked for before it.
        QVERIFY(f.alert());
        QVERIFY(f.dialogs.saveRequests.isEmpty());
    }

    void enterChecksTheText() {
        // Enter must not count as a change: it neither records an edit for untouched text nor
        // reports the last keystroke a second time.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        QSignalSpy notified(&f.workbook(), &CsvVm::changed);
        QLineEdit *total = f.field(1, 2);
        total->setFocus();
        // The stored text, checked when the file was read: no edit, nothing new.
        QTest::keyClick(total, Qt::Key_Return);
        QCOMPARE(notified.count(), 0);
        QCOMPARE(f.workbook().validity("totalWater", 1), std::optional<bool>(true));
        QCOMPARE(f.workbook().pendingValue(1, "totalWater"), std::nullopt);
        f.clear(total);
        f.type(total, "9");
        // Clearing is one change and typing the 9 is the second. The count stays at 2 after Enter,
        // while the 9, below the least amount of water, remains recorded as failing.
        QCOMPARE(notified.count(), 2);
        QTest::keyClick(total, Qt::Key_Return);
        QCOMPARE(notified.count(), 2);
        QCOMPARE(f.workbook().validity("totalWater", 1), std::optional<bool>(false));
    }

    void typingBackTheStoredTextLeavesNoEdit() {
        // The stored 85 becomes 851 and, with one Backspace, 85 again. The pending edit has to
        // vanish then, since the cell holds what the file holds.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        QSignalSpy notified(&f.workbook(), &CsvVm::changed);
        QLineEdit *water = f.field(2, 0); // stored 85
        f.type(water, "1");
        QCOMPARE(notified.count(), 1);
        QCOMPARE(f.workbook().validity("waterTemp", 2), std::optional<bool>(false));
        // Every keystroke was recorded: leaving records nothing more.
        water->clearFocus();
        QCOMPARE(notified.count(), 1);
        // Typing nothing gives the field its focus back and puts the cursor at the end, so that
        // the Backspace removes the added 1.
        f.type(water, QString());
        QTest::keyClick(water, Qt::Key_Backspace);
        QCOMPARE(notified.count(), 2);
        QCOMPARE(f.workbook().pendingValue(2, "waterTemp"), std::nullopt);
        QCOMPARE(f.workbook().validity("waterTemp", 2), std::optional<bool>(true));
        QVERIFY(!f.workbook().hasPendingEdits());
        // Two steps were taken: the workbook is away from its clean point until they are undone.
        QVERIFY(f.app.window().isWindowModified());
        // Equal content is not the same as a clean history: the two keystrokes are kept as two
        // steps here because the cell was left between them, so two undos are needed to reach the
        // clean point.
        f.home().undo();
        f.home().undo();
        QVERIFY(!f.app.window().isWindowModified());
    }

    void oneKeystrokeNotifiesOnceAndShowsOnlyWhatChanged() {
        // Counts both the notifications and the editors bound anew. The second count guards the
        // speed of typing: cells whose text and error stay the same must not be refreshed.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        QSignalSpy notified(&f.workbook(), &CsvVm::changed);
        // Row 2: soaking 100, the four times 25 each.
        QLineEdit *soaking = f.field(2, 1);
        soaking->setFocus();
        soaking->selectAll();
        // Taken before the edits and compared at the end, so the test does not depend on how many
        // other values of the file fail.
        const qint64 failingBefore = f.workbook().failingCount();
        int binds = f.grid().editorBindCount();
        // The selected text is replaced, so the soaking time is 9 against four times of 25,
        // together 100. Five editors change: the soaking time and the four times that now show an
        // error.
        QTest::keyClick(soaking, Qt::Key_9); // 9: the four times no longer fit
        QCOMPARE(notified.count(), 1);
        QCOMPARE(f.grid().editorBindCount() - binds, 5);
        for (int slot = 3; slot < 7; ++slot)
            QCOMPARE(f.shownError(2, slot), QString::fromUtf8("不可超過浸泡時間"));
        binds = f.grid().editorBindCount();
        // With 90 the times still do not fit, so their error texts stay as they are and one editor
        // is refreshed.
        QTest::keyClick(soaking, Qt::Key_0); // 90: only the soaking time's own text changed
        QCOMPARE(notified.count(), 2);
        QCOMPARE(f.grid().editorBindCount() - binds, 1);
        binds = f.grid().editorBindCount();
        // 900 leaves room for 100 again, so the four errors go away and five editors are refreshed
        // once more.
        QTest::keyClick(soaking, Qt::Key_0); // 900: they fit again
        QCOMPARE(notified.count(), 3);
        QCOMPARE(f.grid().editorBindCount() - binds, 5);
        for (int slot = 3; slot < 7; ++slot)
            QCOMPARE(f.shownError(2, slot), QString());
        QCOMPARE(f.workbook().failingCount(), failingBefore);
    }

    void storedValuesBreakingRulesShowTheirErrorsAtOnce() {
        // Values are checked when the file is read, so an error shows before anything is typed,
        // and it is enough to refuse the export.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        // Row 0 water temperature is empty, which breaks its rule.
        QCOMPARE(f.shownError(0, 0), QString::fromUtf8("溫度：80~99度"));
        QCOMPARE(f.grid().editor(0, 0)->toolTip(), QString::fromUtf8("溫度：80~99度"));
        QCOMPARE(f.workbook().failingCount(), 1);
        f.click("exportButton");
        QVERIFY(f.alert());
    }

    void registryHoldsOneResultPerCell() {
        // Editing one cell must not overwrite the result of another. Rest time 1 of row 0 fails
        // and the same column of row 2 passes; both results have to stand side by side, and the
        // one failure still makes the workbook invalid.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        f.type(f.field(0, 3), "0"); // rest time 1 of row 0: "250" breaks the budget
        QCOMPARE(f.shownError(0, 3), QString::fromUtf8("不可超過浸泡時間"));
        f.clear(f.field(2, 3));
        f.type(f.field(2, 3), "5"); // row 2 passes
        QCOMPARE(f.workbook().validity("restTime1", 2), std::optional<bool>(true));
        QCOMPARE(f.shownError(0, 3), QString::fromUtf8("不可超過浸泡時間"));
        QVERIFY(!f.workbook().isAllValid());
    }

    void soakingTimeEditRechecksTheRowsTimeFields() {
        // The budget belongs to the row as a whole, so changing one of its five cells can change
        // the result of the others. This test takes the same row over the limit and back, once
        // from each side.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        // Row 2: soaking 100, times 25 each. Rest time 1 to 26 breaks the budget.
        f.clear(f.field(2, 3));
        // 26 + 25 + 25 + 25 = 101 is one second more than the soaking time of 100. A total equal
        // to the soaking time is allowed, as the end of this test relies on.
        f.type(f.field(2, 3), "26");
        QCOMPARE(f.workbook().validity("restTime1", 2), std::optional<bool>(false));
        // Raising the soaking time mends it, and the error goes with its cause.
        f.clear(f.field(2, 1));
        f.type(f.field(2, 1), "200");
        QCOMPARE(f.workbook().validity("restTime1", 2), std::optional<bool>(true));
        QCOMPARE(f.shownError(2, 3), QString());
        // The row's other time fields are checked with it, edited before or not.
        QCOMPARE(f.workbook().validity("stirringTime2", 2), std::optional<bool>(true));
        // Lowering it again, and editing another time field, brings the error back.
        f.clear(f.field(2, 1));
        // The field passes through 1 and 10 before it holds 100, and each of these is checked.
        // With 100 the times, still 101 together, fail again.
        f.type(f.field(2, 1), "100");
        QCOMPARE(f.shownError(2, 3), QString::fromUtf8("不可超過浸泡時間"));
        f.clear(f.field(2, 4));
        f.type(f.field(2, 4), "24"); // 26 + 25 + 25 + 24 fits again
        QCOMPARE(f.shownError(2, 3), QString());
        for (const char *key : {"restTime1", "stirringTime1", "restTime2", "stirringTime2"})
            QCOMPARE(f.workbook().validity(key, 2), std::optional<bool>(true));
    }

    void teaSpeciesHandsOnOnlyWhileFocused() {
        // Two view models are watched: the list of tea names and the workbook. A species edit
        // reaches both, but they do not report equally often.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        QSignalSpy stored(&f.teaNames(), &TeaNameVm::changed);
        QSignalSpy checked(&f.workbook(), &CsvVm::changed);
        QLineEdit *species = f.field(3, 7);
        QVERIFY(qobject_cast<BuildTeaType *>(f.grid().editor(3, 7)));
        // A field not being typed in shows the start of its text.
        QCOMPARE(species->cursorPosition(), 0);
        species->end(false);
        // Keys sent straight to a widget change its text even without focus, so the field now
        // reads "4x" while the workbook knows nothing of it. The next key typed with focus hands
        // on the whole text, "4xy".
        QTest::keyClicks(species, "x"); // not focused: nothing handed on
        QCOMPARE(f.workbook().pendingValue(3, "teaSpecies"), std::nullopt);
        f.type(species, "y");
        QCOMPARE(f.workbook().pendingValue(3, "teaSpecies"), std::optional<QString>("4xy"));
        QCOMPARE(stored.count(), 1);
        QTest::keyClick(species, Qt::Key_Return);
        // Enter passes the name on a second time, so the list of names reports again, whereas the
        // workbook below still has its single change.
        QCOMPARE(stored.count(), 2);
        // The grid shows the new text; Enter with the same text changes nothing.
        QCOMPARE(checked.count(), 1);
        // The species has no rule, so no result is stored for it, neither passed nor failed.
        QVERIFY(!f.workbook().validity("teaSpecies", 3));
    }

    void errorTextsDoNotFollowTheLanguage() {
        // The range texts of the settings grid stay in Chinese after the switch. The error of a
        // tea index behaves differently and follows the language, as a later test shows.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        f.type(f.field(0, 0), "1");
        f.click("translateToggle");
        QCOMPARE(f.shownError(0, 0), QString::fromUtf8("溫度：80~99度"));
        QCOMPARE(f.field(0, 0)->text(), QStringLiteral("1"));
    }

    // Grid

    void emptyWorkbookShowsNothing() {
        // Before an import there must be no titles, no rows and no visible tea title row; nothing
        // may be left over from building the window.
        TablesFixture f;
        QVERIFY(f.grid().titleCells().isEmpty());
        QCOMPARE(f.grid().list().rowCount(), 0);
        QVERIFY(!f.find("teaTitleRow")->isVisible());
    }

    void titleRowShapes_data() {
        // clang-format off
        QTest::addColumn<QString>("titles");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("widths");
        // Begins with an empty cell, which gets no title: nine cells in the file give eight
        // titles, in line with the eight editors of a row.
        const QString standard = QString::fromUtf8(
            ",注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種");
        QTest::newRow("zh standard") << standard << false << QString::fromUtf8( "注水溫度|浸泡時間|總注水量|靜置時間1|攪拌時間1|靜置時間2|攪拌時間2|茶種") << QList<int>{100, 100, 100, 100, 100, 100, 100, 80};
        // A line break inside a title is part of the text. The widths are the same as in Chinese,
        // so the columns do not move when the language changes.
        QTest::newRow("en standard") << standard << true << "Water\ntemperature|Soaking\ntime|Total water\ninjection volume|Steeping\ntime 1|Stirring\ntime 1|Steeping\ntime 2|Stirring\ntime 2|Tea\nTypes" << QList<int>{100, 100, 100, 100, 100, 100, 100, 80};
        // The last title has a space in front and therefore is not taken for the standard species
        // title: it keeps the space and gets the width of 120 instead of 80.
        QTest::newRow("zh others") << QString::fromUtf8("煮茶設定,名稱,其他,\" 茶種\"") << false << QString::fromUtf8("煮茶設定|名稱|其他| 茶種") << QList<int>{80, 120, 120, 120};
        // A title without a known translation, the third one here, stays as the file has it.
        QTest::newRow("en others") << QString::fromUtf8("煮茶設定,名稱,其他") << true << QString::fromUtf8("Tea Brewing\nSettings|Name|其他") << QList<int>{80, 120, 120};
        // clang-format on
    }
    void titleRowShapes() {
        QFETCH(QString, titles);
        QFETCH(bool, english);
        QFETCH(QString, shown);
        QFETCH(QList<int>, widths);
        TablesFixture f;
        // The language is switched before the import, so the titles are made in English from the
        // start rather than changed afterwards, which another test covers.
        if (english)
            f.click("translateToggle");
        f.importBytes("h\r\n1\r\nn\r\n" + titles.toUtf8() + "\r\nf");
        QStringList texts;
        QList<int> cellWidths;
        int x = 0;
        for (TitleCell *cell : f.grid().titleCells()) {
            texts << cell->text();
            cellWidths << cell->width();
            // Each cell has to start where the one before it ended, so the widths are also proved
            // to leave no gap and no overlap.
            QCOMPARE(cell->x(), x);
            QCOMPARE(cell->height(), 60);
            x += cell->width();
        }
        QCOMPARE(texts.join(u'|'), shown);
        QCOMPARE(cellWidths, widths);
    }

    void languageToggleRetitlesAndLeavesRowsAlone() {
        // Switching the language is to change titles only. The row has an edit in progress, whose
        // field and text must come through unchanged both ways.
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        f.type(f.field(1, 0), "9");
        QLineEdit *typedIn = f.field(1, 0);
        f.click("translateToggle");
        QCOMPARE(f.grid().titleCells().first()->text(), QStringLiteral("Water\ntemperature"));
        QCOMPARE(f.find<TitleCell>("indexTitle")->text(), QStringLiteral("Index"));
        QCOMPARE(f.find<TitleCell>("nameTitle")->text(), QStringLiteral("Name"));
        // The same field object is expected, so a cell being typed in is not replaced during a
        // switch.
        QCOMPARE(f.field(1, 0), typedIn);
        // The file holds 90.0 in this cell, and the typed 9 was added at its end.
        QCOMPARE(typedIn->text(), QStringLiteral("90.09"));
        f.click("translateToggle");
        QCOMPARE(f.grid().titleCells().first()->text(), QString::fromUtf8("注水溫度"));
        QCOMPARE(f.find<TitleCell>("indexTitle")->text(), QString::fromUtf8("順序"));
    }

    void slotsLineUpAndTakeTheirRowIndex() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        int x = 0;
        for (int slot = 0; slot < 8; ++slot) {
            CellEditor *editor = f.grid().editor(1, slot);
            // Seven slots of 100 and the species slot of 80 give 780 in total. The same widths
            // appear in the title row, which keeps titles above their columns.
            QCOMPARE(editor->geometry(), QRect(x, 0, slot == 7 ? 80 : 100, 60));
            x += editor->width();
        }
        QCOMPARE(x, 780);
        QCOMPARE(f.field(1, 1)->text(), QStringLiteral("70"));
        QCOMPARE(f.field(1, 7)->text(), QStringLiteral("2"));
        // The time editors of row 3 check row 3's budget: soaking 200 with 10s.
        f.clear(f.field(3, 5));
        // 170 + 10 + 10 + 10 = 200 just fits the soaking time of row 3. One more 0 makes it 1700
        // and breaks the budget, which shows that the editor checks against its own row and not
        // against another.
        f.type(f.field(3, 5), "170");
        QCOMPARE(f.workbook().validity("restTime2", 3), std::optional<bool>(true));
        f.type(f.field(3, 5), "0");
        QCOMPARE(f.workbook().validity("restTime2", 3), std::optional<bool>(false));
    }

    void keystrokesKeepScrollOffsets() {
        TablesFixture f;
        f.importBytes(manyRows(500));
        f.grid().verticalScrollController()->setValue(3000);
        f.grid().horizontalScrollController()->setValue(50);
        // With an offset of 3000 and rows of 60, row 50 is at the top edge. Row 51 is taken so
        // that the cell lies wholly in view and focusing it gives no reason to scroll.
        const int row = 3000 / 60 + 1;
        QLineEdit *water = f.field(row, 0);
        QVERIFY(water);
        f.type(water, "1");
        // The edit notifies the grid, which refreshes its rows; neither scroll bar may jump back
        // to the start because of it.
        QCOMPARE(f.grid().verticalScrollController()->value(), 3000);
        QCOMPARE(f.grid().horizontalScrollController()->value(), 50);
        QCOMPARE(f.field(row, 0)->text(), QStringLiteral("901"));
    }

    void editorMadeAgainShowsPendingTextAndError() {
        TablesFixture f;
        f.importBytes(manyRows(500));
        f.type(f.field(0, 0), "5");
        // The focus is given up first because a row with the keyboard keeps its widgets when
        // scrolled away, and this test needs the row to lose them.
        f.field(0, 0)->clearFocus();
        QCOMPARE(f.shownError(0, 0), QString::fromUtf8("溫度：80~99度"));
        f.grid().verticalScrollController()->setValue(20000);
        QVERIFY(!f.grid().editor(0, 0));
        // Eight editors a row and at most 200 in total allow 25 rows with widgets, although the
        // file has 500. The number of widgets must depend on the view, not on the file.
        QVERIFY(f.grid().list().liveRowCount() * 8 <= 200);
        f.grid().verticalScrollController()->setValue(0);
        // The new editor has to be filled from the workbook: the pending text and its error in the
        // first cell, and the stored text without an error in the one beside it, so nothing
        // remains of the row the widgets showed before.
        QCOMPARE(f.field(0, 0)->text(), QStringLiteral("905"));
        QCOMPARE(f.shownError(0, 0), QString::fromUtf8("溫度：80~99度"));
        QCOMPARE(f.field(0, 1)->text(), QStringLiteral("100"));
        QCOMPARE(f.shownError(0, 1), QString());
    }

    void focusedRowSurvivesScrollingAway() {
        TablesFixture f;
        f.importBytes(manyRows(500));
        QLineEdit *water = f.field(0, 0);
        f.type(water, "7");
        // Row 0 is now far above the view. Its widgets have to be kept while one of them has the
        // keyboard, or typing would lose its target.
        f.grid().verticalScrollController()->setValue(20000);
        QCOMPARE(f.field(0, 0), water);
        QVERIFY(water->hasFocus());
        QCOMPARE(water->text(), QStringLiteral("907"));
    }

    void tabWalksTheCellsRowByRow() {
        // Widgets are reused for other rows while scrolling, so the order in which they were made
        // says nothing about their place. Tab has to go by row and column instead.
        TablesFixture f;
        f.importBytes(manyRows(500));
        f.grid().verticalScrollController()->setValue(6000); // recycled rows from here on
        // Row 100 is at the top for this offset; 102 leaves room above and below it.
        const int row = 6000 / 60 + 2;
        f.field(row, 6)->setFocus();
        QTest::keyClick(f.field(row, 6), Qt::Key_Tab);
        QVERIFY(f.field(row, 7)->hasFocus());
        QTest::keyClick(f.field(row, 7), Qt::Key_Tab);
        QVERIFY(f.field(row + 1, 0)->hasFocus());
        QTest::keyClick(f.field(row + 1, 0), Qt::Key_Backtab);
        QVERIFY(f.field(row, 7)->hasFocus());
        // From a row below the view, Tab brings the next row into view.
        f.grid().verticalScrollController()->setValue(0);
        const int viewHeight = f.grid().list().viewport()->height();
        // Gives the first row that begins below the view. For a height of 300 this is 240 / 60 + 2
        // = 6, whose top is at 360.
        const int below = (viewHeight - 60) / 60 + 2;
        f.field(below, 7)->setFocus();
        QTest::keyClick(f.field(below, 7), Qt::Key_Tab);
        QVERIFY(f.field(below + 1, 0)->hasFocus());
        const QRect shown = f.grid().list().rowWidget(below + 1)->geometry();
        // The geometry is relative to the viewport, so a top of at least 0 and a bottom within the
        // height mean that the whole row can be seen.
        QVERIFY(shown.top() >= 0 && shown.bottom() < viewHeight);
    }

    // The keys of a cell, as in a spreadsheet: Enter commits and goes down a row, Shift+Enter
    // up; Escape takes back what was typed since the cell was entered; Left at the start and
    // Right at the end of the text go to the cell beside.
    void keysMoveCommitAndTakeBack_data() {
        // A case names the table and cell, what is typed, where the cursor is put, the key, the
        // cell expected to have the focus, and what the first cell holds in the end.
        QTest::addColumn<bool>("teas");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        // Where the cursor stands before the key; -1 leaves it after the typing.
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        // What the cell started in holds afterwards, whether that is an edit, and whether it fails.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("failing");
        // clang-format off
        QTest::newRow("Enter goes down") << false << 1 << 0 << "1" << -1 << QKeySequence(Qt::Key_Return) << 2 << 0 << "901" << true << true;
        QTest::newRow("keypad Enter goes down") << false << 1 << 0 << "1" << -1 << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << 2 << 0 << "901" << true << true;
        // 3005 lies within the 100 to 5000 allowed for the total water, so this case ends with an
        // edit that does not fail, unlike the 901 above.
        QTest::newRow("Shift+Enter goes up") << false << 1 << 2 << "5" << -1 << QKeySequence(Qt::SHIFT | Qt::Key_Return) << 0 << 2 << "3005" << true << false;
        // Three rows are imported, so row 2 is the last. The edit is kept and the focus stays
        // instead of going round to the top.
        QTest::newRow("Enter in the last row stays") << false << 2 << 0 << "1" << -1 << QKeySequence(Qt::Key_Return) << 2 << 0 << "901" << true << true;
        // The text goes back to 90, and with it the edit and the failure; the focus stays in the
        // cell.
        QTest::newRow("Escape takes back the typing") << false << 1 << 0 << "1" << -1 << QKeySequence(Qt::Key_Escape) << 1 << 0 << "90" << false << false;
        QTest::newRow("Left at the start") << false << 1 << 1 << "" << 0 << QKeySequence(Qt::Key_Left) << 1 << 0 << "100" << false << false;
        QTest::newRow("Left within the text") << false << 1 << 1 << "" << 2 << QKeySequence(Qt::Key_Left) << 1 << 1 << "100" << false << false;
        QTest::newRow("Right at the end") << false << 1 << 1 << "" << 3 << QKeySequence(Qt::Key_Right) << 1 << 2 << "100" << false << false;
        QTest::newRow("Right within the text") << false << 1 << 1 << "" << 1 << QKeySequence(Qt::Key_Right) << 1 << 1 << "100" << false << false;
        // After typing, the cursor is at the end of "1000", so Right leaves the cell at once and
        // takes the edit with it. 1000 is within the range of the soaking time.
        QTest::newRow("Right after typing") << false << 1 << 1 << "0" << -1 << QKeySequence(Qt::Key_Right) << 1 << 2 << "1000" << true << false;
        QTest::newRow("Left in the first column stays") << false << 1 << 0 << "" << 0 << QKeySequence(Qt::Key_Left) << 1 << 0 << "90" << false << false;
        // The species of row 1 is the single character 1, so cursor position 1 is its end; there
        // is no ninth column to go to.
        QTest::newRow("Right in the last column stays") << false << 1 << 7 << "" << 1 << QKeySequence(Qt::Key_Right) << 1 << 7 << "1" << false << false;
        QTest::newRow("tea Enter commits and goes down") << true << 0 << 1 << "!" << -1 << QKeySequence(Qt::Key_Return) << 1 << 1 << "a!" << true << false;
        QTest::newRow("tea Shift+Enter goes up") << true << 1 << 1 << "!" << -1 << QKeySequence(Qt::SHIFT | Qt::Key_Return) << 0 << 1 << "b!" << true << false;
        QTest::newRow("tea Escape takes back the typing") << true << 0 << 0 << "0" << -1 << QKeySequence(Qt::Key_Escape) << 0 << 0 << "1" << false << false;
        QTest::newRow("tea Right to the name") << true << 0 << 0 << "" << 1 << QKeySequence(Qt::Key_Right) << 0 << 1 << "1" << false << false;
        QTest::newRow("tea Left to the index") << true << 1 << 1 << "" << 0 << QKeySequence(Qt::Key_Left) << 1 << 0 << "b" << false << false;
        // clang-format on
    }

    void keysMoveCommitAndTakeBack() {
        QFETCH(bool, teas);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(QKeySequence, key);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        QFETCH(QString, text);
        QFETCH(bool, pending);
        QFETCH(bool, failing);
        TablesFixture f;
        f.importBytes(manyRows(3));
        QLineEdit *cell = teas ? f.teaTable().cell(row, column) : f.field(row, column);
        // With an empty text this only focuses the cell and moves the cursor to the end, which is
        // why cases for Left and Right set the cursor afterwards.
        f.type(cell, typed);
        if (cursor >= 0)
            cell->setCursorPosition(cursor);
        const int cursorBefore = cell->cursorPosition();
        QTest::keyClick(cell, Qt::Key(key[0].key()), key[0].keyboardModifiers());
        // Brings the answers of the two tables, whose columns are different enum types, into one
        // pair of ints. No focused cell gives an empty optional, which equals none of the expected
        // places.
        const auto focused = [&]() -> std::optional<std::pair<int, int>> {
            if (teas) {
                if (const auto at = f.teaTable().focusedCell())
                    return std::make_pair(at->first, int(at->second));
            } else if (const auto at = f.grid().focusedCell()) {
                return std::make_pair(at->first, int(at->second));
            }
            return std::nullopt;
        };
        QCOMPARE(focused(), std::make_optional(std::make_pair(toRow, toColumn)));
        // The text is compared in the workbook and in the widget, so an edit that shows but was
        // not recorded, or the reverse, is found.
        const QString held = teas ? f.workbook().teaText(row, TeaField(column))
                                  : f.workbook().settingsText(row, SettingsField(column));
        QCOMPARE(held, text);
        QCOMPARE(cell->text(), text);
        QCOMPARE(teas ? f.workbook().teaChangedFrom(row, TeaField(column)).has_value()
                      : f.workbook().settingsChangedFrom(row, SettingsField(column)).has_value(),
                 pending);
        QCOMPARE(teas ? f.workbook().teaError(row, TeaField(column)).has_value()
                      : f.workbook().settingsError(row, SettingsField(column)).has_value(),
                 failing);
        // Within the text the cursor moves as ever.
        if (toRow == row && toColumn == column && key[0].key() == Qt::Key_Left && cursorBefore > 0)
            QCOMPARE(cell->cursorPosition(), cursorBefore - 1);
        if (toRow == row && toColumn == column && key[0].key() == Qt::Key_Right &&
            cursorBefore < cell->text().size())
            QCOMPARE(cell->cursorPosition(), cursorBefore + 1);
    }

    // Escape goes back to where the cell stood as it was entered, through the history: what was
    // typed on an earlier visit stays, and Redo brings the typing back.
    void escapeTakesBackOnlyTheTypingSinceTheCellWasEntered() {
        TablesFixture f;
        f.importBytes(manyRows(3));
        QLineEdit *water = f.field(1, 0);
        f.type(water, "1");
        // Leaving the cell ends its first visit. The 1 typed so far becomes a step of its own that
        // the later Escape must not touch.
        QTest::keyClick(water, Qt::Key_Tab);
        f.type(water, "2");
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), QStringLiteral("9012"));
        QTest::keyClick(water, Qt::Key_Escape);
        QVERIFY(water->hasFocus());
        QCOMPARE(water->text(), QStringLiteral("901"));
        QCOMPARE(f.workbook().pendingValue(1, "waterTemp"), std::optional<QString>("901"));
        QCOMPARE(f.workbook().validity("waterTemp", 1), std::optional<bool>(false));
        // Two steps were made and one was taken back. Its redo is still available, which the redo
        // below relies on.
        QCOMPARE(f.home().history().index(), 1);
        // Nothing typed since: a second Escape leaves the earlier typing.
        QTest::keyClick(water, Qt::Key_Escape);
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), QStringLiteral("901"));
        f.home().redo();
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), QStringLiteral("9012"));
        // A tea name committed while the cell kept the keyboard is taken back with the rest.
        TeaCell *name = f.teaTable().cell(0, 1);
        f.type(name, "x");
        // Records "ax" although the cell keeps the focus. The y that follows makes a second piece
        // of the same visit, and Escape has to go back past both, to the name as it was when the
        // cell was entered.
        f.home().commitTyping();
        QTest::keyClicks(name, "y");
        QTest::keyClick(name, Qt::Key_Escape);
        QCOMPARE(name->text(), QStringLiteral("a"));
        QCOMPARE(f.workbook().teaText(0, TeaField::Name), QStringLiteral("a"));
        // The name is not merely shown as before: no changed tea may be left in the workbook
        // either.
        QVERIFY(f.workbook().modifiedTeas().isEmpty());
    }

    // Tab past the last cell stops only where the keyboard can do something, each place named,
    // and the grid shows the cell that has the keyboard.
    void everyTabStopIsNamedAndUseful() {
        TablesFixture f;
        f.importBytes(manyRows(3));
        QLineEdit *last = f.field(2, 7);
        last->setFocus(Qt::MouseFocusReason);
        QStringList unnamed;
        // Twelve steps from the last cell of the grid go through the controls around the tables.
        // The names missing are collected first and reported together, instead of stopping at the
        // first one.
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (focus->accessibleName().isEmpty())
                unnamed << focus->metaObject()->className() + QStringLiteral(" ") +
                               focus->objectName();
            if (auto *field = qobject_cast<CellField *>(focus);
                field && f.grid().isAncestorOf(field)) {
                // The field is mapped into the grid's own coordinates, since its position is
                // relative to its row. The whole rectangle has to be inside, so a cell cut off by
                // scrolling fails.
                const QRect shown(field->mapTo(&f.grid(), QPoint(0, 0)), field->size());
                QVERIFY2(f.grid().rect().contains(shown), qPrintable(field->accessibleName()));
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void gridFollowsTheWindowWidth() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        QCOMPARE(f.grid().content().width(), 1024);
        f.app.window().resize(1300, 700);
        // The new size reaches the inner widgets through layout events, so these are handled
        // before anything is measured.
        QCoreApplication::processEvents();
        QCOMPARE(f.grid().content().width(), 1300);
        QCOMPARE(f.grid().list().width(), 1300);
        // The scroll range is the part of the content that does not fit. If the grid grew without
        // its range being updated, the last columns could not be reached.
        QCOMPARE(f.grid().horizontalScrollController()->maximum(), 1300 - f.grid().width());
    }

    void secondImportShowsTheNewFileEverywhere() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        f.type(f.field(0, 0), "1");
        // The edit is still pending after the field is left, so the second import asks before it
        // throws the edit away. The test chooses to discard.
        f.field(0, 0)->clearFocus();
        f.importBytes(manyRows(3), "second.csv");
        f.clickAlertButton(QString::fromUtf8("放棄"));
        QCOMPARE(f.field(0, 0)->text(), QStringLiteral("90"));
        // The 1 typed in the old file had failed in this very cell. Neither its text nor its error
        // may show on the new file's first row.
        QCOMPARE(f.shownError(0, 0), QString());
        QCOMPARE(f.teaTable().cell(0, 1)->text(), QStringLiteral("a"));
        QCOMPARE(f.teaTable().list().rowCount(), 2);
        QCOMPARE(f.grid().list().rowCount(), 3);
    }

    // Tea table

    void teaCellsCommitByPosition() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        QCOMPARE(f.teaTable().cell(2, 0)->text(), QStringLiteral("-12"));
        QCOMPARE(f.teaTable().cell(1, 0)->width(), 50);
        QCOMPARE(f.teaTable().cell(1, 1)->width(), 120);
        // Watches the list of tea names, which has to hear of a name once for each commit that
        // changes it.
        QSignalSpy stored(&f.teaNames(), &TeaNameVm::changed);
        TeaCell *name = f.teaTable().cell(1, 1);
        f.type(name, "!");
        // A name is recorded as a whole when the cell is left, in contrast to the settings grid,
        // where each key is recorded.
        QVERIFY(f.workbook().modifiedTeas().isEmpty()); // nothing until it is left
        name->clearFocus();
        QCOMPARE(f.workbook().modifiedTeas().value(1).value("name"),
                 QString::fromUtf8("鐵觀音, 特級!"));
        QCOMPARE(f.workbook().teas()->at(1).name, QString::fromUtf8("鐵觀音, 特級!"));
        QCOMPARE(stored.count(), 1);
        // Leaving it again without a change records nothing.
        name->setFocus();
        name->clearFocus();
        // Losing the focus is what commits, so it must compare texts first; otherwise walking
        // through the table with Tab would count as editing.
        QCOMPARE(stored.count(), 1);
        // Typing the stored text back drops the edit, and the shared list takes it back too.
        f.type(name, QString());
        QTest::keyClick(name, Qt::Key_Backspace);
        name->clearFocus();
        // Going back to the stored name is itself a change for the list, which still held the
        // edited one, so it reports a second time.
        QCOMPARE(stored.count(), 2);
        QVERIFY(!f.workbook().modifiedTeas().contains(1));
        QCOMPARE(f.workbook().teas()->at(1).name, QString::fromUtf8("鐵觀音, 特級"));

        // An index commit records under "index" and does nothing else.
        TeaCell *index = f.teaTable().cell(0, 0);
        f.type(index, "0");
        QTest::keyClick(index, Qt::Key_Return);
        // The stored 5 with a 0 typed after it gives 50. The list of names is not told, as the
        // next line shows, because an index is not a name.
        QCOMPARE(f.workbook().modifiedTeas().value(0).value("index"), QStringLiteral("50"));
        QCOMPARE(stored.count(), 2);
        QCOMPARE(index->errorText(), std::nullopt);
        // Leaving without a change records nothing.
        TeaCell *untouched = f.teaTable().cell(2, 1);
        untouched->setFocus();
        untouched->clearFocus();
        QVERIFY(!f.workbook().modifiedTeas().contains(2));
    }

    void teaRowsSurviveGridKeystrokes() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        TeaCell *name = f.teaTable().cell(0, 1);
        name->end(false);
        // The cell has no focus, so the text changes in the widget only. This leaves typing that a
        // refresh of the tea table would wipe out.
        QTest::keyClicks(name, "typed"); // not committed
        f.type(f.field(0, 0), "9");
        // An edit in the settings grid notifies the whole workbook; the tea table must neither
        // replace its cells nor reset their text for that.
        QCOMPARE(f.teaTable().cell(0, 1), name);
        QCOMPARE(name->text(), QString::fromUtf8("烏龍typed"));
        f.importBytes(fixture("three-teas.csv"), "again.csv");
        f.clickAlertButton(QString::fromUtf8("放棄"));
        // A new file is a reason to reset: the same unrecorded typing has to be gone after the
        // import, even though the file is the same.
        QCOMPARE(f.teaTable().cell(0, 1)->text(), QString::fromUtf8("烏龍"));
    }

    // Edits reach the file or stay visibly pending.

    void teaCellTypedBackExportsWhatItShows_data() {
        // clang-format off
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("other");
        QTest::newRow("name") << 1 << "B";
        QTest::newRow("index") << 0 << "77";
        // clang-format on
    }
    void teaCellTypedBackExportsWhatItShows() {
        QFETCH(int, column);
        QFETCH(QString, other);
        TablesFixture f;
        // With 200 teas the table is long enough for the first row to lose its widgets when
        // scrolled, which the middle of this test needs.
        f.importBytes(manyTeas(200));
        // Taken before the first edit, as the bytes that the export has to give again once the
        // cell is back at its stored text.
        const QByteArray untouched = f.workbook().settingsFileText();
        TeaCell *cell = f.teaTable().cell(0, column);
        const QString stored = cell->text();
        f.clear(cell);
        f.type(cell, other);
        cell->clearFocus();
        QVERIFY(f.workbook().hasPendingEdits());
        f.clear(cell);
        // The stored text comes in as one commit of an input method, so this path is covered
        // together with plain keys.
        f.typeText(cell, stored);
        cell->clearFocus();
        // Back at the stored value: nothing is pending, and a recycled row shows it too. The two
        // steps stay in the history, so the window is modified until they are undone.
        QVERIFY(!f.workbook().hasPendingEdits());
        QVERIFY(f.app.window().isWindowModified());
        // Puts row 100 at the top, far enough for row 0 to be recycled. After scrolling back its
        // cell is filled from the workbook, which would show an edit left there by mistake.
        f.teaTable().list().verticalScrollBar()->setValue(100 * 60);
        QVERIFY(!f.teaTable().cell(0, column));
        f.teaTable().list().verticalScrollBar()->setValue(0);
        QCOMPARE(f.teaTable().cell(0, column)->text(), stored);
        const QString target = f.dir.filePath("out.csv");
        f.dialogs.saveAnswers.append(target);
        f.click("exportButton");
        // Compares bytes, so an export that wrote the other text or rewrote untouched parts of the
        // file is found.
        QCOMPARE(readTempFile(target), untouched);
    }

    void editorOfAnEarlierFileRecordsNothing() {
        TablesFixture f;
        f.importBytes(manyRows(20));
        // The row is brought into view first, since it has no editor to type into otherwise.
        f.grid().list().ensureRowVisible(15);
        f.clear(f.field(15, 0));
        f.type(f.field(15, 0), "95");
        // Exported, so nothing is pending and no prompt comes between; the field keeps focus.
        f.dialogs.saveAnswers.append(f.dir.filePath("out.csv"));
        f.click("exportButton");
        QVERIFY(!f.workbook().hasPendingEdits());
        QVERIFY(f.field(15, 0)->hasFocus());
        // The field for row 15 still has the focus while a file of two rows takes over. Losing the
        // focus now must not commit into a row that no longer exists, nor into another one.
        f.importBytes(manyRows(2), "small.csv");
        QCOMPARE(f.workbook().rows().size(), 2);
        QVERIFY(!f.workbook().hasPendingEdits());
        QVERIFY(f.workbook().isAllValid());
        // A stray commit would show up in one of these checks: a pending edit, a failing value or
        // a modified window.
        QVERIFY(!f.app.window().isWindowModified());
    }

    void teaIndexMustBeAWholeNumber_data() {
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::newRow("text") << "abc";
        QTest::newRow("fraction") << "3.5";
        QTest::newRow("empty") << "";
        // clang-format on
    }
    void teaIndexMustBeAWholeNumber() {
        // The empty case types nothing after the clear, so the cell is left empty, which is no
        // whole number either.
        QFETCH(QString, typed);
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        TeaCell *index = f.teaTable().cell(1, 0);
        f.clear(index);
        f.type(index, typed);
        index->clearFocus();
        QCOMPARE(f.workbook().validity("index", 1), std::optional<bool>(false));
        // A failing index is recorded with its text kept as typed, so the user can correct it. The
        // message is asked again after the language is switched and has to follow it, unlike the
        // range texts of the grid.
        QCOMPARE(index->errorText(), std::optional<QString>(QString::fromUtf8("須為整數")));
        f.click("translateToggle");
        QCOMPARE(index->errorText(), std::optional<QString>("Must be a whole number"));
        QCOMPARE(index->text(), typed);
        f.click("exportButton");
        QVERIFY(f.alert());
        QVERIFY(f.dialogs.saveRequests.isEmpty());
        f.clickAlertButton(QString::fromUtf8("確定"));
        f.clear(index);
        // Spaces around the number and hexadecimal digits are accepted: 0x0B is 11. The file gets
        // the plain number, as the last line of the test checks.
        f.type(index, " 0x0B ");
        index->clearFocus();
        QCOMPARE(f.workbook().validity("index", 1), std::optional<bool>(true));
        QCOMPARE(index->errorText(), std::nullopt);
        // The empty water temperature of row 0 would refuse the export by itself, so it is filled
        // before the index can be tested in the written file.
        f.type(f.field(0, 0), "90"); // the one stored value of the file that fails
        const QString target = f.dir.filePath("out.csv");
        f.dialogs.saveAnswers.append(target);
        f.click("exportButton");
        // The indexes stand in one line of the file. 5 and -12 are as they were, and the typed
        // text was turned into 11 between them.
        QVERIFY(readTempFile(target).contains("\r\n5,11,-12\r\n"));
    }

    // Finding the failures.

    void statusLineCountsAndNamesTheFirstFailure() {
        TablesFixture f;
        auto *status = f.find<StatusLine>("statusLine");
        QCOMPARE(status->text(), QString());
        f.importBytes(fixture("three-teas.csv")); // the empty water temperature of row 0
        QCOMPARE(status->text(),
                 QString::fromUtf8("1 個數值不符，第一個在第 5 列第 1 格（注水溫度）"));
        QVERIFY(f.find("nextFailing")->isEnabled());
        f.type(f.teaTable().cell(2, 0), "x");
        f.teaTable().cell(2, 0)->clearFocus();
        f.click("translateToggle");
        // The index typed last is named first, because the failures are ordered by their place in
        // the file: row 2 comes before row 5.
        QCOMPARE(status->text(),
                 QStringLiteral("2 values fail; the first is row 2, cell 3 (Index)"));
        // Moves the cursor to the end of the tea cell, so that Backspace removes the x. Filling
        // the empty temperature then leaves no failure, and the button that looks for one is
        // switched off.
        f.type(f.teaTable().cell(2, 0), QString());
        QTest::keyClick(f.teaTable().cell(2, 0), Qt::Key_Backspace);
        f.type(f.field(0, 0), "90");
        QCOMPARE(status->text(), QStringLiteral("All values pass"));
        QVERIFY(!f.find("nextFailing")->isEnabled());
        const QString target = f.dir.filePath("written.csv");
        f.dialogs.saveAnswers.append(target);
        f.click("exportButton");
        QCOMPARE(status->text(), "Exported to " + target);
        // The export message is temporary and the usual summary has to come back by itself. The
        // wait is two seconds longer than the message is shown, to allow for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("All values pass"),
                                  StatusLine::messageMilliseconds + 2000);
    }

    void f8ReachesFailingCellsFarBelowAndBack() {
        TablesFixture f;
        // The second failure is almost a hundred thousand rows away, where no widgets exist yet;
        // going there has to find it in the data, scroll to it and make its row.
        f.importBytes(manyRows(100000, {3, 99990}));
        f.field(0, 4)->setFocus();
        // Asks for the focused widget at each press, because the key before has moved the focus to
        // another cell.
        const auto press = [&](Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, modifiers);
        };
        press(Qt::NoModifier);
        QVERIFY(f.field(3, 0)->hasFocus());
        // The failing text is selected on arrival, so the next key replaces it instead of adding
        // to it.
        QCOMPARE(f.field(3, 0)->selectedText(), QStringLiteral("1"));
        press(Qt::NoModifier);
        QVERIFY(f.field(99990, 0)->hasFocus());
        const QRect shown = f.grid().list().rowWidget(99990)->geometry();
        QVERIFY(shown.top() >= 0 && shown.bottom() < f.grid().list().viewport()->height());
        press(Qt::NoModifier); // round to the first again
        QVERIFY(f.field(3, 0)->hasFocus());
        press(Qt::ShiftModifier); // and back round to the last
        QVERIFY(f.field(99990, 0)->hasFocus());
        press(Qt::ShiftModifier);
        QVERIFY(f.field(3, 0)->hasFocus());
        f.click("nextFailing");
        // The button searches on from the cell that had the focus, row 3, rather than starting
        // from the top again.
        QVERIFY(f.field(99990, 0)->hasFocus());
    }

    void arrowsAndPagesMoveBetweenRows() {
        TablesFixture f;
        f.importBytes(manyRows(100000));
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        };
        const auto focusedRow = [&f](int slot) {
            for (int row = 0; row < f.grid().list().rowCount(); ++row) {
                // The row widget is tested before field() is called, since most of the 100000 rows
                // have no editor to ask. The result is -1 if the focus is in another column or
                // outside the grid.
                if (f.grid().list().rowWidget(row) && f.field(row, slot)->hasFocus())
                    return row;
            }
            return -1;
        };
        f.field(0, 2)->setFocus();
        press(Qt::Key_Down);
        QCOMPARE(focusedRow(2), 1);
        // A cell reached by an arrow key has its text selected, as after Tab, so typing replaces
        // the value.
        QCOMPARE(f.field(1, 2)->selectedText(), QStringLiteral("300"));
        press(Qt::Key_Up);
        press(Qt::Key_Up); // the first row stays
        QCOMPARE(focusedRow(2), 0);
        // A page is one row less than fits in the view, so one row seen before stays visible: for
        // a height of 300 it is 240 / 60 = 4 rows.
        const int page = (f.grid().list().viewport()->height() - 60) / 60;
        press(Qt::Key_PageDown);
        QCOMPARE(focusedRow(2), page);
        press(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(focusedRow(2), 99999);
        const QRect shown = f.grid().list().rowWidget(99999)->geometry();
        QVERIFY(shown.top() >= 0 && shown.bottom() < f.grid().list().viewport()->height());
        press(Qt::Key_PageUp);
        // One page up from the last row, which also shows that the jump to the end moved the focus
        // and not only the scroll bar.
        QCOMPARE(focusedRow(2), 99999 - page);
        press(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(focusedRow(2), 0);
        // Tab from a row reached so moves on as ever, its text selected to be typed over.
        press(Qt::Key_Down);
        press(Qt::Key_Tab);
        QVERIFY(f.field(1, 3)->hasFocus());
        QCOMPARE(f.field(1, 3)->selectedText(), QStringLiteral("10"));
        // The tea table too; leaving a tea cell so commits it.
        TeaCell *name = f.teaTable().cell(0, 1);
        f.type(name, "!");
        press(Qt::Key_Down);
        QVERIFY(f.teaTable().cell(1, 1)->hasFocus());
        // The name was committed by moving away with the arrow key; a test of the focus alone
        // would not notice a lost edit.
        QCOMPARE(f.workbook().teaText(0, TeaField::Name), QStringLiteral("a!"));
    }

    // Each row's time budget is told in words to a screen reader and in its tooltip, in the
    // display language, follows each keystroke, and sits after the slots.
    void budgetGaugeSaysTheBudget_data() {
        // A row is given as the bytes of the file, with the words expected in both languages, and
        // then the English words once rest time 1 has been replaced.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        // With the rest time 1 typed as 1000.
        QTest::addColumn<QString>("typed");
        // clang-format off
        QTest::newRow("within") << QByteArray("90,120,300,10,20,30,40,x") << "用了 100 秒，共 120 秒" << "uses 100 of 120 s" << "uses 1090 of 120 s";
        QTest::newRow("over") << QByteArray("90,120,300,40,40,30,30,x") << "用了 140 秒，共 120 秒" << "uses 140 of 120 s" << "uses 1100 of 120 s";
        // Fractions are kept in the sum, and no needless decimals are shown: 0 + 1.5 + 0 + 0 is
        // 1.5, and then 1001.5.
        QTest::newRow("fractions") << QByteArray("90,90,300,0,1.5,0,0,x") << "用了 1.5 秒，共 90 秒" << "uses 1.5 of 90 s" << "uses 1001.5 of 90 s";
        // The soaking time is no number, so there is nothing to compare with. Typing a valid rest
        // time does not help, and the words stay the same.
        QTest::newRow("no number") << QByteArray("90,x,300,1,0,0,0,x") << "時間無法計算" << "the times cannot be added up" << "the times cannot be added up";
        // clang-format on
    }
    void budgetGaugeSaysTheBudget() {
        QFETCH(QByteArray, row);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        QFETCH(QString, typed);
        TablesFixture f;
        f.importBytes("h\r\n1\r\na\r\nt\r\n" + row + "\r\nf");
        BudgetGauge *gauge = f.grid().budgetGauge(0);
        QVERIFY(gauge);
        QAccessibleInterface *said = QAccessible::queryAccessibleInterface(gauge);
        QCOMPARE(said->text(QAccessible::Description), zh);
        QCOMPARE(said->text(QAccessible::Name), QString::fromUtf8("時間預算"));
        QCOMPARE(gauge->toolTip(), zh);
        // Walking the grid's table, a screen reader hears it in the soaking time and the four
        // times, each of which it adds up, and in no other cell.
        QAccessibleTableInterface *table =
            QAccessible::queryAccessibleInterface(&f.grid())->tableInterface();
        // Collects the columns whose field mentions the budget. The end of the description is
        // compared, because an error of the cell may stand in front of it.
        const auto cellsSaying = [&](const QString &budget) {
            QList<int> columns;
            for (int column = 0; column < table->columnCount(); ++column) {
                QAccessibleInterface *cell = table->cellAt(0, column);
                QAccessibleInterface *field = cell ? cell->child(0) : nullptr;
                if (field && field->text(QAccessible::Description).endsWith(budget))
                    columns << column;
            }
            return columns;
        };
        // The soaking time and the four times. The water temperature, the total water and the
        // species have no part in the budget.
        const QList<int> times = {1, 3, 4, 5, 6};
        QCOMPARE(cellsSaying(zh), times);
        f.click("translateToggle");
        QCOMPARE(said->text(QAccessible::Description), en);
        QCOMPARE(gauge->toolTip(), en);
        QCOMPARE(cellsSaying(en), times);
        // Keystrokes in a time field; the other times' fields follow.
        f.clear(f.field(0, 3));
        // The field has the focus from being cleared, and the keys arrive one by one. The gauge
        // and the other four cells are to show the last state without being touched themselves.
        QTest::keyClicks(f.field(0, 3), "1000");
        QCOMPARE(said->text(QAccessible::Description), typed);
        QCOMPARE(cellsSaying(typed), times);
        // After the eighth slot, which keeps its place.
        const QRect lastSlot = f.grid().editor(0, 7)->geometry();
        // Seven slots of 100 stand before it, so the gauge has taken no room from the slots.
        QCOMPARE(lastSlot.left(), 700);
        QVERIFY(gauge->geometry().left() > lastSlot.right());
    }

    void assistiveTechnologyFindsNamedButtonsAndFields() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        // Goes through the whole accessibility tree from the window down, as a screen reader can.
        // Buttons are collected by name, and text fields by name with their description, which
        // works because each cell's name contains its row and column.
        const auto walk = [&f] {
            QStringList buttons;
            QHash<QString, QString> fields;
            // The lambda calls itself, so it needs a std::function with a name. A child may be
            // null and is passed over.
            std::function<void(QAccessibleInterface *)> visit = [&](QAccessibleInterface *node) {
                if (!node)
                    return;
                if (node->role() == QAccessible::Button)
                    buttons << node->text(QAccessible::Name);
                if (node->role() == QAccessible::EditableText)
                    fields.insert(node->text(QAccessible::Name),
                                  node->text(QAccessible::Description));
                for (int i = 0; i < node->childCount(); ++i)
                    visit(node->child(i));
            };
            visit(QAccessible::queryAccessibleInterface(&f.app.window()));
            return std::make_pair(buttons, fields);
        };
        // The tree is walked again after the language switch, since these are copies of the names
        // and do not follow it.
        auto [buttons, fields] = walk();
        for (const char *name : {"匯入", "匯出", "切換語言"})
            QVERIFY2(buttons.contains(QString::fromUtf8(name)), name);
        // The empty water temperature of the first settings row fails.
        QCOMPARE(fields.value(QString::fromUtf8("第 5 列第 1 格，注水溫度")),
                 QString::fromUtf8("溫度：80~99度"));
        QVERIFY(fields.contains(QString::fromUtf8("第 2 列第 1 格，順序")));
        f.click("translateToggle");
        std::tie(buttons, fields) = walk();
        for (const char *name : {"Import", "Export", "Switch language"})
            QVERIFY2(buttons.contains(QString::fromUtf8(name)), name);
        QVERIFY(fields.contains(QStringLiteral("Row 5, cell 2, Soaking time")));
        QVERIFY(fields.contains(QStringLiteral("Row 3, cell 2, Name")));
    }

    void pastingABlockFillsTheCellsAroundAsOneStep() {
        TablesFixture f;
        f.importBytes(manyRows(2));
        // A block of three rows and three columns. It starts at rest time 2, column 5, so its
        // columns fit exactly, but the workbook has two rows and the third line falls outside.
        QGuiApplication::clipboard()->setText("11\t12\t13\r\n21\t22\t23\r\n31\t32\t33\r\n");
        QLineEdit *restTime2 = f.field(0, 5);
        restTime2->setFocus();
        QTest::keyClick(restTime2, Qt::Key_V, Qt::ControlModifier);
        // Rest time 2, stirring time 2 and the species of rows 0 and 1; the rest falls outside.
        QCOMPARE(f.field(0, 5)->text(), QStringLiteral("11"));
        QCOMPARE(f.field(0, 6)->text(), QStringLiteral("12"));
        QCOMPARE(f.field(0, 7)->text(), QStringLiteral("13"));
        QCOMPARE(f.field(1, 6)->text(), QStringLiteral("22"));
        QCOMPARE(f.workbook().pendingValue(1, "teaSpecies"), std::optional<QString>("23"));
        // Checked as typed: the row's times, 10 + 10 + 11 + 12, fit its soaking time of 100.
        QCOMPARE(f.workbook().validity("restTime2", 0), std::optional<bool>(true));
        // The three values left over are counted in a message, so the user learns that not
        // everything was pasted.
        QCOMPARE(f.find<StatusLine>("statusLine")->text(),
                 QString::fromUtf8("有 3 個貼上的值超出表格，已略過"));
        // Six cells changed, yet there is one step in the history, and the undo below takes all of
        // them back together.
        QCOMPARE(f.home().history().count(), 1);
        f.field(0, 5)->clearFocus();
        f.home().undo();
        QCOMPARE(f.field(0, 6)->text(), QStringLiteral("10"));
        QCOMPARE(f.field(1, 7)->text(), QStringLiteral("1"));
        QVERIFY(!f.workbook().hasPendingEdits());
        // One line pastes into the field as ever.
        QGuiApplication::clipboard()->setText("7");
        f.field(1, 1)->setFocus();
        f.field(1, 1)->selectAll();
        QTest::keyClick(f.field(1, 1), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.field(1, 1)->text(), QStringLiteral("7"));
    }

    // The cell's menu, opened by the Menu key, sorts every row by the cell's column, or the
    // rows selected, which stay selected; each sort is one step. It also opens the filter.
    void cellsMenuSortsRows() {
        TablesFixture f;
        f.importBytes(manyRows(5));
        // The species column holds the old row numbers, so the five texts in a row tell the order
        // of the rows after each sort.
        const auto species = [&f] {
            QStringList texts;
            for (int row = 0; row < 5; ++row)
                texts << f.workbook().settingsText(row, SettingsField::TeaSpecies);
            return texts.join(u' ');
        };
        const auto sortFromMenu = [](QLineEdit *cell, const QString &label) {
            // An open menu runs its own event loop and holds up the code that opened it. The timer
            // is set beforehand and fires inside that loop, where it can find the menu, choose an
            // item and close it.
            QTimer::singleShot(0, cell, [label] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                const QList<QAction *> items = menu->actions();
                const auto sort = std::find_if(items.begin(), items.end(), [&](QAction *item) {
                    // The start of the text is compared, so whatever an item shows after its label
                    // does not matter.
                    return item->text().startsWith(label);
                });
                QVERIFY2(sort != items.end(), qPrintable(label));
                (*sort)->trigger();
                menu->close();
            });
            // As the Menu key asks for it.
            cell->setFocus(Qt::OtherFocusReason);
            // A request by keyboard has no mouse position, so the middle of the cell is given.
            QContextMenuEvent request(QContextMenuEvent::Keyboard, cell->rect().center(),
                                      cell->mapToGlobal(cell->rect().center()));
            QCoreApplication::sendEvent(cell, &request);
            QCoreApplication::processEvents();
        };
        sortFromMenu(f.field(0, 7), TranslateExtension::sortDescending().zh);
        QCOMPARE(species(), QStringLiteral("4 3 2 1 0"));
        QCOMPARE(f.workbook().undoLabel()->en, QStringLiteral("Sort 5 rows"));
        // Rows 1 to 3 now hold 3 2 1. Sorting upwards is to turn these into 1 2 3 and leave the 4
        // above and the 0 below in place.
        f.grid().setSelection(RowSelection{1, 3});
        sortFromMenu(f.field(2, 7), TranslateExtension::sortAscending().zh);
        QCOMPARE(species(), QStringLiteral("4 1 2 3 0"));
        QCOMPARE(f.grid().selection(), std::optional<RowSelection>(RowSelection{1, 3}));
        f.home().undo();
        // The undo takes back the second sort alone, so the two sorts were two steps.
        QCOMPARE(species(), QStringLiteral("4 3 2 1 0"));
        // The same menu starts the filter from the cell's column and text.
        sortFromMenu(f.field(1, 7), TranslateExtension::filterBarLabel().zh);
        QCoreApplication::processEvents();
        QVERIFY(f.home().filterBar().isVisible());
        QCOMPARE(f.app.window().focusWidget(), f.home().filterBar().valueField());
        QCOMPARE(f.home().filterBar().filter().column, SettingsField::TeaSpecies);
        // Row 1 holds the species 3 after the first sort, and the filter starts with that text. It
        // is applied only on Return, which leaves the one row that matches.
        QCOMPARE(f.home().filterBar().filter().value, QStringLiteral("3"));
        QTest::keyClick(f.home().filterBar().valueField(), Qt::Key_Return);
        QCOMPARE(f.grid().shownRows(), std::optional(std::vector<int>{1}));
    }

    // The filter bar shows the rows that matter; editing, F8, row keys and undo work inside
    // it; a row that stops matching stays until it is applied again; Escape shows every row
    // with the cell being typed in kept.
    void filterBarShowsTheRowsThatMatter() {
        TablesFixture f;
        f.importBytes(manyRows(10, {2, 5, 7}));
        // Gives the shown rows by their numbers in the workbook. Without a filter the list is
        // absent and the result is an empty string.
        const auto shown = [&f] {
            QStringList rows;
            for (const int row : f.grid().shownRows().value_or(std::vector<int>()))
                rows << QString::number(row);
            return rows.join(u' ');
        };
        f.field(0, 0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(f.field(0, 0), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        FilterBar &bar = f.home().filterBar();
        QVERIFY(bar.isVisible());
        // Return applies the filter as the bar opens it, which without further choice shows the
        // rows with a failing value.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shown(), QStringLiteral("2 5 7"));
        QVERIFY2(f.home().statusLine().text().contains(QString::fromUtf8("顯示 3 列，共 10 列")),
                 qPrintable(f.home().statusLine().text()));
        // A screen reader still hears the rows as the file counts them.
        QAccessibleTableInterface *table =
            QAccessible::queryAccessibleInterface(&f.grid())->tableInterface();
        // The table keeps the size of the workbook, so a row keeps its number for a screen reader
        // whether or not a filter is on.
        QCOMPARE(table->rowCount(), 10);
        QAccessibleInterface *cell = table->cellAt(5, 0);
        QVERIFY(cell);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 5);
        // Its row's header and description name the row of the file, as Ctrl+G counts.
        const QList<QAccessibleInterface *> header = cell->tableCellInterface()->rowHeaderCells();
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.first()->text(QAccessible::Name), QString::fromUtf8("第 10 列"));
        QCOMPARE(table->rowDescription(5), QString::fromUtf8("第 10 列"));
        // A row the filter hides has no widgets, but a screen reader asking for its cell gets
        // one that says so (Qt's bridge uses the answer unchecked).
        QAccessibleInterface *hidden = table->cellAt(3, 0);
        QVERIFY(hidden && hidden->state().invisible && !hidden->object());
        QCOMPARE(hidden->tableCellInterface()->rowIndex(), 3);
        // Children count by shown rows, cells by workbook rows. Row 5 is the second of the shown
        // rows 2, 5 and 7, so its first cell comes after the eight cells of row 2 and has index 8.
        QCOMPARE(QAccessible::queryAccessibleInterface(&f.grid())->indexOfChild(cell), 8);
        // F8 goes among the rows shown; a row mended stays shown until the filter is applied.
        f.home().goToFailing(true);
        // The keyboard was in row 0, which the filter hides; the search goes to the first failing
        // row shown.
        QCOMPARE(f.grid().focusedCell()->first, 2);
        f.clear(f.field(2, 0));
        QTest::keyClicks(f.field(2, 0), "90");
        QCOMPARE(shown(), QStringLiteral("2 5 7"));
        // Row 3 lies between two shown rows and still has no widgets, so the edit did not quietly
        // rebuild the whole list.
        QVERIFY(!f.grid().editor(3, 0));
        // A row duplicated inside the filter is shown too; undo takes it back.
        QTest::keyClick(f.field(2, 0), Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
        // The copy goes in at 3 and pushes the later rows down by one, so 5 and 7 are now 6 and 8.
        // The filter has to shift its list with the rows, and back again on undo.
        QCOMPARE(shown(), QStringLiteral("2 3 6 8"));
        f.home().undo();
        QCOMPARE(shown(), QStringLiteral("2 5 7"));
        bar.open();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Row 2 was mended above and no longer matches, so applying the filter a second time drops
        // it.
        QCOMPARE(shown(), QStringLiteral("5 7"));
        // A column between two values, from the cell's own value.
        f.field(5, 7)->setFocus(Qt::MouseFocusReason);
        bar.openFor(SettingsField::TeaSpecies, QStringLiteral("4"));
        // Picks the kind that compares with two values. Both ends belong to it: from 4 up to 6
        // gives rows 4, 5 and 6.
        bar.kindChoice()->setCurrentIndex(4);
        bar.upToField()->setText(QStringLiteral("6"));
        QTest::keyClick(bar.upToField(), Qt::Key_Return);
        QCOMPARE(shown(), QStringLiteral("4 5 6"));
        // Escape in the bar shows every row; the cell that had the keyboard keeps it.
        f.field(6, 3)->setFocus(Qt::MouseFocusReason);
        f.home().openFilter();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!bar.isVisible());
        QVERIFY(!f.grid().shownRows());
        // The widget of row 6 has to survive the change from three shown rows to ten, or the focus
        // would have nowhere to return to.
        QCOMPARE(f.grid().focusedCell(),
                 std::optional(std::make_pair(6, SettingsField::RestTime1)));
        QVERIFY(!f.home().statusLine().text().contains(QString::fromUtf8("顯示")));
    }

    // Every way of pasting a block takes the one path: the cells around fill, as one step.
    void everyPasteRouteFillsTheBlock_data() {
        // The route says how the block comes in. The tea table runs two of them, the grid all
        // four.
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("teaTable");
        // clang-format off
        QTest::newRow("key, grid") << "key" << false;
        QTest::newRow("menu, grid") << "menu" << false;
        QTest::newRow("drop, grid") << "drop" << false;
        QTest::newRow("middle button, grid") << "middle" << false;
        QTest::newRow("key, teas") << "key" << true;
        QTest::newRow("menu, teas") << "menu" << true;
        // clang-format on
    }

    void everyPasteRouteFillsTheBlock() {
        QFETCH(QString, route);
        QFETCH(bool, teaTable);
        TablesFixture f;
        f.importBytes(manyRows(3));
        // Two lines of two values, chosen so that the settings pass their ranges: 81 and 83 as
        // temperatures, 182 and 184 as soaking times.
        const QString block = teaTable ? "7\tg\n8\th\n" : "81\t182\n83\t184\n";
        QLineEdit *target = teaTable ? f.teaTable().cell(0, 0) : f.field(0, 0);
        target->setFocus(Qt::MouseFocusReason);
        // The selection makes the routes comparable: a plain paste would replace it, whereas a
        // block has to be spread over the cells.
        target->selectAll();
        if (route == "key") {
            QGuiApplication::clipboard()->setText(block);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else if (route == "menu") {
            QGuiApplication::clipboard()->setText(block);
            // Runs inside the menu's own event loop, which blocks the code that opened it. Finding
            // the other standard item as well shows that this is the full edit menu and not one
            // with a paste item only.
            QTimer::singleShot(0, target, [] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                const QList<QAction *> items = menu->actions();
                const auto paste = std::find_if(items.begin(), items.end(), [](QAction *item) {
                    return item->text() == QString::fromUtf8("貼上(&P)");
                });
                QVERIFY(paste != items.end());
                QVERIFY(std::any_of(items.begin(), items.end(), [](QAction *item) {
                    return item->text() == QString::fromUtf8("全選(&A)");
                }));
                (*paste)->trigger();
                menu->close();
            });
            QContextMenuEvent request(QContextMenuEvent::Mouse, target->rect().center(),
                                      target->mapToGlobal(target->rect().center()));
            QCoreApplication::sendEvent(target, &request);
        } else if (route == "drop") {
            QMimeData mime;
            mime.setText(block);
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            // A drag has to be accepted on entering before a drop may follow, so this is checked
            // before the drop is sent.
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &dropped);
        } else {
            // The selection that the middle button pastes exists on some platforms only, so the
            // case is skipped elsewhere rather than failed.
            if (!QGuiApplication::clipboard()->supportsSelection())
                QSKIP("the platform has no selection to paste with the middle button");
            QGuiApplication::clipboard()->setText(block, QClipboard::Selection);
            QTest::mouseClick(target, Qt::MiddleButton, {}, target->rect().center());
        }
        QCoreApplication::processEvents();
        if (teaTable) {
            QCOMPARE(f.workbook().teaText(0, TeaField::Index), QStringLiteral("7"));
            QCOMPARE(f.workbook().teaText(0, TeaField::Name), QStringLiteral("g"));
            QCOMPARE(f.workbook().teaText(1, TeaField::Name), QStringLiteral("h"));
            // The new name must also reach the shared list of teas, as it does when it is typed.
            QCOMPARE(f.workbook().teas()->at(1).name, QStringLiteral("h"));
        } else {
            QCOMPARE(f.field(0, 0)->text(), QStringLiteral("81"));
            QCOMPARE(f.workbook().pendingValue(0, "soakingTime"), std::optional<QString>("182"));
            QCOMPARE(f.workbook().pendingValue(1, "waterTemp"), std::optional<QString>("83"));
            QCOMPARE(f.workbook().pendingValue(1, "soakingTime"), std::optional<QString>("184"));
        }
        // Four cells were filled by one step, and one undo leaves no edit behind, whichever route
        // was taken.
        QCOMPARE(f.home().history().count(), 1);
        f.home().undo();
        QVERIFY(!f.workbook().hasPendingEdits());
    }

    // A prompt that closes gives the focus back; Enter in a tea cell keeps it there.
    void focusComesBackWherePromptsClose_data() {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("discard prompt, Cancel") << "cancel";
        QTest::newRow("discard prompt, Escape") << "escape";
        QTest::newRow("close prompt, Escape") << "close";
        QTest::newRow("refusal alert, Escape") << "refused";
        QTest::newRow("Enter in a tea cell") << "tea enter";
        // clang-format on
    }

    void focusComesBackWherePromptsClose() {
        QFETCH(QString, how);
        TablesFixture f;
        f.importBytes(manyRows(5));
        // Tea 1 is the last of the two teas, so Enter has no row to go down to and the focus is
        // expected to stay in the cell.
        QLineEdit *focused = how == "tea enter" ? f.teaTable().cell(1, 1) : f.field(2, 1);
        focused->setFocus(Qt::MouseFocusReason);
        if (how == "tea enter") {
            QTest::keyClicks(focused, "x");
            QTest::keyClick(focused, Qt::Key_Return);
            QCOMPARE(f.workbook().teaText(1, TeaField::Name), QStringLiteral("bx"));
        } else {
            // The edit is what brings up the prompts: with nothing changed, opening a file or
            // closing the window would not ask.
            QTest::keyClicks(focused, how == "refused" ? "0000" : "5");
            if (how == "close")
                f.app.window().close();
            else if (how == "refused")
                f.click("exportButton");
            else
                QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
            QVERIFY(f.alert());
            if (how == "cancel")
                f.clickAlertButton(QString::fromUtf8("取消"));
            else
                QTest::keyClick(f.alert(), Qt::Key_Escape);
            QVERIFY(!f.alert());
        }
        // Compares the widget itself: the keyboard has to return to the very field that had it
        // before the prompt opened.
        QCOMPARE(QApplication::focusWidget(), focused);
        // Typing goes on where it was.
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QVERIFY(focused->text().endsWith(u'1'));
    }

    // The row keys of the grid and the tea table, each one step of the history.
    void rowKeysChangeTheRowsAsOneStep_data() {
        QTest::addColumn<bool>("teas");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("column");
        // clang-format off
        QTest::newRow("insert above") << false << QKeySequence(Qt::CTRL | Qt::Key_Plus) << 5 << QStringList{"0", "", "1", "2", "3"};
        QTest::newRow("insert, Ctrl+Shift+=") << false << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal) << 5 << QStringList{"0", "", "1", "2", "3"};
        QTest::newRow("delete") << false << QKeySequence(Qt::CTRL | Qt::Key_Minus) << 3 << QStringList{"0", "2", "3"};
        // The copy has the same species as its origin, so this column cannot tell which of the two
        // is new; a separate test looks at that.
        QTest::newRow("duplicate below") << false << QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Down) << 5 << QStringList{"0", "1", "1", "2", "3"};
        QTest::newRow("move up") << false << QKeySequence(Qt::ALT | Qt::Key_Up) << 4 << QStringList{"1", "0", "2", "3"};
        QTest::newRow("move down") << false << QKeySequence(Qt::ALT | Qt::Key_Down) << 4 << QStringList{"0", "2", "1", "3"};
        // A new tea comes with an index, 3 beside the existing 1 and 2, so the file stays valid
        // without any typing.
        QTest::newRow("tea insert above") << true << QKeySequence(Qt::CTRL | Qt::Key_Plus) << 3 << QStringList{"1", "3", "2"};
        QTest::newRow("tea delete") << true << QKeySequence(Qt::CTRL | Qt::Key_Minus) << 1 << QStringList{"1"};
        QTest::newRow("tea duplicate") << true << QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Down) << 3 << QStringList{"1", "2", "2"};
        QTest::newRow("tea move up") << true << QKeySequence(Qt::ALT | Qt::Key_Up) << 2 << QStringList{"2", "1"};
        // clang-format on
    }

    void rowKeysChangeTheRowsAsOneStep() {
        QFETCH(bool, teas);
        QFETCH(QKeySequence, key);
        QFETCH(int, count);
        QFETCH(QStringList, column);
        TablesFixture f;
        f.importBytes(manyRows(4));
        // The bytes before the change are what one undo has to restore exactly.
        const QByteArray before = f.workbook().exportText();
        QLineEdit *cell = teas ? f.teaTable().cell(1, 0) : f.field(1, 7);
        cell->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(cell, Qt::Key(key[0].key()), key[0].keyboardModifiers());
        const auto shown = [&f, teas](int row) {
            return teas ? f.workbook().teaText(row, TeaField::Index)
                        : f.workbook().settingsText(row, SettingsField::TeaSpecies);
        };
        QCOMPARE(teas ? f.workbook().teaCount() : int(f.workbook().rows().size()), count);
        // The expected column has as many entries as count says. The count was compared just
        // before, so reading by position stays within both.
        for (int row = 0; row < count; ++row)
            QCOMPARE(shown(row), column.at(row));
        QCOMPARE(f.home().history().count(), 1);
        QVERIFY(f.app.window().isWindowModified());
        // The keyboard stays in the table, on the row the change is about.
        QVERIFY(QApplication::focusWidget());
        // The two tables are different classes, so one side is cast to QWidget to give the choice
        // a common type.
        QVERIFY((teas ? static_cast<QWidget *>(&f.teaTable()) : &f.grid())
                    ->isAncestorOf(QApplication::focusWidget()));
        // What the widgets show is what the workbook holds.
        for (int row = 0; row < count; ++row) {
            // Asks for each cell anew, since inserting, deleting or moving rows can hand a widget
            // to another row.
            QLineEdit *shownCell = teas ? f.teaTable().cell(row, 0) : f.field(row, 7);
            QCOMPARE(shownCell->text(), shown(row));
        }
        f.home().undo();
        QCOMPARE(f.workbook().exportText(), before);
        QVERIFY(!f.app.window().isWindowModified());
    }

    // Duplicating below or above, each with a second key that window managers leave alone: the
    // copy is the new row and has the keyboard; the shortcut list and the menu name both keys.
    void duplicateKeysMarkTheCopy_data() {
        QTest::addColumn<bool>("teas");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("copy");
        // Builds the key with Shift and Alt, and Ctrl for the second form, so the tables below
        // differ in the arrow and in Ctrl only.
        const auto keys = [](Qt::Key arrow, bool ctrl) {
            return QKeySequence(QKeyCombination((ctrl ? Qt::ControlModifier : Qt::NoModifier) |
                                                    Qt::ShiftModifier | Qt::AltModifier,
                                                arrow));
        };
        for (const bool teas : {false, true}) {
            const char *table = teas ? "tea" : "row";
            // Started from row 1, a copy below is row 2 and a copy above is row 1. The contents
            // are equal in both cases, so the expected number is what tells them apart.
            QTest::addRow("%s below", table) << teas << keys(Qt::Key_Down, false) << 2;
            QTest::addRow("%s below, with Ctrl", table) << teas << keys(Qt::Key_Down, true) << 2;
            QTest::addRow("%s above", table) << teas << keys(Qt::Key_Up, false) << 1;
            QTest::addRow("%s above, with Ctrl", table) << teas << keys(Qt::Key_Up, true) << 1;
        }
    }
    void duplicateKeysMarkTheCopy() {
        QFETCH(bool, teas);
        QFETCH(QKeySequence, key);
        QFETCH(int, copy);
        TablesFixture f;
        f.importBytes(manyRows(4));
        QLineEdit *cell = teas ? f.teaTable().cell(1, 0) : f.field(1, 7);
        cell->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(cell, Qt::Key(key[0].key()), key[0].keyboardModifiers());
        QCOMPARE(teas ? f.workbook().teaCount() : int(f.workbook().rows().size()), teas ? 3 : 5);
        for (const int position : {1, 2}) {
            // Of the two equal rows exactly one may count as new. If both or the wrong one were
            // marked, the user would be shown a change to the original.
            QCOMPARE(teas ? f.workbook().isNewTea(position) : f.workbook().isNewRow(position),
                     position == copy);
        }
        QCOMPARE(teas ? f.teaTable().focusedCell()->first : f.grid().focusedCell()->first, copy);

        const QString keyText = key.toString(QKeySequence::NativeText);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(f.alert());
        QVERIFY2(f.alert()->content().contains(keyText), qPrintable(f.alert()->content()));
        f.clickAlertButton(QString::fromUtf8("確定"));
        QString shownInMenu;
        QWidget *target = QApplication::focusWidget();
        // The menu blocks while it is open, so its texts are gathered from a timer that fires
        // inside it; they are compared after it has closed.
        QTimer::singleShot(0, target, [&shownInMenu] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *item : menu->actions())
                shownInMenu += item->text() + u'\n';
            menu->close();
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, target->rect().center(),
                                  target->mapToGlobal(target->rect().center()));
        QCoreApplication::sendEvent(target, &request);
        QVERIFY2(shownInMenu.contains(keyText), qPrintable(shownInMenu));
    }

    void selectedRowsAreCopiedFilledAndPastedAsRows() {
        TablesFixture f;
        f.importBytes(manyRows(4));
        QLineEdit *cell = f.field(0, 7);
        cell->setFocus(Qt::MouseFocusReason);
        // Shift+Space selects the row of the cell, and Shift+Down extends the selection by one,
        // which gives rows 0 and 1.
        QTest::keyClick(cell, Qt::Key_Space, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(f.grid().selection()->count(), 2);
        // Shift and a click reach further, as in a spreadsheet.
        QTest::mouseClick(f.field(3, 2), Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(f.field(3, 2)->hasFocus());
        QVERIFY(f.grid().selection());
        QCOMPARE(f.grid().selection()->count(), 4);
        // The status line counts them.
        QVERIFY2(f.home().statusLine().text().contains(QString::fromUtf8("已選取 4 列")),
                 qPrintable(f.home().statusLine().text()));
        // The selection is measured from where it began, row 0, so a click in row 1 shortens it
        // from four rows to two.
        QTest::mouseClick(f.field(1, 2), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(f.grid().selection()->count(), 2);
        // Marked beside the slots and to a screen reader.
        QVERIFY(f.field(1, 0)->accessibleName().endsWith(QString::fromUtf8("已選取")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        // The text form separates cells with tabs and ends each row with a line break, for
        // spreadsheets. The CSV form has CRLF between rows and none at the end.
        QCOMPARE(copied->text(), QStringLiteral("90\t100\t300\t10\t10\t10\t10\t0\n"
                                                "90\t100\t300\t10\t10\t10\t10\t1\n"));
        QCOMPARE(copied->data("text/csv"),
                 QByteArray("90,100,300,10,10,10,10,0\r\n90,100,300,10,10,10,10,1"));
        // Fill down: the first selected row's value into the others.
        f.grid().setSelection(RowSelection{0, 3});
        // Row 0 gives its species to rows 1 to 3. The label counts the three rows filled and not
        // the four selected.
        f.grid().perform(RowAction::FillDown, 0, SettingsField::TeaSpecies);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(f.workbook().settingsText(row, SettingsField::TeaSpecies),
                     QStringLiteral("0"));
        // One step, named for the Undo item.
        QCOMPARE(f.home().history().count(), 1);
        QCOMPARE(f.workbook().undoLabel()->en, QStringLiteral("Fill down 3 rows"));
        QCOMPARE(f.workbook().undoLabel()->zh, QString::fromUtf8("向下填滿 3 列"));
        f.home().undo();
        QCOMPARE(f.workbook().redoLabel()->en, QStringLiteral("Fill down 3 rows"));
        // The copied rows come back as new rows above the one given.
        f.grid().setSelection(std::nullopt);
        // The two copied rows go in above row 3 and take the numbers 3 and 4, so the old row 3 is
        // now row 5. The clipboard still holds them, as filling down did not use it.
        f.grid().perform(RowAction::InsertCopiedAbove, 3, SettingsField::WaterTemp);
        QCOMPARE(f.workbook().rows().size(), 6);
        QCOMPARE(f.workbook().settingsText(3, SettingsField::TeaSpecies), QStringLiteral("0"));
        QCOMPARE(f.workbook().settingsText(4, SettingsField::TeaSpecies), QStringLiteral("1"));
        QCOMPARE(f.workbook().settingsText(5, SettingsField::TeaSpecies), QStringLiteral("3"));
        QVERIFY(f.workbook().isAllValid());
        // Cut is one step: the rows go to the clipboard and out of the grid.
        f.grid().setSelection(RowSelection{3, 4});
        f.grid().perform(RowAction::CutRows, 3, SettingsField::WaterTemp);
        // Six rows less the two cut leaves four. A single undo brings both back.
        QCOMPARE(f.workbook().rows().size(), 4);
        f.home().undo();
        QCOMPARE(f.workbook().rows().size(), 6);
        // Rows from elsewhere are checked as they come in, and show what fails.
        auto *failing = new QMimeData();
        failing->setData("text/csv", "1,100,300,10,10,10,10,x\r\n90,5,300,10,10,10,10,y");
        QGuiApplication::clipboard()->setMimeData(failing);
        f.grid().perform(RowAction::InsertCopiedAbove, 0, SettingsField::WaterTemp);
        QCOMPARE(f.shownError(0, 0), QString::fromUtf8("溫度：80~99度"));
        QCOMPARE(f.shownError(1, 3), QString::fromUtf8("不可超過浸泡時間"));
        // The first pasted row fails in its water temperature. The second has 40 seconds of times
        // against a soaking time of 5, so its four times fail: 1 + 4 = 5.
        QCOMPARE(f.workbook().failingCount(), 5);
    }

    void deletingTheLastTeaIsRefusedWithAWord() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        // Selects all three teas. The request is refused as a whole instead of deleting two and
        // keeping one, and it leaves no step in the history.
        f.teaTable().setSelection(RowSelection{0, 2});
        f.teaTable().perform(RowAction::Delete, 0, TeaField::Index);
        QCOMPARE(f.workbook().teaCount(), 3);
        QCOMPARE(f.find<StatusLine>("statusLine")->text(),
                 QString::fromUtf8("至少要保留一種茶：設定檔的第 2 列需要至少一個整數順序。"));
        QCOMPARE(f.home().history().count(), 0);
    }

    // Undo and redo.

    void undoAndRedoAcrossCellsAndTeasWithAnExportBetween() {
        TablesFixture f;
        f.importBytes(manyRows(10));
        QWidget &window = f.app.window();
        const auto press = [&](QKeySequence::StandardKey key) {
            const QKeySequence keys(key);
            // Between steps the tests clear the focus, so there may be no focused widget; the
            // window then gets the key and its shortcuts still work.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                            Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
        };
        // Three steps: the keystrokes in one cell are one of them.
        f.clear(f.field(2, 0));
        f.type(f.field(2, 0), "85");
        f.field(2, 0)->clearFocus();
        TeaCell *name = f.teaTable().cell(0, 1);
        f.clear(name);
        f.type(name, "X");
        name->clearFocus();
        f.clear(f.field(3, 0));
        f.type(f.field(3, 0), "95");
        f.field(3, 0)->clearFocus();
        // Clearing and typing "85" are three keystrokes in one visit of the cell, and they count
        // as one step. The tea name and the second temperature make the other two.
        QCOMPARE(f.home().history().count(), 3);
        const QString target = f.dir.filePath("out.csv");
        f.dialogs.saveAnswers.append(target);
        f.click("exportButton");
        QVERIFY(!f.workbook().hasPendingEdits());

        // Undoing after the export makes the edit pending again, in view and focused.
        press(QKeySequence::Undo);
        QCOMPARE(f.field(3, 0)->text(), QStringLiteral("90"));
        QVERIFY(f.field(3, 0)->hasFocus());
        // After the export the file holds 95, so the 90 brought back by the undo differs from it
        // and is an edit, although it is the value first imported.
        QCOMPARE(f.workbook().pendingValue(3, "waterTemp"), std::optional<QString>("90"));
        f.field(3, 0)->clearFocus();
        press(QKeySequence::Undo);
        // The undo goes on in the other table: the history is shared by settings and teas and runs
        // in the order of the edits.
        QCOMPARE(f.teaTable().cell(0, 1)->text(), QStringLiteral("a"));
        QCOMPARE(f.workbook().teas()->at(0).name, QStringLiteral("a"));
        QCOMPARE(f.workbook().teaText(0, TeaField::Name), QStringLiteral("a"));
        f.teaTable().cell(0, 1)->clearFocus();
        press(QKeySequence::Undo);
        QCOMPARE(f.field(2, 0)->text(), QStringLiteral("90"));
        f.field(2, 0)->clearFocus();
        press(QKeySequence::Redo);
        QCOMPARE(f.field(2, 0)->text(), QStringLiteral("85"));
        // 85 is what the exported file holds: nothing is pending for it.
        QCOMPARE(f.workbook().pendingValue(2, "waterTemp"), std::nullopt);

        // From a field with nothing typed in it, Undo takes back the workbook's step.
        f.field(5, 1)->setFocus(Qt::TabFocusReason);
        press(QKeySequence::Undo);
        QCOMPARE(f.field(2, 0)->text(), QStringLiteral("90"));
        QVERIFY(f.field(2, 0)->hasFocus());
        press(QKeySequence::Redo);
        QCOMPARE(f.field(2, 0)->text(), QStringLiteral("85"));

        // Inside a field with typing of its own, the field's undo comes first.
        f.type(f.field(2, 0), "5");
        QCOMPARE(f.workbook().validity("waterTemp", 2), std::optional<bool>(false));
        press(QKeySequence::Undo);
        QCOMPARE(f.field(2, 0)->text(), QStringLiteral("85"));
        QCOMPARE(f.workbook().validity("waterTemp", 2), std::optional<bool>(true));
        press(QKeySequence::Undo); // nothing left in the field: the workbook's step
        QCOMPARE(f.field(2, 0)->text(), QStringLiteral("90"));
        // One more undo goes to 90. The exported file holds 85, so this is pending again.
        QCOMPARE(f.workbook().pendingValue(2, "waterTemp"), std::optional<QString>("90"));

        // An import starts the history afresh.
        f.importBytes(manyRows(3), "next.csv");
        f.clickAlertButton(QString::fromUtf8("放棄"));
        // Steps of the old file would name rows and texts that the new one does not have, so none
        // of them may remain.
        QCOMPARE(f.home().history().count(), 0);
    }

    void shortcutsWorkWhateverHasTheFocus() {
        TablesFixture f;
        f.importBytes(manyRows(10));
        // The shortcuts are sent to a cell of the grid, which must not keep them for itself as
        // editing keys.
        QWidget *focus = f.field(1, 1);
        focus->setFocus();
        const auto press = [&](QKeySequence::StandardKey key) {
            const QKeySequence keys(key);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys[0].key()),
                            keys[0].keyboardModifiers());
            QCoreApplication::processEvents();
        };
        press(QKeySequence::Open);
        // One request came from the import at the start and one from this key. An empty queue of
        // answers acts as a cancelled dialog, so the file stays open.
        QCOMPARE(f.dialogs.openRequests.size(), 2); // cancelled: the queue is empty
        // Save writes to the file imported; Save As asks where.
        press(QKeySequence::Save);
        QVERIFY(f.dialogs.saveRequests.isEmpty());
        // Saving leaves the workbook unmodified, which matters at the end: closing then asks
        // nothing and the window is gone at once.
        QVERIFY(!f.workbook().isModified());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S,
                        Qt::ControlModifier | Qt::ShiftModifier);
        // The dialog is offered a file name. No answer is queued, so nothing is written.
        QCOMPARE(f.dialogs.saveRequests, QStringList({"pralo.csv"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(f.alert());
        QCOMPARE(f.alert()->title(), QString::fromUtf8("快捷鍵"));
        QVERIFY(f.alert()->content().contains(
            QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)));
        f.clickAlertButton(QString::fromUtf8("確定"));
        press(QKeySequence::Close);
        QVERIFY(!f.app.window().isVisible());
    }

    // Each redo key of the platform, and Ctrl+Y beside Ctrl+Shift+Z off the Mac; the shortcut
    // list names every one.
    void everyRedoKeyRedoes_data() {
        QTest::addColumn<QKeySequence>("key");
        // clang-format off
        QTest::newRow("platform") << QKeySequence(QKeySequence::Redo);
#ifndef Q_OS_MACOS
        QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
#endif
        // clang-format on
    }

    void everyRedoKeyRedoes() {
        QFETCH(QKeySequence, key);
        TablesFixture f;
        f.importBytes(manyRows(3));
        f.clear(f.field(1, 0));
        f.type(f.field(1, 0), "85");
        f.field(1, 0)->clearFocus();
        f.home().undo();
        // Redo is sent from another cell with nothing typed in it, so the field has no redo of its
        // own to use up the key.
        f.field(0, 1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.field(0, 1), Qt::Key(key[0].key()), key[0].keyboardModifiers());
        // Proves that the key reached the workbook's history: the edit of row 1 is back although
        // the keyboard was in row 0.
        QCOMPARE(f.workbook().pendingValue(1, "waterTemp"), std::optional<QString>("85"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(f.alert());
        QVERIFY2(f.alert()->content().contains(key.toString(QKeySequence::NativeText)),
                 qPrintable(f.alert()->content()));
    }

    // The whole path a user takes.

    // A changed, failing or new cell is marked, and says so to a screen reader.
    void cellsMarkWhatChangedFailsAndIsNew() {
        TablesFixture f;
        f.importBytes(manyRows(4, {1}));
        // Reads the marks from the cell itself, as they are drawn, instead of working them out
        // from the workbook.
        const auto marks = [&](int row, int slot) {
            return f.grid().editor(row, slot)->cellField().marks();
        };
        QVERIFY(marks(1, 0).failing);
        QVERIFY(!marks(0, 0).failing && !marks(0, 0).changed);
        f.type(f.field(0, 0), "5");
        // 90 becomes 905, which both differs from the file and fails, so a cell can carry both
        // marks at a time. A failing value from the file, as in row 1, is not marked as changed
        // for that reason.
        QVERIFY(marks(0, 0).changed && marks(0, 0).failing);
        QVERIFY(f.field(0, 0)->accessibleDescription().contains(
            TranslateExtension::changedWas("90").zh));
        // Typed back to what the file holds, it is no change.
        QTest::keyClick(f.field(0, 0), Qt::Key_Backspace);
        QVERIFY(!marks(0, 0).changed && !marks(0, 0).failing);

        TeaCell *index = f.teaTable().cell(0, 0);
        f.type(index, "x");
        // A tea cell records when it is left, so the focus is moved to the grid before its marks
        // are read.
        f.field(2, 2)->setFocus(Qt::MouseFocusReason);
        QVERIFY(index->marks().failing && index->marks().changed);
        QVERIFY(index->accessibleDescription().contains(TranslateExtension::changedWas("1").zh));

        f.grid().perform(RowAction::InsertAbove, 2, SettingsField::WaterTemp);
        QVERIFY(f.field(2, 0)->accessibleDescription().contains(TranslateExtension::newRow().zh));
        // The old row 2 is now row 3. The mark has to stay with the inserted row and not with a
        // position that widgets are reused for.
        QVERIFY(!f.field(3, 0)->accessibleDescription().contains(TranslateExtension::newRow().zh));
        f.home().undo();
        QVERIFY(!f.field(2, 0)->accessibleDescription().contains(TranslateExtension::newRow().zh));
    }

    // The marks tell what the review tells, at once: after an export nothing is changed or new,
    // and undo and redo across an export mark what then differs from the file written.
    void marksAgreeWithTheReview_data() {
        QTest::addColumn<QString>("script");
        // A case is a small script. Steps are separated by a semicolon and a space, words by a
        // space; numbers are rows and columns counted from 0.
        QTest::newRow("typed, exported") << "type 0 2 250; export";
        QTest::newRow("exported, undone") << "type 0 2 250; export; undo";
        // Selects rows 0 to 2 and fills column 7, the species, from row 0. After the export the
        // undo makes the old values the changes, and the second export has to clear them again.
        QTest::newRow("filled down, exported, undone, exported")
            << "select 0 2; fill 0 7; export; undo; export";
        // The row is inserted and taken back before the export, so the file written does not hold
        // it. The redo brings it in again, and it has to count as new.
        QTest::newRow("inserted, undone, exported, redone") << "insert 1; undo; export; redo";
        QTest::newRow("tea typed, exported") << "tea 0 1 Oolong; export";
        QTest::newRow("tea inserted, undone, exported, redone")
            << "teainsert 1; undo; export; redo";
    }
    void marksAgreeWithTheReview() {
        QFETCH(QString, script);
        TablesFixture f;
        f.importBytes(manyRows(3));
        int exports = 0;
        for (const QString &step : script.split(QStringLiteral("; "))) {
            const QStringList words = step.split(u' ');
            const auto number = [&](int at) { return words.at(at).toInt(); };
            const QString &verb = words.first();
            if (verb == QLatin1String("type")) {
                // The cell is emptied first, so the number in the script is the whole new value.
                f.clear(f.field(number(1), number(2)));
                f.type(f.field(number(1), number(2)), words.at(3));
            } else if (verb == QLatin1String("tea")) {
                TeaCell *cell = f.teaTable().cell(number(1), number(2));
                cell->setFocus(Qt::MouseFocusReason);
                cell->selectAll();
                // The cell is not left afterwards, so the export that follows has to commit the
                // typing itself.
                QTest::keyClicks(cell, words.at(3));
            } else if (verb == QLatin1String("select")) {
                f.grid().setSelection(RowSelection{number(1), number(2)});
            } else if (verb == QLatin1String("fill")) {
                f.grid().perform(RowAction::FillDown, number(1), SettingsField(number(2)));
            } else if (verb == QLatin1String("insert")) {
                f.grid().perform(RowAction::InsertAbove, number(1), SettingsField::WaterTemp);
            } else if (verb == QLatin1String("teainsert")) {
                f.teaTable().perform(RowAction::InsertAbove, number(1), TeaField::Index);
            } else if (verb == QLatin1String("undo")) {
                f.home().undo();
            } else if (verb == QLatin1String("redo")) {
                f.home().redo();
            } else if (verb == QLatin1String("export")) {
                // Each export gets a file name of its own, and the answer is queued before the
                // click, since the dialog takes it from the queue.
                f.dialogs.saveAnswers.append(
                    f.dir.filePath(QStringLiteral("out%1.csv").arg(++exports)));
                f.click("exportButton");
                // Checked after each export in a script, so a failure points at the step and not
                // only at the marks in the end.
                QVERIFY2(!f.workbook().isModified(), qPrintable(step));
            }
        }
        // The review is turned into sets of places, and then each cell is compared with them. This
        // finds a missing mark as well as one too many.
        QSet<std::pair<int, int>> changedCells;
        QSet<std::pair<int, int>> changedTeas;
        QSet<int> newRows;
        QSet<int> newTeas;
        const WorkbookReview review(f.workbook());
        for (const ReviewEntry &entry : review.changes()) {
            if (entry.kind == ReviewEntry::Kind::CellChanged)
                changedCells.insert({entry.position, entry.column});
            else if (entry.kind == ReviewEntry::Kind::TeaChanged)
                changedTeas.insert({entry.position, entry.column});
            else if (entry.kind == ReviewEntry::Kind::RowInserted)
                newRows.insert(entry.position);
            else if (entry.kind == ReviewEntry::Kind::TeaInserted)
                newTeas.insert(entry.position);
        }
        const QString newMark = TranslateExtension::newRow().zh;
        for (int row = 0; row < f.workbook().rows().size(); ++row) {
            for (int slot = 0; slot < settingsFieldCount; ++slot) {
                CellEditor *shown = f.grid().editor(row, slot);
                // With three or four rows the whole grid is in view, so each row has its widgets
                // here.
                QVERIFY(shown);
                QCOMPARE(shown->cellField().marks().changed, changedCells.contains({row, slot}));
                QCOMPARE(shown->field()->accessibleDescription().contains(newMark),
                         newRows.contains(row));
            }
        }
        for (int tea = 0; tea < f.workbook().teaCount(); ++tea) {
            for (int column = 0; column < 2; ++column) {
                TeaCell *cell = f.teaTable().cell(tea, column);
                QCOMPARE(cell->marks().changed, changedTeas.contains({tea, column}));
                QCOMPARE(cell->accessibleDescription().contains(newMark), newTeas.contains(tea));
            }
        }
    }

    // A name too long for its cell shows its start, and the whole of it as the tooltip.
    void cutOffTextShowsItsStartAndTooltip() {
        TablesFixture f;
        const QString longName = QStringLiteral("a very long name of a tea from far away");
        // With two teas "tea 2" occurs once, so exactly one name is made long and the other stays
        // as the short example for the check on tooltips.
        f.importBytes(QByteArray(manyTeas(2)).replace("tea 2", longName.toUtf8()));
        TeaCell *name = f.teaTable().cell(1, 1);
        // Cursor position 0 keeps the start of the text in view; at the end, the field would show
        // the last words instead.
        QCOMPARE(name->cursorPosition(), 0);
        QCOMPARE(name->toolTipText(), longName);
        QCOMPARE(f.teaTable().cell(0, 1)->toolTipText(), QString());
        f.type(name, "!");
        f.field(0, 0)->setFocus(Qt::MouseFocusReason);
        // While typing, the cursor was at the end. Leaving the cell has to move it back to the
        // start, and the tooltip has to take up the new text.
        QCOMPARE(name->cursorPosition(), 0);
        QCOMPARE(name->toolTipText(), longName + "!");
    }

    // The status line tells where the focused cell is, that all values pass, and that F8 went
    // round; Ctrl+G goes to a row by its number.
    void statusLineTellsWhereYouAre() {
        TablesFixture f;
        f.importBytes(manyRows(3));
        StatusLine &status = f.home().statusLine();
        QCOMPARE(status.text(), TranslateExtension::allValuesPass().zh);
        f.field(2, 1)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(status.place(), QString::fromUtf8("第 7 列 · 浸泡時間"));
        f.teaTable().cell(1, 1)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(status.place(), QString::fromUtf8("第 3 列第 2 格 · 名稱"));
        f.click("translateToggle");
        QCOMPARE(status.place(), QStringLiteral("Row 3, cell 2 · Name"));
        f.click("translateToggle");

        f.importBytes(manyRows(6, {1, 3}), "failing.csv");
        f.field(3, 0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(f.field(3, 0), Qt::Key_F8);
        QCOMPARE(f.grid().focusedCell(), std::make_pair(1, SettingsField::WaterTemp));
        // Rows 1 and 3 fail. The search from row 3 finds nothing below it and goes on from the
        // top, and the message tells the user about the jump.
        QCOMPARE(status.text(), TranslateExtension::wrappedToFirstFailing().zh);

        f.field(0, 2)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(f.field(0, 2), Qt::Key_G, Qt::ControlModifier);
        auto *goTo = f.find<QLineEdit>("goToRowField");
        QVERIFY(goTo && goTo->hasFocus());
        QTest::keyClicks(goTo, "99");
        QTest::keyClick(goTo, Qt::Key_Return);
        QCOMPARE(status.text(), TranslateExtension::noSuchRow("99", 5, 10).zh);
        QVERIFY(goTo->hasFocus());
        goTo->clear();
        QTest::keyClicks(goTo, "9");
        QTest::keyClick(goTo, Qt::Key_Return);
        QCOMPARE(f.grid().focusedCell(), std::make_pair(4, SettingsField::TotalWater));
        QVERIFY(!goTo->isVisible());
    }

    // A bar closed with Escape gives the cell back with its selection and cursor as they were,
    // so that typing on replaces the selected text or goes in where the cursor stood.
    void closedBarGivesTheCellBackAsItWas_data() {
        QTest::addColumn<QKeySequence>("barKey");
        QTest::addColumn<QString>("typedInBar");
        // Where the cursor stands and what it selects: a negative length selects leftwards.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // Four bars with the key that opens each and something to type in it, so the bar is really
        // used before it is closed.
        const struct {
            const char *name;
            QKeySequence key;
            const char *typed;
        } bars[] = {{"find", QKeySequence(Qt::CTRL | Qt::Key_F), "zzz"},
                    {"go to", QKeySequence(Qt::CTRL | Qt::Key_G), "12"},
                    {"replace", QKeySequence(Qt::CTRL | Qt::Key_H), "zzz"},
                    {"review", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), ""}};
        for (const auto &bar : bars) {
            // The cell holds 90. With both characters selected, typing 81 replaces them and gives
            // 81.
            QTest::addRow("%s, text selected", bar.name)
                << bar.key << QString::fromLatin1(bar.typed) << 0 << 2 << "81";
            // The cursor stands between 9 and 0, so the typed text goes in there: 9, 81, 0.
            QTest::addRow("%s, cursor inside", bar.name)
                << bar.key << QString::fromLatin1(bar.typed) << 1 << 0 << "9810";
            // Selects the 9 from right to left, which leaves the cursor at 0. Typing replaces the
            // 9 and gives 810. The cursor position would differ if the selection were restored
            // from left to right.
            QTest::addRow("%s, selected leftwards", bar.name)
                << bar.key << QString::fromLatin1(bar.typed) << 1 << -1 << "810";
        }
    }
    void closedBarGivesTheCellBackAsItWas() {
        QFETCH(QKeySequence, barKey);
        QFETCH(QString, typedInBar);
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(QString, expected);
        TablesFixture f;
        f.importBytes(manyRows(3));
        f.grid().focusCell(1, SettingsField::WaterTemp);
        QLineEdit *water = f.field(1, 0);
        if (length == 0)
            water->setCursorPosition(from);
        else
            water->setSelection(from, length);
        // Cursor and selected text are noted before the bar opens. Together they also give the
        // direction of the selection.
        const int cursor = water->cursorPosition();
        const QString selected = water->selectedText();
        QTest::keySequence(water, barKey);
        QWidget *bar = QApplication::focusWidget();
        // The bar must have taken the keyboard; otherwise the text and the Escape below would go
        // to the cell and prove nothing.
        QVERIFY(bar && bar != water);
        QTest::keyClicks(bar, typedInBar);
        QTest::keyClick(bar, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), water);
        QCOMPARE(water->selectedText(), selected);
        QCOMPARE(water->cursorPosition(), cursor);
        QTest::keyClicks(water, "81");
        QCOMPARE(water->text(), expected);
    }

    // Each change of the status line is said: the place of the focused cell, the failing count,
    // where an export went.
    void statusLineAnnouncesWhatChanges() {
        TablesFixture f;
        f.importBytes(manyRows(3));
        StatusLine &status = f.home().statusLine();
        // The file's summary; the place of the cell that takes the focus is shown, and the
        // cell says it itself, so that a move is not heard twice.
        QTRY_COMPARE(announced(status), TranslateExtension::allValuesPass().zh);
        f.field(2, 0)->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(status.place(), QString::fromUtf8("第 7 列 · 注水溫度"));
        // Here nothing is expected to happen, which cannot be waited for. Three times the delay is
        // long enough for a wrong announcement to have come.
        QTest::qWait(StatusLine::announceMilliseconds * 3);
        QCOMPARE(announced(status), TranslateExtension::allValuesPass().zh);
        f.type(f.field(2, 0), "0");
        // 90 becomes 900 and fails; the failing count is both shown and said.
        QTRY_COMPARE(announced(status), status.text());
        QVERIFY(status.text().startsWith(QString::fromUtf8("1 個數值不符")));
        QTest::keyClick(f.field(2, 0), Qt::Key_Backspace);
        QTRY_COMPARE(announced(status), TranslateExtension::allValuesPass().zh);
        // An undo says what it took back.
        f.type(f.field(1, 0), "85");
        f.field(0, 0)->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(f.workbook().hasPendingEdits());
        f.home().undo();
        // The text is searched for its beginning words only, since the name of the step follows
        // them.
        QTRY_VERIFY2(announced(status).contains(QString::fromUtf8("已復原：")),
                     qPrintable(announced(status)));
        const QString target = f.dir.filePath("said.csv");
        f.dialogs.saveAnswers.append(target);
        f.click("exportButton");
        QTRY_VERIFY(announced(status).contains(target));
    }

    // The grid is a table to assistive technology: as many rows as the workbook, eight columns,
    // and each field in a cell that knows its row and column, wherever its widget was recycled.
    void gridIsATableOfItsRows() {
        TablesFixture f;
        f.importBytes(manyRows(40));
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&f.grid());
        QCOMPARE(grid->role(), QAccessible::Table);
        QAccessibleTableInterface *table = grid->tableInterface();
        QVERIFY(table);
        // All 40 rows count, although the rows out of view have no widgets.
        QCOMPARE(table->rowCount(), 40);
        QCOMPARE(table->columnCount(), 8);
        QCOMPARE(table->columnDescription(1), QString::fromUtf8("浸泡時間"));
        for (const auto &[row, column] : {std::pair(2, 1), std::pair(37, 7)}) {
            // Brings the row into view and so gives it widgets. Row 37 is far down and gets
            // widgets that may have shown another row before, which is where a wrong row number
            // would appear.
            f.grid().focusCell(row, SettingsField(column));
            QAccessibleInterface *field =
                QAccessible::queryAccessibleInterface(f.field(row, column));
            QAccessibleInterface *cell = field->parent();
            QCOMPARE(cell->role(), QAccessible::Cell);
            QAccessibleTableCellInterface *place = cell->tableCellInterface();
            QVERIFY(place);
            QCOMPARE(place->rowIndex(), row);
            QCOMPARE(place->columnIndex(), column);
            QCOMPARE(place->table(), grid);
            QCOMPARE(table->cellAt(row, column), cell);
            // A client that counts children finds the same cell by its index.
            QCOMPARE(grid->child(grid->indexOfChild(cell)), cell);
            QCOMPARE(cell->parent(), grid);
        }
        f.grid().perform(RowAction::InsertAbove, 0, SettingsField::WaterTemp);
        // The interface is the one fetched at the start. It must count the rows when asked and not
        // keep an old number.
        QCOMPARE(table->rowCount(), 41);
    }

    // Ctrl+F finds in rows and teas, Return goes on and marks the match shown, Ctrl+H replaces
    // everywhere as one step, Escape lands on the match.
    void findAndReplaceThroughTheBar() {
        TablesFixture f;
        f.importBytes(manyRows(6));
        StatusLine &status = f.home().statusLine();
        f.field(0, 0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(f.field(0, 0), Qt::Key_F, Qt::ControlModifier);
        auto *find = f.find<QLineEdit>("findField");
        QVERIFY(find && find->hasFocus());
        QTest::keyClicks(find, "30"); // the total water, 300, of each row
        // Of the values in a row only 300 contains "30", so there is one match in each of the six
        // rows. The count appears while typing, before Return.
        QVERIFY(status.text().startsWith(TranslateExtension::matchCount(6).zh));
        QTest::keyClick(find, Qt::Key_Return);
        QVERIFY(find->hasFocus());
        const auto found = [&](int row, int slot) {
            return f.grid().editor(row, slot)->cellField().marks().found;
        };
        // The first match is the current one, the others are marked more weakly, and a cell
        // without a match has no mark. The keyboard stays in the find field, so Return can be
        // pressed again.
        QCOMPARE(found(0, 2), FoundMark::Current);
        QCOMPARE(found(1, 2), FoundMark::Match);
        QCOMPARE(found(1, 1), FoundMark::None);
        // Where the match is, and which of how many.
        QVERIFY(status.text().startsWith(QString::fromUtf8("第 5 列 · ")));
        QVERIFY(status.text().contains(TranslateExtension::matchOrdinal(1, 6).zh));
        // One step back from the first match goes round to the last, in row 5.
        QTest::keyClick(find, Qt::Key_Return, Qt::ShiftModifier); // round to the last
        QCOMPARE(found(5, 2), FoundMark::Current);

        QTest::keyClick(find, Qt::Key_H, Qt::ControlModifier);
        auto *with = f.find<QLineEdit>("replaceField");
        QVERIFY(with && with->isVisible());
        QTest::keyClicks(with, "40");
        const int steps = f.home().history().count();
        f.click("replaceAll");
        QCOMPARE(f.home().history().count(), steps + 1);
        for (int row = 0; row < 6; ++row)
            QCOMPARE(f.workbook().settingsText(row, SettingsField::TotalWater), "400");
        QCOMPARE(status.text(), TranslateExtension::cellsReplaced(6).zh);
        f.home().undo();
        QCOMPARE(f.workbook().settingsText(3, SettingsField::TotalWater), "300");

        // A tea's name is found too.
        find->setFocus(Qt::MouseFocusReason);
        find->selectAll();
        // The single b occurs in the name of the second tea, which shows that the search goes
        // through both tables.
        QTest::keyClicks(find, "b");
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(f.teaTable().cell(1, 1)->marks().found, FoundMark::Current);
        QTest::keyClick(find, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), f.teaTable().cell(1, 1));
        // Closing the bar takes the marks away, while the keyboard lands in the cell that was the
        // current match.
        QCOMPARE(f.teaTable().cell(1, 1)->marks().found, FoundMark::None);
    }

    // The review lists what changed, goes to it, reverts one change or all, each one step; the
    // discard prompt offers it.
    void reviewListsChangesAndGoesToThem() {
        TablesFixture f;
        f.importBytes(manyRows(5));
        f.type(f.field(1, 0), "5");
        f.type(f.field(3, 1), "1");
        QTest::keyClick(f.field(3, 1), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        ReviewPanel &panel = f.home().reviewPanel();
        QVERIFY(panel.isVisible());
        QListView *list = panel.changesList();
        QVERIFY(list->hasFocus());
        // Two cells in two rows changed. The first fails and the second does not, which the texts
        // below tell apart.
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data().toString(),
                 QString::fromUtf8("第 6 列 · 注水溫度：90 → 905（不符）"));
        QCOMPARE(list->model()->index(1, 0).data().toString(),
                 QString::fromUtf8("第 8 列 · 浸泡時間：100 → 1001"));
        QCOMPARE(f.find<QLabel>("reviewSummary")->text(), QString::fromUtf8("2 項變更，共 2 列"));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The second entry was chosen with the arrow key, and Return puts the keyboard into the
        // cell it is about.
        QCOMPARE(f.grid().focusedCell(), std::make_pair(3, SettingsField::SoakingTime));

        list->setCurrentIndex(list->model()->index(0, 0));
        f.click("revertChange");
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), "90");
        // The list follows the workbook while it is open: the reverted change is gone from it at
        // once.
        QCOMPARE(list->model()->rowCount(), 1);
        f.home().undo();
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), "905");
        f.click("revertAll");
        QVERIFY(!f.workbook().isModified());
        QCOMPARE(list->model()->rowCount(), 0);
        // Both cells had changed when everything was reverted, and this one undo brings them back
        // together.
        f.home().undo();
        QCOMPARE(f.workbook().settingsText(3, SettingsField::SoakingTime), "1001");

        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!panel.isVisible());
        f.click("importButton");
        QVERIFY(f.alert());
        // The third way out of the prompt: neither discarding nor cancelling but looking at the
        // changes. The import is dropped and the edits stay.
        f.clickAlertButton(TranslateExtension::reviewChoice().zh);
        QVERIFY(panel.isVisible());
        QCOMPARE(f.workbook().settingsText(1, SettingsField::WaterTemp), "905");
    }

    void importEditExportByteForByte() {
        TablesFixture f;
        f.importBytes(fixture("three-teas.csv"));
        TeaCell *name = f.teaTable().cell(2, 1);
        f.clear(name);
        // Chinese text comes through an input method, so the name is entered that way here.
        f.typeText(name, QString::fromUtf8("紅茶"));
        name->clearFocus();
        f.type(f.field(0, 0), "9");
        f.click("exportButton"); // 9 is no water temperature: refused
        QVERIFY(f.alert());
        // The alert's button leads to the failing value, its text selected to be typed over.
        f.clickAlertButton(QString::fromUtf8("確定"));
        QVERIFY(f.field(0, 0)->hasFocus());
        QCOMPARE(f.field(0, 0)->selectedText(), QStringLiteral("9"));
        // The failing 9 is selected, so typing replaces it with 92. No field has to be cleared
        // first.
        QTest::keyClicks(f.field(0, 0), "92");
        f.clear(f.field(2, 3));
        f.type(f.field(2, 3), "20");
        f.field(2, 3)->clearFocus();
        const QString target = f.dir.filePath("pralo.csv");
        f.dialogs.saveAnswers.append(target);
        f.click("exportButton");
        QVERIFY(!f.alert());
        // The written file is compared byte for byte with a prepared one, so unedited cells,
        // quotes and line breaks have to come out as they came in.
        QCOMPARE(readTempFile(target), fixture("three-teas-edited.csv"));
        QVERIFY(!f.workbook().hasPendingEdits());
        QVERIFY(!f.app.window().isWindowModified());
    }
};

// These tests use widgets and therefore need a QApplication, unlike those of the comparison, which
// run without a user interface.
QTEST_MAIN(TestTables)
#include "tst_tables.moc"
