#include "cli/command_options.h"

#include <cerrno>

namespace {

// The first failed write of each stream, by the system's error number. A command writes from
// one thread only.
struct StreamFailure {
    FILE *stream = nullptr;
    int error = 0;
};
StreamFailure streamFailures[2];

void keepFailure(FILE *stream, int error) {
    for (StreamFailure &failure : streamFailures) {
        if (failure.stream == stream)
            return;
        if (!failure.stream) {
            failure = StreamFailure{stream, error != 0 ? error : EIO};
            return;
        }
    }
}

// The failure kept for the stream; 0 when every write went out.
int failureOf(FILE *stream) {
    for (const StreamFailure &failure : streamFailures) {
        if (failure.stream == stream)
            return failure.error;
    }
    return 0;
}

} // namespace

// "--lang zh" or "--lang=zh" anywhere before a lone "--".
TranslateEnum languageIn(const QStringList &arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        // value() gives an empty string past the end, so a trailing --lang leaves the language
        // English.
        if (argument == QLatin1String("--lang=zh") ||
            (argument == QLatin1String("--lang") && arguments.value(i + 1) == QLatin1String("zh")))
            return TranslateEnum::zh;
    }
    return TranslateEnum::en;
}

void printLine(FILE *to, const QString &line) {
    writeBytes(to, (line + QLatin1Char('\n')).toUtf8());
}

void writeBytes(FILE *to, QByteArrayView bytes) {
    errno = 0;
    // The stream may take the bytes into its buffer and fail to write out the one before it: the
    // error mark then tells, and the C library keeps no reason for a later flush.
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), to) != size_t(bytes.size()) ||
        std::ferror(to))
        keepFailure(to, errno);
}

void flushBytes(FILE *to) {
    errno = 0;
    if (std::fflush(to) != 0 || std::ferror(to))
        keepFailure(to, errno);
}

int finishStreams(int status, CommandStreams streams, TranslateEnum language) {
    flushBytes(streams.out);
    flushBytes(streams.err);
    if (const int error = failureOf(streams.out)) {
        printLine(streams.err,
                  QStringLiteral("teabrew: ") + TranslateExtension::cannotWriteStandardOutput(
                                                    TranslateExtension::systemReason(error))
                                                    .in(language));
        status = ExitStatus::trouble;
    }
    if (failureOf(streams.err) != 0)
        status = ExitStatus::trouble;
    return status;
}

// The option texts use _language, so it must stay declared before _languageOption and _helpOption:
// members are initialised in declaration order.
CommandOptions::CommandOptions(const QStringList &arguments, QString command,
                               LocalizedText synopsis, LocalizedText description)
    : _arguments(arguments), _command(std::move(command)), _synopsis(std::move(synopsis)),
      _description(std::move(description)), _language(languageIn(arguments)),
      _languageOption(QStringLiteral("lang"), TranslateExtension::languageOption().in(_language),
                      QStringLiteral("en|zh"), QStringLiteral("en")),
      _helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                  TranslateExtension::helpOption().in(_language)) {
    _parser.setApplicationDescription(_description.in(_language));
    _parser.addOption(_languageOption);
    _parser.addOption(_helpOption);
}

// False means the command is over and status holds its exit status; on true, status is left as it
// was.
bool CommandOptions::parse(CommandStreams streams, int &status) {
    // The parser takes the program's name first.
    if (!_parser.parse(QStringList{QStringLiteral("teabrew")} + _arguments)) {
        // Qt's error text stands in for both languages.
        status = usageError(streams, LocalizedText{_parser.errorText(), _parser.errorText()});
        return false;
    }
    if (_parser.isSet(_helpOption)) {
        // Qt's own first line names the program by its path; ours names the command.
        QString help = _parser.helpText();
        // Without a line break indexOf gives -1, and mid(0) keeps the whole text.
        help = help.mid(help.indexOf(QLatin1Char('\n')) + 1);
        printLine(streams.out, TranslateExtension::usageLabel().in(_language) +
                                   _synopsis.in(_language) + QLatin1Char('\n') + help.trimmed());
        status = ExitStatus::pass;
        return false;
    }
    const QString language = _parser.value(_languageOption);
    // The parser takes any value here, since en|zh is only the name shown in the help. Help comes
    // before this test, so it appears even with an unknown language.
    if (language != QLatin1String("en") && language != QLatin1String("zh")) {
        status =
            usageError(streams, TranslateExtension::unknownValue(QStringLiteral("lang"), language));
        return false;
    }
    return true;
}

// Returns the trouble status, so that a caller can report the error and return in one statement.
int CommandOptions::usageError(CommandStreams streams, const LocalizedText &message) const {
    printLine(streams.err, QStringLiteral("teabrew %1: %2").arg(_command, message.in(_language)));
    printLine(streams.err,
              TranslateExtension::usageLabel().in(_language) + _synopsis.in(_language));
    printLine(streams.err, TranslateExtension::seeCommandHelp(_command).in(_language));
    return ExitStatus::trouble;
}
