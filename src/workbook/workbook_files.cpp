// The workbook's file: reading and writing it, the dialogs that ask for it and what it held on
// disk.

#include "workbook/csv_vm.h"

#include "format/settings_layout.h"
#include "format/spreadsheet_reading.h"
#include "platform/file_dialogs.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The identities below `known` that none of the `count` written ones (idAt(0) on) is, in order.
template <typename IdAt>
std::vector<quint32> idsLeftOut(qsizetype known, qsizetype count, const IdAt &idAt) {
    std::vector<bool> written(static_cast<size_t>(known));
    for (qsizetype at = 0; at < count; ++at) {
        if (const quint32 id = idAt(at); qsizetype(id) < known)
            written[id] = true;
    }
    std::vector<quint32> leftOut;
    for (size_t id = 0; id < written.size(); ++id) {
        if (!written[id])
            leftOut.push_back(quint32(id));
    }
    return leftOut;
}

} // namespace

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

SettingsFile CsvVm::readFile(const QString &path, FileFingerprint *fingerprint,
                             WorkProgress &progress, ReadingUsed *used) const {
    FileBytes read = _files.readKept(path);
    // The file is known on disk by its own bytes, however its rows are read: its time of change
    // as soon as they are read, and their hash before the reading, which may let them go once
    // the values hold what they need.
    FileFingerprint print;
    if (fingerprint) {
        print = fingerprintOf(path, read.bytes.size(), 0);
        print.hash = read.hash ? *read.hash : contentHash(read.bytes);
    }
    progress.throwIfCancelled();
    SettingsFile file;
    if ((used ? used->reading : _readingUsed.reading) == FileReading::FromSpreadsheet) {
        // The text in the dialect's form is a copy of its own: the file's bytes may go.
        SpreadsheetText text = inDialectForm(read.bytes);
        read = FileBytes();
        if (used)
            used->shapes = text.shapes;
        file = readSettingsFile(std::move(text.bytes), true, &progress);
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
    if (fingerprint)
        *fingerprint = print;
    // A cancel that came while the last rows were read still holds.
    progress.throwIfCancelled();
    return file;
}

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
    FileFingerprint fingerprint;
    ReadingUsed used{reading, {}};
    try {
        runLong(path, [&](WorkProgress &progress) {
            file = readFile(path, &fingerprint, progress, &used);
        });
    } catch (SpreadsheetShapeRefused &refused) {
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
    _savedTeas = file.teas.toList();
    _teaOrder.resize(size_t(_savedTeas.size()));
    for (size_t tea = 0; tea < _teaOrder.size(); ++tea)
        _teaOrder[tea] = TeaId(tea);
    _savedTeaOrder = _teaOrder;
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
    _fileRowCount = _rows.knownRowCount();
    _fileTeaCount = _savedTeas.size();
    _unwrittenRows.clear();
    _unwrittenTeas.clear();
    ++_importGeneration;
    notify(WorkbookChange{WorkbookChange::Kind::Reloaded, {}, {}});
}

QString CsvVm::dialogFolder() const {
    return _filePath.isEmpty() ? QDir::currentPath() : QFileInfo(_filePath).absolutePath();
}

DiskChange CsvVm::diskChange() const {
    if (_filePath.isEmpty())
        return DiskChange::Same;
    return compareWithDisk(_filePath, _diskFingerprint);
}

void CsvVm::acceptDiskVersion() {
    FileFingerprint now;
    if (!_filePath.isEmpty() &&
        compareWithDisk(_filePath, _diskFingerprint, &now) != DiskChange::Missing)
        _diskFingerprint = now;
}

std::optional<QString> CsvVm::askSavePath(const QString &proposedName, const QString &folder) {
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
    qint64 written = 0;
    runLong(path, [&](WorkProgress &progress) {
        // Written piece by piece as it is made: a large file's text is never held whole.
        _files.writePiecesAtomically(path, [&](const TextFiles::PieceSink &sink) {
            writeSettingsFile(
                [&](QByteArrayView piece) {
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
    applyModifiedValues();
    clearModifiedValues();
    _conflicts.clear();
    _teaConflicts.clear();
    _history.setClean();
    // The file on disk is now what was written, in the order it was written in.
    _savedRowOrder = _rows.order();
    _savedTeaOrder = _teaOrder;
    _rewrites = ExportRewrites();
    _filePath = path;
    _fileRowCount = _rows.knownRowCount();
    _fileTeaCount = _savedTeas.size();
    _unwrittenRows =
        idsLeftOut(_fileRowCount, _rows.size(), [this](qsizetype row) { return _rows.rowId(row); });
    _unwrittenTeas = idsLeftOut(_fileTeaCount, qsizetype(_teaOrder.size()),
                                [this](qsizetype tea) { return _teaOrder[size_t(tea)]; });
    // Every mark shown tells of the file as it was before.
    notify(WorkbookChange{WorkbookChange::Kind::Saved, {}, {}});
}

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
