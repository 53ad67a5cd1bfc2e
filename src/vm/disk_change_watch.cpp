/*
 * Turns a change of the workbook's file on disk into silence, a message, a reload or a question.
 * The workbook's changed signal leads to _follow, which sets the watch anew when the path or
 * fingerprint moved. The file watch leads to check, which waits out work under way, commits typed
 * text, then reloads or asks. Each of the three answers emits questionSettled once it succeeds.
 */
#include "vm/disk_change_watch.h"

#include "i18n/user_facing_error.h"
#include "platform/file_watch.h"
#include "workbook/csv_vm.h"

#include <QTimer>

namespace {

// How long a check waits for a reading, a writing or a prompt to end before it looks again.
constexpr int retryMs = 300;

} // namespace

DiskChangeWatch::DiskChangeWatch(CsvVm &workbook, QObject *parent)
    : QObject(parent), _workbook(workbook), _watch(new FileWatch(this)) {
    connect(_watch, &FileWatch::changedOnDisk, this, &DiskChangeWatch::check);
    connect(&_workbook, &CsvVm::changed, this, &DiskChangeWatch::_follow);
}

void DiskChangeWatch::_follow() {
    const FileFingerprint &print = _workbook.diskFingerprint();
    // Ordinary edits emit changed too; returning here keeps them from resetting the watch or
    // settling a question still open.
    if (_workbook.filePath() == _watchedPath && print == _watchedPrint)
        return;
    _watchedPath = _workbook.filePath();
    _watchedPrint = print;
    _watch->watch(_watchedPath);
    Q_EMIT questionSettled();
}

void DiskChangeWatch::check() {
    if (!_workbook.hasFile())
        return;
    // A reading, a writing or a prompt under way is let finish first; its own write is no
    // change to tell.
    if (_workbook.isBusy() || (_promptShown && _promptShown())) {
        // Each retry runs check from the top, so it judges the file as it is after the wait.
        QTimer::singleShot(retryMs, this, &DiskChangeWatch::check);
        return;
    }
    const QString path = _workbook.filePath();
    switch (_workbook.diskChange()) {
    case DiskChange::Same:
        Q_EMIT questionSettled();
        return;
    case DiskChange::Missing:
        Q_EMIT questionSettled();
        Q_EMIT said(TranslateExtension::fileGoneFromDisk(path));
        return;
    case DiskChange::Changed:
        break;
    }
    if (_commitTyping)
        _commitTyping();
    if (!_workbook.isModified()) {
        discardMine();
        return;
    }
    Q_EMIT questionRaised(path);
}

void DiskChangeWatch::discardMine() {
    // A copy, since filePath returns a reference into the workbook, which the import may alter.
    const QString path = _workbook.filePath();
    Q_EMIT aboutToReload();
    try {
        _workbook.importFrom(path, _workbook.readingUsed().reading);
    } catch (const UserFacingError &error) {
        // What was loaded stays as it is; the finding says why.
        Q_EMIT said(TranslateExtension::diskVersionUnreadable(path, error.message()));
        return;
    } catch (const WorkCancelled &) {
        // A cancelled reading is silent and leaves the question open; aboutToReload then has no
        // reloaded after it.
        return;
    }
    Q_EMIT questionSettled();
    Q_EMIT reloaded();
    Q_EMIT said(TranslateExtension::reloadedFromDisk(path));
}

void DiskChangeWatch::keepMine() {
    _workbook.acceptDiskVersion();
    Q_EMIT questionSettled();
    Q_EMIT said(TranslateExtension::keptMine(_workbook.filePath()));
}

bool DiskChangeWatch::merge() {
    if (_commitTyping)
        _commitTyping();
    CsvVm::MergeSummary summary;
    try {
        summary = _workbook.mergeFrom(_workbook.filePath());
    } catch (const UserFacingError &error) {
        Q_EMIT alertRaised(TranslateExtension::mergeFailed(), error.message());
        return false;
    } catch (const WorkCancelled &) {
        return false;
    }
    Q_EMIT questionSettled();
    Q_EMIT said(TranslateExtension::merged(summary.taken, summary.conflicts));
    // Conflicts do not make the merge fail: with 2 of them the review is asked for and the result
    // is still true.
    if (summary.conflicts > 0)
        Q_EMIT conflictsToReview();
    return true;
}
