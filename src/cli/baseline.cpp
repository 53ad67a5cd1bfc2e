#include "cli/baseline.h"

#include "cli/file_findings.h"
#include "merge/settings_row_texts.h"
#include "rules/row_failures.h"

#include <algorithm>

namespace {

// NEW's settings rows paired with OLD's by their cells' texts.
struct AlignedRows {
    // Indexed by NEW's row; a negative entry means that no row of OLD was paired with it.
    MergeVector<qint64> oldRowOf;

    AlignedRows(const SettingsFile &oldFile, const SettingsFile &newFile)
        : oldRowOf(SettingsRowTexts(oldFile.rows, newFile.rows).align()) {}
};

// The fields that failed in the OLD row a NEW row pairs with. OLD is read without its checks:
// only the rows that NEW's failures pair with are judged.
FieldMask failedBefore(size_t newRow, const SettingsFile &oldFile, const AlignedRows &rows) {
    if (newRow >= rows.oldRowOf.size())
        return 0;
    const qint64 oldRow = rows.oldRowOf[newRow];
    if (oldRow < 0 || oldRow >= oldFile.rows.size())
        return 0;
    return failingFieldsOf(oldFile.rows, oldRow);
}

bool failedBefore(const Finding &finding, const SettingsFile &oldFile, const AlignedRows &rows) {
    const qsizetype newRow = finding.row - firstSettingsRow;
    if (newRow < 0 || finding.cell < 1)
        return false;
    return (failedBefore(size_t(newRow), oldFile, rows) &
            FieldMask(1U << unsigned(finding.cell - 1))) != 0;
}

bool hasKind(const FileFindings &findings, const QString &kind) {
    return std::any_of(findings.findings.cbegin(), findings.findings.cend(),
                       [&kind](const Finding &finding) { return finding.kind == kind; });
}

} // namespace

FileFindings findingsAddedSince(const QString &oldPath, const QString &newPath,
                                std::optional<LocalizedText> *oldIgnored) {
    std::optional<SettingsFile> oldFile;
    std::optional<SettingsFile> newFile;
    // OLD's values are judged only where NEW's findings need them, and its bytes are let go
    // before NEW is read, once it is known whether it has any.
    bool oldEmpty = false;
    const FileFindings before = [&] {
        QByteArray oldBytes;
        FileFindings findings =
            checkSettingsFile(oldPath, &oldFile, &oldBytes, FileReading::Strict, false);
        oldEmpty = oldBytes.isEmpty();
        return findings;
    }();
    // NEW's failures that OLD has too are dropped before they are made findings and placed:
    // most of a file's findings are old. That aligns the rows while NEW's bytes are still read
    // for the findings' places, which costs nothing where NEW's values lie in them; otherwise
    // the rows are aligned once the bytes are gone, and the old findings dropped then.
    std::optional<AlignedRows> rows;
    const FailureFilter dropOld = [&](SettingsFile &file) {
        if (!oldFile || !file.rows.values().holdsBytes())
            return;
        rows.emplace(*oldFile, file);
        for (size_t row = 0; row < file.rowFailures.size(); ++row) {
            if (file.rowFailures[row])
                file.rowFailures[row] &= FieldMask(~failedBefore(row, *oldFile, *rows));
        }
    };
    FileFindings after =
        checkSettingsFile(newPath, &newFile, nullptr, FileReading::Strict, true, dropOld);
    after.againstBaseline = true;
    if (before.trouble) {
        after.findings.clear();
        after.trouble = before.trouble;
        return after;
    }
    if (after.trouble)
        return after;
    // An empty OLD is what a file added since holds before: nothing to warn of.
    if (!oldFile && oldIgnored && !oldEmpty)
        *oldIgnored = before.findings.front().message;
    if (!newFile || !oldFile) {
        // A layout finding is old where OLD broke the layout the same way; OLD's values say
        // nothing about a file whose rows could not be read.
        if (!oldFile && !newFile && hasKind(before, after.findings.front().kind))
            after.findings.clear();
        return after;
    }
    if (!rows)
        rows.emplace(*oldFile, *newFile);
    std::vector<Finding> added;
    for (Finding &finding : after.findings) {
        const bool old = finding.severity == Finding::Severity::Warning
                             ? hasKind(before, finding.kind)
                             : failedBefore(finding, *oldFile, *rows);
        if (!old)
            added.push_back(std::move(finding));
    }
    after.findings = std::move(added);
    return after;
}
