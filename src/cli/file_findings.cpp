/*
 * Turns the bytes of a settings file into findings ordered by row, each with its line, column and
 * byte offset. checkSettingsFile fetches the bytes, rewrites them first when they are to be read
 * as a spreadsheet's, and hands them to checkSettingsBytes, which parses them and gathers either
 * the refusal or the warning and the failing values. Findings are built with row and cell alone; a
 * CellLocator over the same bytes then fills in the place. Offsets found in rewritten bytes are
 * mapped back to the file's own at the end.
 */
#include "cli/file_findings.h"

#include "format/cell_location.h"
#include "format/spreadsheet_reading.h"
#include "i18n/user_facing_error.h"
#include "platform/text_file.h"
#include "rules/brewing_rules.h"

#include <QFile>

namespace {

void place(Finding &finding, const CellLocation &location) {
    finding.line = location.line;
    finding.column = location.column;
    finding.offset = location.offset;
}

// The severity stays at its default, Error, and the place is still unset until checkSettingsBytes
// fills it in.
Finding layoutFinding(const UserFacingError &error) {
    Finding finding;
    finding.kind = error.kind();
    finding.row = error.row();
    finding.cell = error.cell();
    finding.message = error.message();
    return finding;
}

// The caller makes sure that file.warning is set, as its text is dereferenced here.
Finding warningFinding(const SettingsFile &file) {
    Finding finding;
    finding.kind = file.warningKind;
    finding.severity = Finding::Severity::Warning;
    finding.row = file.warningRow;
    finding.cell = file.warningCell;
    finding.message = *file.warning;
    return finding;
}

// Takes the row as an index from 0 among the settings rows and stores it as the file counts it:
// index 2 becomes firstSettingsRow + 2, and the field numbered 0 becomes cell 1. The field must
// have a rule, since the failure text comes from it.
Finding valueFinding(const SettingsFile &file, qsizetype row, const SettingsFieldInfo &info) {
    Finding finding;
    finding.kind = ruleIdOf(info.field);
    finding.row = int(row) + firstSettingsRow;
    finding.cell = int(info.field) + 1;
    finding.fieldName = TranslateExtension::columnTitle(info.title);
    finding.value = file.rows.text(row, info.field);
    const LocalizedText at =
        TranslateExtension::findingPlace(finding.row, finding.cell, finding.fieldName);
    const LocalizedText rule = ruleOf(info.field)->failureOf(finding.value);
    finding.message = LocalizedText{at.zh + QString::fromUtf8("：") + rule.zh,
                                    at.en + QStringLiteral(": ") + rule.en};
    return finding;
}

} // namespace

QString ruleIdOf(SettingsField field) {
    const BrewingRule *rule = ruleOf(field);
    return rule ? QString::fromUtf8(rule->id) : QString();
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
    // readAll cannot report a failure in what it returns, so only error() tells a read that broke
    // off from a short input.
    if (input.error() != QFileDevice::NoError)
        throw UserFacingError(TranslateExtension::cannotRead(placeOf(path), input.errorString()));
    return bytes;
}

FileFindings checkSettingsFile(const QString &filePath, std::optional<SettingsFile> *loaded,
                               QByteArray *bytesRead, FileReading reading, bool checkValues,
                               const FailureFilter &filter) {
    // The shown name is kept apart from filePath: readInput has to see "-" itself, not "<stdin>",
    // to choose standard input.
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
    if (reading == FileReading::FromSpreadsheet) {
        SpreadsheetText text = inDialectForm(bytes);
        findings = checkSettingsBytes(path, text.bytes, loaded, reading, checkValues, filter);
        // The optional is filled when the layout held; after a refusal there are no rows to note
        // rewrites on.
        if (loaded && *loaded)
            noteSpreadsheetRewrites(**loaded, text);
        // Lines and columns are the file's already: only the bytes before a cell moved, which
        // a second copy keeping its shifts tells, made only for a file with findings.
        if (!findings.findings.empty()) {
            text = inDialectForm(bytes, true);
            for (Finding &finding : findings.findings) {
                // An offset of -1 means that the finding has no place, so it is not mapped.
                if (finding.offset >= 0)
                    finding.offset = text.fileOffset(finding.offset);
            }
        }
        findings.mended = text.shapes;
    } else {
        findings = checkSettingsBytes(path, bytes, loaded, reading, checkValues, filter);
    }
    // Moved out last, because the second copy above is still made from these bytes. They are
    // handed out for a refused layout too.
    if (bytesRead)
        *bytesRead = std::move(bytes);
    return findings;
}

FileFindings checkSettingsBytes(const QString &path, const QByteArray &bytes,
                                std::optional<SettingsFile> *loaded, FileReading reading,
                                bool checkValues, const FailureFilter &filter) {
    FileFindings result;
    result.path = path;
    CellLocator locator(bytes);
    SettingsFile file;
    try {
        file = readSettingsFile(bytes, checkValues);
    } catch (const UserFacingError &error) {
        std::optional<SpreadsheetShapeRefused> named;
        if (reading == FileReading::Strict)
            named = spreadsheetRefusal(bytes, error);
        result.findings.push_back(layoutFinding(named ? *named : error));
        if (named) {
            // The way to read it goes with the cause.
            LocalizedText &message = result.findings.back().message;
            const LocalizedText way = TranslateExtension::fromSpreadsheetWay();
            message = LocalizedText{message.zh + way.zh, message.en + QLatin1Char(' ') + way.en};
        }
        place(result.findings.back(), locator.locate(error.row(), error.cell()));
        // A refused layout leaves no values to judge: this is the one finding, the filter is not
        // called and loaded keeps what it held.
        return result;
    }
    // Runs before rowFailures is read, so a bit cleared here yields no finding. The file handed
    // out below carries the filter's changes too.
    if (filter)
        filter(file);
    // The warning names a row before the values' rows or the end of the file: it goes first
    // when it comes first.
    const bool warningFirst = file.warning && file.warningRow < firstSettingsRow;
    if (warningFirst)
        result.findings.push_back(warningFinding(file));
    for (size_t row = 0; row < file.rowFailures.size(); ++row) {
        // Bit n stands for the field whose enum value is n: a mask of 5 (binary 101) gives
        // findings for fields 0 and 2.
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
        // The findings so far ascend by row, and the warning goes after those of its own row: with
        // findings in rows 6, 9 and 12, a warning in row 9 lands just before the one in row 12.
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

std::optional<QString> spreadsheetNote(const FileFindings &findings, TranslateEnum language) {
    const SpreadsheetShapes &mended = findings.mended;
    if (!mended.any())
        return std::nullopt;
    // One arg call with all three texts fills the places in a single pass, so a "%2" inside the
    // path is not taken for a place to fill.
    return QStringLiteral("%1: %2: %3")
        .arg(findings.path, TranslateExtension::noteLabel().in(language),
             TranslateExtension::readFromSpreadsheet(mended.lfRowEnds, mended.paddingCells,
                                                     mended.paddedRows, mended.quotedIndexes,
                                                     mended.lastRowRestored)
                 .in(language));
}

QCommandLineOption fromSpreadsheetOption(TranslateEnum language) {
    return QCommandLineOption({QStringLiteral("from-spreadsheet"), QStringLiteral("lf")},
                              TranslateExtension::fromSpreadsheetOption().in(language));
}
