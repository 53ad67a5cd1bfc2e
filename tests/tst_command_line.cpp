/*
 * Runs the real teabrew program as a child process in a temporary folder and compares its exit
 * status, standard output, error stream and the files it leaves. The program's path comes from the
 * environment variable TEABREW_EXECUTABLE. Status 0 is a run with nothing to report and 2 is
 * trouble or wrong use, while what 1 stands for depends on the command: findings, changes,
 * conflicts or a file not in canonical form. Input files are built from one shared header and
 * literal rows, so the expected lines, columns and offsets can be counted by hand. Some tests
 * first change the system around the child, with device nodes, owners or a small mounted disk, and
 * skip themselves where they lack the rights.
 */
#include "support/lf_files.h"
#include "support/settings_text.h"
#include "support/temp_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/sysmacros.h>
#endif

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// What one run of the program left behind, with both streams kept apart so that a test can tell
// results from notes and warnings.
struct Run {
    // Stays -1 for a run that a signal ended. No test expects that number, so a crash cannot pass
    // for one of the program's own statuses.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The real program, with no display to reach: a window would fail to open. inChild runs in the
// child process before the program starts.
Run teabrew(const QStringList &arguments, const QString &folder,
            const std::function<void()> &inChild = {}, const QByteArray &input = {}) {
    QProcess process;
    // The modifier runs between fork and exec, where only async-signal-safe calls are allowed.
    // That is why the callers use plain system calls in it and leave with _exit.
    if (inChild)
        process.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With both display variables gone, the xcb platform has nothing to connect to. A command that
    // tried to open a window would therefore end with an error instead of waiting for a user.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    // The tests pass bare file names, so the messages they compare hold "f.csv" and not the
    // changing path of the temporary folder.
    process.setWorkingDirectory(folder);
    process.start(qEnvironmentVariable("TEABREW_EXECUTABLE"), arguments);
    process.write(input);
    // Ends the child's standard input once the buffered bytes are sent. Without it, a command that
    // reads "-" would wait for more input until the time limit.
    process.closeWriteChannel();
    // Waiting also takes in what the child prints, so long output cannot fill the pipe and block
    // it. The wait fails as well if the program could not be started, for example with a wrong
    // TEABREW_EXECUTABLE.
    if (!process.waitForFinished(30000))
        qFatal("teabrew did not finish");
    // QProcess gives a meaningful exit code only after a normal exit, so the exit status is asked
    // first.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               process.readAllStandardOutput(), process.readAllStandardError()};
}

const QByteArray header = "h\r\n1,2\r\nn,m\r\nt\r\n";

// A settings file of many rows, each told apart by its tea species, the water temperature as
// given.
QByteArray manyRows(int rows, const QByteArray &waterTemp = "85") {
    QByteArray text = header;
    for (int row = 0; row < rows; ++row)
        text += waterTemp + ",100,300,25,25,25,25,s" + QByteArray::number(row) + "\r\n";
    // The footer closes the file without a line break, which is the canonical end; a final CR LF
    // would count as a change when normalizing.
    return text + "f";
}

mode_t fileType(const QString &path) {
    struct stat status {};
    // lstat looks at the link itself where stat would follow it, so a link that was replaced by a
    // file is noticed. A path that cannot be looked at gives 0, which equals no file type.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("clean") << sampleSettingsText() << QStringList() << 0 << QByteArray();
        // One row breaks three rules. 1000 does not fit within a soaking time of 7, and since the
        // budget is broken by the sum, all four time cells are reported, even those holding 0. The
        // soaking time itself is within its range and gets no line.
        QTest::newRow("failing values") << header + "200,7,31,1000,0,0,0,x\r\n85,100,300,25,25,25,25,y\r\nf" << QStringList() << 1 << QByteArray("f.csv:5:1: Row 5, cell 1 (Water temperature): The water temperature must be 80 to 99 degrees (is \"200\").\nf.csv:5:7: Row 5, cell 3 (Total water injection volume): The total water must be 100 to 5000 cc (is \"31\").\nf.csv:5:10: Row 5, cell 4 (Steeping time 1): The rest and stirring times must fit within the soaking time (is \"1000\").\nf.csv:5:15: Row 5, cell 5 (Stirring time 1): The rest and stirring times must fit within the soaking time (is \"0\").\nf.csv:5:17: Row 5, cell 6 (Steeping time 2): The rest and stirring times must fit within the soaking time (is \"0\").\nf.csv:5:19: Row 5, cell 7 (Stirring time 2): The rest and stirring times must fit within the soaking time (is \"0\").\n");
        QTest::newRow("in Chinese") << header + "79,100,300,25,25,25,25,x\r\nf" << QStringList{"--lang", "zh"} << 1 << QByteArray("f.csv:5:1: 第 5 列第 1 格（注水溫度）：溫度：80~99度（現為「79」）\n");
        QTest::newRow("layout finding") << QByteArray("h\r\n1,x\r\nn,m\r\nt\r\nf") << QStringList() << 1 << QByteArray("f.csv:2:3: Row 2, cell 2 is not an integer.\n");
        QTest::newRow("unclosed quote") << QByteArray("h\r\n1\r\nn,\"open\r\nt\r\n85,100,300,25,25,25,25,x\r\nf") << QStringList() << 1 << QByteArray("f.csv:3:3: Row 3, cell 2 opens a quote that is never closed.\n");
        // A quote left open in the footer takes in no further rows, so the file still reads: the
        // finding is only a warning and the status stays 0, unlike the open quote in the tea names
        // above.
        QTest::newRow("warning only") << header + "85,100,300,25,25,25,25,x\r\n\"f" << QStringList() << 0 << QByteArray("f.csv:6:1: warning: Row 6, cell 1 opens a quote that is never closed; the rest of the file is read as that cell.\n");
        QTest::newRow("lone quote after the last row") << QByteArray("h\r\n1\r\nn\r\nt\r\nf\r\n\"") << QStringList() << 0 << QByteArray("f.csv:6:1: warning: A lone quote follows row 5, the last row; it starts no row and is left out.\n");
        // The marker is the only finding. The other marker lines, which are no settings rows
        // either, are not reported on top of it.
        QTest::newRow("a merge left unresolved") << header + "85,100,300,25,25,25,25,x\r\n<<<<<<< HEAD\r\n85,100,300,25,25,25,25,y\r\n=======\r\n86,100,300,25,25,25,25,y\r\n>>>>>>> theirs\r\nf" << QStringList() << 1 << QByteArray("f.csv:6:1: Row 6 is an unresolved merge conflict: line 6 is the marker \"<<<<<<< HEAD\".\n");
        // The cell holds a line break followed by text shaped like a finding. Its CR and LF are
        // printed as \r and \n, so the value stays on the one line of its finding.
        QTest::newRow("a value that would print a finding of its own") << header + "\"9\r\ninj.csv:9:9: fake\",100,300,25,25,25,25,x\r\nf" << QStringList() << 1 << QByteArray("f.csv:5:1: Row 5, cell 1 (Water temperature): The water temperature must be 80 to 99 degrees (is \"9\\r\\ninj.csv:9:9: fake\").\n");
        // clang-format on
    }
    void check() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        writeTempFile(dir, "f.csv", file);
        const Run run = teabrew(QStringList{"check"} + options + QStringList{"f.csv"}, dir.path());
        // The output is compared before the status because the first failed comparison ends the
        // slot, and a differing text tells more than a differing number.
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
        QCOMPARE(run.err, QByteArray());
    }

    // Where a finding is, as editors count lines and columns, in every format.
    void placesInEveryFormat_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("offset");
        // The header takes 16 bytes and the first settings row 26, so row 6 starts at offset 42.
        // Its second cell follows "85," and so lies at column 4 and offset 45.
        QTest::newRow("plain") << header + "85,100,300,25,25,25,25,x\r\n85,0,300,0,0,0,0,x\r\nf" << 6 << 4 << 45;
        QTest::newRow("line breaks in a cell above") << header + "85,100,300,25,25,25,25,\"a\nb\r\nc\"\r\n85,100,5,25,25,25,25,x\r\nf" << 8 << 8 << 56;
        QTest::newRow("a lone CR inside quotes is no line end") << header + "85,100,300,25,25,25,25,\"a\rb\"\r\n85,100,5,25,25,25,25,x\r\nf" << 6 << 8 << 53;
        // Three indexes but two names: the finding lies where the third name would start. Before
        // it are 5 characters but 13 bytes of the row, hence column 6 and offset 10 + 13 = 23.
        QTest::newRow("characters, not bytes") << QByteArray("h\r\n1,2,3\r\n烏龍,綠茶\r\nt\r\nf") << 3 << 6 << 23;
        // The three bytes of the mark count for the offset, 3 + 12 = 15, but move neither the line
        // nor the column.
        QTest::newRow("a byte-order mark is no character") << QByteArray("\xEF\xBB\xBFh\r\n1\r\nn\r\nt\r\n79,100,300,25,25,25,25,x\r\nf") << 5 << 1 << 15;
        // The row has too few cells, so the place is the end of what is there: after the 10
        // characters of "85,100,300", at column 11 and offset 12 + 10 = 22.
        QTest::newRow("a layout finding") << QByteArray("h\r\n1\r\nn\r\nt\r\n85,100,300\r\nf") << 5 << 11 << 22;
        // clang-format on
    }
    void placesInEveryFormat() {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, offset);
        QTemporaryDir dir;
        writeTempFile(dir, "f.csv", file);
        const QByteArray place = QByteArray::number(line) + ':' + QByteArray::number(column);
        Run run = teabrew({"check", "f.csv"}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.startsWith("f.csv:" + place + ": "), run.out);
        // Exactly one line is printed. That matters for the formats below, where only the first
        // finding is read.
        QCOMPARE(run.out.count('\n'), 1);

        run = teabrew({"check", "--format", "github", "f.csv"}, dir.path());
        QVERIFY2(run.out.startsWith("::error file=f.csv,line=" + QByteArray::number(line) +
                                    ",col=" + QByteArray::number(column) + "::"),
                 run.out);

        run = teabrew({"check", "--format", "json", "f.csv"}, dir.path());
        // Indexing a missing key or element gives an undefined value and toInt then gives 0. A
        // changed structure therefore fails the comparison with the line, which is at least 1,
        // instead of crashing.
        const QJsonObject finding =
            QJsonDocument::fromJson(run.out).object()[u"files"][0][u"findings"][0].toObject();
        QCOMPARE(finding[u"line"].toInt(), line);
        QCOMPARE(finding[u"column"].toInt(), column);
        // The offset counts from 0, while line and column count from 1.
        QCOMPARE(finding[u"offset"].toInt(), offset);
        // The offset is the byte the cell starts at: its opening quote, or its first character.
        QVERIFY(offset < file.size());

        run = teabrew({"check", "--format", "sarif", "f.csv"}, dir.path());
        // SARIF nests a place deeply: the run, its result, the location and then the region. The
        // same three numbers are expected there under SARIF's own key names.
        const QJsonObject region = QJsonDocument::fromJson(run.out)
                                       .object()[u"runs"][0][u"results"][0][u"locations"][0]
                                                [u"physicalLocation"][u"region"]
                                       .toObject();
        QCOMPARE(region[u"startLine"].toInt(), line);
        QCOMPARE(region[u"startColumn"].toInt(), column);
        QCOMPARE(region[u"byteOffset"].toInt(), offset);
    }

    void checkOfSeveralFilesTakesTheWorstStatus() {
        QTemporaryDir dir;
        writeTempFile(dir, "good.csv", sampleSettingsText());
        writeTempFile(dir, "bad.csv", header + "1,100,300,25,25,25,25,x\r\nf");
        Run run = teabrew({"check", "good.csv", "bad.csv"}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.startsWith("bad.csv:5:1: "));
        // The missing file stands between the other two. The run has to go on past it and still
        // report bad.csv, while the final status is that of the worst file, 2.
        run = teabrew({"check", "good.csv", "missing.csv", "bad.csv"}, dir.path());
        QCOMPARE(run.status, 2);
        // Trouble with a file goes to the error stream and findings to standard output, so a
        // reader of the findings is not handed the message.
        QVERIFY(run.err.contains("Cannot read the file missing.csv"));
        QVERIFY(run.out.startsWith("bad.csv:5:1: "));
    }

    void usageErrors_data() {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("check without files") << QStringList{"check"};
        // The option is refused although a file is named after it. As f.csv does not exist either,
        // only the text of the message tells the two reasons apart; this table asks for the status
        // alone.
        QTest::newRow("unknown option") << QStringList{"check", "--fast", "f.csv"};
        QTest::newRow("unknown language") << QStringList{"check", "--lang", "fr", "f.csv"};
        QTest::newRow("normalize two inputs") << QStringList{"normalize", "a.csv", "b.csv"};
        QTest::newRow("unknown program option") << QStringList{"--frobnicate"};
        QTest::newRow("two files for the editor") << QStringList{"a.csv", "b.csv"};
        QTest::newRow("unknown format") << QStringList{"check", "--format", "xml", "f.csv"};
        QTest::newRow("a baseline for two files") << QStringList{"check", "--baseline", "a.csv", "b.csv", "c.csv"};
        QTest::newRow("check and rewrite at once") << QStringList{"normalize", "--check", "--in-place", "a.csv"};
        QTest::newRow("in place into an output") << QStringList{"normalize", "--in-place", "a.csv", "-o", "b.csv"};
        QTest::newRow("diff of one file") << QStringList{"diff", "a.csv"};
        QTest::newRow("diff in an unknown format") << QStringList{"diff", "--format", "sarif", "a.csv", "b.csv"};
        // Git hands an external diff seven arguments: the path, then file, hash and mode for each
        // side. Here the new side's hash and mode are left out.
        QTest::newRow("git's arguments short") << QStringList{"diff", "--git", "p", "a.csv", "1", "100644", "b.csv"};
        QTest::newRow("show of two files") << QStringList{"show", "a.csv", "b.csv"};
        QTest::newRow("merge of two files") << QStringList{"merge", "a.csv", "b.csv"};
        // With --git the merge takes a fourth argument, the path the file has in the repository,
        // after the three versions.
        QTest::newRow("git's merge arguments short") << QStringList{"merge", "--git", "o.csv", "a.csv", "b.csv"};
        // Options that belong to Qt are let through, but they must not carry an unknown one with
        // them.
        QTest::newRow("Qt's option beside an unknown one") << QStringList{"-style", "fusion", "--frobnicate"};
        QTest::newRow("Qt's option beside two files") << QStringList{"-reverse", "a.csv", "b.csv"};
        QTest::newRow("a mistyped command") << QStringList{"chekc"};
        QTest::newRow("a file that does not exist") << QStringList{"missing.csv"};
        // clang-format on
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const Run run = teabrew(arguments, dir.path());
        QCOMPARE(run.status, 2);
        // Usage errors leave standard output empty, so that a script which redirects it does not
        // take the usage text for a result.
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!run.err.isEmpty());
    }

    // The options every Qt program takes go to Qt, which starts the editor with them: here on a
    // platform that does not exist, which Qt names as it gives up.
    void qtOptionsReachQt_data() {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("style") << QStringList{"-style", "fusion"};
        QTest::newRow("style, one word") << QStringList{"-style=fusion"};
        QTest::newRow("two dashes") << QStringList{"--style", "fusion"};
        QTest::newRow("right to left") << QStringList{"-reverse"};
        QTest::newRow("style sheet") << QStringList{"-stylesheet", "tea.qss"};
        QTest::newRow("window geometry") << QStringList{"-qwindowgeometry", "800x600+10+10"};
        QTest::newRow("window title") << QStringList{"-qwindowtitle", "Tea"};
        QTest::newRow("platform theme") << QStringList{"-platformtheme", "none"};
        QTest::newRow("widget count") << QStringList{"-widgetcount"};
        // The file name stands between Qt's options and must not be taken for the value of one,
        // nor the value "fusion" for a second file.
        QTest::newRow("several, and a file") << QStringList{"-reverse", "-style", "fusion", "a.csv", "-qwindowtitle", "Tea"};
        // clang-format on
    }
    void qtOptionsReachQt() {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        writeTempFile(dir, "a.csv", sampleSettingsText());
        // The option on the command line wins over QT_QPA_PLATFORM, which the helper sets. Qt
        // finds no plugin of this name and gives up with a message that quotes it, which shows
        // that the arguments reached Qt.
        const Run run = teabrew(arguments + QStringList{"-platform", "teabrew-none"}, dir.path());
        // Any status but 2 will do: Qt aborts here, which the helper reports as -1, whereas 2
        // would mean that the program refused the arguments itself.
        QVERIFY2(run.status != 2 && run.err.contains("\"teabrew-none\""), run.err);
        QVERIFY2(!run.err.contains("Usage"), run.err);
    }

    void everyCommandHasItsHelp_data() {
        // clang-format off
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        QTest::newRow("check") << "check" << "--baseline";
        QTest::newRow("normalize") << "normalize" << "--in-place";
        QTest::newRow("diff") << "diff" << "--exact";
        QTest::newRow("show") << "show" << "--lang";
        QTest::newRow("merge") << "merge" << "--git";
        // clang-format on
    }
    void everyCommandHasItsHelp() {
        QFETCH(QString, command);
        QFETCH(QString, option);
        QTemporaryDir dir;
        const Run run = teabrew({command, "--help"}, dir.path());
        QCOMPARE(run.status, 0);
        // The first line has to name the command itself, so the general help printed in its place
        // would fail here.
        QVERIFY2(run.out.startsWith("Usage: teabrew " + command.toUtf8()), run.out);
        QVERIFY(run.out.contains(option.toUtf8()));
    }

    // --check tells, --in-place mends; neither writes a file that is already canonical.
    void normalizeCheckAndInPlace_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("checkStatus");
        QTest::addColumn<QByteArray>("checkOut");
        QTest::addColumn<int>("inPlaceStatus");
        QTest::newRow("canonical") << header + "85,100,300,25,25,25,25,x\r\nf" << 0 << QByteArray() << 0;
        // The canonical form is about how values are written and not about their ranges: 200 fails
        // the temperature rule, yet this file passes --check and --in-place alike.
        QTest::newRow("canonical with failing values") << header + "200,100,300,25,25,25,25,x\r\nf" << 0 << QByteArray() << 0;
        QTest::newRow("a number written otherwise") << header + "85,100,300,25,25,25,25,x\r\n9.50e1,100,300,25,25,25,25,x\r\nf" << 1 << QByteArray("f.csv:6: not in canonical form: an export rewrites it, first at line 6\n") << 0;
        // The writer alone would first turn a quoted "090" into 090 and only on a second pass into
        // 90. As the result of --in-place must pass --check below, one run of the command has to
        // reach the final form.
        QTest::newRow("a number column's quoted number") << header + "\"090\",100,\"9.50\",25,25,25,25,\"007\"\r\nf" << 1 << QByteArray("f.csv:5: not in canonical form: an export rewrites it, first at line 5\n") << 0;
        QTest::newRow("a final CR LF") << header + "85,100,300,25,25,25,25,x\r\nf\r\n" << 1 << QByteArray("f.csv:6: not in canonical form: an export rewrites it, first at line 6\n") << 0;
        QTest::newRow("a byte-order mark") << "\xEF\xBB\xBF" + header + "85,100,300,25,25,25,25,x\r\nf" << 1 << QByteArray("f.csv:1: not in canonical form: an export rewrites it, first at line 1\n") << 0;
        // A file that does not read has no canonical form. Both options answer 2 here, so that 1
        // keeps its meaning of a file that would change.
        QTest::newRow("a broken layout") << QByteArray("h\r\n1\r\nn\r\nt") << 2 << QByteArray() << 2;
        // clang-format on
    }
    void normalizeCheckAndInPlace() {
        QFETCH(QByteArray, file);
        QFETCH(int, checkStatus);
        QFETCH(QByteArray, checkOut);
        QFETCH(int, inPlaceStatus);
        QTemporaryDir dir;
        writeTempFile(dir, "f.csv", file);
        Run run = teabrew({"normalize", "--check", "f.csv"}, dir.path());
        QCOMPARE(run.status, checkStatus);
        QCOMPARE(run.out, checkOut);
        // --check has to leave the file's bytes alone even when it finds something to change.
        QCOMPARE(readTempFile(dir.filePath("f.csv")), file);

        // Taken before the next run, since --in-place replaces the input this output is made from.
        const Run canonical = teabrew({"normalize", "f.csv"}, dir.path());
        run = teabrew({"normalize", "--in-place", "f.csv"}, dir.path());
        QCOMPARE(run.status, inPlaceStatus);
        QCOMPARE(readTempFile(dir.filePath("f.csv")), inPlaceStatus == 0 ? canonical.out : file);
        // Normalizing once must be enough: a second look at the written file finds nothing left to
        // change.
        if (inPlaceStatus == 0)
            QCOMPARE(teabrew({"normalize", "--check", "f.csv"}, dir.path()).status, 0);
    }

    // Files other tools write are read with --lf, noted on the error stream and written with
    // CR LF, in place too; without it they are refused as ever.
    void normalizeWithLfRowEnds_data() {
        // Declares the columns file, canonical and note, which the rows added below fill too, so
        // it has to be called first.
        addLfFileRows();
        // clang-format off
        QTest::newRow("CR LF already, the tea rows padded") << QByteArray("h\r\n1,2,,\r\nn,m,,\r\nt\r\n85,100,300,25,25,25,25,x\r\nf") << QByteArray("h\r\n1,2\r\nn,m\r\nt\r\n85,100,300,25,25,25,25,x\r\nf") << "Read as spreadsheets and data tools write files: 4 empty cells padding 2 rows were dropped.";
        QTest::newRow("canonical already") << header + "85,100,300,25,25,25,25,x\r\nf" << header + "85,100,300,25,25,25,25,x\r\nf" << QString();
        // clang-format on
    }
    void normalizeWithLfRowEnds() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, canonical);
        QFETCH(QString, note);
        QTemporaryDir dir;
        writeTempFile(dir, "f.csv", file);
        Run run = teabrew({"normalize", "--lf", "f.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, canonical);
        // The note goes to the error stream, so the canonical text on standard output can be
        // redirected into a file unharmed. A file that needed no mending gets no note at all.
        QCOMPARE(run.err, note.isEmpty() ? QByteArray() : "f.csv: note: " + note.toUtf8() + '\n');
        // Files with LF alone at a row end are refused without the option.
        if (file.count('\n') == file.count("\r\n"))
            return;
        QCOMPARE(teabrew({"normalize", "f.csv"}, dir.path()).status, 1);
        // --lf lets the file be read but does not make it canonical: its row ends would still be
        // rewritten, so --check keeps answering 1.
        QCOMPARE(teabrew({"normalize", "--check", "--lf", "f.csv"}, dir.path()).status, 1);
        run = teabrew({"normalize", "--in-place", "--lf", "f.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(readTempFile(dir.filePath("f.csv")), canonical);
        // The written file has CR LF row ends and is read strictly here, without --lf.
        QCOMPARE(teabrew({"normalize", "--check", "f.csv"}, dir.path()).status, 0);
    }

    // Settings files as other tools write them back after reading one Teabrew wrote: refused
    // strictly with the cause and the way, and read with --from-spreadsheet (--lf too) to the
    // cells the tool was given, which show and diff find cell for cell.
    void filesFromOtherToolsReadWithTheChoice_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("strict");
        QTest::addColumn<QByteArray>("canonical");
        QTest::addColumn<QString>("note");
        const QByteArray title =
            ",注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種";
        const QByteArray rows = "85,60,300,10,5,10,5,烏龍\r\n90,45,250,5,5,5,5,綠茶\r\n";
        // The closing row is a single empty cell and has to be written as "". Left bare, the text
        // would end after the last settings row, which would then stand where the footer belongs.
        const QByteArray three = "煮茶設定,版本 2,2026-12-01\r\n1,2,3\r\n烏龍,綠茶,紅茶\r\n" +
                                 title + "\r\n" + rows + "\"\"";
        // Ten teas make the tea rows wider than the nine cells of the title row. A tool that pads
        // to the widest row then pads the title and settings rows, but not the tea rows.
        const QByteArray ten = "煮茶設定,版本 "
                               "2,2026-12-01\r\n1,2,3,4,5,6,7,8,9,10\r\n烏龍,綠茶,紅茶,白茶,黃茶,"
                               "黑茶,花茶,普洱,鐵觀音,碧螺春\r\n" +
                               title + "\r\n" + rows + "\"\"";
        const QByteArray way = " Read it with --from-spreadsheet.\n";
        // clang-format off
        QTest::newRow("pandas to_csv, lineterminator CR LF: every row padded") << QByteArray("煮茶設定,版本 2,2026-12-01,,,,,,\r\n1,2,3,,,,,,\r\n烏龍,綠茶,紅茶,,,,,,\r\n" + title + "\r\n85,60,300,10,5,10,5,烏龍,\r\n90,45,250,5,5,5,5,綠茶,\r\n,,,,,,,,\r\n") << "f.csv:2:7: Row 2 ends with 6 empty cells, as spreadsheets pad rows." + way << three << "28 empty cells padding 6 rows were dropped.";
        // Read strictly, a LF alone ends no row, so the whole file counts as one row. The padding
        // adds up to 6 cells in each of the first three rows, 1 in each of the two settings rows
        // and 8 in the last: 28 cells in 6 rows.
        QTest::newRow("Polars writeCSV: LF, every row padded") << QByteArray("煮茶設定,版本 2,2026-12-01,,,,,,\n1,2,3,,,,,,\n烏龍,綠茶,紅茶,,,,,,\n" + title + "\n85,60,300,10,5,10,5,烏龍,\n90,45,250,5,5,5,5,綠茶,\n,,,,,,,,\n") << "f.csv: The file needs at least 5 rows but has 1: its rows end with LF alone, as spreadsheets and data tools write them." + way << three << "7 rows ended with LF alone and are written with CR LF; 28 empty cells padding 6 rows were dropped.";
        // Quotes around the numbers of the settings rows are read without complaint, so the three
        // tea indexes are the only cells that need the option.
        QTest::newRow("Python csv, QUOTE_ALL: tea indexes in quotes") << QByteArray("\"煮茶設定\",\"版本 2\",\"2026-12-01\"\r\n\"1\",\"2\",\"3\"\r\n\"烏龍\",\"綠茶\",\"紅茶\"\r\n\"\",\"注水溫度\",\"浸泡時間\",\"總注水量\",\"靜置時間1\",\"攪拌時間1\",\"靜置時間2\",\"攪拌時間2\",\"茶種\"\r\n\"85\",\"60\",\"300\",\"10\",\"5\",\"10\",\"5\",\"烏龍\"\r\n\"90\",\"45\",\"250\",\"5\",\"5\",\"5\",\"5\",\"綠茶\"\r\n\"\"\r\n") << "f.csv:2:1: Row 2, cell 1 holds a tea index in quotes, as tools that quote every cell write it." + way << three << "3 tea indexes in quotes were read as numbers.";
        // The strict reading finds nothing, because the tea rows are as wide as the file and carry
        // no padding. The note still counts 7 + 1 + 2 + 2 + 9 = 21 dropped cells.
        QTest::newRow("DuckDB COPY, NEW_LINE CR LF: the tea rows widest, header and footer padded") << QByteArray("煮茶設定,版本 2,2026-12-01,,,,,,,\r\n1,2,3,4,5,6,7,8,9,10\r\n烏龍,綠茶,紅茶,白茶,黃茶,黑茶,花茶,普洱,鐵觀音,碧螺春\r\n" + title + ",\r\n85,60,300,10,5,10,5,烏龍,,\r\n90,45,250,5,5,5,5,綠茶,,\r\n,,,,,,,,,\r\n") << QByteArray() << ten << "21 empty cells padding 5 rows were dropped.";
        // Both troubles at once: the padding of 18 + 2 = 20 cells is dropped and the closing row
        // put back. The strict reading names only the row ends, which keep it from seeing any
        // further.
        QTest::newRow("LibreOffice Calc: LF, padded, the empty last row left out") << QByteArray("煮茶設定,版本 2,2026-12-01,,,,,,\n1,2,3,,,,,,\n烏龍,綠茶,紅茶,,,,,,\n" + title + "\n85,60,300,10,5,10,5,烏龍,\n90,45,250,5,5,5,5,綠茶,\n") << "f.csv: The file needs at least 5 rows but has 1: its rows end with LF alone, as spreadsheets and data tools write them." + way << three << "6 rows ended with LF alone and are written with CR LF; 20 empty cells padding 5 rows were dropped; the empty last row that was left out was put back.";
        QTest::newRow("a script that skips empty rows: the final \"\" row lost") << QByteArray("煮茶設定,版本 2,2026-12-01\r\n1,2,3\r\n烏龍,綠茶,紅茶\r\n" + title + "\r\n" + rows) << "f.csv:6:1: Row 6, the last row, holds numbers: the empty row that closed the file was left out, as spreadsheets leave out an empty last row." + way << three << "the empty last row that was left out was put back.";
        // A single CR LF after the closing row starts no row of its own, so this file reads the
        // same with and without the option.
        QTest::newRow("Python csv.writer, default dialect: nothing to mend") << three + "\r\n" << QByteArray() << three << QString();
        // clang-format on
    }
    void filesFromOtherToolsReadWithTheChoice() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, strict);
        QFETCH(QByteArray, canonical);
        QFETCH(QString, note);
        QTemporaryDir dir;
        writeTempFile(dir, "f.csv", file);
        // The expected text is written as a file too, so that show and diff can be run on it and
        // compared with the foreign file.
        writeTempFile(dir, "canonical.csv", canonical);
        Run run = teabrew({"check", "f.csv"}, dir.path());
        QCOMPARE(run.out, strict);
        QCOMPARE(run.status, strict.isEmpty() ? 0 : 1);
        // Where the strict reading refuses the file, the advice to use the option has to appear in
        // both languages and in diff as well.
        if (!strict.isEmpty()) {
            QVERIFY(teabrew({"check", "--lang", "zh", "f.csv"}, dir.path())
                        .out.contains("請加上 --from-spreadsheet 讀入。"));
            QVERIFY(teabrew({"diff", "f.csv", "canonical.csv"}, dir.path())
                        .err.contains("--from-spreadsheet"));
        } else {
            // Read strictly, the padding of its rows of text is kept.
            QCOMPARE(teabrew({"normalize", "f.csv"}, dir.path()).out == canonical, note.isEmpty());
        }

        run = teabrew({"normalize", "--from-spreadsheet", "f.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, canonical);
        // The note describes the mending, so it is absent for the one file here that needed none.
        QCOMPARE(run.err, note.isEmpty() ? QByteArray()
                                         : "f.csv: note: Read as spreadsheets and data tools "
                                           "write files: " +
                                               note.toUtf8() + '\n');
        QCOMPARE(teabrew({"check", "--from-spreadsheet", "f.csv"}, dir.path()).status, 0);
        // Uses --lf where the runs around it use --from-spreadsheet: both options have to give the
        // same reading.
        const Run shown = teabrew({"show", "--lf", "f.csv"}, dir.path());
        QCOMPARE(shown.status, 0);
        QCOMPARE(shown.out, teabrew({"show", "canonical.csv"}, dir.path()).out);
        QCOMPARE(
            teabrew({"diff", "--from-spreadsheet", "f.csv", "canonical.csv"}, dir.path()).status,
            0);
    }

    // check --lf places findings in the file as it is, before the CRs the reading puts in.
    void checkWithLfRowEndsPlacesFindingsInTheFile() {
        QTemporaryDir dir;
        // The first four rows take 2 + 6 + 6 + 2 = 16 bytes and the next 25, so the failing row
        // starts at offset 41. In the mended text it would start at 42, which tells the two
        // countings apart.
        writeTempFile(
            dir, "f.csv",
            "h\n1,2,,\nn,m,,\nt\n85,100,300,25,25,25,25,x\n200,100,300,25,25,25,25,x\nf\n");
        const Run run = teabrew({"check", "--lf", "--format", "json", "f.csv"}, dir.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err,
                 QByteArray("f.csv: note: Read as spreadsheets and data tools write files: "
                            "7 rows ended with LF alone and are written with CR LF; 4 "
                            "empty cells padding 2 rows were dropped.\n"));
        const QJsonObject finding =
            QJsonDocument::fromJson(run.out).object()[u"files"][0][u"findings"][0].toObject();
        QCOMPARE(finding[u"line"].toInt(), 6);
        QCOMPARE(finding[u"column"].toInt(), 1);
        QCOMPARE(finding[u"offset"].toInt(), 41);
    }

    void normalizeCheckOfManyFilesNamesEachThatWouldChange() {
        QTemporaryDir dir;
        writeTempFile(dir, "a.csv", header + "85,100,300,25,25,25,25,x\r\nf");
        writeTempFile(dir, "b.csv", header + "085,100,300,25,25,25,25,x\r\nf");
        writeTempFile(dir, "c.csv", header + "85,100,300,25,25,25,25,x\r\n\"f\"");
        const Run run = teabrew({"normalize", "--check", "a.csv", "b.csv", "c.csv"}, dir.path());
        QCOMPARE(run.status, 1);
        // The canonical a.csv is not named, and the status is 1 as soon as one of the files would
        // change.
        QCOMPARE(run.out, QByteArray("b.csv:5: not in canonical form: an export rewrites it, first "
                                     "at line 5\nc.csv:6: not in canonical form: an export "
                                     "rewrites it, first at line 6\n"));
    }

    // One cell a line, whatever its value; a file that breaks the layout still shows.
    void showPrintsOneCellALine() {
        QTemporaryDir dir;
        writeTempFile(dir, "f.csv", header + "200,100,300,25,25,25,25,\"a\r\nb\"\r\nf");
        Run run = teabrew({"show", "f.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        const QList<QByteArray> lines = run.out.split('\n');
        // One header cell, two indexes and two names, one title cell, eight settings cells and one
        // footer cell. The last 1 is the empty piece that split leaves after the final line break.
        QCOMPARE(lines.size(), 1 + 4 + 1 + 8 + 1 + 1);
        // The bytes C2 B7 are the middle dot in UTF-8, which separates the row, the cell and its
        // value.
        QCOMPARE(lines.at(0), QByteArray("row 1 \xC2\xB7 cell 1 \xC2\xB7 h"));
        QCOMPARE(lines.at(2), QByteArray("row 2 \xC2\xB7 cell 2 (Index) \xC2\xB7 2"));
        QCOMPARE(lines.at(6), QByteArray("row 5 \xC2\xB7 Water temperature \xC2\xB7 200"));
        // A line break inside the value is printed as \r\n in letters. Written out, it would add a
        // line, and both the count above and the rule of one cell a line would fail.
        QCOMPARE(lines.at(13), QByteArray("row 5 \xC2\xB7 Tea Types \xC2\xB7 a\\r\\nb"));

        writeTempFile(dir, "bad.csv", "h\r\n1,x\r\nn,m\r\nt\r\nf");
        run = teabrew({"show", "bad.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        // A file that breaks the layout is shown as its plain lines, with the finding first.
        // Showing is not checking, so the status is 0 nonetheless.
        QVERIFY(run.out.startsWith("Row 2, cell 2 is not an integer.\nh\n1,x\n"));
        QCOMPARE(teabrew({"show", "missing.csv"}, dir.path()).status, 2);
    }

    // Only what NEW adds: rows are paired by content, so an insert above moves no finding.
    void baselineReportsOnlyWhatIsNew_data() {
        // A long file as a spreadsheet exports it, each row with a lot number of its own and
        // every 97th too hot; `skipped` is a row left out.
        const auto manyRows = [](int rows, int skipped) {
            QByteArray text = header;
            for (int row = 0; row < rows; ++row) {
                if (row == skipped)
                    continue;
                // A water temperature of 200 is out of range; the others run from 80 to 99 and
                // pass. With soaking times of at least 100 the four 25s fit, so the rows divisible
                // by 97 are the only failing ones.
                text += (row % 97 == 0 ? "200" : QByteArray::number(80 + row % 20)) + ',' +
                        QByteArray::number(100 + row % 900) + ",300,25,25,25,25,lot " +
                        QByteArray::number(row) + "\r\n";
            }
            return text + "f";
        };
        // clang-format off
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("nothing new") << header + "200,100,300,25,25,25,25,x\r\nf" << header + "200,100,300,25,25,25,25,x\r\nf" << 0 << QByteArray();
        // By row number the finding would be new, since it moves from row 5 to row 6. Paired by
        // content it is the old one.
        QTest::newRow("a row inserted above an old finding") << header + "200,100,300,25,25,25,25,x\r\nf" << header + "85,100,300,25,25,25,25,y\r\n200,100,300,25,25,25,25,x\r\nf" << 0 << QByteArray();
        QTest::newRow("a new failing row") << header + "200,100,300,25,25,25,25,x\r\nf" << header + "200,100,300,25,25,25,25,x\r\n79,100,300,25,25,25,25,y\r\nf" << 1 << QByteArray("new.csv:6:1: Row 6, cell 1 (Water temperature): The water temperature must be 80 to 99 degrees (is \"79\").\n");
        QTest::newRow("a cell that newly fails") << header + "85,100,300,25,25,25,25,x\r\nf" << header + "85,100,30,25,25,25,25,x\r\nf" << 1 << QByteArray("new.csv:5:8: Row 5, cell 3 (Total water injection volume): The total water must be 100 to 5000 cc (is \"30\").\n");
        QTest::newRow("an old finding mended") << header + "200,100,300,25,25,25,25,x\r\nf" << header + "85,100,300,25,25,25,25,x\r\nf" << 0 << QByteArray();
        QTest::newRow("against an empty base") << QByteArray() << header + "200,100,300,25,25,25,25,x\r\nf" << 1 << QByteArray("new.csv:5:1: Row 5, cell 1 (Water temperature): The water temperature must be 80 to 99 degrees (is \"200\").\n");
        // Both old findings have to be known again after a row is put above them: the budget of
        // 100 over 50, and the temperature written as 0200.
        QTest::newRow("old findings of the budget and of a number written otherwise") << header + "85,50,300,25,25,25,25,x\r\n0200,100,300,25,25,25,25,x\r\nf" << header + "86,100,300,25,25,25,25,y\r\n85,50,300,25,25,25,25,x\r\n0200,100,300,25,25,25,25,x\r\nf" << 0 << QByteArray();
        // Without its fourth row NEW is shifted by one nearly throughout, so a comparison by
        // position would report thousands of old findings.
        QTest::newRow("200,000 rows, one deleted near the top") << manyRows(200000, -1) << manyRows(200000, 3) << 0 << QByteArray();
        // Past the values the reader decodes, NEW's failures are weighed against OLD's as NEW is
        // read: an old finding's row that newly fails in another cell reports that cell alone.
        const auto twoNewFailures = [](QByteArray text) {
            // Lot 150001 passed with 81 and now fails with 79. The replaced text must match the
            // generated row exactly, or the file stays as it is and the expected findings are not
            // printed.
            text.replace("81,701,300,25,25,25,25,lot 150001\r\n", "79,701,300,25,25,25,25,lot 150001\r\n");
            text.replace("200,800,300,25,25,25,25,lot 97000\r\n", "200,800,30,25,25,25,25,lot 97000\r\n");
            return text;
        };
        // Row n of the generator is row n + 5 of the file, less one for the deleted row: lot 97000
        // is at 97004 and lot 150001 at 150005. The 200 that lot 97000 had before is old and is
        // not reported.
        QTest::newRow("200,000 rows, one deleted, two new failures") << manyRows(200000, -1) << twoNewFailures(manyRows(200000, 3)) << 1 << QByteArray("new.csv:97004:9: Row 97004, cell 3 (Total water injection volume): The total water must be 100 to 5000 cc (is \"30\").\nnew.csv:150005:1: Row 150005, cell 1 (Water temperature): The water temperature must be 80 to 99 degrees (is \"79\").\n");
        // The bad index reads x in one file and y in the other, but it breaks the layout in the
        // same cell in the same way and so is not new.
        QTest::newRow("a layout broken the same way") << QByteArray("h\r\n1,x\r\nn,m\r\nt\r\nf") << QByteArray("h\r\n1,y\r\nn,m\r\nt\r\nf") << 0 << QByteArray();
        // clang-format on
    }
    void baselineReportsOnlyWhatIsNew() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        writeTempFile(dir, "old.csv", before);
        writeTempFile(dir, "new.csv", after);
        const Run run = teabrew({"check", "--baseline", "old.csv", "new.csv"}, dir.path());
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
        // A baseline that cannot be read ends with 2. Taken as empty instead, it would make all
        // old findings look new.
        QCOMPARE(teabrew({"check", "--baseline", "missing.csv", "new.csv"}, dir.path()).status, 2);
    }

    // A word that names no command and no file is a mistyped command, told without a window.
    void aMistypedCommandIsNamed() {
        QTemporaryDir dir;
        // The folder holds no file of that name, so the word cannot be meant as a file to open in
        // the editor.
        const Run run = teabrew({"chekc"}, dir.path());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("teabrew: unknown command chekc\n"), run.err);
    }

    // Three versions merged cell by cell, as the editor merges: the result on standard output,
    // each conflict on the error stream with its place in OURS.
    void mergeThreeVersions_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray a = "85,100,300,25,25,25,25,a\r\n";
        const QByteArray b = "90,200,400,10,10,10,10,b\r\n";
        const QByteArray c = "80,150,500,20,20,20,20,c\r\n";
        QTest::newRow("different cells of one row") << header + a + b + "f" << header + a + "90,200,1777,10,10,10,10,b\r\n" + "f" << header + a + "91,200,400,10,10,10,10,b\r\n" + "f" << 0 << header + a + "91,200,1777,10,10,10,10,b\r\n" + "f" << QByteArray();
        QTest::newRow("theirs deleted, changed and added rows around ours' edit") << header + a + b + c + "f" << header + a + "90,200,1777,10,10,10,10,b\r\n" + c + "f" << header + "90,201,400,10,10,10,10,b\r\n80,150,500,20,20,20,21,c\r\n88,100,300,25,25,25,25,n\r\n" + "f" << 0 << header + "90,201,1777,10,10,10,10,b\r\n80,150,500,20,20,20,21,c\r\n88,100,300,25,25,25,25,n\r\n" + "f" << QByteArray();
        // Ours' value stays in the result and the conflict is told on the error stream. No
        // conflict markers are written, so the output still reads as a settings file.
        QTest::newRow("one cell changed otherwise on both") << header + a + b + "f" << header + a + "90,200,999,10,10,10,10,b\r\n" + "f" << header + a + "90,200,777,10,10,10,10,b\r\n" + "f" << 1 << header + a + "90,200,999,10,10,10,10,b\r\n" + "f" << QByteArray("ours.csv:6:8: conflict: ours 999, theirs 777, base 400\n");
        // An edited row is not dropped silently: it stays in the result, and the conflict is
        // placed at its first cell, as it concerns the whole row.
        QTest::newRow("a row ours changed and theirs deleted") << header + a + b + "f" << header + a + "90,200,999,10,10,10,10,b\r\n" + "f" << header + a + "f" << 1 << header + a + "90,200,999,10,10,10,10,b\r\n" + "f" << QByteArray("ours.csv:6:1: conflict: ours changed this row, theirs deleted it\n");
        QTest::newRow("header and a tea") << "h,v1\r\n1,2\r\nn,m\r\nt\r\n" + a + "f" << "h,v2\r\n1,2\r\nn,m\r\nt\r\n" + a + "f" << "h,v1\r\n1,2\r\nn,Sencha\r\nt\r\n" + a + "f" << 0 << "h,v2\r\n1,2\r\nn,Sencha\r\nt\r\n" + a + "f" << QByteArray();
        // clang-format on
    }
    void mergeThreeVersions() {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QTemporaryDir dir;
        writeTempFile(dir, "base.csv", base);
        writeTempFile(dir, "ours.csv", ours);
        writeTempFile(dir, "theirs.csv", theirs);
        const Run run = teabrew({"merge", "base.csv", "ours.csv", "theirs.csv"}, dir.path());
        // QTEST compares with the column of the given name in the current data row, so these three
        // columns need no QFETCH.
        QTEST(run.err, "err");
        QTEST(run.out, "out");
        QTEST(run.status, "status");
        // Into a file, and as git's driver into ours' file, the same text.
        QCOMPARE(
            teabrew({"merge", "base.csv", "ours.csv", "theirs.csv", "-o", "out.csv"}, dir.path())
                .status,
            run.status);
        // Even with a conflict and status 1 the merged text is written.
        QCOMPARE(readTempFile(dir.filePath("out.csv")), run.out);
        // This run overwrites ours.csv with the result, so it has to come after the runs that need
        // ours' version as their input.
        QCOMPARE(teabrew({"merge", "--git", "base.csv", "ours.csv", "theirs.csv", "brew.csv"},
                         dir.path())
                     .status,
                 run.status);
        QCOMPARE(readTempFile(dir.filePath("ours.csv")), run.out);
        QCOMPARE(teabrew({"merge", "missing.csv", "ours.csv", "theirs.csv"}, dir.path()).status, 2);
    }

    void helpAndVersion() {
        QTemporaryDir dir;
        Run run = teabrew({"--version"}, dir.path());
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith("teabrew "));
        run = teabrew({"--help"}, dir.path());
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains("teabrew check"));
        QVERIFY(run.out.contains("teabrew normalize"));
    }

    void normalizeWritesWhatAnUneditedExportWrites() {
        QTemporaryDir dir;
        writeTempFile(dir, "in.csv", sampleSettingsText());
        // The export drops quotes that are not needed and keeps those around the name with a
        // comma. Numbers are written by their value: 0070 becomes 70, 1e3 becomes 1000.0 and 0x0A
        // becomes 10. The two cells beyond the eighth are left out.
        const QByteArray normal = "Teabrew settings,v1\r\n"
                                  "5,9,-12\r\n"
                                  "烏龍,\"鐵觀音, 特級\",綠茶\r\n"
                                  ",注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,"
                                  "攪拌時間2,茶種\r\n"
                                  "85,100,300,25,25,25,25,1\r\n"
                                  "90.0,70,1000.0,10,20,30,10,2\r\n"
                                  "end";
        Run run = teabrew({"normalize", "in.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, normal);
        // Into a file, replacing what was there.
        writeTempFile(dir, "out.csv", "old");
        run = teabrew({"normalize", "in.csv", "-o", "out.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        // With -o the text goes into the file alone and standard output stays empty.
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(readTempFile(dir.filePath("out.csv")), normal);
        // Failing values are written all the same, and reported.
        writeTempFile(dir, "hot.csv", header + "120,100,300,25,25,25,25,x\r\nf");
        run = teabrew({"normalize", "hot.csv", "-o", "hot-out.csv"}, dir.path());
        // Status 1 here means that the file was written but holds a failing value, so a script
        // cannot tell from the status alone that nothing was written.
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.startsWith("hot.csv:5:1: "));
        QVERIFY(QFile::exists(dir.filePath("hot-out.csv")));
    }

    // A target that is not a regular file takes the text as a stream and stays what it was.
    void normalizeIntoAFileThatIsNoRegularFile_data() {
        // clang-format off
        QTest::addColumn<mode_t>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("FIFO") << mode_t(S_IFIFO) << 0;
        QTest::newRow("character device") << mode_t(S_IFCHR) << 0;
        QTest::newRow("socket, which cannot be opened") << mode_t(S_IFSOCK) << 2;
        // clang-format on
    }
    void normalizeIntoAFileThatIsNoRegularFile() {
        QFETCH(mode_t, type);
        QFETCH(int, status);
        QTemporaryDir dir;
        writeTempFile(dir, "in.csv", sampleSettingsText());
        const QString node = dir.filePath("node");
        const QByteArray nodePath = QFile::encodeName(node);
        // What reads the FIFO, opened first and without waiting, so that the program's open
        // for writing finds a reader.
        int reader = -1;
        // Both descriptors start at -1, and each is used and closed at the end only if its branch
        // opened it.
        int socket = -1;
        if (type == S_IFIFO) {
            QCOMPARE(::mkfifo(nodePath.constData(), 0600), 0);
            reader = ::open(nodePath.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        } else if (type == S_IFCHR) {
            // The null device's numbers.
            if (::mknod(nodePath.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("making a device node needs root");
        } else {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Zeroed as a whole, which also puts the terminating zero after the path copied in
            // below.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Less than and not equal, so that a byte is left for the terminating zero.
            QVERIFY(size_t(nodePath.size()) < sizeof(address.sun_path));
            std::memcpy(address.sun_path, nodePath.constData(), size_t(nodePath.size()));
            // Binding is what creates the socket's node in the folder. Opening such a node as a
            // file fails, which is the trouble this case expects.
            QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)),
                     0);
        }

        const Run run = teabrew({"normalize", "in.csv", "-o", "node"}, dir.path());
        QCOMPARE(run.status, status);
        // A new file renamed over the target would turn the node into a regular file; the type
        // shows that the text was written into the node itself.
        QCOMPARE(fileType(node), type);
        if (reader >= 0) {
            // The program has ended by now, and its text waits in the pipe as long as the reader
            // is open. The sample is far smaller than this buffer of 64 KiB, so one read takes all
            // of it.
            QByteArray received(1 << 16, Qt::Uninitialized);
            const ssize_t size = ::read(reader, received.data(), size_t(received.size()));
            ::close(reader);
            // A failed read gives -1, which is turned into an empty text, so it shows up as a
            // difference in the comparison below.
            received.resize(qsizetype(std::max<ssize_t>(size, 0)));
            QCOMPARE(received, teabrew({"normalize", "in.csv"}, dir.path()).out);
        }
        if (socket >= 0) {
            ::close(socket);
            QVERIFY(run.err.contains("node"));
        }
    }

    void normalizeThroughALinkReplacesTheFileItPointsTo() {
        QTemporaryDir dir;
        writeTempFile(dir, "in.csv", sampleSettingsText());
        writeTempFile(dir, "real.csv", "old");
        // The link's target is given without a folder and is resolved from the folder the link
        // lies in.
        QVERIFY(QFile::link("real.csv", dir.filePath("link.csv")));
        const Run run = teabrew({"normalize", "in.csv", "-o", "link.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        const QFileInfo link(dir.filePath("link.csv"));
        // Renaming a new file over the link's own name would leave a regular file here and the old
        // text in real.csv.
        QVERIFY(link.isSymLink());
        QCOMPARE(link.symLinkTarget(), dir.filePath("real.csv"));
        QCOMPARE(readTempFile(dir.filePath("real.csv")),
                 teabrew({"normalize", "in.csv"}, dir.path()).out);
    }

    void replacingAFileKeepsItsOwnerAndMode() {
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another user");
        QTemporaryDir dir;
        writeTempFile(dir, "in.csv", sampleSettingsText());
        const QByteArray out = QFile::encodeName(writeTempFile(dir, "out.csv", "old"));
        // The owner is set before the mode, since chown may clear the set-group-ID bit that 02640
        // contains.
        QCOMPARE(::chown(out.constData(), 4321, 4322), 0);
        QCOMPARE(::chmod(out.constData(), 02640), 0);
        const Run run = teabrew({"normalize", "in.csv", "-o", "out.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        // Root can hand the new file to the former owner, so no warning about a lost owner is
        // expected.
        QCOMPARE(run.err, QByteArray());
        struct stat status {};
        QCOMPARE(::stat(out.constData(), &status), 0);
        QCOMPARE(status.st_uid, uid_t(4321));
        QCOMPARE(status.st_gid, gid_t(4322));
        // The mask keeps the permission bits together with the set-user-ID, set-group-ID and
        // sticky bits and leaves out the file type, which st_mode holds as well.
        QCOMPARE(status.st_mode & 07777, mode_t(02640));
        QCOMPARE(readTempFile(dir.filePath("out.csv")),
                 teabrew({"normalize", "in.csv"}, dir.path()).out);
    }

    void replacingAFileOfAnotherOwnerSaysItsOwnerChanged() {
        if (::geteuid() != 0)
            QSKIP("only root may run the program as another user");
        QTemporaryDir dir;
        // QTemporaryDir opens its folder to its owner alone. The child runs as another user and
        // has to read the input and create a file in there.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        writeTempFile(dir, "in.csv", sampleSettingsText());
        const QByteArray out = QFile::encodeName(writeTempFile(dir, "out.csv", "old"));
        // The target belongs to neither root nor the child's user 4321. Only a privileged process
        // may give a file away, so the child cannot restore this owner.
        QCOMPARE(::chown(out.constData(), 4322, 4322), 0);
        QCOMPARE(::chmod(out.constData(), 0666), 0);
        const Run run = teabrew({"normalize", "in.csv", "-o", "out.csv"}, dir.path(), [] {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. If either call fails, status 99 makes the test fail instead of running
            // the program as root.
            if (::setgid(4321) != 0 || ::setuid(4321) != 0)
                ::_exit(99);
        });
        // A lost owner is only a warning: the text was written, so the run counts as a success.
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray("out.csv: warning: The file was replaced, but its owner "
                                     "could not be kept; it now belongs to the user who wrote "
                                     "it.\n"));
        struct stat status {};
        QCOMPARE(::stat(out.constData(), &status), 0);
        QCOMPARE(status.st_uid, uid_t(4321));
        // The mode can be kept even though the owner cannot, as the child owns the new file and
        // may set it.
        QCOMPARE(status.st_mode & 07777, mode_t(0666));
    }

    // Output that cannot be written is trouble, named with the system's reason, never success.
    void outputThatCannotBeWrittenIsTrouble_data() {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("normalize") << QStringList{"normalize", "big.csv"};
        QTest::newRow("show") << QStringList{"show", "f.csv"};
        QTest::newRow("diff") << QStringList{"diff", "f.csv", "big.csv"};
        QTest::newRow("check, json") << QStringList{"check", "--format", "json", "f.csv"};
        QTest::newRow("check, sarif") << QStringList{"check", "--format", "sarif", "f.csv"};
        QTest::newRow("help") << QStringList{"--help"};
        // clang-format on
    }
    void outputThatCannotBeWrittenIsTrouble() {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        writeTempFile(dir, "f.csv", sampleSettingsText());
        // Output of this size is written in several portions, while the small sample may fail only
        // when the last buffer is flushed. The table has cases of both sizes.
        writeTempFile(dir, "big.csv", manyRows(5000));
        const Run run = teabrew(arguments, dir.path(), [] {
            // /dev/full accepts being opened and refuses each write with "No space left on
            // device". Put in the place of the pipe, it makes the child's standard output a full
            // disk.
            const int full = ::open("/dev/full", O_WRONLY);
            if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0)
                ::_exit(99);
        });
        // Status 2 has to win over the result the command would have had; diff would have answered
        // 1 for these two files and check 0 for the sample.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("cannot write standard output: No space left on device"),
                 run.err);
    }

    // A disk that fills while the file is written: the system's reason in the language asked
    // for, and the target as it was.
    void aFullDiskIsNamedAndLeavesTheTargetWhole_data() {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("-o") << QStringList{"normalize", "full/big.csv", "-o", "full/out.csv"} << QByteArray("No space left on device");
        QTest::newRow("-o, in Chinese") << QStringList{"normalize", "--lang", "zh", "full/big.csv", "-o", "full/out.csv"} << QByteArray("裝置上已無剩餘空間");
        QTest::newRow("--in-place") << QStringList{"normalize", "--in-place", "full/big.csv"} << QByteArray("No space left on device");
        // The device is written to directly, so this case needs no mounted disk and can run
        // without root.
        QTest::newRow("-o onto a device that is full") << QStringList{"normalize", "full/big.csv", "-o", "/dev/full"} << QByteArray("No space left on device");
        // clang-format on
    }
    void aFullDiskIsNamedAndLeavesTheTargetWhole() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("full"));
        // A small disk of its own, in a mount table only this test and its children see; the
        // full device needs none.
        const QByteArray full = QFile::encodeName(dir.filePath("full"));
        // The steps depend on their order: the process gets a mount table of its own, then stops
        // its mounts from spreading to the system's table, and only then mounts the disk. The
        // first failure ends the chain, so nothing is mounted in the shared table.
        const bool mounted =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("teabrew-test", full.constData(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted && !arguments.contains("/dev/full"))
            QSKIP("mounting a small disk needs root and a mount namespace of its own");
        // The input fits; its canonical text does not fit beside it.
        const QByteArray big = manyRows(6000, "085");
        writeTempFile(dir, "full/big.csv", big);
        writeTempFile(dir, "full/out.csv", "earlier");
        const Run run = teabrew(arguments, dir.path());
        // Both files lie on the small disk and have to be read before it is unmounted.
        const QByteArray out = readTempFile(dir.filePath("full/out.csv"));
        const QByteArray in = readTempFile(dir.filePath("full/big.csv"));
        // Unmounted before the first comparison, since a failed one leaves the function and the
        // disk would stay mounted in a folder about to be removed.
        if (mounted)
            ::umount(full.constData());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(reason), run.err);
        // An output that did not fit must not have touched the earlier file, which calls for
        // writing the new text beside it first.
        QCOMPARE(out, QByteArray("earlier"));
        // For --in-place the input is itself the target, and it too has to come through whole.
        QCOMPARE(in, big);
    }

    // A loop of links leads to no file: refused with its reason, the link left a link.
    void outputOntoALinkLoopIsRefused() {
        QTemporaryDir dir;
        writeTempFile(dir, "in.csv", sampleSettingsText());
        // A link may point to a name that does not exist yet, so the first one can be made before
        // the second closes the loop.
        QVERIFY(QFile::link("b.csv", dir.filePath("a.csv")));
        QVERIFY(QFile::link("a.csv", dir.filePath("b.csv")));
        const Run run = teabrew({"normalize", "in.csv", "-o", "a.csv"}, dir.path());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("a.csv: Too many levels of symbolic links"), run.err);
        QCOMPARE(fileType(dir.filePath("a.csv")), mode_t(S_IFLNK));
    }

    // Another program cuts an input short while diff reads it: a result or trouble, no signal.
    void diffSurvivesAnInputCutShortWhileRead() {
        QTemporaryDir dir;
        // A file of several megabytes keeps diff reading long enough for the other thread to cut
        // it short in the middle.
        const QByteArray big = manyRows(400000);
        writeTempFile(dir, "old.csv", big);
        const QString newPath = writeTempFile(dir, "new.csv", big);
        // Shared by two threads, so it has to be atomic for the loop to see the change without a
        // data race.
        std::atomic<bool> running{true};
        // Cuts the file to nothing and writes it back again and again. A program that has mapped
        // the file gets SIGBUS when it touches a page beyond the new end, and the helper would
        // report that as -1.
        std::thread cutter([&] {
            const QByteArray path = QFile::encodeName(newPath);
            while (running) {
                if (::truncate(path.constData(), 0) != 0)
                    break;
                ::usleep(2000);
                writeTempFile(dir, "new.csv", big);
            }
        });
        // Whether a cut falls into a read is a matter of timing, so several runs are made.
        for (int round = 0; round < 5; ++round) {
            const Run run = teabrew({"diff", "old.csv", "new.csv"}, dir.path());
            // Each of the three statuses is a fair result, depending on what diff found in the
            // file; only an end by a signal is ruled out.
            QVERIFY2(run.status >= 0 && run.status <= 2, run.err);
        }
        // Cleared before the join, which would otherwise wait for a loop that does not end.
        running = false;
        cutter.join();
    }

    // What diff shows where a side is no settings file: its finding, then the lines that changed,
    // so that no change is hidden; git's rename with its header.
    void diffShowsEveryChange_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray row = "85,100,300,25,25,25,25,x\r\n";
        // Both sides have only three rows. The error stream names the finding of each side, and
        // standard output still shows the changed line, with status 2 as the files are no settings
        // files.
        QTest::newRow("a side that is no settings file") << QByteArray("1,cake,3\r\n2,cake,4\r\n3,pie,1") << QByteArray("1,cake,3\r\n2,cake,5\r\n3,pie,1") << QStringList{"diff", "old.csv", "new.csv"} << 2 << QByteArray("--- old.csv\n+++ new.csv\n@@ -1,3 +1,3 @@\n 1,cake,3\n-2,cake,4\n+2,cake,5\n 3,pie,1\n") << QByteArray("old.csv: The file needs at least 5 rows but has 3.\nnew.csv: The file needs at least 5 rows but has 3.\n");
        // The shortened row 6 breaks the layout, so no comparison by cells is possible. Falling
        // back to lines keeps the edit of row 5 from 85 to 86 visible beside it.
        QTest::newRow("an edit that also shortens a row") << header + row + row + "f" << header + "86,100,300,25,25,25,25,x\r\n85,100\r\nf" << QStringList{"diff", "old.csv", "new.csv"} << 2 << QByteArray("--- old.csv\n+++ new.csv\n@@ -2,6 +2,6 @@\n 1,2\n n,m\n t\n-85,100,300,25,25,25,25,x\n-85,100,300,25,25,25,25,x\n+86,100,300,25,25,25,25,x\n+85,100\n f\n") << QByteArray("new.csv:6:7: Row 6 is a settings row and needs at least 8 cells but has only 2.\n");
        // Git takes a nonzero status of an external diff as a failure, so this form ends with 0 in
        // spite of the change. The findings are part of the output here, and the error stream
        // stays empty.
        QTest::newRow("for git, a side that is no settings file") << QByteArray("1,cake,4") << QByteArray("1,cake,5") << QStringList{"diff", "--git", "prices.csv", "old.csv", "1", "100644", "new.csv", "2", "100644"} << 0 << QByteArray("diff --git a/prices.csv b/prices.csv\na/prices.csv: The file needs at least 5 rows but has 1.\nb/prices.csv: The file needs at least 5 rows but has 1.\n--- a/prices.csv\n+++ b/prices.csv\n@@ -1,1 +1,1 @@\n-1,cake,4\n+1,cake,5\n") << QByteArray();
        // For a rename git adds two arguments: the new name and its own header lines. Those lines
        // are passed on as they are, and the two sides get different names.
        QTest::newRow("git's rename") << header + row + "f" << header + "86,100,300,25,25,25,25,x\r\nf" << QStringList{"diff", "--git", "brew.csv", "old.csv", "1", "100644", "new.csv", "2", "100644", "tea.csv", "similarity index 90%\nrename from brew.csv\nrename to tea.csv\n"} << 0 << QByteArray("diff --git a/brew.csv b/tea.csv\nsimilarity index 90%\nrename from brew.csv\nrename to tea.csv\n--- a/brew.csv\n+++ b/tea.csv\nrow 5 (Water temperature): 85 -> 86\n") << QByteArray();
        // The contents are equal, so only the header is printed, without the --- and +++ lines
        // that would announce a change.
        QTest::newRow("git's pure rename") << header + row + "f" << header + row + "f" << QStringList{"diff", "--git", "brew.csv", "old.csv", "1", "100644", "new.csv", "1", "100644", "tea.csv", "similarity index 100%\nrename from brew.csv\nrename to tea.csv\n"} << 0 << QByteArray("diff --git a/brew.csv b/tea.csv\nsimilarity index 100%\nrename from brew.csv\nrename to tea.csv\n") << QByteArray();
        // The three marker lines and the repeated row are additions to 5 common lines, which makes
        // the 9 lines of the new side in the hunk's header.
        QTest::newRow("a merge left unresolved") << header + row + "f" << header + "<<<<<<< HEAD\r\n" + row + "=======\r\n" + row + ">>>>>>> theirs\r\nf" << QStringList{"diff", "old.csv", "new.csv"} << 2 << QByteArray("--- old.csv\n+++ new.csv\n@@ -2,5 +2,9 @@\n 1,2\n n,m\n t\n+<<<<<<< HEAD\n 85,100,300,25,25,25,25,x\n+=======\n+85,100,300,25,25,25,25,x\n+>>>>>>> theirs\n f\n") << QByteArray("new.csv:5:1: Row 5 is an unresolved merge conflict: line 5 is the marker \"<<<<<<< HEAD\".\n");
        QTest::newRow("standard input") << header + row + "f" << header + "86,100,300,25,25,25,25,x\r\nf" << QStringList{"diff", "-", "new.csv"} << 1 << QByteArray("--- <stdin>\n+++ new.csv\nrow 5 (Water temperature): 85 -> 86\n") << QByteArray();
        // clang-format on
    }
    void diffShowsEveryChange() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        writeTempFile(dir, "old.csv", before);
        writeTempFile(dir, "new.csv", after);
        // The old text is offered on standard input in each run; the cases that name old.csv do
        // not use it.
        const Run run = teabrew(arguments, dir.path(), {}, before);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
    }

    // diff --format json is one JSON document whatever keeps it from a diff, as check's is.
    void diffInJsonIsAlwaysOneDocument_data() {
        // clang-format off
        QTest::addColumn<QString>("newFile");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("kind");
        // A file that cannot be read is trouble and has no findings. One that breaks the layout is
        // the reverse, so each case leaves the other column empty.
        QTest::newRow("a missing file") << "missing.csv" << "Cannot read the file missing.csv: No such file or directory" << QString();
        QTest::newRow("a side that breaks the layout") << "short.csv" << QString() << "too-few-rows";
        // clang-format on
    }
    void diffInJsonIsAlwaysOneDocument() {
        QFETCH(QString, newFile);
        QFETCH(QString, trouble);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        writeTempFile(dir, "old.csv", sampleSettingsText());
        // Two rows, below the least number of five.
        writeTempFile(dir, "short.csv", "h\r\n1");
        const Run run = teabrew({"diff", "--format", "json", "old.csv", newFile}, dir.path());
        QCOMPARE(run.status, 2);
        QJsonParseError parsed{};
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &parsed);
        // The parser refuses anything after the document's end, so a message mixed into standard
        // output would show up here.
        QCOMPARE(parsed.error, QJsonParseError::NoError);
        const QJsonArray files = document[u"files"].toArray();
        // Only the file that keeps the diff from being made is listed; old.csv reads well and has
        // no entry.
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0][u"path"].toString(), newFile);
        // A key that is absent gives an undefined value and then an empty string, which equals the
        // empty QString of the case that expects none.
        QCOMPARE(files[0][u"trouble"][u"en"].toString(), trouble);
        QCOMPARE(files[0][u"findings"][0][u"kind"].toString(), kind);
    }

    // "-" reads standard input, and findings place it as <stdin>.
    void standardInput_data() {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // The input holds 079 but the message says 79: a bare number is kept by its value and not
        // by its spelling.
        QTest::newRow("check") << QStringList{"check", "-"} << 1 << QByteArray("<stdin>:5:1: Row 5, cell 1 (Water temperature): The water temperature must be 80 to 99 degrees (is \"79\").\n") << QByteArray();
        // Standard output carries the normalized text here, so the finding moves to the error
        // stream; with check it is on standard output.
        QTest::newRow("normalize") << QStringList{"normalize", "-"} << 1 << header + "79,100,300,25,25,25,25,x\r\nf" << QByteArray("<stdin>:5:1: Row 5, cell 1 (Water temperature): The water temperature must be 80 to 99 degrees (is \"79\").\n");
        // The value 79 fails its rule, but --check only asks how it is written. The complaint is
        // about the leading zero.
        QTest::newRow("normalize --check") << QStringList{"normalize", "--check", "-"} << 1 << QByteArray("<stdin>:5: not in canonical form: an export rewrites it, first at line 5\n") << QByteArray();
        // clang-format on
    }
    void standardInput() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        const Run run =
            teabrew(arguments, dir.path(), {}, header + "079,100,300,25,25,25,25,x\r\nf");
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
    }

    // An OLD that cannot be read is trouble; one that is no settings file counts as empty, and
    // a warning says so.
    void baselineThatIsNoSettingsFile_data() {
        // clang-format off
        QTest::addColumn<QString>("old");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("a folder") << "folder" << 2 << QByteArray("Cannot read the file folder");
        QTest::newRow("not UTF-8") << "latin1.csv" << 1 << QByteArray("latin1.csv: warning: it does not read as a settings file (The file is not valid UTF-8 text.)");
        // An empty file counts as a baseline without findings and brings no warning, so a newly
        // added file can be checked against it.
        QTest::newRow("empty, as a file added since") << "empty.csv" << 1 << QByteArray();
        QTest::newRow("no settings file") << "prices.csv" << 1 << QByteArray("prices.csv: warning: it does not read as a settings file (The file needs at least 5 rows but has 2.)");
        // clang-format on
    }
    void baselineThatIsNoSettingsFile() {
        QFETCH(QString, old);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // The byte E9 announces a longer UTF-8 sequence, but a CR follows, so the text is invalid.
        // The file holds the same failing row as new.csv, yet the finding is still reported as
        // new, since an unreadable baseline counts as empty.
        writeTempFile(dir, "latin1.csv", "h\xe9\r\n1\r\nn\r\nt\r\n200,100,300,25,25,25,25,x\r\nf");
        writeTempFile(dir, "prices.csv", "1,cake,3\r\n2,cake,4");
        writeTempFile(dir, "empty.csv", "");
        writeTempFile(dir, "new.csv", header + "200,100,300,25,25,25,25,x\r\nf");
        const Run run = teabrew({"check", "--baseline", old, "new.csv"}, dir.path());
        QCOMPARE(run.status, status);
        // contains would accept an empty text whatever the program printed, so a case without a
        // warning has to ask for an empty error stream.
        QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), run.err);
        if (status == 1)
            QVERIFY(run.out.startsWith("new.csv:5:1: "));
    }

    void normalizeOfAMalformedOrMissingFileWritesNothing_data() {
        // clang-format off
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        // The two statuses tell apart a file that was read and found broken, 1, from one that
        // could not be read at all, 2.
        QTest::newRow("malformed") << "bad.csv" << 1;
        QTest::newRow("missing") << "missing.csv" << 2;
        // clang-format on
    }
    void normalizeOfAMalformedOrMissingFileWritesNothing() {
        QFETCH(QString, input);
        QFETCH(int, status);
        QTemporaryDir dir;
        // Only four rows, one fewer than the layout needs.
        writeTempFile(dir, "bad.csv", "h\r\n1\r\nn\r\nt");
        writeTempFile(dir, "out.csv", "earlier");
        const Run run = teabrew({"normalize", input, "-o", "out.csv"}, dir.path());
        QCOMPARE(run.status, status);
        QVERIFY(!run.err.isEmpty());
        // The output file existed before and must keep its text, so the input has to be read in
        // full before the target is replaced.
        QCOMPARE(readTempFile(dir.filePath("out.csv")), QByteArray("earlier"));
    }
};

// The test process opens no window itself, so it runs without a display; only the child it starts
// is a program with a user interface.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
