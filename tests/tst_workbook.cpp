/*
 * Drives the import, edit, check and export of tea settings files through CsvVm, using real files
 * in a temporary folder and file dialogs that answer from a script. A test queues a path, lets the
 * view model read or write it, then compares the resulting rows, messages, signals and bytes with
 * literal expectations. The table-driven tests pair a slot with a _data slot that lists file
 * contents and expected outcomes. State lives in the Workbook that a test builds for itself, so
 * edits, check results and the import generation do not carry over between tests. A few tests go
 * below the view model, to file reading with its hash and to early flushing, or beside it, to the
 * tea name store that shares the tea list.
 */
#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "platform/early_writeback.h"
#include "platform/file_fingerprint.h"
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "support/settings_text.h"
#include "support/temp_files.h"
#include "support/throws.h"
#include "vm/tea_name_vm.h"
#include "workbook/csv_vm.h"

#include <QSignalSpy>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

#include <cerrno>

namespace {

// The members are initialised in the order they are declared, so the dialogs and the file access
// must stay above the view model that is constructed from them.
struct Workbook {
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm vm{dialogs, files};
    QTemporaryDir dir;

    // The kind of the last import's finding, empty when it had none.
    QString findingKind;

    // Imports the bytes as a file; gives the finding's English message, or empty on success.
    QString import(const QByteArray &bytes, const QString &name = QStringLiteral("in.csv")) {
        // One answer is queued for each dialog. With none queued importCsv returns false, which
        // cancelledImportChangesNothing relies on.
        dialogs.openAnswers.append(writeTempFile(dir, name, bytes));
        // Cleared before the import, so that a success after a failure does not still show the
        // earlier kind.
        findingKind.clear();
        try {
            // The return value is dropped, so a cancelled import would also give an empty string.
            // The path queued above is what makes this a real import.
            vm.importCsv();
        } catch (const UserFacingError &error) {
            // Only the user-facing error is turned into a result; an exception of another type
            // leaves the helper and fails the test.
            findingKind = error.kind();
            return error.message().en;
        }
        return {};
    }

    // Exports to out.csv in the temporary folder and reads the file back, so the comparison is
    // with the bytes on disk and not with text in memory. A failed write is not caught here and
    // reaches the test as an exception.
    QByteArray exportBytes() {
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        dialogs.saveAnswers.append(path);
        // False means that the dialog was cancelled. The marker returned then differs from every
        // expected export, so a comparison fails visibly.
        if (!vm.exportToCsv())
            return {"<cancelled>"};
        return readTempFile(path);
    }
};

// Joins the rows with CRLF and puts none after the footer. The arguments go in as raw bytes: a
// caller writes its own commas and quotes, and can pass bytes that are not UTF-8.
QByteArray fiveRows(const QByteArray &header, const QByteArray &indexes, const QByteArray &names,
                    const QByteArray &title, const QByteArray &footer) {
    return header + "\r\n" + indexes + "\r\n" + names + "\r\n" + title + "\r\n" + footer;
}

} // namespace

// Each private slot without the _data suffix runs as a test, and one with a matching _data slot
// runs once per row added there. QCOMPARE and QVERIFY return from the function when they fail, so
// later lines may rely on what earlier ones checked.
class TestWorkbook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsTheLayout() {
        Workbook book;
        // The spy is attached before the import so that it catches the import's own signal; the
        // whole import must give exactly one.
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        QCOMPARE(book.import(sampleSettingsText()), QString());
        QCOMPARE(notified.count(), 1);
        QCOMPARE(book.vm.headerRow(), QStringList({"Teabrew settings", "v1"}));
        QCOMPARE(book.vm.teas()->size(), 3);
        // Teas pair the index of row 2 with the name at the same place in row 3. The name holds a
        // comma, so this also shows that a quoted cell is not split.
        QCOMPARE(book.vm.teas()->at(1), (TeaModel{9, QString::fromUtf8("鐵觀音, 特級")}));
        QCOMPARE(book.vm.teas()->at(2).index, qint64(-12));
        // The title row opens with an empty cell before its eight column names, which makes nine
        // cells although a settings row has eight.
        QCOMPARE(book.vm.titleRow().size(), 9);
        QCOMPARE(book.vm.titleRow().first(), QString());
        QCOMPARE(book.vm.rows().size(), 2);
        // Number cells take their canonical text; a quoted one stays as written.
        const DataModel &second = book.vm.rows().at(1);
        QCOMPARE(second.waterTemp, QStringLiteral("90.0"));
        QCOMPARE(second.soakingTime, QStringLiteral("70"));
        QCOMPARE(second.totalWater, QStringLiteral("1000.0"));
        QCOMPARE(second.stirringTime2, QStringLiteral("10"));
        QCOMPARE(second.teaSpecies, QStringLiteral("2"));
        QCOMPARE(book.vm.footerRow(), QStringList({"end"}));
        QCOMPARE(book.vm.filePath(), book.dir.filePath("in.csv"));
    }

    // A large file is read on two threads a stretch at a time, its hash taken on the way: the
    // bytes and the hash are a single reading's, whatever the size.
    void largeFilesReadWhole_data() {
        QTest::addColumn<qint64>("size");
        // 8 MiB, or 8388608 bytes. The sizes tested are one byte below it, exactly on it, one byte
        // above it, and 41 MiB plus 12345 bytes, which is no whole number of mebibytes and so ends
        // in a partial piece.
        constexpr qint64 threshold = qint64(8) << 20;
        for (const qint64 size :
             {threshold - 1, threshold, threshold + 1, (qint64(41) << 20) + 12345})
            QTest::addRow("%lld bytes", static_cast<long long>(size)) << size;
    }
    void largeFilesReadWhole() {
        QFETCH(qint64, size);
        // Left uninitialised because the loop below writes every byte.
        QByteArray content(qsizetype(size), Qt::Uninitialized);
        quint64 state = 0x9E3779B97F4A7C15ULL;
        for (char &byte : content) {
            // A linear congruential step from a fixed start, so each run tests the same bytes. The
            // varied content makes a stretch that is lost, repeated or put in the wrong place
            // change the comparison.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            byte = char(state >> 56);
        }
        QTemporaryDir dir;
        const QString path = writeTempFile(dir, "large.csv", content);
        LocalTextFiles files;
        const FileBytes kept = files.readKept(path);
        QVERIFY(kept.bytes == content);
        QVERIFY(kept.hash.has_value());
        // The expected hash is computed over the whole buffer in memory, so the one built up
        // during reading must not depend on how the file was cut into stretches.
        QCOMPARE(*kept.hash, contentHash(content));
        QVERIFY(files.readAll(path) == content);
    }

    // A large file is flushed to storage while it is written. A flush that fails on the way
    // must fail the save, as the save's own flush at the end may no longer be told of it.
    void earlyWritebackTellsOfAFailedFlush() {
#if defined(Q_OS_LINUX)
        int pipeEnds[2];
        // pipe returns 0 on success, and only then are the two descriptors valid.
        QCOMPARE(::pipe(pipeEnds), 0);
        {
            // A pipe is never flushed.
            EarlyWriteback onPipe(pipeEnds[1]);
            // No bytes go into the pipe. The writer is only told that 64 MiB were written, which
            // is enough for it to try a flush and meet the error.
            onPipe.wrote(qint64(64) << 20);
            // finish returns an errno value, here the one from the flush that failed on the way,
            // and 0 when none failed.
            QCOMPARE(onPipe.finish(), EINVAL);
        }
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        QTemporaryFile file;
        QVERIFY(file.open());
        EarlyWriteback onFile(int(file.handle()));
        // Forty pieces of 1 MiB, each reported only after its write succeeded. This is the
        // counterpart of the pipe: on a regular file the same path must end without an error.
        for (int piece = 0; piece < 40; ++piece) {
            const QByteArray bytes(1 << 20, 'x');
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            onFile.wrote(bytes.size());
        }
        QCOMPARE(onFile.finish(), 0);
#else
        QSKIP("flushed on the way only where the system can be asked to");
#endif
    }

    // Export writes a form of its own and not a copy of the input: CRLF between rows, none after
    // the last, and quotes only around the tea name that holds a comma.
    void exportWritesTheDialectBack() {
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        QCOMPARE(book.exportBytes(),
                 QByteArray(
                     "Teabrew settings,v1\r\n"
                     "5,9,-12\r\n"
                     "烏龍,\"鐵觀音, 特級\",綠茶\r\n"
                     ",注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種\r\n"
                     "85,100,300,25,25,25,25,1\r\n"
                     "90.0,70,1000.0,10,20,30,10,2\r\n"
                     "end"));
        // The lists hold exactly one request each, so this also shows that each dialog was opened
        // once, the save dialog with this proposed name.
        QCOMPARE(book.dialogs.saveRequests, QStringList({"pralo.csv"}));
        QCOMPARE(book.dialogs.openRequests, QStringList({"csv"}));
    }

    // Each row gives a file and the bytes its export must have. Where the two are equal, the file
    // is already in the form that export writes.
    void readingEdgeCases_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("exported");
        const QByteArray minimal = fiveRows("h", "1", "n", "t", "f");
        // The first four rows and the last one have fixed roles and settings are what lies
        // between, so a file of five rows is complete and has no settings.
        QTest::newRow("five rows, no settings") << minimal << minimal;
        // A final CRLF ends row 5 and does not open an empty sixth row. If it did, "f" would be
        // taken for a settings row with too few cells.
        QTest::newRow("final crlf dropped") << minimal + "\r\n" << minimal;
        QTest::newRow("bom skipped and not written") << "\xEF\xBB\xBF" + minimal << minimal;
        // The four cells hold a comma, doubled quotes, a line break and outer spaces. The first
        // three need quotes; the spaces are kept and need none.
        QTest::newRow("header quoting") << fiveRows("\"a,b\",\"say \"\"x\"\"\",\"l\r\nm\", sp ", "1", "n", "t", "f") << fiveRows("\"a,b\",\"say \"\"x\"\"\",\"l\r\nm\", sp ", "1", "n", "t", "f");
        // A hexadecimal index is accepted and written in decimal: 0x0A becomes 10.
        QTest::newRow("hex tea index") << fiveRows("h", "0x0A", "n", "t", "f") << fiveRows("h", "10", "n", "t", "f");
        // Row 2 lists two teas, so the names "c" and "d" belong to none and are gone from the
        // export. A name row that is too short is an error instead, as findings_data shows.
        QTest::newRow("longer name row") << fiveRows("h", "1,2", "a,b,c,d", "t", "f") << fiveRows("h", "1,2", "a,b", "t", "f");
        // Text that would read as a number keeps its quotes where a row must hold text, so
        // that the written file imports again.
        QTest::newRow("quoted numbers in text rows") << fiveRows("\"2024\",\" 1e3\"", "1", "\"1234\"", "\"0x1\"", "\"NaN\"") << fiveRows("\"2024\",\" 1e3\"", "1", "\"1234\"", "\"0x1\"", "\"NaN\"");
        // Only the file's first three bytes are a byte-order mark; a U+FEFF after them is the
        // header's text and is quoted so that it is not taken for one.
        QTest::newRow("U+FEFF opening the header") << "\xEF\xBB\xBF\xEF\xBB\xBFh" + fiveRows("", "1", "n", "t", "f") << "\"\xEF\xBB\xBFh\"" + fiveRows("", "1", "n", "t", "f");
        // Away from the start of the file U+FEFF cannot be mistaken for a byte-order mark, so the
        // quotes are dropped and the character stays.
        QTest::newRow("U+FEFF opening a quoted settings cell") << QByteArray("h\r\n1\r\nn\r\nt\r\n\"\xEF\xBB\xBFx\",1,2,3,4,5,6,7\r\nf") << QByteArray("h\r\n1\r\nn\r\nt\r\n\xEF\xBB\xBFx,1,2,3,4,5,6,7\r\nf");
        // The quotes must be written. Without them the file would end in "t" and CRLF, which is
        // only the end of row 4, and the next import would find four rows.
        QTest::newRow("footer of one empty cell survives") << QByteArray("h\r\n1\r\nn\r\nt\r\n\"\"") << QByteArray("h\r\n1\r\nn\r\nt\r\n\"\"");
        // clang-format on
    }
    void readingEdgeCases() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, exported);
        Workbook book;
        QCOMPARE(book.import(file), QString());
        QCOMPARE(book.exportBytes(), exported);
        // What was written imports again to the same thing.
        QCOMPARE(book.import(exported, "again.csv"), QString());
        QCOMPARE(book.exportBytes(), exported);
    }

    // Each row gives a file that must be refused, with the exact English message and the short
    // kind that goes with it. Rows, cells and lines are counted from 1. The later rows hold
    // several faults at once and fix which of them is reported.
    void findings_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        // The smallest sound settings row has eight cells. Its four times of 25 add up to 100,
        // exactly its soaking time.
        const QByteArray settings = "85,100,300,25,25,25,25,1";
        QTest::newRow("four rows") << QByteArray("h\r\n1\r\nn\r\nt") << "The file needs at least 5 rows but has 4." << "too-few-rows";
        QTest::newRow("empty file") << QByteArray() << "The file needs at least 5 rows but has 0." << "too-few-rows";
        // Only CRLF ends a row, so the whole text counts as one row and the message adds the
        // reason.
        QTest::newRow("lf line ends") << QByteArray("h\n1\nn\nt\nf\n") << "The file needs at least 5 rows but has 1: its rows end with LF alone, as spreadsheets and data tools write them." << "too-few-rows";
        QTest::newRow("not utf8") << fiveRows("h\xff", "1", "n", "t", "f") << "The file is not valid UTF-8 text." << "not-utf8";
        // The last two bytes begin a three-byte character whose third byte is missing because the
        // file ends.
        QTest::newRow("truncated utf8") << fiveRows("h", "1", "n", "t", "f\xe8\x8c") << "The file is not valid UTF-8 text." << "not-utf8";
        // Thirteen plain letters stand before the bad byte, so checking only the beginning of a
        // cell would miss it.
        QTest::newRow("bad byte deep in a long cell") << QByteArray("h\r\n1\r\nn\r\nt\r\n" + settings + "\r\n85,100,300,25,25,25,25,abcdefghijklm\xffnopq\r\nf") << "The file is not valid UTF-8 text." << "not-utf8";
        // The byte before the comma announces a three-byte character, but the comma cannot
        // continue one. Splitting at the comma must not hide that.
        QTest::newRow("bad byte just before a comma") << QByteArray("h\r\n1\r\nn\r\nt\r\n" + settings + "\r\n85,100,300,25,25,25,25,abc\xe8,xxxxxxxx\r\nf") << "The file is not valid UTF-8 text." << "not-utf8";
        QTest::newRow("number in header") << fiveRows("a,2024", "1", "n", "t", "f") << "Row 1, cell 2 is a number; this row may hold text only." << "number-in-text-row";
        QTest::newRow("number in title") << fiveRows("h", "1", "n", "t,t,1.5", "f") << "Row 4, cell 3 is a number; this row may hold text only." << "number-in-text-row";
        QTest::newRow("number in footer") << fiveRows("h", "1", "n", "t", "0x1") << "Row 5, cell 1 is a number; this row may hold text only." << "number-in-text-row";
        // The value 3.0 is whole, yet it is refused: an index must be written as an integer and
        // not only equal one.
        QTest::newRow("float tea index") << fiveRows("h", "1,3.0", "n,m", "t", "f") << "Row 2, cell 2 is not an integer." << "tea-index";
        QTest::newRow("empty tea index") << fiveRows("h", "1,,2", "n,m,o", "t", "f") << "Row 2, cell 2 is not an integer." << "tea-index";
        QTest::newRow("text tea index") << fiveRows("h", "one", "n", "t", "f") << "Row 2, cell 1 is not an integer." << "tea-index";
        // Quotes make a cell text even when it holds only digits, so "1" is no index. It has its
        // own message because the user sees a correct number there.
        QTest::newRow("tea index in quotes") << fiveRows("h", "\"1\"", "n", "t", "f") << "Row 2, cell 1 holds a tea index in quotes, as tools that quote every cell write it." << "tea-index";
        QTest::newRow("short name row") << fiveRows("h", "1,2,3", "a,b", "t", "f") << "Row 3 needs a name for each of the 3 teas of row 2 but has only 2 cells." << "tea-name-missing";
        QTest::newRow("name row of one cell") << fiveRows("h", "1,2", "a", "t", "f") << "Row 3 needs a name for each of the 2 teas of row 2 but has only 1 cell." << "tea-name-missing";
        QTest::newRow("number as tea name") << fiveRows("h", "1,2", "a,1234", "t", "f") << "Row 3, cell 2 is a number; a tea name must be text." << "number-in-tea-name";
        QTest::newRow("short settings row") << QByteArray("h\r\n1\r\nn\r\nt\r\n" + settings + "\r\n1,2,3\r\nf") << "Row 6 is a settings row and needs at least 8 cells but has only 3." << "settings-row-too-short";
        // An empty line counts as a row with one empty cell and is not skipped, hence "only 1".
        QTest::newRow("empty line among settings") << QByteArray("h\r\n1\r\nn\r\nt\r\n\r\n" + settings + "\r\nf") << "Row 5 is a settings row and needs at least 8 cells but has only 1." << "settings-row-too-short";
        // The marker row has a single cell and would also be too short for a settings row; the
        // merge conflict is the finding that must be told.
        QTest::newRow("a merge left unresolved") << QByteArray("h\r\n1\r\nn\r\nt\r\n" + settings + "\r\n<<<<<<< HEAD\r\n" + settings + "\r\n=======\r\n85,100,300,25,25,25,25,2\r\n>>>>>>> theirs\r\nf") << "Row 6 is an unresolved merge conflict: line 6 is the marker \"<<<<<<< HEAD\"." << "merge-conflict";
        QTest::newRow("a merge left unresolved, its markers ending with LF") << QByteArray("h\r\n1\r\nn\r\nt\r\n" + settings + "\r\n1,2\n>>>>>>> theirs\r\nf") << "Row 6 is an unresolved merge conflict: line 7 is the marker \">>>>>>> theirs\"." << "merge-conflict";
        // The name in row 3 is not UTF-8, and this is reported before the marker in row 6.
        QTest::newRow("a merge left unresolved in a file saved as Big5") << QByteArray("h\r\n1\r\n\xaf\x51\xc0\x73\r\nt\r\n" + settings + "\r\n<<<<<<< HEAD\r\n" + settings + "\r\n=======\r\n>>>>>>> theirs\r\nf") << "The file is not valid UTF-8 text." << "not-utf8";
        // Row 1 would pass as header text, and the quoted index in row 2 is a finding too. The
        // marker comes first.
        QTest::newRow("a merge left unresolved in a file with quoted tea indexes") << QByteArray("<<<<<<< HEAD\r\n\"1\"\r\nn\r\nt\r\n" + settings + "\r\nf") << "Row 1 is an unresolved merge conflict: line 1 is the marker \"<<<<<<< HEAD\"." << "merge-conflict";
        // The quoted cell runs over two lines and belongs to row 5, which has its eight cells. The
        // finding is therefore about the next row, "1,2".
        QTest::newRow("a marker inside a quoted cell is text") << QByteArray("h\r\n1\r\nn\r\nt\r\n85,100,300,25,25,25,25,\"a\r\n=======\"\r\n1,2\r\nf") << "Row 6 is a settings row and needs at least 8 cells but has only 2." << "settings-row-too-short";
        // Row 1 holds a number and row 2 a text, both wrong in their places, but the count of rows
        // is judged first.
        QTest::newRow("too few rows wins over other findings") << QByteArray("1\r\nx\r\n2") << "The file needs at least 5 rows but has 3." << "too-few-rows";
        // Rows 2, 3 and 5 each break a rule, and the earliest is reported.
        QTest::newRow("first finding in row order") << fiveRows("h", "x", "1", "t", "1") << "Row 2, cell 1 is not an integer." << "tea-index";
        // The open quote takes in the rest of the file, so only three rows remain. The quote is
        // named and not the low count that it causes.
        QTest::newRow("unclosed quote, too few rows") << QByteArray("h\r\n1\r\nn,\"open\r\nt\r\n" + settings + "\r\nf") << "Row 3, cell 2 opens a quote that is never closed." << "unclosed-quote";
        // An open quote makes the import fail here, while
        // unclosedQuoteWhereTheLayoutHoldsIsAWarning covers the files in which it only gives a
        // warning.
        QTest::newRow("unclosed quote, layout breaks after it") << QByteArray("h\r\n1\r\nn\r\nt\r\n" + settings + "\r\nf,\"12") << "Row 6, cell 2 opens a quote that is never closed." << "unclosed-quote";
        // A quote alone at the end of the file starts no row, so three rows are counted and not
        // four.
        QTest::newRow("lone quote at the end, too few rows") << QByteArray("h\r\n1\r\nn\r\n\"") << "The file needs at least 5 rows but has 3." << "too-few-rows";
        QTest::newRow("a finding before the unclosed quote stays first") << QByteArray("h\r\nx\r\nn\r\nt\r\n\"" + settings + "\r\nf") << "Row 2, cell 1 is not an integer." << "tea-index";
        // clang-format on
    }
    // A good import, an edit and a failed check come first, so that the refused import has
    // something it could damage.
    void findings() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        book.vm.markModified(0, "waterTemp", "88");
        // 88 itself lies within the range; the false is recorded by hand. The last checks can then
        // tell whether the result survived the refused import.
        book.vm.setValidity("waterTemp", 0, false);
        const TeaList teasBefore = book.vm.teas();
        const QByteArray before = book.vm.settingsFileText();
        // Attached after the preparation, so the signals of the edit and of the recorded check are
        // not counted.
        QSignalSpy notified(&book.vm, &CsvVm::changed);

        QCOMPARE(book.import(file, "bad.csv"), message);
        QCOMPARE(book.findingKind, kind);

        // Nothing changed: same lists, same edits, same registry, nobody told.
        QCOMPARE(notified.count(), 0);
        QCOMPARE(book.vm.teas(), teasBefore);
        // Needed beside the comparison above: a successful import empties the old list in place,
        // and both handles would still name that same list.
        QCOMPARE(book.vm.teas()->size(), 3);
        QCOMPARE(book.vm.settingsFileText(), before);
        QCOMPARE(book.vm.pendingValue(0, "waterTemp"), std::optional<QString>("88"));
        QVERIFY(!book.vm.isAllValid());
        QCOMPARE(book.vm.filePath(), book.dir.filePath("in.csv"));
    }

    // The expected string lists the failing cells as row:column, both counted from 1 in the file,
    // in the order in which the search finds them.
    void loadedValuesAreCheckedLikeTypedOnes_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("failing");
        QTest::newRow("all pass") << QByteArray("85,100,300,25,25,25,25,x") << "";
        // The first three columns are tried on either side of their ranges. Times of zero pass,
        // since their sum of 0 does not exceed the soaking time.
        QTest::newRow("ranges") << QByteArray("200,0,31,0,0,0,0,x\r\n79.9,3001,5001,0,0,0,0,x") << "5:1 5:2 5:3 6:1 6:2 6:3";
        // The four times are judged by their sum: 1000 is more than the soaking time of 7, so all
        // four cells fail, including the three that hold 0.
        QTest::newRow("budget fails in all four times") << QByteArray("85,7,300,1000,0,0,0,x") << "5:4 5:5 5:6 5:7";
        // The last three times are plain numbers and still fail. "a" leaves the row without a sum
        // and NaN without a soaking time to hold it against.
        QTest::newRow("texts without a number") << QByteArray("\"\",NaN,1 00,a,1,1,1,x") << "5:1 5:2 5:3 5:4 5:5 5:6 5:7";
        // Quotes, a leading zero and outer spaces do not stop a text from being read as a number
        // here, unlike in the tea index row.
        QTest::newRow("quoted numbers read as numbers") << QByteArray("\"085\",\"100\",\" 300 \",\"25\",25,25,25,\"x\"") << "";
        // The true sum is 1, which exceeds the soaking time of 0. Floating point would round the
        // large values and get 0, which fits, and 64-bit addition would overflow when the 1 is
        // added.
        QTest::newRow("times summed exactly at the 64-bit edges") << QByteArray("85,0,300,9223372036854775807,0,1,-9223372036854775807,x") << "5:2 5:4 5:5 5:6 5:7";
        // Infinity is outside the range of its own column, but 2e300 is still less than it, so the
        // times pass.
        QTest::newRow("infinite soaking time fits any times") << QByteArray("85,Infinity,300,1e300,1e300,0,0,x") << "5:2";
        // clang-format on
    }
    void loadedValuesAreCheckedLikeTypedOnes() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, failing);
        Workbook book;
        QCOMPARE(book.import("h\r\n1\r\nn\r\nt\r\n" + settings + "\r\nf"), QString());
        QStringList found;
        std::optional<CheckedCell> cell;
        // Starts from no cell, which means from the beginning. The search gives nothing when no
        // cell fails, so the loop body does not run for the rows that all pass.
        while ((cell = book.vm.nextFailing(cell, true))) {
            // Four rows come before the settings, so position 0 is row 5. Position 1 with field 2
            // gives "6:3".
            const QString at =
                QStringLiteral("%1:%2").arg(cell->position + 5).arg(int(cell->field) + 1);
            // The search goes round in a circle and does not end by itself, so the first cell seen
            // twice ends the loop.
            if (found.contains(at))
                break;
            found << at;
        }
        QCOMPARE(found.join(u' '), failing);
        // The count is asked for separately and must agree with the number of cells found by
        // walking.
        QCOMPARE(book.vm.failingCount(), qint64(found.size()));
        QCOMPARE(book.vm.isAllValid(), failing.isEmpty());
        // The same rules as typing: a row's results follow an edit of it.
        if (!failing.isEmpty()) {
            // Dereferenced without a check because this branch runs only when a failing cell is
            // expected and the comparison above has confirmed it.
            const CheckedCell first = *book.vm.nextFailing(std::nullopt, true);
            QCOMPARE(book.vm.settingsError(first.position, first.field),
                     std::optional<QString>(ruleOf(first.field)->errorText()));
        }
    }

    // Past the first few thousand values, a value is a stretch of the file and a number cell
    // is read as the reader finds its end: such a cell is checked and written as a looked-up
    // one is, whatever follows its digits.
    void numbersPastTheValueIndexReadAsBefore_data() {
        // The cell is tried in the third settings column, whose range runs from 100 to 5000. The
        // columns give its bytes, the bytes written for it and whether its check fails.
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("fails");
        // clang-format off
        QTest::newRow("canonical") << QByteArray("1234.5") << QByteArray("1234.5") << false;
        QTest::newRow("trailing zero") << QByteArray("1234.50") << QByteArray("1234.5") << false;
        QTest::newRow("leading zero") << QByteArray("01234.5") << QByteArray("1234.5") << false;
        // The sign of zero is lost in writing, and 0 fails because it is below the range.
        QTest::newRow("minus zero") << QByteArray("-0") << QByteArray("0") << true;
        QTest::newRow("below the range") << QByteArray("99.99999") << QByteArray("99.99999") << true;
        QTest::newRow("just above the range") << QByteArray("5000.000001") << QByteArray("5000.000001") << true;
        QTest::newRow("long integer") << QByteArray("123456789012") << QByteArray("123456789012") << true;
        // This still fits a signed 64-bit integer, so all its digits are written back.
        QTest::newRow("19 digits") << QByteArray("1234567890123456789") << QByteArray("1234567890123456789") << true;
        // One digit more no longer fits 64 bits. The value is read as a double, and the written
        // text shows the rounding and gains ".0".
        QTest::newRow("20 digits") << QByteArray("12345678901234567890") << QByteArray("12345678901234567000.0") << true;
        // The nearest double is 1000 exactly, so the far digit disappears. The ".0" stays because
        // the cell was written with a point.
        QTest::newRow("17 digits after the point") << QByteArray("1000.00000000000000001") << QByteArray("1000.0") << false;
        QTest::newRow("exponent") << QByteArray("1.5e3") << QByteArray("1500.0") << false;
        // A lone CR does not end a row. It makes the cell a text, which is written in quotes and
        // fails for want of a number.
        QTest::newRow("lone CR after the digits") << QByteArray("1500\r5") << QByteArray("\"1500\r5\"") << true;
        QTest::newRow("letter after the digits") << QByteArray("1500x") << QByteArray("1500x") << true;
        QTest::newRow("second point") << QByteArray("1500.5.5") << QByteArray("1500.5.5") << true;
        // clang-format on
    }
    void numbersPastTheValueIndexReadAsBefore() {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, written);
        QFETCH(bool, fails);
        // Enough values that differ, in passing rows, for the index to fill and its lookups
        // to stop.
        for (const int fillers : {0, 12000}) {
            // Both rounds expect the same result: with no filler rows the cell is among the first
            // values, and after 12000 rows it lies far behind them.
            QByteArray file = "h\r\n1\r\nn\r\nt\r\n";
            for (int row = 0; row < fillers; ++row) {
                // A fraction of its own for each row: row 0 gives ".100001" and row 11999 gives
                // ".219991". The closing 1 avoids trailing zeros, which would not be canonical.
                const QByteArray distinct = '.' + QByteArray::number(row + 10000) + '1';
                // Row 0 begins "80.100001,1000.100001,2000.100001". The remainders keep the values
                // below 99, 3000 and 5000, so every filler row passes and the failing count below
                // is about the tested cell alone.
                file += QByteArray::number(80 + row % 19) + distinct + ',' +
                        QByteArray::number(1000 + row % 2000) + distinct + ',' +
                        QByteArray::number(2000 + row % 3000) + distinct + ",25,25,25,25,1\r\n";
            }
            const QByteArray tail = ",25,25,25,25,1\r\nf";
            Workbook book;
            QCOMPARE(book.import(file + "85,1000," + cell + tail), QString());
            const QByteArray exported = book.exportBytes();
            // The expected end includes the CRLF of the row before, so the whole last row must
            // match and not only its tail.
            QVERIFY2(exported.endsWith("\r\n85,1000," + written + tail), exported.right(80));
            QCOMPARE(book.vm.failingCount(), qint64(fails ? 1 : 0));
        }
    }

    // In these files all the rows a file needs are there in spite of the open quote. The import
    // therefore succeeds and leaves a warning beside the data.
    void unclosedQuoteWhereTheLayoutHoldsIsAWarning_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QStringList>("footer");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("kind");
        QTest::newRow("open footer") << QByteArray("\"open footer") << QStringList{"open footer"} << "Row 6, cell 1 opens a quote that is never closed; the rest of the file is read as that cell." << "unclosed-quote";
        // The quote after the CRLF begins no seventh row, so the footer stays "f", and nothing of
        // the quote is kept.
        QTest::newRow("lone quote after the last row") << QByteArray("f\r\n\"") << QStringList{"f"} << "A lone quote follows row 6, the last row; it starts no row and is left out." << "lone-quote";
        // clang-format on
    }
    void unclosedQuoteWhereTheLayoutHoldsIsAWarning() {
        QFETCH(QByteArray, end);
        QFETCH(QStringList, footer);
        QFETCH(QString, warning);
        QFETCH(QString, kind);
        const QByteArray file = "h\r\n1\r\nn\r\nt\r\n85,100,300,25,25,25,25,x\r\n" + end;
        // The reader is asked directly because the view model is checked only for the message, not
        // for its kind.
        QCOMPARE(readSettingsFile(file).warningKind, kind);
        Workbook book;
        QCOMPARE(book.import(file), QString());
        QCOMPARE(book.vm.footerRow(), footer);
        // Checked before the next line reads through it, since there may be no warning to read.
        QVERIFY(book.vm.importWarning());
        QCOMPARE(book.vm.importWarning()->en, warning);
        // A clean import must remove the warning of the one before it.
        QCOMPARE(book.import(sampleSettingsText(), "clean.csv"), QString());
        QVERIFY(!book.vm.importWarning());
    }

    void failingCellsAreFoundInFileOrderBothWays() {
        Workbook book;
        QByteArray rows;
        // Two rows far apart get a water temperature of 1, which is below the range. The many
        // passing rows between them must be searched through in both directions.
        for (int i = 0; i < 5000; ++i)
            rows += QByteArray(i == 10 || i == 4321 ? "1" : "85") + ",100,300,25,25,25,25,x\r\n";
        QCOMPARE(book.import("h\r\n1,2\r\nn,m\r\nt\r\n" + rows + "f"), QString());
        // Puts a failing cell in the tea table as well. The file holds teas before settings, so
        // this one must be found first.
        book.vm.editTeaCell(1, TeaField::Index, "x", book.vm.importGeneration());
        const auto at = [](const std::optional<CheckedCell> &cell) {
            if (!cell)
                return QStringLiteral("none");
            return QStringLiteral("%1 %2 %3")
                .arg(cell->table == CheckedCell::Table::Teas ? "tea" : "row")
                .arg(cell->position)
                .arg(int(cell->field));
        };
        auto cell = book.vm.nextFailing(std::nullopt, true);
        QCOMPARE(at(cell), QStringLiteral("tea 1 0"));
        QCOMPARE(at(cell = book.vm.nextFailing(cell, true)), QStringLiteral("row 10 0"));
        QCOMPARE(at(cell = book.vm.nextFailing(cell, true)), QStringLiteral("row 4321 0"));
        // After the last failing cell the search begins again at the first.
        QCOMPARE(at(cell = book.vm.nextFailing(cell, true)), QStringLiteral("tea 1 0"));
        // Going back from the first failing cell leads to the last one.
        QCOMPARE(at(cell = book.vm.nextFailing(cell, false)), QStringLiteral("row 4321 0"));
        // With no cell to start from, a backward search begins at the end of the file.
        QCOMPARE(at(book.vm.nextFailing(std::nullopt, false)), QStringLiteral("row 4321 0"));
        // The starting cell fails itself but is not returned; the search moves on from it.
        QCOMPARE(
            at(cell = book.vm.nextFailing(
                   CheckedCell{CheckedCell::Table::Settings, 10, SettingsField::WaterTemp}, false)),
            QStringLiteral("tea 1 0"));
        QCOMPARE(book.vm.failingCount(), 3);
    }

    void findingsComeInBothLanguages() {
        Workbook book;
        // Done without the import helper, which hands back only the English text.
        book.dialogs.openAnswers.append(
            writeTempFile(book.dir, "bad.csv", fiveRows("h", "x", "n", "t", "f")));
        try {
            book.vm.importCsv();
            QFAIL("the import should have failed");
        } catch (const UserFacingError &error) {
            QCOMPARE(error.message().zh, QString::fromUtf8("第 2 列第 1 格不是整數"));
            QCOMPARE(error.message().en, QStringLiteral("Row 2, cell 1 is not an integer."));
        }
    }

    void unreadableFileNamesPathAndReason() {
        Workbook book;
        // The path is never created, so it is the reading that fails and not the contents.
        const QString missing = book.dir.filePath("gone.csv");
        book.dialogs.openAnswers.append(missing);
        try {
            book.vm.importCsv();
            QFAIL("the import should have failed");
        } catch (const UserFacingError &error) {
            QVERIFY(error.message().en.startsWith("Cannot read the file " + missing + ": "));
            // The reason differs between systems, so the test asks only that some text follows the
            // prefix.
            QVERIFY(error.message().en.size() >
                    QString("Cannot read the file " + missing + ": ").size());
        }
    }

    void cancelledImportChangesNothing() {
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        const TeaList teas = book.vm.teas();
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        // The single queued answer was used by the import above, so the dialog now counts as
        // cancelled.
        QVERIFY(!book.vm.importCsv());
        QCOMPARE(notified.count(), 0);
        QCOMPARE(book.vm.teas(), teas);
    }

    void importStartsAfreshWithNewTeaList() {
        Workbook book;
        TeaNameVm store;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        const TeaList first = book.vm.teas();
        // The store now holds the same list object as the view model. This makes it the outside
        // holder whose view is checked after the second import.
        store.setAllTeas(first);
        book.vm.markModified(1, "waterTemp", "70");
        book.vm.markModifiedTea(0, "name", "x");
        book.vm.setValidity("waterTemp", 1, false);
        QVERIFY(book.vm.hasPendingEdits());

        // The second file has one tea and no settings rows, so an edit or a check result kept for
        // row 1 would refer to a row that no longer exists.
        QCOMPARE(book.import(fiveRows("h", "1", "n", "t", "f"), "second.csv"), QString());
        // The old list object is emptied in place, so a holder of it sees no stale teas.
        QVERIFY(book.vm.teas() != first);
        QVERIFY(first->isEmpty());
        QVERIFY(store.teas()->isEmpty());
        QVERIFY(!book.vm.hasPendingEdits());
        QVERIFY(book.vm.isAllValid());
        // No value at all, which differs from a passing result: the cell itself is gone.
        QCOMPARE(book.vm.validity("waterTemp", 1), std::nullopt);
    }

    void exportAppliesEditsAndClearsThemAfterTheWrite() {
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        book.vm.markModified(0, "waterTemp", "88");
        // The comma in the new text forces quotes in the written row.
        book.vm.markModified(1, "teaSpecies", "a,b");
        book.vm.markModified(1, "notAColumn", "ignored");
        // Outer spaces are removed from an index, so 12 is written.
        book.vm.markModifiedTea(0, "index", " 12 ");
        // Not an integer, so the written row keeps the 9 it had. The edit still counts as settled
        // after the save.
        book.vm.markModifiedTea(1, "index", "abc");
        book.vm.markModifiedTea(2, "name", QString::fromUtf8("紅茶"));
        // There are only three teas, so this edit reaches nothing and the export goes ahead
        // without it.
        book.vm.markModifiedTea(9, "name", "beyond the list");
        QSignalSpy notified(&book.vm, &CsvVm::changed);

        // A cancelled save changes nothing: the rows stay as the file holds them.
        QVERIFY(!book.vm.exportToCsv());
        QVERIFY(book.vm.hasPendingEdits());
        QCOMPARE(book.vm.rows().at(0).waterTemp, QStringLiteral("85"));
        QCOMPARE(notified.count(), 0);

        const QByteArray written = book.exportBytes();
        // Written: the edits are applied, no longer pending, and the workbook names the file.
        QCOMPARE(notified.count(), 1);
        QVERIFY(book.vm.lastChange().kind == WorkbookChange::Kind::Saved);
        QVERIFY(!book.vm.hasPendingEdits());
        QCOMPARE(book.vm.rows().at(0).waterTemp, QStringLiteral("88"));
        QCOMPARE(book.vm.filePath(), book.dir.filePath("out.csv"));
        // Splitting at LF leaves the CR on each row but the last, which is why the expected rows
        // end with it. Entry 0 is the header, so 4 and 5 are the settings rows.
        const QList<QByteArray> lines = written.split('\n');
        QCOMPARE(lines.at(1), QByteArray("12,9,-12\r"));
        QCOMPARE(lines.at(2), QByteArray("烏龍,\"鐵觀音, 特級\",紅茶\r"));
        QCOMPARE(lines.at(4), QByteArray("88,100,300,25,25,25,25,1\r"));
        QCOMPARE(lines.at(5), QByteArray("90.0,70,1000.0,10,20,30,10,\"a,b\"\r"));
    }

    // A number column writes a typed text as it stands (the next import reads its number); the
    // species keeps a text that would read back as another one in quotes.
    void typedTextsAreWrittenAsTheirColumnsWriteThem() {
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        // Number columns keep the typed zeros. In the species column 007 would be read back as 7,
        // so it gets quotes. The 007 typed as a water temperature is out of range and is written
        // all the same: a failing check does not stop an export.
        book.vm.markModified(0, "waterTemp", "090");
        book.vm.markModified(0, "soakingTime", "0100");
        book.vm.markModified(0, "teaSpecies", "007");
        book.vm.markModified(1, "waterTemp", "007");
        QCOMPARE(book.exportBytes().split('\n').mid(4, 2),
                 (QList<QByteArray>{"090,0100,300,25,25,25,25,\"007\"\r",
                                    "007,70,1000.0,10,20,30,10,2\r"}));
    }

    void exportBeforeAnyImportWritesFiveEmptyRows() {
        Workbook book;
        // Five empty rows need only four CRLFs, since none follows the last row.
        QCOMPARE(book.exportBytes(), QByteArray("\r\n\r\n\r\n\r\n"));
    }

    void failedWriteKeepsEditsAndTheOldFile() {
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        book.vm.markModified(0, "waterTemp", "88");
        const QString target = writeTempFile(book.dir, "old.csv", "old content");
        // The folder loses its write permission, not the file. On Unix that prevents creating or
        // renaming files in it while the old file can still be read.
        QFile::setPermissions(book.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(book.dir.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        book.dialogs.saveAnswers.append(target);
        try {
            book.vm.exportToCsv();
            // The permission is given back before QFAIL returns from the test, as the temporary
            // folder could not be emptied without it.
            QFile::setPermissions(book.dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFAIL("the export should have failed");
        } catch (const UserFacingError &error) {
            QVERIFY(error.message().en.startsWith("Cannot write the file " + target + ": "));
        }
        // Also needed when the export failed as expected, so that the temporary folder can be
        // removed at the end.
        QFile::setPermissions(book.dir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readTempFile(target), QByteArray("old content"));
        QCOMPARE(book.vm.pendingValue(0, "waterTemp"), std::optional<QString>("88"));
    }

    void writeIntoMissingFolderFails() {
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        book.vm.markModified(0, "waterTemp", "88");
        const QString target = book.dir.filePath("no/such/folder/out.csv");
        book.dialogs.saveAnswers.append(target);
        // The export must not create the missing folders, and the failure must leave the edit
        // pending.
        QVERIFY(throws<UserFacingError>([&] { book.vm.exportToCsv(); }));
        QVERIFY(book.vm.hasPendingEdits());
        // Once the folder is there, the next export writes the edits.
        QVERIFY(QDir(book.dir.path()).mkpath("no/such/folder"));
        // The first attempt used up its answer, so the path is queued again.
        book.dialogs.saveAnswers.append(target);
        QVERIFY(book.vm.exportToCsv());
        QVERIFY(readTempFile(target).contains("88,100,300"));
    }

    void validityRegistryHoldsOneResultPerCell() {
        Workbook book;
        // A workbook without cells counts as valid.
        QVERIFY(book.vm.isAllValid());
        // Only cells that exist hold results.
        book.vm.setValidity("restTime1", 0, false);
        QVERIFY(book.vm.isAllValid());
        QCOMPARE(book.import(sampleSettingsText()), QString());
        // The sample has two settings rows and three teas, so positions 2 and 3 lie just past the
        // end. A column that is not checked is ignored in the same way.
        book.vm.setValidity("restTime1", 2, false);
        book.vm.setValidity("index", 3, false);
        book.vm.setValidity("notChecked", 0, false);
        QVERIFY(book.vm.isAllValid());
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        book.vm.setValidity("restTime1", 0, false);
        // Row 1 passed when it was read: nothing changes, nobody is told.
        book.vm.setValidity("restTime1", 1, true);
        QCOMPARE(notified.count(), 1);
        QVERIFY(!book.vm.isAllValid());
        QCOMPARE(book.vm.validity("restTime1", 0), std::optional<bool>(false));
        QCOMPARE(book.vm.validity("restTime1", 1), std::optional<bool>(true));
        // The same failure is recorded twice and then passed once. The workbook is valid again
        // only because a cell keeps its latest result; a running count of failures would still
        // stand at one.
        book.vm.setValidity("restTime1", 0, false);
        book.vm.setValidity("restTime1", 0, true);
        QVERIFY(book.vm.isAllValid());
    }

    // An edit carries the import generation it was made under. These rows give one that is out of
    // date, and positions past the end or before the start.
    void editsOfAnotherImportOrOfNoCellRecordNothing_data() {
        // clang-format off
        QTest::addColumn<int>("generationsBack");
        QTest::addColumn<int>("position");
        QTest::newRow("earlier import") << 1 << 0;
        // Position 3 is past the end of both tables, as there are two settings rows and three
        // teas.
        QTest::newRow("beyond the rows and teas") << 0 << 3;
        QTest::newRow("negative position") << 0 << -1;
        // clang-format on
    }
    void editsOfAnotherImportOrOfNoCellRecordNothing() {
        QFETCH(int, generationsBack);
        QFETCH(int, position);
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        const quint64 generation = book.vm.importGeneration() - quint64(generationsBack);
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        // The soaking time is edited as well because the four times of a row are judged against
        // it, so a wrongly accepted edit could also change their results.
        book.vm.editSettingsCell(position, SettingsField::WaterTemp, "1", generation);
        book.vm.editSettingsCell(position, SettingsField::SoakingTime, "1", generation);
        QVERIFY(!book.vm.editTeaCell(position, TeaField::Index, "x", generation));
        QVERIFY(!book.vm.editTeaCell(position, TeaField::Name, "x", generation));
        QCOMPARE(notified.count(), 0);
        QVERIFY(!book.vm.hasPendingEdits());
        QVERIFY(book.vm.isAllValid());
        // With no edit recorded, the text an export would write equals the text of the settings
        // file.
        QCOMPARE(book.vm.exportText(), book.vm.settingsFileText());
    }

    void teaCommitsCompareWithWhatTheTeaHoldsNow() {
        Workbook book;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        const quint64 generation = book.vm.importGeneration();
        QSignalSpy notified(&book.vm, &CsvVm::changed);
        QVERIFY(book.vm.editTeaCell(0, TeaField::Name, "B", generation));
        // Compared with the pending "B" and not with the name in the file, so the second commit
        // changes nothing and gives no signal.
        QVERIFY(!book.vm.editTeaCell(0, TeaField::Name, "B", generation));
        QCOMPARE(notified.count(), 1);
        QCOMPARE(book.vm.teaText(0, TeaField::Name), QStringLiteral("B"));
        // The export text already includes pending edits, though nothing has been saved. The name
        // of the first tea opens row 3, hence the CRLF before it.
        QVERIFY(book.vm.exportText().contains("\r\nB,"));
        // Typing back the name from the file removes the edit instead of recording one with the
        // same value.
        QVERIFY(book.vm.editTeaCell(0, TeaField::Name, QString::fromUtf8("烏龍"), generation));
        QVERIFY(!book.vm.hasPendingEdits());

        // A failing value is still taken as an edit, with its error beside it. Returning to 9
        // clears both.
        QVERIFY(book.vm.editTeaCell(1, TeaField::Index, "3.5", generation));
        QCOMPARE(book.vm.validity("index", 1), std::optional<bool>(false));
        QCOMPARE(book.vm.teaError(1, TeaField::Index)->en,
                 QStringLiteral("Must be a whole number"));
        QVERIFY(!book.vm.isAllValid());
        QVERIFY(book.vm.editTeaCell(1, TeaField::Index, "9", generation));
        QVERIFY(book.vm.isAllValid());
        QVERIFY(!book.vm.hasPendingEdits());
        QVERIFY(book.vm.lastChange().kind == WorkbookChange::Kind::Edited);
        // The last change names only the cell of the latest edit and does not collect the earlier
        // ones.
        QCOMPARE(book.vm.lastChange().teaCells, (QList<TeaCellRef>{{1, TeaField::Index}}));
    }

    void sharedTeaListTakesRenamesAtOnce() {
        Workbook book;
        TeaNameVm store;
        QCOMPARE(book.import(sampleSettingsText()), QString());
        QSignalSpy notified(&store, &TeaNameVm::changed);
        store.setAllTeas(book.vm.teas());
        QCOMPARE(store.teas(), book.vm.teas());
        // The first argument is a position in the list and not a tea index: position 0 holds the
        // tea with index 5. The new name shows in the workbook at once because both use one list.
        store.updateTeaName(0, QString::fromUtf8("白茶"));
        QCOMPARE(book.vm.teas()->at(0), (TeaModel{5, QString::fromUtf8("白茶")}));
        store.updateTeaName(42, "nowhere");
        // The three calls on the store give three signals in total, although position 42 holds no
        // tea.
        QCOMPARE(notified.count(), 3);
    }
};

// Runs the tests with a core application and no window system. The include after it is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
