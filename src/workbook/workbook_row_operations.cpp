// Structural changes: rows and teas inserted, duplicated, removed and moved, and a fill down.

#include "workbook/csv_vm.h"

#include "workbook/workbook_history.h"

#include <algorithm>
#include <limits>

// Puts one blank row before the given position; a position equal to the row count adds it at the
// end, and one outside that range does nothing.
void CsvVm::insertRow(int row) {
    if (row < 0 || row > _rows.size())
        return;
    // Empty text fails every rule: the new row's checked cells fail until they are filled.
    const DataModel empty;
    // The row's texts are stored by addRow first, so the step needs to hold only the row's id and
    // its check results.
    pushStep(new RowsInsertion(*this, row, HeldRows{{_rows.addRow(empty)}, {checkTexts(empty)}},
                               TranslateExtension::insertRowsStep(1)));
}

// Inserts one row for each list, in order, as a single step. A short list leaves its remaining
// fields as a new DataModel has them, and cells past settingsFieldCount are ignored.
void CsvVm::insertRowTexts(int row, const QList<QStringList> &texts) {
    if (row < 0 || row > _rows.size() || texts.isEmpty())
        return;
    std::vector<RowId> ids;
    std::vector<FieldMask> masks;
    ids.reserve(size_t(texts.size()));
    masks.reserve(size_t(texts.size()));
    for (const QStringList &cells : texts) {
        DataModel model;
        for (int field = 0; field < settingsFieldCount && field < cells.size(); ++field)
            model.field(field) = cells.at(field);
        ids.push_back(_rows.addRow(model));
        masks.push_back(checkTexts(model));
    }
    // Counted before the call below, which moves the ids away.
    const auto count = int(ids.size());
    pushStep(new RowsInsertion(*this, row, HeldRows{std::move(ids), std::move(masks)},
                               TranslateExtension::insertRowsStep(count)));
}

// Copies a block of rows as settingsText gives them, next to the original. With first 2 and count
// 3, the copies go in at 2 when above is set, otherwise at 5.
void CsvVm::duplicateRows(int first, int count, bool above) {
    if (first < 0 || count <= 0 || first + count > _rows.size())
        return;
    std::vector<RowId> ids;
    std::vector<FieldMask> masks;
    ids.reserve(size_t(count));
    masks.reserve(size_t(count));
    for (int row = first; row < first + count; ++row) {
        DataModel model;
        for (int field = 0; field < settingsFieldCount; ++field)
            model.field(field) = settingsText(row, SettingsField(field));
        ids.push_back(_rows.addRow(model));
        // The copy has the same texts as its original, so the original's check results are taken
        // over instead of being worked out again.
        masks.push_back(_validity.rowMask(row));
    }
    pushStep(new RowsInsertion(*this, above ? first : first + count,
                               HeldRows{std::move(ids), std::move(masks)},
                               TranslateExtension::duplicateRowsStep(count)));
}

// A range that reaches past the last row is refused whole, not cut short.
void CsvVm::removeRows(int first, int count) {
    if (first < 0 || count <= 0 || first + count > _rows.size())
        return;
    pushStep(new RowsRemoval(*this, first, count, TranslateExtension::removeRowsStep(count)));
}

// Moves a block by step places, up when negative. Of 10 rows, a block of 3 at 2 can move by at
// most 5, to 7; a step of 6 would end past the last row and does nothing.
void CsvVm::moveRows(int first, int count, int step) {
    const int to = first + step;
    if (first < 0 || count <= 0 || first + count > _rows.size() || to < 0 ||
        to + count > _rows.size() || step == 0)
        return;
    pushStep(new RowsMove(*this, first, count, to, TranslateExtension::moveRowsStep(count)));
}

// Copies the first row's text into the rows below it, so at least two rows are needed. Four rows
// from 4 fill 5, 6 and 7, and the label counts 3.
void CsvVm::fillDown(int first, int count, SettingsField field) {
    if (first < 0 || count < 2 || first + count > _rows.size())
        return;
    const QString text = settingsText(first, field);
    // The cell edits are gathered under this one step and pushed together once the loop is done.
    auto *fill = new WorkbookStep(*this, TranslateExtension::fillDownStep(count - 1));
    for (int row = first + 1; row < first + count; ++row)
        addCellEdit(row, field, text, fill);
    pushSteps(fill);
}

void CsvVm::insertTea(int tea) {
    if (tea < 0 || tea > teaCount())
        return;
    // Starting from the lowest value lets negative indices count: -5 and -3 give -2. With no teas
    // the new index is 1.
    qint64 largest = _teas->isEmpty() ? 0 : std::numeric_limits<qint64>::min();
    for (const TeaModel &model : *_teas)
        largest = std::max(largest, model.index);
    // At the largest qint64 the index is repeated, since adding one would overflow. The tea's id
    // is its place in _savedTeas, so it must be appended before the id is taken.
    _savedTeas.append(
        TeaModel{largest < std::numeric_limits<qint64>::max() ? largest + 1 : largest, QString()});
    pushStep(new TeasInsertion(*this, tea, HeldTeas{{TeaId(_savedTeas.size() - 1)}, {0}, {}},
                               TranslateExtension::insertTeasStep(1)));
}

void CsvVm::duplicateTeas(int first, int count, bool above) {
    if (first < 0 || count <= 0 || first + count > teaCount())
        return;
    std::vector<TeaId> ids;
    std::vector<quint8> results;
    PendingEdits edits;
    for (int tea = first; tea < first + count; ++tea) {
        const TeaId original = _teaOrder[size_t(tea)];
        _savedTeas.append(_savedTeas.at(qsizetype(original)));
        const auto copy = TeaId(_savedTeas.size() - 1);
        // The saved tea and its pending edits are copied separately, so the copy keeps them apart
        // as the original does. The edits travel in the step under the copy's id.
        if (const auto pending = _modifiedTeas.constFind(original); pending != _modifiedTeas.cend())
            edits.insert(copy, *pending);
        ids.push_back(copy);
        // Only a result of false is held as 1, a failure.
        results.push_back(_validity.teaIndexResult(tea) == false ? 1 : 0);
    }
    pushStep(new TeasInsertion(*this, above ? first : first + count,
                               HeldTeas{std::move(ids), std::move(results), std::move(edits)},
                               TranslateExtension::duplicateTeasStep(count)));
}

// Gives a message only when the removal would take every tea; a range out of bounds gives none,
// just as a successful removal does.
std::optional<LocalizedText> CsvVm::removeTeas(int first, int count) {
    if (first < 0 || count <= 0 || first + count > teaCount())
        return std::nullopt;
    // A file without a tea index could not be read again.
    if (count == teaCount())
        return TranslateExtension::lastTeaStays();
    pushStep(new TeasRemoval(*this, first, count, TranslateExtension::removeTeasStep(count)));
    return std::nullopt;
}

// The target is where the block's first tea will stand, and the whole block must fit there or
// nothing moves.
void CsvVm::moveTeas(int first, int count, int step) {
    const int to = first + step;
    if (first < 0 || count <= 0 || first + count > teaCount() || to < 0 ||
        to + count > teaCount() || step == 0)
        return;
    pushStep(new TeasMove(*this, first, count, to, TranslateExtension::moveTeasStep(count)));
}
