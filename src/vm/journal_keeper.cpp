#include "vm/journal_keeper.h"

#include "vm/csv_vm.h"
#include "vm/recovery_journal.h"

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

void JournalKeeper::_onChanged() {
    // Every keystroke comes by here: the path is made absolute only when it changes.
    if (_workbook.filePath() != _filePath) {
        _filePath = _workbook.filePath();
        _absolutePath = _filePath.isEmpty() ? QString() : QFileInfo(_filePath).absoluteFilePath();
    }
    // After an import the journal is gone before anyone looks for one; after a keystroke that
    // takes the last edit back, nobody waits for it.
    const bool reloaded = _workbook.lastChange().kind == WorkbookChange::Kind::Reloaded;
    if (!_writtenFor.isEmpty() && _writtenFor != _absolutePath)
        _removeWritten(true);
    if (!_workbook.isModified() || _absolutePath.isEmpty()) {
        _timer.stop();
        _removeWritten(reloaded);
        return;
    }
    // Within about a second of the first change, however fast the next ones come.
    if (!_timer.isActive())
        _timer.start();
}

void JournalKeeper::_write() {
    if (!_workbook.isModified() || !_workbook.hasFile())
        return;
    JournalContent content = _workbook.journalContent();
    const QString path = content.filePath;
    // Held only while there is something to write, so that the journal a crash left for this
    // file can still be found when it is opened; another editor that holds it keeps its own.
    if (path != _claimed)
        _claimed = _store.claim(path) ? path : QString();
    if (_claimed.isEmpty())
        return;
    const bool copyBase =
        content.base.hash != _copiedBaseHash || content.base.size != _copiedBaseSize;
    _copiedBaseHash = content.base.hash;
    _copiedBaseSize = content.base.size;
    _writtenFor = path;
    JournalStore &store = _store;
    _writer.start([&store, content = std::move(content), copyBase] {
        if (copyBase)
            store.keepBaseCopy(content.filePath, content.base);
        store.write(content);
    });
}

void JournalKeeper::_removeWritten(bool wait) {
    if (_writtenFor.isEmpty())
        return;
    JournalStore &store = _store;
    _writer.start([&store, path = _writtenFor] { store.remove(path); });
    if (wait)
        _writer.waitForDone();
    _writtenFor.clear();
    _copiedBaseHash = 0;
    _copiedBaseSize = -1;
    _store.release();
    _claimed.clear();
}

void JournalKeeper::flush() {
    if (_timer.isActive()) {
        _timer.stop();
        _write();
    }
    _writer.waitForDone();
}
