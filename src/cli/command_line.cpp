#include "cli/command_line.h"

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "platform/text_file.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int allPass = 0;
constexpr int somethingFails = 1;
constexpr int usageOrFileError = 2;
// Settings rows begin at row 5 of the file.
constexpr int firstSettingsRow = 5;

void print(FILE *to, const QString &line) {
    const QByteArray utf8 = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), to);
}

// "FILE:ROW:CELL: ", as compilers and linters name a place; without the parts a finding lacks.
QString place(const QString &file, int row, int cell) {
    QString at = file;
    if (row > 0)
        at += QLatin1Char(':') + QString::number(row);
    if (row > 0 && cell > 0)
        at += QLatin1Char(':') + QString::number(cell);
    return at + QStringLiteral(": ");
}

struct Options {
    TranslateEnum language = TranslateEnum::en;
    QStringList files;
    std::optional<QString> output;
};

// The options and files after the command; none after a usage error, which is reported.
std::optional<Options> parseOptions(const QStringList &arguments, bool takesOutput, FILE *err) {
    Options options;
    bool onlyFiles = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (onlyFiles || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            options.files << argument;
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("--lang") && hasValue &&
                   (arguments.at(i + 1) == QLatin1String("en") ||
                    arguments.at(i + 1) == QLatin1String("zh"))) {
            options.language =
                arguments.at(++i) == QLatin1String("zh") ? TranslateEnum::zh : TranslateEnum::en;
        } else if (argument == QLatin1String("-o") && takesOutput && hasValue && !options.output) {
            options.output = arguments.at(++i);
        } else {
            print(err, TranslateExtension::unknownCommand(argument).in(options.language));
            return std::nullopt;
        }
    }
    return options;
}

// Reads and checks one file, printing each finding on a line of its own; the status for it.
// The loaded file is handed out when the layout holds.
int checkFile(const QString &path, TranslateEnum language, FILE *findings, FILE *err,
              std::optional<SettingsFile> *loaded = nullptr) {
    QByteArray bytes;
    try {
        bytes = LocalTextFiles().readAll(path);
    } catch (const UserFacingError &error) {
        // The message names the file.
        print(err, error.message().in(language));
        return usageOrFileError;
    }
    SettingsFile file;
    try {
        file = readSettingsFile(bytes);
    } catch (const UserFacingError &error) {
        print(findings, place(path, error.row(), error.cell()) + error.message().in(language));
        return somethingFails;
    }
    if (file.warning)
        print(findings, place(path, file.warningRow, file.warningCell) +
                            TranslateExtension::warningLabel().in(language) + QStringLiteral(": ") +
                            file.warning->in(language));
    int status = allPass;
    for (size_t row = 0; row < file.rowFailures.size(); ++row) {
        const FieldMask failing = file.rowFailures[row];
        if (!failing)
            continue;
        status = somethingFails;
        for (const SettingsFieldInfo &info : settingsFields()) {
            if (!(failing & FieldMask(1U << unsigned(info.field))))
                continue;
            const QString &value = file.rows.text(qsizetype(row), info.field);
            print(findings,
                  place(path, int(row) + firstSettingsRow, int(info.field) + 1) +
                      TranslateExtension::fieldFails(info.validityKey, value).in(language));
        }
    }
    if (loaded)
        *loaded = std::move(file);
    return status;
}

int check(const QStringList &arguments, FILE *out, FILE *err) {
    const auto options = parseOptions(arguments, false, err);
    if (!options || options->files.isEmpty()) {
        if (options)
            print(err, TranslateExtension::commandLineUsage().in(options->language));
        return usageOrFileError;
    }
    int status = allPass;
    for (const QString &file : options->files)
        status = std::max(status, checkFile(file, options->language, out, err));
    return status;
}

int normalize(const QStringList &arguments, FILE *out, FILE *err) {
    const auto options = parseOptions(arguments, true, err);
    if (!options || options->files.size() != 1) {
        if (options)
            print(err, TranslateExtension::commandLineUsage().in(options->language));
        return usageOrFileError;
    }
    std::optional<SettingsFile> file;
    // The findings go to the error stream: the output may be the normalised text itself.
    const int status = checkFile(options->files.first(), options->language, err, err, &file);
    if (!file)
        return status;
    const QByteArray text =
        writeSettingsFile(file->headerRow, file->teas, file->titleRow, file->rows, file->footerRow);
    if (!options->output) {
        std::fwrite(text.constData(), 1, size_t(text.size()), out);
        return status;
    }
    const TranslateEnum language = options->language;
    LocalTextFiles files([err, language](const QString &path, const LocalizedText &warning) {
        print(err, place(path, 0, 0) + TranslateExtension::warningLabel().in(language) +
                       QStringLiteral(": ") + warning.in(language));
    });
    try {
        files.writeAtomically(*options->output, text);
    } catch (const UserFacingError &error) {
        print(err, error.message().in(options->language));
        return usageOrFileError;
    }
    return status;
}

} // namespace

bool isCommandLineCommand(const QStringList &arguments) {
    // One file to import is for the editor; anything else is read here, if only to refuse it.
    return arguments.size() > 1 ||
           (arguments.size() == 1 &&
            (arguments.first().startsWith(u'-') || arguments.first() == QLatin1String("check") ||
             arguments.first() == QLatin1String("normalize")));
}

int runCommandLine(const QStringList &arguments, FILE *out, FILE *err) {
    const QString command = arguments.value(0);
    if (command == QLatin1String("check"))
        return check(arguments, out, err);
    if (command == QLatin1String("normalize"))
        return normalize(arguments, out, err);
    if (arguments.size() == 1 &&
        (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
        print(out, TranslateExtension::commandLineUsage().en);
        return allPass;
    }
    if (arguments.size() == 1 && command == QLatin1String("--version")) {
        print(out, QStringLiteral("teabrew " TEABREW_VERSION));
        return allPass;
    }
    if (!command.startsWith(u'-') && arguments.size() > 1)
        print(err, TranslateExtension::cannotStartWithTwoFiles().en);
    else
        print(err, TranslateExtension::unknownCommand(command).en);
    print(err, TranslateExtension::commandLineUsage().en);
    return usageOrFileError;
}
