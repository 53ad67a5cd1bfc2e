/*
 * Tests diffSequences by checking its common runs against an independent measure of how much two
 * sequences share. Strings or random numbers become int sequences, diffOf hashes them and hands
 * over both the hashes and an equality test, and checkedLength walks the runs and counts the
 * pairs. That count must equal what longestCommon finds with its quadratic table, so a case need
 * not know which of several shortest scripts comes back. Fixed cases also compare the runs as
 * text, and one long input, too large for the table, is held to a lower bound instead.
 */
#include "merge/sequence_diff.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

namespace {

// The length of a longest common subsequence, by the plain quadratic table: what a shortest
// script keeps.
qsizetype longestCommon(const std::vector<int> &a, const std::vector<int> &b) {
    // After each element of a, row[j] holds the longest common length of the part of a read so far
    // and the first j elements of b. The extra slot 0 stands for an empty b and stays 0, so empty
    // input gives 0.
    std::vector<qsizetype> row(b.size() + 1, 0);
    for (const int x : a) {
        qsizetype diagonal = 0;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the value one row up. It is saved before being overwritten because
            // the next column needs it as its diagonal; reading it afterwards would let one
            // element of a be paired twice.
            const qsizetype above = row[j];
            // For a = "ab" and b = "b", the first pass leaves row[1] at max(0, 0) = 0, and the
            // second finds the match and stores diagonal + 1 = 1.
            row[j] = x == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The runs, in order and apart, pair only equal elements; gives how many they pair.
qsizetype checkedLength(const std::vector<CommonRun> &runs, const std::vector<int> &a,
                        const std::vector<int> &b) {
    // Gives -1 for broken runs, a value that no longest common length can equal, so one comparison
    // in the caller checks both validity and length.
    qsizetype kept = 0;
    qsizetype nextA = 0;
    qsizetype nextB = 0;
    for (const CommonRun &run : runs) {
        // A run may start exactly where the last one ended but not before it, in either sequence.
        // The bounds are checked here so that the loop below can index both vectors without
        // reading past their ends.
        if (run.length <= 0 || run.first < nextA || run.second < nextB ||
            run.first + run.length > qsizetype(a.size()) ||
            run.second + run.length > qsizetype(b.size()))
            return -1;
        for (qsizetype k = 0; k < run.length; ++k) {
            if (a[size_t(run.first + k)] != b[size_t(run.second + k)])
                return -1;
        }
        nextA = run.first + run.length;
        nextB = run.second + run.length;
        kept += run.length;
    }
    return kept;
}

// One element is one UTF-16 code unit, so the run positions in the expected texts are plain
// character positions for these ASCII strings.
std::vector<int> sequenceOf(const QString &text) {
    std::vector<int> elements;
    for (const QChar c : text)
        elements.push_back(c.unicode());
    return elements;
}

// Hashes from `hashOf`, equality from the elements themselves.
std::vector<CommonRun> diffOf(const std::vector<int> &a, const std::vector<int> &b,
                              quint64 (*hashOf)(int)) {
    std::vector<quint64> ha;
    std::vector<quint64> hb;
    ha.reserve(a.size());
    hb.reserve(b.size());
    for (const int x : a)
        ha.push_back(hashOf(x));
    for (const int x : b)
        hb.push_back(hashOf(x));
    // The lambda takes positions, not hashes, and reads a and b by reference, so both vectors have
    // to outlive the call. Equal hashes alone must not be enough to pair two elements.
    return diffSequences(ha.data(), qsizetype(ha.size()), hb.data(), qsizetype(hb.size()),
                         [&](qsizetype i, qsizetype j) { return a[size_t(i)] == b[size_t(j)]; });
}

quint64 spreadHash(int x) {
    // Multiplying by an odd number modulo 2^64 loses nothing, so different ints get different
    // hashes here.
    return quint64(x) * 0x9e3779b97f4a7c15ULL;
}
// Every second element collides with the others: pairs must still be equal.
quint64 collidingHash(int x) {
    // For the values 0 to 8 used below only the hashes 0 and 1 occur: 2, 4 and 6 look alike by
    // hash and have to be told apart by the equality test.
    return quint64(x % 2);
}

QString runsText(const std::vector<CommonRun> &runs) {
    QStringList parts;
    for (const CommonRun &run : runs)
        parts << QStringLiteral("%1/%2+%3").arg(run.first).arg(run.second).arg(run.length);
    return parts.join(u' ');
}

} // namespace

class TestSequenceDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixed_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // first/second+length of each common run
        QTest::addColumn<QString>("runs");
        QTest::newRow("equal") << "abc"
                               << "abc"
                               << "0/0+3";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
        QTest::newRow("first empty") << ""
                                     << "abc"
                                     << "";
        QTest::newRow("second empty") << "abc"
                                      << ""
                                      << "";
        QTest::newRow("nothing shared") << "abc"
                                        << "xyz"
                                        << "";
        QTest::newRow("one inserted") << "abcd"
                                      << "abXcd"
                                      << "0/0+2 2/3+2";
        QTest::newRow("one deleted") << "abcd"
                                     << "abd"
                                     << "0/0+2 3/2+1";
        QTest::newRow("one changed") << "abcd"
                                     << "aXcd"
                                     << "0/0+1 2/2+2";
        // Several scripts are shortest: any of them (*).
        QTest::newRow("Myers' example") << "abcabba"
                                        << "cbabac"
                                        << "*";
    }
    void fixed() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const std::vector<int> first = sequenceOf(a);
        const std::vector<int> second = sequenceOf(b);
        const std::vector<CommonRun> found = diffOf(first, second, spreadHash);
        QCOMPARE(checkedLength(found, first, second), longestCommon(first, second));
        QFETCH(QString, runs);
        // The pair count has been checked by now, so a case marked * still proves a shortest
        // script; the others must also match run for run.
        if (runs != u'*')
            QCOMPARE(runsText(found), runs);
    }

    // Random sequences over small alphabets, so that elements repeat: the script keeps as many
    // as a longest common subsequence, with hashes apart and with hashes that collide.
    void againstLongestCommon_data() {
        QTest::addColumn<bool>("colliding");
        QTest::newRow("hashes apart") << false;
        QTest::newRow("hashes colliding") << true;
    }
    void againstLongestCommon() {
        QFETCH(bool, colliding);
        // The fixed seed repeats the same 2000 rounds in each run, so a failing round can be
        // reproduced.
        QRandomGenerator random(20270104);
        for (int round = 0; round < 2000; ++round) {
            // Gives 2 to 9 different values; with at most 59 elements, repeats are frequent. The
            // length can also be 0, which covers empty input.
            const int alphabet = 2 + int(random.bounded(8));
            std::vector<int> a(size_t(random.bounded(60)));
            for (int &x : a)
                x = int(random.bounded(alphabet));
            // The second is mostly the first, edited.
            std::vector<int> b;
            for (const int x : a) {
                // Of ten outcomes, 0 drops the element, 1 puts a random one before it, and the
                // other eight copy it as it is.
                const quint32 edit = random.bounded(10);
                if (edit == 0)
                    continue;
                if (edit == 1)
                    b.push_back(int(random.bounded(alphabet)));
                b.push_back(x);
            }
            // Reversing b in one round of five gives pairs with little common order, where long
            // scripts are needed.
            if (round % 5 == 0)
                std::reverse(b.begin(), b.end());
            const std::vector<CommonRun> runs =
                diffOf(a, b, colliding ? collidingHash : spreadHash);
            QCOMPARE(checkedLength(runs, a, b), longestCommon(a, b));
        }
    }

    // Past the cost limit the script is still right: every pair equal and in order.
    void pastTheCostLimit() {
        QRandomGenerator random(7);
        std::vector<int> a(30000);
        std::vector<int> b(30000);
        for (int &x : a)
            x = int(random.bounded(4));
        for (int &x : b)
            x = int(random.bounded(4));
        const std::vector<CommonRun> runs = diffOf(a, b, spreadHash);
        // The quadratic table would take 30000 x 30000 steps, so only a bound is checked: more
        // than half the elements kept. Broken runs give -1 and fail the same check.
        QVERIFY(checkedLength(runs, a, b) > 15000);
    }
};

QTEST_GUILESS_MAIN(TestSequenceDiff)
#include "tst_sequence_diff.moc"
