#include "cli/commands.h"
#include "cli/file_findings.h"
#include "cli/findings_output.h"
#include "i18n/user_facing_error.h"
#include "platform/text_file.h"
#include "rules/number_text.h"

#include <algorithm>

namespace {

enum class Mode { Print, Check, InPlace };

// The canonical text of a file that has been read, handed on piece by piece.
void writeCanonical(const SettingsFile &file, const std::function<void(QByteArrayView)> &sink) {
    // Printing, comparing and rewriting all go through this call; if one of them wrote
    // differently, a file just rewritten could be reported as differing again.
    writeSettingsFile(sink, file.headerRow, file.teas, file.titleRow, file.rows, file.footerRow);
}

// A number column's text that reads as a number otherwise than its canonical text (a quoted
// 090) is written as it stands, and as its number's canonical text only by the next export:
// such a file is settled by reading its export once more, so that what normalize writes is
// canonical. Few texts read so, and a file without any is written at once.
void settle(SettingsFile &file) {
    const std::vector<QString> &texts = file.rows.values().texts();
    const bool settled = std::none_of(texts.cbegin(), texts.cend(), [](const QString &text) {
        const std::optional<Number> number = readNumber(text);
        return number && canonicalText(*number) != text;
    });
    if (!settled) {
        file = readSettingsFile(
            writeSettingsFile(file.headerRow, file.teas, file.titleRow, file.rows, file.footerRow),
            false);
    }
}

// Where the canonical text first differs from the bytes, without holding it whole; none when
// they are the same.
std::optional<qsizetype> firstDifference(const SettingsFile &file, const QByteArray &bytes) {
    // The count of leading bytes already found equal. It grows by at most what is left of the
    // file, so it stays within the bytes and the subtraction below cannot go negative.
    qsizetype at = 0;
    std::optional<qsizetype> differs;
    writeCanonical(file, [&](QByteArrayView piece) {
        // The sink has no way to stop the writer, so the pieces after the first difference are
        // passed over.
        if (differs)
            return;
        // With 10 bytes in the file, 8 already matched and a piece of 5, only 2 can be compared.
        // If those 2 agree, the piece still runs past the end, and the difference is at offset 10,
        // the size of the file.
        const qsizetype common = std::min(piece.size(), bytes.size() - at);
        const auto mismatch = std::mismatch(piece.data(), piece.data() + common, bytes.data() + at);
        if (mismatch.first != piece.data() + common || common < piece.size())
            differs = at + (mismatch.first - piece.data());
        at += common;
    });
    // The canonical text ended first: whatever the file has beyond it is the difference.
    if (!differs && at < bytes.size())
        differs = at;
    return differs;
}

qint64 lineOf(const QByteArray &bytes, qsizetype offset) {
    return qint64(std::count(bytes.cbegin(), bytes.cbegin() + offset, '\n')) + 1;
}

class Normalizer {
public:
    Normalizer(CommandStreams streams, TranslateEnum language, FileReading reading)
        : _streams(streams), _language(language), _reading(reading),
          // The findings go to the error stream: the output may be the canonical text itself.
          _findings(
              makeFindingsFormatter(FindingsFormat::Text, streams.err, streams.err, language)) {}
    ~Normalizer() { _findings->finish(); }
    Normalizer(const Normalizer &) = delete;
    Normalizer &operator=(const Normalizer &) = delete;

    // Reads and checks the file; the file when its layout holds. Findings are printed, and
    // status tells whether any value fails (1) or the file is of no use (2).
    std::optional<SettingsFile> read(const QString &path, QByteArray &bytes, bool printValues,
                                     int &status) {
        std::optional<SettingsFile> file;
        const FileFindings findings = checkSettingsFile(path, &file, &bytes, _reading);
        if (findings.trouble) {
            printLine(_streams.err, findings.trouble->in(_language));
            status = ExitStatus::trouble;
            return std::nullopt;
        }
        if (const auto note = spreadsheetNote(findings, _language))
            printLine(_streams.err, *note);
        if (!file) {
            // A layout that breaks fails the file as check fails it; it is trouble only where
            // the question is the file's form.
            _findings->file(findings);
            status = printValues ? ExitStatus::fails : ExitStatus::trouble;
            return std::nullopt;
        }
        if (printValues) {
            _findings->file(findings);
            status = findings.hasErrors() ? ExitStatus::fails : ExitStatus::pass;
        } else {
            status = ExitStatus::pass;
        }
        return file;
    }

    // The file as an unedited export writes it, to the output or into a file.
    int print(const QString &path, const std::optional<QString> &output) {
        QByteArray bytes;
        int status = ExitStatus::pass;
        std::optional<SettingsFile> file = read(path, bytes, true, status);
        if (!file)
            return status;
        settle(*file);
        if (!output) {
            writeCanonical(*file,
                           [this](QByteArrayView piece) { writeBytes(_streams.out, piece); });
            return status;
        }
        return write(*output, *file) ? status : ExitStatus::trouble;
    }

    // Whether the file is in canonical form (0), would change (1, named with its first line
    // that changes) or cannot be told (2); rewritten where it would change, in place.
    int checkOrRewrite(const QString &path, Mode mode) {
        QByteArray bytes;
        int status = ExitStatus::pass;
        std::optional<SettingsFile> file = read(path, bytes, false, status);
        if (!file)
            return status;
        const std::optional<qsizetype> differs = firstDifference(*file, bytes);
        if (!differs)
            return ExitStatus::pass;
        if (mode == Mode::InPlace) {
            settle(*file);
            return write(path, *file) ? ExitStatus::pass : ExitStatus::trouble;
        }
        const qint64 line = lineOf(bytes, *differs);
        printLine(_streams.out, QStringLiteral("%1:%2: %3")
                                    .arg(placeOf(path))
                                    .arg(line)
                                    .arg(TranslateExtension::wouldBeRewritten(line).in(_language)));
        return ExitStatus::fails;
    }

private:
    bool write(const QString &path, const SettingsFile &file) {
        // Warnings raised while writing are printed with the path they concern and do not change
        // the result; only a caught error makes this return false.
        LocalTextFiles files([this](const QString &at, const LocalizedText &warning) {
            printLine(_streams.err, QStringLiteral("%1: %2: %3")
                                        .arg(at, TranslateExtension::warningLabel().in(_language),
                                             warning.in(_language)));
        });
        try {
            files.writePiecesAtomically(
                path, [&file](const TextFiles::PieceSink &sink) { writeCanonical(file, sink); });
        } catch (const UserFacingError &error) {
            printLine(_streams.err, error.message().in(_language));
            return false;
        }
        return true;
    }

    CommandStreams _streams;
    TranslateEnum _language;
    FileReading _reading;
    std::unique_ptr<FindingsFormatter> _findings;
};

} // namespace

int runNormalize(const QStringList &arguments, CommandStreams streams) {
    CommandOptions options(arguments, QStringLiteral("normalize"),
                           TranslateExtension::normalizeSynopsis(),
                           TranslateExtension::normalizeDescription());
    const TranslateEnum language = options.language();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    TranslateExtension::outputOption().in(language),
                                    QStringLiteral("OUT"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   TranslateExtension::normalizeCheckOption().in(language));
    const QCommandLineOption inPlace(QStringList{QStringLiteral("i"), QStringLiteral("in-place")},
                                     TranslateExtension::inPlaceOption().in(language));
    options.add(output);
    options.add(check);
    const QCommandLineOption fromSpreadsheet = fromSpreadsheetOption(language);
    options.add(inPlace);
    options.add(fromSpreadsheet);
    int status = ExitStatus::pass;
    if (!options.parse(streams, status))
        return status;
    const QCommandLineParser &parser = options.parser();
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(check) && parser.isSet(inPlace))
        return options.usageError(streams,
                                  TranslateExtension::optionsExclude(QStringLiteral("check"),
                                                                     QStringLiteral("in-place")));
    const Mode mode = parser.isSet(check)     ? Mode::Check
                      : parser.isSet(inPlace) ? Mode::InPlace
                                              : Mode::Print;
    if (mode != Mode::Print && parser.isSet(output))
        return options.usageError(
            streams, TranslateExtension::optionsExclude(
                         mode == Mode::Check ? QStringLiteral("check") : QStringLiteral("in-place"),
                         QStringLiteral("output")));
    // Standard input can be read once, and cannot be rewritten in place.
    const auto standardInputs = std::count_if(files.cbegin(), files.cend(), isStandardInput);
    if (parser.values(output).size() > 1 || files.isEmpty() ||
        (mode == Mode::Print && files.size() != 1) || standardInputs > 1 ||
        (mode == Mode::InPlace && standardInputs > 0))
        return options.usageError(
            streams, TranslateExtension::wrongArgumentCount(QStringLiteral("normalize")));

    Normalizer normalizer(streams, language,
                          parser.isSet(fromSpreadsheet) ? FileReading::FromSpreadsheet
                                                        : FileReading::Strict);
    if (mode == Mode::Print) {
        return normalizer.print(files.first(), parser.isSet(output)
                                                   ? std::optional<QString>(parser.value(output))
                                                   : std::nullopt);
    }
    for (const QString &file : files)
        status = std::max(status, normalizer.checkOrRewrite(file, mode));
    return status;
}
