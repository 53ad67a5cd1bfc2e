#include "cli/file_findings.h"

#include "format/cell_location.h"
#include "i18n/user_facing_error.h"
#include "platform/text_file.h"

#include <QFile>

namespace {

void place(Finding &finding, const CellLocation &location) {
    finding.line = location.line;
    finding.column = location.column;
    finding.offset = location.offset;
}

Finding layoutFinding(const UserFacingError &error) {
    Finding finding;
    finding.kind = error.kind();
    finding.row = error.row();
    finding.cell = error.cell();
    finding.message = error.message();
    return finding;
}

Finding warningFinding(const SettingsFile &file) {
    Finding finding;
    finding.kind = file.warningKind;
    finding.severity = Finding::Severity::Warning;
    finding.row = file.warningRow;
    finding.cell = file.warningCell;
    finding.message = *file.warning;
    return finding;
}

Finding valueFinding(const SettingsFile &file, qsizetype row, const SettingsFieldInfo &info) {
    Finding finding;
    finding.kind = ruleIdOf(info.field);
    finding.row = int(row) + firstSettingsRow;
    finding.cell = int(info.field) + 1;
    finding.fieldName = TranslateExtension::columnTitle(info.title);
    finding.value = file.rows.text(row, info.field);
    const LocalizedText at =
        TranslateExtension::findingPlace(finding.row, finding.cell, finding.fieldName);
    const LocalizedText rule = TranslateExtension::fieldFails(info.validityKey, finding.value);
    finding.message = LocalizedText{at.zh + QString::fromUtf8("：") + rule.zh,
                                    at.en + QStringLiteral(": ") + rule.en};
    return finding;
}

} // namespace

QString ruleIdOf(SettingsField field) {
    switch (field) {
    case SettingsField::WaterTemp:
        return QStringLiteral("water-temperature");
    case SettingsField::SoakingTime:
        return QStringLiteral("soaking-time");
    case SettingsField::TotalWater:
        return QStringLiteral("total-water");
    case SettingsField::TeaSpecies:
        return {};
    default:
        return QStringLiteral("time-budget");
    }
}

QString placeOf(const QString &path) {
    return isStandardInput(path) ? QStringLiteral("<stdin>") : path;
}

QByteArray readInput(const QString &path) {
    if (!isStandardInput(path))
        return LocalTextFiles().readAll(path);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw UserFacingError(TranslateExtension::cannotRead(placeOf(path), input.errorString()));
    QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw UserFacingError(TranslateExtension::cannotRead(placeOf(path), input.errorString()));
    return bytes;
}

FileFindings checkSettingsFile(const QString &filePath, std::optional<SettingsFile> *loaded,
                               QByteArray *bytesRead, RowEnds rowEnds) {
    const QString path = placeOf(filePath);
    QByteArray bytes;
    try {
        bytes = readInput(filePath);
    } catch (const UserFacingError &error) {
        FileFindings result;
        result.path = path;
        // The message names the file.
        result.trouble = error.message();
        return result;
    }
    FileFindings findings;
    if (rowEnds == RowEnds::LfToo) {
        CrLfText text = withCrLfRowEnds(bytes);
        findings = checkSettingsBytes(path, text.bytes, loaded);
        // Lines and columns are the file's already: only the bytes before a cell moved, which
        // a second copy keeping its shifts tells, made only for a file with findings.
        if (!findings.findings.empty()) {
            text = withCrLfRowEnds(bytes, true);
            for (Finding &finding : findings.findings) {
                if (finding.offset >= 0)
                    finding.offset = text.fileOffset(finding.offset);
            }
        }
        findings.lfRowEnds = text.lfRowEnds;
        findings.paddingDropped = text.paddingDropped;
    } else {
        findings = checkSettingsBytes(path, bytes, loaded);
    }
    if (bytesRead)
        *bytesRead = std::move(bytes);
    return findings;
}

FileFindings checkSettingsBytes(const QString &path, const QByteArray &bytes,
                                std::optional<SettingsFile> *loaded) {
    FileFindings result;
    result.path = path;
    CellLocator locator(bytes);
    SettingsFile file;
    try {
        file = readSettingsFile(bytes);
    } catch (const UserFacingError &error) {
        result.findings.push_back(layoutFinding(error));
        place(result.findings.back(), locator.locate(error.row(), error.cell()));
        return result;
    }
    // The warning names a row before the values' rows or the end of the file: it goes first
    // when it comes first.
    const bool warningFirst = file.warning && file.warningRow < firstSettingsRow;
    if (warningFirst)
        result.findings.push_back(warningFinding(file));
    for (size_t row = 0; row < file.rowFailures.size(); ++row) {
        const FieldMask failing = file.rowFailures[row];
        if (!failing)
            continue;
        for (const SettingsFieldInfo &info : settingsFields()) {
            if (failing & FieldMask(1U << unsigned(info.field)))
                result.findings.push_back(valueFinding(file, qsizetype(row), info));
        }
    }
    if (file.warning && !warningFirst) {
        // An open quote inside the settings rows: its row may come before failing rows.
        const Finding warning = warningFinding(file);
        auto at = result.findings.begin();
        while (at != result.findings.end() && at->row <= warning.row)
            ++at;
        result.findings.insert(at, warning);
    }
    for (Finding &finding : result.findings) {
        // The lone quote after the last row is in no row: it is the file's last character.
        place(finding, finding.kind == QLatin1String("lone-quote")
                           ? locator.locateLastCharacter()
                           : locator.locate(finding.row, finding.cell));
    }
    if (loaded)
        *loaded = std::move(file);
    return result;
}

std::optional<QString> rowEndsNote(const FileFindings &findings, TranslateEnum language) {
    if (findings.lfRowEnds == 0 && findings.paddingDropped == 0)
        return std::nullopt;
    return QStringLiteral("%1: %2: %3")
        .arg(findings.path, TranslateExtension::noteLabel().in(language),
             TranslateExtension::readWithLfRowEnds(findings.lfRowEnds, findings.paddingDropped)
                 .in(language));
}
