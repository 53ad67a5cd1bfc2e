#pragma once

#include "cli/finding.h"
#include "format/settings_layout.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads and checks one settings file: its findings in file order, each placed in the file, or
// the trouble that kept it from being read. The file is handed out when its layout holds, and
// the bytes read whenever it could be read.
FileFindings checkSettingsFile(const QString &path, std::optional<SettingsFile> *loaded = nullptr,
                               QByteArray *bytesRead = nullptr);
// The same for bytes already read from the path.
FileFindings checkSettingsBytes(const QString &path, const QByteArray &bytes,
                                std::optional<SettingsFile> *loaded = nullptr);

// The rule id of a settings column's findings; empty for the unchecked tea species.
QString ruleIdOf(SettingsField field);
