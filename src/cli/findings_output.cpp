/*
 * Picks the output format of a check and holds the JSON helpers that several formatters share. A
 * name becomes an enum value through an exact, case-sensitive match, and the factory turns that
 * value into a formatter. JSON output carries both languages, so its factory takes none, and the
 * text factory alone also receives the error stream.
 */
#include "cli/findings_output.h"

#include "cli/findings_formats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

FindingsFormatter::~FindingsFormatter() = default;

std::optional<FindingsFormat> findingsFormatNamed(const QString &name) {
    if (name == QLatin1String("text"))
        return FindingsFormat::Text;
    if (name == QLatin1String("json"))
        return FindingsFormat::Json;
    if (name == QLatin1String("sarif"))
        return FindingsFormat::Sarif;
    if (name == QLatin1String("github"))
        return FindingsFormat::Github;
    return std::nullopt;
}

std::unique_ptr<FindingsFormatter> makeFindingsFormatter(FindingsFormat format, FILE *out,
                                                         FILE *err, TranslateEnum language) {
    switch (format) {
    case FindingsFormat::Json:
        return makeJsonFindings(out);
    case FindingsFormat::Sarif:
        return makeSarifFindings(out, language);
    case FindingsFormat::Github:
        return makeGithubFindings(out, language);
    // Text leaves the switch for the return below it, so the function ends in a return whatever
    // value comes in.
    case FindingsFormat::Text:
        break;
    }
    return makeTextFindings(out, err, language);
}

QByteArray jsonText(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A document holds an object or an array: the value is written as an array of one, less
    // its brackets.
    const QByteArray inArray = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The string a"b is written as ["a\"b"]; dropping the first and last byte leaves the quoted,
    // escaped string.
    return inArray.mid(1, inArray.size() - 2);
}

QJsonValue jsonOf(const LocalizedText &text) {
    return QJsonObject{{QStringLiteral("en"), text.en}, {QStringLiteral("zh"), text.zh}};
}

QString severityName(Finding::Severity severity) {
    return severity == Finding::Severity::Warning ? QStringLiteral("warning")
                                                  : QStringLiteral("error");
}
