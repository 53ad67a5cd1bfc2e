#pragma once

#include "i18n/translate_enum.h"

#include <QByteArrayView>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

// The exit status every command shares, as diff and linters have it.
namespace ExitStatus {
constexpr int pass = 0;
constexpr int fails = 1;
constexpr int trouble = 2;
} // namespace ExitStatus

// Where a command prints: its results, and what is wrong with its use or its files.
struct CommandStreams {
    FILE *out;
    FILE *err;
};

// One line of text, in UTF-8.
void printLine(FILE *to, const QString &line);
// Bytes for a command's stream. Every write of the commands goes through here, so that the
// first that fails keeps the system's reason until finishStreams tells it.
void writeBytes(FILE *to, QByteArrayView bytes);
// Hands what the stream holds on to its reader now, keeping a failure as writeBytes does.
void flushBytes(FILE *to);
// Flushes the command's streams at its end: a write to either that failed makes the status
// trouble, and a lost output is named on the error stream with the system's reason, as cat and
// sort do, so that `teabrew normalize f > t && mv t f` never takes a cut text for the file.
int finishStreams(int status, CommandStreams streams, TranslateEnum language);
// The language that --lang names among a command's arguments; English without one.
TranslateEnum languageIn(const QStringList &arguments);

// A command's options over QCommandLineParser, with --lang and --help for all. The language is
// known before parsing, so that the help is in it too.
class CommandOptions {
public:
    CommandOptions(const QStringList &arguments, QString command, LocalizedText synopsis,
                   LocalizedText description);

    void add(const QCommandLineOption &option) { _parser.addOption(option); }
    // Parses the arguments after the command. False when the command is to end with the status
    // given: after its help (0), or after a usage error, which is printed with the synopsis (2).
    bool parse(CommandStreams streams, int &status);
    // A usage error found after parsing (a value or a count of files): printed as parse does.
    int usageError(CommandStreams streams, const LocalizedText &message) const;

    const QCommandLineParser &parser() const { return _parser; }
    TranslateEnum language() const { return _language; }

private:
    QStringList _arguments;
    QString _command;
    LocalizedText _synopsis;
    LocalizedText _description;
    TranslateEnum _language = TranslateEnum::en;
    QCommandLineParser _parser;
    QCommandLineOption _languageOption;
    QCommandLineOption _helpOption;
};
