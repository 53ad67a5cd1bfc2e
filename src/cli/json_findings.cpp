/*
 * Prints findings as one JSON document that is assembled by hand around small objects serialised
 * by Qt. The opening is written once, by whichever of file() and finish() comes first, and
 * finish() closes it, so finish() has to be the last call. Each file adds one object with its
 * path, its trouble if there is one, and its findings.
 */
#include "cli/findings_formats.h"

#include <QJsonObject>

namespace {

QJsonObject jsonOf(const Finding &finding) {
    QJsonObject object{
        {QStringLiteral("kind"), finding.kind},
        {QStringLiteral("severity"), severityName(finding.severity)},
        {QStringLiteral("row"), finding.row},
        {QStringLiteral("cell"), finding.cell},
        {QStringLiteral("line"), finding.line},
        {QStringLiteral("column"), finding.column},
        {QStringLiteral("offset"), finding.offset},
        {QStringLiteral("value"), finding.value},
        {QStringLiteral("message"), ::jsonOf(finding.message)},
    };
    // The field key is left out, not written empty, when the finding names no column in either
    // language.
    if (!finding.fieldName.en.isEmpty() || !finding.fieldName.zh.isEmpty())
        object.insert(QStringLiteral("field"), ::jsonOf(finding.fieldName));
    return object;
}

// {"version": 1, "files": [...]}: the brackets are written here and each file's findings one
// object a line as the file comes, so that no document is held whole.
class JsonFindings final : public FindingsFormatter {
public:
    explicit JsonFindings(FILE *out) : _out(out) {}

    void file(const FileFindings &findings) override {
        begin();
        QJsonObject head{{QStringLiteral("path"), findings.path}};
        if (findings.trouble)
            head.insert(QStringLiteral("trouble"), ::jsonOf(*findings.trouble));
        // For a path a.csv the head is {"path":"a.csv"}; without its last brace it can go on with
        // ,"findings":[ and is closed by the ]} below.
        QByteArray opening = jsonText(head);
        // The findings follow inside the same object.
        opening.chop(1);
        _out.append((_files++ == 0 ? "\n" : ",\n") + opening + ",\"findings\":[");
        // A line break comes before the first finding and a comma before each later one, so a file
        // with none gets an empty array.
        const char *separator = "\n";
        for (const Finding &finding : findings.findings) {
            _out.append(separator + jsonText(jsonOf(finding)));
            separator = ",\n";
        }
        _out.append("]}");
        _out.flush();
    }

    void finish() override {
        // With no file printed, this still writes the opening, so the document is complete with an
        // empty files array.
        begin();
        _out.append("\n]}\n");
        _out.flush();
    }

private:
    void begin() {
        if (_begun)
            return;
        _begun = true;
        _out.append("{\"version\":1,\"files\":[");
    }

    OutputSink _out;
    bool _begun = false;
    qint64 _files = 0;
};

} // namespace

std::unique_ptr<FindingsFormatter> makeJsonFindings(FILE *out) {
    return std::make_unique<JsonFindings>(out);
}
