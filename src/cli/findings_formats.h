#pragma once

// What the formatters share, inside the library only.

#include "cli/command_options.h"
#include "cli/findings_output.h"

#include <QByteArray>
#include <QJsonValue>

// Gathers what a formatter prints and writes it in pieces of a few dozen kilobytes, so that a
// file of a million findings costs few writes and is never held whole.
class OutputSink {
public:
    explicit OutputSink(FILE *to) : _to(to) {}
    OutputSink(const OutputSink &) = delete;
    OutputSink &operator=(const OutputSink &) = delete;
    ~OutputSink() { flush(); }

    void append(const QByteArray &bytes) {
        _pending += bytes;
        if (_pending.size() >= pieceSize)
            write();
    }
    void append(const QString &text) { append(text.toUtf8()); }
    void append(const char *ascii) { append(QByteArray(ascii)); }
    // Writes what is gathered and hands it on to the reader at once.
    void flush() {
        write();
        flushBytes(_to);
    }

private:
    static constexpr qsizetype pieceSize = qsizetype(64) * 1024;

    void write() {
        if (!_pending.isEmpty())
            writeBytes(_to, _pending);
        _pending.clear();
    }

    FILE *_to;
    QByteArray _pending;
};

// A JSON value as compact text: a string quoted and escaped, an object on one line.
QByteArray jsonText(const QJsonValue &value);
// {"en": ..., "zh": ...}
QJsonValue jsonOf(const LocalizedText &text);
// "error" or "warning", as JSON and SARIF name them.
QString severityName(Finding::Severity severity);

std::unique_ptr<FindingsFormatter> makeTextFindings(FILE *out, FILE *err, TranslateEnum language);
std::unique_ptr<FindingsFormatter> makeJsonFindings(FILE *out);
std::unique_ptr<FindingsFormatter> makeSarifFindings(FILE *out, TranslateEnum language);
std::unique_ptr<FindingsFormatter> makeGithubFindings(FILE *out, TranslateEnum language);
