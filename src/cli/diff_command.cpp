#include "cli/commands.h"
#include "cli/diff_output.h"
#include "cli/file_findings.h"
#include "cli/findings_output.h"
#include "i18n/user_facing_error.h"
#include "platform/text_file.h"
#include "vm/settings_diff.h"

#include <memory>
#include <optional>

namespace {

// git's arguments to a diff driver: the path, then name, hash and mode of each side.
constexpr int gitArgumentCount = 7;
constexpr int gitOldFile = 1;
constexpr int gitNewFile = 4;

struct Side {
    QString name;
    QByteArray bytes;
    SettingsFile file;
};

// Git names a side that does not exist (a file added or deleted) /dev/null: an empty file,
// with no rows at all, stands for it.
bool isMissingSide(const QString &path, bool forGit) {
    return forGit && path == QLatin1String("/dev/null");
}

enum class Reading { Read, Unreadable, BreaksLayout };

// Reads both sides at once; on trouble, prints it: a finding, where a file breaks the layout,
// goes where the diff would have gone for git, which shows only that.
Reading readSides(Side &oldSide, Side &newSide, bool forGit, CommandStreams streams,
                  TranslateEnum language) {
    for (Side *side : {&oldSide, &newSide}) {
        if (isMissingSide(side->name, forGit))
            continue;
        // Read as the other commands read, never through a mapping: a file that another
        // program cuts short while it is read would end the program with SIGBUS.
        try {
            side->bytes = LocalTextFiles().readAll(side->name);
        } catch (const UserFacingError &error) {
            printLine(streams.err, error.message().in(language));
            return Reading::Unreadable;
        }
    }
    const bool oldMissing = isMissingSide(oldSide.name, forGit);
    const bool newMissing = isMissingSide(newSide.name, forGit);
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
    // Which side breaks the layout, with its place: the finding as check prints it.
    FILE *findingsTo = forGit ? streams.out : streams.err;
    const auto formatter =
        makeFindingsFormatter(FindingsFormat::Text, findingsTo, streams.err, language);
    for (const Side *side : {&oldSide, &newSide}) {
        if (isMissingSide(side->name, forGit))
            continue;
        std::optional<SettingsFile> file;
        const FileFindings findings = checkSettingsBytes(side->name, side->bytes, &file);
        if (!file)
            formatter->file(findings);
    }
    formatter->finish();
    return Reading::BreaksLayout;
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
    options.add(format);
    options.add(exact);
    options.add(git);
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
    if (files.size() != (forGit ? gitArgumentCount : 2))
        return options.usageError(streams,
                                  TranslateExtension::wrongArgumentCount(QStringLiteral("diff")));

    Side oldSide{forGit ? files.at(gitOldFile) : files.at(0), {}, {}};
    Side newSide{forGit ? files.at(gitNewFile) : files.at(1), {}, {}};
    // Git shows its own path for both sides; its temporary files' names mean nothing.
    const QString oldName = forGit ? QStringLiteral("a/") + files.first() : oldSide.name;
    const QString newName = forGit ? QStringLiteral("b/") + files.first() : newSide.name;
    if (forGit)
        printLine(streams.out, QStringLiteral("diff --git %1 %2").arg(oldName, newName));
    const Reading reading = readSides(oldSide, newSide, forGit, streams, language);
    if (reading == Reading::BreaksLayout && forGit)
        return ExitStatus::pass;
    if (reading != Reading::Read)
        return ExitStatus::trouble;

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
    if (formatName == QLatin1String("json"))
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
