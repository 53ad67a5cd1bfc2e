/*
 * Checks the merging of rows in three steps: one id per text across tables, the alignment of
 * theirs with base, and the merge built on both sides' edits. The alignment and merge cases are
 * short texts: rowsOf and mineOf turn them into flat cell arrays, alignRows or mergeRows runs on
 * these, and textOf, runsOf and conflictsOf write the results back as texts to compare. Mine
 * brings the base row of each of its rows along, while theirs comes as bare rows. The id test
 * instead draws random settings files and passes the values of three versions through one
 * ValueSpace.
 */
#include "format/settings_layout.h"
#include "merge/row_merge.h"
#include "merge/value_space.h"

#include <QtTest>

#include <random>

namespace {

// Rows of three one-letter cells, written "abc def": a letter's id is its code.
constexpr int width = 3;

// "abc*3" is three rows abc.
MergeRows rowsOf(const QString &text) {
    // Cells lie flat, row after row with no mark between them, so a token must have exactly three
    // letters; one letter too few would shift the rows after it.
    MergeRows rows{width, {}};
    // Skipping empty parts makes an empty text no rows at all, which the cases with an empty side
    // need.
    for (const QString &token : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u'*');
        const int times = parts.size() > 1 ? parts.at(1).toInt() : 1;
        for (int i = 0; i < times; ++i) {
            for (const QChar letter : parts.at(0))
                rows.cells.push_back(letter.unicode());
        }
    }
    return rows;
}

// Mine's rows, each led by the base row it is ("2ghi", "0..9abc" for ten rows) or by + for a
// row mine added.
struct Mine {
    MergeRows rows{width, {}};
    // Runs parallel to the rows: one base row number for each, -1 for a row mine added.
    MergeVector<qint64> origin;
};

Mine mineOf(const QString &text) {
    Mine mine;
    // Group 1 is the whole lead, 2 the first number, 3 the last and 4 the letters: "701..999abc"
    // gives 701, 999 and abc, "+xyz" gives + and xyz.
    static const QRegularExpression token(QStringLiteral("^(\\+|(\\d+)(?:\\.\\.(\\d+))?)(.*)$"));
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = token.match(part);
        const bool added = match.captured(1) == QLatin1String("+");
        // The + must be told apart here: its group 2 is empty and would read as 0, which is a real
        // base row.
        const qint64 first = added ? -1 : match.captured(2).toLongLong();
        const qint64 last = match.captured(3).isEmpty() ? first : match.captured(3).toLongLong();
        // Runs once for a single number and for an added row (-1 to -1); "0..699abc" makes 700
        // rows with origins 0 to 699.
        for (qint64 o = first; o <= last; ++o) {
            mine.origin.push_back(o);
            const QString letters = match.captured(4);
            for (const QChar letter : letters)
                mine.rows.cells.push_back(letter.unicode());
        }
    }
    return mine;
}

// A settings file of rows drawn from cells that people write one text in several ways (85.50
// and 85.5, quoted and not), some repeated, so that a table holds one text under several ids.
QByteArray versionText(std::mt19937 &random, int rows) {
    static const char *const cells[] = {
        "85",  "85.50",   "85.5",           "\"85.5\"", "+5",       "5", "abc",  "\"abc\"",
        "a b", "\"a,b\"", "\"a\"\"b\"\"\"", "高山",     "\"高山\"", "",  "0070", "70"};
    // The distribution includes both its ends, hence the size less one: 16 cells give 0 to 15.
    std::uniform_int_distribution<int> cell(0, int(std::size(cells)) - 1);
    // Five outcomes, of which 0 asks for a fresh value: about one field in five.
    std::uniform_int_distribution<int> fresh(0, 4);
    // No line break ends this text, since each row, and the closing line too, puts one before
    // itself.
    QByteArray text = "h\r\n1,2\r\na,b\r\n,t";
    for (int row = 0; row < rows; ++row) {
        text += "\r\n";
        for (int field = 0; field < SettingsRows::fieldCount; ++field) {
            if (field > 0)
                text += ',';
            // Now and then a value of this file only, so that the versions' tables part.
            text += fresh(random) == 0 ? QByteArray::number(int(random() % 1000)) + ".25"
                                       : QByteArray(cells[cell(random)]);
        }
    }
    return text + "\r\nend";
}

// The reverse of storing a letter's code as its id; it holds only for ids that fit 16 bits, as
// these letters do.
QString cellText(quint32 id) {
    return {QChar(char16_t(id))};
}

// Rows as they are written above, three equal ones or more in a row as one.
QString textOf(const MergeVector<quint32> &cells) {
    QStringList rows;
    for (size_t at = 0; at < cells.size(); at += width) {
        QString row;
        for (int c = 0; c < width; ++c)
            row += cellText(cells[at + size_t(c)]);
        rows << row;
    }
    QStringList runs;
    // A run of two is written out, so expected texts must say "aaa aaa" and not "aaa*2". In "aaa
    // aaa aXa" the first run ends at 2, is spelled out, and the next starts at aXa.
    for (qsizetype at = 0; at < rows.size();) {
        qsizetype end = at + 1;
        while (end < rows.size() && rows.at(end) == rows.at(at))
            ++end;
        if (end - at >= 3)
            runs << rows.at(at) + u'*' + QString::number(end - at);
        else
            runs << QStringList(rows.mid(at, end - at)).join(u' ');
        at = end;
    }
    return runs.join(u' ');
}

QString numberText(qint64 n) {
    return n < 0 ? QStringLiteral("-") : QString::number(n);
}

// Rows, each as the numbers it has in a few sequences ("2/0"), three or more that count up
// together in a row as one ("0..9/3..12"); - is none.
QString runsOf(const std::vector<MergeVector<qint64>> &columns) {
    // The first sequence sets the number of rows, so the others must be at least as long.
    const size_t rows = columns.empty() ? 0 : columns.front().size();
    // Asks whether a row continues the one before it in all sequences at once; it must not be
    // called for row 0. A step from -1 to 0 is no continuation although it counts up by one: none
    // has to be followed by none.
    const auto follows = [&](size_t row) {
        return std::all_of(columns.begin(), columns.end(), [row](const auto &column) {
            return (column[row] < 0 && column[row - 1] < 0) ||
                   (column[row - 1] >= 0 && column[row] == column[row - 1] + 1);
        });
    };
    QStringList runs;
    for (size_t at = 0; at < rows;) {
        size_t end = at + 1;
        while (end < rows && follows(end))
            ++end;
        // A run of two is cut back to its first row, and the second is then tried as the start of
        // a run of its own.
        if (end - at < 3)
            end = at + 1;
        QStringList parts;
        for (const MergeVector<qint64> &column : columns) {
            // The first value decides for the whole run, since within a run a sequence is either
            // none throughout or a number throughout.
            parts << (end - at > 1 && column[at] >= 0
                          ? QString::number(column[at]) + QStringLiteral("..") +
                                QString::number(column[end - 1])
                          : numberText(column[at]));
        }
        runs << parts.join(u'/');
        at = end;
    }
    return runs.join(u' ');
}

// "1.2:Y" theirs' Y in cell 2 of merged row 1, "E1" merged row 1 kept though theirs deleted it,
// "D1" row 1 of theirs left out though theirs changed it.
QString conflictsOf(const MergeResult &result) {
    QStringList conflicts;
    for (const MergeConflict &conflict : result.conflicts) {
        switch (conflict.kind) {
        case MergeConflict::Kind::Cell:
            // The merged cell itself holds mine's value; the conflict carries the one of theirs
            // that lost.
            conflicts << QStringLiteral("%1.%2:%3")
                             .arg(conflict.row)
                             .arg(conflict.cell)
                             .arg(cellText(conflict.theirs));
            break;
        case MergeConflict::Kind::EditedRowDeletedByTheirs:
            conflicts << QStringLiteral("E%1").arg(conflict.row);
            break;
        case MergeConflict::Kind::DeletedRowEditedByTheirs:
            conflicts << QStringLiteral("D%1").arg(conflict.row);
            break;
        }
    }
    return conflicts.join(u' ');
}

} // namespace

// Qt Test runs a slot once for each row its _data function adds, so a new case needs only a new
// row there.
class TestRowMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every version's values take one id per text, whatever ids and order each table gave them,
    // and read in one part or two (where the parts' tables hold a text twice).
    void valueSpaceGivesEachTextOneId() {
        // The fixed seed makes a failing round come up again on the next run.
        std::mt19937 random(5);
        for (int round = 0; round < 40; ++round) {
            std::vector<SettingsFile> versions;
            for (int version = 0; version < 3; ++version) {
                const QByteArray text = versionText(random, 20 + round * 10);
                // Even rounds read the file whole and odd rounds in parts, so both readers meet
                // growing files, from 20 rows up to 410.
                versions.push_back(round % 2 == 0
                                       ? readSettingsFile(text, false)
                                       : readSettingsFileInParts(text, text.size() / 3, false));
            }
            // The space starts from the last version's table, yet that version is asked for its
            // ids last, after the other two have been through.
            ValueSpace space(versions.back().rows.values());
            QHash<QString, quint32> idOfText;
            QHash<quint32, QString> textOfId;
            for (const SettingsFile &version : versions) {
                const SettingsValues &values = version.rows.values();
                const std::vector<quint32> ids = space.idsOf(values);
                for (quint32 value = 0; value < quint32(values.size()); ++value) {
                    const QString text = values.text(value);
                    const quint32 id = ids[value];
                    QCOMPARE(space.text(id), text);
                    // A text or id not met before falls back to the value it is compared with and
                    // passes; one met before, in this version or an earlier one, must agree. The
                    // first map catches one text with two ids, the second one id for two texts.
                    QCOMPARE(idOfText.value(text, id), id);
                    QCOMPARE(textOfId.value(id, text), text);
                    idOfText.insert(text, id);
                    textOfId.insert(id, text);
                }
            }
        }
    }
    void alignment_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("theirs");
        // Per row of theirs, the row of base it is.
        QTest::addColumn<QString>("origins");
        // clang-format off
        QTest::newRow("equal") << "abc def ghi" << "abc def ghi" << "0..2";
        QTest::newRow("a cell changed") << "abc def ghi" << "abc dXf ghi" << "0..2";
        // Base row 1 is in no row of theirs, which is how a deletion shows; xyz is added and so
        // has none.
        QTest::newRow("rows added and deleted") << "abc def ghi jkl" << "abc ghi xyz jkl" << "0 2 - 3";
        QTest::newRow("a row moved") << "abc def ghi jkl" << "def ghi abc jkl" << "1 2 0 3";
        QTest::newRow("rows moved across the others") << "abc def ghi jkl mno" << "mno def ghi jkl abc" << "4 1..3 0";
        QTest::newRow("an unchanged row between two changed ones stays") << "abc def ghi jkl mno pqr stu vwx yza" << "abc dXf ghi jXl mno pqr stu vwx yza" << "0..8";
        QTest::newRow("the same past a deleted row") << "abc def ghi jkl mno pqr stu vwx yza bcd" << "abc ghi jXl mno pXr stu vwx yza bcd" << "0 2..9";
        // aXc shares two cells with abc, but it stands past def and ghi, which kept their order,
        // so it counts as a new row.
        QTest::newRow("a row moved and changed is deleted and added") << "abc def ghi jkl" << "def ghi aXc jkl" << "1 2 - 3";
        // xyz comes first in the gap but shares no cell with def; dXf shares two and gets the
        // pair.
        QTest::newRow("a changed row beside an added one pairs by its cells") << "abc def ghi" << "abc xyz dXf ghi" << "0 - 1 2";
        QTest::newRow("rows all new, as many") << "abc def" << "xyz uvw" << "- -";
        // One shared cell in the same column, the d of def and dvw, is enough to pair.
        QTest::newRow("rows rewritten but a cell, as many") << "abc def" << "xyz dvw" << "- 1";
        QTest::newRow("theirs empty") << "abc def" << "" << "";
        QTest::newRow("base empty") << "" << "abc def" << "- -";
        QTest::newRow("one row repeated, one of them deleted") << "aaa aaa aaa" << "aaa aaa" << "0 1";
        // Theirs has 1001 rows. With xyz added in front, aXc is row 500 of theirs and so base row
        // 499, and no equal row is lost around it.
        QTest::newRow("one row repeated, one added and one changed") << "abc*1000" << "xyz abc*499 aXc abc*500" << "- 0..999";
        // Theirs has 999 rows. aXc at row 599 pairs with base row 600, so the deleted row is 599,
        // the one just before the change.
        QTest::newRow("one row repeated, one deleted and one changed") << "abc*1000" << "abc*599 aXc abc*399" << "0..598 600..999";
        // After the added row everything is shifted by one: aXc, row 200 of theirs, is base row
        // 199.
        QTest::newRow("one row repeated, one added and one changed in between") << "abc*300" << "abc*100 xyz abc*99 aXc abc*100" << "0..99 - 100..299";
        // clang-format on
    }
    void alignment() {
        QFETCH(QString, base);
        QFETCH(QString, theirs);
        QFETCH(QString, origins);
        QCOMPARE(runsOf({alignRows(rowsOf(base), rowsOf(theirs))}), origins);
    }

    void merge_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        // Per merged row: the row of theirs and the row of mine it is.
        QTest::addColumn<QString>("sources");
        QTest::addColumn<QString>("conflicts");
        const QString base = QStringLiteral("abc def ghi");
        // clang-format off
        QTest::newRow("unchanged") << base << "0abc 1def 2ghi" << "abc def ghi" << "abc def ghi" << "0..2/0..2" << "";
        QTest::newRow("mine changed a cell") << base << "0abc 1dXf 2ghi" << "abc def ghi" << "abc dXf ghi" << "0..2/0..2" << "";
        QTest::newRow("theirs changed a cell") << base << "0abc 1def 2ghi" << "abc dXf ghi" << "abc dXf ghi" << "0..2/0..2" << "";
        // Cells are merged one by one: X comes from mine, Y from theirs, and d is untouched.
        QTest::newRow("both changed other cells") << base << "0abc 1dXf 2ghi" << "abc deY ghi" << "abc dXY ghi" << "0..2/0..2" << "";
        QTest::newRow("both changed a cell alike") << base << "0abc 1dXf 2ghi" << "abc dXf ghi" << "abc dXf ghi" << "0..2/0..2" << "";
        // Mine's X stays in the merged row, and the conflict names row 1, cell 1 and theirs' Y.
        QTest::newRow("both changed a cell otherwise") << base << "0abc 1dXf 2ghi" << "abc dYf ghi" << "abc dXf ghi" << "0..2/0..2" << "1.1:Y";
        QTest::newRow("mine added a row") << base << "0abc +xyz 1def 2ghi" << "abc deY ghi" << "abc xyz deY ghi" << "0/0 -/1 1/2 2/3" << "";
        QTest::newRow("mine added a first row") << base << "+xyz 0abc 1def 2ghi" << "abc def ghi" << "xyz abc def ghi" << "-/0 0..2/1..3" << "";
        QTest::newRow("theirs added a row") << base << "0abc 1def 2ghi" << "abc def xyz ghi" << "abc def xyz ghi" << "0/0 1/1 2/- 3/2" << "";
        // Where both add at one place, mine's row goes first.
        QTest::newRow("both added after a row") << base << "0abc +xyz 1def 2ghi" << "abc uvw def ghi" << "abc xyz uvw def ghi" << "0/0 -/1 1/- 2/2 3/3" << "";
        QTest::newRow("mine deleted a row") << base << "0abc 2ghi" << "abc def gXi" << "abc gXi" << "0/0 2/1" << "";
        QTest::newRow("theirs deleted a row") << base << "0aXc 1def 2ghi" << "abc ghi" << "aXc ghi" << "0/0 1/2" << "";
        QTest::newRow("both deleted a row") << base << "0abc 2ghi" << "abc ghi" << "abc ghi" << "0/0 1/1" << "";
        // The row stays deleted and so has no merged number; the conflict gives its row in theirs.
        QTest::newRow("mine deleted a row theirs changed") << base << "0abc 2ghi" << "abc dXf ghi" << "abc ghi" << "0/0 2/1" << "D1";
        // Mine's edit outweighs the deletion: the row stays with no row of theirs as its source.
        QTest::newRow("theirs deleted a row mine changed") << base << "0abc 1dXf 2ghi" << "abc ghi" << "abc dXf ghi" << "0/0 -/1 1/2" << "E1";
        QTest::newRow("mine moved a row theirs changed") << base << "2ghi 0abc 1def" << "abc dXf ghi" << "ghi abc dXf" << "2/0 0/1 1/2" << "";
        // Mine left the order alone, so theirs' order holds, and mine's X travels with the moved
        // row.
        QTest::newRow("theirs moved a row mine changed") << base << "0aXc 1def 2ghi" << "def ghi abc" << "def ghi aXc" << "0/1 1/2 2/0" << "";
        // Both orders differ from base, and mine's is the one kept.
        QTest::newRow("both moved a row") << base << "1def 0abc 2ghi" << "abc ghi def" << "def abc ghi" << "2/0 0/1 1/2" << "";
        QTest::newRow("rows alike, each side changed one") << "aaa aaa aaa aaa" << "0aaa 1aaa 2aaa 3aYa" << "aaa aaa aXa aaa" << "aaa aaa aXa aYa" << "0..3/0..3" << "";
        // Theirs' two equal rows are base rows 0 and 1, so the deleted one is row 2, which mine
        // had not changed: mine's edit of row 0 survives without a conflict.
        QTest::newRow("rows alike, theirs deleted one, mine changed one") << "aaa aaa aaa bbb" << "0aXa 1aaa 2aaa 3bbb" << "aaa aaa bbb" << "aXa aaa bbb" << "0/0 1/1 2/3" << "";
        // Theirs' change is at base row 499 and mine's at 700, which leaves 200 equal rows between
        // them (500 to 699) and 299 after. The added xyz puts theirs' numbers one ahead of mine's.
        QTest::newRow("one row repeated, far apart") << "abc*1000" << "0..699abc 700aYc 701..999abc" << "xyz abc*499 aXc abc*500" << "xyz abc*499 aXc abc*200 aYc abc*299" << "0/- 1..1000/0..999" << "";
        QTest::newRow("base empty, both added") << "" << "+abc" << "def" << "abc def" << "-/0 0/-" << "";
        // The rows mine left alone go silently; only the changed one is kept, as merged row 0.
        QTest::newRow("theirs emptied, mine changed a row") << base << "0abc 1dXf 2ghi" << "" << "dXf" << "-/1" << "E0";
        QTest::newRow("mine emptied, theirs changed a row") << base << "" << "abc dXf ghi" << "" << "" << "D1";
        QTest::newRow("theirs deleted, changed and inserted rows around mine's edit") << "aaa bbb ccc ddd eee fff" << "0aaa 1bMb 2ccc 3ddd 4eee 5fff" << "Xbb cYc ddZ nnn eee fff" << "XMb cYc ddZ nnn eee fff" << "0..2/1..3 3/- 4/4 5/5" << "";
        QTest::newRow("all empty") << "" << "" << "" << "" << "" << "";
        QTest::newRow("theirs is base: mine as it is") << base << "2ghi +xyz 0aXc" << "abc def ghi" << "ghi xyz aXc" << "2/0 -/1 0/2" << "";
        // aXc counts as added, since it was both moved and changed, so it has no row of mine
        // although mine still holds abc.
        QTest::newRow("mine is base: theirs as it is") << base << "0abc 1def 2ghi" << "ghi xyz aXc" << "ghi xyz aXc" << "0/2 1/- 2/-" << "";
        // clang-format on
    }
    void merge() {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        const Mine mineRows = mineOf(mine);
        const MergeResult result =
            mergeRows(rowsOf(base), mineRows.rows, mineRows.origin, rowsOf(theirs));
        // A failed comparison leaves the function, so sources and conflicts are looked at only
        // once the merged rows are right.
        QTEST(textOf(result.cells), "merged");
        QTEST(runsOf({result.theirsRow, result.mineRow}), "sources");
        QTEST(conflictsOf(result), "conflicts");
    }
};

// Runs on a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestRowMerge)
#include "tst_row_merge.moc"
