#include "cli/escaped_text.h"
#include "cli/findings_formats.h"

namespace {

// GitHub reads a workflow command's message and property values with these escapes; CR and LF
// are among them, so only the other control characters are shown as escapes first.
QString commandData(const QString &text) {
    QString data = escapedText(text, LineBreaks::Kept);
    data.replace(u'%', QLatin1String("%25"));
    data.replace(u'\r', QLatin1String("%0D"));
    data.replace(u'\n', QLatin1String("%0A"));
    return data;
}

QString propertyValue(const QString &text) {
    QString value = commandData(text);
    value.replace(u':', QLatin1String("%3A"));
    value.replace(u',', QLatin1String("%2C"));
    return value;
}

// ::error file=PATH,line=L,col=C::MESSAGE and ::warning ..., which GitHub Actions shows as
// annotations on the file's lines.
class GithubFindings final : public FindingsFormatter {
public:
    GithubFindings(FILE *out, TranslateEnum language) : _out(out), _language(language) {}

    void file(const FileFindings &findings) override {
        const QString file = QStringLiteral(" file=") + propertyValue(findings.path);
        if (findings.trouble)
            _out.append(QStringLiteral("::error") + file + QStringLiteral("::") +
                        commandData(findings.trouble->in(_language)) + QLatin1Char('\n'));
        for (const Finding &finding : findings.findings) {
            QString command = finding.severity == Finding::Severity::Warning
                                  ? QStringLiteral("::warning")
                                  : QStringLiteral("::error");
            command += file;
            if (finding.line > 0) {
                command += QStringLiteral(",line=") + QString::number(finding.line);
                if (finding.column > 0)
                    command += QStringLiteral(",col=") + QString::number(finding.column);
            }
            command += QStringLiteral("::") + commandData(finding.message.in(_language)) +
                       QLatin1Char('\n');
            _out.append(command);
        }
        _out.flush();
    }

private:
    OutputSink _out;
    TranslateEnum _language;
};

} // namespace

std::unique_ptr<FindingsFormatter> makeGithubFindings(FILE *out, TranslateEnum language) {
    return std::make_unique<GithubFindings>(out, language);
}
