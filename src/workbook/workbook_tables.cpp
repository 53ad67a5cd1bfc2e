// The primitives the history's steps change the workbook by (WorkbookTables): a cell's text, rows
// and teas put in, taken out and moved, the state swapped whole.

#include "workbook/csv_vm.h"

#include "rules/brewing_rules.h"
#include "rules/number_text.h"
#include "workbook/workbook_history.h"

#include <algorithm>

namespace {

// Sets or drops the pending text of one key; true when the map changed.
bool recordPending(CsvVm::PendingEdits &pending, quint32 id, const QString &key,
                   const QString &text, bool isStored) {
    // Both maps of pending edits come through here, keyed by the identity of a row or tea and then
    // by the field's key, so a pending text stays with its row or tea when positions shift.
    auto edits = pending.find(id);
    if (isStored) {
        // remove() is false when this key had no pending text, so typing the stored text into an
        // untouched cell counts as no change.
        if (edits == pending.end() || !edits->remove(key))
            return false;
        // An identity whose last pending text goes is erased too, so a text typed and then typed
        // back leaves no empty entry behind.
        if (edits->isEmpty())
            pending.erase(edits);
        return true;
    }
    if (edits == pending.end())
        edits = pending.insert(id, {});
    auto edit = edits->find(key);
    if (edit != edits->end() && *edit == text)
        return false;
    edits->insert(key, text);
    return true;
}

} // namespace

// Records the text, checks it, then stores the result for this field and for the fields that share
// a rule with it. One Edited change gathers the cells touched, and nothing is told when that list
// stays empty.
void CsvVm::applySettingsText(RowId id, SettingsField field, const QString &text, bool reveal,
                              int &where) {
    // Where the row stood last is where it stands still, unless rows moved: then it is searched.
    if (where < 0 || where >= _rows.size() || _rows.rowId(where) != id) {
        // A row that is not in the order has no position: the call then ends with nothing recorded
        // or told, and `where` as it was.
        const auto position = _rows.position(id);
        if (!position)
            return;
        where = int(*position);
    }
    const int row = where;
    WorkbookChange change{WorkbookChange::Kind::Edited, {}, {}};
    change.reveal = reveal;
    const bool textChanged = recordSettingsText(row, field, text);
    const auto result = checkSettingsText(row, field, text);
    const bool resultChanged = result && storeResult(row, field, *result);
    // With reveal the cell is listed even when neither its text nor its result changed, so that
    // the views still have a cell to go to.
    if (textChanged || resultChanged || reveal)
        change.settingsCells.append({row, field});
    // A rule that reads several fields marks all of them (the four times share the soaking-time
    // budget): what one edit mends or breaks shows in each. The row holds the text now, so the
    // field's own check is theirs where they share its rule.
    for (const BrewingRule &rule : brewingRules()) {
        // Skips a rule that does not read this field, and one that marks this field alone, since
        // the check above has already settled that one.
        if (!(rule.reads & fieldBit(field)) || rule.marks == fieldBit(field))
            continue;
        const bool passes =
            (rule.marks & fieldBit(field)) ? *result : passesWith(row, rule, field, text);
        // Only a field whose stored result flips is listed. If an edit mends a rule marking four
        // fields that all failed, the edited cell is listed above and the other three here.
        for (const SettingsFieldInfo &other : settingsFields()) {
            if (other.field != field && (rule.marks & fieldBit(other.field)) &&
                storeResult(row, other.field, passes))
                change.settingsCells.append({row, other.field});
        }
    }
    if (!change.isEmpty())
        notify(std::move(change));
}

// The tea's counterpart of applySettingsText, with one difference: the outcome of recordPending is
// not used, so a tea found in the order is told as edited even when its text stays the same.
void CsvVm::applyTeaText(TeaId id, TeaField field, const QString &text, bool reveal, int &where) {
    // Where the tea stood last is where it stands still, unless teas moved.
    const int tea = where = positionOfTea(id, where);
    if (tea < 0)
        return;
    // The saved teas are looked up by identity, not by position, so moving teas does not change
    // which saved text this is compared with.
    const bool isStored = text == _savedTeas.at(qsizetype(id)).text(field);
    recordPending(_modifiedTeas, id, teaKey(field), text, isStored);
    // Of a tea's fields only the index has a result stored here: whether its text reads as an
    // integer.
    if (field == TeaField::Index)
        _validity.storeTeaIndexResult(tea, readInteger(text).has_value());
    refreshTeas();
    WorkbookChange change{WorkbookChange::Kind::Edited, {}, {{tea, field}}};
    change.reveal = reveal;
    notify(std::move(change));
}

FieldMask CsvVm::checkTexts(const DataModel &row) {
    return failingFields(row);
}

// Identities and masks go in at the same position, which keeps each row beside its own check
// results. Pending edits need no step here, as they are kept by identity.
void CsvVm::putRows(int row, const HeldRows &rows, bool reveal) {
    _rows.insertIds(row, rows.ids);
    _validity.insertRows(row, rows.masks);
    WorkbookChange change{WorkbookChange::Kind::RowsInserted, {}, {}};
    change.position = row;
    change.count = int(rows.ids.size());
    change.reveal = reveal;
    notify(std::move(change));
}

HeldRows CsvVm::takeRows(int row, int count, bool reveal) {
    HeldRows taken;
    // The identities are read before removeIds, because afterwards these positions belong to the
    // rows that followed. Row 2 with count 3 takes positions 2, 3 and 4.
    taken.ids.reserve(size_t(count));
    for (int at = row; at < row + count; ++at)
        taken.ids.push_back(_rows.rowId(at));
    _rows.removeIds(row, count);
    taken.masks = _validity.removeRows(row, count);
    WorkbookChange change{WorkbookChange::Kind::RowsRemoved, {}, {}};
    change.position = row;
    change.count = count;
    change.reveal = reveal;
    notify(std::move(change));
    return taken;
}

void CsvVm::shiftRows(int first, int count, int to, bool reveal) {
    _rows.moveIds(first, count, to);
    _validity.moveRows(first, count, to);
    WorkbookChange change{WorkbookChange::Kind::RowsMoved, {}, {}};
    change.position = first;
    change.count = count;
    change.destination = to;
    change.reveal = reveal;
    notify(std::move(change));
}

void CsvVm::putTeas(int tea, const HeldTeas &teas, bool reveal) {
    _teaOrder.insert(_teaOrder.begin() + tea, teas.ids.cbegin(), teas.ids.cend());
    // The pending edits taken out with the teas return before refreshTeas runs, so it finds the
    // order, edits and results already agreeing.
    for (auto edit = teas.edits.cbegin(); edit != teas.edits.cend(); ++edit)
        _modifiedTeas.insert(edit.key(), edit.value());
    _validity.insertTeas(tea, teas.results);
    refreshTeas();
    WorkbookChange change{WorkbookChange::Kind::TeasInserted, {}, {}};
    change.position = tea;
    change.count = int(teas.ids.size());
    change.reveal = reveal;
    notify(std::move(change));
}

HeldTeas CsvVm::takeTeas(int tea, int count, bool reveal) {
    const auto first = _teaOrder.begin() + tea;
    HeldTeas taken;
    taken.ids.assign(first, first + count);
    // Moves each tea's pending edits into what is returned. The order itself is erased only after
    // this loop, since the loop walks it through iterators that the erase would make invalid.
    for (auto id = first; id != first + count; ++id) {
        if (const auto pending = _modifiedTeas.find(*id); pending != _modifiedTeas.end()) {
            taken.edits.insert(*id, *pending);
            _modifiedTeas.erase(pending);
        }
    }
    _teaOrder.erase(first, first + count);
    taken.results = _validity.removeTeas(tea, count);
    refreshTeas();
    WorkbookChange change{WorkbookChange::Kind::TeasRemoved, {}, {}};
    change.position = tea;
    change.count = count;
    change.reveal = reveal;
    notify(std::move(change));
    return taken;
}

void CsvVm::shiftTeas(int first, int count, int to, bool reveal) {
    const auto from = _teaOrder.begin() + first;
    // `to` is where the first moved tea stands afterwards, so it is at most the number of teas
    // less count. In A B C D E, first 1, count 2 and to 3 rotate B C D E into D E B C, giving A D
    // E B C with B at 3. When `to` equals first, the order stays as it is.
    if (to < first)
        std::rotate(_teaOrder.begin() + to, from, from + count);
    else if (to > first)
        std::rotate(from, from + count, from + count + (to - first));
    _validity.moveTeas(first, count, to);
    refreshTeas();
    WorkbookChange change{WorkbookChange::Kind::TeasMoved, {}, {}};
    change.position = first;
    change.count = count;
    change.destination = to;
    change.reveal = reveal;
    notify(std::move(change));
}

bool CsvVm::recordSettingsText(int row, SettingsField field, const QString &text) {
    const RowId id = _rows.rowId(row);
    return recordPending(_modifiedValues, id, fieldInfo(field).key, text,
                         text == _rows.textOf(id, field));
}

bool CsvVm::storeResult(int row, SettingsField field, bool valid) {
    return _validity.storeSettingsResult(row, field, valid);
}

// Each part is exchanged with its counterpart in `edits`, so a second call with the same object
// puts the earlier state back. All five are swapped before refreshTeas and the notice, so
// listeners do not meet a new order with old results.
void CsvVm::swapEdits(WorkbookEdits &edits) {
    _rows.swapOrder(edits.rowOrder);
    _teaOrder.swap(edits.teaOrder);
    _validity.swapResults(edits.results);
    _modifiedValues.swap(edits.edits);
    _modifiedTeas.swap(edits.teaEdits);
    refreshTeas();
    notify(WorkbookChange{WorkbookChange::Kind::Reloaded, {}, {}});
}
