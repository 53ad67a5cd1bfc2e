#include "cli/command_line.h"

#include "cli/commands.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

using Command = int (*)(const QStringList &, CommandStreams);

struct NamedCommand {
    const char *name;
    Command run;
};

constexpr NamedCommand commands[] = {
    {"check", runCheck}, {"normalize", runNormalize}, {"diff", runDiff},
    {"merge", runMerge}, {"show", runShow},
};

Command commandNamed(const QString &name) {
    for (const NamedCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run;
    }
    return nullptr;
}

// The options QGuiApplication and QApplication take out of argv, with a value after them or
// none; -display, -geometry, -title, -icon, -name and -sync are X11's, and elsewhere Qt leaves
// them, so that they are refused as the editor's.
constexpr const char *qtOptionsWithValue[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowtitle", "qwindowicon",        "style",         "stylesheet", "session",
    "display",      "geometry",           "title",         "icon",       "name"};
constexpr const char *qtFlags[] = {"reverse", "widgetcount", "testability",
                                   "sync",    "nograb",      "dograb"};
// Written with their value: -style=fusion.
constexpr const char *qtJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The option's name without its dashes (Qt reads -style and --style alike), or none.
std::optional<QStringView> optionName(const QString &argument) {
    if (argument.startsWith(QLatin1String("--")))
        return QStringView(argument).mid(2);
    if (argument.startsWith(u'-'))
        return QStringView(argument).mid(1);
    return std::nullopt;
}

template <size_t count> bool isOneOf(QStringView name, const char *const (&names)[count]) {
    return std::any_of(std::begin(names), std::end(names),
                       [name](const char *known) { return name == QLatin1String(known); });
}

template <size_t count>
bool startsWithOneOf(QStringView name, const char *const (&prefixes)[count]) {
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [name](const char *known) { return name.startsWith(QLatin1String(known)); });
}

} // namespace

QStringList withoutQtOptions(const QStringList &arguments) {
    QStringList own;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const auto name = optionName(arguments.at(at));
        // The Finder's process number on older macOS, -psn_0_12345.
        if (name && (isOneOf(*name, qtFlags) || startsWithOneOf(*name, qtJoinedOptions) ||
                     name->startsWith(QLatin1String("psn_"))))
            continue;
        // Qt leaves one that lacks its value.
        if (name && isOneOf(*name, qtOptionsWithValue) && at + 1 < arguments.size()) {
            ++at;
            continue;
        }
        own << arguments.at(at);
    }
    return own;
}

std::optional<QString> styleOption(const QStringList &arguments) {
    std::optional<QString> style;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const auto name = optionName(arguments.at(at));
        if (name && *name == QLatin1String("style") && at + 1 < arguments.size())
            style = arguments.at(++at);
        else if (name && name->startsWith(QLatin1String("style=")))
            style = name->mid(6).toString();
    }
    return style;
}

namespace {

// One file to import, or none. A word that is no command and no file is a mistyped command
// (`teabrew chekc`), refused here rather than opened as a file in a window.
bool areTheEditors(const QStringList &own) {
    return own.isEmpty() ||
           (own.size() == 1 && !own.first().startsWith(u'-') && QFileInfo::exists(own.first()));
}

int refuse(const QStringList &own, FILE *err) {
    const QString &first = own.constFirst();
    if (!first.startsWith(u'-') && own.size() > 1) {
        printLine(err, TranslateExtension::cannotStartWithTwoFiles().en);
    } else if (!first.startsWith(u'-') && (first.contains(u'/') || first.contains(u'.'))) {
        // It reads as a path: the file is missing.
        printLine(
            err,
            TranslateExtension::cannotRead(first, TranslateExtension::systemReason(ENOENT).en).en);
        return ExitStatus::trouble;
    } else if (!first.startsWith(u'-')) {
        printLine(err, TranslateExtension::unknownCommandName(first).en);
    } else {
        printLine(err, TranslateExtension::unknownCommand(first).en);
    }
    printLine(err, TranslateExtension::commandLineUsage().en);
    return ExitStatus::trouble;
}

} // namespace

bool isCommandLineCommand(const QStringList &arguments) {
    if (!arguments.isEmpty() && commandNamed(arguments.first()))
        return true;
    // One file to import is for the editor; anything else is read here, if only to refuse it.
    return !areTheEditors(withoutQtOptions(arguments));
}

std::optional<int> refuseEditorArguments(const QStringList &left, FILE *err) {
    if (areTheEditors(left))
        return std::nullopt;
    return refuse(left, err);
}

namespace {

int runArguments(const QStringList &allArguments, FILE *out, FILE *err) {
    if (const Command run = commandNamed(allArguments.value(0)))
        return run(allArguments.mid(1), CommandStreams{out, err});
    // Qt's options are the editor's; what is refused is the rest.
    const QStringList arguments = withoutQtOptions(allArguments);
    const QString command = arguments.value(0);
    if (arguments.size() == 1 &&
        (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
        printLine(out, TranslateExtension::commandLineUsage().en);
        return ExitStatus::pass;
    }
    if (arguments.size() == 1 && command == QLatin1String("--version")) {
        printLine(out, QStringLiteral("teabrew " TEABREW_VERSION));
        return ExitStatus::pass;
    }
    return refuse(arguments, err);
}

} // namespace

int runCommandLine(const QStringList &allArguments, FILE *out, FILE *err) {
    const int status = runArguments(allArguments, out, err);
    return finishStreams(status, CommandStreams{out, err}, languageIn(allArguments.mid(1)));
}
