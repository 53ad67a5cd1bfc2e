/*
 * Checks what the row and tea operations of a CsvVm leave behind: its texts, the file it writes,
 * its failing cells and its undo history. A workbook is read into Cells and turned into the bytes
 * of a file, so that a workbook and an expectation compare as two byte arrays. A table of single
 * operations runs from one common start through undo, redo and a round trip by file; smaller tests
 * cover an empty row, the last tea, an import and large sorts. RandomSession applies the same
 * random steps to a workbook and to PlainModel, and the test calls step() and difference() in
 * turn, so that a failure names the step at which the two part.
 */
#include "format/csv_dialect.h"
#include "i18n/translate_enum.h"
#include "platform/text_file.h"
#include "rules/number_text.h"
#include "support/fake_file_dialogs.h"
#include "support/four_rows.h"
#include "support/loaded_workbook.h"
#include "support/temp_files.h"
#include "support/workbook_state.h"
#include "workbook/csv_vm.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using Workbook = LoadedWorkbook;

// The workbook's settings rows and teas as texts.
struct Cells {
    // One list for each row, with settingsFieldCount texts in the order of SettingsField, so that
    // int(field) is the position of a field's text.
    QList<QStringList> rows;
    // One list of two texts for each tea: the index at 0 and the name at 1. The edits of the
    // random session use int(TeaField) as that position.
    QList<QStringList> teas;
};

// Reads through the text getters of the workbook instead of its export, so that a test can hold
// the two against each other.
Cells cellsOf(const CsvVm &vm) {
    Cells cells;
    for (int row = 0; row < int(vm.rows().size()); ++row) {
        QStringList texts;
        for (int field = 0; field < settingsFieldCount; ++field)
            texts << vm.settingsText(row, SettingsField(field));
        cells.rows << texts;
    }
    for (int tea = 0; tea < vm.teaCount(); ++tea)
        cells.teas << QStringList{vm.teaText(tea, TeaField::Index),
                                  vm.teaText(tea, TeaField::Name)};
    return cells;
}

// The file as the writer makes it from these cells, around the header, title and footer of
// the test files.
QByteArray fileOf(const Cells &cells) {
    CsvWriter writer;
    // Passed for the names, the header, the title and the footer. The index row and the settings
    // rows go out in the writer's default mode. The choice must agree row by row with the
    // workbook's own export, because the tests compare the bytes of both.
    constexpr auto textOnly = CsvWriter::NumberLikeText::Quoted;
    QStringList indexes;
    QStringList names;
    // The file holds the teas crosswise, as a row of indexes and a row of names below it: the teas
    // {1, n} and {4, m} become the rows 1,4 and n,m.
    for (const QStringList &tea : cells.teas) {
        indexes << tea.at(0);
        names << tea.at(1);
    }
    writer.writeRow(QStringList{"h"}, textOnly);
    writer.writeRow(indexes);
    writer.writeRow(names, textOnly);
    writer.writeRow(QStringList{"t"}, textOnly);
    for (const QStringList &row : cells.rows)
        writer.writeRow(row);
    writer.writeRow(QStringList{"f"}, textOnly);
    return writer.finish();
}

// Exports the workbook and imports the written file into a second one: that one's cells, and
// the results its reader finds, must be the first one's.
void checkRoundTrip(Workbook &book, const Cells &expected) {
    // The check macros return from this helper only, so a caller that goes on afterwards has to
    // ask QTest::currentTestFailed().
    const QString path = book.dir.filePath(QStringLiteral("out.csv"));
    book.vm.exportTo(path);
    // An export makes the present state the clean one, and callers rely on this when they undo and
    // redo around it later.
    QVERIFY(!book.vm.isModified());
    Workbook again;
    again.vm.importFrom(path);
    // Both sides pass through fileOf, so a difference shows up as file text and not as nested
    // lists.
    QCOMPARE(fileOf(cellsOf(again.vm)), fileOf(expected));
    QCOMPARE(stateOf(again.vm, false), stateOf(book.vm, false));
}

// The workbook as a plain list model: each step keeps the whole model it replaced.
class PlainModel {
public:
    // The starting cells are state 0, which is never removed without a replacement, so cells() has
    // a state to give at any time.
    explicit PlainModel(Cells cells) : _states{std::move(cells)} {}

    // The reference points into _states and holds only until the next push() or startAfresh().
    const Cells &cells() const { return _states.at(_index); }
    int index() const { return int(_index); }
    // A clean index of -1 equals no index, so the model then stays modified until markClean() or
    // startAfresh().
    bool isModified() const { return _clean != _index; }

    // A step with the cells it leaves; one that changes nothing is no step.
    void push(const Cells &after) {
        // A new step drops the states that could still be redone. With `after` a reference, it
        // must not refer to one of those; step() passes a copy of its own.
        _states.erase(_states.begin() + _index + 1, _states.end());
        // The clean state was among those just dropped and can't be reached again. With states 0
        // to 3, clean at 3 and two undos, the index is 1; a push drops 2 and 3 and makes a new 2,
        // and without the -1 a later third state would pass for the clean one.
        if (_clean > _index)
            _clean = -1;
        _states.push_back(after);
        ++_index;
    }
    void undo() {
        // At the first state an undo does nothing, which the workbook has to match, as the random
        // session undoes without looking at the history.
        if (_index > 0)
            --_index;
    }
    void redo() {
        // At the last state there is nothing to redo, and the index stays.
        if (_index + 1 < qsizetype(_states.size()))
            ++_index;
    }
    void markClean() { _clean = _index; }
    void startAfresh() {
        // Copies the current cells out before the assignment replaces the list they stand in.
        _states = {Cells(cells())};
        _index = 0;
        _clean = 0;
    }

private:
    // The states from the oldest to the newest; those after _index are the ones a redo can reach.
    std::vector<Cells> _states;
    qsizetype _index = 0;
    // The index of the state last written or imported, or -1 once that state has been dropped.
    qsizetype _clean = 0;
};

// Numbers in their canonical text, texts that need quotes, and empty text, so that the file
// written reads back as the same texts.
const QStringList settingsTexts = {"85", "90", "100",  "300", "25", "0",
                                   "",   "x",  "2000", "1.5", "a,b"};
// Whole numbers only, so that the next free index in insertTea() can be worked out from the edited
// teas.
const QStringList teaIndexes = {"1", "4", "-3", "12"};
// "1234" is a name that looks like a number, and the last one holds a quote; both must come back
// from the file as the same text.
const QStringList teaNames = {"n", "m", "", "1234", "q\"t"};

// The six rows and three teas a random session starts from.
const QByteArray sixRows =
    QByteArray(fourRows).replace("\r\nf", "\r\n1,2,3,4,5,6,7,E\r\n85,100,300,25,25,25,25,F\r\nf");

// Numbers by value, then texts regardless of case and then by case, empty texts last;
// descending turns the numbers and the texts round among themselves.
int plainOrder(const QString &a, const QString &b, bool descending) {
    // 0 for a number, 1 for a text, 2 for an empty or blank cell. The blank test comes first, so
    // such a cell never gets as far as readNumber().
    const auto kind = [](const QString &text) {
        return text.trimmed().isEmpty() ? 2 : readNumber(text) ? 0 : 1;
    };
    // Returned before `descending` is looked at, so the three kinds keep their places in both
    // directions: "85", "100", "x", "" ascending becomes "100", "85", "x", "" descending.
    if (kind(a) != kind(b))
        return kind(a) - kind(b);
    int order = 0;
    if (kind(a) == 0) {
        // Compared as numbers and not as texts, which would put "100" before "85".
        const double x = readNumber(a)->toDouble();
        const double y = readNumber(b)->toDouble();
        order = x < y ? -1 : x > y ? 1 : 0;
    } else if (kind(a) == 1) {
        // Case decides only between texts that are otherwise the same, so "a1", "B1" and "b1"
        // stand in that order, although B comes before a by code.
        order = a.compare(b, Qt::CaseInsensitive);
        if (order == 0)
            order = a.compare(b);
    }
    // Equal cells give 0 in both directions, so a stable sort leaves their rows in the old order
    // when descending too.
    return descending ? -order : order;
}

// Random steps, each applied to a workbook and to the plain model.
class RandomSession {
public:
    // The seed fixes the whole session, since each choice is drawn from _random. A failing seed
    // and step can thus be run again.
    explicit RandomSession(quint32 seed) : _random(seed), _model(loaded(_book)) {}

    // One step, at random; gives what it did.
    QString step() {
        using Step = QString (RandomSession::*)();
        // A step listed more than once is drawn more often: of the 24 entries three are undo, two
        // redo and one insertRow. Undo and redo need the weight to reach well back into the
        // history.
        static const std::vector<Step> steps = {
            &RandomSession::editCell,   &RandomSession::editCell,  &RandomSession::editCell,
            &RandomSession::editTea,    &RandomSession::editTea,   &RandomSession::insertRow,
            &RandomSession::pasteRows,  &RandomSession::duplicate, &RandomSession::remove,
            &RandomSession::moveRows,   &RandomSession::moveRows,  &RandomSession::fillDown,
            &RandomSession::paste,      &RandomSession::insertTea, &RandomSession::duplicateTeas,
            &RandomSession::removeTeas, &RandomSession::moveTeas,  &RandomSession::undo,
            &RandomSession::undo,       &RandomSession::undo,      &RandomSession::redo,
            &RandomSession::redo,       &RandomSession::sortRows,  &RandomSession::sortRows,
        };
        // Each step works on a copy of the model's cells and sets _changed if it alters them. Undo
        // and redo move the model themselves and leave _changed false, so nothing is pushed after
        // them.
        _after = _model.cells();
        _changed = false;
        const int rows = int(_after.rows.size());
        const int teas = int(_after.teas.size());
        // Mostly within the rows, now and then one past either end.
        _first = int(_random.bounded(std::max(rows, teas) + 3)) - 1;
        // The upper bound is exclusive, so a block has one or two lines.
        _count = int(_random.bounded(1, 3));
        // With six rows, a block of two at 4 exists and one at 5 does not, as 5 + 2 is past 6.
        // Where a block does not exist the workbook is called all the same and has to leave
        // everything as it is.
        _rowsExist = _first >= 0 && _first + _count <= rows;
        _teasExist = _first >= 0 && _first + _count <= teas;
        QString what = (this->*steps.at(_random.bounded(quint32(steps.size()))))();
        // Pushed only after a change, because the workbook is expected to add no history step for
        // an operation that alters nothing.
        if (_changed)
            _model.push(_after);
        // Now and then the file is written; more rarely it is imported again.
        if (_random.bounded(8) == 0) {
            const QString path = _book.dir.filePath(QStringLiteral("written.csv"));
            _book.vm.exportTo(path);
            // The export comes after the push, so the clean state is the one this step has led to.
            _model.markClean();
            what += QStringLiteral(", export");
            if (_random.bounded(4) == 0) {
                _book.vm.importFrom(path);
                // An import empties the history but brings back the same cells, as the file was
                // written a moment ago.
                _model.startAfresh();
                what += QStringLiteral(", import");
            }
        }
        return what;
    }

    // What differs between the workbook and the model, empty when nothing does.
    QString difference() {
        // A fault is a wrong return value, which the cells alone would not show. It is never
        // cleared, so it ends the session.
        if (!_fault.isEmpty())
            return _fault;
        const QByteArray expected = fileOf(_model.cells());
        // The texts shown and the export are both held against the model, so neither can drift
        // while the other stays right.
        if (fileOf(cellsOf(_book.vm)) != expected || _book.vm.exportText() != expected) {
            return QStringLiteral("the workbook holds\n%1\nthe model\n%2")
                .arg(QString::fromUtf8(_book.vm.exportText()), QString::fromUtf8(expected));
        }
        // Equal cells are not enough: a step too many or too few in the history would otherwise
        // come to light only at some later undo.
        if (_book.vm.history().index() != _model.index())
            return QStringLiteral("the history is at %1").arg(_book.vm.history().index());
        if (_book.vm.isModified() != _model.isModified())
            return QStringLiteral("modified: %1").arg(_book.vm.isModified());
        // The checks of the file read back find what the workbook holds.
        Workbook again;
        // A fresh load checks the whole file at once, while the session's workbook has come to its
        // results through many single changes. Both must agree, and so must the first failing
        // cell.
        again.load(_book.vm.exportText());
        if (stateOf(again.vm, false) != stateOf(_book.vm, false) ||
            !(again.vm.nextFailing(std::nullopt, true) ==
              _book.vm.nextFailing(std::nullopt, true))) {
            return QStringLiteral("the results differ from those read back:\n%1\n%2")
                .arg(stateOf(_book.vm, false).join(u'\n'), stateOf(again.vm, false).join(u'\n'));
        }
        return {};
    }

private:
    // Static, because it runs while the members are still being initialised; it touches only the
    // workbook it is given.
    static Cells loaded(Workbook &book) {
        book.load(sixRows);
        return cellsOf(book.vm);
    }

    // The list must not be empty, as there would be no position to draw.
    QString pick(const QStringList &from) {
        return from.at(int(_random.bounded(quint32(from.size()))));
    }
    int rows() const { return int(_after.rows.size()); }
    int teas() const { return int(_after.teas.size()); }
    // With `cells` 0 the block consists of empty lines, which pasteRows() uses as well.
    QList<QStringList> texts(int lines, int cells) {
        QList<QStringList> block;
        for (int line = 0; line < lines; ++line) {
            block << QStringList();
            for (int cell = 0; cell < cells; ++cell)
                block.last() << pick(settingsTexts);
        }
        return block;
    }
    // Writing the text that is already there leaves _changed alone, so an edit to the same text
    // counts as no step. The row must exist.
    void write(int row, int field, const QString &text) {
        if (_after.rows.at(row).at(field) != text) {
            _after.rows[row][field] = text;
            _changed = true;
        }
    }
    // The block from `first` to stand `by` further on, where the list has room for it.
    template <typename List> void move(List &list, int by) {
        // A block that is not wholly in the list, or has no room on that side, stays where it is
        // and makes no step.
        if (_first < 0 || _first + _count > list.size() || _first + by < 0 ||
            _first + by + _count > list.size())
            return;
        // The block is taken out first, so the target positions count in the shortened list.
        // Moving B C by 1 in A B C D leaves A D, and inserting at 2 and 3 gives A D B C. It counts
        // as a step even if the lines it passes hold the same texts.
        const List moved = list.mid(_first, _count);
        list.remove(_first, _count);
        for (int at = 0; at < _count; ++at)
            list.insert(_first + by + at, moved.at(at));
        _changed = true;
    }
    template <typename List> void duplicateIn(List &list) {
        // Goes backwards and inserts at one fixed place behind the block, so the copies come out
        // in order: for A B in A B C first A B B C, then A B A B C. The lines still to be copied
        // lie before that place and don't shift. Callers check that the block exists.
        for (int at = _first + _count - 1; at >= _first; --at)
            list.insert(_first + _count, list.at(at));
        _changed = true;
    }

    QString editCell() {
        // Without rows this gives row 0, which doesn't exist; the workbook is asked to edit it
        // anyway and must change nothing.
        const int row = int(_random.bounded(std::max(rows(), 1)));
        const auto field = SettingsField(_random.bounded(settingsFieldCount));
        const QString text = pick(settingsTexts);
        // The user left the cell before: each edit is a step of its own.
        _book.vm.closeTypingStep();
        // The generation is read anew for each edit, since an import may have taken place in an
        // earlier step.
        _book.vm.editSettingsCell(row, field, text, _book.vm.importGeneration());
        if (row < rows())
            write(row, int(field), text);
        return QStringLiteral("edit row %1 field %2 to '%3'").arg(row).arg(int(field)).arg(text);
    }
    QString editTea() {
        // There is always a tea to draw: the session starts with three, and removing all of them
        // is refused.
        const int tea = int(_random.bounded(teas()));
        const auto field = TeaField(_random.bounded(2));
        const QString text = pick(field == TeaField::Index ? teaIndexes : teaNames);
        _book.vm.editTeaCell(tea, field, text, _book.vm.importGeneration());
        if (_after.teas.at(tea).at(int(field)) != text) {
            _after.teas[tea][int(field)] = text;
            _changed = true;
        }
        return QStringLiteral("edit tea %1 field %2 to '%3'").arg(tea).arg(int(field)).arg(text);
    }
    QString insertRow() {
        _book.vm.insertRow(_first);
        // The place right after the last row is allowed too, so with six rows the valid places are
        // 0 to 6.
        if (_first >= 0 && _first <= rows()) {
            _after.rows.insert(_first, QStringList(settingsFieldCount, {}));
            _changed = true;
        }
        return QStringLiteral("insert row %1").arg(_first);
    }
    QString pasteRows() {
        // Lines of 0 to 9 cells, so some are shorter than a row and some longer.
        const QList<QStringList> block = texts(_count, int(_random.bounded(10)));
        _book.vm.insertRowTexts(_first, block);
        if (_first >= 0 && _first <= rows()) {
            // Inserted from the last line to the first at the same place, which leaves the first
            // line on top. Short lines are filled up with empty texts and cells past the last
            // field are dropped.
            for (int line = _count - 1; line >= 0; --line) {
                QStringList row = block.at(line).mid(0, settingsFieldCount);
                while (row.size() < settingsFieldCount)
                    row << QString();
                _after.rows.insert(_first, row);
            }
            _changed = true;
        }
        return QStringLiteral("insert %1 rows of texts at %2").arg(_count).arg(_first);
    }
    QString duplicate() {
        _book.vm.duplicateRows(_first, _count);
        if (_rowsExist)
            duplicateIn(_after.rows);
        return QStringLiteral("duplicate %1 rows at %2").arg(_count).arg(_first);
    }
    QString remove() {
        _book.vm.removeRows(_first, _count);
        if (_rowsExist) {
            _after.rows.remove(_first, _count);
            _changed = true;
        }
        return QStringLiteral("delete %1 rows at %2").arg(_count).arg(_first);
    }
    QString moveRows() {
        // One place down or up; moves by more than one place are not part of the session.
        const int by = _random.bounded(2) ? 1 : -1;
        _book.vm.moveRows(_first, _count, by);
        move(_after.rows, by);
        return QStringLiteral("move %1 rows at %2 by %3").arg(_count).arg(_first).arg(by);
    }
    QString fillDown() {
        const int field = int(_random.bounded(settingsFieldCount));
        // The first row is the source, so at least two rows are needed for anything to be filled.
        const int filled = _count + 1;
        _book.vm.fillDown(_first, filled, SettingsField(field));
        if (_first >= 0 && _first + filled <= rows()) {
            // Goes through write(), so rows that already hold the source's text make no step of
            // their own; if all do, there is no step at all.
            for (int row = _first + 1; row < _first + filled; ++row)
                write(row, field, _after.rows.at(_first).at(field));
        }
        return QStringLiteral("fill down %1 rows at %2 field %3")
            .arg(filled)
            .arg(_first)
            .arg(field);
    }
    QString paste() {
        // Nothing could be drawn from an empty range, so this step is skipped when the rows are
        // gone.
        if (rows() == 0)
            return QStringLiteral("no paste without rows");
        const int row = int(_random.bounded(rows()));
        const int field = int(_random.bounded(settingsFieldCount));
        const QList<QStringList> block = texts(_count, int(_random.bounded(1, 4)));
        int leftOut = 0;
        for (int line = 0; line < block.size(); ++line) {
            for (int cell = 0; cell < block.at(line).size(); ++cell) {
                // Cells past the last row or field are left out and counted. Two lines of three
                // cells at the last row and the last but one field write two cells and leave out 1
                // + 3 = 4.
                if (row + line >= rows() || field + cell >= settingsFieldCount)
                    ++leftOut;
                else
                    write(row + line, field + cell, block.at(line).at(cell));
            }
        }
        if (_book.vm.pasteSettings(row, SettingsField(field), block) != leftOut)
            _fault = QStringLiteral("the paste left out another count than %1").arg(leftOut);
        return QStringLiteral("paste %1 lines at row %2 field %3").arg(_count).arg(row).arg(field);
    }
    QString sortRows() {
        // From a row to the end, or a few rows.
        const int first = int(_random.bounded(std::max(rows(), 1)));
        // Without rows, `first` and `count` are both 0 and the workbook has to do nothing.
        // Otherwise the short choice takes two or three rows, cut off at the end.
        const int count =
            _random.bounded(2) ? rows() - first : std::min(_count + 1, rows() - first);
        const auto field = SettingsField(_random.bounded(settingsFieldCount));
        const bool descending = _random.bounded(2) == 1;
        _book.vm.sortRows(first, count, field, descending);
        if (count > 1) {
            const QList<QStringList> before = _after.rows;
            std::stable_sort(_after.rows.begin() + first, _after.rows.begin() + first + count,
                             [&](const QStringList &a, const QStringList &b) {
                                 return plainOrder(a.at(int(field)), b.at(int(field)), descending) <
                                        0;
                             });
            // Rows that were in order already make no step, so the result is compared with the
            // rows before the sort.
            _changed = _after.rows != before;
        }
        return QStringLiteral("sort %1 rows at %2 by field %3%4")
            .arg(count)
            .arg(first)
            .arg(int(field))
            .arg(descending ? QStringLiteral(" descending") : QString());
    }
    QString insertTea() {
        _book.vm.insertTea(_first);
        if (_first >= 0 && _first <= teas()) {
            qint64 largest = std::numeric_limits<qint64>::min();
            // A new tea gets the largest index plus one, with an empty name: after 1, 4 and 12 it
            // is 13, wherever the tea is put. An index that is no whole number falls back to the
            // largest so far and so doesn't count.
            for (const QStringList &tea : std::as_const(_after.teas))
                largest = std::max(largest, readInteger(tea.at(0)).value_or(largest));
            _after.teas.insert(_first, {QString::number(largest + 1), QString()});
            _changed = true;
        }
        return QStringLiteral("insert tea %1").arg(_first);
    }
    QString duplicateTeas() {
        _book.vm.duplicateTeas(_first, _count);
        // The copies keep the index as well as the name, so two teas can share an index
        // afterwards.
        if (_teasExist)
            duplicateIn(_after.teas);
        return QStringLiteral("duplicate %1 teas at %2").arg(_count).arg(_first);
    }
    QString removeTeas() {
        const bool refused = _book.vm.removeTeas(_first, _count).has_value();
        // Only a block that exists and covers all the teas is to be refused. One that reaches
        // outside the list is not refused, yet changes nothing.
        if (refused != (_teasExist && _count == teas()))
            _fault = QStringLiteral("deleting teas was refused: %1").arg(refused);
        if (_teasExist && !refused) {
            _after.teas.remove(_first, _count);
            _changed = true;
        }
        return QStringLiteral("delete %1 teas at %2").arg(_count).arg(_first);
    }
    QString moveTeas() {
        const int by = _random.bounded(2) ? 1 : -1;
        _book.vm.moveTeas(_first, _count, by);
        move(_after.teas, by);
        return QStringLiteral("move %1 teas at %2 by %3").arg(_count).arg(_first).arg(by);
    }
    QString undo() {
        // Several steps back at times, so that steps long done are taken back too.
        const int times = _count * _count;
        for (int time = 0; time < times; ++time) {
            _book.vm.undo();
            _model.undo();
        }
        return QStringLiteral("undo %1").arg(times);
    }
    QString redo() {
        for (int time = 0; time < _count; ++time) {
            _book.vm.redo();
            _model.redo();
        }
        return QStringLiteral("redo %1").arg(_count);
    }

    QRandomGenerator _random;
    // Must be declared before _model, whose initialiser loads this workbook and reads its cells;
    // members are initialised in the order of their declaration.
    Workbook _book;
    PlainModel _model;
    // The cells the running step should leave. After an undo or redo they are out of date until
    // the next step copies the model again.
    Cells _after;
    bool _changed = false;
    // The block drawn for the running step; it may lie partly or wholly outside the rows and the
    // teas.
    int _first = 0;
    int _count = 1;
    bool _rowsExist = false;
    bool _teasExist = false;
    QString _fault;
};

using Operation = std::function<void(CsvVm &)>;

// Rows as their species ("_" a new empty row), with a field changed as "B/waterTemp=85"; teas
// as their names ("_4" a new tea with the index 4).
Cells expectedCells(const Cells &before, const QString &rows, const QString &teas) {
    Cells cells;
    const auto rowOf = [&](const QString &species) {
        // Finds the first row of that species. An unknown one is a mistake in the test table and
        // ends the program, instead of passing for a failed operation.
        for (const QStringList &row : before.rows) {
            if (row.at(int(SettingsField::TeaSpecies)) == species)
                return row;
        }
        qFatal("no row %s", qPrintable(species));
    };
    for (const QString &token : rows.split(u' ', Qt::SkipEmptyParts)) {
        // Takes the row as it was before the operation, and then at most one changed field:
        // "D/restTime1=25" is D's old row with that one text replaced. The key must be a known
        // one, as the result is used without a check.
        const QStringList parts = token.split(u'/');
        QStringList row = parts.at(0) == QLatin1String("_") ? QStringList(settingsFieldCount, {})
                                                            : rowOf(parts.at(0));
        if (parts.size() > 1) {
            const QStringList edit = parts.at(1).split(u'=');
            row[int(*settingsFieldOfKey(edit.at(0)))] = edit.at(1);
        }
        cells.rows << row;
    }
    for (const QString &token : teas.split(u' ', Qt::SkipEmptyParts)) {
        // "_31" gives a tea with the index 31 and an empty name.
        if (token.startsWith(u'_')) {
            cells.teas << QStringList{token.mid(1), QString()};
            continue;
        }
        // A name that matches no tea adds nothing, so a slip in the table shows up as a missing
        // tea in the comparison.
        for (const QStringList &tea : before.teas) {
            if (tea.at(1) == token)
                cells.teas << tea;
        }
    }
    return cells;
}

} // namespace

// Lets the test table carry an Operation as the value of a column. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Operation)

class TestRowOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operationsUndoAndRedo_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("teas");
        // The failing cells in the whole workbook after the operation, not the change in their
        // number.
        QTest::addColumn<int>("failing");
        // The steps the operation adds to the history: 1, or 0 where it must do nothing.
        QTest::addColumn<int>("steps");
        // Before each: A's total water 301 and C's water temperature 200 (fails) are pending,
        // and D's rest time 500 (its four times fail); teas a and c have pending indexes 10
        // and 30. Five cells fail.
        using F = SettingsField;
        // clang-format off
        QTest::newRow("insert row at the start") << Operation([](CsvVm &vm) { vm.insertRow(0); }) << "_ A B C D" << "a b c" << 12 << 1;
        // An empty row fails in seven cells wherever it stands, so the count is 5 + 7 = 12.
        QTest::newRow("insert row in the middle") << Operation([](CsvVm &vm) { vm.insertRow(2); }) << "A B _ C D" << "a b c" << 12 << 1;
        QTest::newRow("insert row at the end") << Operation([](CsvVm &vm) { vm.insertRow(4); }) << "A B C D _" << "a b c" << 12 << 1;
        QTest::newRow("duplicate first row") << Operation([](CsvVm &vm) { vm.duplicateRows(0, 1); }) << "A A B C D" << "a b c" << 5 << 1;
        // A copy brings its failures along: C has one, which gives 6. For D below, with four, it
        // is 5 + 4 = 9.
        QTest::newRow("duplicate failing rows in the middle") << Operation([](CsvVm &vm) { vm.duplicateRows(1, 2); }) << "A B C B C D" << "a b c" << 6 << 1;
        QTest::newRow("duplicate last row") << Operation([](CsvVm &vm) { vm.duplicateRows(3, 1); }) << "A B C D D" << "a b c" << 9 << 1;
        QTest::newRow("delete first row") << Operation([](CsvVm &vm) { vm.removeRows(0, 1); }) << "B C D" << "a b c" << 5 << 1;
        QTest::newRow("delete failing row in the middle") << Operation([](CsvVm &vm) { vm.removeRows(2, 1); }) << "A B D" << "a b c" << 4 << 1;
        QTest::newRow("delete two rows in the middle") << Operation([](CsvVm &vm) { vm.removeRows(1, 2); }) << "A D" << "a b c" << 4 << 1;
        // D takes its four failures with it and only C's water temperature is left.
        QTest::newRow("delete last row") << Operation([](CsvVm &vm) { vm.removeRows(3, 1); }) << "A B C" << "a b c" << 1 << 1;
        QTest::newRow("delete every row") << Operation([](CsvVm &vm) { vm.removeRows(0, 4); }) << "" << "a b c" << 0 << 1;
        // A move alters no text, so the five failures go along with their rows.
        QTest::newRow("move first row down") << Operation([](CsvVm &vm) { vm.moveRows(0, 1, 1); }) << "B A C D" << "a b c" << 5 << 1;
        QTest::newRow("move two rows up") << Operation([](CsvVm &vm) { vm.moveRows(1, 2, -1); }) << "B C A D" << "a b c" << 5 << 1;
        QTest::newRow("move two rows down") << Operation([](CsvVm &vm) { vm.moveRows(1, 2, 1); }) << "A D B C" << "a b c" << 5 << 1;
        QTest::newRow("move last row up") << Operation([](CsvVm &vm) { vm.moveRows(3, 1, -1); }) << "A B D C" << "a b c" << 5 << 1;
        QTest::newRow("move first row up does nothing") << Operation([](CsvVm &vm) { vm.moveRows(0, 2, -1); }) << "A B C D" << "a b c" << 5 << 0;
        QTest::newRow("move last row down does nothing") << Operation([](CsvVm &vm) { vm.moveRows(2, 2, 1); }) << "A B C D" << "a b c" << 5 << 0;
        // The rest time 25 in place of D's 500 lets its four times pass again, which leaves C's
        // one failure.
        QTest::newRow("fill down from the start") << Operation([](CsvVm &vm) { vm.fillDown(0, 4, F::RestTime1); }) << "A B/restTime1=25 C/restTime1=25 D/restTime1=25" << "a b c" << 1 << 1;
        // C's 200 now stands in D as well, one failure more than before.
        QTest::newRow("fill down a failing value") << Operation([](CsvVm &vm) { vm.fillDown(2, 2, F::WaterTemp); }) << "A B C D/waterTemp=200" << "a b c" << 6 << 1;
        // B's 90 replaces the pending 200 in C, so only D's four failures are left.
        QTest::newRow("fill down over pending edits") << Operation([](CsvVm &vm) { vm.fillDown(1, 3, F::WaterTemp); }) << "A B C/waterTemp=90 D/waterTemp=90" << "a b c" << 4 << 1;
        QTest::newRow("fill down what is there does nothing") << Operation([](CsvVm &vm) { vm.fillDown(0, 2, F::RestTime2); }) << "A B C D" << "a b c" << 5 << 0;
        // C comes last because of its pending 200; a sort by the text it was loaded with would not
        // be what the user sees.
        QTest::newRow("sort by a column, pending edits as they stand") << Operation([](CsvVm &vm) { vm.sortRows(0, 4, F::WaterTemp, false); }) << "D A B C" << "a b c" << 5 << 1;
        QTest::newRow("sort descending") << Operation([](CsvVm &vm) { vm.sortRows(0, 4, F::WaterTemp, true); }) << "C B A D" << "a b c" << 5 << 1;
        QTest::newRow("sort keeps the order of equal rows") << Operation([](CsvVm &vm) { vm.sortRows(0, 4, F::RestTime2, false); }) << "D A B C" << "a b c" << 5 << 1;
        // Three rows take part, so D keeps its place at the end.
        QTest::newRow("sort the selected rows only") << Operation([](CsvVm &vm) { vm.sortRows(0, 3, F::TotalWater, true); }) << "C B A D" << "a b c" << 5 << 1;
        QTest::newRow("sort by texts") << Operation([](CsvVm &vm) { vm.sortRows(0, 4, F::TeaSpecies, true); }) << "D C B A" << "a b c" << 5 << 1;
        QTest::newRow("sort in order does nothing") << Operation([](CsvVm &vm) { vm.sortRows(0, 4, F::SoakingTime, false); }) << "A B C D" << "a b c" << 5 << 0;
        QTest::newRow("sort one row does nothing") << Operation([](CsvVm &vm) { vm.sortRows(3, 1, F::WaterTemp, true); }) << "A B C D" << "a b c" << 5 << 0;
        // The pending index 30 is the largest, hence 31 for the new tea at each of the three
        // places.
        QTest::newRow("insert tea at the start") << Operation([](CsvVm &vm) { vm.insertTea(0); }) << "A B C D" << "_31 a b c" << 5 << 1;
        QTest::newRow("insert tea in the middle") << Operation([](CsvVm &vm) { vm.insertTea(1); }) << "A B C D" << "a _31 b c" << 5 << 1;
        QTest::newRow("insert tea at the end") << Operation([](CsvVm &vm) { vm.insertTea(3); }) << "A B C D" << "a b c _31" << 5 << 1;
        QTest::newRow("duplicate teas") << Operation([](CsvVm &vm) { vm.duplicateTeas(0, 2); }) << "A B C D" << "a b a b c" << 5 << 1;
        QTest::newRow("duplicate last tea") << Operation([](CsvVm &vm) { vm.duplicateTeas(2, 1); }) << "A B C D" << "a b c c" << 5 << 1;
        QTest::newRow("delete first tea") << Operation([](CsvVm &vm) { vm.removeTeas(0, 1); }) << "A B C D" << "b c" << 5 << 1;
        QTest::newRow("delete middle tea") << Operation([](CsvVm &vm) { vm.removeTeas(1, 1); }) << "A B C D" << "a c" << 5 << 1;
        QTest::newRow("delete last teas") << Operation([](CsvVm &vm) { vm.removeTeas(1, 2); }) << "A B C D" << "a" << 5 << 1;
        QTest::newRow("move tea down") << Operation([](CsvVm &vm) { vm.moveTeas(0, 1, 1); }) << "A B C D" << "b a c" << 5 << 1;
        QTest::newRow("move teas up") << Operation([](CsvVm &vm) { vm.moveTeas(1, 2, -1); }) << "A B C D" << "b c a" << 5 << 1;
        QTest::newRow("move first tea up does nothing") << Operation([](CsvVm &vm) { vm.moveTeas(0, 1, -1); }) << "A B C D" << "a b c" << 5 << 0;
        QTest::newRow("move last tea down does nothing") << Operation([](CsvVm &vm) { vm.moveTeas(2, 1, 1); }) << "A B C D" << "a b c" << 5 << 0;
        // clang-format on
    }
    void operationsUndoAndRedo() {
        QFETCH(Operation, operation);
        QFETCH(QString, rows);
        QFETCH(QString, teas);
        QFETCH(int, failing);
        QFETCH(int, steps);
        Workbook book;
        book.load(fourRows);
        const quint64 generation = book.vm.importGeneration();
        book.vm.editSettingsCell(0, SettingsField::TotalWater, "301", generation);
        book.vm.editSettingsCell(2, SettingsField::WaterTemp, "200", generation);
        book.vm.editSettingsCell(3, SettingsField::RestTime1, "500", generation);
        book.vm.editTeaCell(0, TeaField::Index, "10", generation);
        book.vm.editTeaCell(2, TeaField::Index, "30", generation);
        // Closes the last edit, so that the operation starts a history step of its own.
        book.vm.closeTypingStep();
        QCOMPARE(book.vm.failingCount(), 5);
        const Cells before = cellsOf(book.vm);
        const QStringList beforeState = stateOf(book.vm);
        // For each row, what pendingValue() gives for each field key before the operation, to be
        // looked up again by the row's old position.
        QList<QMap<QString, std::optional<QString>>> pendingBefore;
        for (int row = 0; row < before.rows.size(); ++row) {
            pendingBefore.append(QMap<QString, std::optional<QString>>());
            for (const SettingsFieldInfo &info : settingsFields())
                pendingBefore.last().insert(info.key, book.vm.pendingValue(row, info.key));
        }
        const int index = book.vm.history().index();

        operation(book.vm);
        const Cells expected = expectedCells(before, rows, teas);
        QCOMPARE(fileOf(cellsOf(book.vm)), fileOf(expected));
        QCOMPARE(book.vm.exportText(), fileOf(expected));
        QCOMPARE(book.vm.failingCount(), failing);
        QCOMPARE(book.vm.history().index(), index + steps);
        // The count equals the index, so the operation has left no step behind that could be
        // redone.
        QCOMPARE(book.vm.history().count(), index + steps);
        // Pending edits stay on their rows: the first row of each species is the row itself,
        // later ones are copies, which hold their texts as their own.
        QStringList seen;
        for (int row = 0; row < expected.rows.size(); ++row) {
            const QString species = expected.rows.at(row).at(int(SettingsField::TeaSpecies));
            // Passes over new rows, copies and rows the table changes by "/", whose pending values
            // may differ. In "A B C B C D" the second B and C are skipped, and D at 5 is compared
            // with its old place 3.
            if (species.isEmpty() || seen.contains(species) || rows.contains(species + u'/'))
                continue;
            seen << species;
            // The texts of such a row are unchanged, so its old position can be found by them.
            const int was = int(before.rows.indexOf(expected.rows.at(row)));
            for (const SettingsFieldInfo &info : settingsFields())
                QCOMPARE(book.vm.pendingValue(row, info.key),
                         pendingBefore.at(was).value(info.key));
        }
        const QStringList afterState = stateOf(book.vm);
        // Without a step of its own, an undo would take back the last edit of the setup and not
        // the operation.
        if (steps == 0)
            return;

        book.vm.undo();
        QCOMPARE(stateOf(book.vm), beforeState);
        book.vm.redo();
        QCOMPARE(stateOf(book.vm), afterState);

        checkRoundTrip(book, expected);
        // A failure inside checkRoundTrip() ends only that helper; without this the test would run
        // on from a broken state.
        if (QTest::currentTestFailed())
            return;
        // Away from the written state again, the texts are those before the operation.
        book.vm.undo();
        QVERIFY(book.vm.isModified());
        QCOMPARE(fileOf(cellsOf(book.vm)), fileOf(before));
        // The redo leads back to the very state that was exported, so the workbook counts as
        // unmodified again.
        book.vm.redo();
        QVERIFY(!book.vm.isModified());
        QCOMPARE(fileOf(cellsOf(book.vm)), fileOf(expected));
    }

    void newEmptyRowFailsUntilFilled() {
        Workbook book;
        book.load(fourRows);
        QVERIFY(book.vm.isAllValid());
        book.vm.insertRow(2);
        QVERIFY(!book.vm.isAllValid());
        QCOMPARE(book.vm.failingCount(), 7);
        QList<int> fields;
        // nextFailing() starts over after the last failing cell, so the walk ends when a field
        // comes up a second time. All the failures must lie in the new row 2.
        for (auto cell = book.vm.nextFailing(std::nullopt, true);
             cell && !fields.contains(int(cell->field)); cell = book.vm.nextFailing(cell, true)) {
            QCOMPARE(cell->position, 2);
            fields << int(cell->field);
        }
        // All the fields but the last, the species, which may be empty.
        QCOMPARE(fields, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
        // Searched backwards, the first hit is the last failing field of the row.
        QCOMPARE(book.vm.nextFailing(std::nullopt, false)->field, SettingsField::StirringTime2);
        // The times pass once the soaking time they must fit in is there.
        QCOMPARE(book.vm.pasteSettings(2, SettingsField::WaterTemp,
                                       {{"85", "100", "300", "0", "0", "0", "0", "x"}}),
                 0);
        QVERIFY(book.vm.isAllValid());
    }

    void deletingEveryTeaIsRefused() {
        Workbook book;
        book.load(fourRows);
        // Leaves one tea and one history step, from which the refusal is measured.
        book.vm.removeTeas(1, 2);
        const QByteArray before = book.vm.exportText();
        // Set up after the first deletion, so it counts only what the refused one sends.
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        const auto refusal = book.vm.removeTeas(0, 1);
        QVERIFY(refusal);
        QCOMPARE(refusal->en, TranslateExtension::lastTeaStays().en);
        QVERIFY(!refusal->zh.isEmpty());
        QCOMPARE(notified.count(), 0);
        QCOMPARE(book.vm.history().count(), 1);
        QCOMPARE(book.vm.exportText(), before);
    }

    void importStartsTheHistoryAfresh() {
        Workbook book;
        book.load(fourRows);
        QVERIFY(!book.vm.isModified());
        book.vm.insertRow(0);
        book.vm.moveTeas(0, 1, 1);
        QVERIFY(book.vm.isModified());
        // The file holds what the workbook was first loaded with, so the final export shows that
        // neither the inserted row nor the moved tea has come through the import.
        book.vm.importFrom(writeTempFile(book.dir, QStringLiteral("other.csv"), fourRows));
        QVERIFY(!book.vm.isModified());
        QCOMPARE(book.vm.history().count(), 0);
        // With an empty history this must do nothing; otherwise the inserted row or the tea's move
        // would be applied in reverse to the imported cells.
        book.vm.undo();
        QCOMPARE(book.vm.exportText(), fourRows);
    }

    // Many texts with long common openings, case ties and text past the Basic Multilingual
    // Plane, among numbers and empty cells: the rows stand as a stable sort by a plain order.
    void sortingManyTextsMatchesAPlainOrder_data() {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("rows");
        // The number of different suffixes. With 60 among 400 rows many texts meet again or differ
        // only in case; with a million most suffixes are distinct.
        QTest::addColumn<int>("suffixes");
        QTest::newRow("ascending") << false << 400 << 60;
        QTest::newRow("descending") << true << 400 << 60;
        // Enough distinct texts to be sorted in two halves at once.
        QTest::newRow("many distinct, ascending") << false << 110000 << 1000000;
        QTest::newRow("many distinct, descending") << true << 110000 << 1000000;
    }
    void sortingManyTextsMatchesAPlainOrder() {
        QFETCH(bool, descending);
        QFETCH(int, rows);
        QFETCH(int, suffixes);
        const QStringList openings = {"Darjeeling first flush lot ",
                                      "darjeeling FIRST flush lot ",
                                      "Darjeeling first flush lot",
                                      "abcdefghijklmnop",
                                      "ABCDEFGHIJKLMNOP",
                                      "abcdefghijklmno",
                                      "阿里山烏龍 第",
                                      "Ärger ",
                                      "ärger ",
                                      "\U00020000\U00020001 ",
                                      "",
                                      "12"};
        // A fixed seed, so each run sorts the same texts.
        QRandomGenerator random(7);
        Cells cells;
        cells.teas << QStringList{"1", "n"};
        for (int row = 0; row < rows; ++row) {
            QString species = openings.at(int(random.bounded(quint32(openings.size()))));
            // A third of the rows keep the bare opening, among them the empty cell and the number
            // 12. With a suffix "12" turns into a text such as "127x", and the x or X adds more
            // pairs that differ only in case.
            if (random.bounded(3) != 0)
                species +=
                    QString::number(random.bounded(suffixes)) + (random.bounded(2) ? "x" : "X");
            // The row's number makes each row different, so two rows with the same species that
            // changed places would show in the comparison.
            cells.rows << QStringList{"85",   "100", "300", "25", "25", "25", QString::number(row),
                                      species};
        }
        Workbook book;
        book.load(fileOf(cells));
        book.vm.sortRows(0, int(cells.rows.size()), SettingsField::TeaSpecies, descending);
        constexpr int species = int(SettingsField::TeaSpecies);
        // Sorts the cells the file was made from, apart from the workbook and with the simple
        // comparison, as the expected result.
        std::stable_sort(cells.rows.begin(), cells.rows.end(),
                         [&](const QStringList &a, const QStringList &b) {
                             return plainOrder(a.at(species), b.at(species), descending) < 0;
                         });
        QCOMPARE(fileOf(cellsOf(book.vm)), fileOf(cells));
    }

    // Random edits, structural operations, undo, redo, exports and imports, each applied to the
    // workbook and to the plain model; after each the two hold the same, and the file the
    // workbook would write reads back as the model with the results the workbook holds.
    void randomStepsMatchAPlainModel() {
        // Five sessions of 300 steps, each with a workbook and a history of its own.
        for (const quint32 seed : {1U, 2U, 3U, 4U, 5U}) {
            RandomSession session(seed);
            QStringList done;
            for (int step = 0; step < 300; ++step) {
                done << session.step();
                const QString difference = session.difference();
                // Stops at the first difference, since later steps would only carry it further.
                // The message gives the last eight steps, or fewer near the start.
                if (!difference.isEmpty()) {
                    const QString recent =
                        done.mid(std::max(0, int(done.size()) - 8)).join(QStringLiteral("; "));
                    QFAIL(qPrintable(QStringLiteral("seed %1 step %2, after %3: %4")
                                         .arg(seed)
                                         .arg(step)
                                         .arg(recent, difference)));
                }
            }
        }
    }
};

// Runs with a QCoreApplication and without a GUI, so the tests must not need widgets or windows.
QTEST_GUILESS_MAIN(TestRowOperations)
#include "tst_row_operations.moc"
