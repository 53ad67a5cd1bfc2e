/*
 * Runs the check command: it settles the options, checks the files and turns their findings into
 * output and an exit status. Usage errors are all answered before a file is read. After that one
 * of three paths is taken: a comparison with a baseline, a single file on the calling thread, or
 * several files on a thread pool. Each path hands its findings to one formatter, file by file, and
 * calls its finish once at the end. The pool's workers share a result slot per file with the
 * calling thread, which alone prints.
 */
#include "cli/baseline.h"
#include "cli/commands.h"
#include "cli/file_findings.h"
#include "cli/findings_output.h"
#include "platform/large_pages.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

namespace {

// Checks the files on every core and hands each file's findings on in argument order, each
// as soon as it and those before it are done.
class ParallelChecks {
public:
    // The slots and flags get their full size before the first task starts, so no worker ever sees
    // the vectors move.
    ParallelChecks(const QStringList &files, FileReading reading) : _results(size_t(files.size())) {
        keepFreedMemoryForReuse();
        _done.assign(size_t(files.size()), false);
        _pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            _pool.start([this, i, path = files.at(i), reading] {
                FileFindings findings = checkSettingsFile(path, nullptr, nullptr, reading);
                // Taken only once the check is done, so that files are checked side by side. The
                // flags need the lock even for different files: vector<bool> packs neighbours into
                // one word.
                const QMutexLocker lock(&_mutex);
                _results[size_t(i)] = std::move(findings);
                _done[size_t(i)] = true;
                _finished.wakeAll();
            });
        }
    }
    // The tasks hold a pointer to this object, so it must outlive them even when the caller leaves
    // early.
    ~ParallelChecks() { _pool.waitForDone(); }
    ParallelChecks(const ParallelChecks &) = delete;
    ParallelChecks &operator=(const ParallelChecks &) = delete;

    // The findings of file i, once; waits for them.
    FileFindings take(size_t i) {
        QMutexLocker lock(&_mutex);
        // The flag is tested again after each wake-up, as any file's end wakes the waiter, not
        // just that of file i.
        while (!_done[i])
            _finished.wait(&_mutex);
        // Moves the findings out, so a second call for the same i would not get them again.
        return std::move(_results[i]);
    }

private:
    std::vector<FileFindings> _results;
    std::vector<bool> _done;
    QMutex _mutex;
    QWaitCondition _finished;
    // Last, so that its threads end before what they fill goes.
    QThreadPool _pool;
};

// Trouble goes before errors: findings from a file that could not be read properly do not lower
// the status from 2 to 1.
int statusOf(const FileFindings &findings) {
    if (findings.trouble)
        return ExitStatus::trouble;
    return findings.hasErrors() ? ExitStatus::fails : ExitStatus::pass;
}

} // namespace

int runCheck(const QStringList &arguments, CommandStreams streams) {
    CommandOptions options(arguments, QStringLiteral("check"), TranslateExtension::checkSynopsis(),
                           TranslateExtension::checkDescription());
    const TranslateEnum language = options.language();
    const QCommandLineOption format(
        QStringLiteral("format"), TranslateExtension::checkFormatOption().in(language),
        QStringLiteral("text|json|sarif|github"), QStringLiteral("text"));
    const QCommandLineOption baseline(QStringLiteral("baseline"),
                                      TranslateExtension::baselineOption().in(language),
                                      QStringLiteral("OLD"));
    const QCommandLineOption fromSpreadsheet = fromSpreadsheetOption(language);
    options.add(format);
    options.add(baseline);
    options.add(fromSpreadsheet);
    int status = ExitStatus::pass;
    // On false, parse has already printed the help or the error and set the status to return.
    if (!options.parse(streams, status))
        return status;
    const QCommandLineParser &parser = options.parser();
    const std::optional<FindingsFormat> chosen = findingsFormatNamed(parser.value(format));
    if (!chosen)
        return options.usageError(streams, TranslateExtension::unknownValue(
                                               QStringLiteral("format"), parser.value(format)));
    const QStringList files = parser.positionalArguments();
    // Standard input can be read once.
    const auto standardInputs =
        std::count_if(files.cbegin(), files.cend(), isStandardInput) +
        (parser.isSet(baseline) && isStandardInput(parser.value(baseline)) ? 1 : 0);
    // A baseline is compared with exactly one file and may be given once. Standard input named
    // both as the baseline and as the file counts as two and is refused.
    if (files.isEmpty() || (parser.isSet(baseline) && files.size() != 1) ||
        parser.values(baseline).size() > 1 || standardInputs > 1)
        return options.usageError(streams,
                                  TranslateExtension::wrongArgumentCount(QStringLiteral("check")));

    if (parser.isSet(baseline) && parser.isSet(fromSpreadsheet))
        return options.usageError(
            streams, TranslateExtension::optionsExclude(QStringLiteral("baseline"),
                                                        QStringLiteral("from-spreadsheet")));
    const FileReading reading =
        parser.isSet(fromSpreadsheet) ? FileReading::FromSpreadsheet : FileReading::Strict;
    // Where reading a file as a spreadsheet wrote it mended it, a word on the error stream says
    // how.
    const auto noteOn = [&](const FileFindings &findings) {
        if (const auto note = spreadsheetNote(findings, language))
            printLine(streams.err, *note);
    };

    const auto formatter = makeFindingsFormatter(*chosen, streams.out, streams.err, language);
    if (parser.isSet(baseline)) {
        std::optional<LocalizedText> oldIgnored;
        const FileFindings added =
            findingsAddedSince(parser.value(baseline), files.first(), &oldIgnored);
        // Goes to the error stream, so the formatted findings stay unmixed; the status does not
        // change for it.
        if (oldIgnored) {
            printLine(
                streams.err,
                QStringLiteral("%1: %2: %3")
                    .arg(placeOf(parser.value(baseline)),
                         TranslateExtension::warningLabel().in(language),
                         TranslateExtension::baselineCountsAsEmpty(*oldIgnored).in(language)));
        }
        formatter->file(added);
        formatter->finish();
        // Judges only what was added: a file whose failures were all in the baseline passes.
        return statusOf(added);
    }
    if (files.size() == 1) {
        const FileFindings findings = checkSettingsFile(files.first(), nullptr, nullptr, reading);
        noteOn(findings);
        formatter->file(findings);
        formatter->finish();
        return statusOf(findings);
    }
    ParallelChecks checks(files, reading);
    // Taking the files in argument order keeps the output the same from run to run, whichever
    // check ends first. A slow first file holds back the printing of later ones, not their
    // checking.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileFindings findings = checks.take(size_t(i));
        noteOn(findings);
        formatter->file(findings);
        // The worst status wins, as the values rise with gravity: files giving 1, 2 and 0 end in
        // 2.
        status = std::max(status, statusOf(findings));
    }
    formatter->finish();
    return status;
}
