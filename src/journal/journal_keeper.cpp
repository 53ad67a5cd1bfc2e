#include "journal/journal_keeper.h"

#include "journal/recovery_journal.h"
#include "workbook/csv_vm.h"

#include <QFileInfo>

JournalKeeper::JournalKeeper(CsvVm &workbook, JournalStore &store, QObject *parent)
    : QObject(parent), _workbook(workbook), _store(store) {
    _writer.setMaxThreadCount(1);
    _timer.setSingleShot(true);
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &JournalKeeper::_write);
    connect(&_workbook, &CsvVm::changed, this, &JournalKeeper::_onChanged);
}

JournalKeeper::~JournalKeeper() {
    // The program ends normally only once the user let the edits go.
    _timer.stop();
    _removeWritten(true);
    _store.release();
}

void JournalKeeper::_onChanged(const WorkbookChange &change) {
    // Every keystroke comes by here: the path is made absolute only when it changes, and the
    // journal's lock is taken once a file.
    if (_workbook.filePath() != _filePath) {
        _filePath = _workbook.filePath();
        const QString absolute =
            _filePath.isEmpty() ? QString() : QFileInfo(_filePath).absoluteFilePath();
        if (absolute != _absolutePath) {
            _timer.stop();
            _removeWritten(true);
            _store.release();
            _held.clear();
            _tried = false;
            _absolutePath = absolute;
        }
    }
    if (!_workbook.isModified() || _absolutePath.isEmpty()) {
        _timer.stop();
        // After an import the journal is gone before anyone looks for one; after a keystroke
        // that takes the last edit back, nobody waits for it.
        _removeWritten(change.kind == WorkbookChange::Kind::Reloaded);
        return;
    }
    // Held from the first change on, so that the journal a crash left for this file can be found
    // while nobody edits it; another editor that holds it keeps its own. Once held, a journal
    // there is this editor's to replace or remove: one restored from is taken over.
    if (!_tried) {
        _tried = true;
        if (_store.claim(_absolutePath)) {
            _held = _absolutePath;
            _written = QFileInfo::exists(_store.journalPathFor(_held));
        } else {
            Q_EMIT heldElsewhere();
        }
    }
    if (_held.isEmpty())
        return;
    // Within about a second of the first change, however fast the next ones come.
    if (!_timer.isActive())
        _timer.start();
}

void JournalKeeper::_write() {
    if (!_workbook.isModified() || _held.isEmpty())
        return;
    _written = true;
    JournalStore &store = _store;
    // The store copies the base once, the first time it is asked for that base.
    _writer.start([&store, content = _workbook.journalContent()] {
        store.keepBaseCopy(content.filePath, content.base);
        store.write(content);
    });
}

void JournalKeeper::_removeWritten(bool wait) {
    if (_written) {
        JournalStore &store = _store;
        _writer.start([&store, path = _held] { store.remove(path); });
        _written = false;
    }
    if (wait)
        _writer.waitForDone();
}

void JournalKeeper::flush() {
    if (_timer.isActive()) {
        _timer.stop();
        _write();
    }
    _writer.waitForDone();
}
