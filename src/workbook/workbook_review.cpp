/*
 * Compares a workbook with the file it came from and lists, from the top of the file to the
 * bottom, what differs and what the writer will put down otherwise. The constructor does the work:
 * it walks the teas, then the settings rows, appending entries to _changes and counting changed
 * rows, then gathers failing cells in a list of their own. Edits, moves, insertions and deletions
 * pass through listChange, which caps the list but keeps counting; marks and text rows are
 * appended directly. Afterwards describe turns an entry into a line in two languages, from the
 * entry alone.
 */
#include "workbook/workbook_review.h"

#include "format/row_clipboard.h"
#include "format/written_bytes.h"
#include "workbook/csv_vm.h"
#include "workbook/order_changes.h"

#include <algorithm>
#include <array>

namespace {

using Kind = ReviewEntry::Kind;
using TextRowKind = ExportRewrites::TextRowKind;

// File rows are counted from 1, with the header at 1. All teas share two rows, one of indexes and
// one of names, so a tea is a column of the file while a settings row is a row.
constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;
constexpr int titleRow = 4;

// The kinds up to TeaMoved are what someone changed; the others what the writer does.
bool isChange(Kind kind) {
    // The test leans on the order in which the kinds are declared: a new kind for an edit has to
    // stand at or before TeaMoved, a new kind for a rewrite after it, or _changeCount goes wrong.
    return kind <= Kind::TeaMoved;
}

// Position counts from 0 among the settings rows as they stand now, and fileRow is the same place
// in the file. The column and the texts are left to the caller.
ReviewEntry settingsEntry(Kind kind, int position, CsvVm::RowId id) {
    ReviewEntry entry;
    entry.kind = kind;
    entry.table = CheckedCell::Table::Settings;
    entry.position = position;
    entry.fileRow = position + firstSettingsRow;
    entry.identity = id;
    return entry;
}

// Here position is the tea's place and column its field, so the field alone decides the file row:
// the name of the tea at position 4 is in row 3, as is the name of the tea at position 0.
ReviewEntry teaEntry(Kind kind, int position, CsvVm::TeaId id, TeaField field) {
    ReviewEntry entry;
    entry.kind = kind;
    entry.table = CheckedCell::Table::Teas;
    entry.position = position;
    entry.column = int(field);
    entry.fileRow = field == TeaField::Index ? teaIndexRow : teaNameRow;
    entry.identity = id;
    return entry;
}

// A whole row or tea as the dialect writes it, to show what comes or goes.
QString rowText(const QStringList &texts) {
    return QString::fromUtf8(rowsAsCsv({texts}));
}

QString teaRowText(const TeaModel &tea) {
    return rowText({QString::number(tea.index), tea.name});
}

// Reads by identity and not by position, so it also works for a row that is no longer in the
// order. Pending edits are not included.
QStringList storedTexts(const SettingsRows &rows, SettingsRows::RowId id) {
    QStringList texts;
    for (const SettingsFieldInfo &info : settingsFields())
        texts << rows.textOf(id, info.field);
    return texts;
}

// Adds nothing when the writer leaves that row as it is. The entry goes straight into the list,
// past listChange, so it is listed even when the list is full and is not counted as a change.
void addTextRow(std::vector<ReviewEntry> &entries, const ExportRewrites &rewrites, TextRowKind kind,
                int fileRow) {
    if (const auto &rewrite = rewrites.textRow(kind)) {
        ReviewEntry entry;
        entry.kind = Kind::TextRowRewritten;
        entry.fileRow = fileRow;
        entry.before = rewrite->before;
        entry.after = rewrite->after;
        entries.push_back(std::move(entry));
    }
}

void addMark(std::vector<ReviewEntry> &entries, Kind kind, qint64 count = 0, qint64 inRows = 0) {
    ReviewEntry entry;
    entry.kind = kind;
    entry.count = count;
    entry.inRows = inRows;
    entries.push_back(std::move(entry));
}

} // namespace

WorkbookReview::WorkbookReview(const CsvVm &workbook) {
    // Most lines are edits, mostly one a row.
    _changes.reserve(std::min(
        maxListed, size_t(workbook.modifiedValues().size() + workbook.modifiedTeas().size())));
    // The calls from here on run in the order of the file's rows, and that order is the order of
    // the list. Moving a call moves its lines.
    const ExportRewrites &rewrites = workbook.rewrites();
    if (rewrites.byteOrderMark)
        addMark(_changes, Kind::ByteOrderMarkDropped);
    addTextRow(_changes, rewrites, TextRowKind::Header, 1);
    addTeas(workbook);
    addTextRow(_changes, rewrites, TextRowKind::Title, titleRow);
    addRows(workbook);
    const SpreadsheetShapes &mended = rewrites.fromSpreadsheet;
    if (mended.settingsPaddingCells > 0)
        addMark(_changes, Kind::SettingsPaddingDropped, mended.settingsPaddingCells,
                mended.paddedSettingsRows);
    // The footer follows the last settings row of the workbook as it is now, inserted rows
    // included and deleted ones left out: with 10 rows it is firstSettingsRow + 10.
    const int footerRow = int(workbook.rows().size()) + firstSettingsRow;
    addTextRow(_changes, rewrites, TextRowKind::Footer, footerRow);
    if (mended.lastRowRestored) {
        addMark(_changes, Kind::LastRowRestored);
        // Reaches the mark just added, which works because addMark appends without a limit. The
        // description of this kind names the row.
        _changes.back().fileRow = footerRow;
    }
    if (mended.lfRowEnds > 0)
        addMark(_changes, Kind::LfRowEndsWritten, mended.lfRowEnds);
    if (rewrites.finalLineEnd)
        addMark(_changes, Kind::FinalLineEndDropped);
    addFailing(workbook);
}

// The change is counted before the limit is looked at, so _changeCount also covers what is not
// listed. With a full list, a changed cell raises both counters, while a rewritten cell raises
// _unlistedChanges alone.
void WorkbookReview::listChange(ReviewEntry &&entry) {
    _changeCount += isChange(entry.kind) ? 1 : 0;
    if (_changes.size() < maxListed)
        _changes.push_back(std::move(entry));
    else
        ++_unlistedChanges;
}

// Goes over the teas twice, because the file keeps them in two rows: the first pass lists
// deletions, insertions, moves and changed indexes, the second the changed names. A deletion or
// insertion touches both rows at once.
void WorkbookReview::addTeas(const CsvVm &workbook) {
    const QList<TeaModel> &saved = workbook.savedTeas();
    const std::vector<CsvVm::TeaId> &order = workbook.teaOrder();
    const OrderChanges changes = workbook.teaChanges();
    const auto &gone = changes.gone();
    bool indexRowTouched = false;
    bool nameRowTouched = false;

    // The pending text of a tea's field where it differs from the stored one.
    const auto pendingText = [&](CsvVm::TeaId id, TeaField field) -> const QString * {
        const auto edits = workbook.modifiedTeas().constFind(id);
        if (edits == workbook.modifiedTeas().cend())
            return nullptr;
        const auto edit = edits->constFind(teaKey(field));
        if (edit == edits->cend())
            return nullptr;
        // An edit that was typed back to the stored text is still pending but is no change. The
        // tea's identity is its index in the saved teas, whatever its position is now.
        return *edit == saved.at(qsizetype(id)).text(field) ? nullptr : &*edit;
    };
    const auto addCell = [&](int position, CsvVm::TeaId id, TeaField field) {
        const QString *text = pendingText(id, field);
        if (!text)
            return false;
        ReviewEntry entry = teaEntry(Kind::TeaChanged, position, id, field);
        entry.before = saved.at(qsizetype(id)).text(field);
        entry.after = *text;
        // A name is not checked here and so passes. For an index, a result equal to false is what
        // marks the entry as failing.
        entry.passes = field != TeaField::Index ||
                       workbook.validityRegistry().teaIndexResult(position) != false;
        entry.conflict = workbook.teaConflictWith(position, field).has_value();
        // Saved places of teas count from 1, for showing; savedPosition counts from 0.
        entry.savedPlace = changes.savedPosition(position) + 1;
        listChange(std::move(entry));
        return true;
    };

    // The index row holds what comes, goes and moves, then the name row the names.
    addTextRow(_changes, workbook.rewrites(), TextRowKind::TeaIndexes, teaIndexRow);
    // This iterator is shared by the calls of addGone and only moves forward, so each deleted tea
    // is listed once. It needs the gone teas sorted by position.
    auto nextGone = gone.cbegin();
    const auto addGone = [&](int before) {
        // A deleted tea is listed ahead of the tea now at its position. With two teas left, one
        // gone from position 2 is passed over at 0 and 1 and listed by the call after the loop.
        for (; nextGone != gone.cend() && nextGone->position <= before; ++nextGone) {
            const CsvVm::TeaId id = workbook.savedTeaOrder()[size_t(nextGone->savedPosition)];
            ReviewEntry entry;
            // Built without teaEntry, as a deleted tea has no position now. What identifies it is
            // its identity and its saved place.
            entry.kind = Kind::TeaDeleted;
            entry.identity = id;
            entry.savedPlace = nextGone->savedPosition + 1;
            entry.before = teaRowText(saved.at(qsizetype(id)));
            listChange(std::move(entry));
            indexRowTouched = nameRowTouched = true;
        }
    };
    for (int position = 0; position < int(order.size()); ++position) {
        addGone(position);
        const CsvVm::TeaId id = order[size_t(position)];
        // A negative saved position means the file's order does not hold this tea. It is shown
        // whole, so its index and name are not compared cell by cell, here or in the second pass.
        if (changes.savedPosition(position) < 0) {
            ReviewEntry entry = teaEntry(Kind::TeaInserted, position, id, TeaField::Index);
            entry.after = teaRowText(workbook.teas()->at(position));
            listChange(std::move(entry));
            indexRowTouched = nameRowTouched = true;
            continue;
        }
        if (changes.moved(position)) {
            ReviewEntry entry = teaEntry(Kind::TeaMoved, position, id, TeaField::Index);
            entry.savedPlace = changes.savedPosition(position) + 1;
            listChange(std::move(entry));
            indexRowTouched = nameRowTouched = true;
        }
        // The call stands left of the || on purpose: the other way round, a row already touched
        // would skip it and the tea's changed index would be missing from the list.
        indexRowTouched = addCell(position, id, TeaField::Index) || indexRowTouched;
    }
    // Lists the teas deleted from behind the last one that is left, or all the deleted ones when
    // the order is empty.
    addGone(int(order.size()));
    addTextRow(_changes, workbook.rewrites(), TextRowKind::TeaNames, teaNameRow);
    for (int position = 0; position < int(order.size()); ++position) {
        if (changes.savedPosition(position) >= 0)
            nameRowTouched =
                addCell(position, order[size_t(position)], TeaField::Name) || nameRowTouched;
    }
    // However many teas change, they add at most two changed rows. Three new names make three
    // changes in one row; one deleted tea makes one change in two rows.
    _changedRowCount += (indexRowTouched ? 1 : 0) + (nameRowTouched ? 1 : 0);
}

// What the rows' lines need beside the workbook: the values written otherwise than the file
// has them, by value id, and the cells after the eighth, by row identity.
struct WorkbookReview::RowRewrites {
    // Both tables are indexed directly by id and hold null where nothing is rewritten. The
    // pointers lead into the workbook's rewrites, which must outlive this object.
    std::vector<const ExportRewrites::Rewrite *> byValue;
    std::vector<const QString *> droppedOf;
    // The values, where numbers or quoted cells among them are written otherwise.
    const SettingsValues *numbers = nullptr;

    RowRewrites(const ExportRewrites &rewrites, const SettingsValues &values) {
        if (rewrites.numberSpans || rewrites.unquotedSpans)
            numbers = &values;
        if (const auto &values = rewrites.values; !values.empty()) {
            // The last entry is taken to have the highest id, so the list must be sorted by id.
            // Ids 3 and 7 make a table of 8 slots, 6 of them null.
            byValue.assign(size_t(values.back().first) + 1, nullptr);
            for (const auto &value : values)
                byValue[value.first] = &value.second;
        }
        if (const auto &dropped = rewrites.droppedCells; !dropped.empty()) {
            droppedOf.assign(size_t(dropped.back().first) + 1, nullptr);
            for (const auto &row : dropped)
                droppedOf[row.first] = &row.second;
        }
    }
    bool anyOfValues() const { return !byValue.empty() || numbers; }
    bool any() const { return anyOfValues() || !droppedOf.empty(); }
    std::optional<ExportRewrites::Rewrite> ofValue(SettingsRows::ValueId id) const {
        // A rewrite listed for the value comes before the number and quoting spans. An id past the
        // end of the table is no error: it has no listed rewrite and goes on to the span checks.
        if (id < byValue.size() && byValue[id])
            return *byValue[id];
        if (numbers && numbers->isNumberSpan(id))
            return ExportRewrites::Rewrite{shownText(numbers->spanText(id)), numbers->text(id)};
        if (numbers && numbers->isUnquotedSpan(id))
            return unquotedRewrite(numbers->spanText(id));
        return std::nullopt;
    }
    const QString *droppedFrom(CsvVm::RowId id) const {
        return id < droppedOf.size() ? droppedOf[id] : nullptr;
    }
};

// Returns true for pending edits alone. Rewritten and dropped cells are listed too, but they are
// the writer's doing and must not make the row count as changed.
bool WorkbookReview::addRowCells(const CsvVm &workbook, const RowRewrites &rewrites, int position,
                                 CsvVm::RowId id, const QMap<QString, QString> *edits,
                                 int savedPlace) {
    const SettingsRows &rows = workbook.rows();
    bool changed = false;
    // The value ids serve only to look up rewrites, so they are not fetched when there are none to
    // find.
    const std::optional<SettingsRows::RowIds> ids =
        rewrites.anyOfValues() ? std::optional(rows.idsOf(id)) : std::nullopt;
    // A row's few edits by field: keys told apart by equality, not looked up by order.
    std::array<const QString *, settingsFieldCount> edited{};
    if (edits) {
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            // A key that names no settings field is passed over.
            if (const auto field = settingsFieldOfKey(edit.key()))
                edited[size_t(*field)] = &edit.value();
        }
    }
    for (const SettingsFieldInfo &info : settingsFields()) {
        const QString &stored = rows.textOf(id, info.field);
        const QString *text = edited[size_t(info.field)];
        // An edit equal to the stored text is no change, so the cell goes on to the rewrite check
        // below, like one without an edit.
        if (text && *text != stored) {
            ReviewEntry entry = settingsEntry(Kind::CellChanged, position, id);
            entry.column = int(info.field);
            entry.before = stored;
            entry.after = *text;
            entry.passes =
                workbook.validityRegistry().settingsResult(position, info.field) != false;
            entry.conflict = workbook.settingsConflictWith(position, info.field).has_value();
            entry.savedPlace = savedPlace;
            listChange(std::move(entry));
            changed = true;
            // An edited cell gets one line: its stored text gives way to the edit, so a rewrite of
            // that text is not listed as well.
            continue;
        }
        if (const std::optional<ExportRewrites::Rewrite> rewrite =
                ids ? rewrites.ofValue((*ids)[size_t(info.field)]) : std::nullopt) {
            ReviewEntry entry = settingsEntry(Kind::CellRewritten, position, id);
            entry.column = int(info.field);
            entry.before = rewrite->before;
            entry.after = rewrite->after;
            entry.savedPlace = savedPlace;
            listChange(std::move(entry));
        }
    }
    // One entry stands for all the cells dropped from the row and is listed after the row's own
    // cells, with TeaSpecies as its column.
    if (const QString *dropped = rewrites.droppedFrom(id)) {
        ReviewEntry entry = settingsEntry(Kind::CellsDropped, position, id);
        entry.column = int(SettingsField::TeaSpecies);
        entry.before = *dropped;
        entry.savedPlace = savedPlace;
        listChange(std::move(entry));
    }
    return changed;
}

// Takes a short way through the pending edits when the order is the file's and nothing is
// rewritten, and otherwise goes through the rows one by one.
void WorkbookReview::addRows(const CsvVm &workbook) {
    const SettingsRows &rows = workbook.rows();
    const CsvVm::PendingEdits &pending = workbook.modifiedValues();
    const RowRewrites rewrites(workbook.rewrites(), rows.values());

    // Rows in the file's first order can still differ from a saved order kept apart, so both
    // conditions are needed.
    const bool reordered = !rows.inFileOrder() || workbook.hasSavedRowOrder();
    if (!reordered && !rewrites.any()) {
        // In the file's order a row's identity is its position: the edits alone, in their
        // order, are the review.
        for (auto edits = pending.cbegin(); edits != pending.cend(); ++edits) {
            const auto position = int(edits.key());
            // Edits can be kept for an identity that has no row at that position, so the range is
            // checked first. The saved place equals the file row here, since nothing moved.
            if (position < rows.size() && addRowCells(workbook, rewrites, position, edits.key(),
                                                      &*edits, position + firstSettingsRow))
                ++_changedRowCount;
        }
        return;
    }

    // Every row in its order, once: finding each edited row's position in the order would go
    // through the whole order for each edit once rows moved.
    std::vector<const QMap<QString, QString> *> editsOf;
    if (!pending.isEmpty()) {
        // Sized by the known rows and not by the rows in the order, because identities index it
        // and they can be higher than the last position.
        editsOf.assign(size_t(rows.knownRowCount()), nullptr);
        for (auto edits = pending.cbegin(); edits != pending.cend(); ++edits) {
            if (edits.key() < editsOf.size())
                editsOf[edits.key()] = &*edits;
        }
    }
    std::optional<OrderChanges> changes;
    std::vector<CsvVm::RowId> saved;
    if (reordered) {
        changes.emplace(workbook.rowChanges());
        saved = workbook.savedRowOrder();
    }
    // Stands in when the order is unchanged, so that the iterators below have a vector to run over
    // that lives as long as they do.
    const std::vector<OrderChanges::Gone> noneGone;
    const std::vector<OrderChanges::Gone> &gone = changes ? changes->gone() : noneGone;
    auto nextGone = gone.cbegin();

    const int rowCount = int(rows.size());
    // Runs one round past the last row, for rows deleted from the end: with 5 rows, one gone from
    // position 5 is listed in round 5, and the loop ends before a row 5 is read.
    for (int position = 0; position <= rowCount; ++position) {
        nextGone = addDeletedRows(workbook, saved, nextGone, gone.cend(), position);
        if (position == rowCount)
            break;
        const CsvVm::RowId id = rows.rowId(position);
        // Without order changes the pass is here for the rewrites alone, and each row's saved
        // position is its own.
        const int savedPosition = changes ? changes->savedPosition(position) : position;
        // addInsertedRow counts the row itself, so going on to the code below would list its cells
        // and might count it twice.
        if (savedPosition < 0) {
            addInsertedRow(workbook, position, id);
            continue;
        }
        const int savedPlace = savedPosition + firstSettingsRow;
        bool changed = false;
        if (changes && changes->moved(position)) {
            ReviewEntry entry = settingsEntry(Kind::RowMoved, position, id);
            entry.savedPlace = savedPlace;
            listChange(std::move(entry));
            changed = true;
        }
        const QMap<QString, QString> *edits = editsOf.empty() ? nullptr : editsOf[id];
        // With rewrites present, unedited rows must be looked at too. The call stands before the
        // || so that a moved row still has its cells listed.
        if (edits || rewrites.any())
            changed = addRowCells(workbook, rewrites, position, id, edits, savedPlace) || changed;
        // A row counts once, however much happened to it: one that moved and has three edited
        // cells makes four changes in one row.
        _changedRowCount += changed ? 1 : 0;
    }
}

// Lists the deleted rows that stood ahead of the given position and returns where it stopped. The
// caller has to pass that iterator back in the next call, or rows would be listed twice.
std::vector<OrderChanges::Gone>::const_iterator
WorkbookReview::addDeletedRows(const CsvVm &workbook, const std::vector<CsvVm::RowId> &saved,
                               std::vector<OrderChanges::Gone>::const_iterator next,
                               std::vector<OrderChanges::Gone>::const_iterator end, int before) {
    for (; next != end && next->position <= before; ++next) {
        const CsvVm::RowId id = saved[size_t(next->savedPosition)];
        ReviewEntry entry;
        entry.kind = Kind::RowDeleted;
        entry.identity = id;
        // For settings rows the saved place is a row of the file, while for teas it is a place
        // among the teas.
        entry.savedPlace = next->savedPosition + firstSettingsRow;
        entry.before = rowText(storedTexts(workbook.rows(), id));
        listChange(std::move(entry));
        ++_changedRowCount;
    }
    return next;
}

void WorkbookReview::addInsertedRow(const CsvVm &workbook, int position, CsvVm::RowId id) {
    // A new row is what will be written; its cells are not listed one by one.
    ReviewEntry entry = settingsEntry(Kind::RowInserted, position, id);
    // The texts are read by position through settingsText, unlike those of a deleted row, which
    // are the stored ones read by identity.
    QStringList texts;
    for (const SettingsFieldInfo &info : settingsFields())
        texts << workbook.settingsText(position, info.field);
    entry.after = rowText(texts);
    listChange(std::move(entry));
    ++_changedRowCount;
}

// These entries go to _failing and leave the change counts alone, so a cell that was edited and
// fails can be in both lists.
void WorkbookReview::addFailing(const CsvVm &workbook) {
    const qint64 count = workbook.failingCount();
    // A file of values that all fail lists the first ones; the count says how many more.
    const qint64 listed = std::min<qint64>(count, qint64(maxListed));
    // Taken from the full count before the search: with maxListed + 5 failing cells, 5 are
    // reported as unlisted.
    _unlistedFailing = count - listed;
    _failing.reserve(size_t(listed));
    std::optional<CheckedCell> cell;
    for (qint64 at = 0; at < listed; ++at) {
        // Each search goes on from the cell found before, and the first starts from none, so the
        // cell has to outlive a round of the loop.
        cell = workbook.nextFailing(cell, true);
        if (!cell)
            break;
        if (cell->table == CheckedCell::Table::Teas) {
            const CsvVm::TeaId id = workbook.teaOrder()[size_t(cell->position)];
            ReviewEntry entry = teaEntry(Kind::Failing, cell->position, id, TeaField::Index);
            // Before is what is stored and after what the cell holds now; the two can be equal,
            // since a value can fail without having been edited.
            entry.before = workbook.savedTeas().at(qsizetype(id)).text(TeaField::Index);
            entry.after = workbook.teaText(cell->position, TeaField::Index);
            entry.passes = false;
            _failing.push_back(std::move(entry));
            continue;
        }
        ReviewEntry entry =
            settingsEntry(Kind::Failing, cell->position, workbook.rows().rowId(cell->position));
        entry.column = int(cell->field);
        entry.before = workbook.rows().text(cell->position, cell->field);
        entry.after = workbook.settingsText(cell->position, cell->field);
        entry.passes = false;
        _failing.push_back(std::move(entry));
    }
}

// Chooses the wording by kind and reads just the fields that kind fills in, so an entry must be
// complete before it comes here.
LocalizedText WorkbookReview::describe(const ReviewEntry &entry) {
    using T = TranslateExtension;
    // An empty text would show as nothing.
    const auto shown = [](const QString &text) {
        // A text from the workbook is the same in both languages; the words for an empty one are
        // translated.
        return text.isEmpty() ? T::reviewEmptyText() : LocalizedText{text, text};
    };
    const auto where = [&entry]() {
        // Must be asked first: addTextRow sets neither table nor column, so the checks below would
        // have nothing valid to go by.
        if (entry.kind == Kind::TextRowRewritten)
            return T::reviewRow(entry.fileRow);
        if (entry.table == CheckedCell::Table::Teas)
            return T::reviewTeaCell(entry.fileRow, entry.position + 1,
                                    entry.column == int(TeaField::Index) ? T::indexTitle()
                                                                         : T::nameTitle());
        return T::reviewSettingsCell(entry.fileRow,
                                     T::columnTitle(fieldInfo(SettingsField(entry.column)).title));
    };
    switch (entry.kind) {
    case Kind::CellChanged:
    case Kind::TeaChanged: {
        LocalizedText line = T::reviewChanged(where(), shown(entry.before), shown(entry.after));
        // Failing and conflict are separate notes, added in this order to both languages; a cell
        // can carry both.
        if (!entry.passes) {
            const LocalizedText fails = T::reviewFails();
            line.zh += fails.zh;
            line.en += fails.en;
        }
        if (entry.conflict) {
            const LocalizedText conflict = T::reviewConflict();
            line.zh += conflict.zh;
            line.en += conflict.en;
        }
        return line;
    }
    case Kind::CellRewritten:
    case Kind::TextRowRewritten:
        return T::reviewRewritten(where(), shown(entry.before), shown(entry.after));
    case Kind::RowInserted:
        return T::reviewRowInserted(entry.fileRow);
    case Kind::RowDeleted:
        // A deleted row has no row in the file to be written, so it is named by where it was
        // saved.
        return T::reviewRowDeleted(entry.savedPlace);
    case Kind::RowMoved:
        return T::reviewRowMoved(entry.fileRow, entry.savedPlace);
    case Kind::TeaInserted:
        // Teas are named by their place, counted from 1, because their file row is the same for
        // all of them.
        return T::reviewTeaInserted(entry.position + 1);
    case Kind::TeaDeleted:
        return T::reviewTeaDeleted(entry.savedPlace);
    case Kind::TeaMoved:
        return T::reviewTeaMoved(entry.position + 1, entry.savedPlace);
    case Kind::ByteOrderMarkDropped:
        return T::reviewByteOrderMarkDropped();
    case Kind::FinalLineEndDropped:
        return T::reviewFinalLineEndDropped();
    case Kind::Failing:
        return T::reviewFailing(where(), shown(entry.after));
    case Kind::CellsDropped:
        return T::reviewCellsDropped(entry.fileRow, entry.before);
    case Kind::LfRowEndsWritten:
        return T::reviewLfRowEnds(entry.count);
    case Kind::SettingsPaddingDropped:
        return T::reviewSettingsPadding(entry.count, entry.inRows);
    case Kind::LastRowRestored:
        return T::reviewLastRowRestored(entry.fileRow);
    }
    // Reached when a kind has no case above, and gives an empty text.
    return {};
}

LocalizedText WorkbookReview::unlisted(qint64 entries) {
    return TranslateExtension::reviewUnlisted(entries);
}

LocalizedText WorkbookReview::summary(qint64 changes, qint64 rows) {
    return TranslateExtension::reviewSummary(changes, rows);
}
