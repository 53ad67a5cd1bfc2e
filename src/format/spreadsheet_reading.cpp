/*
 * Explains a refusal by the strict reader through a second reading of the same bytes in mended
 * form. If that reading succeeds, the shapes that were mended are the cause, and the row and cell
 * of the first refusal pick the message. For a file that was read after mending, the changed rows
 * of text and the shapes are recorded in its rewrites instead.
 */
#include "format/spreadsheet_reading.h"

#include "format/written_bytes.h"

#include <string_view>

namespace {

constexpr int teaIndexRow = 2;

} // namespace

std::optional<SpreadsheetShapeRefused> spreadsheetRefusal(QByteArrayView bytes,
                                                          const UserFacingError &refusal) {
    using Cause = SpreadsheetShapeRefused::Cause;
    SpreadsheetText text = inDialectForm(bytes);
    // Too few rows that end with LF alone: the line ends are what to mend, whatever else.
    if (const auto *lf = dynamic_cast<const SpreadsheetShapeRefused *>(&refusal)) {
        SpreadsheetShapeRefused named = *lf;
        named.setShapes(text.shapes);
        return named;
    }
    // Markers a merge left are to be resolved first, however the rest would read.
    if (!text.shapes.any() || refusal.kind() == QLatin1String("merge-conflict"))
        return std::nullopt;
    const SpreadsheetShapes shapes = text.shapes;
    try {
        // Only success or a throw matters here, so the result is dropped. The text's bytes are
        // moved away, but its counts and positions are still read below.
        readSettingsFile(std::move(text.bytes), false);
    } catch (const UserFacingError &) {
        return std::nullopt;
    }
    const auto named = [&](LocalizedText message, Cause cause) {
        SpreadsheetShapeRefused refused(std::move(message), refusal.row(), refusal.cell(),
                                        refusal.kind(), cause);
        refused.setShapes(shapes);
        return refused;
    };
    if (refusal.kind() == QLatin1String("tea-index") && refusal.row() == teaIndexRow) {
        // With five cells of which three are kept, padding is 2 and starts at cell 4: a refusal at
        // cell 4 or 5 is blamed on it, one at cell 2 is not.
        if (text.teaIndexPadding > 0 && refusal.cell() >= text.teaIndexPaddingFrom)
            return named(TranslateExtension::rowPadded(teaIndexRow, text.teaIndexPadding),
                         Cause::Padding);
        // Cells count from 1, and firstQuotedIndex stays 0 where no index lost its quotes.
        if (refusal.cell() == text.firstQuotedIndex)
            return named(TranslateExtension::teaIndexInQuotes(teaIndexRow, refusal.cell()),
                         Cause::QuotedIndex);
    }
    // The scanner put an empty closing row after this one, which held a number and at least eight
    // cells.
    if (refusal.kind() == QLatin1String("number-in-text-row") && shapes.lastRowRestored &&
        refusal.row() == text.restoredAfterRow)
        return named(TranslateExtension::lastRowLeftOut(refusal.row()), Cause::LastRowLeftOut);
    return named(TranslateExtension::readsFromSpreadsheet(refusal.message()), Cause::Other);
}

void noteSpreadsheetRewrites(SettingsFile &file, const SpreadsheetText &text) {
    using Kind = ExportRewrites::TextRowKind;
    // Builds the row from the parsed file, whose rows must therefore be filled in already.
    const auto written = [&file](Kind kind) {
        switch (kind) {
        case Kind::Header:
            return headerRowBytes(file.headerRow);
        case Kind::TeaIndexes:
            return teaIndexRowBytes(file.teas);
        case Kind::TeaNames:
            return teaNameRowBytes(file.teas);
        case Kind::Title:
            return titleRowBytes(file.titleRow);
        case Kind::Footer:
            break;
        }
        return footerRowBytes(file.footerRow);
    };
    for (size_t row = 0; row < text.changedTextRows.size(); ++row) {
        if (const std::optional<QByteArray> &before = text.changedTextRows[row]) {
            // The slot number doubles as the kind, so both orders must agree: file row 3 is slot
            // 2, the tea names.
            file.rewrites.textRows[row] = rewriteOf(
                std::string_view(before->constData(), size_t(before->size())), written(Kind(row)));
        }
    }
    file.rewrites.fromSpreadsheet = text.shapes;
}
