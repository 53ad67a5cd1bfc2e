#include "cli/commands.h"
#include "cli/diff_output.h"
#include "cli/file_findings.h"
#include "cli/findings_output.h"
#include "cli/line_diff.h"
#include "i18n/user_facing_error.h"
#include "merge/settings_diff.h"
#include "platform/text_file.h"

#include <memory>
#include <optional>

namespace {

// git's arguments to a diff driver: the path, then name, hash and mode of each side; for a
// rename or a copy two more, the new path and the header lines git shows for it.
constexpr int gitArgumentCount = 7;
constexpr int gitRenameArgumentCount = 9;
constexpr int gitOldFile = 1;
constexpr int gitNewFile = 4;
constexpr int gitNewPath = 7;
constexpr int gitHeader = 8;

struct Side {
    QString name;
    // Its name in what is printed: git's path of it rather than git's temporary file.
    QString shown;
    QByteArray bytes;
    SettingsFile file;
    // What kept it from being read, or the finding where it breaks the layout.
    std::optional<FileFindings> findings;
};

// Git names a side that does not exist (a file added or deleted) /dev/null: an empty file,
// with no rows at all, stands for it.
bool isMissingSide(const QString &path, bool forGit) {
    return forGit && path == QLatin1String("/dev/null");
}

enum class Reading { Read, Unreadable, BreaksLayout };

// Reads both sides at once; where one cannot be read or breaks the layout, its findings say why.
// Read as a spreadsheet wrote them, what that mended is noted on the error stream.
Reading readSides(Side &oldSide, Side &newSide, bool forGit, FileReading reading,
                  CommandStreams streams, TranslateEnum language) {
    bool unreadable = false;
    for (Side *side : {&oldSide, &newSide}) {
        if (isMissingSide(side->name, forGit))
            continue;
        // Read as the other commands read, never through a mapping: a file that another
        // program cuts short while it is read would end the program with SIGBUS.
        try {
            side->bytes = readInput(side->name);
        } catch (const UserFacingError &error) {
            FileFindings findings;
            findings.path = side->shown;
            findings.trouble = error.message();
            side->findings = std::move(findings);
            unreadable = true;
        }
    }
    if (unreadable)
        return Reading::Unreadable;
    const bool oldMissing = isMissingSide(oldSide.name, forGit);
    const bool newMissing = isMissingSide(newSide.name, forGit);
    // Files a spreadsheet wrote are compared as the text it meant, which an exact diff shows.
    if (reading == FileReading::FromSpreadsheet) {
        for (Side *side : {&oldSide, &newSide}) {
            if (isMissingSide(side->name, forGit))
                continue;
            SpreadsheetText text = inDialectForm(side->bytes);
            FileFindings mended;
            mended.path = side->shown;
            mended.mended = text.shapes;
            if (const auto note = spreadsheetNote(mended, language))
                printLine(streams.err, *note);
            side->bytes = std::move(text.bytes);
        }
    }
    try {
        if (!oldMissing && !newMissing) {
            auto files = readSettingsFilesAtOnce(oldSide.bytes, newSide.bytes);
            oldSide.file = std::move(files.first);
            newSide.file = std::move(files.second);
        } else if (!oldMissing) {
            oldSide.file = readSettingsFile(oldSide.bytes);
        } else if (!newMissing) {
            newSide.file = readSettingsFile(newSide.bytes);
        }
        return Reading::Read;
    } catch (const UserFacingError &) {
    }
    // Which side breaks the layout, with its place: the finding as check gives it.
    for (Side *side : {&oldSide, &newSide}) {
        if (isMissingSide(side->name, forGit))
            continue;
        std::optional<SettingsFile> file;
        FileFindings findings = checkSettingsBytes(side->shown, side->bytes, &file, reading);
        if (!file)
            side->findings = std::move(findings);
    }
    return Reading::BreaksLayout;
}

// What kept a diff from being made, as check prints it: in JSON one document, as check's; in
// text the findings (for git where the diff would have gone) and then, where both sides could
// be read, the plain diff of their lines, so that a change of a file that is no settings file
// still shows.
void printTrouble(const Side &oldSide, const Side &newSide, Reading reading, bool json, bool forGit,
                  const QString &oldName, const QString &newName, CommandStreams streams,
                  TranslateEnum language) {
    FILE *findingsTo = json || forGit ? streams.out : streams.err;
    const auto formatter = makeFindingsFormatter(json ? FindingsFormat::Json : FindingsFormat::Text,
                                                 findingsTo, streams.err, language);
    for (const Side *side : {&oldSide, &newSide}) {
        if (side->findings)
            formatter->file(*side->findings);
    }
    formatter->finish();
    if (!json && reading == Reading::BreaksLayout)
        printLineDiff(streams.out, oldSide.bytes, newSide.bytes, oldName, newName);
}

} // namespace

int runDiff(const QStringList &arguments, CommandStreams streams) {
    CommandOptions options(arguments, QStringLiteral("diff"), TranslateExtension::diffSynopsis(),
                           TranslateExtension::diffDescription());
    const TranslateEnum language = options.language();
    const QCommandLineOption format(QStringLiteral("format"),
                                    TranslateExtension::diffFormatOption().in(language),
                                    QStringLiteral("text|json"), QStringLiteral("text"));
    const QCommandLineOption exact(QStringLiteral("exact"),
                                   TranslateExtension::exactOption().in(language));
    const QCommandLineOption git(QStringLiteral("git"),
                                 TranslateExtension::gitOption().in(language));
    const QCommandLineOption fromSpreadsheet = fromSpreadsheetOption(language);
    options.add(format);
    options.add(exact);
    options.add(git);
    options.add(fromSpreadsheet);
    int status = ExitStatus::pass;
    if (!options.parse(streams, status))
        return status;
    const QCommandLineParser &parser = options.parser();
    const QString formatName = parser.value(format);
    if (formatName != QLatin1String("text") && formatName != QLatin1String("json"))
        return options.usageError(
            streams, TranslateExtension::unknownValue(QStringLiteral("format"), formatName));
    const QStringList files = parser.positionalArguments();
    const bool forGit = parser.isSet(git);
    const bool json = formatName == QLatin1String("json");
    const bool countFits =
        forGit ? files.size() == gitArgumentCount || files.size() == gitRenameArgumentCount
               : files.size() == 2;
    // Standard input can be read once.
    if (!countFits || (!forGit && isStandardInput(files.at(0)) && isStandardInput(files.at(1))))
        return options.usageError(streams,
                                  TranslateExtension::wrongArgumentCount(QStringLiteral("diff")));

    // Git shows its own paths for both sides; its temporary files' names mean nothing. A rename
    // names the new path, and git's header lines for it follow the first line, as git shows them.
    const bool renamed = forGit && files.size() == gitRenameArgumentCount;
    const QString oldName = forGit ? QStringLiteral("a/") + files.first() : placeOf(files.at(0));
    const QString newName =
        forGit ? QStringLiteral("b/") + files.at(renamed ? gitNewPath : 0) : placeOf(files.at(1));
    Side oldSide{forGit ? files.at(gitOldFile) : files.at(0), oldName, {}, {}, {}};
    Side newSide{forGit ? files.at(gitNewFile) : files.at(1), newName, {}, {}, {}};
    if (forGit) {
        printLine(streams.out, QStringLiteral("diff --git %1 %2").arg(oldName, newName));
        QString header = renamed ? files.at(gitHeader) : QString();
        while (header.endsWith(QLatin1Char('\n')))
            header.chop(1);
        if (!header.isEmpty())
            printLine(streams.out, header);
    }
    const Reading reading = readSides(oldSide, newSide, forGit,
                                      parser.isSet(fromSpreadsheet) ? FileReading::FromSpreadsheet
                                                                    : FileReading::Strict,
                                      streams, language);
    if (reading != Reading::Read) {
        printTrouble(oldSide, newSide, reading, json, forGit, oldName, newName, streams, language);
        return reading == Reading::BreaksLayout && forGit ? ExitStatus::pass : ExitStatus::trouble;
    }

    SettingsDiffOptions diffOptions;
    diffOptions.exact = parser.isSet(exact);
    // Only an exact diff reads the files' bytes again: the others let them go before the rows
    // are aligned, which is most of what the diff holds at its peak.
    if (!diffOptions.exact) {
        for (Side *side : {&oldSide, &newSide}) {
            side->bytes = QByteArray();
        }
    }
    std::unique_ptr<DiffOutput> output;
    if (json)
        output = std::make_unique<DiffJsonOutput>(streams.out, language);
    else
        output = std::make_unique<DiffTextOutput>(streams.out, language, oldName, newName);
    diffSettingsFiles(SettingsDiffSide{oldSide.file, oldSide.bytes},
                      SettingsDiffSide{newSide.file, newSide.bytes}, diffOptions,
                      [&output](const SettingsDiffEntry &entry) { output->write(entry); });
    output->finish();
    // Git takes any status but 0 from a diff driver as its failure.
    if (forGit)
        return ExitStatus::pass;
    return output->entries() > 0 ? ExitStatus::fails : ExitStatus::pass;
}
