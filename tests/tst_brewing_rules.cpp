/*
 * Checks the brewing rules through three routes: the free functions that take a text, the bit mask
 * used for a loaded file's numbers, and the workbook's own checks of the four rest and stirring
 * times. Each data-driven slot runs once per row that the function of the same name ending in
 * _data has filled in. The budget tests write a small settings file, answer the faked open dialog
 * with its path and import it, so their rows take the real reading path. Pending edits are laid
 * over the imported row with markModified before a check is called.
 */
#include "platform/text_file.h"
#include "rules/brewing_rules.h"
#include "rules/number_text.h"
#include "support/fake_file_dialogs.h"
#include "support/range_rules.h"
#include "workbook/csv_vm.h"

#include <QtTest>

#include <functional>

namespace {

// A workbook whose rows are given directly, through an import of a built file.
struct RulesWorkbook {
    // Members are initialised in the order they are declared, so dialogs and files must stay above
    // vm, whose initialiser uses both.
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm vm{dialogs, files};
    QTemporaryDir dir;

    explicit RulesWorkbook(const QList<QStringList> &settingsRows) {
        // Four rows have to come before the settings rows: the header, the tea indexes, the tea
        // names and the titles. One tea is enough here.
        QByteArray text = "h\r\n1\r\nn\r\nt\r\n";
        // The cells are joined without quoting, so a cell given to this constructor must hold no
        // comma, quote or line break, or the row would be read with other cells.
        for (const QStringList &row : settingsRows)
            text += row.join(u',').toUtf8() + "\r\n";
        // The last row of a file is its footer. Without this one the last settings row would stand
        // in that place and be missing from the workbook's rows.
        text += "f";
        const QString path = dir.filePath("rules.csv");
        QFile file(path);
        // A failed QVERIFY would only return from the constructor and let the test go on with an
        // empty workbook; qFatal ends the whole run.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the rules file");
        file.write(text);
        // QFile buffers what is written, so the file is closed before the import opens it by its
        // path.
        file.close();
        dialogs.openAnswers.append(path);
        vm.importCsv();
    }
};

using Budget = bool (CsvVm::*)(int, const QString &) const;

} // namespace

class TestBrewingRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rangeRules_data() {
        // clang-format off
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The row's name is made of the rule and the text, such as "water 85.5", so a failure
        // names the value that caused it.
        const auto row = [](const char *rule, const QString &text, bool valid) {
            QTest::addRow("%s %s", rule, qPrintable(text)) << QString(rule) << text << valid;
        };
        // Both bounds belong to the range. Spaces around a number are ignored, and other notations
        // count by their value: 0x5A is 90 and 8e1 is 80.
        for (const char *t : {"80", "99", "85.5", " 90 ", "0x5A", "+90", "8e1"})
            row("water", t, true);
        // Nothing is rounded into the range: 79.9 and 99.5 fail although they round to 80 and,
        // downwards, to 99. A space between digits, an empty text and the words for no number or
        // infinity fail too.
        for (const char *t :
             {"79", "100", "79.9", "99.5", "9 0", "", "NaN", "Infinity", "-Infinity", "abc"})
            row("water", t, false);
        row("water", QString::fromUtf8("90度"), false);
        for (const char *t : {"1", "3000", "1.5"})
            row("soaking", t, true);
        for (const char *t : {"0", "0.5", "3001", ""})
            row("soaking", t, false);
        for (const char *t : {"100", "5000", "1e2"})
            row("water total", t, true);
        // 0x1389 is 5001, one above the upper bound, so a hexadecimal text is held to the same
        // limit as a decimal one.
        for (const char *t : {"99", "5001", "0x1389"})
            row("water total", t, false);
        // clang-format on
    }
    void rangeRules() {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::function<bool(const QString &)> check = rule == "water"     ? isWaterTempValid
                                                           : rule == "soaking" ? isSoakingTimeValid
                                                                               : isTotalWaterValid;
        QCOMPARE(check(text), valid);
        // A file's values are checked against every range at once, by their numbers.
        const SettingsField field = rule == "water"     ? SettingsField::WaterTemp
                                    : rule == "soaking" ? SettingsField::SoakingTime
                                                        : SettingsField::TotalWater;
        // The mask has one bit per field, set where the number breaks that field's range. For "90"
        // the water temperature's bit is clear while the total water's is set, since 90 is below
        // 100, so only the bit of the field under test is compared.
        const FieldMask failing = rangeFailures(readNumber(text));
        QCOMPARE((failing & FieldMask(1U << unsigned(field))) == 0, valid);
    }

    void budgetRule_data() {
        // clang-format off
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("pendingSoaking");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The second cell is the soaking time and cells four to seven are the times: 25 four times
        // makes exactly 100, so replacing any one of them by 26 goes over.
        const QStringList fits = {"85", "100", "300", "25", "25", "25", "25", "x"};
        QTest::newRow("exactly fits") << fits << "" << "25" << true;
        QTest::newRow("one over") << fits << "" << "26" << false;
        QTest::newRow("negative and fractional pass") << QStringList{"85", "30", "300", "0", "10", "10", "10", "x"} << "" << "-5" << true;
        QTest::newRow("fraction over") << fits << "" << "25.0001" << false;
        // 3925 and the three stored 25s make 4000: within the pending 5000, but far over the
        // stored 100, so the case passes only if the pending text is read.
        QTest::newRow("pending soaking counts") << fits << "5000" << "3925" << true;
        QTest::newRow("empty pending soaking fails") << fits << "<empty>" << "1" << false;
        QTest::newRow("infinite soaking passes") << QStringList{"85", "Infinity", "300", "1e300", "1e300", "1e300", "1e300", "x"} << "" << "1e300" << true;
        QTest::newRow("NaN fails") << fits << "" << "NaN" << false;
        QTest::newRow("soaking without number fails") << QStringList{"85", "100s", "300", "0", "0", "0", "0", "x"} << "" << "0" << false;
        QTest::newRow("hex and spaces read") << fits << "" << " 0x19 " << true;
        // The four times sum to 2^65 - 4. Wrapped to 64 bits that would be -4 and seem to fit,
        // which is why the expected answer is a failure.
        QTest::newRow("overflowing integers carry on") << QStringList{"85", "9223372036854775807", "300", "9223372036854775807", "9223372036854775807", "9223372036854775807", "9223372036854775807", "x"} << "" << "9223372036854775807" << false;
        QTest::newRow("exact beyond double precision") << QStringList{"85", "9007199254740993", "300", "0", "0", "0", "0", "x"} << "" << "9007199254740993" << true;
        // The soaking time is the double 2^53 and the given time the integer 2^53 + 1. Turned into
        // a double the integer would round to 2^53 and pass, so the two must be compared exactly.
        QTest::newRow("exact beyond double precision, one over") << QStringList{"85", "9007199254740992.0", "300", "0", "0", "0", "0", "x"} << "" << "9007199254740993" << false;
        // clang-format on
    }
    void budgetRule() {
        QFETCH(QStringList, row);
        QFETCH(QString, pendingSoaking);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        RulesWorkbook book({row});
        QCOMPARE(book.vm.rows().size(), 1);
        // An empty column means that nothing is pending, so a pending text that is itself empty
        // needs the marker "<empty>".
        if (!pendingSoaking.isEmpty())
            book.vm.markModified(0, "soakingTime",
                                 pendingSoaking == "<empty>" ? QString() : pendingSoaking);
        // The same budget in whichever of the four fields is checked.
        for (Budget budget : {&CsvVm::isRestTime1Valid, &CsvVm::isStirringTime1Valid,
                              &CsvVm::isRestTime2Valid, &CsvVm::isStirringTime2Valid})
            QCOMPARE((book.vm.*budget)(0, text), valid);
    }

    // The sum of the four times, which the checks of typing and of a loaded file share, at the
    // edges of the 64-bit range.
    void budgetSumsIntegersExactly_data() {
        // clang-format off
        QTest::addColumn<QString>("soaking");
        QTest::addColumn<QStringList>("times"); // rest 1, stirring 1, rest 2, stirring 2
        QTest::addColumn<bool>("fits");
        const QString max = "9223372036854775807";
        const QString min = "-9223372036854775808";
        // In doubles the 1 is lost beside 2^63 and the sum comes out as 0, which would fit; the
        // exact sum is 1.
        QTest::newRow("exact sum 1 over 0") << "0" << QStringList{max, "0", "1", "-" + max} << false;
        QTest::newRow("exact sum -2 under -1") << "-1" << QStringList{min, "0", "-1", max} << true;
        QTest::newRow("beyond 64 bits and back to 1, over 0") << "0" << QStringList{max, "-9223372036854775806", max, "-" + max} << false;
        QTest::newRow("beyond 64 bits and back to 1, within 1") << "1" << QStringList{max, "-9223372036854775806", max, "-" + max} << true;
        QTest::newRow("beyond 64 bits, within a floating soaking time") << "2e19" << QStringList{max, max, "0", "0"} << true;
        // Twice the maximum plus 3 is 2^64 + 1, and the soaking time is the double 2^64, so the
        // sum is over by one although both look alike as doubles.
        QTest::newRow("beyond 64 bits, 1 over a floating soaking time") << "1.8446744073709552e19" << QStringList{max, max, "3", "0"} << false;
        QTest::newRow("exact until a floating-point term joins") << "0" << QStringList{max, "0.0", "1", "-" + max} << false;
        // The first term is a double, beside which the 1 rounds away: the exact sum would be 2,
        // but the floating-point sum is 0 and fits.
        QTest::newRow("floating point from the first floating-point term") << "0" << QStringList{"9223372036854775808.0", "0", "1", "-" + max} << true;
        // clang-format on
    }
    void budgetSumsIntegersExactly() {
        QFETCH(QString, soaking);
        QFETCH(QStringList, times);
        QFETCH(bool, fits);
        QCOMPARE(fitsSoakingTime(readNumber(soaking), {readNumber(times[0]), readNumber(times[1]),
                                                       readNumber(times[2]), readNumber(times[3])}),
                 fits);
    }

    void budgetReadsOtherFieldsPendingButNeverItsOwn() {
        RulesWorkbook book({{"85", "100", "300", "25", "25", "25", "25", "x"}});
        // Its own stored and pending texts are ignored: only the given text counts.
        book.vm.markModified(0, "restTime1", "1000");
        QVERIFY(book.vm.isRestTime1Valid(0, "25"));
        // Another field's pending text counts, even an empty one.
        QVERIFY(!book.vm.isStirringTime1Valid(0, "25"));
        // An empty pending text is no number and does not count as 0, so even a stirring time of
        // "0" fails beside it.
        book.vm.markModified(0, "restTime1", "");
        QVERIFY(!book.vm.isStirringTime1Valid(0, "0"));
        QVERIFY(book.vm.isRestTime1Valid(0, "25"));
        // A field without a number fails the others' checks, not its own.
        book.vm.markModified(0, "restTime1", "25");
        book.vm.markModified(0, "restTime2", "abc");
        QVERIFY(!book.vm.isRestTime1Valid(0, "0"));
        QVERIFY(book.vm.isRestTime2Valid(0, "0"));
    }

    // The ids are what findings, SARIF and scripts name; a field answers to one rule at most,
    // which a failing cell's one text needs.
    void bookNamesEachFieldsRuleOnce_data() {
        QTest::addColumn<SettingsField>("field");
        QTest::addColumn<QString>("id");
        // clang-format off
        QTest::newRow("water temperature") << SettingsField::WaterTemp << "water-temperature";
        QTest::newRow("soaking time") << SettingsField::SoakingTime << "soaking-time";
        QTest::newRow("total water") << SettingsField::TotalWater << "total-water";
        QTest::newRow("rest time 1") << SettingsField::RestTime1 << "time-budget";
        QTest::newRow("stirring time 1") << SettingsField::StirringTime1 << "time-budget";
        QTest::newRow("rest time 2") << SettingsField::RestTime2 << "time-budget";
        QTest::newRow("stirring time 2") << SettingsField::StirringTime2 << "time-budget";
        QTest::newRow("tea species") << SettingsField::TeaSpecies << "";
        // clang-format on
    }
    void bookNamesEachFieldsRuleOnce() {
        QFETCH(SettingsField, field);
        QFETCH(QString, id);
        const BrewingRule *rule = ruleOf(field);
        QCOMPARE(rule ? QString::fromUtf8(rule->id) : QString(), id);
        // Counting over the whole book finds a second rule that marks the same field, which ruleOf
        // alone would not show as it returns a single rule.
        int marking = 0;
        for (const BrewingRule &each : brewingRules())
            marking += (each.marks & fieldBit(field)) ? 1 : 0;
        QCOMPARE(marking, id.isEmpty() ? 0 : 1);
        if (rule) {
            QVERIFY((rule->reads & fieldBit(field)) != 0);
            QVERIFY(!rule->errorText().isEmpty());
        }
    }

    void budgetOfARowOutsideTheRowsFails() {
        RulesWorkbook book({{"85", "100", "300", "0", "0", "0", "0", "x"}});
        // Row 0 passes with the same text, so the failures below come from the row number and not
        // from the value.
        QVERIFY(book.vm.isRestTime1Valid(0, "1"));
        QVERIFY(!book.vm.isRestTime1Valid(1, "1"));
        QVERIFY(!book.vm.isRestTime2Valid(-1, "1"));
    }
};

// The test needs no display. The .moc include has to follow the class, because it defines the
// meta-object of a class declared in a source file.
QTEST_GUILESS_MAIN(TestBrewingRules)
#include "tst_brewing_rules.moc"
