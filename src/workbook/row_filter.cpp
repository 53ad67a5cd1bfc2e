/*
 * Turns a filter into the positions of the settings rows it keeps, with one helper for each way of
 * choosing. The failing and find filters walk single cells and fold those of one row into one
 * entry. The changed and column filters first mark row identities, since edits are keyed by
 * identity and not by position, and then walk the rows as they stand now. Nothing is kept between
 * calls, so the result holds only until the workbook changes.
 */
#include "workbook/row_filter.h"

#include "workbook/cell_finder.h"
#include "workbook/cell_order.h"
#include "workbook/csv_vm.h"

#include <algorithm>

namespace {

using Table = CheckedCell::Table;

// The rows with a failing value, from the failing cells in file order.
std::vector<int> failingRows(const CsvVm &workbook) {
    std::vector<int> rows;
    std::optional<CheckedCell> cell = workbook.nextFailing(std::nullopt, true);
    // The search wraps round and never runs out while something fails, so coming back to the first
    // cell is what ends the loop. With a single failing cell the second call already returns it.
    std::optional<CheckedCell> first = cell;
    while (cell) {
        // Comparing with the last row is enough, as the failing cells of a row follow one another.
        // Failures in rows 4, 4 and 7 give 4 and 7.
        if (cell->table == Table::Settings && (rows.empty() || rows.back() != cell->position))
            rows.push_back(cell->position);
        cell = workbook.nextFailing(cell, true);
        if (cell == first)
            break;
    }
    return rows;
}

// Whether each row identity has pending edits or conflicts, and the rows that have, or are new.
std::vector<int> changedRows(const CsvVm &workbook) {
    const SettingsRows &rows = workbook.rows();
    // Sized by the identities known, which need not be as many as the rows standing now. A mark on
    // an identity that no row has is never read.
    std::vector<bool> marked(size_t(rows.knownRowCount()), false);
    for (const CsvVm::PendingEdits *edits : {&workbook.modifiedValues(), &workbook.conflicts()}) {
        for (auto row = edits->cbegin(); row != edits->cend(); ++row) {
            if (row.key() < marked.size())
                marked[row.key()] = true;
        }
    }
    std::vector<int> kept;
    for (int row = 0; row < int(rows.size()); ++row) {
        if (marked[rows.rowId(row)] || workbook.isNewRow(row))
            kept.push_back(row);
    }
    return kept;
}

std::vector<int> foundRows(const CellFinder *finder) {
    std::vector<int> rows;
    if (!finder)
        return rows;
    // Drops repeated rows only where the finder reports a row's matches one after another.
    finder->forEachMatch([&rows](const FoundCell &cell) {
        if (cell.table == Table::Settings && (rows.empty() || rows.back() != cell.position))
            rows.push_back(cell.position);
    });
    return rows;
}

// The rows whose cell in the column the test keeps; each stored value is judged once.
template <typename Keeps>
std::vector<int> rowsWhere(const CsvVm &workbook, SettingsField column, Keeps keeps) {
    const SettingsRows &rows = workbook.rows();
    const SettingsValues &values = rows.values();
    const QString key = fieldInfo(column).key;
    const CsvVm::PendingEdits &pending = workbook.modifiedValues();
    enum : quint8 { Unjudged, Kept, Left };
    // One verdict per value id, so the test must depend on the value alone. If 10,000 rows share
    // one id, the test runs once for them.
    std::vector<quint8> judged(size_t(values.size()), Unjudged);
    // The rows with an edit of the column, marked first: the others need no lookup.
    std::vector<bool> edited(size_t(rows.knownRowCount()), false);
    for (auto edits = pending.cbegin(); edits != pending.cend(); ++edits) {
        if (edits.key() < edited.size() && edits->contains(key))
            edited[edits.key()] = true;
    }
    std::vector<int> kept;
    for (int row = 0; row < int(rows.size()); ++row) {
        const SettingsRows::RowId id = rows.rowId(row);
        if (edited[id]) {
            if (const auto edits = pending.constFind(id); edits != pending.cend()) {
                if (const auto edit = edits->constFind(key); edit != edits->cend()) {
                    // A pending edit hides the stored value. Its text has no value id, so it is
                    // judged each time and its verdict is not stored, which would otherwise spread
                    // to the other rows with the stored value.
                    if (keeps(CellOrderKey::of(*edit)))
                        kept.push_back(row);
                    continue;
                }
            }
        }
        const SettingsValues::ValueId value = rows.idsOf(id)[size_t(column)];
        quint8 &verdict = judged[value];
        if (verdict == Unjudged) {
            // A value held as a span is keyed straight from its UTF-8 text, the others from their
            // QString.
            const CellOrderKey cell = values.isSpan(value)
                                          ? CellOrderKey::ofUtf8(values.spanText(value))
                                          : CellOrderKey::of(values.text(value));
            verdict = keeps(cell) ? Kept : Left;
        }
        if (verdict == Kept)
            kept.push_back(row);
    }
    return kept;
}

} // namespace

std::vector<int> rowsKept(const CsvVm &workbook, const RowFilter &filter,
                          const CellFinder *finder) {
    switch (filter.kind) {
    case RowFilter::Kind::Failing:
        return failingRows(workbook);
    case RowFilter::Kind::Changed:
        return changedRows(workbook);
    case RowFilter::Kind::FindMatch:
        return foundRows(finder);
    case RowFilter::Kind::ColumnEquals: {
        const CellOrderKey value = CellOrderKey::of(filter.value);
        return rowsWhere(workbook, filter.column, [&value](const CellOrderKey &cell) {
            return cell.compare(value, false, Qt::CaseInsensitive) == 0;
        });
    }
    case RowFilter::Kind::ColumnBetween: {
        CellOrderKey low = CellOrderKey::of(filter.value);
        CellOrderKey high = CellOrderKey::of(filter.upTo);
        // Bounds given as 90 and 80 keep the same rows as 80 and 90. Without the swap no cell
        // could pass both tests.
        if (low.compare(high, false, Qt::CaseInsensitive) > 0)
            std::swap(low, high);
        return rowsWhere(workbook, filter.column, [&low, &high](const CellOrderKey &cell) {
            return cell.compare(low, false, Qt::CaseInsensitive) >= 0 &&
                   cell.compare(high, false, Qt::CaseInsensitive) <= 0;
        });
    }
    }
    return {};
}
