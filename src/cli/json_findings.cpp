#include "cli/findings_formats.h"

#include <QJsonObject>

namespace {

// A place that the finding has; null where it names none (a finding of the whole file).
QJsonValue placeValue(qint64 value, qint64 none) {
    return value == none ? QJsonValue() : QJsonValue(value);
}

QJsonObject jsonOf(const Finding &finding) {
    QJsonObject object{
        {QStringLiteral("kind"), finding.kind},
        {QStringLiteral("severity"), severityName(finding.severity)},
        {QStringLiteral("row"), placeValue(finding.row, 0)},
        {QStringLiteral("cell"), placeValue(finding.cell, 0)},
        {QStringLiteral("line"), placeValue(finding.line, 0)},
        {QStringLiteral("column"), placeValue(finding.column, 0)},
        {QStringLiteral("offset"), placeValue(finding.offset, -1)},
        {QStringLiteral("value"), finding.value},
        {QStringLiteral("message"), ::jsonOf(finding.message)},
    };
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
