#pragma once

#include "cli/finding.h"
#include "format/lf_row_ends.h"
#include "format/settings_layout.h"

#include <QByteArray>
#include <QString>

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
// the bytes read whenever it could be read. With LfToo, rows that end with LF alone are read as
// ending with CR LF (withCrLfRowEnds), and the findings are placed in the file as it is.
FileFindings checkSettingsFile(const QString &path, std::optional<SettingsFile> *loaded = nullptr,
                               QByteArray *bytesRead = nullptr, RowEnds rowEnds = RowEnds::CrLf);
// The line for the error stream where reading LF as a row end changed the file: "PATH: note: ...".
std::optional<QString> rowEndsNote(const FileFindings &findings, TranslateEnum language);
// The same for bytes already read from the path.
FileFindings checkSettingsBytes(const QString &path, const QByteArray &bytes,
                                std::optional<SettingsFile> *loaded = nullptr);

// The rule id of a settings column's findings; empty for the unchecked tea species.
QString ruleIdOf(SettingsField field);
