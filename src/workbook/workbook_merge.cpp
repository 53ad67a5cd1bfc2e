// The workbook's merge with its file as another program changed it (CsvVm::mergeFrom).

#include "platform/text_file.h"
#include "rules/number_text.h"
#include "workbook/merge_sides.h"
#include "workbook/workbook_history.h"

#include <array>
#include <numeric>

namespace {

constexpr int rowWidth = SettingsRows::fieldCount;

constexpr std::array<TeaField, 2> teaFields = {TeaField::Index, TeaField::Name};

} // namespace

void CsvVm::addWorkbookRows(MergeSides &sides, const std::vector<quint32> &storedIds) const {
    ValueSpace &space = sides.space;
    // Base: the file as last read or written, in its order, with the texts it held; mine: the
    // rows as they stand, pending edits applied, each knowing its row of the base. While both
    // are the file's rows in its order, they are its blocks, and a row is its position.
    MergeRows &base = sides.base;
    MergeRows &mine = sides.mine;
    const auto rowCount = size_t(_rows.size());
    std::vector<qint64> minePosition;
    if (!_savedRowOrder && _rows.inFileOrder()) {
        base.cells.reserve(size_t(_rows.fileRowCount()) * rowWidth);
        for (const RowIdBlock &block : _rows.blocks())
            block.forEachId([&](SettingsRows::ValueId id) { base.cells.push_back(storedIds[id]); });
        mine.cells = base.cells;
        sides.mineOrigin.resize(rowCount);
        std::iota(sides.mineOrigin.begin(), sides.mineOrigin.end(), qint64(0));
    } else {
        const std::vector<RowId> saved = savedRowOrder();
        base.cells.resize(saved.size() * rowWidth);
        std::vector<qint64> basePosition(size_t(_rows.knownRowCount()), -1);
        for (size_t row = 0; row < saved.size(); ++row) {
            const SettingsRows::RowIds ids = _rows.idsOf(saved[row]);
            for (int field = 0; field < rowWidth; ++field)
                base.cells[row * rowWidth + size_t(field)] = storedIds[ids[field]];
            basePosition[saved[row]] = qint64(row);
        }
        mine.cells.resize(rowCount * rowWidth);
        sides.mineOrigin.resize(rowCount);
        minePosition.assign(size_t(_rows.knownRowCount()), -1);
        for (size_t row = 0; row < rowCount; ++row) {
            const RowId id = _rows.rowId(qsizetype(row));
            const SettingsRows::RowIds ids = _rows.idsOf(id);
            for (int field = 0; field < rowWidth; ++field)
                mine.cells[row * rowWidth + size_t(field)] = storedIds[ids[field]];
            sides.mineOrigin[row] = basePosition[id];
            minePosition[id] = qint64(row);
        }
    }
    for (auto edits = _modifiedValues.cbegin(); edits != _modifiedValues.cend(); ++edits) {
        const qint64 row = minePosition.empty()                ? qint64(edits.key())
                           : edits.key() < minePosition.size() ? minePosition[edits.key()]
                                                               : -1;
        if (row < 0 || row >= qint64(rowCount))
            continue;
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            if (const auto field = settingsFieldOfKey(edit.key()))
                mine.cells[size_t(row) * rowWidth + size_t(*field)] = space.idOf(edit.value());
        }
    }
}

CsvVm::MergeSummary CsvVm::mergeFrom(const QString &path) {
    SettingsFile theirs;
    FileFingerprint fingerprint;
    runLong(path, [&](WorkProgress &progress) { theirs = readFile(path, &fingerprint, progress); });

    MergeSides sides(theirs);
    ValueSpace &space = sides.space;
    const std::vector<quint32> storedIds = space.idsOf(_rows.values());

    // The teas the same way, two cells each, as texts.
    std::vector<qint64> baseTeaPosition(size_t(_savedTeas.size()), -1);
    for (size_t tea = 0; tea < _savedTeaOrder.size(); ++tea) {
        const TeaModel &model = _savedTeas.at(qsizetype(_savedTeaOrder[tea]));
        sides.addTea(sides.baseTeas, QString::number(model.index), model.name);
        baseTeaPosition[_savedTeaOrder[tea]] = qint64(tea);
    }
    sides.mineTeaOrigin.resize(_teaOrder.size());
    for (size_t tea = 0; tea < _teaOrder.size(); ++tea) {
        sides.addTea(sides.mineTeas, teaText(int(tea), TeaField::Index),
                     teaText(int(tea), TeaField::Name));
        sides.mineTeaOrigin[tea] = baseTeaPosition[_teaOrder[tea]];
    }

    MergeSummary summary;
    bool sameAsFile = false;
    // Most merges find both sides with the file's rows in its order: the rows are then merged
    // one for one, with no copy of them.
    std::optional<WorkbookVersion> inPlace;
    if (!_savedRowOrder && _rows.inFileOrder() && theirs.rows.size() == _rows.size())
        inPlace = mergedRowForRow(sides, storedIds, theirs, summary, sameAsFile);
    if (!inPlace) {
        sides.addOtherRows(theirs);
        addWorkbookRows(sides, storedIds);
    }
    WorkbookVersion version =
        inPlace ? std::move(*inPlace) : mergedVersion(sides, theirs, summary, sameAsFile);
    // The change on disk is answered, whatever becomes of the step.
    _diskFingerprint = fingerprint;
    _filePath = path;
    // Nothing of the workbook's own left is the file as after an import.
    pushStep(new WorkbookMerge(*this, std::move(version), TranslateExtension::mergeStep()),
             sameAsFile);
    ++_typingStep;
    return summary;
}

namespace {

using RowId = SettingsRows::RowId;
using RowCheck = FieldMask (*)(const DataModel &);

// What the merge changed of the workbook as it stood: cells of its rows, and rows that came or
// went.
qint64 changesTaken(const MergeResult &merged, const MergeRows &mine) {
    const int width = mine.width;
    qint64 taken = mine.size();
    for (size_t row = 0; row < merged.mineRow.size(); ++row) {
        const qint64 was = merged.mineRow[row];
        if (was < 0) {
            ++taken;
            continue;
        }
        --taken;
        for (int cell = 0; cell < width; ++cell)
            taken += merged.cells[row * size_t(width) + size_t(cell)] !=
                     mine.cells[size_t(was) * size_t(width) + size_t(cell)];
    }
    return taken;
}

// The merged rows into the version that holds the file now: the file's rows where they stand,
// with pending edits where they differ, rows of the workbook's alone added. True when they are
// the file's rows as they are.
bool putMergedRows(WorkbookVersion &version, const MergeResult &rows, const ValueSpace &space,
                   const std::vector<quint32> &fileIds, const std::vector<FieldMask> &fileFailures,
                   RowCheck check) {
    const size_t mergedRows = rows.theirsRow.size();
    std::vector<RowId> order(mergedRows);
    version.results.rows.resize(mergedRows);
    for (size_t row = 0; row < mergedRows; ++row) {
        const quint32 *cells = rows.cells.data() + row * rowWidth;
        // Texts are made only for the rows that need them: a million rows mostly do not.
        const auto textsOf = [&space, cells] {
            DataModel texts;
            for (int field = 0; field < rowWidth; ++field)
                texts.field(field) = space.text(cells[field]);
            return texts;
        };
        const qint64 from = rows.theirsRow[row];
        if (from < 0) {
            const DataModel texts = textsOf();
            order[row] = version.rows.addRow(texts);
            version.results.rows[row] = check(texts);
            continue;
        }
        const auto id = RowId(from);
        order[row] = id;
        // The file's own ids, as the space has them: a text the file holds under two ids is one.
        const SettingsRows::RowIds own = version.rows.idsOf(id);
        std::array<quint32, rowWidth> stored{};
        for (int field = 0; field < rowWidth; ++field)
            stored[size_t(field)] = fileIds[own[size_t(field)]];
        if (std::equal(cells, cells + rowWidth, stored.cbegin())) {
            version.results.rows[row] = fileFailures[size_t(from)];
            continue;
        }
        const DataModel texts = textsOf();
        for (int field = 0; field < rowWidth; ++field) {
            if (cells[field] != stored[field])
                version.edits[id].insert(fieldInfo(SettingsField(field)).key, texts.field(field));
        }
        version.results.rows[row] = check(texts);
    }
    for (const MergeConflict &conflict : rows.conflicts) {
        if (conflict.kind == MergeConflict::Kind::Cell)
            version.conflicts[order[size_t(conflict.row)]].insert(
                fieldInfo(SettingsField(conflict.cell)).key, space.text(conflict.theirs));
    }
    bool inFileOrder = qsizetype(mergedRows) == version.rows.fileRowCount();
    for (size_t row = 0; inFileOrder && row < mergedRows; ++row)
        inFileOrder = order[row] == RowId(row);
    std::optional<std::vector<RowId>> rowOrder;
    if (!inFileOrder)
        rowOrder = std::move(order);
    version.rows.swapOrder(rowOrder);
    return inFileOrder && version.edits.isEmpty();
}

// The same for the teas, whose indexes are checked to be integers.
bool putMergedTeas(WorkbookVersion &version, const MergeResult &teas, const ValueSpace &space) {
    for (size_t tea = 0; tea < size_t(version.savedTeas.size()); ++tea)
        version.savedTeaOrder.push_back(quint32(tea));
    for (size_t tea = 0; tea < teas.theirsRow.size(); ++tea) {
        const quint32 *cells = teas.cells.data() + tea * 2;
        const QString &index = space.text(cells[0]);
        const qint64 from = teas.theirsRow[tea];
        quint32 id = 0;
        if (from < 0) {
            // A tea of the workbook's alone is new: an index that reads as no integer is kept
            // as its pending text.
            const std::optional<qint64> number = readInteger(index);
            version.savedTeas.append(TeaModel{number.value_or(0), space.text(cells[1])});
            id = quint32(version.savedTeas.size() - 1);
            if (!number)
                version.teaEdits[id].insert(teaKey(TeaField::Index), index);
        } else {
            id = quint32(from);
            const TeaModel &stored = version.savedTeas.at(qsizetype(id));
            for (size_t at = 0; at < teaFields.size(); ++at) {
                if (space.text(cells[at]) != stored.text(teaFields[at]))
                    version.teaEdits[id].insert(teaKey(teaFields[at]), space.text(cells[at]));
            }
        }
        version.teaOrder.push_back(id);
        version.results.teas.push_back(readInteger(index) ? 0 : 1);
    }
    for (const MergeConflict &conflict : teas.conflicts) {
        if (conflict.kind == MergeConflict::Kind::Cell)
            version.teaConflicts[version.teaOrder[size_t(conflict.row)]].insert(
                teaKey(teaFields[size_t(conflict.cell)]), space.text(conflict.theirs));
    }
    return version.teaEdits.isEmpty() && version.teaOrder == version.savedTeaOrder;
}

} // namespace

namespace {

// The file now as the version last read, with nothing pending yet.
WorkbookVersion versionOf(SettingsFile &theirs) {
    WorkbookVersion version;
    version.headerRow = std::move(theirs.headerRow);
    version.titleRow = std::move(theirs.titleRow);
    version.footerRow = std::move(theirs.footerRow);
    version.rewrites = std::move(theirs.rewrites);
    version.importWarning = std::move(theirs.warning);
    version.rows = std::move(theirs.rows);
    version.fileRowCount = version.rows.knownRowCount();
    version.savedTeas = theirs.teas.toList();
    version.fileTeaCount = version.savedTeas.size();
    return version;
}

// Whether rows that differ row for row are the same rows changed, as the row aligner would pair
// them: each run of neighbouring rows that differ aligns with itself row for row, and none is the
// same as another that differs (a move or a swap).
bool sameRowsChanged(
    const std::vector<qsizetype> &rows,
    const std::vector<std::pair<std::array<quint32, rowWidth>, std::array<quint32, rowWidth>>>
        &differing) {
    for (size_t first = 0; first < differing.size();) {
        size_t end = first + 1;
        while (end < differing.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        MergeRows was{rowWidth, {}};
        MergeRows is{rowWidth, {}};
        for (size_t k = first; k < end; ++k) {
            was.cells.insert(was.cells.end(), differing[k].first.cbegin(),
                             differing[k].first.cend());
            is.cells.insert(is.cells.end(), differing[k].second.cbegin(),
                            differing[k].second.cend());
        }
        const MergeVector<qint64> origin = alignRows(was, is);
        for (size_t k = 0; k < origin.size(); ++k) {
            if (origin[k] != qint64(k))
                return false;
        }
        first = end;
    }
    QHash<QByteArray, int> before;
    for (const auto &pair : differing)
        before.insert(
            QByteArray(reinterpret_cast<const char *>(pair.first.data()), sizeof pair.first), 0);
    return std::none_of(differing.cbegin(), differing.cend(), [&before](const auto &pair) {
        return before.contains(
            QByteArray(reinterpret_cast<const char *>(pair.second.data()), sizeof pair.second));
    });
}

} // namespace

WorkbookVersion CsvVm::mergedVersion(MergeSides &sides, SettingsFile &theirs, MergeSummary &summary,
                                     bool &sameAsFile) const {
    const MergeResult rows = mergeRows(sides.base, sides.mine, sides.mineOrigin, sides.other);
    const MergeResult teas =
        mergeRows(sides.baseTeas, sides.mineTeas, sides.mineTeaOrigin, sides.otherTeas);
    summary.taken = changesTaken(rows, sides.mine) + changesTaken(teas, sides.mineTeas);
    summary.conflicts = qint64(rows.conflicts.size()) + qint64(teas.conflicts.size());

    // The file now becomes the version last read; what the merge holds otherwise is pending.
    WorkbookVersion version = versionOf(theirs);
    const bool rowsAsFile = putMergedRows(version, rows, sides.space, sides.otherIds,
                                          theirs.rowFailures, &CsvVm::checkTexts);
    const bool teasAsFile = putMergedTeas(version, teas, sides.space);
    sameAsFile = rowsAsFile && teasAsFile;
    return version;
}

std::optional<WorkbookVersion> CsvVm::mergedRowForRow(MergeSides &sides,
                                                      const std::vector<quint32> &storedIds,
                                                      SettingsFile &theirs, MergeSummary &summary,
                                                      bool &sameAsFile) const {
    // The rows that differ row for row between the file as last read and the file now.
    const qsizetype rows = _rows.size();
    const qsizetype most = std::max<qsizetype>(16, rows / 64);
    std::vector<qsizetype> differingRows;
    std::vector<std::pair<std::array<quint32, rowWidth>, std::array<quint32, rowWidth>>> differing;
    for (qsizetype row = 0; row < rows; ++row) {
        const SettingsRows::RowIds was = _rows.idsOf(RowId(row));
        const SettingsRows::RowIds own = theirs.rows.idsOf(RowId(row));
        std::array<quint32, rowWidth> base{};
        std::array<quint32, rowWidth> is{};
        for (int field = 0; field < rowWidth; ++field) {
            base[size_t(field)] = storedIds[was[field]];
            is[size_t(field)] = sides.otherIds[own[field]];
        }
        if (base == is)
            continue;
        if (qsizetype(differing.size()) == most)
            return std::nullopt;
        differing.emplace_back(base, is);
        differingRows.push_back(row);
    }
    if (!sameRowsChanged(differingRows, differing))
        return std::nullopt;

    // The file's rows stand; each pending edit is merged with the cell it was made in.
    ValueSpace &space = sides.space;
    WorkbookVersion version = versionOf(theirs);
    version.results.rows = theirs.rowFailures;
    qint64 theirsChanged = 0;
    for (const auto &[was, is] : differing) {
        for (int field = 0; field < rowWidth; ++field)
            theirsChanged += was[size_t(field)] != is[size_t(field)];
    }
    for (auto edits = _modifiedValues.cbegin(); edits != _modifiedValues.cend(); ++edits) {
        const RowId id = edits.key();
        if (qsizetype(id) >= rows)
            continue;
        const SettingsRows::RowIds was = _rows.idsOf(id);
        const SettingsRows::RowIds is = version.rows.idsOf(id);
        DataModel texts = version.rows.rowOf(id);
        bool edited = false;
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            const auto field = settingsFieldOfKey(edit.key());
            if (!field)
                continue;
            const quint32 base = storedIds[was[size_t(*field)]];
            const quint32 now = sides.otherIds[is[size_t(*field)]];
            const quint32 mine = space.idOf(edit.value());
            if (now == mine)
                continue;
            if (now != base) {
                // Both changed it: the workbook's text stays, the file's beside it.
                version.conflicts[id].insert(edit.key(), space.text(now));
                ++summary.conflicts;
                --theirsChanged;
            }
            version.edits[id].insert(edit.key(), edit.value());
            texts.field(*field) = edit.value();
            edited = true;
        }
        if (edited)
            version.results.rows[size_t(id)] = checkTexts(texts);
    }
    summary.taken += theirsChanged;

    const MergeResult teas =
        mergeRows(sides.baseTeas, sides.mineTeas, sides.mineTeaOrigin, sides.otherTeas);
    summary.taken += changesTaken(teas, sides.mineTeas);
    summary.conflicts += qint64(teas.conflicts.size());
    sameAsFile = putMergedTeas(version, teas, space) && version.edits.isEmpty();
    return version;
}

std::optional<QString> CsvVm::settingsConflictWith(int row, SettingsField field) const {
    if (row < 0 || row >= _rows.size() || _conflicts.isEmpty())
        return std::nullopt;
    const RowId id = _rows.rowId(row);
    const QString &key = fieldInfo(field).key;
    const auto cells = _conflicts.constFind(id);
    if (cells == _conflicts.cend() || !cells->contains(key) || !pendingValue(row, key))
        return std::nullopt;
    return cells->value(key);
}

std::optional<QString> CsvVm::teaConflictWith(int tea, TeaField field) const {
    if (tea < 0 || tea >= teaCount() || _teaConflicts.isEmpty())
        return std::nullopt;
    const TeaId id = _teaOrder[size_t(tea)];
    const QString key = teaKey(field);
    const auto cells = _teaConflicts.constFind(id);
    const auto edits = _modifiedTeas.constFind(id);
    if (cells == _teaConflicts.cend() || !cells->contains(key) || edits == _modifiedTeas.cend() ||
        !edits->contains(key))
        return std::nullopt;
    return cells->value(key);
}

void CsvVm::swapVersion(WorkbookVersion &version) {
    std::swap(_headerRow, version.headerRow);
    std::swap(_titleRow, version.titleRow);
    std::swap(_footerRow, version.footerRow);
    _savedTeas.swap(version.savedTeas);
    _teaOrder.swap(version.teaOrder);
    _savedTeaOrder.swap(version.savedTeaOrder);
    std::swap(_rows, version.rows);
    std::swap(_savedRowOrder, version.savedRowOrder);
    _validity.swapResults(version.results);
    _modifiedValues.swap(version.edits);
    _modifiedTeas.swap(version.teaEdits);
    _conflicts.swap(version.conflicts);
    _teaConflicts.swap(version.teaConflicts);
    std::swap(_rewrites, version.rewrites);
    std::swap(_importWarning, version.importWarning);
    std::swap(_fileRowCount, version.fileRowCount);
    std::swap(_fileTeaCount, version.fileTeaCount);
    _unwrittenRows.swap(version.unwrittenRows);
    _unwrittenTeas.swap(version.unwrittenTeas);
    // Another file's rows: what was worked out about the rows before holds no more.
    ++_importGeneration;
    refreshTeas();
    notify(WorkbookChange{WorkbookChange::Kind::Reloaded, {}, {}});
}
