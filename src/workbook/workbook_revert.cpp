// A review's change taken back, one at a time or all at once.

#include "workbook/csv_vm.h"

#include "workbook/order_changes.h"
#include "workbook/workbook_history.h"
#include "workbook/workbook_review.h"

#include <type_traits>

void CsvVm::revert(const ReviewEntry &entry) {
    using Kind = ReviewEntry::Kind;
    switch (entry.kind) {
    case Kind::CellChanged:
    case Kind::TeaChanged:
        revertCell(entry);
        return;
    case Kind::RowInserted:
    case Kind::RowDeleted:
    case Kind::RowMoved:
        revertPlace<RowsTable>(entry);
        return;
    case Kind::TeaInserted:
    case Kind::TeaDeleted:
    case Kind::TeaMoved:
        revertPlace<TeasTable>(entry);
        return;
    default:
        return;
    }
}

void CsvVm::revertCell(const ReviewEntry &entry) {
    using Kind = ReviewEntry::Kind;
    const LocalizedText label = TranslateExtension::revertStep();
    const quint32 id = entry.identity;
    switch (entry.kind) {
    case Kind::CellChanged: {
        const int row = positionOfRow(id, entry.position);
        if (row < 0 || entry.column < 0 || entry.column >= settingsFieldCount)
            return;
        const auto field = SettingsField(entry.column);
        auto *step = new WorkbookStep(*this, label);
        addCellEdit(row, field, _rows.textOf(id, field), step);
        pushSteps(step);
        return;
    }
    case Kind::TeaChanged: {
        const int tea = positionOfTea(id, entry.position);
        if (tea < 0 ||
            (entry.column != int(TeaField::Index) && entry.column != int(TeaField::Name)))
            return;
        const auto field = TeaField(entry.column);
        auto *step = new WorkbookStep(*this, label);
        addCellEdit(tea, field, _savedTeas.at(qsizetype(id)).text(field), step);
        pushSteps(step);
        return;
    }
    default:
        return;
    }
}

DataModel CsvVm::rowWithEdits(RowId id) const {
    DataModel texts = _rows.rowOf(id);
    if (const auto edits = _modifiedValues.constFind(id); edits != _modifiedValues.cend()) {
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            if (const auto field = settingsFieldOfKey(edit.key()))
                texts.field(*field) = edit.value();
        }
    }
    return texts;
}

template <typename Table> void CsvVm::revertPlace(const ReviewEntry &entry) {
    using Kind = ReviewEntry::Kind;
    constexpr bool isRows = std::is_same_v<Table, RowsTable>;
    const LocalizedText label = TranslateExtension::revertStep();
    const quint32 id = entry.identity;
    const OrderChanges changes = isRows ? rowChanges() : teaChanges();
    switch (entry.kind) {
    case Kind::RowInserted:
    case Kind::TeaInserted: {
        const int at = changes.positionOf(id);
        // A file needs one tea at least: the last one stays until the file's come back.
        if (at >= 0 && changes.savedPosition(at) < 0 && (isRows || teaCount() > 1))
            pushStep(new Removal<Table>(*this, at, 1, label));
        return;
    }
    case Kind::RowDeleted:
    case Kind::TeaDeleted: {
        const std::vector<quint32> saved = isRows ? savedRowOrder() : _savedTeaOrder;
        for (const OrderChanges::Gone &gone : changes.gone()) {
            if (saved[size_t(gone.savedPosition)] != id)
                continue;
            typename Table::Held held;
            held.ids = {id};
            if constexpr (isRows) {
                // It comes back with its pending edits, which stayed with it, and their results.
                held.masks = {checkTexts(rowWithEdits(id))};
            } else {
                // As the file has it: its pending edits stay with the step that took it out.
                held.results = {0};
            }
            pushStep(new Insertion<Table>(*this, gone.position, std::move(held), label));
            return;
        }
        return;
    }
    case Kind::RowMoved:
    case Kind::TeaMoved: {
        const int at = changes.positionOf(id);
        if (at < 0 || !changes.moved(at))
            return;
        if (const int to = changes.placeOfMoved(at); to != at)
            pushStep(new Move<Table>(*this, at, 1, to, label));
        return;
    }
    default:
        return;
    }
}

void CsvVm::revertAll() {
    const std::vector<RowId> now = rowOrderNow();
    const std::vector<RowId> saved = savedRowOrder();
    if (!hasPendingEdits() && now == saved && _teaOrder == _savedTeaOrder)
        return;

    // A row the file holds keeps its results where it stays and its texts stay; one that comes
    // back, or whose pending edits go, is checked again.
    std::vector<int> positionOf(size_t(_rows.knownRowCount()), -1);
    for (size_t row = 0; row < now.size(); ++row)
        positionOf[now[row]] = int(row);
    std::vector<FieldMask> masks(saved.size());
    for (size_t row = 0; row < saved.size(); ++row) {
        const RowId id = saved[row];
        const int position = positionOf[id];
        masks[row] = position >= 0 && !_modifiedValues.contains(id) ? _validity.rowMask(position)
                                                                    : checkTexts(_rows.rowOf(id));
    }

    // The file's teas all hold integer indexes.
    WorkbookEdits file{_savedRowOrder,
                       _savedTeaOrder,
                       {std::move(masks), std::vector<quint8>(_savedTeaOrder.size(), 0)},
                       {},
                       {}};
    // The workbook is the file again.
    pushStep(new WorkbookRestore(*this, std::move(file), TranslateExtension::revertAllStep()),
             true);
    ++_typingStep;
}
