/*
 * Writes findings as plain lines, one per finding, in the language given at construction. For each
 * file, trouble goes to the error sink and is flushed before the findings are put together for the
 * output sink, which is flushed at the end of the same call. Nothing is carried from one file to
 * the next.
 */
#include "cli/escaped_text.h"
#include "cli/findings_formats.h"

namespace {

// FILE:LINE:COL: message, and FILE:LINE:COL: warning: message; FILE: message where the finding
// has no line.
class TextFindings final : public FindingsFormatter {
public:
    TextFindings(FILE *out, FILE *err, TranslateEnum language)
        : _out(out), _err(err), _language(language),
          _warning(TranslateExtension::warningLabel().in(language) + QStringLiteral(": ")) {}

    void file(const FileFindings &findings) override {
        if (findings.trouble) {
            // The message names the file.
            _err.append(escapedText(findings.trouble->in(_language)) + QLatin1Char('\n'));
            _err.flush();
        }
        const QString path = escapedText(findings.path);
        for (const Finding &finding : findings.findings) {
            QString line = path;
            if (finding.line > 0) {
                line += QLatin1Char(':') + QString::number(finding.line);
                if (finding.column > 0)
                    line += QLatin1Char(':') + QString::number(finding.column);
            }
            line += QStringLiteral(": ");
            if (finding.severity == Finding::Severity::Warning)
                line += _warning;
            line += escapedText(finding.message.in(_language)) + QLatin1Char('\n');
            _out.append(line);
        }
        _out.flush();
    }

private:
    OutputSink _out;
    OutputSink _err;
    TranslateEnum _language;
    QString _warning;
};

} // namespace

std::unique_ptr<FindingsFormatter> makeTextFindings(FILE *out, FILE *err, TranslateEnum language) {
    return std::make_unique<TextFindings>(out, err, language);
}
