/*
 * Streams findings as a single SARIF log: results go out file by file, while read failures gather
 * in memory until the end. The first call to file() or finish() writes the log's opening with the
 * rule table, file() then adds elements to the open results array, and finish() closes it and
 * appends the invocation. The outer JSON is joined by hand from text fragments around serialized
 * objects, so the brackets opened in begin() have to match those closed in finish(). finish() must
 * be called once, after the last file.
 */
#include "cli/findings_formats.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

QJsonObject sarifMessage(const QString &text) {
    return QJsonObject{{QStringLiteral("text"), text}};
}

// The path as a URI reference: a relative path stays relative (code-scanning services resolve
// it against the checkout), an absolute one becomes a file: URI; both percent-encoded.
QString artifactUri(const QString &path) {
    QUrl url;
    if (QDir::isAbsolutePath(path)) {
        url = QUrl::fromLocalFile(path);
    } else {
        // Without a slash indexOf gives -1 and left(-1) the whole text, so a bare a:b.csv is
        // tested too and becomes ./a:b.csv.
        QString relative = QDir::fromNativeSeparators(path);
        // A colon in the first segment would be read as the end of a scheme.
        if (relative.left(relative.indexOf(u'/')).contains(u':'))
            relative.prepend(QStringLiteral("./"));
        // DecodedMode takes a percent sign in the name literally: a file called a%20b comes out as
        // a%2520b, not as a name with a space.
        url.setPath(relative, QUrl::DecodedMode);
    }
    // Brackets are replaced only after encoding; done earlier, the percent sign of %5B would
    // itself be encoded to %255B.
    QString uri = url.toString(QUrl::FullyEncoded);
    // QUrl leaves brackets alone, which a URI allows only around an IPv6 host.
    uri.replace(u'[', QLatin1String("%5B"));
    uri.replace(u']', QLatin1String("%5D"));
    return uri;
}

QJsonObject fileLocation(const QString &uri) {
    return QJsonObject{{QStringLiteral("physicalLocation"),
                        QJsonObject{{QStringLiteral("artifactLocation"),
                                     QJsonObject{{QStringLiteral("uri"), uri}}}}}};
}

QJsonObject driver(TranslateEnum language) {
    QJsonArray rules;
    for (const FindingRule &rule : findingRules()) {
        rules.append(QJsonObject{
            {QStringLiteral("id"), QString::fromUtf8(rule.id)},
            {QStringLiteral("shortDescription"), sarifMessage(rule.description.in(language))},
            {QStringLiteral("fullDescription"), sarifMessage(rule.description.in(language))},
            {QStringLiteral("help"), sarifMessage(rule.help.in(language))},
            {QStringLiteral("defaultConfiguration"),
             QJsonObject{{QStringLiteral("level"), severityName(rule.severity)}}},
        });
    }
    return QJsonObject{
        {QStringLiteral("name"), QStringLiteral("teabrew")},
        {QStringLiteral("version"), QStringLiteral(TEABREW_VERSION)},
        {QStringLiteral("rules"), rules},
    };
}

// One SARIF 2.1.0 log of one run. Its results are written as the files come; what is known only
// at the end (whether every file could be read, and why not) follows them in the invocation.
class SarifFindings final : public FindingsFormatter {
public:
    SarifFindings(FILE *out, TranslateEnum language) : _out(out), _language(language) {
        // ruleIndex must be the rule's position in the array that driver() writes, so both walk
        // findingRules() in the same unfiltered order.
        const std::vector<FindingRule> &rules = findingRules();
        for (size_t i = 0; i < rules.size(); ++i)
            _ruleIndex.insert(QString::fromUtf8(rules[i].id), qint64(i));
    }

    void file(const FileFindings &findings) override {
        begin();
        const QString uri = artifactUri(findings.path);
        // A failure cannot be written here, as the results array is still open; it waits for
        // finish(). Findings that come with it are still written below.
        if (findings.trouble) {
            _troubles.append(QJsonObject{
                {QStringLiteral("level"), QStringLiteral("error")},
                {QStringLiteral("message"), sarifMessage(findings.trouble->in(_language))},
                {QStringLiteral("locations"), QJsonArray{fileLocation(uri)}},
            });
        }
        for (const Finding &finding : findings.findings) {
            QJsonObject shown = result(finding, uri);
            // Only what the change adds is reported against a baseline.
            if (findings.againstBaseline)
                shown.insert(QStringLiteral("baselineState"), QStringLiteral("new"));
            // The separator goes before each result and the count runs across files, so three
            // results get "\n", ",\n", ",\n" and no comma trails.
            _out.append(_results++ == 0 ? "\n" : ",\n");
            _out.append(jsonText(shown));
        }
        _out.flush();
    }

    void finish() override {
        // With no file at all this still opens the log, which then holds an empty results array.
        begin();
        // Only files with trouble make the run unsuccessful; findings, even errors, do not.
        QJsonObject invocation{{QStringLiteral("executionSuccessful"), _troubles.isEmpty()}};
        if (!_troubles.isEmpty())
            invocation.insert(QStringLiteral("toolExecutionNotifications"), _troubles);
        // Closes, in order, the results, then after the invocation its array, the run, the runs
        // and the log.
        _out.append("\n],\"invocations\":[" + jsonText(invocation) + "]}]}\n");
        _out.flush();
    }

private:
    void begin() {
        if (_begun)
            return;
        _begun = true;
        const QJsonObject tool{{QStringLiteral("driver"), driver(_language)}};
        _out.append(R"({"$schema":"https://json.schemastore.org/sarif-2.1.0.json",)"
                    R"("version":"2.1.0","runs":[{"tool":)" +
                    jsonText(tool) + R"(,"columnKind":"unicodeCodePoints","results":[)");
    }

    QJsonObject result(const Finding &finding, const QString &uri) const {
        QJsonObject location = fileLocation(uri);
        // Lines and columns count from 1, so 0 means unknown, while offset 0 is the first byte and
        // only a negative one is left out. Without a line the result names just the file.
        if (finding.line > 0) {
            QJsonObject region{{QStringLiteral("startLine"), finding.line}};
            if (finding.column > 0)
                region.insert(QStringLiteral("startColumn"), finding.column);
            if (finding.offset >= 0)
                region.insert(QStringLiteral("byteOffset"), finding.offset);
            // toObject() returns a copy, so the changed object has to be inserted back.
            QJsonObject physical = location[QStringLiteral("physicalLocation")].toObject();
            physical.insert(QStringLiteral("region"), region);
            location.insert(QStringLiteral("physicalLocation"), physical);
        }
        QJsonObject result{
            {QStringLiteral("ruleId"), finding.kind},
            {QStringLiteral("level"), severityName(finding.severity)},
            {QStringLiteral("message"), sarifMessage(finding.message.in(_language))},
            {QStringLiteral("locations"), QJsonArray{location}},
        };
        // A kind missing from the rule table keeps its ruleId and goes without an index.
        const auto index = _ruleIndex.constFind(finding.kind);
        if (index != _ruleIndex.cend())
            result.insert(QStringLiteral("ruleIndex"), *index);
        return result;
    }

    OutputSink _out;
    TranslateEnum _language;
    QHash<QString, qint64> _ruleIndex;
    QJsonArray _troubles;
    bool _begun = false;
    qint64 _results = 0;
};

} // namespace

std::unique_ptr<FindingsFormatter> makeSarifFindings(FILE *out, TranslateEnum language) {
    return std::make_unique<SarifFindings>(out, language);
}
