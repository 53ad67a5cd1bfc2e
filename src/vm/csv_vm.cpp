/*
 * Holds the open settings workbook: reads it from a file, changes it in steps that can be undone,
 * and writes it back. Rows and teas have identities that stay the same while their positions
 * change; stored and pending texts are kept by identity, check results by position. An edit is
 * pushed on the history as a command, and the apply, put, take, shift and swap methods change the
 * state for it, each ending in notify(). Changes raised within a step are gathered and mostly told
 * when the outermost step ends. Export writes the pending texts first and moves them into the
 * stored ones only after the write succeeded.
 */
#include "vm/csv_vm.h"

#include "format/settings_layout.h"
#include "format/spreadsheet_reading.h"
#include "platform/file_dialogs.h"
#include "platform/text_file.h"
#include "rules/brewing_rules.h"
#include "rules/number_text.h"
#include "vm/order_changes.h"
#include "vm/workbook_history.h"
#include "vm/workbook_review.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

namespace {

// Sets or drops the pending text of one key; true when the map changed.
bool recordPending(CsvVm::PendingEdits &pending, quint32 id, const QString &key,
                   const QString &text, bool isStored) {
    // `isStored` says that the text equals the stored one, so the cell needs no pending entry and
    // the one it has is dropped. Setting a text that is already pending counts as no change.
    auto edits = pending.find(id);
    if (isStored) {
        if (edits == pending.end() || !edits->remove(key))
            return false;
        // An identity stays in the map only while it has an edit: revertAll() takes contains(id)
        // to mean that the row has pending texts and must be checked again.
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

// The identities below `known` that none of the `count` written ones (idAt(0) on) is, in order.
template <typename IdAt>
std::vector<quint32> idsLeftOut(qsizetype known, qsizetype count, const IdAt &idAt) {
    // With 4 known identities and 2, 0 and 5 written, the answer is 1 and 3. The 5 lies beyond the
    // known ones and is passed over, which also keeps the index below within the vector.
    std::vector<bool> written(static_cast<size_t>(known));
    for (qsizetype at = 0; at < count; ++at) {
        if (const quint32 id = idAt(at); qsizetype(id) < known)
            written[id] = true;
    }
    // Gathered in ascending order, which the binary searches in isNewRow() and isNewTea() depend
    // on.
    std::vector<quint32> leftOut;
    for (size_t id = 0; id < written.size(); ++id) {
        if (!written[id])
            leftOut.push_back(quint32(id));
    }
    return leftOut;
}

} // namespace

CsvVm::CsvVm(FileDialogs &dialogs, TextFiles &files, QObject *parent)
    : ViewModel(parent), _dialogs(dialogs), _files(files),
      _teas(std::make_shared<QList<TeaModel>>()) {}

// Runs a step while notify() holds its changes back. Steps may nest: the depth counts them, and
// what is still held goes out when the outermost one ends.
template <typename Step> void CsvVm::inStep(Step step) {
    ++_stepDepth;
    step();
    if (--_stepDepth == 0 && _heldChange) {
        // The change is taken out and the slot cleared before anyone is told, because a listener
        // may start another step, which would use the same slot.
        WorkbookChange change = std::move(*_heldChange);
        _heldChange.reset();
        notify(std::move(change));
    }
}

// The busy count goes down on both ways out. Without the catch, work that was cancelled or refused
// a file would leave the workbook counted as busy for good.
void CsvVm::runLong(const QString &path, const std::function<void(WorkProgress &)> &work) {
    ++_busy;
    try {
        _longWork->run(QFileInfo(path).fileName(), work);
    } catch (...) {
        --_busy;
        throw;
    }
    --_busy;
}

// Reads and checks a file into a value of its own and leaves the workbook as it is. Without `used`
// the file is read the way the last import read it, and without `fingerprint` no hash is worked
// out.
SettingsFile CsvVm::readFile(const QString &path, FileFingerprint *fingerprint,
                             WorkProgress &progress, ReadingUsed *used) const {
    FileBytes read = _files.readKept(path);
    // The file is known on disk by its own bytes, however its rows are read: its time of change
    // as soon as they are read, and their hash before the reading, which may let them go once
    // the values hold what they need.
    FileFingerprint print;
    if (fingerprint) {
        print = fingerprintOf(path, read.bytes.size(), 0);
        // A hash that came with the bytes is taken as it is, which saves going through them again.
        print.hash = read.hash ? *read.hash : contentHash(read.bytes);
    }
    progress.throwIfCancelled();
    SettingsFile file;
    if ((used ? used->reading : _readingUsed.reading) == FileReading::FromSpreadsheet) {
        // The text in the dialect's form is a copy of its own: the file's bytes may go.
        SpreadsheetText text = inDialectForm(read.bytes);
        read = FileBytes();
        // The shapes go back to the caller, so that importFrom() can keep them in _readingUsed
        // along with the way of reading.
        if (used)
            used->shapes = text.shapes;
        file = readSettingsFile(std::move(text.bytes), true, &progress);
        // Only the bytes were moved out of `text` above; what else it holds about the conversion
        // is still there to be noted in the file.
        noteSpreadsheetRewrites(file, text);
    } else {
        try {
            file = readSettingsFile(std::move(read.bytes), true, &progress, read.keeper);
        } catch (const UserFacingError &refusal) {
            // The bytes went into the reading, which lets them go early: a refusal reads them
            // again to tell whether the file is one a spreadsheet wrote.
            if (auto named = spreadsheetRefusal(_files.readKept(path).bytes, refusal))
                throw *named;
            throw;
        }
    }
    // Handed over only after the reading, so a refused file leaves the caller's fingerprint as it
    // was.
    if (fingerprint)
        *fingerprint = print;
    // A cancel that came while the last rows were read still holds.
    progress.throwIfCancelled();
    return file;
}

// False means that no file was opened, because the dialog gave no path or the work was cancelled;
// the workbook is then unchanged. Other errors pass on to the caller.
bool CsvVm::importCsv() {
    const auto path = _dialogs.openFile(QStringLiteral("csv"), dialogFolder());
    if (!path)
        return false;
    try {
        importFrom(*path);
    } catch (const WorkCancelled &) {
        return false;
    }
    return true;
}

void CsvVm::importFrom(const QString &path, FileReading reading) {
    // Read, decode, parse and check everything before the workbook changes at all. The work
    // reads only the file; the workbook is changed here, once it is done.
    SettingsFile file;
    // Until runLong() returns, only these locals are filled. A throw from the work therefore
    // leaves the members of the old workbook untouched, and the new values are moved in together
    // afterwards.
    FileFingerprint fingerprint;
    ReadingUsed used{reading, {}};
    try {
        runLong(path, [&](WorkProgress &progress) {
            file = readFile(path, &fingerprint, progress, &used);
        });
    } catch (SpreadsheetShapeRefused &refused) {
        // The refusal is caught by reference and thrown on as the same object, so the path set
        // here reaches whoever handles it.
        refused.setPath(path);
        throw;
    }
    _readingUsed = used;

    // The tea-name store may hold the old list object: it sees it emptied.
    _teas->clear();
    _rows.clear();
    _headerRow = std::move(file.headerRow);
    _footerRow = std::move(file.footerRow);
    _titleRow = std::move(file.titleRow);
    // A tea's identity is its index in _savedTeas. A fresh file therefore has the order 0, 1, 2
    // and so on, and a tea added later is appended and takes the next number. Taking a tea out of
    // the table must not take it out of this list, or the identities after it would point at other
    // teas.
    _savedTeas = file.teas.toList();
    _teaOrder.resize(size_t(_savedTeas.size()));
    for (size_t tea = 0; tea < _teaOrder.size(); ++tea)
        _teaOrder[tea] = TeaId(tea);
    _savedTeaOrder = _teaOrder;
    // No saved order stands for the file's own: savedRowOrder() then counts the identities up from
    // 0.
    _savedRowOrder.reset();
    _rewrites = std::move(file.rewrites);
    _teas = std::make_shared<QList<TeaModel>>(_savedTeas);
    _rows = std::move(file.rows);
    // Edits, check results and steps belong to the file they were made in; every value of this
    // one was checked as it was read.
    _modifiedValues.clear();
    _modifiedTeas.clear();
    _conflicts.clear();
    _teaConflicts.clear();
    _history.clear();
    ++_typingStep;
    _validity.load(int(_rows.size()), int(_savedTeas.size()), std::move(file.rowFailures));
    _importWarning = std::move(file.warning);
    _filePath = path;
    _diskFingerprint = fingerprint;
    // Identities below these counts belong to the file as read; those from the counts on are
    // handed out later and show as new. The two lists of unwritten ones are empty, as everything
    // known is in the file.
    _fileRowCount = _rows.knownRowCount();
    _fileTeaCount = _savedTeas.size();
    _unwrittenRows.clear();
    _unwrittenTeas.clear();
    // editSettingsCell() and editTeaCell() compare the generation they are given with this one, so
    // an edit that was begun in the previous file is dropped instead of landing in the same cell
    // of this one.
    ++_importGeneration;
    notify(WorkbookChange{WorkbookChange::Kind::Reloaded, {}, {}});
}

QString CsvVm::dialogFolder() const {
    return _filePath.isEmpty() ? QDir::currentPath() : QFileInfo(_filePath).absolutePath();
}

DiskChange CsvVm::diskChange() const {
    // A workbook that came from no file has nothing on disk to differ from.
    if (_filePath.isEmpty())
        return DiskChange::Same;
    return compareWithDisk(_filePath, _diskFingerprint);
}

// Takes the file's present state on disk as the known one, so that diskChange() and the guard in
// exportTo() compare with it from now on. A missing file has no state to take, and the old
// fingerprint stays.
void CsvVm::acceptDiskVersion() {
    FileFingerprint now;
    if (!_filePath.isEmpty() &&
        compareWithDisk(_filePath, _diskFingerprint, &now) != DiskChange::Missing)
        _diskFingerprint = now;
}

std::optional<QString> CsvVm::askSavePath(const QString &proposedName, const QString &folder) {
    // For example, "tea" becomes "tea.csv" and "tea.txt" stays as it is. A path that ends in a
    // slash has an empty file name and gets no extension.
    auto path = _dialogs.saveFile(proposedName, folder);
    // A name typed without an extension is a settings file all the same.
    if (path && QFileInfo(*path).suffix().isEmpty() && !QFileInfo(*path).fileName().isEmpty())
        *path += QStringLiteral(".csv");
    return path;
}

bool CsvVm::exportToCsv() {
    const auto path = askSavePath(QStringLiteral("pralo.csv"), dialogFolder());
    if (!path)
        return false;
    try {
        exportTo(*path);
    } catch (const WorkCancelled &) {
        return false;
    }
    return true;
}

void CsvVm::exportTo(const QString &path, Replace replace) {
    // Only the file this workbook was read from or written to is known to hold what it held; any
    // other the save dialog asked about.
    const QString known = QFileInfo(_filePath).canonicalFilePath();
    const bool guarded = replace == Replace::UnlessChanged && _diskFingerprint.isKnown() &&
                         !known.isEmpty() && QFileInfo(path).canonicalFilePath() == known;
    // The rows stay as the file on disk holds them until the new file is there: a cancelled or
    // failed write leaves every edit pending against the text it replaces. The work only reads
    // the workbook, which nothing changes meanwhile.
    ContentHasher hasher;
    // Size and hash are gathered from the pieces as they go out, so the fingerprint of the new
    // file needs no reading back.
    qint64 written = 0;
    runLong(path, [&](WorkProgress &progress) {
        // Written piece by piece as it is made: a large file's text is never held whole.
        _files.writePiecesAtomically(path, [&](const TextFiles::PieceSink &sink) {
            writeSettingsFile(
                [&](QByteArrayView piece) {
                    // Asked before each piece, so that a cancel takes effect between two pieces.
                    // The throw leaves through the writing call and runLong(), and none of the
                    // changes to the workbook below is reached.
                    progress.throwIfCancelled();
                    hasher.add(piece);
                    written += piece.size();
                    sink(piece);
                },
                _headerRow, *_teas, _titleRow, _rows, _footerRow, _modifiedValues);
            // The last moment before the new file takes the old one's place.
            if (guarded && compareWithDisk(path, _diskFingerprint) == DiskChange::Changed)
                throw TargetChangedOnDisk(path);
        });
    });
    _diskFingerprint = fingerprintOf(path, written, hasher.result());
    // The pending texts must go into the stored ones before they are cleared. The other way round,
    // the workbook would show the texts from before the export while the file holds the new ones.
    applyModifiedValues();
    clearModifiedValues();
    _conflicts.clear();
    _teaConflicts.clear();
    // The steps themselves stay in the history. Undoing one after an export compares its old text
    // with the stored text just written and so records it as a pending edit.
    _history.setClean();
    // The file on disk is now what was written, in the order it was written in.
    _savedRowOrder = _rows.order();
    _savedTeaOrder = _teaOrder;
    _rewrites = ExportRewrites();
    _filePath = path;
    // The count now takes in all identities handed out so far, also those of rows that are out of
    // the table but may come back through undo. The ones not written are therefore listed apart:
    // with 5 known and row 3 removed, 3 is listed and shows as new if it returns.
    _fileRowCount = _rows.knownRowCount();
    _fileTeaCount = _savedTeas.size();
    _unwrittenRows =
        idsLeftOut(_fileRowCount, _rows.size(), [this](qsizetype row) { return _rows.rowId(row); });
    _unwrittenTeas = idsLeftOut(_fileTeaCount, qsizetype(_teaOrder.size()),
                                [this](qsizetype tea) { return _teaOrder[size_t(tea)]; });
    // Every mark shown tells of the file as it was before.
    notify(WorkbookChange{WorkbookChange::Kind::Saved, {}, {}});
}

// The stored texts in the present order of teas and rows, without the pending edits; exportText()
// is the one that puts them in.
QByteArray CsvVm::settingsFileText() const {
    QList<TeaModel> saved;
    saved.reserve(qsizetype(_teaOrder.size()));
    for (TeaId id : _teaOrder)
        saved.append(_savedTeas.at(qsizetype(id)));
    return writeSettingsFile(_headerRow, saved, _titleRow, _rows, _footerRow);
}

QByteArray CsvVm::exportText() const {
    return writeSettingsFile(_headerRow, *_teas, _titleRow, _rows, _footerRow, _modifiedValues);
}

// Builds the teas in their present order, each from its saved model with the pending texts laid
// over it. The saved models are not changed, so a dropped edit brings the old value back at the
// next refresh.
QList<TeaModel> CsvVm::teasWithEdits() const {
    QList<TeaModel> teas;
    teas.reserve(qsizetype(_teaOrder.size()));
    for (TeaId id : _teaOrder) {
        TeaModel tea = _savedTeas.at(qsizetype(id));
        if (const auto edits = _modifiedTeas.constFind(id); edits != _modifiedTeas.cend()) {
            // An index that reads as no integer leaves the tea its old one.
            std::optional<qint64> index;
            if (const auto text = edits->constFind(QStringLiteral("index")); text != edits->cend())
                index = readInteger(*text);
            std::optional<QString> name;
            if (const auto text = edits->constFind(QStringLiteral("name")); text != edits->cend())
                name = *text;
            tea = tea.copyWith(index, name);
        }
        teas.append(tea);
    }
    return teas;
}

void CsvVm::refreshTeas() {
    // In place: the tea-name store and the table hold this very list.
    *_teas = teasWithEdits();
}

void CsvVm::applyModifiedValues() {
    for (auto edits = _modifiedValues.cbegin(); edits != _modifiedValues.cend(); ++edits) {
        // An edit recorded against a longer file has no row here; it stays pending.
        if (qsizetype(edits.key()) >= _rows.knownRowCount())
            continue;
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            // An edit under a key that names no settings field has no stored text to go to and is
            // passed over.
            if (const auto field = settingsFieldOfKey(edit.key()))
                _rows.setTextOf(edits.key(), *field, edit.value());
        }
    }
    // The list is made while the pending tea edits are still there, and then copied back by
    // identity. With the order {2, 0}, the tea at position 0 goes to _savedTeas[2].
    refreshTeas();
    for (size_t tea = 0; tea < _teaOrder.size(); ++tea)
        _savedTeas[qsizetype(_teaOrder[tea])] = _teas->at(qsizetype(tea));
}

void CsvVm::clearModifiedValues() {
    _modifiedValues.clear();
    _modifiedTeas.clear();
}

// Writes straight into the pending texts: no step, no check and no notification, and the text is
// kept even where it equals the stored one. An edit that can be undone goes through
// pushCellEdit().
void CsvVm::markModified(int row, const QString &columnKey, const QString &text) {
    // A row that does not exist has no identity to keep the edit under.
    if (row < 0 || row >= _rows.size())
        return;
    _modifiedValues[_rows.rowId(row)][columnKey] = text;
}

void CsvVm::markModifiedTea(int tea, const QString &teaKey, const QString &text) {
    if (tea < 0 || tea >= teaCount())
        return;
    _modifiedTeas[_teaOrder[size_t(tea)]][teaKey] = text;
    // *_teas holds the teas with their edits already applied, so it has to be made again. The
    // settings rows need nothing of the kind, as their pending texts are looked up at each
    // reading.
    refreshTeas();
}

// No value means no pending edit. An edit that empties the cell gives an empty text instead, so
// the two can be told apart.
std::optional<QString> CsvVm::pendingValue(int row, const QString &columnKey) const {
    if (row < 0 || row >= _rows.size())
        return std::nullopt;
    const auto edits = _modifiedValues.constFind(_rows.rowId(row));
    if (edits == _modifiedValues.cend())
        return std::nullopt;
    const auto edit = edits->constFind(columnKey);
    if (edit == edits->cend())
        return std::nullopt;
    return *edit;
}

QString CsvVm::settingsText(int row, SettingsField field) const {
    if (row < 0 || row >= _rows.size())
        return {};
    const RowId id = _rows.rowId(row);
    // A pending text goes before the stored one, even when it is empty.
    if (const auto edits = _modifiedValues.constFind(id); edits != _modifiedValues.cend()) {
        if (const auto edit = edits->constFind(fieldInfo(field).key); edit != edits->cend())
            return *edit;
    }
    return _rows.textOf(id, field);
}

// Reads the pending and saved texts rather than *_teas. There, an index typed as something that is
// no integer is still the old number, while the cell must show what was typed.
QString CsvVm::teaText(int tea, TeaField field) const {
    if (tea < 0 || tea >= teaCount())
        return {};
    const TeaId id = _teaOrder[size_t(tea)];
    if (const auto edits = _modifiedTeas.constFind(id); edits != _modifiedTeas.cend()) {
        if (const auto edit = edits->constFind(teaKey(field)); edit != edits->cend())
            return *edit;
    }
    return _savedTeas.at(qsizetype(id)).text(field);
}

// A value tells two things at once: that the cell has a pending edit, and the stored text which
// that edit would replace.
std::optional<QString> CsvVm::settingsChangedFrom(int row, SettingsField field) const {
    if (row < 0 || row >= _rows.size())
        return std::nullopt;
    const RowId id = _rows.rowId(row);
    const auto edits = _modifiedValues.constFind(id);
    if (edits == _modifiedValues.cend() || !edits->contains(fieldInfo(field).key))
        return std::nullopt;
    return _rows.textOf(id, field);
}

std::optional<QString> CsvVm::teaChangedFrom(int tea, TeaField field) const {
    if (tea < 0 || tea >= teaCount())
        return std::nullopt;
    const TeaId id = _teaOrder[size_t(tea)];
    const auto edits = _modifiedTeas.constFind(id);
    if (edits == _modifiedTeas.cend() || !edits->contains(teaKey(field)))
        return std::nullopt;
    return _savedTeas.at(qsizetype(id)).text(field);
}

bool CsvVm::isNewRow(int row) const {
    if (row < 0 || row >= _rows.size())
        return false;
    const RowId id = _rows.rowId(row);
    // A row is new if its identity was handed out after the last import or export, or if it was
    // known at the export but not written. With 10 known and {4} unwritten, 4 and 10 are new and 9
    // is not.
    return qsizetype(id) >= _fileRowCount ||
           std::binary_search(_unwrittenRows.cbegin(), _unwrittenRows.cend(), id);
}

bool CsvVm::isNewTea(int tea) const {
    if (tea < 0 || tea >= teaCount())
        return false;
    const TeaId id = _teaOrder[size_t(tea)];
    return qsizetype(id) >= _fileTeaCount ||
           std::binary_search(_unwrittenTeas.cbegin(), _unwrittenTeas.cend(), id);
}

std::optional<int> CsvVm::teaPosition(TeaId id) const {
    const auto at = std::find(_teaOrder.cbegin(), _teaOrder.cend(), id);
    if (at == _teaOrder.cend())
        return std::nullopt;
    return int(at - _teaOrder.cbegin());
}

std::optional<QString> CsvVm::settingsError(int row, SettingsField field) const {
    // An optional compares equal to false only when it holds false, so a cell without a result
    // shows no error.
    if (_validity.settingsResult(row, field) == false)
        return ruleOf(field)->errorText();
    return std::nullopt;
}

std::optional<LocalizedText> CsvVm::teaError(int tea, TeaField field) const {
    if (field == TeaField::Index && _validity.teaIndexResult(tea) == false)
        return TranslateExtension::notWholeNumber();
    return std::nullopt;
}

void CsvVm::editSettingsCell(int row, SettingsField field, const QString &text,
                             quint64 importGeneration) {
    // The row is checked here because pushCellEdit() asks for its identity without looking at the
    // bounds.
    if (importGeneration != _importGeneration || row < 0 || row >= _rows.size())
        return;
    pushCellEdit(row, field, text, _typingStep);
}

void CsvVm::pushCellEdit(int row, SettingsField field, const QString &text, int step) {
    // The text as shown, a pending edit included, so that undo goes back to it and not to the
    // file's text.
    const QString before = settingsText(row, field);
    if (before == text)
        return;
    // The step's first redo records the edit.
    pushStep(new SettingsCellEdit(*this, _rows.rowId(row), row, field, before, text, step));
}

// Does the work of a settings edit: records the text, checks it, stores the results and tells of
// the cells touched. The identity says which row is meant; `where` is the position it was last
// seen at and is corrected for the next call. A row that is out of the table is left alone.
void CsvVm::applySettingsText(RowId id, SettingsField field, const QString &text, bool reveal,
                              int &where) {
    // Where the row stood last is where it stands still, unless rows moved: then it is searched.
    if (where < 0 || where >= _rows.size() || _rows.rowId(where) != id) {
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
    // With `reveal` the cell is listed even if neither its text nor its result changed, so that
    // listeners have a cell to bring into view.
    if (textChanged || resultChanged || reveal)
        change.settingsCells.append({row, field});
    // A rule that reads several fields marks all of them (the four times share the soaking-time
    // budget): what one edit mends or breaks shows in each. The row holds the text now, so the
    // field's own check is theirs where they share its rule.
    for (const BrewingRule &rule : brewingRules()) {
        // A rule that does not read this field cannot change its answer, and one that marks this
        // field alone was dealt with above.
        if (!(rule.reads & fieldBit(field)) || rule.marks == fieldBit(field))
            continue;
        // Where the rule marks the edited field, the result above is already the answer. Where it
        // only reads the field, the result above came from another rule or is missing, so this one
        // is worked out separately.
        const bool passes =
            (rule.marks & fieldBit(field)) ? *result : passesWith(row, rule, field, text);
        for (const SettingsFieldInfo &other : settingsFields()) {
            if (other.field != field && (rule.marks & fieldBit(other.field)) &&
                storeResult(row, other.field, passes))
                change.settingsCells.append({row, other.field});
        }
    }
    if (!change.isEmpty())
        notify(std::move(change));
}

// True only when a step was pushed. An edit from an earlier file, a tea out of range or a text
// that is already there pushes none.
bool CsvVm::editTeaCell(int tea, TeaField field, const QString &text, quint64 importGeneration) {
    if (importGeneration != _importGeneration || tea < 0 || tea >= teaCount() ||
        text == teaText(tea, field))
        return false;
    pushStep(new TeaCellEdit(*this, _teaOrder[size_t(tea)], tea, field, teaText(tea, field), text,
                             _typingStep));
    return true;
}

bool CsvVm::takeBackSettingsTyping(int row, SettingsField field) {
    if (row < 0 || row >= _rows.size())
        return false;
    // The keystrokes since the cell was entered are one step, the latest if there was any.
    const auto *typing =
        dynamic_cast<const SettingsCellEdit *>(_history.command(_history.index() - 1));
    // Only the latest step is looked at. If it is not typing in this very cell since it was
    // entered, undoing it would take back some other work.
    if (!typing || !typing->isTypingOf(_rows.rowId(row), field, _typingStep))
        return false;
    undo();
    return true;
}

bool CsvVm::takeBackTeaTyping(int tea, TeaField field) {
    if (tea < 0 || tea >= teaCount())
        return false;
    // A tea cell commits when asked to while it keeps the keyboard (an export, a find): each
    // commit is a step of the same typing.
    const TeaId id = _teaOrder[size_t(tea)];
    bool takenBack = false;
    while (const auto *typing =
               dynamic_cast<const TeaCellEdit *>(_history.command(_history.index() - 1))) {
        // Stops at the first step that belongs to another cell or to an earlier typing, so that
        // the work before it stays.
        if (!typing->isTypingOf(id, field, _typingStep))
            break;
        undo();
        takenBack = true;
    }
    return takenBack;
}

void CsvVm::applyTeaText(TeaId id, TeaField field, const QString &text, bool reveal, int &where) {
    // Where the tea stood last is where it stands still, unless teas moved.
    const int tea = where = positionOfTea(id, where);
    // A tea that is out of the table has no position, and the text is not applied.
    if (tea < 0)
        return;
    const bool isStored = text == _savedTeas.at(qsizetype(id)).text(field);
    recordPending(_modifiedTeas, id, teaKey(field), text, isStored);
    if (field == TeaField::Index)
        _validity.storeTeaIndexResult(tea, readInteger(text).has_value());
    // Comes after the edit is recorded, because the list is built from the pending texts, and
    // before the notification, so that listeners find the new list.
    refreshTeas();
    WorkbookChange change{WorkbookChange::Kind::Edited, {}, {{tea, field}}};
    change.reveal = reveal;
    notify(std::move(change));
}

// Lays the texts out to the right and down from the given cell and returns how many found no
// place. With 10 rows, three lines pasted at row 8 fill rows 8 and 9, and the cells of the third
// line are counted as left out.
int CsvVm::pasteSettings(int row, SettingsField field, const QList<QStringList> &texts) {
    int leftOut = 0;
    // Gathers the edits as children and is given over to pushSteps() at the end, which pushes it
    // or deletes it; it must not be used after that.
    auto *paste = new WorkbookStep(*this, TranslateExtension::pasteStep());
    for (qsizetype line = 0; line < texts.size(); ++line) {
        const QStringList &cells = texts.at(line);
        const int target = row + int(line);
        for (qsizetype cell = 0; cell < cells.size(); ++cell) {
            const int column = int(field) + int(cell);
            if (target < 0 || target >= _rows.size() || column >= settingsFieldCount) {
                ++leftOut;
                continue;
            }
            addCellEdit(target, SettingsField(column), cells.at(cell), paste);
        }
    }
    pushSteps(paste);
    return leftOut;
}

int CsvVm::pasteTeas(int tea, TeaField field, const QList<QStringList> &texts) {
    int leftOut = 0;
    auto *paste = new WorkbookStep(*this, TranslateExtension::pasteStep());
    for (qsizetype line = 0; line < texts.size(); ++line) {
        const QStringList &cells = texts.at(line);
        const int target = tea + int(line);
        for (qsizetype cell = 0; cell < cells.size(); ++cell) {
            const int column = int(field) + int(cell);
            if (target < 0 || target >= teaCount() || column > int(TeaField::Name)) {
                ++leftOut;
                continue;
            }
            const QString before = teaText(target, TeaField(column));
            // The new command belongs to `paste`, which it is given as its parent, so no pointer
            // to it is kept. It carries no typing number, and takeBackTeaTyping() does not take it
            // for typing.
            if (before != cells.at(cell))
                new TeaCellEdit(*this, _teaOrder[size_t(target)], target, TeaField(column), before,
                                cells.at(cell), std::nullopt, paste);
        }
    }
    pushSteps(paste);
    return leftOut;
}

bool CsvVm::replaceInCell(const FoundCell &cell, const QString &text, const QString &with,
                          Qt::CaseSensitivity sensitivity) {
    return replaceInCell(cell, FindPattern(text, {sensitivity}), with);
}

qint64 CsvVm::replaceAll(const QString &text, const QString &with, Qt::CaseSensitivity sensitivity,
                         FindScope scope) {
    return replaceAll(FindPattern(text, {sensitivity}), with, scope);
}

bool CsvVm::replaceInCell(const FoundCell &cell, const FindPattern &pattern, const QString &with) {
    // Even a single cell goes through a step with a child, so that the undo label speaks of a
    // replacement. If nothing was replaced the step stays empty and is dropped.
    auto *replace = new WorkbookStep(*this, TranslateExtension::replaceStep());
    const bool changed = addReplacement(cell, pattern, with, replace);
    pushSteps(replace);
    return changed;
}

qint64 CsvVm::replaceAll(const FindPattern &pattern, const QString &with, FindScope scope) {
    auto *replace = new WorkbookStep(*this, TranslateExtension::replaceAllStep());
    // Counts cells, not matches: a cell adds one however often the text stands in it.
    qint64 changed = 0;
    // The cells are only gathered here: the workbook changes once the step is pushed.
    CellFinder(*this, pattern, scope).forEachMatch([&](const FoundCell &cell) {
        if (addReplacement(cell, pattern, with, replace))
            ++changed;
    });
    pushSteps(replace);
    return changed;
}

bool CsvVm::addReplacement(const FoundCell &cell, const FindPattern &pattern, const QString &with,
                           WorkbookStep *parent) {
    // An empty text would be found between every two characters.
    if (pattern.findsNothing() || cell.column < 0)
        return false;
    // The position and column are checked against the table as it is now, since a found cell can
    // outlast the row or tea it was found in.
    if (cell.table == CheckedCell::Table::Teas) {
        if (cell.position < 0 || cell.position >= teaCount() || cell.column > int(TeaField::Name))
            return false;
        const auto field = TeaField(cell.column);
        const QString before = teaText(cell.position, field);
        const QString after = pattern.replaced(before, with);
        if (after == before)
            return false;
        new TeaCellEdit(*this, _teaOrder[size_t(cell.position)], cell.position, field, before,
                        after, std::nullopt, parent);
        return true;
    }
    if (cell.position < 0 || cell.position >= _rows.size() || cell.column >= settingsFieldCount)
        return false;
    const auto field = SettingsField(cell.column);
    const QString before = settingsText(cell.position, field);
    QString after = pattern.replaced(before, with);
    if (after == before)
        return false;
    new SettingsCellEdit(*this, _rows.rowId(cell.position), cell.position, field, before,
                         std::move(after), std::nullopt, parent);
    return true;
}

// Adds an edit to a step that is being gathered. The text before it is read at once, which is
// right because the workbook does not change until the whole step is pushed.
void CsvVm::addCellEdit(int row, SettingsField field, const QString &text, WorkbookStep *parent) {
    const QString before = settingsText(row, field);
    if (before != text)
        new SettingsCellEdit(*this, _rows.rowId(row), row, field, before, text, std::nullopt,
                             parent);
}

// Takes the step over in either case, so the caller must not touch it afterwards.
void CsvVm::pushSteps(WorkbookStep *step) {
    // A step of several cells is done as it is pushed; one that changes nothing is no step.
    if (step->childCount() == 0) {
        delete step;
        return;
    }
    pushStep(step);
    // The next keystroke starts a typing of its own instead of joining one from before this step.
    ++_typingStep;
}

std::optional<LocalizedText> CsvVm::undoLabel() const {
    if (!_history.canUndo())
        return std::nullopt;
    // The history's index is the place of the next step to redo, so the step that undo would take
    // back stands just before it.
    if (const auto *step =
            dynamic_cast<const WorkbookStep *>(_history.command(_history.index() - 1)))
        return step->label();
    return std::nullopt;
}

std::optional<LocalizedText> CsvVm::redoLabel() const {
    if (!_history.canRedo())
        return std::nullopt;
    if (const auto *step = dynamic_cast<const WorkbookStep *>(_history.command(_history.index())))
        return step->label();
    return std::nullopt;
}

FieldMask CsvVm::checkTexts(const DataModel &row) {
    return failingFields(row);
}

// The order of the rows and their results match position by position, so both take the rows in at
// the same place before anyone is told. The texts need no handling, as they are kept by identity.
void CsvVm::putRows(int row, const HeldRows &rows, bool reveal) {
    _rows.insertIds(row, rows.ids);
    _validity.insertRows(row, rows.masks);
    WorkbookChange change{WorkbookChange::Kind::RowsInserted, {}, {}};
    change.position = row;
    change.count = int(rows.ids.size());
    change.reveal = reveal;
    notify(std::move(change));
}

// Takes rows out of the order and hands back what putRows() needs to return them. Their stored and
// pending texts stay behind under their identities and are there again when the rows come back.
HeldRows CsvVm::takeRows(int row, int count, bool reveal) {
    HeldRows taken;
    taken.ids.reserve(size_t(count));
    // The identities are read before the removal; afterwards these positions belong to the rows
    // that moved up.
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

// `to` is the position of the first moved row after the move, not the row it is put in front of:
// rows 2 and 3 moved down by one have 3 as their destination.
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
    // Teas, unlike rows, carry their pending edits with them while they are out. These go back
    // into the map before the list is refreshed, or the teas would come back with their saved
    // values.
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
    for (auto id = first; id != first + count; ++id) {
        // The pending edits leave the map with the tea, so that an edit of a tea that is not in
        // the table does not count as pending.
        if (const auto pending = _modifiedTeas.find(*id); pending != _modifiedTeas.end()) {
            taken.edits.insert(*id, *pending);
            _modifiedTeas.erase(pending);
        }
    }
    // This makes `first` unusable, which is why the identities and edits were taken beforehand.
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
    // The block and the teas it passes change places. From a b c d e, moving two teas from 1 to 2
    // rotates b c d into d b c and gives a d b c e, with b at 2; moving two from 3 to 1 gives a d
    // e b c.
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

void CsvVm::insertRow(int row) {
    // A row equal to the number of rows is allowed and puts the new one at the end.
    if (row < 0 || row > _rows.size())
        return;
    // Empty text fails every rule: the new row's checked cells fail until they are filled.
    const DataModel empty;
    pushStep(new RowsInsertion(*this, row, HeldRows{{_rows.addRow(empty)}, {checkTexts(empty)}},
                               TranslateExtension::insertRowsStep(1)));
}

void CsvVm::insertRowTexts(int row, const QList<QStringList> &texts) {
    if (row < 0 || row > _rows.size() || texts.isEmpty())
        return;
    std::vector<RowId> ids;
    std::vector<FieldMask> masks;
    ids.reserve(size_t(texts.size()));
    masks.reserve(size_t(texts.size()));
    for (const QStringList &cells : texts) {
        DataModel model;
        // Texts beyond the last field are left out, and fields without a text stay empty.
        for (int field = 0; field < settingsFieldCount && field < cells.size(); ++field)
            model.field(field) = cells.at(field);
        ids.push_back(_rows.addRow(model));
        masks.push_back(checkTexts(model));
    }
    // Counted here because `ids` is moved from in the same call that needs the number.
    const auto count = int(ids.size());
    pushStep(new RowsInsertion(*this, row, HeldRows{std::move(ids), std::move(masks)},
                               TranslateExtension::insertRowsStep(count)));
}

void CsvVm::duplicateRows(int first, int count, bool above) {
    if (first < 0 || count <= 0 || first + count > _rows.size())
        return;
    std::vector<RowId> ids;
    std::vector<FieldMask> masks;
    ids.reserve(size_t(count));
    masks.reserve(size_t(count));
    for (int row = first; row < first + count; ++row) {
        DataModel model;
        // The copy takes the texts as shown as its own stored texts, so it starts without pending
        // edits even where the original has some.
        for (int field = 0; field < settingsFieldCount; ++field)
            model.field(field) = settingsText(row, SettingsField(field));
        ids.push_back(_rows.addRow(model));
        // The copy has the same texts as the original, so the original's results hold for it
        // without another check.
        masks.push_back(_validity.rowMask(row));
    }
    pushStep(new RowsInsertion(*this, above ? first : first + count,
                               HeldRows{std::move(ids), std::move(masks)},
                               TranslateExtension::duplicateRowsStep(count)));
}

void CsvVm::removeRows(int first, int count) {
    if (first < 0 || count <= 0 || first + count > _rows.size())
        return;
    pushStep(new RowsRemoval(*this, first, count, TranslateExtension::removeRowsStep(count)));
}

void CsvVm::moveRows(int first, int count, int step) {
    // A block that would pass either end is not moved at all, rather than moved as far as it goes.
    const int to = first + step;
    if (first < 0 || count <= 0 || first + count > _rows.size() || to < 0 ||
        to + count > _rows.size() || step == 0)
        return;
    pushStep(new RowsMove(*this, first, count, to, TranslateExtension::moveRowsStep(count)));
}

void CsvVm::fillDown(int first, int count, SettingsField field) {
    if (first < 0 || count < 2 || first + count > _rows.size())
        return;
    const QString text = settingsText(first, field);
    // `count` takes in the first row, which gives its text and is not written: a count of 4 fills
    // 3 rows, and the label says 3.
    auto *fill = new WorkbookStep(*this, TranslateExtension::fillDownStep(count - 1));
    for (int row = first + 1; row < first + count; ++row)
        addCellEdit(row, field, text, fill);
    pushSteps(fill);
}

void CsvVm::insertTea(int tea) {
    if (tea < 0 || tea > teaCount())
        return;
    // The new tea's index is one above the largest. Starting from the smallest number lets
    // negative indexes count too: -5 and -3 give -2, while an empty table gives 1. At the largest
    // number there is, the index stays there instead of overflowing.
    qint64 largest = _teas->isEmpty() ? 0 : std::numeric_limits<qint64>::min();
    for (const TeaModel &model : *_teas)
        largest = std::max(largest, model.index);
    // Appended at once and not taken away by undo, so that the identity held by the step stays
    // good for a redo.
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
        // The copy keeps the saved values and the pending texts apart, as the original does. An
        // index text that is no integer could not be put into the model itself.
        if (const auto pending = _modifiedTeas.constFind(original); pending != _modifiedTeas.cend())
            edits.insert(copy, *pending);
        ids.push_back(copy);
        results.push_back(_validity.teaIndexResult(tea) == false ? 1 : 0);
    }
    pushStep(new TeasInsertion(*this, above ? first : first + count,
                               HeldTeas{std::move(ids), std::move(results), std::move(edits)},
                               TranslateExtension::duplicateTeasStep(count)));
}

// The text returned says why the teas stay; a range out of bounds is ignored without one.
std::optional<LocalizedText> CsvVm::removeTeas(int first, int count) {
    if (first < 0 || count <= 0 || first + count > teaCount())
        return std::nullopt;
    // A file without a tea index could not be read again.
    if (count == teaCount())
        return TranslateExtension::lastTeaStays();
    pushStep(new TeasRemoval(*this, first, count, TranslateExtension::removeTeasStep(count)));
    return std::nullopt;
}

void CsvVm::moveTeas(int first, int count, int step) {
    const int to = first + step;
    if (first < 0 || count <= 0 || first + count > teaCount() || to < 0 ||
        to + count > teaCount() || step == 0)
        return;
    pushStep(new TeasMove(*this, first, count, to, TranslateExtension::moveTeasStep(count)));
}

bool CsvVm::recordSettingsText(int row, SettingsField field, const QString &text) {
    const RowId id = _rows.rowId(row);
    // The comparison is with the stored text, so typing the file's own text back drops the pending
    // edit and the cell no longer counts as changed.
    return recordPending(_modifiedValues, id, fieldInfo(field).key, text,
                         text == _rows.textOf(id, field));
}

bool CsvVm::storeResult(int row, SettingsField field, bool valid) {
    return _validity.storeSettingsResult(row, field, valid);
}

void CsvVm::notify(WorkbookChange change) {
    // Inside a step the history has not yet moved: what changed is told once it has, so that
    // isModified() is true to the step.
    if (_stepDepth > 0) {
        // Changes of one kind that only list cells are joined. If the kind differs or the new one
        // is structural, the held one is told at once, while the step still runs, because its
        // positions hold for the table before the new change. Two edits thus become one change
        // with both cells, and an edit followed by an insertion goes out as two.
        if (_heldChange && (_heldChange->kind != change.kind || change.isStructural())) {
            WorkbookChange earlier = std::move(*_heldChange);
            _heldChange.reset();
            tell(earlier);
        }
        if (!_heldChange) {
            _heldChange = std::move(change);
        } else {
            _heldChange->settingsCells += change.settingsCells;
            _heldChange->teaCells += change.teaCells;
            _heldChange->reveal = _heldChange->reveal || change.reveal;
        }
        return;
    }
    tell(change);
}

void CsvVm::tell(const WorkbookChange &change) {
    // Each listener gets this change, even where one of them changes the workbook again.
    _lastChange = change;
    Q_EMIT changed(change);
    notifyListeners();
}

void CsvVm::pushStep(QUndoCommand *step, bool isClean) {
    inStep([this, step, isClean] {
        // Pushing hands the command over to the history and carries it out, so the changes it
        // raises arrive in notify() while this step is open.
        _history.push(step);
        // The workbook is its file again: the clean point is set before anyone is told.
        if (isClean)
            _history.setClean();
    });
}

void CsvVm::undo() {
    inStep([this] { _history.undo(); });
}

void CsvVm::redo() {
    inStep([this] { _history.redo(); });
}

// `row` is the position of a tea when the key is "index" and that of a settings row for the other
// keys. A result that is already stored is not told again.
void CsvVm::setValidity(const QString &validityKey, int row, bool valid) {
    if (validityKey == QLatin1String("index")) {
        if (!_validity.storeTeaIndexResult(row, valid))
            return;
        notify(WorkbookChange{WorkbookChange::Kind::Edited, {}, {{row, TeaField::Index}}});
        return;
    }
    const auto field = settingsFieldOfValidityKey(validityKey);
    if (!field || !storeResult(row, *field, valid))
        return;
    notify(WorkbookChange{WorkbookChange::Kind::Edited, {{row, *field}}, {}});
}

std::optional<bool> CsvVm::validity(const QString &validityKey, int row) const {
    if (validityKey == QLatin1String("index"))
        return _validity.teaIndexResult(row);
    if (const auto field = settingsFieldOfValidityKey(validityKey))
        return _validity.settingsResult(row, *field);
    return std::nullopt;
}

std::optional<bool> CsvVm::checkSettingsText(int row, SettingsField field,
                                             const QString &text) const {
    // A field without a rule gives no answer at all, which callers must tell apart from a failed
    // check.
    const BrewingRule *rule = ruleOf(field);
    if (!rule)
        return std::nullopt;
    // A value rule needs no row: a text checked for a row not (or no longer) there still gets
    // its answer.
    if (rule->isPerValue())
        return rule->passes([&text](SettingsField) { return text; });
    return passesWith(row, *rule, field, text);
}

bool CsvVm::passesWith(int row, const BrewingRule &rule, SettingsField edited,
                       const QString &text) const {
    // A rule over several fields needs the row's other texts; without a row it counts as failed.
    if (row < 0 || row >= _rows.size())
        return false;
    // The row's pending edits are looked up once for its texts.
    const RowId id = _rows.rowId(row);
    const auto edits = _modifiedValues.constFind(id);
    // The edited field always takes the given text, whatever is stored or pending for it.
    return rule.passes([&](SettingsField field) -> QString {
        if (field == edited)
            return text;
        if (edits != _modifiedValues.cend()) {
            if (const auto edit = edits->constFind(fieldInfo(field).key); edit != edits->cend())
                return *edit;
        }
        return _rows.textOf(id, field);
    });
}

// This check and the three after it try a text in one time field against the row's other texts,
// pending ones included, without recording the text or its result.
bool CsvVm::isRestTime1Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::RestTime1), SettingsField::RestTime1, text);
}
bool CsvVm::isStirringTime1Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::StirringTime1), SettingsField::StirringTime1,
                      text);
}
bool CsvVm::isRestTime2Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::RestTime2), SettingsField::RestTime2, text);
}
bool CsvVm::isStirringTime2Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::StirringTime2), SettingsField::StirringTime2,
                      text);
}

std::vector<CsvVm::RowId> CsvVm::rowOrderNow() const {
    // No order is kept while the rows stand in the order of their identities, so it is written out
    // here as 0, 1, 2 and so on.
    if (const auto order = _rows.order())
        return *order;
    std::vector<RowId> order(size_t(_rows.size()));
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = RowId(row);
    return order;
}

std::vector<CsvVm::RowId> CsvVm::savedRowOrder() const {
    if (_savedRowOrder)
        return *_savedRowOrder;
    // The count is that of the file's rows and not of the rows now shown, since rows added or
    // removed since do not change the saved order.
    std::vector<RowId> order(size_t(_rows.fileRowCount()));
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = RowId(row);
    return order;
}

OrderChanges CsvVm::rowChanges() const {
    // The last value bounds the identities and takes in rows that were removed, so it can be
    // larger than the number of rows shown.
    return {rowOrderNow(), savedRowOrder(), size_t(_rows.knownRowCount())};
}

OrderChanges CsvVm::teaChanges() const {
    return {_teaOrder, _savedTeaOrder, size_t(_savedTeas.size())};
}

// Tries the position last known first, which saves the search unless rows have moved. The answer
// is -1 for a row that is out of the table.
int CsvVm::positionOfRow(RowId id, int hint) const {
    if (hint >= 0 && hint < _rows.size() && _rows.rowId(hint) == id)
        return hint;
    const auto position = _rows.position(id);
    return position ? int(*position) : -1;
}

int CsvVm::positionOfTea(TeaId id, int hint) const {
    if (hint >= 0 && hint < teaCount() && _teaOrder[size_t(hint)] == id)
        return hint;
    return teaPosition(id).value_or(-1);
}

// Each kind is taken back by pushing a new step, so a revert can be undone like any other edit. An
// entry that no longer fits the workbook does nothing.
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
        // Going back to the stored text makes applySettingsText() drop the pending edit, so the
        // cell stops being marked as changed.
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
        const QString stored = _savedTeas.at(qsizetype(id)).text(field);
        const QString now = teaText(tea, field);
        if (now == stored)
            return;
        auto *step = new WorkbookStep(*this, label);
        new TeaCellEdit(*this, id, tea, field, now, stored, std::nullopt, step);
        pushSteps(step);
        return;
    }
    default:
        return;
    }
}

// Works by identity, so it also gives the texts of a row that is out of the table, which
// settingsText() cannot reach as it asks by position.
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
    // Worked out afresh from the orders as they are now, because the entry may have been made
    // before other changes.
    const OrderChanges changes = isRows ? rowChanges() : teaChanges();
    switch (entry.kind) {
    case Kind::RowInserted:
    case Kind::TeaInserted: {
        // Only what is in the table now and has no place in the saved order was inserted; anything
        // else is left where it is.
        const int at = changes.positionOf(id);
        // A file needs one tea at least: the last one stays until the file's come back.
        if (at >= 0 && changes.savedPosition(at) < 0 && (isRows || teaCount() > 1))
            pushStep(new Removal<Table>(*this, at, 1, label));
        return;
    }
    case Kind::RowDeleted:
    case Kind::TeaDeleted: {
        const std::vector<quint32> saved = isRows ? savedRowOrder() : _savedTeaOrder;
        // What is gone is listed by its saved position, so its identity is looked up in the saved
        // order. The place to put it back is given in terms of the present table.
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
        // Nothing is pushed when the worked-out place is the one it already has, so the history
        // gets no step without effect.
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
    // Gives each identity its present position, or -1 if it is out of the table. The vector is
    // sized by all known identities, so rows added since the file was read fit as well.
    for (size_t row = 0; row < now.size(); ++row)
        positionOf[now[row]] = int(row);
    std::vector<FieldMask> masks(saved.size());
    for (size_t row = 0; row < saved.size(); ++row) {
        const RowId id = saved[row];
        const int position = positionOf[id];
        // The stored results may be reused only for a row in the table without pending edits,
        // since its texts are then the stored ones. The others are checked on their stored texts,
        // as the revert drops their edits.
        masks[row] = position >= 0 && !_modifiedValues.contains(id) ? _validity.rowMask(position)
                                                                    : checkTexts(_rows.rowOf(id));
    }

    // The file's teas all hold integer indexes.
    WorkbookEdits file{_savedRowOrder,
                       _savedTeaOrder,
                       {std::move(masks), std::vector<quint8>(_savedTeaOrder.size(), 0)},
                       {},
                       {}};
    // The step is given the file's orders and results with no pending edits, and swapEdits()
    // exchanges them for the workbook's.
    auto *step = new WorkbookRestore(*this, std::move(file), TranslateExtension::revertAllStep());
    // The workbook is the file again: the clean point is set before anyone is told.
    inStep([this, step] {
        _history.push(step);
        _history.setClean();
    });
    ++_typingStep;
}

// Exchanges the two states instead of copying one over the other: `edits` then holds what the
// workbook had, and a second call with it brings that back. The five parts belong together, since
// results go by position and pending texts by identity, so all are swapped before the list is
// refreshed and anyone is told.
void CsvVm::swapEdits(WorkbookEdits &edits) {
    _rows.swapOrder(edits.rowOrder);
    _teaOrder.swap(edits.teaOrder);
    _validity.swapResults(edits.results);
    _modifiedValues.swap(edits.edits);
    _modifiedTeas.swap(edits.teaEdits);
    refreshTeas();
    notify(WorkbookChange{WorkbookChange::Kind::Reloaded, {}, {}});
}
