// The workbook's changes as a recovery journal keeps them, and put back from one.

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "journal/recovery_journal.h"
#include "platform/text_file.h"
#include "workbook/merge_sides.h"
#include "workbook/workbook_history.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <numeric>

namespace {

constexpr int rowWidth = SettingsRows::fieldCount;

// One origin a row, the runs laid out; rows past the most a sound journal can name are left out.
std::vector<qint64> originsOf(const std::vector<OriginRun> &runs, qint64 most) {
    std::vector<qint64> origins;
    for (const OriginRun &run : runs) {
        for (qint64 row = 0; row < run.length && qint64(origins.size()) < most; ++row)
            origins.push_back(run.start < 0 ? -1 : run.start + row);
    }
    return origins;
}

} // namespace

JournalContent CsvVm::journalContent() const {
    JournalContent journal;
    journal.filePath = QFileInfo(_filePath).absoluteFilePath();
    journal.base = _diskFingerprint;
    journal.savedAtMs = QDateTime::currentMSecsSinceEpoch();

    // Rows by the base row each is, found through the orders only once they differ: a file in its
    // own order is one run.
    const auto rowCount = size_t(_rows.size());
    std::vector<qint64> positionOf;
    std::vector<qint64> origins;
    if (_rows.inFileOrder() && !_savedRowOrder) {
        if (rowCount > 0)
            journal.rowOrigin.push_back({0, qint64(rowCount)});
    } else {
        std::vector<qint64> basePosition(size_t(_rows.knownRowCount()), -1);
        const std::vector<RowId> saved = savedRowOrder();
        for (size_t row = 0; row < saved.size(); ++row)
            basePosition[saved[row]] = qint64(row);
        positionOf.assign(size_t(_rows.knownRowCount()), -1);
        origins.resize(rowCount);
        for (size_t row = 0; row < rowCount; ++row) {
            const RowId id = _rows.rowId(qsizetype(row));
            origins[row] = basePosition[id];
            appendOrigin(journal.rowOrigin, origins[row]);
            positionOf[id] = qint64(row);
        }
    }
    const auto isAdded = [&origins](qint64 row) {
        return !origins.empty() && origins[size_t(row)] < 0;
    };
    for (auto edits = _modifiedValues.cbegin(); edits != _modifiedValues.cend(); ++edits) {
        const qint64 row = positionOf.empty()                ? qint64(edits.key())
                           : edits.key() < positionOf.size() ? positionOf[edits.key()]
                                                             : -1;
        if (row < 0 || row >= qint64(rowCount) || isAdded(row))
            continue;
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            if (const auto field = settingsFieldOfKey(edit.key()))
                journal.cells.push_back({row, int(*field), edit.value()});
        }
    }
    // A row that came in has all of its texts.
    for (size_t row = 0; row < origins.size(); ++row) {
        if (origins[row] >= 0)
            continue;
        for (int field = 0; field < rowWidth; ++field)
            journal.cells.push_back(
                {qint64(row), field, settingsText(int(row), SettingsField(field))});
    }
    journalTeas(journal);
    return journal;
}

void CsvVm::journalTeas(JournalContent &journal) const {
    std::vector<qint64> baseTeaPosition(size_t(_savedTeas.size()), -1);
    for (size_t tea = 0; tea < _savedTeaOrder.size(); ++tea)
        baseTeaPosition[_savedTeaOrder[tea]] = qint64(tea);
    for (size_t tea = 0; tea < _teaOrder.size(); ++tea) {
        const qint64 origin = baseTeaPosition[_teaOrder[tea]];
        appendOrigin(journal.teaOrigin, origin);
        for (const TeaField field : {TeaField::Index, TeaField::Name}) {
            if (origin < 0 || teaChangedFrom(int(tea), field))
                journal.teaCells.push_back({qint64(tea), int(field), teaText(int(tea), field)});
        }
    }
}

std::optional<CsvVm::MergeSummary> CsvVm::restoreIntoNewFile(const JournalContent &journal,
                                                             const QString &baseCopy) {
    const QFileInfo gone(journal.filePath);
    // Where the file was, unless its folder went with it.
    const auto path = askSavePath(gone.fileName(), gone.absoluteDir().exists() ? gone.absolutePath()
                                                                               : dialogFolder());
    if (!path)
        return std::nullopt;
    // The file as the edits were made to it, so that they come back as they were made.
    _files.writeAtomically(*path, _files.readAll(baseCopy));
    return restoreFrom(*path, journal, baseCopy);
}

CsvVm::MergeSummary CsvVm::restoreFrom(const QString &path, const JournalContent &journal,
                                       const std::optional<QString> &baseCopy) {
    // The file now, loaded afresh: Undo takes the restored changes back to it. Edits of a file
    // a spreadsheet wrote were made once it was read so, so it is read so again.
    try {
        importFrom(path);
    } catch (const SpreadsheetShapeRefused &) {
        importFrom(path, FileReading::FromSpreadsheet);
    }
    SettingsFile theirs;
    SettingsFile copied;
    bool baseIsTheirs = true;
    runLong(path, [&](WorkProgress &progress) {
        FileFingerprint now;
        theirs = readFile(path, &now, progress);
        if (now.size == journal.base.size && now.hash == journal.base.hash)
            return;
        if (!baseCopy)
            return;
        try {
            copied = readFile(*baseCopy, nullptr, progress);
            baseIsTheirs = false;
        } catch (const UserFacingError &) {
            // A copy that does not read leaves the file now to stand in for the base.
        }
    });
    const SettingsFile &baseFile = baseIsTheirs ? theirs : copied;

    MergeSides sides(theirs);
    sides.addOtherRows(theirs);
    ValueSpace &space = sides.space;
    const std::vector<quint32> baseIds = space.idsOf(baseFile.rows.values());
    const qsizetype baseRows = baseFile.rows.size();
    sides.base.cells.resize(size_t(baseRows) * rowWidth);
    for (qsizetype row = 0; row < baseRows; ++row) {
        const SettingsRows::RowIds ids = baseFile.rows.idsOf(RowId(row));
        for (int field = 0; field < rowWidth; ++field)
            sides.base.cells[size_t(row) * rowWidth + size_t(field)] = baseIds[ids[field]];
    }

    // The workbook's side: the base's rows in the journal's order, its texts over them. A row
    // the journal adds has its texts among the cells, so a sound journal names no more rows than
    // the base's and those.
    const quint32 empty = space.idOf(QString());
    const std::vector<qint64> rowOrigin =
        originsOf(journal.rowOrigin, qint64(baseRows) + qint64(journal.cells.size()) / rowWidth);
    const size_t mineRows = rowOrigin.size();
    sides.mine.cells.assign(mineRows * rowWidth, empty);
    sides.mineOrigin.assign(mineRows, -1);
    std::vector<bool> taken(size_t(baseRows), false);
    for (size_t row = 0; row < mineRows; ++row) {
        const qint64 origin = rowOrigin[row];
        // A journal that names a base row twice, or one the base lacks, has it as a new row.
        if (origin < 0 || origin >= baseRows || taken[size_t(origin)])
            continue;
        taken[size_t(origin)] = true;
        sides.mineOrigin[row] = origin;
        std::copy_n(sides.base.cells.begin() + origin * rowWidth, rowWidth,
                    sides.mine.cells.begin() + qint64(row) * rowWidth);
    }
    for (const JournalContent::Cell &cell : journal.cells) {
        if (cell.row >= 0 && cell.row < qint64(mineRows) && cell.field >= 0 &&
            cell.field < rowWidth)
            sides.mine.cells[size_t(cell.row) * rowWidth + size_t(cell.field)] =
                space.idOf(cell.text);
    }

    for (const TeaModel &model : baseFile.teas)
        sides.addTea(sides.baseTeas, QString::number(model.index), model.name);
    const qsizetype baseTeas = baseFile.teas.size();
    std::vector<bool> teaTaken(size_t(baseTeas), false);
    for (const qint64 origin :
         originsOf(journal.teaOrigin, qint64(baseTeas) + qint64(journal.teaCells.size()) / 2)) {
        const bool fromBase = origin >= 0 && origin < baseTeas && !teaTaken[size_t(origin)];
        if (fromBase) {
            teaTaken[size_t(origin)] = true;
            sides.mineTeas.cells.push_back(sides.baseTeas.cells[size_t(origin) * 2]);
            sides.mineTeas.cells.push_back(sides.baseTeas.cells[size_t(origin) * 2 + 1]);
        } else {
            sides.mineTeas.cells.push_back(empty);
            sides.mineTeas.cells.push_back(empty);
        }
        sides.mineTeaOrigin.push_back(fromBase ? origin : -1);
    }
    for (const JournalContent::Cell &cell : journal.teaCells) {
        if (cell.row >= 0 && cell.row < qint64(sides.mineTeaOrigin.size()) && cell.field >= 0 &&
            cell.field < 2)
            sides.mineTeas.cells[size_t(cell.row) * 2 + size_t(cell.field)] = space.idOf(cell.text);
    }

    MergeSummary summary;
    bool sameAsFile = false;
    WorkbookVersion version = mergedVersion(sides, theirs, summary, sameAsFile);
    pushStep(new WorkbookMerge(*this, std::move(version), TranslateExtension::restoreStep()),
             sameAsFile);
    ++_typingStep;
    return summary;
}
