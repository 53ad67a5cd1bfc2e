#include "cli/commands.h"
#include "cli/escaped_text.h"
#include "cli/file_findings.h"
#include "cli/findings_output.h"

namespace {

// The tea rows and the title row, as the file counts its rows from 1.
constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;
constexpr int titleRow = 4;

// Prints one cell a line, so that a line-based diff of two files' lines is a diff of cells.
class CellLines {
public:
    CellLines(FILE *out, TranslateEnum language) : _out(out), _language(language) {}

    void textRow(int row, const TextRow &cells) {
        for (qsizetype cell = 0; cell < cells.size(); ++cell)
            line(TranslateExtension::showTextCell(row, int(cell) + 1), cells.at(cell));
    }
    // Lines come out in file order. Each tea holds its index and its name together, so the teas
    // are walked twice to keep the whole index row ahead of the name row.
    void settingsFile(const SettingsFile &file) {
        textRow(1, file.headerRow);
        for (qsizetype tea = 0; tea < file.teas.size(); ++tea) {
            line(TranslateExtension::showTeaCell(teaIndexRow, int(tea) + 1,
                                                 TranslateExtension::indexTitle()),
                 QString::number(file.teas.at(tea).index));
        }
        for (qsizetype tea = 0; tea < file.teas.size(); ++tea) {
            line(TranslateExtension::showTeaCell(teaNameRow, int(tea) + 1,
                                                 TranslateExtension::nameTitle()),
                 file.teas.at(tea).name);
        }
        textRow(titleRow, file.titleRow);
        for (qsizetype row = 0; row < file.rows.size(); ++row) {
            for (const SettingsFieldInfo &info : settingsFields()) {
                line(TranslateExtension::showSettingsCell(
                         int(row) + firstSettingsRow, TranslateExtension::columnTitle(info.title)),
                     file.rows.text(row, info.field));
            }
        }
        // The footer is numbered right after the last settings row: with 3 settings rows it is
        // firstSettingsRow + 3, with none it is firstSettingsRow itself.
        textRow(int(file.rows.size()) + firstSettingsRow, file.footerRow);
    }

private:
    void line(const LocalizedText &where, const QString &text) {
        printLine(_out, where.in(_language) + QStringLiteral(" \u00b7 ") + escapedText(text));
    }

    FILE *_out;
    TranslateEnum _language;
};

} // namespace

int runShow(const QStringList &arguments, CommandStreams streams) {
    CommandOptions options(arguments, QStringLiteral("show"), TranslateExtension::showSynopsis(),
                           TranslateExtension::showDescription());
    const QCommandLineOption fromSpreadsheet = fromSpreadsheetOption(options.language());
    options.add(fromSpreadsheet);
    int status = ExitStatus::pass;
    if (!options.parse(streams, status))
        return status;
    const QStringList files = options.parser().positionalArguments();
    if (files.size() != 1)
        return options.usageError(streams,
                                  TranslateExtension::wrongArgumentCount(QStringLiteral("show")));
    const TranslateEnum language = options.language();
    QByteArray bytes;
    std::optional<SettingsFile> file;
    const FileFindings findings =
        checkSettingsFile(files.first(), &file, &bytes,
                          options.parser().isSet(fromSpreadsheet) ? FileReading::FromSpreadsheet
                                                                  : FileReading::Strict);
    if (findings.trouble) {
        printLine(streams.err, findings.trouble->in(language));
        return ExitStatus::trouble;
    }
    if (const auto note = spreadsheetNote(findings, language))
        printLine(streams.err, *note);
    if (file) {
        CellLines(streams.out, language).settingsFile(*file);
        return ExitStatus::pass;
    }
    // A textconv that fails stops git's diff and log: a file that breaks the layout is shown as
    // its finding and its lines as they stand. The finding names no path: git hands a textconv
    // temporary files, whose names would show as changed lines.
    for (const Finding &finding : findings.findings) {
        const QString warning =
            finding.severity == Finding::Severity::Warning
                ? TranslateExtension::warningLabel().in(language) + QStringLiteral(": ")
                : QString();
        printLine(streams.out, warning + escapedText(finding.message.in(language)));
    }
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString text : lines) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        printLine(streams.out, escapedText(text));
    }
    return ExitStatus::pass;
}
