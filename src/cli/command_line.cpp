#include "cli/command_line.h"

#include "cli/commands.h"

namespace {

using Command = int (*)(const QStringList &, CommandStreams);

struct NamedCommand {
    const char *name;
    Command run;
};

constexpr NamedCommand commands[] = {
    {"check", runCheck},
    {"normalize", runNormalize},
    {"diff", runDiff},
    {"show", runShow},
};

Command commandNamed(const QString &name) {
    for (const NamedCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run;
    }
    return nullptr;
}

} // namespace

bool isCommandLineCommand(const QStringList &arguments) {
    // One file to import is for the editor; anything else is read here, if only to refuse it.
    return arguments.size() > 1 || (arguments.size() == 1 && (arguments.first().startsWith(u'-') ||
                                                              commandNamed(arguments.first())));
}

int runCommandLine(const QStringList &arguments, FILE *out, FILE *err) {
    const QString command = arguments.value(0);
    if (const Command run = commandNamed(command))
        return run(arguments.mid(1), CommandStreams{out, err});
    if (arguments.size() == 1 &&
        (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
        printLine(out, TranslateExtension::commandLineUsage().en);
        return ExitStatus::pass;
    }
    if (arguments.size() == 1 && command == QLatin1String("--version")) {
        printLine(out, QStringLiteral("teabrew " TEABREW_VERSION));
        return ExitStatus::pass;
    }
    if (!command.startsWith(u'-') && arguments.size() > 1)
        printLine(err, TranslateExtension::cannotStartWithTwoFiles().en);
    else
        printLine(err, TranslateExtension::unknownCommand(command).en);
    printLine(err, TranslateExtension::commandLineUsage().en);
    return ExitStatus::trouble;
}
