#include "support/settings_text.h"
#include "support/temp_files.h"

#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/sysmacros.h>
#endif

#include <cstring>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The real program, with no display to reach: a window would fail to open. inChild runs in the
// child process before the program starts.
Run teabrew(const QStringList &arguments, const QString &folder,
            const std::function<void()> &inChild = {}) {
    QProcess process;
    if (inChild)
        process.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(qEnvironmentVariable("TEABREW_EXECUTABLE"), arguments);
    if (!process.waitForFinished(30000))
        qFatal("teabrew did not finish");
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               process.readAllStandardOutput(), process.readAllStandardError()};
}

const QByteArray header = "h\r\n1,2\r\nn,m\r\nt\r\n";

mode_t fileType(const QString &path) {
    struct stat status {};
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
        QTest::newRow("failing values") << header + "200,7,31,1000,0,0,0,x\r\n85,100,300,25,25,25,25,y\r\nf" << QStringList() << 1 << QByteArray("f.csv:5:1: The water temperature must be 80 to 99 degrees (is \"200\").\nf.csv:5:3: The total water must be 100 to 5000 cc (is \"31\").\nf.csv:5:4: The rest and stirring times must fit within the soaking time (is \"1000\").\nf.csv:5:5: The rest and stirring times must fit within the soaking time (is \"0\").\nf.csv:5:6: The rest and stirring times must fit within the soaking time (is \"0\").\nf.csv:5:7: The rest and stirring times must fit within the soaking time (is \"0\").\n");
        QTest::newRow("in Chinese") << header + "79,100,300,25,25,25,25,x\r\nf" << QStringList{"--lang", "zh"} << 1 << QByteArray("f.csv:5:1: 溫度：80~99度（現為「79」）\n");
        QTest::newRow("layout finding") << QByteArray("h\r\n1,x\r\nn,m\r\nt\r\nf") << QStringList() << 1 << QByteArray("f.csv:2:2: Row 2, cell 2 is not an integer.\n");
        QTest::newRow("unclosed quote") << QByteArray("h\r\n1\r\nn,\"open\r\nt\r\n85,100,300,25,25,25,25,x\r\nf") << QStringList() << 1 << QByteArray("f.csv:3:2: Row 3, cell 2 opens a quote that is never closed.\n");
        QTest::newRow("warning only") << header + "85,100,300,25,25,25,25,x\r\n\"f" << QStringList() << 0 << QByteArray("f.csv:6:1: warning: Row 6, cell 1 opens a quote that is never closed; the rest of the file is read as that cell.\n");
        QTest::newRow("lone quote after the last row") << QByteArray("h\r\n1\r\nn\r\nt\r\nf\r\n\"") << QStringList() << 0 << QByteArray("f.csv:5: warning: A lone quote follows row 5, the last row; it starts no row and is left out.\n");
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
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
        QCOMPARE(run.err, QByteArray());
    }

    void checkOfSeveralFilesTakesTheWorstStatus() {
        QTemporaryDir dir;
        writeTempFile(dir, "good.csv", sampleSettingsText());
        writeTempFile(dir, "bad.csv", header + "1,100,300,25,25,25,25,x\r\nf");
        Run run = teabrew({"check", "good.csv", "bad.csv"}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.startsWith("bad.csv:5:1: "));
        run = teabrew({"check", "good.csv", "missing.csv", "bad.csv"}, dir.path());
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.contains("Cannot read the file missing.csv"));
        QVERIFY(run.out.startsWith("bad.csv:5:1: "));
    }

    void usageErrors_data() {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("check without files") << QStringList{"check"};
        QTest::newRow("unknown option") << QStringList{"check", "--fast", "f.csv"};
        QTest::newRow("unknown language") << QStringList{"check", "--lang", "fr", "f.csv"};
        QTest::newRow("normalize two inputs") << QStringList{"normalize", "a.csv", "b.csv"};
        QTest::newRow("unknown program option") << QStringList{"--frobnicate"};
        QTest::newRow("two files for the editor") << QStringList{"a.csv", "b.csv"};
        // clang-format on
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const Run run = teabrew(arguments, dir.path());
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!run.err.isEmpty());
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
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(readTempFile(dir.filePath("out.csv")), normal);
        // Failing values are written all the same, and reported.
        writeTempFile(dir, "hot.csv", header + "120,100,300,25,25,25,25,x\r\nf");
        run = teabrew({"normalize", "hot.csv", "-o", "hot-out.csv"}, dir.path());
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
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(nodePath.size()) < sizeof(address.sun_path));
            std::memcpy(address.sun_path, nodePath.constData(), size_t(nodePath.size()));
            QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)),
                     0);
        }

        const Run run = teabrew({"normalize", "in.csv", "-o", "node"}, dir.path());
        QCOMPARE(run.status, status);
        QCOMPARE(fileType(node), type);
        if (reader >= 0) {
            QByteArray received(1 << 16, Qt::Uninitialized);
            const ssize_t size = ::read(reader, received.data(), size_t(received.size()));
            ::close(reader);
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
        QVERIFY(QFile::link("real.csv", dir.filePath("link.csv")));
        const Run run = teabrew({"normalize", "in.csv", "-o", "link.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        const QFileInfo link(dir.filePath("link.csv"));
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
        QCOMPARE(::chown(out.constData(), 4321, 4322), 0);
        QCOMPARE(::chmod(out.constData(), 02640), 0);
        const Run run = teabrew({"normalize", "in.csv", "-o", "out.csv"}, dir.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        struct stat status {};
        QCOMPARE(::stat(out.constData(), &status), 0);
        QCOMPARE(status.st_uid, uid_t(4321));
        QCOMPARE(status.st_gid, gid_t(4322));
        QCOMPARE(status.st_mode & 07777, mode_t(02640));
        QCOMPARE(readTempFile(dir.filePath("out.csv")),
                 teabrew({"normalize", "in.csv"}, dir.path()).out);
    }

    void replacingAFileOfAnotherOwnerSaysItsOwnerChanged() {
        if (::geteuid() != 0)
            QSKIP("only root may run the program as another user");
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        writeTempFile(dir, "in.csv", sampleSettingsText());
        const QByteArray out = QFile::encodeName(writeTempFile(dir, "out.csv", "old"));
        QCOMPARE(::chown(out.constData(), 4322, 4322), 0);
        QCOMPARE(::chmod(out.constData(), 0666), 0);
        const Run run = teabrew({"normalize", "in.csv", "-o", "out.csv"}, dir.path(), [] {
            if (::setgid(4321) != 0 || ::setuid(4321) != 0)
                ::_exit(99);
        });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray("out.csv: warning: The file was replaced, but its owner "
                                     "could not be kept; it now belongs to the user who wrote "
                                     "it.\n"));
        struct stat status {};
        QCOMPARE(::stat(out.constData(), &status), 0);
        QCOMPARE(status.st_uid, uid_t(4321));
        QCOMPARE(status.st_mode & 07777, mode_t(0666));
    }

    void normalizeOfAMalformedOrMissingFileWritesNothing_data() {
        // clang-format off
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::newRow("malformed") << "bad.csv" << 1;
        QTest::newRow("missing") << "missing.csv" << 2;
        // clang-format on
    }
    void normalizeOfAMalformedOrMissingFileWritesNothing() {
        QFETCH(QString, input);
        QFETCH(int, status);
        QTemporaryDir dir;
        writeTempFile(dir, "bad.csv", "h\r\n1\r\nn\r\nt");
        writeTempFile(dir, "out.csv", "earlier");
        const Run run = teabrew({"normalize", input, "-o", "out.csv"}, dir.path());
        QCOMPARE(run.status, status);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(readTempFile(dir.filePath("out.csv")), QByteArray("earlier"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
