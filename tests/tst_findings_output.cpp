/*
 * Checks what the findings formatters write for text, JSON, SARIF and GitHub annotations. Small
 * builders make findings and files, and print() passes them to one formatter whose output and
 * error streams are files in a temporary folder, then returns both as strings. The tests compare
 * those strings whole, parse them as JSON, or hand the SARIF log to a schema validator in a Python
 * child process. A formatter gets one file() call per checked file and then finish(), which has to
 * come before a JSON or SARIF document is parsed. The tests share constants and builders but no
 * changing state.
 */
#include "cli/findings_output.h"
#include "support/fixture_files.h"
#include "support/temp_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

// QTest::addColumn and QFETCH look up a column's type by its meta-type, so the types used in the
// tables are declared here. The macro specialises a Qt template and has to stand at global scope.
Q_DECLARE_METATYPE(FileFindings)
Q_DECLARE_METATYPE(TranslateEnum)
Q_DECLARE_METATYPE(FindingsFormat)

namespace {

constexpr Finding::Severity error = Finding::Severity::Error;
constexpr Finding::Severity warning = Finding::Severity::Warning;
// Inside finding() and unreadable() a parameter named en hides this constant and means a message
// text.
constexpr TranslateEnum en = TranslateEnum::en;
constexpr TranslateEnum zh = TranslateEnum::zh;

// A finding at LINE:COLUMN (none where line is 0), its message in both languages.
Finding finding(const char *kind, Finding::Severity severity, qint64 line, qint64 column,
                const QString &en, const QString &zh = QStringLiteral("訊息")) {
    Finding finding;
    finding.kind = QString::fromUtf8(kind);
    finding.severity = severity;
    finding.line = line;
    finding.column = column;
    finding.offset = line > 0 ? line * 10 + column - 1 : -1;
    // LocalizedText is filled Chinese first, while the parameters come English first so that zh
    // can have a default. Swapping the two would still compile.
    finding.message = LocalizedText{zh, en};
    return finding;
}

// A file that was read: trouble keeps its default. The findings stay in the order given, which is
// the order the expected outputs have them in.
FileFindings inFile(const QString &path, std::vector<Finding> findings) {
    FileFindings file;
    file.path = path;
    file.findings = std::move(findings);
    return file;
}

// A file that could not be read: it has a trouble and no findings.
FileFindings unreadable(const QString &path, const QString &en) {
    FileFindings file;
    file.path = path;
    file.trouble = LocalizedText{QStringLiteral("無法讀取"), en};
    return file;
}

// A value of row 5 that fails, with every field a finding has.
Finding hotWater() {
    Finding hot =
        finding("water-temperature", error, 6, 1,
                QStringLiteral("Row 5, cell 1 (Water temperature): too hot (is \"120\")."),
                QStringLiteral("第 5 列第 1 格（注水溫度）：太燙（現為「120」）"));
    hot.row = 5;
    hot.cell = 1;
    // Takes the place of the 60 that finding() worked out, so a 57 in the output was carried over
    // and not derived from line and column.
    hot.offset = 57;
    hot.fieldName = LocalizedText{QStringLiteral("注水溫度"), QStringLiteral("Water temperature")};
    hot.value = QStringLiteral("120");
    return hot;
}

// An output stream in a file of a temporary folder, read back as the formatter left it.
class Capture {
public:
    // Binary mode keeps a line feed as one byte on every platform, as the expected strings have
    // it. The folder must outlive the Capture, because text() opens the path again.
    explicit Capture(const QTemporaryDir &dir, const QString &name)
        : _path(dir.filePath(name)), _file(std::fopen(QFile::encodeName(_path).constData(), "wb")) {
        if (!_file)
            qFatal("cannot open %s", qPrintable(_path));
    }
    // A copy would close the same stream twice.
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    ~Capture() { std::fclose(_file); }

    FILE *file() const { return _file; }
    // What has reached the file, without flushing: the formatter is to have written it.
    QString text() const { return QString::fromUtf8(readTempFile(_path)); }

private:
    // Declared before _file, whose initialiser reads it.
    QString _path;
    FILE *_file;
};

struct Printed {
    QString out;
    QString err;
};

// Runs one formatter over the files in order. An empty list still reaches finish(), which is how
// the tests get a document without files.
Printed print(FindingsFormat format, const std::vector<FileFindings> &files,
              TranslateEnum language = en) {
    // Destruction runs backwards from here: the formatter goes first, then the streams close, then
    // the folder is removed with its files.
    const QTemporaryDir dir;
    const Capture out(dir, QStringLiteral("out"));
    const Capture err(dir, QStringLiteral("err"));
    const auto formatter = makeFindingsFormatter(format, out.file(), err.file(), language);
    for (const FileFindings &file : files)
        formatter->file(file);
    formatter->finish();
    return Printed{out.text(), err.text()};
}

// Returns the first run of the log in English. Output that is not valid JSON gives an empty object
// and no error, so a caller sees it as failed comparisons on missing keys.
QJsonObject sarifRun(const std::vector<FileFindings> &files) {
    const QJsonDocument log =
        QJsonDocument::fromJson(print(FindingsFormat::Sarif, files).out.toUtf8());
    return log[QStringLiteral("runs")][0].toObject();
}

// Validates a JSON document against a draft-04 schema; exit 3 when the module is missing.
const char *const validateScript = R"(
import json, sys
try:
    import jsonschema
except ImportError:
    sys.exit(3)
with open(sys.argv[1], encoding="utf-8") as schema_file:
    schema = json.load(schema_file)
document = json.loads(sys.stdin.buffer.read().decode("utf-8"))
validator = jsonschema.Draft4Validator(schema, format_checker=jsonschema.FormatChecker())
errors = ["/".join(map(str, e.absolute_path)) + ": " + e.message
          for e in validator.iter_errors(document)]
print("\n".join(errors))
sys.exit(1 if errors else 0)
)";

} // namespace

// Qt Test pairs a test slot with its _data slot by name alone, so the two have to be renamed
// together.
class TestFindingsOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatsByName() {
        QCOMPARE(findingsFormatNamed("text"), FindingsFormat::Text);
        QCOMPARE(findingsFormatNamed("json"), FindingsFormat::Json);
        QCOMPARE(findingsFormatNamed("sarif"), FindingsFormat::Sarif);
        QCOMPARE(findingsFormatNamed("github"), FindingsFormat::Github);
        // The match minds the case, and a name that is not known gives no format in place of a
        // default one.
        QCOMPARE(findingsFormatNamed("JSON"), std::nullopt);
        QCOMPARE(findingsFormatNamed(""), std::nullopt);
    }

    // A row holds one file and what both formats make of it. textErrors is for the text format;
    // the GitHub run must leave the error stream empty in every row.
    void textAndGithub_data() {
        QTest::addColumn<FileFindings>("file");
        QTest::addColumn<TranslateEnum>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("textErrors");
        QTest::addColumn<QString>("github");
        // clang-format off
        QTest::newRow("error with a place") << inFile("teas.csv", {finding("water-temperature", error, 6, 1, "Row 5, cell 1: too hot, 120")}) << en << "teas.csv:6:1: Row 5, cell 1: too hot, 120\n" << "" << "::error file=teas.csv,line=6,col=1::Row 5, cell 1: too hot, 120\n";
        // Text has no word for an error but puts one after the place of a warning. The GitHub
        // format names both in the command.
        QTest::newRow("warning after an error") << inFile("teas.csv", {finding("total-water", error, 7, 3, "Too little"), finding("lone-quote", warning, 9, 1, "A lone quote follows row 9")}) << en << "teas.csv:7:3: Too little\nteas.csv:9:1: warning: A lone quote follows row 9\n" << "" << "::error file=teas.csv,line=7,col=3::Too little\n::warning file=teas.csv,line=9,col=1::A lone quote follows row 9\n";
        // The language changes the message and the word for a warning, but not the ::warning
        // command, which is syntax.
        QTest::newRow("warning in Chinese") << inFile("teas.csv", {finding("lone-quote", warning, 9, 1, "A lone quote", "最後一列之後只有一個引號")}) << zh << "teas.csv:9:1: 警告: 最後一列之後只有一個引號\n" << "" << "::warning file=teas.csv,line=9,col=1::最後一列之後只有一個引號\n";
        QTest::newRow("layout finding with no line") << inFile("short.csv", {finding("too-few-rows", error, 0, 0, "The file needs at least 5 rows but has 3.")}) << en << "short.csv: The file needs at least 5 rows but has 3.\n" << "" << "::error file=short.csv::The file needs at least 5 rows but has 3.\n";
        // The value holds a line break and then what looks like a finding of another file. Text
        // spells the break as \r\n in letters and GitHub as %0D%0A, so one finding stays one line.
        QTest::newRow("value faking another finding") << inFile("teas.csv", {finding("soaking-time", error, 7, 2, "Row 6, cell 2 is \"9\r\nother.csv:9:9: fine\"")}) << en << "teas.csv:7:2: Row 6, cell 2 is \"9\\r\\nother.csv:9:9: fine\"\n" << "" << "::error file=teas.csv,line=7,col=2::Row 6, cell 2 is \"9%0D%0Aother.csv:9:9: fine\"\n";
        QTest::newRow("other control characters") << inFile("teas.csv", {finding("soaking-time", error, 7, 2, "is \"a\tb\x1b[0m \\n \\b\u2028\u0085\x7f 100%\"")}) << en << "teas.csv:7:2: is \"a\\tb\\x1B[0m \\\\n \\b\\u{2028}\\u{0085}\\x7F 100%\"\n" << "" << "::error file=teas.csv,line=7,col=2::is \"a\\tb\\x1B[0m \\\\n \\b\\u{2028}\\u{0085}\\x7F 100%25\"\n";
        // Comma and colon are separators among an annotation's properties, so the path has them as
        // %2C and %3A. The message after the second :: keeps its own, as the first row shows.
        QTest::newRow("path with a comma and a colon") << inFile("my teas/a,b:c.csv", {finding("water-temperature", error, 6, 1, "Too hot")}) << en << "my teas/a,b:c.csv:6:1: Too hot\n" << "" << "::error file=my teas/a%2Cb%3Ac.csv,line=6,col=1::Too hot\n";
        // A percent sign in the path becomes %25, so a literal %0A in a name cannot be mistaken
        // for an escaped break.
        QTest::newRow("path with a line break") << inFile("a\nb%.csv", {finding("not-utf8", error, 0, 0, "Not UTF-8")}) << en << "a\\nb%.csv: Not UTF-8\n" << "" << "::error file=a%0Ab%25.csv::Not UTF-8\n";
        // In text the trouble goes to the error stream as it stands, with no path put before it.
        // In the GitHub format it is an annotation on the output, with the file but no line.
        QTest::newRow("file with trouble") << unreadable("gone.csv", "Cannot read gone.csv: no such file") << en << "" << "Cannot read gone.csv: no such file\n" << "::error file=gone.csv::Cannot read gone.csv: no such file\n";
        // clang-format on
    }
    void textAndGithub() {
        QFETCH(FileFindings, file);
        QFETCH(TranslateEnum, language);
        QFETCH(QString, text);
        QFETCH(QString, textErrors);
        QFETCH(QString, github);
        const Printed printed = print(FindingsFormat::Text, {file}, language);
        QCOMPARE(printed.out, text);
        QCOMPARE(printed.err, textErrors);
        const Printed annotated = print(FindingsFormat::Github, {file}, language);
        QCOMPARE(annotated.out, github);
        QCOMPARE(annotated.err, QString());
    }

    void eachFileIsWrittenAsItComes_data() {
        QTest::addColumn<FindingsFormat>("format");
        // clang-format off
        QTest::newRow("text") << FindingsFormat::Text;
        // JSON and SARIF are single documents, yet the part for one file has to be out before the
        // next file comes.
        QTest::newRow("json") << FindingsFormat::Json;
        QTest::newRow("sarif") << FindingsFormat::Sarif;
        QTest::newRow("github") << FindingsFormat::Github;
        // clang-format on
    }
    // Works on the stream directly, because print() reads after finish(), when a formatter that
    // held everything back would look the same.
    void eachFileIsWrittenAsItComes() {
        QFETCH(FindingsFormat, format);
        const QTemporaryDir dir;
        const Capture out(dir, QStringLiteral("out"));
        const auto formatter = makeFindingsFormatter(format, out.file(), stderr, en);
        formatter->file(inFile("first.csv", {finding("tea-index", error, 2, 1, "First finding")}));
        // The stream is open and finish() has not run, so file() itself must have written and
        // flushed the text.
        QVERIFY(out.text().contains("First finding"));
        formatter->file(inFile("second.csv", {finding("tea-index", error, 2, 1, "Second one")}));
        QVERIFY(out.text().contains("Second one"));
        formatter->finish();
    }

    void jsonHoldsEveryField() {
        const std::vector<FileFindings> files = {
            inFile("teas.csv", {hotWater(), finding("too-few-rows", error, 0, 0, "Few rows")}),
            unreadable("gone.csv", "Cannot read gone.csv")};
        QJsonParseError parseError{};
        const QJsonDocument document =
            QJsonDocument::fromJson(print(FindingsFormat::Json, files).out.toUtf8(), &parseError);
        // Checked first, since a parse error leaves an empty document in which the later checks
        // would fail without saying why.
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        QCOMPARE(document["version"], 1);
        const QJsonArray jsonFiles = document["files"].toArray();
        QCOMPARE(jsonFiles.size(), 2);

        const QJsonObject teas = jsonFiles[0].toObject();
        QCOMPARE(teas["path"], "teas.csv");
        // The key is left out, not null, for a file that was read.
        QVERIFY(!teas.contains("trouble"));
        const QJsonArray findings = teas["findings"].toArray();
        QCOMPARE(findings.size(), 2);
        const QJsonObject hot = findings[0].toObject();
        QCOMPARE(hot["kind"], "water-temperature");
        QCOMPARE(hot["severity"], "error");
        QCOMPARE(hot["row"], 5);
        QCOMPARE(hot["cell"], 1);
        QCOMPARE(hot["line"], 6);
        QCOMPARE(hot["column"], 1);
        QCOMPARE(hot["offset"], 57);
        QCOMPARE(hot["field"]["en"], "Water temperature");
        QCOMPARE(hot["field"]["zh"], QStringLiteral("注水溫度"));
        QCOMPARE(hot["value"], "120");
        QCOMPARE(hot["message"]["en"], hotWater().message.en);
        QCOMPARE(hot["message"]["zh"], hotWater().message.zh);
        // kind, severity, row, cell, line, column, offset, field, value and message make ten, so a
        // key added to the output fails here until it is named above.
        QCOMPARE(hot.size(), 10);
        // A finding of the whole file names no field and has no place: each is null.
        QVERIFY(!findings[1].toObject().contains("field"));
        // isNull() is false for a missing key, so this also shows that the keys are present.
        for (const char *place : {"row", "cell", "line", "column", "offset"})
            QVERIFY2(findings[1][QLatin1String(place)].isNull(), place);

        const QJsonObject gone = jsonFiles[1].toObject();
        QCOMPARE(gone["trouble"]["en"], "Cannot read gone.csv");
        QCOMPARE(gone["trouble"]["zh"], QStringLiteral("無法讀取"));
        QCOMPARE(gone["findings"].toArray().size(), 0);

        // No file at all is still one document.
        const QJsonDocument empty =
            QJsonDocument::fromJson(print(FindingsFormat::Json, {}).out.toUtf8());
        QCOMPARE(empty["files"].toArray().size(), 0);
    }

    // The files are chosen for their shapes: findings with and without a place, a path that needs
    // escaping, a path that comes twice, a kind that is not among the rules, and a trouble.
    void sarifMeetsItsSchema() {
        const std::vector<FileFindings> files = {
            inFile("teas.csv", {hotWater(), finding("lone-quote", warning, 9, 1, "Lone quote")}),
            inFile("my teas/a,b:c.csv", {finding("too-few-rows", error, 0, 0, "Few rows")}),
            inFile("teas.csv", {finding("no-such-rule", error, 0, 0, "Some other check")}),
            unreadable("gone.csv", "Cannot read gone.csv")};
        const QString log = print(FindingsFormat::Sarif, files).out;

        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed, so the SARIF log is not held to its schema");
        QProcess validator;
        // The script itself is the argument of -c, so the schema's path is its sys.argv[1] and
        // standard input is free for the log.
        validator.start(
            python, {"-c", validateScript, fixturePath(QStringLiteral("sarif-2.1.0-schema.json"))});
        QVERIFY(validator.waitForStarted());
        validator.write(log.toUtf8());
        // The script reads its input to the end and would wait on without this.
        validator.closeWriteChannel();
        QVERIFY(validator.waitForFinished(60000));
        if (validator.exitCode() == 3)
            QSKIP("python3 has no jsonschema module (Debian: python3-jsonschema), so the SARIF "
                  "log is not held to its schema");
        // Exit code 1 means schema errors, listed on standard output, or an uncaught Python
        // exception, traced on standard error; hence both are shown.
        QVERIFY2(validator.exitCode() == 0,
                 qPrintable(validator.readAllStandardOutput() + validator.readAllStandardError()));
    }

    // Checks what a schema cannot tell: that an index points at the right rule, that severity and
    // place carry over, and how a trouble is reported.
    void sarifResults() {
        const QJsonObject run = sarifRun(
            {inFile("teas.csv", {hotWater(), finding("lone-quote", warning, 9, 1, "Lone quote")}),
             inFile("short.csv", {finding("too-few-rows", error, 0, 0, "Few rows")})});
        const QJsonArray rules = run["tool"]["driver"]["rules"].toArray();
        // The tool lists its whole set of rules, not just those that have a result.
        QCOMPARE(rules.size(), qsizetype(findingRules().size()));
        QCOMPARE(run["columnKind"], "unicodeCodePoints");
        const QJsonArray results = run["results"].toArray();
        QCOMPARE(results.size(), 3);
        // By the iterator's own value type: clang-tidy flags a conversion to QJsonValue, clazy a
        // QJsonValue copied.
        for (const auto item : results) {
            const QJsonObject result = item.toObject();
            // ruleIndex is a position in the rules array. A missing one would read as 0, the
            // water-temperature rule, and the other two results would not match it.
            QCOMPARE(rules[result["ruleIndex"].toInt()]["id"], result["ruleId"]);
        }

        const QJsonObject hot = results[0].toObject();
        QCOMPARE(hot["level"], "error");
        QCOMPARE(hot["message"]["text"], hotWater().message.en);
        const QJsonValue place = hot["locations"][0]["physicalLocation"];
        QCOMPARE(place["artifactLocation"]["uri"], "teas.csv");
        // The region is compared whole, so a key too many fails as well as a wrong number.
        QCOMPARE(place["region"].toObject(),
                 QJsonObject({{"startLine", 6}, {"startColumn", 1}, {"byteOffset", 57}}));
        QCOMPARE(results[1]["level"], "warning");
        QVERIFY(!results[2]["locations"][0]["physicalLocation"].toObject().contains("region"));
        QCOMPARE(run["invocations"][0]["executionSuccessful"], true);
        QVERIFY(!hot.contains("baselineState"));
        // Against a baseline every result is what the change added.
        FileFindings added = inFile("teas.csv", {hotWater()});
        added.againstBaseline = true;
        QCOMPARE(sarifRun({added})["results"][0]["baselineState"], "new");

        const QJsonObject troubled = sarifRun({unreadable("gone.csv", "Cannot read gone.csv")});
        const QJsonValue invocation = troubled["invocations"][0];
        // A file that could not be read makes the invocation unsuccessful, and its trouble is
        // looked for among the invocation's notifications.
        QCOMPARE(invocation["executionSuccessful"], false);
        const QJsonValue notification = invocation["toolExecutionNotifications"][0];
        QCOMPARE(notification["message"]["text"], "Cannot read gone.csv");
        QCOMPARE(notification["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
                 "gone.csv");
    }

    void sarifUri_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("uri");
        // clang-format off
        QTest::newRow("relative") << "teas/a.csv" << "teas/a.csv";
        QTest::newRow("space, comma, colon") << "my teas/a,b:c.csv" << "my%20teas/a,b:c.csv";
        // Without ./ the part before the colon would read as a URI scheme. In the row above the
        // colon is in the second segment and needs no such help.
        QTest::newRow("colon in the first segment") << "a:b.csv" << "./a:b.csv";
        // The percent sign is escaped too, or it would look like the start of an escape; # and ?
        // would begin a fragment and a query.
        QTest::newRow("delimiters") << "100%[1]#?.csv" << "100%25%5B1%5D%23%3F.csv";
        // The escapes are of UTF-8 bytes, three for each of these characters: 茶 is %E8%8C%B6.
        QTest::newRow("not ASCII") << QStringLiteral("烏龍/茶.csv") << "%E7%83%8F%E9%BE%8D/%E8%8C%B6.csv";
        // A file URI with an empty host, hence the three slashes.
        QTest::newRow("absolute") << "/teas/tea 1.csv" << "file:///teas/tea%201.csv";
        // clang-format on
    }
    void sarifUri() {
        QFETCH(QString, path);
        QFETCH(QString, uri);
        const QJsonObject run = sarifRun({inFile(path, {finding("not-utf8", error, 0, 0, "x")})});
        QCOMPARE(run["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
                 uri);
    }

    void everyRuleIsDescribed() {
        // Compared whole and in order with findingRules(), so adding, dropping or moving a rule
        // means a change here too.
        const QStringList ids = {"water-temperature",
                                 "soaking-time",
                                 "total-water",
                                 "time-budget",
                                 "tea-index",
                                 "not-utf8",
                                 "too-few-rows",
                                 "number-in-text-row",
                                 "tea-name-missing",
                                 "number-in-tea-name",
                                 "settings-row-too-short",
                                 "merge-conflict",
                                 "unclosed-quote",
                                 "lone-quote"};
        QStringList listed;
        for (const FindingRule &rule : findingRules()) {
            listed << rule.id;
            // Equal texts in both languages are taken for one left untranslated. The failure names
            // the rule.
            for (const LocalizedText &text : {rule.description, rule.help})
                QVERIFY2(!text.en.isEmpty() && !text.zh.isEmpty() && text.en != text.zh, rule.id);
        }
        QCOMPARE(listed, ids);
        // SARIF readers show a rule's full text and its help beside a result.
        const QJsonObject run = sarifRun(std::vector<FileFindings>{});
        const QJsonArray rules = run["tool"]["driver"]["rules"].toArray();
        for (const auto item : rules) {
            const QJsonObject rule = item.toObject();
            QVERIFY(!rule["fullDescription"]["text"].toString().isEmpty());
            QVERIFY(!rule["help"]["text"].toString().isEmpty());
        }
    }
};

// No widgets are used, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestFindingsOutput)
#include "tst_findings_output.moc"
