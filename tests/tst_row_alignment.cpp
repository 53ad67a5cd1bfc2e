#include "merge/row_alignment.h"
#include "merge/row_merge.h"
#include "support/reference_alignment.h"

#include <QRandomGenerator>
#include <QtTest>

#include <set>

namespace {

constexpr int width = 8;
// The last cell of every row is a text no other row has (a lot number, a note), so that the
// truth of every row is known; the others are drawn from the few values people use.
constexpr int uniqueCell = width - 1;

// Values of one column, as a column of a settings file holds them: a water temperature from
// 80 to 99, a soaking time of a few dozen, and so on.
quint32 valueOf(QRandomGenerator &random, int column) {
    static const quint32 choices[uniqueCell] = {20, 40, 60, 8, 8, 8, 8};
    return quint32(column) * 1000U + random.bounded(choices[column]);
}

// Rows of both sides with the truth about each row of theirs.
struct Edited {
    MergeRows base{width, {}};
    MergeRows theirs{width, {}};
    std::vector<qint64> truth; // per row of theirs: the row of base it is, -1 if added
    std::vector<int> changed;  // per row of theirs: how many of its cells were changed
    std::vector<bool> moved;   // per row of theirs: taken from its place and put elsewhere
};

class Generator {
public:
    explicit Generator(quint32 seed) : _random(seed) {}

    void addRow(MergeRows &rows) {
        for (int c = 0; c < uniqueCell; ++c)
            rows.cells.push_back(valueOf(_random, c));
        rows.cells.push_back(100000U + _nextText++);
    }

    // A base of `rows` rows and theirs made from it by an edit script: rows deleted, added,
    // changed in one to seven cells, and moved (some of those changed too). `touchable` says
    // which base rows theirs may touch at all.
    Edited edit(qsizetype rows, const std::vector<bool> &touchable = {}) {
        Edited e;
        for (qsizetype r = 0; r < rows; ++r)
            addRow(e.base);
        struct Planned {
            qint64 origin;
            std::vector<quint32> cells;
            int changed;
            bool moved;
        };
        std::vector<Planned> out;
        std::vector<Planned> lifted;
        const auto may = [&](qsizetype r) { return touchable.empty() || touchable[size_t(r)]; };
        for (qsizetype r = 0; r < rows; ++r) {
            const quint32 *row = e.base.row(r);
            Planned p{r, std::vector<quint32>(row, row + width), 0, false};
            const quint32 dice = _random.bounded(100);
            if (may(r) && dice < 8)
                continue; // deleted
            if (may(r) && dice < 35) {
                p.changed = 1 + int(_random.bounded(uniqueCell));
                std::vector<int> columns{0, 1, 2, 3, 4, 5, 6};
                std::shuffle(columns.begin(), columns.end(), _random);
                for (int k = 0; k < p.changed; ++k) {
                    const int c = columns[size_t(k)];
                    quint32 value = p.cells[size_t(c)];
                    while (value == p.cells[size_t(c)])
                        value = valueOf(_random, c);
                    p.cells[size_t(c)] = value;
                }
            }
            if (may(r) && _random.bounded(100) < 5) {
                p.moved = true;
                lifted.push_back(std::move(p));
            } else {
                out.push_back(std::move(p));
            }
            if (_random.bounded(100) < 8) {
                MergeRows added{width, {}};
                addRow(added);
                out.push_back({-1, {added.cells.begin(), added.cells.end()}, 0, false});
            }
        }
        for (Planned &p : lifted)
            out.insert(out.begin() + qsizetype(_random.bounded(quint32(out.size() + 1))),
                       std::move(p));
        for (const Planned &p : out) {
            e.theirs.cells.insert(e.theirs.cells.end(), p.cells.begin(), p.cells.end());
            e.truth.push_back(p.origin);
            e.changed.push_back(p.changed);
            e.moved.push_back(p.moved);
        }
        return e;
    }

    QRandomGenerator &random() { return _random; }

private:
    QRandomGenerator _random;
    quint32 _nextText = 0;
};

// Why an alignment is wrong, or empty where it is right: a row of base for two rows, an
// unchanged row not paired with itself, or a row changed in three cells or fewer not paired with
// the row it was, where it stayed in place, no row moved across it and no other row shares as
// many cells with either.
QString faultOf(const Edited &e, const MergeVector<qint64> &origin) {
    if (origin.size() != e.truth.size())
        return QStringLiteral("%1 rows for %2").arg(origin.size()).arg(e.truth.size());
    std::set<qint64> used;
    for (size_t t = 0; t < origin.size(); ++t) {
        const qint64 o = origin[t];
        if (o < -1 || o >= e.base.size() || (o >= 0 && !used.insert(o).second))
            return QStringLiteral("row %1 of theirs has row %2").arg(t).arg(o);
    }
    for (size_t t = 0; t < origin.size(); ++t) {
        const qint64 truth = e.truth[t];
        if (truth < 0 || origin[t] == truth)
            continue;
        const quint32 *row = e.theirs.row(qsizetype(t));
        const int shared = sharedCells(e.base.row(truth), row, width);
        if (shared == width)
            return QStringLiteral("unchanged row %1 (base %2) paired with %3")
                .arg(t)
                .arg(truth)
                .arg(origin[t]);
        // A row moved across it may stand where content alone puts the two apart: the diff
        // keeps the moved row in order where no unchanged row says otherwise.
        bool crossed = false;
        for (size_t m = 0; m < origin.size() && !crossed; ++m)
            crossed = e.moved[m] && e.truth[m] >= 0 && (e.truth[m] < truth) != (m < t);
        if (e.changed[t] > 3 || e.moved[t] || crossed)
            continue;
        bool rival = false;
        for (qsizetype b = 0; b < e.base.size() && !rival; ++b)
            rival = b != truth && sharedCells(e.base.row(b), row, width) >= shared;
        for (qsizetype o = 0; o < e.theirs.size() && !rival; ++o)
            rival =
                size_t(o) != t && sharedCells(e.base.row(truth), e.theirs.row(o), width) >= shared;
        if (!rival)
            return QStringLiteral("row %1 changed in %2 cells (base %3) paired with %4")
                .arg(t)
                .arg(e.changed[t])
                .arg(truth)
                .arg(origin[t]);
    }
    return {};
}

QString originsText(const MergeVector<qint64> &origin) {
    QStringList parts;
    for (const qint64 o : origin)
        parts << (o < 0 ? QStringLiteral("-") : QString::number(o));
    return parts.join(u' ');
}

// A row of eight cells written as a letter each: "abcdefgh"; a letter's id is its code.
MergeRows rowsOf(const QString &text) {
    MergeRows rows{width, {}};
    for (const QString &row : text.split(u' ', Qt::SkipEmptyParts)) {
        for (const QChar letter : row)
            rows.cells.push_back(letter.unicode());
    }
    return rows;
}

} // namespace

class TestRowAlignment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows that can be told apart, as a spreadsheet's rows with a note each are.
    void fixed_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("origins");
        // clang-format off
        // A deleted, one cell changed in each of B, C and D, a row added after D.
        QTest::newRow("a block of deletions, changes and insertions") << "aaaaaaaA bbbbbbbB cccccccC dddddddD eeeeeeeE fffffffF" << "bXbbbbbB cccYcccC ddddZddD nnnnnnnN eeeeeeeE fffffffF" << "1 2 3 - 4 5";
        QTest::newRow("a changed row pairs past an added one") << "aaaaaaaA bbbbbbbB cccccccC" << "aaaaaaaA nnnnnnnN bbbXbbbB cccccccC" << "0 - 1 2";
        QTest::newRow("rows rewritten in place pair one for one") << "aaaaaaaA bbbbbbbB cccccccC" << "aaaaaaaA xxxxxxbX cccccccC" << "0 1 2";
        QTest::newRow("a row sharing no cell is another row") << "aaaaaaaA bbbbbbbB cccccccC" << "aaaaaaaA xxxxxxxX cccccccC" << "0 - 2";
        QTest::newRow("a row moved, the others in place") << "aaaaaaaA bbbbbbbB cccccccC dddddddD" << "bbbbbbbB cccccccC aaaaaaaA dddddddD" << "1 2 0 3";
        // The changed row's new text is found nowhere in base, and any of the equal rows could be
        // the one deleted: the one in its place is.
        QTest::newRow("a changed row before equal rows") << "aaaaaaaA zzzzzzzZ zzzzzzzZ zzzzzzzZ zzzzzzzZ bbbbbbbB cccccccC" << "aaaaaaaA zzzzzzzX zzzzzzzZ zzzzzzzZ zzzzzzzZ bbbbbbbB cccYcccC" << "0 1 2 3 4 5 6";
        QTest::newRow("a changed row between equal rows") << "aaaaaaaA zzzzzzzZ zzzzzzzZ zzzzzzzZ zzzzzzzZ bbbbbbbB cccccccC" << "aaaaaaaA zzzzzzzZ zzzXzzzZ zzzzzzzZ zzzzzzzZ bbbbbbbB cccYcccC" << "0 1 2 3 4 5 6";
        QTest::newRow("changed rows among rows all equal") << "aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA" << "aaaaaaaA aaaaaaaA aaaaaXaA aaaaaaaA aaaaaaaY aaaaaaaA aaaaaaaA" << "0 1 2 3 4 5 6";
        QTest::newRow("changed rows far from the rows deleted") << "aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA aaaaaaaA" << "aaaaaaaA aaaaaaaA XaaaaaaA aaaaaaaA XaaaaaaA aaaaaaaA aaaaaYaA aaaaaaaA aaaaaaaA aaaaaaaA" << "0 1 2 3 4 5 6 7 8 9";
        QTest::newRow("changed rows after equal rows") << "aaaaaaaA bbbbbbbB zzzzzzzZ zzzzzzzZ zzzzzzzZ cccccccC" << "aaaaaaaX bbbbbbbB zzzzzzzZ zzzzzzzZ zzzzzzzY cccYcccC" << "0 1 2 3 4 5";
        QTest::newRow("nothing shared") << "aaaaaaaA bbbbbbbB" << "xxxxxxxX yyyyyyyY zzzzzzzZ" << "- - -";
        // clang-format on
    }
    void fixed() {
        QFETCH(QString, base);
        QFETCH(QString, theirs);
        QTEST(originsText(alignRows(rowsOf(base), rowsOf(theirs))), "origins");
    }

    // Random edit scripts on rows that carry a unique text: the alignment keeps every unchanged
    // row, pairs rows changed in a few cells with the rows they were, and keeps as many equal
    // rows in order as the reference's table does.
    void againstTheReference_data() {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("mostRows");
        QTest::newRow("a few rows") << 600 << 12;
        QTest::newRow("tens of rows") << 300 << 60;
        QTest::newRow("hundreds of rows") << 30 << 400;
    }
    void againstTheReference() {
        QFETCH(int, rounds);
        QFETCH(int, mostRows);
        Generator generator(quint32(mostRows) * 7919U);
        for (int round = 0; round < rounds; ++round) {
            const Edited e = generator.edit(qsizetype(generator.random().bounded(mostRows + 1)));
            const MergeVector<qint64> origin = alignRows(e.base, e.theirs);
            const QString fault = faultOf(e, origin);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + fault));
            const ReferenceAlignment reference = referenceAlignment(e.base, e.theirs);
            QCOMPARE(equalRowsInOrder(e.base, e.theirs, origin), reference.equalInOrder);
        }
    }

    // The same at sizes the reference's table cannot reach: the truth alone.
    void largeAgainstTheTruth() {
        Generator generator(99);
        for (const qsizetype rows : {20000, 200000}) {
            const Edited e = generator.edit(rows);
            QCOMPARE(faultOf(e, alignRows(e.base, e.theirs)), QString());
        }
    }

    // Mine edits and deletes rows theirs leaves alone; theirs edits, adds, deletes and moves the
    // others. The merge is both edit scripts applied, with no conflict.
    void mergeOfIndependentEdits() {
        Generator generator(4242);
        for (int round = 0; round < 300; ++round) {
            const auto rows = qsizetype(generator.random().bounded(200));
            std::vector<bool> theirsMay(static_cast<size_t>(rows));
            for (auto &&may : theirsMay)
                may = generator.random().bounded(3) != 0;
            const Edited e = generator.edit(rows, theirsMay);
            MergeRows mine{width, {}};
            MergeVector<qint64> mineOrigin;
            std::vector<qint64> mineRowOf(size_t(rows), -1);
            for (qsizetype r = 0; r < rows; ++r) {
                std::vector<quint32> cells(e.base.row(r), e.base.row(r) + width);
                if (!theirsMay[size_t(r)]) {
                    const quint32 dice = generator.random().bounded(4);
                    if (dice == 0)
                        continue; // mine deleted it
                    if (dice == 1)
                        cells[size_t(generator.random().bounded(uniqueCell))] = 999999U;
                }
                mineRowOf[size_t(r)] = mine.size();
                mineOrigin.push_back(r);
                mine.cells.insert(mine.cells.end(), cells.begin(), cells.end());
            }
            MergeVector<quint32> expected;
            for (size_t t = 0; t < e.truth.size(); ++t) {
                const qint64 o = e.truth[t];
                const quint32 *row = e.theirs.row(qsizetype(t));
                if (o >= 0 && !theirsMay[size_t(o)]) {
                    if (mineRowOf[size_t(o)] < 0)
                        continue;
                    row = mine.row(mineRowOf[size_t(o)]);
                }
                expected.insert(expected.end(), row, row + width);
            }
            const MergeResult merged = mergeRows(e.base, mine, mineOrigin, e.theirs);
            QVERIFY2(merged.conflicts.empty(), qPrintable(QString::number(round)));
            QVERIFY2(merged.cells == expected, qPrintable(QString::number(round)));
        }
    }
};

QTEST_GUILESS_MAIN(TestRowAlignment)
#include "tst_row_alignment.moc"
