/*
 * Tests the comparison of two settings files from their bytes to the text or JSON a user reads. A
 * case is written in the shorthand of fileOf, read by readSettingsFilesAtOnce, compared by
 * diffSettingsFiles and passed entry by entry to an output object, whose finish() call ends the
 * document. The output goes to a temporary stream, which writtenBy reads back for comparison. Text
 * cases run both with separate value tables and with shared ones, and must give the same lines.
 * Row numbers in the expected texts count lines of the file from 1, and the settings rows begin at
 * 5.
 */
#include "cli/diff_output.h"
#include "format/settings_layout.h"
#include "merge/settings_diff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cstdio>

namespace {

// A file written in short: rows separated by |, and {name} for the rows below, so that a case
// shows only what it changes.
QByteArray fileOf(QString text) {
    // The order of this table matters, because it is gone through once from top to bottom. {base}
    // brings in {lead} and {r0}, and {lead} brings in {header}, so a name has to stand above the
    // names its text contains; otherwise it would be left unexpanded in the file.
    static const std::pair<const char *, const char *> rows[] = {
        {"{base}", "{lead}|{r0}|{r1}|{r2}|{r3}|{r4}|{r5}|end"},
        {"{lead}", "{header}|{teas}|{title}"},
        // Values that repeat, which compare by a class of each value rather than by text.
        {"{many}",
         "{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}|{r1}"},
        {"{header}", "Teabrew settings,v1"},
        {"{teas}", "1,2,3|Oolong,Sencha,Puer"},
        {"{title}", ",注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種"},
        {"{r0}", "85,100,300,25,25,25,0,Oolong"},
        {"{r1}", "90,200,400,10,10,10,10,Sencha"},
        {"{r2}", "80,150,500,20,20,20,20,Puer"},
        {"{r3}", "95,300,600,30,30,30,30,Oolong"},
        {"{r4}", "88,250,700,40,40,40,40,Sencha"},
        {"{r5}", "92,120,800,5,5,5,5,Puer"},
    };
    for (const auto &[name, row] : rows)
        text.replace(QLatin1String(name), QString::fromUtf8(row));
    // The separator is turned into CRLF last, when the expanded rows have added their own
    // separators. A case therefore cannot hold a | inside a cell.
    return text.replace(u'|', QLatin1String("\r\n")).toUtf8();
}

// What a formatter wrote to a temporary stream.
template <typename Write> QByteArray writtenBy(Write write) {
    // The formatters write to a FILE, so the text takes a detour through a temporary file, which
    // the C library removes when it is closed.
    FILE *stream = std::tmpfile();
    write(stream);
    std::fflush(stream);
    // The position after writing is the length of the text, so it has to be read before rewind
    // sets it back to 0.
    QByteArray text(std::ftell(stream), Qt::Uninitialized);
    std::rewind(stream);
    const size_t read = std::fread(text.data(), 1, size_t(text.size()), stream);
    std::fclose(stream);
    // The array was made without initial contents, so it is cut to the bytes really read; a short
    // read would otherwise leave random bytes at the end.
    text.truncate(qsizetype(read));
    return text;
}

// With shared values the old rows are compared in place rather than copied: the same diff.
enum class Values { OwnTables, Shared };

// Takes one comparison from bytes to finished output. Both files are read together, and each is
// handed on with the bytes it came from, which the callers keep alive during the call.
void diffInto(DiffOutput &output, const QByteArray &oldBytes, const QByteArray &newBytes,
              bool exact, Values values = Values::OwnTables) {
    auto [oldFile, newFile] = readSettingsFilesAtOnce(oldBytes, newBytes);
    // Sharing has to be set up between reading and comparing, since it changes how the values of
    // the two files refer to each other.
    if (values == Values::Shared)
        shareValuesWith(oldFile, newFile);
    diffSettingsFiles({oldFile, oldBytes}, {newFile, newBytes}, SettingsDiffOptions{exact},
                      [&output](const SettingsDiffEntry &entry) { output.write(entry); });
    // Ends the output after the last entry. It is called for equal files too, where the expected
    // text is empty, without even the two lines that name the files.
    output.finish();
}

} // namespace

// Each data method below fills a table of cases for the test of the same name; the tests share no
// state, as files and outputs are made anew for each.
class TestSettingsDiff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each case's text output, lines separated by |; the lines naming the files lead any output.
    void textOutput_data() {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("equal files") << "{base}" << "{base}" << false << "en" << "";
        QTest::newRow("equal files, exact") << "{base}" << "{base}" << true << "en" << "";
        // {lead} takes four lines, so {r0} is row 5 and the changed {r1} is row 6. The new 95 lies
        // within 80-99, so no failure is added to the line.
        QTest::newRow("a cell that passes") << "{base}" << "{lead}|{r0}|95,200,400,10,10,10,10,Sencha|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "row 6 (Water temperature): 90 -> 95";
        QTest::newRow("a cell that fails its range") << "{base}" << "{lead}|{r0}|{r1}|200,150,500,20,20,20,20,Puer|{r3}|{r4}|{r5}|end" << false << "en" << "row 7 (Water temperature): 80 -> 200, fails 80-99";
        // The four times become 90 + 25 + 25 + 0 = 140 against a soaking time of 100, so the
        // changed cell itself is reported as failing.
        QTest::newRow("a time over the budget") << "{base}" << "{lead}|85,100,300,90,25,25,0,Oolong|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "row 5 (Steeping time 1): 25 -> 90, fails the soaking-time budget";
        // One cell changes, but the times add up to 75 and the soaking time is now 50. The
        // failures are in four other cells, so the line lists them by name after "fails:".
        QTest::newRow("a shorter soaking time that breaks the budget") << "{base}" << "{lead}|85,50,300,25,25,25,0,Oolong|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "row 5 (Soaking time): 100 -> 50; fails: Steeping time 1 (the soaking-time budget), Stirring time 1 (the soaking-time budget), Steeping time 2 (the soaking-time budget), Stirring time 2 (the soaking-time budget)";
        QTest::newRow("the tea species, unchecked") << "{base}" << "{lead}|85,100,300,25,25,25,0,Sencha|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "row 5 (Tea Types): Oolong -> Sencha";
        // The first inserted row uses 4 x 25 = 100 of 100 seconds and passes, as the limit itself
        // is allowed. The second uses 25 + 25 + 25 + 45 = 120, and its 70 and 5300 lie outside
        // their ranges as well.
        QTest::newRow("rows inserted") << "{base}" << "{lead}|{r0}|{r1}|{r2}|86,100,300,25,25,25,25,Oolong|70,100,5300,25,25,25,45,Oolong|{r3}|{r4}|{r5}|end" << false << "en" << "row 8 inserted: 86, 100, 300, 25, 25, 25, 25, Oolong|row 9 inserted: 70, 100, 5300, 25, 25, 25, 45, Oolong; fails: Water temperature (80-99), Total water injection volume (100-5000), Steeping time 1 (the soaking-time budget), Stirring time 1 (the soaking-time budget), Steeping time 2 (the soaking-time budget), Stirring time 2 (the soaking-time budget)";
        QTest::newRow("a row deleted") << "{base}" << "{lead}|{r0}|{r1}|{r2}|{r4}|{r5}|end" << false << "en" << "row 8 deleted (was row 8): 95, 300, 600, 30, 30, 30, 30, Oolong";
        // A deletion is placed by the new file: {r5} was row 10, but with {r0} gone only rows 5 to
        // 8 stand before it, so it is reported at row 9. The old number follows in brackets.
        QTest::newRow("the first and last rows deleted") << "{base}" << "{lead}|{r1}|{r2}|{r3}|{r4}|end" << false << "en" << "row 5 deleted (was row 5): 85, 100, 300, 25, 25, 25, 0, Oolong|row 9 deleted (was row 10): 92, 120, 800, 5, 5, 5, 5, Puer";
        // {r1} goes from row 6 to row 10. The rows between shift up by one and are not reported,
        // since their order among themselves is unchanged.
        QTest::newRow("a row moved") << "{base}" << "{lead}|{r0}|{r2}|{r3}|{r4}|{r5}|{r1}|end" << false << "en" << "row 10 moved from row 6";
        // A move is recognised by an unchanged row. With 90 turned into 91 the row at the end no
        // longer equals the old one, so a deletion and an insertion are reported.
        QTest::newRow("a row moved and edited") << "{base}" << "{lead}|{r0}|{r2}|{r3}|{r4}|{r5}|91,200,400,10,10,10,10,Sencha|end" << false << "en" << "row 6 deleted (was row 6): 90, 200, 400, 10, 10, 10, 10, Sencha|row 10 inserted: 91, 200, 400, 10, 10, 10, 10, Sencha";
        QTest::newRow("a deletion and an insertion") << "{base}" << "{lead}|{r0}|{r1}|{r2}|{r4}|{r5}|86,100,300,25,25,25,25,Oolong|end" << false << "en" << "row 8 deleted (was row 8): 95, 300, 600, 30, 30, 30, 30, Oolong|row 10 inserted: 86, 100, 300, 25, 25, 25, 25, Oolong";
        // Four old rows stand against four new ones, yet the first is not paired with the first:
        // the rows that share most of their cells are paired, which leaves one deletion at the top
        // and one insertion at the end.
        QTest::newRow("a row deleted, three changed in a cell each, one inserted") << "{base}" << "{lead}|90,200,401,10,10,10,10,Sencha|80,150,500,21,20,20,20,Puer|95,300,600,30,30,30,31,Oolong|86,100,300,25,25,25,25,Oolong|{r4}|{r5}|end" << false << "en" << "row 5 deleted (was row 5): 85, 100, 300, 25, 25, 25, 0, Oolong|row 5 (Total water injection volume): 400 -> 401|row 6 (Steeping time 1): 20 -> 21|row 7 (Stirring time 2): 30 -> 31|row 8 inserted: 86, 100, 300, 25, 25, 25, 25, Oolong";
        QTest::newRow("a tea renamed") << "{base}" << "{header}|1,2,3|Oolong,Gyokuro,Puer|{title}|{r0}|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "tea 2 name: \"Sencha\" -> \"Gyokuro\"";
        // The old teas 1, 2, 3 become 3, 1, 8, 9. Tea 3 counts as the one moved, tea 2 would stand
        // third after the two teas kept, and the new ones take places 3 and 4.
        QTest::newRow("teas moved, deleted, inserted") << "{base}" << "{header}|3,1,8,9|Puer,Oolong,Hojicha,Matcha|{title}|{r0}|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "tea 1 moved from tea 3|tea 3 deleted (was tea 2): 2, \"Sencha\"|tea 3 inserted: 8, \"Hojicha\"|tea 4 inserted: 9, \"Matcha\"";
        // Both cells of the tea differ, so nothing ties the new tea to the old one. In the next
        // case the name stays and only the index differs, which is reported as one changed cell.
        QTest::newRow("a tea in place of another, sharing no cell") << "{base}" << "{header}|1,7,3|Oolong,Matcha,Puer|{title}|{r0}|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "tea 2 deleted (was tea 2): 2, \"Sencha\"|tea 2 inserted: 7, \"Matcha\"";
        QTest::newRow("a tea's index") << "{base}" << "{header}|1,2,4|Oolong,Sencha,Puer|{title}|{r0}|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "tea 3 index: 3 -> 4";
        // The title row begins with an empty cell, so the tea species title is its ninth cell.
        // Cells are numbered from 1, and one that exists on only one side is added or removed
        // rather than changed.
        QTest::newRow("header, title and footer") << "{base}" << "Teabrew settings,v2,extra|{teas}|,注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2|{r0}|{r1}|{r2}|{r3}|{r4}|{r5}|fin" << false << "en" << "header, cell 2: \"v1\" -> \"v2\"|header, cell 3 added: \"extra\"|title, cell 9 removed: \"茶種\"|footer, cell 1: \"end\" -> \"fin\"";
        // Line breaks, tabs, quotes and backslashes are shown as escapes, so that one change stays
        // on one line. A plain value such as Oolong is shown without quotes in a settings row.
        QTest::newRow("values shown escaped") << "{base}" << "{lead}|85,100,300,25,25,25,0,\"Oo\r\nlong\"|{r1}|{r2}|{r3}|{r4}|{r5}|\"a\tb \"\"c\"\"\"" << false << "en" << "row 5 (Tea Types): Oolong -> \"Oo\\r\\nlong\"|footer, cell 1: \"end\" -> \"a\\tb \\\"c\\\"\"";
        QTest::newRow("only written otherwise, by value") << "{base}" << "{lead}|85,100,300,25,25,25,0,\"Oolong\"|{r1}|{r2}|{r3}|{r4}|{r5}|end" << false << "en" << "";
        // The quotes in the file change the bytes but not the value, so this difference appears
        // only in the exact comparison, marked as written; the case above it expects no output at
        // all.
        QTest::newRow("only written otherwise, exact") << "{base}" << "{lead}|85,100,300,25,25,25,0,\"Oolong\"|{r1}|{r2}|{r3}|{r4}|{r5}|end" << true << "en" << "row 5 (Tea Types): Oolong -> \"Oolong\" (as written)";
        QTest::newRow("9.50 against 9.5, by value") << "{lead}|{r0}|{r1}|80.50,150,500,20,20,20,20,Puer|end" << "{lead}|{r0}|{r1}|80.5,150,500,20,20,20,20,Puer|end" << false << "en" << "";
        // 0x1F4 is 256 + 240 + 4 = 500, so the hexadecimal spelling equals the plain one by value,
        // just as 85.0 equals 85.
        QTest::newRow("an integer against its floating-point value") << "{lead}|{r0}|{r1}|85,150,500,20,20,20,20,Puer|end" << "{lead}|{r0}|{r1}|85.0,150,0x1F4,20,20,20,20,Puer|end" << false << "en" << "";
        QTest::newRow("an integer against its floating-point value, exact") << "{lead}|{r0}|{r1}|85,150,500,20,20,20,20,Puer|end" << "{lead}|{r0}|{r1}|85.0,150,500,20,20,20,20,Puer|end" << true << "en" << "row 7 (Water temperature): 85 -> 85.0 (as written)";
        QTest::newRow("9.50 against 9.5, exact") << "{lead}|{r0}|{r1}|80.50,150,500,20,20,20,20,Puer|end" << "{lead}|{r0}|{r1}|80.5,150,500,20,20,20,20,Puer|end" << true << "en" << "row 7 (Water temperature): 80.50 -> 80.5 (as written)";
        QTest::newRow("exact, text rows and teas") << "{base}" << "\"Teabrew settings\",v1|1,2,03|Oolong,\"Sencha\",Puer|{title}|{r0}|{r1}|{r2}|{r3}|{r4}|{r5}|\"end\"" << true << "en" << "header, cell 1: Teabrew settings -> \"Teabrew settings\" (as written)|tea 2 name: Sencha -> \"Sencha\" (as written)|tea 3 index: 3 -> 03 (as written)|footer, cell 1: end -> \"end\" (as written)";
        // The quoted 90 must not keep row 6 from being paired with its old self, and {r3} is still
        // seen as one move, from row 8 to row 10.
        QTest::newRow("exact, with rows moved and changed") << "{base}" << "{lead}|{r0}|\"90\",200,400,10,10,10,10,Sencha|{r2}|{r4}|{r5}|{r3}|end" << true << "en" << "row 6 (Water temperature): 90 -> \"90\" (as written)|row 10 moved from row 8";
        // {many} is 16 equal rows, at 5 to 20, so the changed row is 21; the second block fills 22
        // to 37. The equal rows around it must not pull the pairing out of place.
        QTest::newRow("values that repeat, a cell changed among them") << "{lead}|{many}|{r2}|{many}|{r2}|end" << "{lead}|{many}|80,150,501,20,20,20,20,Puer|{many}|{r2}|end" << false << "en" << "row 21 (Total water injection volume): 500 -> 501";
        // Row 21 differs only in how 80.50 is spelled and is left out. Row 38 has the same
        // difference and a new tea species, of which only the species is reported.
        QTest::newRow("values that repeat, 80.50 against 80.5") << "{lead}|{many}|80.50,150,500,20,20,20,20,Puer|{many}|80.50,150,500,20,20,20,20,Puer|end" << "{lead}|{many}|80.5,150,500,20,20,20,20,Puer|{many}|80.5,150,500,20,20,20,20,Sencha|end" << false << "en" << "row 38 (Tea Types): Puer -> Sencha";
        QTest::newRow("values that repeat, rows moved") << "{lead}|{many}|{r2}|{r3}|{many}|end" << "{lead}|{r3}|{many}|{r2}|{many}|end" << false << "en" << "row 5 moved from row 22";
        // In Chinese the names, the reason and the wording change, while the values and the arrow
        // stay. {r4} is missing from the new file, so it is reported at row 9, where {r5} now
        // stands.
        QTest::newRow("in Chinese") << "{base}" << "{header}|1,2,3|Oolong,Gyokuro,Puer|{title}|{r0}|{r1}|200,150,500,20,20,20,20,Puer|{r3}|{r5}|end" << false << "zh" << "第 2 種茶的名稱：\"Sencha\" -> \"Gyokuro\"|第 7 列（注水溫度）：80 -> 200，不符 80-99|第 9 列刪除（原第 9 列）：88, 250, 700, 40, 40, 40, 40, Sencha";
        // clang-format on
    }

    void textOutput() {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(bool, exact);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        const TranslateEnum lang =
            language == QLatin1String("zh") ? TranslateEnum::zh : TranslateEnum::en;
        // The two lines naming the files are expected only when there is a change. The replacement
        // alters expected itself, which is harmless because it runs once, before the loop over
        // both ways of holding values.
        const QString lines = expected.isEmpty()
                                  ? QString()
                                  : QStringLiteral("--- old.csv\n+++ new.csv\n") +
                                        expected.replace(u'|', u'\n') + QLatin1Char('\n');
        for (const Values values : {Values::OwnTables, Values::Shared}) {
            const QByteArray written = writtenBy([&](FILE *stream) {
                DiffTextOutput output(stream, lang, QStringLiteral("old.csv"),
                                      QStringLiteral("new.csv"));
                diffInto(output, fileOf(oldText), fileOf(newText), exact, values);
            });
            QCOMPARE(QString::fromUtf8(written), lines);
        }
    }

    // A row deleted or inserted is written from its values' bytes: the same line as the one
    // its texts make (diffLine), whatever its cells hold, in either language.
    void rowLinesAsTheirTexts_data() {
        QTest::addColumn<QString>("cell");
        // clang-format off
        const std::pair<const char *, QString> cells[] = {
            {"plain", QStringLiteral("Oolong")},
            {"Chinese", QString::fromUtf8("阿里山烏龍")},
            {"a space inside", QStringLiteral("Earl Grey")},
            {"spaces at the ends", QStringLiteral(" Sencha ")},
            {"a comma", QStringLiteral("Assam, second flush")},
            {"quotes and a backslash", QStringLiteral("高山 \"冬片\" C:\\tea")},
            {"empty", QString()},
            {"a tab and a line break", QStringLiteral("a\tb\r\nc")},
            {"a no-break space at an end", QString::fromUtf8("Puer\u00A0")},
            {"a no-break space inside", QString::fromUtf8("Pu\u00A0er")},
            {"an ideographic space first", QString::fromUtf8("\u3000Puer")},
            {"a C1 control", QString::fromUtf8("Pu\u0085er")},
            {"a line separator", QString::fromUtf8("Pu\u2028er")},
            {"a byte-order mark first", QString::fromUtf8("\uFEFFPuer")},
            {"beyond the first plane", QString::fromUtf8("Puer \U0001F375")},
            {"a number written otherwise", QStringLiteral("085.50")},
        };
        // clang-format on
        for (const auto &[name, cell] : cells)
            QTest::newRow(name) << cell;
    }

    void rowLinesAsTheirTexts() {
        QFETCH(QString, cell);
        QString quoted = cell;
        // Inside a quoted CSV cell a quote is written twice. The cell is put in quotes whatever it
        // holds, so commas and line breaks stay within it.
        quoted.replace(u'"', QLatin1String("\"\""));
        const QString row = QStringLiteral("85,100,300,25,25,25,0,\"%1\"").arg(quoted);
        const QByteArray oldBytes = fileOf(QStringLiteral("{lead}|{r0}|%1|{r1}|end").arg(row));
        // The zeros are replaced before the shorthand is expanded, so {r0} becomes {r1} and the
        // row turns into 85,111,311,25,25,25,1. The two rows at the end thus differ from the old
        // one in several cells. Both arguments are filled in one call, so text put in first is not
        // searched for a second marker.
        const QByteArray newBytes =
            fileOf(QStringLiteral("{lead}|{r0}|{r1}|%1|%2|end").arg(row, row).replace(u'0', u'1'));
        for (const TranslateEnum language : {TranslateEnum::en, TranslateEnum::zh}) {
            QString byTexts;
            const QByteArray written = writtenBy([&](FILE *stream) {
                DiffTextOutput output(stream, language, QStringLiteral("old.csv"),
                                      QStringLiteral("new.csv"));
                auto [oldFile, newFile] = readSettingsFilesAtOnce(oldBytes, newBytes);
                diffSettingsFiles(oldFile, newFile, SettingsDiffOptions{},
                                  [&](const SettingsDiffEntry &entry) {
                                      // The same entry goes to the stream and to diffLine, so a
                                      // difference between the two results can only come from how
                                      // the line is built.
                                      output.write(entry);
                                      byTexts += diffLine(entry, language) + u'\n';
                                  });
                output.finish();
            });
            // Proves that the case produced an inserted row, in the wording of either language;
            // without one, the comparison would pass without testing what it is for.
            QVERIFY(byTexts.contains(QLatin1String("inserted")) ||
                    byTexts.contains(QString::fromUtf8("插入")));
            QCOMPARE(QString::fromUtf8(written),
                     QStringLiteral("--- old.csv\n+++ new.csv\n") + byTexts);
        }
    }

    // The JSON document reads back as one change object an entry, every field there.
    void jsonOutput() {
        const QByteArray written = writtenBy([](FILE *stream) {
            DiffJsonOutput output(stream, TranslateEnum::en);
            // {r1} moves to the end and {r3} changes in two cells, its water temperature and its
            // species, so three entries are expected. The line break in the quoted cell is a
            // single line feed, which JSON has to escape.
            diffInto(output, fileOf(QStringLiteral("{base}")),
                     fileOf(QStringLiteral("{lead}|{r0}|{r2}|200,300,600,30,30,30,30,\"Oo\nlong\"|"
                                           "{r4}|{r5}|{r1}|end")),
                     false);
        });
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(written, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray changes = document.array();
        // The number is checked first, so that the positions read below are known to exist. The
        // entries follow the new file: row 7 twice, then row 10.
        QCOMPARE(changes.size(), 3);

        const QJsonObject moved = changes.at(2).toObject();
        QCOMPARE(moved.value(QLatin1String("change")).toString(), QStringLiteral("moved"));
        QCOMPARE(moved.value(QLatin1String("oldFileRow")).toInt(), 6);
        QCOMPARE(moved.value(QLatin1String("newFileRow")).toInt(), 10);

        const QJsonObject water = changes.at(0).toObject();
        QCOMPARE(water.value(QLatin1String("part")).toString(), QStringLiteral("settings"));
        QCOMPARE(water.value(QLatin1String("change")).toString(), QStringLiteral("changed"));
        // Positions count settings rows from 0 in their own file: {r3} was the fourth row,
        // position 3, and is now the third, position 2. File rows count lines from 1, so that
        // third row is row 7 in the message.
        QCOMPARE(water.value(QLatin1String("oldPosition")).toInt(), 3);
        QCOMPARE(water.value(QLatin1String("newPosition")).toInt(), 2);
        QCOMPARE(water.value(QLatin1String("field")).toString(), QStringLiteral("waterTemp"));
        QCOMPARE(water.value(QLatin1String("fieldName")).toString(),
                 QStringLiteral("Water temperature"));
        QCOMPARE(water.value(QLatin1String("oldText")).toString(), QStringLiteral("95"));
        QCOMPARE(water.value(QLatin1String("newText")).toString(), QStringLiteral("200"));
        // A missing key reads as undefined, not as null, so this passes only if the field is
        // present and holds null.
        QVERIFY(water.value(QLatin1String("oldRow")).isNull());
        QCOMPARE(water.value(QLatin1String("asWritten")).toBool(), false);
        const QJsonObject rule = water.value(QLatin1String("rule")).toObject();
        QCOMPARE(rule.value(QLatin1String("kind")).toString(), QStringLiteral("range"));
        QCOMPARE(rule.value(QLatin1String("low")).toInt(), 80);
        QCOMPARE(rule.value(QLatin1String("high")).toInt(), 99);
        QCOMPARE(rule.value(QLatin1String("passes")).toBool(), false);
        // The rule describes the changed cell, while this list names the cells of the row that
        // fail after the change. Here the two agree: 200 lies above 99.
        QCOMPARE(water.value(QLatin1String("failing")).toArray(),
                 QJsonArray{QStringLiteral("waterTemp")});
        QCOMPARE(water.value(QLatin1String("message")).toString(),
                 QStringLiteral("row 7 (Water temperature): 95 -> 200, fails 80-99"));

        const QJsonObject species = changes.at(1).toObject();
        QCOMPARE(species.value(QLatin1String("newText")).toString(), QStringLiteral("Oo\nlong"));
        // The tea species has no rule, and that is written as null rather than left out.
        QVERIFY(species.value(QLatin1String("rule")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestSettingsDiff)
#include "tst_settings_diff.moc"
