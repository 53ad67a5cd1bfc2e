/*
 * Checks searching, replacing and row filtering in a loaded workbook, and the controller that
 * steps through matches. Cells and scopes are written as short names such as "row 0 waterTemp",
 * which helpers turn into positions and back, so the data rows read as plain text. Each
 * data-driven case loads the same small file into a fresh workbook, applies its edits and compares
 * the result with a literal expectation, for searches and filters also with a slow scan of the
 * cells. Replacements are undone and redone too, with the whole state compared at both ends. The
 * controller tests work on one search step by step, so the order of their calls matters.
 */
#include "i18n/translate_enum.h"
#include "platform/text_file.h"
#include "rules/number_text.h"
#include "support/fake_file_dialogs.h"
#include "support/loaded_workbook.h"
#include "support/temp_files.h"
#include "vm/find_controller.h"
#include "workbook/cell_finder.h"
#include "workbook/cell_place.h"
#include "workbook/csv_vm.h"
#include "workbook/row_filter.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using Workbook = LoadedWorkbook;

// Teas 1 Oolong, 2 Green and 13 "No. 13 Oolong"; the rows are told apart by their species.
const QByteArray fourRows = "h\r\n"
                            "1,2,13\r\n"
                            "Oolong,Green,No. 13 Oolong\r\n"
                            "t\r\n"
                            "85,100,300,25,25,25,25,Oolong\r\n"
                            "90,200,400,10,10,25,10,Green\r\n"
                            "95,300,500,50,50,50,50,oolong high\r\n"
                            "80,400,600,0,0,0,0,D\r\n"
                            "f";

using Table = CheckedCell::Table;
using Change = std::function<void(Workbook &)>;

// "tea 2 name", "row 0 waterTemp".
QString nameOf(Table table, int position, int column) {
    // The int column is cast to the enum of its own table, so a column number means nothing
    // without the table beside it: column 1 of a tea is its name, column 1 of a row is another
    // field altogether.
    if (table == Table::Teas)
        return QStringLiteral("tea %1 %2").arg(position).arg(teaKey(TeaField(column)));
    return QStringLiteral("row %1 %2").arg(position).arg(fieldInfo(SettingsField(column)).key);
}
QString nameOf(const FoundCell &cell) {
    return nameOf(cell.table, cell.position, cell.column);
}

FoundCell cellNamed(const QString &name) {
    // The inverse of nameOf for well-formed names. A tea part other than "index" is taken as the
    // name column, and a settings key is dereferenced unchecked, so a misspelt key in a data row
    // is undefined behaviour and not a failed comparison.
    const QStringList parts = name.split(u' ');
    if (parts.at(0) == QLatin1String("tea"))
        return {Table::Teas, parts.at(1).toInt(), parts.at(2) == QLatin1String("index") ? 0 : 1};
    return {Table::Settings, parts.at(1).toInt(), int(*settingsFieldOfKey(parts.at(2)))};
}

// "" everywhere, "teas index" or "rows restTime1" one column, "rows 1-2" or "teas 0-1" the rows
// selected.
FindScope scopeNamed(const QString &name) {
    FindScope scope;
    if (name.isEmpty())
        return scope;
    const QStringList parts = name.split(u' ');
    const Table table = parts.at(0) == QLatin1String("teas") ? Table::Teas : Table::Settings;
    // A hyphen is what tells a range of rows from a column key. Both ends are inclusive in the
    // name while the scope holds a first row and a count: "rows 1-2" becomes first 1, count 2, and
    // "teas 2-2" becomes first 2, count 1.
    if (const QStringList rows = parts.at(1).split(u'-'); rows.size() == 2) {
        scope.rows =
            FindScope::Rows{table, rows.at(0).toInt(), rows.at(1).toInt() - rows.at(0).toInt() + 1};
        return scope;
    }
    scope.table = table;
    // The column is an index into the table chosen just above. As in cellNamed, a settings key
    // must exist, because the lookup is dereferenced directly.
    scope.column = table == Table::Teas ? (parts.at(1) == QLatin1String("index") ? 0 : 1)
                                        : int(*settingsFieldOfKey(parts.at(1)));
    return scope;
}

// The text with options named: "case", "whole", "regex", any of them, or none.
FindPattern patternOf(const QString &text, const QString &options) {
    // Skipping empty parts makes "" an empty list, which leaves the defaults: any case, part of a
    // cell, plain text. The order of the words does not matter.
    const QStringList named = options.split(u' ', Qt::SkipEmptyParts);
    return FindPattern(
        text, {named.contains(QLatin1String("case")) ? Qt::CaseSensitive : Qt::CaseInsensitive,
               named.contains(QLatin1String("whole")), named.contains(QLatin1String("regex"))});
}

QStringList split(const QString &names) {
    // Without skipping empty parts, "" would give one empty name, and the tests that use the size
    // of this list as the expected number of matches would expect 1 where they mean 0. Cell texts
    // in an expectation must not contain a comma and a space, or they would count twice.
    return names.split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

// Every cell in file order, and past the end of each table a cell that is not there.
std::vector<FoundCell> everyCell(const CsvVm &vm) {
    std::vector<FoundCell> cells;
    // The bound is <= on purpose: with three teas it yields positions 0 to 3, the last being the
    // tea that is not there. The same holds for the rows below, so a finder is also asked about
    // positions just past the end.
    for (int tea = 0; tea <= vm.teaCount(); ++tea) {
        for (int column = 0; column < 2; ++column)
            cells.push_back({Table::Teas, tea, column});
    }
    for (int row = 0; row <= int(vm.rows().size()); ++row) {
        for (int column = 0; column < settingsFieldCount; ++column)
            cells.push_back({Table::Settings, row, column});
    }
    return cells;
}

// Every cell with its text, one line each.
QStringList textsOf(const CsvVm &vm) {
    QStringList lines;
    for (const FoundCell &cell : everyCell(vm)) {
        // everyCell adds one position past the end of each table, and those have no text to read,
        // so they are left out here before the text is asked for.
        const bool exists = cell.table == Table::Teas ? cell.position < vm.teaCount()
                                                      : cell.position < vm.rows().size();
        if (!exists)
            continue;
        lines << nameOf(cell) + QStringLiteral(": ") +
                     (cell.table == Table::Teas
                          ? vm.teaText(cell.position, TeaField(cell.column))
                          : vm.settingsText(cell.position, SettingsField(cell.column)));
    }
    return lines;
}

// The lines of `after` that differ from those of `before`, joined as the tables give them.
QString changedLines(const QStringList &before, const QStringList &after) {
    QStringList changed;
    // Lines are compared by position, so this suits changes that keep the number of cells. Extra
    // lines at the end of `after` count as changed; lines that only `before` has are not reported.
    for (qsizetype line = 0; line < after.size(); ++line) {
        if (line >= before.size() || before.at(line) != after.at(line))
            changed << after.at(line);
    }
    return changed.join(QStringLiteral(", "));
}

QString failingCells(const CsvVm &vm) {
    QStringList names;
    // nextFailing goes round the end of the file, so the walk would not stop by itself once
    // something fails. It ends when the first name comes up again, or at once when nothing fails.
    // A failing tea is named by its index column, whichever tea it is.
    for (auto cell = vm.nextFailing(std::nullopt, true); cell; cell = vm.nextFailing(cell, true)) {
        const QString name = cell->table == Table::Teas
                                 ? nameOf(Table::Teas, cell->position, 0)
                                 : nameOf(Table::Settings, cell->position, int(cell->field));
        if (!names.isEmpty() && names.first() == name)
            break;
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

// Everything an undo must give back: texts, pending edits, results, the file it would write.
QStringList stateOf(const CsvVm &vm) {
    // The cell texts come first, and that order is relied on: the replace tests hand this list to
    // changedLines as `before` against a bare textsOf list, which lines up only because both begin
    // with the same cells.
    QStringList lines = textsOf(vm);
    for (int row = 0; row < int(vm.rows().size()); ++row) {
        for (const SettingsFieldInfo &info : settingsFields()) {
            // A field without a pending edit shows "-", and one without a validity result counts
            // as valid. The last three values go into a single arg call, which fills them in one
            // pass, so a percent sign in a pending text is not taken for a placeholder.
            lines
                << QStringLiteral("row %1 %2 pending %3 valid %4")
                       .arg(row)
                       .arg(info.key, vm.pendingValue(row, info.key).value_or("-"),
                            QVariant(vm.validity(info.validityKey, row).value_or(true)).toString());
        }
    }
    lines << failingCells(vm);
    lines << QString::fromUtf8(vm.exportText());
    return lines;
}

void edit(Workbook &book, int row, SettingsField field, const QString &text) {
    // The typing step is closed before the edit is made, and the import generation is read at the
    // moment of the call, so a test can edit after loading another file without keeping a number
    // of its own.
    book.vm.closeTypingStep();
    book.vm.editSettingsCell(row, field, text, book.vm.importGeneration());
}

// Numbers by value, texts regardless of case, empty texts last: where a text stands against
// another, by a plain reading of each.
int plainOrder(const QString &a, const QString &b) {
    // Kinds rank numbers 0, texts 1 and blanks 2, and the difference of two ranks is already the
    // order. So "150" stands before "Oolong" and both before "". Within a kind, "85.0" equals "85"
    // by value, "OOLONG" equals "Oolong", and two blanks are equal even if one holds spaces.
    const auto kind = [](const QString &text) {
        return text.trimmed().isEmpty() ? 2 : readNumber(text) ? 0 : 1;
    };
    if (kind(a) != kind(b))
        return kind(a) - kind(b);
    if (kind(a) == 0) {
        const double x = readNumber(a)->toDouble();
        const double y = readNumber(b)->toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return kind(a) == 1 ? a.compare(b, Qt::CaseInsensitive) : 0;
}

// The rows a filter keeps, cell by cell through the workbook's public reading.
QString plainRowsKept(const CsvVm &vm, const RowFilter &filter, const CellFinder &finder) {
    QStringList kept;
    for (int row = 0; row < int(vm.rows().size()); ++row) {
        // One qualifying field is enough to keep the row, so the flag is gathered over the fields
        // with |= and the row is added once, after the last field.
        bool keeps = false;
        for (const SettingsFieldInfo &info : settingsFields()) {
            const QString text = vm.settingsText(row, info.field);
            switch (filter.kind) {
            case RowFilter::Kind::Failing:
                // The comparison is between an optional and false: a field without a result is not
                // equal to false, so it does not count as failing.
                keeps |= vm.validity(info.validityKey, row) == false;
                break;
            case RowFilter::Kind::Changed:
                // Being a new row does not depend on the field, so such a row is kept even where
                // none of its values differ from anything.
                keeps |= vm.settingsChangedFrom(row, info.field) || vm.isNewRow(row) ||
                         vm.settingsConflictWith(row, info.field);
                break;
            case RowFilter::Kind::FindMatch:
                keeps |= finder.matches({Table::Settings, row, int(info.field)});
                break;
            case RowFilter::Kind::ColumnEquals:
                // The scan visits every field, so the two column filters must test the column
                // themselves; otherwise a value equal to the filter's in some other column would
                // keep the row.
                keeps |= info.field == filter.column && plainOrder(text, filter.value) == 0;
                break;
            case RowFilter::Kind::ColumnBetween: {
                // The bounds may be given either way round and are put in order first. With "90"
                // and "80", low becomes 80 and high 90, so water temperatures 85 and 80 are kept
                // while 95 is not. Both ends are included. A blank stands after the texts, so it
                // falls outside a range that ends in a number or a text.
                const bool upward = plainOrder(filter.value, filter.upTo) <= 0;
                const QString &low = upward ? filter.value : filter.upTo;
                const QString &high = upward ? filter.upTo : filter.value;
                keeps |= info.field == filter.column && plainOrder(text, low) >= 0 &&
                         plainOrder(text, high) <= 0;
                break;
            }
            }
        }
        if (keeps)
            kept << QString::number(row);
    }
    return kept.join(u' ');
}

} // namespace

// QTest columns and QFETCH carry their values through the meta-type system, so both types are
// declared to it. This has to stand at global scope, outside the unnamed namespace, and before the
// data functions that use the types.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(RowFilter)

class TestFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a change made after loading, the text and options, the scope, and the matches
    // in file order. The positions in `found` are those after the change, not those of the file as
    // loaded.
    void searches_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("found");
        const Change none = [](Workbook &) {};
        using F = SettingsField;
        // clang-format off
        QTest::newRow("teas and rows, any case") << none << "oolong" << "" << ""
            << "tea 0 name, tea 2 name, row 0 teaSpecies, row 2 teaSpecies";
        QTest::newRow("case kept") << none << "Oolong" << "case" << ""
            << "tea 0 name, tea 2 name, row 0 teaSpecies";
        // For a tea the index comes before its name, hence "tea 2 index" (13) and then "tea 2
        // name" (No. 13 Oolong). Rows follow the teas, field by field: row 0 has 100 for soaking,
        // row 1 has 10 in three of its four times.
        QTest::newRow("index before name, field by field") << none << "1" << "" << ""
            << "tea 0 index, tea 2 index, tea 2 name, row 0 soakingTime, row 1 restTime1, row 1 stirringTime1, row 1 stirringTime2";
        QTest::newRow("one settings column") << none << "1" << "" << "rows stirringTime1"
            << "row 1 stirringTime1";
        QTest::newRow("one tea column") << none << "1" << "" << "teas index"
            << "tea 0 index, tea 2 index";
        QTest::newRow("no match") << none << "oolong tea" << "" << "" << "";
        QTest::newRow("empty text finds nothing") << none << "" << "" << "" << "";
        // Matches are gained and lost at once: 80 to 81 and tea index 2 to 21 now contain a 1,
        // while the soaking time going from 100 to 200 no longer does. A finder that still matched
        // the loaded values would get all three wrong.
        QTest::newRow("pending edits by their text") << Change([](Workbook &book) {
                edit(book, 3, F::WaterTemp, "81");
                edit(book, 0, F::SoakingTime, "200");
                book.vm.editTeaCell(1, TeaField::Index, "21", book.vm.importGeneration());
            }) << "1" << "" << ""
            << "tea 0 index, tea 1 index, tea 2 index, tea 2 name, row 1 restTime1, row 1 stirringTime1, row 1 stirringTime2, row 3 waterTemp";
        // The arguments are first row, count and distance. The move puts Green above Oolong, then
        // the removal at 2 takes out "oolong high", which leaves one matching row, at position 1.
        QTest::newRow("rows moved and deleted") << Change([](Workbook &book) {
                book.vm.moveRows(0, 1, 1);
                book.vm.removeRows(2, 1);
            }) << "oolong" << "" << ""
            << "tea 0 name, tea 2 name, row 1 teaSpecies";
        QTest::newRow("teas moved and deleted") << Change([](Workbook &book) {
                book.vm.moveTeas(0, 1, 1);
                book.vm.removeTeas(0, 1);
            }) << "oolong" << "" << ""
            << "tea 0 name, tea 1 name, row 0 teaSpecies, row 2 teaSpecies";
        // The new row goes in at 1 and is found by a text the file did not have. The rows from
        // there on shift down by one, so "oolong high" is now row 3.
        QTest::newRow("rows with values new since") << Change([](Workbook &book) {
                book.vm.insertRowTexts(1, {{"85", "100", "300", "0", "0", "0", "0", "Oolong tip"}});
            }) << "oolong" << "" << ""
            << "tea 0 name, tea 2 name, row 0 teaSpecies, row 1 teaSpecies, row 3 teaSpecies";
        QTest::newRow("edits exported") << Change([](Workbook &book) {
                edit(book, 3, F::TeaSpecies, "Oolong too");
                edit(book, 0, F::TeaSpecies, "Assam");
                book.vm.exportTo(book.dir.filePath(QStringLiteral("out.csv")));
            }) << "oolong" << "" << ""
            << "tea 0 name, tea 2 name, row 2 teaSpecies, row 3 teaSpecies";
        // The second file has one tea and three rows, fewer than the first, and none of its teas
        // match. Results kept from the first file would show up as matches at positions that no
        // longer hold them.
        QTest::newRow("another file imported") << Change([](Workbook &book) {
                book.load("h\r\n5\r\nassam\r\nt\r\n"
                          "81,101,301,1,2,3,4,Assam\r\n82,102,302,5,6,7,8,oolong\r\n"
                          "83,103,303,9,11,12,13,Oolong\r\nf", QStringLiteral("other.csv"));
            }) << "oolong" << "" << "" << "row 1 teaSpecies, row 2 teaSpecies";
        QTest::newRow("whole cell, any case") << none << "oolong" << "whole" << ""
            << "tea 0 name, row 0 teaSpecies";
        QTest::newRow("whole cell, case kept") << none << "oolong" << "case whole" << "" << "";
        QTest::newRow("regular expression") << none << "^[0-9]{3}$" << "regex" << "rows 0-1"
            << "row 0 soakingTime, row 0 totalWater, row 1 soakingTime, row 1 totalWater";
        QTest::newRow("regular expression, any case") << none << "OO.*G$" << "regex" << ""
            << "tea 0 name, tea 2 name, row 0 teaSpecies";
        QTest::newRow("regular expression, case kept") << none << "^o" << "case regex" << ""
            << "row 2 teaSpecies";
        // The whole-cell condition must hold for the alternatives together. If it bound only to
        // the ends of "1|2", index 13 would be found through its leading 1 and 25 through its
        // leading 2.
        QTest::newRow("whole cell of alternatives") << none << "1|2" << "regex whole" << ""
            << "tea 0 index, tea 1 index";
        QTest::newRow("regular expression of a pending edit") << Change([](Workbook &book) {
                edit(book, 1, F::TeaSpecies, "Green 2");
            }) << "\\d$" << "regex" << "rows teaSpecies" << "row 1 teaSpecies";
        QTest::newRow("a pattern that does not compile") << none << "(oolong" << "regex" << "" << "";
        QTest::newRow("in the selected rows") << none << "oolong" << "" << "rows 1-2"
            << "row 2 teaSpecies";
        QTest::newRow("in the selected teas") << none << "1" << "" << "teas 2-2"
            << "tea 2 index, tea 2 name";
        // The scope asks for seven rows from 3 on, of which only row 3 exists. The whole-cell
        // option keeps out 80, 400 and 600, which merely contain a 0.
        QTest::newRow("selected rows past the end") << none << "0" << "whole" << "rows 3-9"
            << "row 3 restTime1, row 3 stirringTime1, row 3 restTime2, row 3 stirringTime2";
        // clang-format on
    }
    void searches() {
        QFETCH(Change, change);
        QFETCH(QString, text);
        QFETCH(QString, options);
        QFETCH(QString, scope);
        QFETCH(QString, found);
        Workbook book;
        book.load(fourRows);
        const CellFinder finder(book.vm, patternOf(text, options), scopeNamed(scope));
        // The finder has matched the values as they were loaded; it reads the workbook anew.
        finder.count();
        change(book);

        const QStringList expected = split(found);
        QStringList visited;
        finder.forEachMatch([&visited](const FoundCell &cell) { visited << nameOf(cell); });
        QCOMPARE(visited, expected);
        QCOMPARE(finder.count(), qint64(expected.size()));
        // Emptiness is about the pattern, not the matches: "oolong tea" finds nothing and yet its
        // finder is not empty, while an empty text or a pattern that does not compile makes it so.
        QCOMPARE(finder.isEmpty(), text.isEmpty() || !finder.pattern().isValid());

        // From every cell, and from none, the next and previous matches in file order, round
        // the end of the file; each match with its place among them.
        const std::vector<FoundCell> cells = everyCell(book.vm);
        const auto nameAt = [&](size_t at) { return nameOf(cells[at]); };
        const auto nameOr = [](const std::optional<FoundCell> &cell) {
            return cell ? nameOf(*cell) : QStringLiteral("none");
        };
        const QString first = expected.isEmpty() ? QStringLiteral("none") : expected.first();
        const QString last = expected.isEmpty() ? QStringLiteral("none") : expected.last();
        QCOMPARE(nameOr(finder.next(std::nullopt, true)), first);
        QCOMPARE(nameOr(finder.next(std::nullopt, false)), last);
        for (size_t at = 0; at < cells.size(); ++at) {
            const FoundCell &cell = cells[at];
            // indexOf gives -1 for a cell that is not a match, so the expected ordinal is 0 there
            // and counts from 1 otherwise. The cells past the end of a table take this path as
            // well.
            const auto place = expected.indexOf(nameAt(at));
            QCOMPARE(finder.matches(cell), place >= 0);
            QCOMPARE(finder.ordinal(cell), qint64(place + 1));
            // Starting from the first match covers the way round: if no later cell matches, the
            // search goes on from the top. With a single match this also means that next, asked
            // from the match itself, gives that same match back.
            QString after = first;
            for (size_t later = at + 1; later < cells.size(); ++later) {
                if (expected.contains(nameAt(later))) {
                    after = nameAt(later);
                    break;
                }
            }
            QString before = last;
            // The index is unsigned, so it is tested before it is lowered: the body sees at - 1
            // down to 0, and for at = 0 it does not run, which leaves the last match as the one
            // before.
            for (size_t earlier = at; earlier-- > 0;) {
                if (expected.contains(nameAt(earlier))) {
                    before = nameAt(earlier);
                    break;
                }
            }
            QCOMPARE(nameOr(finder.next(cell, true)), after);
            QCOMPARE(nameOr(finder.next(cell, false)), before);
        }
    }

    // A pattern that does not compile says why and where, counted in the text typed.
    void patternErrors_data() {
        // An empty `where` means the pattern compiles. Otherwise it is the end of the message, a
        // position counted from 1: "ab(" fails at its end, after three characters, hence (4), and
        // "*a" at its first, hence (1). The whole-cell rows expect the same kind of position, so
        // whatever is put around the text must not shift it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeCell");
        QTest::addColumn<QString>("where");
        // clang-format off
        QTest::newRow("compiles") << "a(b)" << false << "";
        QTest::newRow("open group") << "ab(" << false << "(4)";
        QTest::newRow("open group, whole cell") << "ab(" << true << "(4)";
        QTest::newRow("nothing to repeat") << "*a" << true << "(1)";
        // clang-format on
    }
    void patternErrors() {
        QFETCH(QString, text);
        QFETCH(bool, wholeCell);
        QFETCH(QString, where);
        const FindPattern pattern(text, {Qt::CaseInsensitive, wholeCell, true});
        QCOMPARE(pattern.isValid(), where.isEmpty());
        // Every text ends with an empty string, so endsWith alone would accept a message where
        // none is expected; the compiling case therefore asks for an empty error.
        QVERIFY2(where.isEmpty() ? pattern.error().isEmpty() : pattern.error().endsWith(where),
                 qPrintable(pattern.error()));
        // Taken as it stands, the same text is no pattern and always compiles.
        QVERIFY(FindPattern(text, {Qt::CaseInsensitive, wholeCell, false}).isValid());
    }

    // Which rows each filter keeps, against a plain scan of every cell. Before each: row 1's
    // water temperature is 120 (fails), a new empty row stands at 2 (fails), the last row's
    // species is Oolong; "oolong" is being found.
    void filtersKeepTheRowsAPlainScanKeeps_data() {
        QTest::addColumn<RowFilter>("filter");
        QTest::addColumn<QString>("kept");
        using K = RowFilter::Kind;
        using F = SettingsField;
        // clang-format off
        QTest::newRow("failing") << RowFilter{K::Failing, F::WaterTemp, {}, {}} << "1 2";
        // Row 4 is the row edited as row 3: the empty row is inserted at 2 afterwards and pushes
        // it down by one.
        QTest::newRow("changed: edits and new rows") << RowFilter{K::Changed, F::WaterTemp, {}, {}} << "1 2 4";
        QTest::newRow("find match") << RowFilter{K::FindMatch, F::WaterTemp, {}, {}} << "0 3 4";
        QTest::newRow("equals a text, any case") << RowFilter{K::ColumnEquals, F::TeaSpecies, "OOLONG", {}} << "0 4";
        QTest::newRow("equals a number by value") << RowFilter{K::ColumnEquals, F::WaterTemp, "85.0", {}} << "0";
        QTest::newRow("equals empty") << RowFilter{K::ColumnEquals, F::WaterTemp, "", {}} << "2";
        QTest::newRow("between, bounds either way") << RowFilter{K::ColumnBetween, F::WaterTemp, "90", "80"} << "0 4";
        // Soaking times are 100, 200, blank, 300 and 400. From 150 upwards the numbers qualify,
        // since every number stands before the text "x", and the blank at row 2 stands after it.
        QTest::newRow("between numbers and texts") << RowFilter{K::ColumnBetween, F::SoakingTime, "150", "x"} << "1 3 4";
        QTest::newRow("between texts") << RowFilter{K::ColumnBetween, F::TeaSpecies, "green", "OOLONG"} << "0 1 4";
        QTest::newRow("nothing between") << RowFilter{K::ColumnBetween, F::TotalWater, "1", "2"} << "";
        // clang-format on
    }
    void filtersKeepTheRowsAPlainScanKeeps() {
        QFETCH(RowFilter, filter);
        QFETCH(QString, kept);
        Workbook book;
        book.load(fourRows);
        // Both edits must come before the insertion, because their positions are those of the file
        // as loaded. Inserting first would put the species on what was row 2.
        edit(book, 1, SettingsField::WaterTemp, "120");
        edit(book, 3, SettingsField::TeaSpecies, "Oolong");
        book.vm.insertRow(2);
        const CellFinder finder(book.vm, "oolong", Qt::CaseInsensitive);
        QStringList found;
        for (const int row : rowsKept(book.vm, filter, &finder))
            found << QString::number(row);
        QCOMPARE(found.join(u' '), kept);
        // The plain scan is held to the same literal as the filter, so a mistake in the scan or in
        // the expectation shows up as well, and not only a difference between the two.
        QCOMPARE(plainRowsKept(book.vm, filter, finder), kept);
    }

    void replaceInCell_data() {
        // An empty `changed` means that nothing is replaced: no step, no notification, the same
        // texts. `failing` lists the cells that fail afterwards, in the order nextFailing visits
        // them.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("failing");
        // clang-format off
        QTest::newRow("settings value") << "row 0 waterTemp" << "8" << "9" << "" << "row 0 waterTemp: 95" << "";
        QTest::newRow("a value that fails") << "row 0 waterTemp" << "5" << "50" << "" << "row 0 waterTemp: 850" << "row 0 waterTemp";
        // Replacing the 2 of "25" by "20" gives 205. The four times of row 0 then add up to 280
        // against a soaking time of 100, and all four fail, not only the one changed. As loaded
        // they add up to exactly 100, which passes.
        QTest::newRow("a time over the budget fails the four") << "row 0 restTime1" << "2" << "20" << ""
            << "row 0 restTime1: 205" << "row 0 restTime1, row 0 stirringTime1, row 0 restTime2, row 0 stirringTime2";
        // The edit touches only the soaking time, but the four times, still 100 in all, are now
        // measured against 10. The failures are in cells other than the one replaced.
        QTest::newRow("the soaking time checks the times again") << "row 0 soakingTime" << "100" << "10" << ""
            << "row 0 soakingTime: 10" << "row 0 restTime1, row 0 stirringTime1, row 0 restTime2, row 0 stirringTime2";
        QTest::newRow("every occurrence, any case") << "tea 2 name" << "o" << "0" << "" << "tea 2 name: N0. 13 00l0ng" << "";
        QTest::newRow("tea index no integer") << "tea 2 index" << "3" << "x" << "" << "tea 2 index: 1x" << "tea 2 index";
        // Index 13 becomes 1, which tea 0 already has. No failure is expected from the repeated
        // index, only from one that is not an integer.
        QTest::newRow("tea index still an integer") << "tea 2 index" << "3" << "" << "" << "tea 2 index: 1" << "";
        QTest::newRow("case kept finds nothing") << "tea 0 name" << "oolong" << "x" << "case" << "" << "";
        QTest::newRow("text not in the cell") << "row 0 waterTemp" << "9" << "x" << "" << "" << "";
        // The cell does match, but the text it would get is the text it has, so this counts as not
        // replaced and must leave no undo step.
        QTest::newRow("the same text") << "row 0 teaSpecies" << "oolong" << "Oolong" << "" << "" << "";
        QTest::newRow("empty text") << "row 0 waterTemp" << "" << "x" << "" << "" << "";
        QTest::newRow("no such row") << "row 4 waterTemp" << "8" << "9" << "" << "" << "";
        QTest::newRow("whole cell") << "tea 0 name" << "oolong" << "Pu-erh" << "whole" << "tea 0 name: Pu-erh" << "";
        QTest::newRow("whole cell, part of it") << "tea 2 name" << "oolong" << "Pu-erh" << "whole" << "" << "";
        QTest::newRow("regular expression") << "tea 2 name" << "\\d+" << "#" << "regex" << "tea 2 name: No. # Oolong" << "";
        QTest::newRow("its groups") << "row 2 teaSpecies" << "(\\w+) (\\w+)" << "\\2 \\1" << "regex" << "row 2 teaSpecies: high oolong" << "";
        // clang-format on
    }
    void replaceInCell() {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, with);
        QFETCH(QString, options);
        QFETCH(QString, changed);
        QFETCH(QString, failing);
        Workbook book;
        book.load(fourRows);
        const QStringList before = stateOf(book.vm);
        // The spy is set up after loading, so it counts only what the replacement emits: one
        // signal for a replacement, none when nothing changes.
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        const bool replaced =
            book.vm.replaceInCell(cellNamed(cell), patternOf(text, options), with);
        QCOMPARE(replaced, !changed.isEmpty());
        // `before` holds more than the cell texts, but it starts with them and changedLines goes
        // no further than the second list, so the extra lines play no part.
        QCOMPARE(changedLines(before, textsOf(book.vm)), changed);
        QCOMPARE(failingCells(book.vm), failing);
        QCOMPARE(book.vm.history().count(), replaced ? 1 : 0);
        QCOMPARE(notified.count(), replaced ? 1 : 0);
        if (!replaced)
            return;
        QCOMPARE(book.vm.undoLabel()->en, TranslateExtension::replaceStep().en);
        const QStringList after = stateOf(book.vm);
        // Undo must restore the pending edits, results and exported text along with the cell, and
        // redo must arrive at the same state again; comparing the whole state catches a result
        // that was not checked anew.
        book.vm.undo();
        QCOMPARE(stateOf(book.vm), before);
        book.vm.redo();
        QCOMPARE(stateOf(book.vm), after);
    }

    void replaceAll_data() {
        // `changed` doubles as the expected return value: the number of names in it is the number
        // of cells changed, not of occurrences. The change runs before the replacement, so
        // positions are those after it.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("failing");
        const Change none = [](Workbook &) {};
        using F = SettingsField;
        // clang-format off
        QTest::newRow("everywhere, any case") << none << "oolong" << "Tea" << "" << ""
            << "tea 0 name: Tea, tea 2 name: No. 13 Tea, row 0 teaSpecies: Tea, row 2 teaSpecies: Tea high" << "";
        QTest::newRow("case kept") << none << "Oolong" << "Tea" << "case" << ""
            << "tea 0 name: Tea, tea 2 name: No. 13 Tea, row 0 teaSpecies: Tea" << "";
        QTest::newRow("numbers everywhere") << none << "5" << "4" << "" << ""
            << "row 0 waterTemp: 84, row 0 restTime1: 24, row 0 stirringTime1: 24, row 0 restTime2: 24, row 0 stirringTime2: 24, "
               "row 1 restTime2: 24, "
               "row 2 waterTemp: 94, row 2 totalWater: 400, row 2 restTime1: 40, row 2 stirringTime1: 40, row 2 restTime2: 40, row 2 stirringTime2: 40" << "";
        QTest::newRow("one column, values fail") << none << "8" << "1" << "" << "rows waterTemp"
            << "row 0 waterTemp: 15, row 3 waterTemp: 10" << "row 0 waterTemp, row 3 waterTemp";
        // Row 0 goes from 100 to 101 seconds of times against a soaking time of 100 and fails by
        // one. Row 1 gets the same new value but adds up to 56 against 200, so it stays valid.
        QTest::newRow("one column of times, over the budget") << none << "25" << "26" << "" << "rows restTime2"
            << "row 0 restTime2: 26, row 1 restTime2: 26" << "row 0 restTime1, row 0 stirringTime1, row 0 restTime2, row 0 stirringTime2";
        QTest::newRow("tea indexes") << none << "1" << "x" << "" << "teas index"
            << "tea 0 index: x, tea 2 index: x3" << "tea 0 index, tea 2 index";
        QTest::newRow("pending edits by their text") << Change([](Workbook &book) {
                edit(book, 3, F::TeaSpecies, "oolong tea");
                edit(book, 2, F::TeaSpecies, "Assam");
            }) << "oolong" << "Tea" << "" << "rows teaSpecies"
            << "row 0 teaSpecies: Tea, row 3 teaSpecies: Tea tea" << "";
        // Rows 2 and 3 move up by one, past Green, so "oolong high" is at row 1 when the
        // replacement runs.
        QTest::newRow("rows moved first") << Change([](Workbook &book) {
                book.vm.moveRows(2, 2, -1);
            }) << "oolong" << "Tea" << "" << "rows teaSpecies"
            << "row 0 teaSpecies: Tea, row 1 teaSpecies: Tea high" << "";
        QTest::newRow("no match") << none << "zz" << "Tea" << "" << "" << "" << "";
        QTest::newRow("replaced by itself") << none << "Oolong" << "Oolong" << "case" << "" << "" << "";
        QTest::newRow("whole cells") << none << "oolong" << "Tea" << "whole" << ""
            << "tea 0 name: Tea, row 0 teaSpecies: Tea" << "";
        // The pattern has a single group, so \10 is read as group 1 followed by a literal 0, not
        // as group 10: 25 becomes 20.
        QTest::newRow("regular expression, one column") << none << "^(\\d)5$" << "\\10" << "regex" << "rows restTime2"
            << "row 0 restTime2: 20, row 1 restTime2: 20" << "";
        QTest::newRow("in the selected rows") << none << "5" << "4" << "" << "rows 1-1"
            << "row 1 restTime2: 24" << "";
        // clang-format on
    }
    void replaceAll() {
        QFETCH(Change, change);
        QFETCH(QString, text);
        QFETCH(QString, with);
        QFETCH(QString, options);
        QFETCH(QString, scope);
        QFETCH(QString, changed);
        QFETCH(QString, failing);
        Workbook book;
        book.load(fourRows);
        change(book);
        // Counted after the change, since its edits and moves are steps too. The replacement may
        // add one step on top, however many cells it touches.
        const int steps = book.vm.history().count();
        const QStringList before = stateOf(book.vm);
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        const qint64 replaced =
            book.vm.replaceAll(patternOf(text, options), with, scopeNamed(scope));
        QCOMPARE(replaced, qint64(split(changed).size()));
        QCOMPARE(changedLines(before, textsOf(book.vm)), changed);
        QCOMPARE(failingCells(book.vm), failing);
        QCOMPARE(book.vm.history().count(), steps + (replaced > 0 ? 1 : 0));
        QCOMPARE(notified.count(), replaced > 0 ? 1 : 0);
        if (replaced == 0)
            return;
        QCOMPARE(book.vm.undoLabel()->en, TranslateExtension::replaceAllStep().en);
        const QStringList after = stateOf(book.vm);
        book.vm.undo();
        QCOMPARE(stateOf(book.vm), before);
        // One undo takes back every replaced cell and stops there: the index returns to the steps
        // of the change, which stay done.
        QCOMPARE(book.vm.history().index(), steps);
        book.vm.redo();
        QCOMPARE(stateOf(book.vm), after);
    }

    // The find controller goes through the matches of the rows shown, in file order, round and
    // round, from the cell given or else from the match shown.
    void theControllerShowsTheMatchesOfTheRowsShown() {
        Workbook book;
        book.load(fourRows);
        FindController find(book.vm);
        // The controller is searched and opened before the first showNext. With no start cell
        // given, each call below goes on from the match the previous one showed, so these lines
        // cannot be reordered.
        find.search(patternOf(QStringLiteral("oolong"), {}), {});
        find.open();
        const auto next = [&find](bool forward, const std::optional<FoundCell> &from = {}) {
            const auto shown = find.showNext(from, forward);
            return shown ? nameOf(*shown) : QStringLiteral("none");
        };
        QCOMPARE(next(true), QStringLiteral("tea 0 name"));
        QCOMPARE(next(true), QStringLiteral("tea 2 name"));
        QCOMPARE(next(true), QStringLiteral("row 0 teaSpecies"));
        QCOMPARE(next(false), QStringLiteral("tea 2 name"));
        // A start cell need not be a match itself. From row 1 the next match is in row 2, and that
        // becomes the match shown: the call after it goes on from there and round to the first
        // tea.
        QCOMPARE(next(true, cellNamed(QStringLiteral("row 1 waterTemp"))),
                 QStringLiteral("row 2 teaSpecies"));
        QCOMPARE(next(true), QStringLiteral("tea 0 name"));
        // A filter that leaves row 0 out.
        find.setRowShown([](int row) { return row != 0; });
        // The match shown is tea 0 name, the first, so going back leads round to the last. From
        // tea 2 name, going forward then passes over the match in hidden row 0.
        QCOMPARE(next(false), QStringLiteral("row 2 teaSpecies"));
        QCOMPARE(next(true, cellNamed(QStringLiteral("tea 2 name"))),
                 QStringLiteral("row 2 teaSpecies"));
        // "high" occurs only in row 2. With every row hidden there is nothing left to show and no
        // current match, although the workbook still contains one.
        find.search(patternOf(QStringLiteral("high"), {}), {});
        find.setRowShown([](int) { return false; });
        QCOMPARE(next(true), QStringLiteral("none"));
        QCOMPARE(find.current(), std::nullopt);
        find.search(patternOf(QString(), {}), {});
        QVERIFY(!find.finder());
        QCOMPARE(next(true), QStringLiteral("none"));
    }

    // What the status line says: how many match, which is shown and where; counted again a
    // moment after an edit; nothing while closed.
    void theControllerSaysWhatTheSearchCameTo() {
        Workbook book;
        book.load(fourRows);
        FindController find(book.vm);
        QStringList said;
        QObject::connect(&find, &FindController::summaryChanged,
                         [&said](const std::optional<LocalizedText> &summary) {
                             said << (summary ? summary->en : QStringLiteral("none"));
                         });
        const auto lastSaid = [&said] { return said.constLast(); };
        // Searching while closed already emits a summary, an absent one, and lastSaid depends on
        // it: constLast needs at least one entry in the list.
        find.search(patternOf(QStringLiteral("green"), {}), {});
        QCOMPARE(lastSaid(), QStringLiteral("none"));
        find.open();
        QCOMPARE(lastSaid(), TranslateExtension::matchCount(2).en);
        const FoundCell shown = *find.showNext(std::nullopt, false);
        QCOMPARE(nameOf(shown), QStringLiteral("row 1 teaSpecies"));
        QCOMPARE(lastSaid(), TranslateExtension::placedMatch(placeOf(shown),
                                                             TranslateExtension::matchOrdinal(2, 2))
                                 .en);
        QCOMPARE(placeOf(shown).en,
                 TranslateExtension::reviewSettingsCell(
                     6, TranslateExtension::columnTitle(fieldInfo(SettingsField::TeaSpecies).title))
                     .en);
        edit(book, 3, SettingsField::TeaSpecies, QStringLiteral("Green tea"));
        // Read after the edit, so that only the later recount is waited for. QTRY_COMPARE runs the
        // event loop until the count is met or time runs out. The new match in row 3 comes after
        // the one shown, so that stays second, now of three.
        const qsizetype before = said.count();
        QTRY_COMPARE(said.count(), before + 1);
        QCOMPARE(lastSaid(), TranslateExtension::placedMatch(placeOf(shown),
                                                             TranslateExtension::matchOrdinal(2, 3))
                                 .en);
        find.search(patternOf(QStringLiteral("zzz"), {}), {});
        QCOMPARE(lastSaid(), TranslateExtension::noMatchFor(QStringLiteral("zzz")).en);
        find.search(patternOf(QStringLiteral("green"), {}), {});
        // The cell shown is still remembered after a search without matches and a new search, and
        // close hands it back while clearing the current match.
        QCOMPARE(find.close(), std::make_optional(shown));
        QCOMPARE(find.current(), std::nullopt);
        QCOMPARE(lastSaid(), QStringLiteral("none"));
        // Closed, an edit is not counted.
        edit(book, 0, SettingsField::TeaSpecies, QStringLiteral("Green"));
        // The wait lets the event loop run so that a delayed recount could arrive. It has to be
        // longer than the controller's delay for the check after it to mean anything.
        QTest::qWait(300);
        QCOMPARE(lastSaid(), QStringLiteral("none"));
    }

    // Replace takes the match shown while it still matches; Replace all every match, as one
    // step, and says how many.
    void theControllerReplaces() {
        Workbook book;
        book.load(fourRows);
        FindController find(book.vm);
        QStringList said;
        QObject::connect(&find, &FindController::said,
                         [&said](const LocalizedText &message) { said << message.en; });
        find.search(patternOf(QStringLiteral("oolong"), {}), {});
        find.open();
        // Nothing has been shown yet, so there is no match to replace and the history stays empty.
        find.replaceCurrent(QStringLiteral("Tea"));
        QCOMPARE(book.vm.history().count(), 0);
        find.showNext(std::nullopt, true);
        find.replaceCurrent(QStringLiteral("Tea"));
        QCOMPARE(book.vm.teaText(0, TeaField::Name), QStringLiteral("Tea"));
        QCOMPARE(book.vm.history().count(), 1);
        // Tea 0's name is "Tea" by now and no longer matches, so a second replacement must not
        // touch it: the step count stays at 1.
        find.replaceCurrent(QStringLiteral("Leaf"));
        QCOMPARE(book.vm.history().count(), 1);
        // Four matches were loaded and one is already replaced, which leaves tea 2's name and the
        // species of rows 0 and 2. They go into the history as one step, making two.
        QCOMPARE(find.replaceAll(QStringLiteral("Tea")), qint64(3));
        QCOMPARE(book.vm.history().count(), 2);
        QCOMPARE(book.vm.settingsText(2, SettingsField::TeaSpecies), QStringLiteral("Tea high"));
        // The list holds a single message, so replacing one match, or failing to, says nothing;
        // only Replace all reports its number.
        QCOMPARE(said, QStringList({TranslateExtension::cellsReplaced(3).en}));
        QCOMPARE(find.summary()->en, TranslateExtension::noMatchFor(QStringLiteral("oolong")).en);
    }
};

// The guiless main gives the tests an event loop, which the delayed recount needs, without a
// display. The moc include after it is required because a class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestFind)
#include "tst_find.moc"
