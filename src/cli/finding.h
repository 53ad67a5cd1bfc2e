#pragma once

#include "format/spreadsheet_text.h"
#include "i18n/translate_enum.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <vector>

// One thing a check found in a settings file, kept as data so that every output format prints
// the same facts.
struct Finding {
    enum class Severity { Error, Warning };

    // A stable rule id, as `findingRules()` lists them: "water-temperature", "tea-index", ...
    QString kind;
    Severity severity = Severity::Error;
    // The record's row and cell, counted from 1; 0 where the finding names none.
    int row = 0;
    int cell = 0;
    // The name of a settings value's column ("Water temperature"), empty elsewhere.
    LocalizedText fieldName;
    // Where the cell starts in the file: physical line and column from 1 (lines end at LF; the
    // column counts characters, a byte-order mark not among them), and the byte offset from 0.
    // Line 0 where the finding has no place in the file.
    qint64 line = 0;
    qint64 column = 0;
    qint64 offset = -1;
    // The value that fails, as read; empty for layout findings.
    QString value;
    // The whole sentence, "Row 5, cell 1 (Water temperature): ...", in both languages.
    LocalizedText message;
};

// What checking one file gave: its findings in file order, or the trouble that kept it from
// being read (a missing file, a read error), which is no finding about its content.
struct FileFindings {
    QString path;
    std::vector<Finding> findings;
    std::optional<LocalizedText> trouble;
    // Read as spreadsheets and data tools write files: what that mended.
    SpreadsheetShapes mended;
    // The findings are those a change added against a baseline (check --baseline).
    bool againstBaseline = false;

    bool hasErrors() const {
        return std::any_of(findings.begin(), findings.end(), [](const Finding &finding) {
            return finding.severity == Finding::Severity::Error;
        });
    }
};

// A rule a finding can name: its id and what it asks, for formats that list rules (SARIF).
struct FindingRule {
    const char *id;
    LocalizedText description;
    // How its findings count unless one says otherwise: SARIF's default level for the rule.
    Finding::Severity severity = Finding::Severity::Error;
    // What to do about a finding of it.
    LocalizedText help;
};
const std::vector<FindingRule> &findingRules();
