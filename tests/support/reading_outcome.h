/*
 * Flattens the result of a read into text, so that two readings can be held against each other
 * with one string comparison. The read is passed in as a function and runs inside the try block,
 * which lets a refused file give a comparable line as well. A file that is read gives one line for
 * each part in a fixed order, with optional lines only for rewritten text rows and a warning.
 */
#pragma once

#include "format/settings_layout.h"
#include "format/written_bytes.h"
#include "i18n/user_facing_error.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// What reading a settings file gave, as one text to compare: every part of the file, each
// settings row with its failing fields and the cells the writer writes otherwise, the rows of
// text written otherwise, and the warning; or the finding with its kind, row and cell.
inline QString readingOutcome(const std::function<SettingsFile()> &read) {
    // Only a UserFacingError becomes a finding; another exception passes through to the caller.
    try {
        const SettingsFile file = read();
        QStringList lines;
        lines << QStringLiteral("header ") + file.headerRow.toList().join(u'|');
        QStringList teas;
        for (const TeaModel &tea : file.teas)
            teas << QString::number(tea.index) + u':' + tea.name;
        lines << QStringLiteral("teas ") + teas.join(u'|');
        lines << QStringLiteral("title ") + file.titleRow.toList().join(u'|');
        const auto shown = [](const ExportRewrites::Rewrite &rewrite) {
            return rewrite.before + u'>' + rewrite.after;
        };
        // The recorded rewrites and dropped cells are put in hashes by identity, so each cell or
        // row below finds its own directly.
        QHash<SettingsRows::ValueId, QString> rewritten;
        for (const auto &value : file.rewrites.values)
            rewritten.insert(value.first, shown(value.second));
        QHash<SettingsRows::RowId, QString> dropped;
        for (const auto &row : file.rewrites.droppedCells)
            dropped.insert(row.first, row.second);
        for (qsizetype row = 0; row < file.rows.size(); ++row) {
            QStringList cells;
            QStringList rewrites;
            for (int field = 0; field < settingsFieldCount; ++field) {
                cells << file.rows.text(row, SettingsField(field));
                const SettingsRows::ValueId id = file.rows.valueId(row, SettingsField(field));
                const auto rewrite = rewritten.constFind(id);
                const SettingsValues &values = file.rows.values();
                // A rewrite recorded for the cell comes first. Otherwise the file's flags say
                // whether number spans or unquoted spans are written differently, and the before
                // and after texts are worked out from the span. Field 0 going from 085 to 85 would
                // show as 0:085>85.
                if (rewrite != rewritten.cend())
                    rewrites << QString::number(field) + u':' + *rewrite;
                else if (file.rewrites.numberSpans && values.isNumberSpan(id))
                    rewrites << QString::number(field) + u':' +
                                    shown({shownText(values.spanText(id)), values.text(id)});
                else if (file.rewrites.unquotedSpans && values.isUnquotedSpan(id))
                    rewrites << QString::number(field) + u':' +
                                    shown(unquotedRewrite(values.spanText(id)));
            }
            // A row beyond the end of rowFailures shows -1, which keeps "no result held" apart
            // from a stored mask of 0.
            const int failing =
                size_t(row) < file.rowFailures.size() ? int(file.rowFailures[size_t(row)]) : -1;
            // The row number serves as the row's identity here, and a row with no dropped cells
            // shows an empty text after "drops".
            lines << QStringLiteral("row ") + cells.join(u'|') + QStringLiteral(" fails ") +
                         QString::number(failing) + QStringLiteral(" rewrites ") +
                         rewrites.join(u'|') + QStringLiteral(" drops ") +
                         dropped.value(SettingsRows::RowId(row));
        }
        lines << QStringLiteral("footer ") + file.footerRow.toList().join(u'|');
        // Only kinds that hold a rewrite add a line, labelled by number.
        for (size_t kind = 0; kind < ExportRewrites::textRowKinds; ++kind) {
            if (const auto &rewrite = file.rewrites.textRows[kind])
                lines << QStringLiteral("text row %1 rewritten ").arg(kind) + shown(*rewrite);
        }
        lines << QStringLiteral("byte-order mark %1, final line end %2")
                     .arg(file.rewrites.byteOrderMark)
                     .arg(file.rewrites.finalLineEnd);
        if (file.warning)
            lines << QStringLiteral("warning %1 (%2) at %3:%4")
                         .arg(file.warning->en, file.warningKind)
                         .arg(file.warningRow)
                         .arg(file.warningCell);
        return lines.join(u'\n');
    } catch (const UserFacingError &error) {
        // A finding replaces the whole text, so lines gathered before the error are not shown.
        return QStringLiteral("finding %1 (%2) at %3:%4")
            .arg(error.message().en, error.kind())
            .arg(error.row())
            .arg(error.cell());
    }
}
