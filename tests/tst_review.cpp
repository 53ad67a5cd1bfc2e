/*
 * Loads small files into a workbook, edits them and checks what the review says an export would
 * change, which cells fail, and how those lines read in both languages. The review is built from
 * the view model and compares its present state with the file as last read or written; reverting
 * hands one of its entries back to the view model. Most tests compare entries through a short text
 * form, so that a whole review fits on one line of a data table. Two kinds of line must be kept
 * apart: changes made by the user, which are counted and can be reverted, and rewrites by the
 * writer, which are just listed.
 */
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "support/fixture_files.h"
#include "support/four_rows.h"
#include "support/loaded_workbook.h"
#include "support/temp_files.h"
#include "support/workbook_state.h"
#include "workbook/csv_vm.h"
#include "workbook/workbook_review.h"

#include <QtTest>

#include <functional>

namespace {

using Workbook = LoadedWorkbook;

QByteArray fixture(const char *name) {
    return readFixture(QString::fromLatin1(name));
}

// A line of the review in short: its kind; where it goes as table, position and column ("-"
// for nowhere); the file row; where a row or tea that went or moved stood; before > after.
QString shortLine(const ReviewEntry &entry) {
    using K = ReviewEntry::Kind;
    // The names are looked up by the number of the kind, so they must stand in the order of the
    // enum, with one for each value.
    static const char *const kinds[] = {"cell", "tea",      "row+",    "row-",      "row~",
                                        "tea+", "tea-",     "tea~",    "rewritten", "text",
                                        "bom",  "line end", "failing", "dropped"};
    QString line = QString::fromLatin1(kinds[int(entry.kind)]) + u' ';
    if (entry.table)
        line += QStringLiteral("%1%2.%3")
                    .arg(*entry.table == CheckedCell::Table::Teas ? QStringLiteral("t")
                                                                  : QStringLiteral("s"))
                    .arg(entry.position)
                    .arg(entry.column);
    else
        line += u'-';
    line += QStringLiteral(" row %1").arg(entry.fileRow);
    // Other kinds may carry a saved place as well, but it is left out of their lines, so a wrong
    // one there goes unnoticed by the tests that use this form.
    if (entry.kind == K::RowDeleted || entry.kind == K::RowMoved || entry.kind == K::TeaDeleted ||
        entry.kind == K::TeaMoved)
        line += QStringLiteral(" was %1").arg(entry.savedPlace);
    // A deleted row ends in ">" and an inserted one starts with it, as one side is empty. A moved
    // row has neither text and gets no ">" at all.
    if (!entry.before.isEmpty() || !entry.after.isEmpty())
        line += u' ' + entry.before + u'>' + entry.after;
    if (!entry.passes)
        line += QStringLiteral(" fails");
    return line;
}

QStringList shortLines(const std::vector<ReviewEntry> &entries) {
    QStringList lines;
    for (const ReviewEntry &entry : entries)
        lines << shortLine(entry);
    return lines;
}

QStringList englishLines(const std::vector<ReviewEntry> &entries) {
    QStringList lines;
    for (const ReviewEntry &entry : entries)
        lines << WorkbookReview::describe(entry).en;
    return lines;
}

// Builds a new review on each call, so the lines show the workbook as it is now and not as it was
// when a test made its own review.
QStringList changesOf(const CsvVm &vm) {
    return shortLines(WorkbookReview(vm).changes());
}

using Operation = std::function<void(CsvVm &)>;

void edit(CsvVm &vm, int row, SettingsField field, const QString &text) {
    // Each edit a step of its own, as when the user leaves the cell in between.
    vm.closeTypingStep();
    // Takes the generation of the present import, so the helper also works after a test has loaded
    // another file.
    vm.editSettingsCell(row, field, text, vm.importGeneration());
}

// With all four times at 0 the row passes its checks, so inserting it adds a change but no failing
// line.
const QStringList speciesRow = {"85", "100", "300", "0", "0", "0", "0", "N"};

} // namespace

// QtTest can store a type in a data column only if it is a known metatype. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(ReviewEntry)

class TestReview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reviewListsWhatAnExportChanges_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("failing");
        // A change is one edited cell or one whole row or tea. The row count says how many rows of
        // the file those changes touch, so three pasted cells in two rows give 3 and 2.
        QTest::addColumn<int>("changeCount");
        QTest::addColumn<int>("rowCount");
        using F = SettingsField;
        const QStringList none;
        // clang-format off
        QTest::newRow("nothing") << Operation([](CsvVm &) {}) << none << none << 0 << 0;
        // Settings start at row 5 of the file, so position 1 is file row 6. Columns count from 0.
        QTest::newRow("typed") << Operation([](CsvVm &vm) { edit(vm, 1, F::SoakingTime, "90"); }) << QStringList{"cell s1.1 row 6 200>90"} << none << 1 << 1;
        QTest::newRow("typed, failing") << Operation([](CsvVm &vm) { edit(vm, 0, F::WaterTemp, "200"); }) << QStringList{"cell s0.0 row 5 85>200 fails"} << QStringList{"failing s0.0 row 5 85>200 fails"} << 1 << 1;
        // The row has a soaking time of 400, and 0 + 0 + 401 + 0 is more than that. All four times
        // then fail, though just the typed one is a change.
        QTest::newRow("a time that breaks the budget fails with the others") << Operation([](CsvVm &vm) { edit(vm, 3, F::RestTime2, "401"); }) << QStringList{"cell s3.5 row 8 0>401 fails"} << QStringList{"failing s3.3 row 8 0>0 fails", "failing s3.4 row 8 0>0 fails", "failing s3.5 row 8 0>401 fails", "failing s3.6 row 8 0>0 fails"} << 1 << 1;
        // An edit is judged by the text it leaves, not by having happened: 90 to 91 and back to 90
        // is no change.
        QTest::newRow("typed back to the stored text") << Operation([](CsvVm &vm) { edit(vm, 1, F::WaterTemp, "91"); edit(vm, 1, F::WaterTemp, "90"); }) << none << none << 0 << 0;
        QTest::newRow("undone") << Operation([](CsvVm &vm) { edit(vm, 1, F::WaterTemp, "91"); vm.undo(); }) << none << none << 0 << 0;
        // The second pasted row is shorter, and the cell it does not reach keeps its text.
        QTest::newRow("pasted") << Operation([](CsvVm &vm) { vm.pasteSettings(2, F::TotalWater, {{"501", "51"}, {"601"}}); }) << QStringList{"cell s2.2 row 7 500>501", "cell s2.3 row 7 50>51", "cell s3.2 row 8 600>601"} << none << 3 << 2;
        // Teas lie across the file: each is a column of two cells, its index in row 2 and its name
        // in row 3. The position is the tea, and the column is the field.
        QTest::newRow("tea name typed") << Operation([](CsvVm &vm) { vm.editTeaCell(1, TeaField::Name, "x", vm.importGeneration()); }) << QStringList{"tea t1.1 row 3 b>x"} << none << 1 << 1;
        QTest::newRow("tea index, failing") << Operation([](CsvVm &vm) { vm.editTeaCell(2, TeaField::Index, "3.5", vm.importGeneration()); }) << QStringList{"tea t2.0 row 2 3>3.5 fails"} << QStringList{"failing t2.0 row 2 3>3.5 fails"} << 1 << 1;
        // The name is edited first but listed last, as lines follow the rows of the file and not
        // the order of the edits.
        QTest::newRow("index row before name row") << Operation([](CsvVm &vm) { vm.editTeaCell(2, TeaField::Name, "z", vm.importGeneration()); vm.editTeaCell(0, TeaField::Index, "7", vm.importGeneration()); }) << QStringList{"tea t0.0 row 2 1>7", "tea t2.1 row 3 c>z"} << none << 2 << 2;
        QTest::newRow("inserted row") << Operation([](CsvVm &vm) { vm.insertRowTexts(1, {speciesRow}); }) << QStringList{"row+ s1.0 row 6 >85,100,300,0,0,0,0,N"} << none << 1 << 1;
        // The typed text shows up inside the inserted row's own line. Such a row has no stored
        // text to compare with, so it gets no cell line.
        QTest::newRow("typed in an inserted row") << Operation([](CsvVm &vm) { vm.insertRowTexts(4, {speciesRow}); edit(vm, 4, F::TeaSpecies, "M"); }) << QStringList{"row+ s4.0 row 9 >85,100,300,0,0,0,0,M"} << none << 1 << 1;
        QTest::newRow("duplicated row") << Operation([](CsvVm &vm) { vm.duplicateRows(0, 1); }) << QStringList{"row+ s1.0 row 6 >85,100,300,25,25,25,25,A"} << none << 1 << 1;
        QTest::newRow("deleted row") << Operation([](CsvVm &vm) { vm.removeRows(1, 1); }) << QStringList{"row- - row 0 was 6 90,200,400,10,10,25,10,B>"} << none << 1 << 1;
        // The last row goes first, so that removing it does not shift the index of the other.
        QTest::newRow("deleted first and last rows") << Operation([](CsvVm &vm) { vm.removeRows(3, 1); vm.removeRows(0, 1); }) << QStringList{"row- - row 0 was 5 85,100,300,25,25,25,25,A>", "row- - row 0 was 8 80,400,600,0,0,0,0,D>"} << none << 2 << 2;
        // The line shows the stored 90 and not the typed 99, because the text before is always
        // that of the file.
        QTest::newRow("a deleted row's edit goes with it") << Operation([](CsvVm &vm) { edit(vm, 1, F::WaterTemp, "99"); vm.removeRows(1, 1); }) << QStringList{"row- - row 0 was 6 90,200,400,10,10,25,10,B>"} << none << 1 << 1;
        // The order becomes A D B C. Either B and C moved down or D moved up, and the review takes
        // the reading with fewer moved rows: D, now in row 6, was in row 8.
        QTest::newRow("two rows moved down: the one they passed moved") << Operation([](CsvVm &vm) { vm.moveRows(1, 2, 1); }) << QStringList{"row~ s1.0 row 6 was 8"} << none << 1 << 1;
        // A is moved below B, but with either row a fair choice the review names B as the moved
        // one. The edit then goes to A, now at position 1, and is listed as its own change.
        QTest::newRow("typed in a moved row") << Operation([](CsvVm &vm) { vm.moveRows(0, 1, 1); edit(vm, 1, F::WaterTemp, "86"); }) << QStringList{"row~ s0.0 row 5 was 6", "cell s1.0 row 6 85>86"} << none << 2 << 2;
        // Without A the rows are B C D, then B N C D, then B N D C. Positions are those after all
        // the steps, and the deleted row counts as a touched row too.
        QTest::newRow("inserted, deleted and moved") << Operation([](CsvVm &vm) { vm.removeRows(0, 1); vm.insertRowTexts(1, {speciesRow}); vm.moveRows(2, 1, 1); }) << QStringList{"row- - row 0 was 5 85,100,300,25,25,25,25,A>", "row+ s1.0 row 6 >85,100,300,0,0,0,0,N", "row~ s2.0 row 7 was 8"} << none << 3 << 3;
        // A new tea gets the next index, 4, and an empty name. It is one change, but it touches
        // both the index row and the name row.
        QTest::newRow("inserted tea") << Operation([](CsvVm &vm) { vm.insertTea(1); }) << QStringList{"tea+ t1.0 row 2 >4,"} << none << 1 << 2;
        // For teas, "was" gives the place among the teas counted from 1, not a row of the file.
        QTest::newRow("deleted tea") << Operation([](CsvVm &vm) { vm.removeTeas(0, 1); }) << QStringList{"tea- - row 0 was 1 1,a>"} << none << 1 << 2;
        QTest::newRow("moved tea") << Operation([](CsvVm &vm) { vm.moveTeas(0, 1, 1); }) << QStringList{"tea~ t0.0 row 2 was 2"} << none << 1 << 2;
        // clang-format on
    }
    void reviewListsWhatAnExportChanges() {
        QFETCH(Operation, operation);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, failing);
        QFETCH(int, changeCount);
        QFETCH(int, rowCount);
        Workbook book;
        book.load(fourRows);
        operation(book.vm);
        const WorkbookReview review(book.vm);
        QCOMPARE(shortLines(review.changes()), changes);
        QCOMPARE(shortLines(review.failing()), failing);
        QCOMPARE(review.changeCount(), qint64(changeCount));
        QCOMPARE(review.changedRowCount(), qint64(rowCount));
    }

    void anUneditedFileListsWhatTheWriterWritesOtherwise() {
        Workbook book;
        book.load(fixture("rewritten-on-export.csv"));
        const WorkbookReview review(book.vm);
        // The order is fixed: the byte-order mark first, then the rows from top to bottom, then
        // the final line end. Lines at the same row follow its columns.
        QCOMPARE(englishLines(review.changes()),
                 (QStringList{
                     "The byte-order mark at the start of the file is not written again",
                     "Row 1: \"Teabrew settings\",v1 written as Teabrew settings,v1",
                     "Row 2: 007,2 written as 7,2",
                     "Row 5 · Water temperature: \"85\" written as 85",
                     "Row 5 · Tea Types: x\"y written as \"x\"\"y\"",
                     "Row 6 · Soaking time: 9.50 written as 9.5",
                     "Row 6 · Total water injection volume: 0x100 written as 256",
                     "Row 6 · Steeping time 1: +5 written as 5",
                     "Row 6: the cells after the eighth are not written: extra,\"c\"",
                     "Row 7: \"end\" written as end",
                     "The line end (CR LF) after the last row is not written again",
                 }));
        // Eleven lines are listed, yet none counts as a change, because the user has edited
        // nothing.
        QCOMPARE(review.changeCount(), 0);
        QVERIFY(review.failing().empty());
        QCOMPARE(shortLine(review.changes().at(5)),
                 QStringLiteral("rewritten s1.1 row 6 9.50>9.5"));

        // An edit is what the cell will hold: it takes the rewrite's place. Typed back to the
        // stored text, the rewrite is there again.
        edit(book.vm, 1, SettingsField::SoakingTime, "10");
        // The old value is shown as 9.5, the text the cell held after reading, and not as the
        // file's 9.50. The line keeps index 5, since one line replaces another.
        QCOMPARE(englishLines(WorkbookReview(book.vm).changes()).at(5),
                 QStringLiteral("Row 6 · Soaking time: 9.5 → 10"));
        edit(book.vm, 1, SettingsField::SoakingTime, "9.5");
        QCOMPARE(englishLines(WorkbookReview(book.vm).changes()).at(5),
                 QStringLiteral("Row 6 · Soaking time: 9.50 written as 9.5"));
        // Rows that go take their rewrites with them; the footer follows the rows.
        book.vm.removeRows(0, 1);
        // The second row is now at position 0 in file row 5, and the footer has gone up from row 7
        // to row 6.
        const QStringList lines = shortLines(WorkbookReview(book.vm).changes());
        QVERIFY(lines.filter("\"85\"").isEmpty());
        QVERIFY(lines.contains("rewritten s0.1 row 5 9.50>9.5"));
        QVERIFY(lines.contains("text - row 6 \"end\">end"));
    }

    // Read as the spreadsheet that wrote it meant it, the file lists what the reading dropped
    // and mended, which the export writes in the dialect's form.
    void aFileFromASpreadsheetListsWhatTheReadingMended() {
        Workbook book;
        // Each settings row has eight values and two empty cells after them, which makes 2 x 2 = 4
        // padding cells. All six lines end in LF, and the text after the last one counts as an
        // empty seventh row.
        book.vm.importFrom(
            writeTempFile(book.dir, "calc.csv",
                          "h,,,\n\"1\",2,,\nn,m,,\nt,,,\n"
                          "85,100,300,25,25,25,25,x,,\n90,100,300,25,25,25,25,y,,\n"),
            FileReading::FromSpreadsheet);
        QCOMPARE(englishLines(WorkbookReview(book.vm).changes()),
                 (QStringList{
                     "Row 1: h,,, written as h",
                     "Row 2: \"1\",2,, written as 1,2",
                     "Row 3: n,m,, written as n,m",
                     "Row 4: t,,, written as t",
                     "4 empty cells padding 2 settings rows are not written",
                     "Row 7: the empty last row that was left out is written back (\"\")",
                     "6 rows end with LF alone and are written with CR LF",
                 }));
        QCOMPARE(WorkbookReview(book.vm).changeCount(), 0);
    }

    void anExportClearsTheRewrites() {
        Workbook book;
        book.load(fixture("rewritten-on-export.csv"));
        // Without this, the checks for no rewrites further down would pass even if the file had
        // none to begin with.
        QVERIFY(!book.vm.rewrites().isEmpty());
        edit(book.vm, 0, SettingsField::WaterTemp, "86");
        const QString written = book.exportHere();
        QVERIFY(book.vm.rewrites().isEmpty());
        // The edit to 86 is no longer a change either: after an export, the written file is what
        // the review compares with.
        QVERIFY(WorkbookReview(book.vm).changes().empty());
        // What was written is what the writer writes of it.
        book.vm.importFrom(written);
        QVERIFY(book.vm.rewrites().isEmpty());
        QVERIFY(WorkbookReview(book.vm).changes().empty());
    }

    void theReviewIsAgainstTheFileAsLastWritten() {
        Workbook book;
        book.load(fourRows);
        book.vm.moveRows(0, 1, 1);
        book.vm.insertRowTexts(0, {speciesRow});
        const QString written = book.exportHere();
        QVERIFY(WorkbookReview(book.vm).changes().empty());
        // Taken back, the insert is a deleted row of the written file and the move a move.
        book.vm.undo();
        book.vm.undo();
        QCOMPARE(changesOf(book.vm), (QStringList{"row- - row 0 was 5 85,100,300,0,0,0,0,N>",
                                                  "row~ s0.0 row 5 was 7"}));
        book.vm.revertAll();
        QVERIFY(!book.vm.isModified());
        // Reverting all leads back to the file last written, not to the one first loaded.
        QCOMPARE(book.vm.exportText(), readTempFile(written));
        QVERIFY(WorkbookReview(book.vm).changes().empty());
    }

    void revertTakesOneChangeBackInOneStep_data() {
        QTest::addColumn<Operation>("operation");
        // This is the index of the line to revert in the list of changes. The next columns are the
        // changes left afterwards and the order of the rows by species.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("rows");
        using F = SettingsField;
        // clang-format off
        QTest::newRow("typed cell") << Operation([](CsvVm &vm) { edit(vm, 1, F::SoakingTime, "90"); edit(vm, 2, F::SoakingTime, "250"); }) << 0 << QStringList{"cell s2.1 row 7 300>250"} << "A B C D";
        // A soaking time of 1 is less than the row's four times need, so they fail as well. Taking
        // back that one cell makes them pass again.
        QTest::newRow("a failing cell, with the times it broke") << Operation([](CsvVm &vm) { edit(vm, 2, F::SoakingTime, "1"); }) << 0 << QStringList() << "A B C D";
        QTest::newRow("tea cell") << Operation([](CsvVm &vm) { vm.editTeaCell(1, TeaField::Index, "x", vm.importGeneration()); }) << 0 << QStringList() << "A B C D";
        // The edit goes to C while it is pushed down to position 3. Once the inserted row is gone,
        // the same edit is listed at position 2.
        QTest::newRow("inserted row") << Operation([](CsvVm &vm) { vm.insertRowTexts(1, {speciesRow}); edit(vm, 3, F::WaterTemp, "96"); }) << 0 << QStringList{"cell s2.0 row 7 95>96"} << "A B C D";
        // From A N D, entry 1 brings back C alone. It goes right after A, the nearest row before
        // it in the file that is still there, and so ahead of the inserted N.
        QTest::newRow("deleted row, back among the file's rows") << Operation([](CsvVm &vm) { vm.removeRows(1, 2); vm.insertRowTexts(1, {speciesRow}); }) << 1 << QStringList{"row- - row 0 was 6 90,200,400,10,10,25,10,B>", "row+ s2.0 row 7 >85,100,300,0,0,0,0,N"} << "A C N D";
        // The row comes back as it was when deleted, with 99 in it, and that edit is a change
        // again.
        QTest::newRow("deleted row with its edit") << Operation([](CsvVm &vm) { edit(vm, 1, F::WaterTemp, "99"); vm.removeRows(1, 1); }) << 0 << QStringList{"cell s1.0 row 6 90>99"} << "A B C D";
        QTest::newRow("moved row") << Operation([](CsvVm &vm) { vm.moveRows(1, 2, 1); }) << 0 << QStringList() << "A B C D";
        // The two moves give B A D C, with B and D listed as moved. Taking back the first puts B
        // after A and leaves D where it is.
        QTest::newRow("moved row, another moved too") << Operation([](CsvVm &vm) { vm.moveRows(0, 1, 1); vm.moveRows(3, 1, -1); }) << 0 << QStringList{"row~ s2.0 row 7 was 8"} << "A B D C";
        QTest::newRow("inserted tea") << Operation([](CsvVm &vm) { vm.insertTea(0); }) << 0 << QStringList() << "A B C D";
        QTest::newRow("deleted tea") << Operation([](CsvVm &vm) { vm.removeTeas(1, 1); }) << 0 << QStringList() << "A B C D";
        QTest::newRow("moved tea") << Operation([](CsvVm &vm) { vm.moveTeas(0, 2, 1); }) << 0 << QStringList() << "A B C D";
        // clang-format on
    }
    void revertTakesOneChangeBackInOneStep() {
        QFETCH(Operation, operation);
        QFETCH(int, entry);
        QFETCH(QStringList, after);
        QFETCH(QString, rows);
        Workbook book;
        book.load(fourRows);
        operation(book.vm);
        const QStringList before = stateOf(book.vm);
        const QStringList changesBefore = changesOf(book.vm);
        // A revert must add exactly one step to the history, however many cells or rows it
        // touches.
        const int steps = book.vm.history().count();

        const WorkbookReview review(book.vm);
        book.vm.revert(review.changes().at(size_t(entry)));
        QCOMPARE(changesOf(book.vm), after);
        QCOMPARE(book.vm.history().count(), steps + 1);
        QCOMPARE(book.vm.undoLabel()->en, QStringLiteral("Revert change"));
        QStringList species;
        for (int row = 0; row < int(book.vm.rows().size()); ++row)
            species << book.vm.settingsText(row, SettingsField::TeaSpecies);
        QCOMPARE(species.join(u' '), rows);
        // What the review lists is what the export writes: the results are those of reading it.
        Workbook again;
        // Reading the exported text afresh must give the same state, so nothing worked out after
        // the revert can be left over from before it.
        again.load(book.vm.exportText());
        QCOMPARE(stateOf(again.vm, false), stateOf(book.vm, false));
        // The same line again is no longer there to take back.
        const QStringList reverted = stateOf(book.vm);
        // The entry still describes the old change. As the workbook no longer has it, nothing
        // happens and no step is added.
        book.vm.revert(review.changes().at(size_t(entry)));
        QCOMPARE(book.vm.history().count(), steps + 1);

        book.vm.undo();
        QCOMPARE(stateOf(book.vm), before);
        QCOMPARE(changesOf(book.vm), changesBefore);
        // Redo must lead to the same state as the revert itself, for which the state was kept
        // above.
        book.vm.redo();
        QCOMPARE(stateOf(book.vm), reverted);
    }

    void linesThatAreNoChangeRevertNothing() {
        Workbook book;
        book.load(fixture("rewritten-on-export.csv"));
        // The edit makes a change and a failing line for the same cell, so the review holds both a
        // line that can be reverted and lines that cannot.
        edit(book.vm, 0, SettingsField::WaterTemp, "200");
        const WorkbookReview review(book.vm);
        const int steps = book.vm.history().count();
        for (const ReviewEntry &entry : review.changes()) {
            if (entry.kind != ReviewEntry::Kind::CellChanged)
                book.vm.revert(entry);
        }
        // A failing line reports a check and not a change. It reverts nothing, even though its
        // cell was edited.
        book.vm.revert(review.failing().front());
        QCOMPARE(book.vm.history().count(), steps);
        QCOMPARE(englishLines(WorkbookReview(book.vm).changes()), englishLines(review.changes()));
    }

    void revertAllIsOneStepBackToTheFile() {
        Workbook book;
        book.load(fourRows);
        const QStringList file = stateOf(book.vm);
        const quint64 generation = book.vm.importGeneration();
        edit(book.vm, 0, SettingsField::WaterTemp, "200");
        // The rows run C A B D after this, C A B after the removal and N C A B after the insert.
        // The next two edits thus go to the new row and to A.
        book.vm.moveRows(0, 2, 1);
        book.vm.removeRows(3, 1);
        book.vm.insertRowTexts(0, {speciesRow});
        edit(book.vm, 0, SettingsField::WaterTemp, "81");
        edit(book.vm, 2, SettingsField::SoakingTime, "1");
        book.vm.editTeaCell(0, TeaField::Name, "x", generation);
        // The teas become b x c, then b x, then a new one before b. The last edit gives b an index
        // that is not a number.
        book.vm.moveTeas(0, 1, 1);
        book.vm.removeTeas(2, 1);
        book.vm.insertTea(0);
        book.vm.editTeaCell(1, TeaField::Index, "y", generation);
        // The state is kept so that undoing the revert can be checked against all the edits at
        // once, both failing and valid ones.
        const QStringList edited = stateOf(book.vm);
        const int steps = book.vm.history().count();

        book.vm.revertAll();
        QCOMPARE(stateOf(book.vm), file);
        QCOMPARE(book.vm.exportText(), book.vm.settingsFileText());
        QVERIFY(book.vm.isAllValid());
        QVERIFY(!book.vm.isModified());
        QVERIFY(WorkbookReview(book.vm).changes().empty());
        QCOMPARE(book.vm.history().count(), steps + 1);
        QCOMPARE(book.vm.undoLabel()->en, QStringLiteral("Revert all changes"));
        // Nothing to take back is no step.
        book.vm.revertAll();
        QCOMPARE(book.vm.history().count(), steps + 1);

        book.vm.undo();
        QCOMPARE(stateOf(book.vm), edited);
        QVERIFY(book.vm.isModified());
        book.vm.redo();
        QCOMPARE(stateOf(book.vm), file);
        // Back before the revert, the steps before it are taken back as they were done.
        book.vm.undo();
        // Each step has to undo cleanly from the state that the undone revert left, down to the
        // file as loaded.
        while (book.vm.history().canUndo())
            book.vm.undo();
        QCOMPARE(stateOf(book.vm), file);
    }

    void linesInBothLanguages_data() {
        QTest::addColumn<ReviewEntry>("entry");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        using K = ReviewEntry::Kind;
        // Entries are made by hand, since describing one needs no workbook. Those with no place in
        // a table get no table and position -1.
        const auto entry = [](K kind, std::optional<CheckedCell::Table> table, int position,
                              int column, int fileRow, int savedPlace, const QString &before,
                              const QString &after, bool passes) {
            ReviewEntry made;
            made.kind = kind;
            made.table = table;
            made.position = position;
            made.column = column;
            made.fileRow = fileRow;
            made.savedPlace = savedPlace;
            made.before = before;
            made.after = after;
            made.passes = passes;
            return made;
        };
        const auto settings = CheckedCell::Table::Settings;
        const auto teas = CheckedCell::Table::Teas;
        const int soaking = int(SettingsField::SoakingTime);
        const int name = int(TeaField::Name);
        // clang-format off
        QTest::newRow("cell") << entry(K::CellChanged, settings, 2, 0, 7, 7, "85", "90", true) << "第 7 列 · 注水溫度：85 → 90" << "Row 7 · Water temperature: 85 → 90";
        // An empty text is spelled out, as an arrow pointing at nothing would be hard to read.
        QTest::newRow("failing cell, emptied") << entry(K::CellChanged, settings, 2, soaking, 7, 7, "100", "", false) << "第 7 列 · 浸泡時間：100 → （空白）（不符）" << "Row 7 · Soaking time: 100 → (empty) (fails)";
        // The cell number counts from 1, so position 1 is cell 2.
        QTest::newRow("tea cell") << entry(K::TeaChanged, teas, 1, name, 3, 2, "b", "x", true) << "第 3 列第 2 格 · 名稱：b → x" << "Row 3, cell 2 · Name: b → x";
        // The texts of the row are part of the entry but stay out of the sentence.
        QTest::newRow("inserted row") << entry(K::RowInserted, settings, 4, 0, 9, 0, "", "1,2", true) << "第 9 列：新增的列" << "Row 9: inserted row";
        QTest::newRow("deleted row") << entry(K::RowDeleted, std::nullopt, -1, 0, 0, 6, "1,2", "", true) << "原第 6 列：刪除的列" << "Row 6 of the file: deleted row";
        QTest::newRow("moved row") << entry(K::RowMoved, settings, 0, 0, 5, 8, "", "", true) << "第 5 列：移動的列（原第 8 列）" << "Row 5: moved row (was row 8)";
        // Teas are named by their position plus one and not by file row, as each of them spans two
        // rows.
        QTest::newRow("inserted tea") << entry(K::TeaInserted, teas, 1, 0, 2, 0, "", "4,", true) << "第 2 種茶：新增的茶" << "Tea 2: inserted tea";
        QTest::newRow("deleted tea") << entry(K::TeaDeleted, std::nullopt, -1, 0, 0, 1, "1,a", "", true) << "原第 1 種茶：刪除的茶" << "Tea 1 of the file: deleted tea";
        QTest::newRow("moved tea") << entry(K::TeaMoved, teas, 0, 0, 2, 2, "", "", true) << "第 1 種茶：移動的茶（原第 2 種）" << "Tea 1: moved tea (was tea 2)";
        QTest::newRow("rewritten cell") << entry(K::CellRewritten, settings, 0, soaking, 5, 5, "9.50", "9.5", true) << "第 5 列 · 浸泡時間：9.50 寫成 9.5" << "Row 5 · Soaking time: 9.50 written as 9.5";
        QTest::newRow("rewritten text row") << entry(K::TextRowRewritten, std::nullopt, -1, 0, 2, 0, "007", "7", true) << "第 2 列：007 寫成 7" << "Row 2: 007 written as 7";
        QTest::newRow("cells after the eighth") << entry(K::CellsDropped, settings, 1, 7, 6, 6, "x,y", "", true) << "第 6 列：第 8 格之後的格不會寫入：x,y" << "Row 6: the cells after the eighth are not written: x,y";
        QTest::newRow("byte-order mark") << entry(K::ByteOrderMarkDropped, std::nullopt, -1, 0, 0, 0, "", "", true) << "檔案開頭的位元組順序記號（BOM）不會再寫入" << "The byte-order mark at the start of the file is not written again";
        QTest::newRow("final line end") << entry(K::FinalLineEndDropped, std::nullopt, -1, 0, 0, 0, "", "", true) << "最後一列之後的換行（CR LF）不會再寫入" << "The line end (CR LF) after the last row is not written again";
        // Here just the present text is shown; the earlier "1" is left out, unlike in the line of
        // a change.
        QTest::newRow("failing tea index") << entry(K::Failing, teas, 0, 0, 2, 1, "1", "x", false) << "第 2 列第 1 格 · 順序：x（不符）" << "Row 2, cell 1 · Index: x (fails)";
        // clang-format on
    }
    void linesInBothLanguages() {
        QFETCH(ReviewEntry, entry);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        const LocalizedText line = WorkbookReview::describe(entry);
        QCOMPARE(line.zh, zh);
        QCOMPARE(line.en, en);
    }

    // A file whose every value fails, or is written otherwise, lists the first lines of each
    // kind and counts the rest, rather than taking a line for each of millions of cells.
    void longListsKeepTheirFirstLinesAndCountTheRest() {
        Workbook book;
        const int rows = 30000; // seven failing values each: more than a list holds
        QByteArray text = "h\r\n1\r\na\r\nt\r\n";
        for (int row = 0; row < rows; ++row)
            text += "1.50,0,0,1,1,1,1,x\r\n";
        // The last line has no line end, so no entry about a dropped one joins the rewrites
        // counted below.
        book.load(text + "f");
        const WorkbookReview review(book.vm);
        QCOMPARE(review.failing().size(), WorkbookReview::maxListed);
        // The failing values number 30000 x 7 = 210000. Those listed and those merely counted must
        // add up to that.
        QCOMPARE(review.unlistedFailing(), qint64(rows) * 7 - qint64(WorkbookReview::maxListed));
        // "1.50" is written as 1.5 in every row: one line a row, all listed.
        QCOMPARE(review.changes().size(), size_t(rows));
        QCOMPARE(review.unlistedChanges(), qint64(0));
        QCOMPARE(review.changes().front().kind, ReviewEntry::Kind::CellRewritten);
        QCOMPARE(WorkbookReview::unlisted(10000).en, QStringLiteral("… and 10000 more not listed"));
    }

    void summaryCountsChangesAndRows_data() {
        QTest::addColumn<qint64>("changes");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        // clang-format off
        QTest::newRow("one") << qint64(1) << qint64(1) << "1 項變更，共 1 列" << "1 change in 1 row";
        // English picks singular or plural for each number by itself. The Chinese text is the same
        // for one and for many.
        QTest::newRow("in one row") << qint64(2) << qint64(1) << "2 項變更，共 1 列" << "2 changes in 1 row";
        QTest::newRow("many") << qint64(3) << qint64(2) << "3 項變更，共 2 列" << "3 changes in 2 rows";
        // clang-format on
    }
    void summaryCountsChangesAndRows() {
        QFETCH(qint64, changes);
        QFETCH(qint64, rows);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        const LocalizedText summary = WorkbookReview::summary(changes, rows);
        QCOMPARE(summary.zh, zh);
        QCOMPARE(summary.en, en);
    }
};

// The tests need an event loop but no windows, so they also run where there is no display.
QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
