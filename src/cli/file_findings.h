#pragma once

#include "cli/finding.h"
#include "format/settings_layout.h"
#include "format/spreadsheet_text.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QString>

#include <functional>
#include <optional>

// The name that stands for standard input among a command's files, and its place in findings.
inline bool isStandardInput(const QString &path) {
    return path == QLatin1String("-");
}
QString placeOf(const QString &path);
// The bytes of the file, or of standard input for "-"; throws UserFacingError naming the place.
QByteArray readInput(const QString &path);

// Reads and checks one settings file: its findings in file order, each placed in the file, or
// the trouble that kept it from being read. The file is handed out when its layout holds, and
// the bytes read whenever it could be read. Read FromSpreadsheet, the file is read as
// spreadsheets and data tools write it (inDialectForm), and the findings are placed in the file
// as it is; read strictly, a refusal that reading would avoid names its cause and the way.
// Without checkValues the values are not judged (the file's rowFailures stay empty) and the
// findings are those of its layout alone. A failure filter is handed the file once it is read
// and judged, before its findings are made, and may clear failures that want no finding.
using FailureFilter = std::function<void(SettingsFile &)>;
FileFindings checkSettingsFile(const QString &path, std::optional<SettingsFile> *loaded = nullptr,
                               QByteArray *bytesRead = nullptr,
                               FileReading reading = FileReading::Strict, bool checkValues = true,
                               const FailureFilter &filter = {});
// The line for the error stream where reading the file as a spreadsheet wrote it mended it:
// "PATH: note: ...".
std::optional<QString> spreadsheetNote(const FileFindings &findings, TranslateEnum language);
// The same for bytes already read from the path, in the dialect's form or read strictly.
FileFindings checkSettingsBytes(const QString &path, const QByteArray &bytes,
                                std::optional<SettingsFile> *loaded = nullptr,
                                FileReading reading = FileReading::Strict, bool checkValues = true,
                                const FailureFilter &filter = {});
// The option that reads files as spreadsheets and data tools write them, --from-spreadsheet,
// with its earlier name --lf.
QCommandLineOption fromSpreadsheetOption(TranslateEnum language);

// The rule id of a settings column's findings; empty for the unchecked tea species.
QString ruleIdOf(SettingsField field);
