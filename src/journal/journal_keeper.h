#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

class CsvVm;
struct WorkbookChange;
class JournalStore;

// Keeps the recovery journal of the workbook's pending edits: about a second after a change it
// takes what the workbook holds beyond its file and writes it on a thread of its own, never on
// the keystroke; once nothing is pending (an export, a discard, an undo back to the file) or
// another file is imported, the journal goes. Closing the program goes through the discard
// prompt, so the journal goes then too: only a crash or a kill leaves one behind.
class JournalKeeper : public QObject {
    Q_OBJECT
public:
    JournalKeeper(CsvVm &workbook, JournalStore &store, QObject *parent = nullptr);
    ~JournalKeeper() override;

    void setDelay(int milliseconds) { _timer.setInterval(milliseconds); }
    // Writes what is pending now and waits until it is written (or removed).
    void flush();
    // Whether a journal of this editor's edits is on disk, or on its way there.
    bool hasJournal() const { return _written; }

Q_SIGNALS:
    // Editing began in a file whose journal another editor holds: these edits have none.
    void heldElsewhere();

private:
    void _onChanged(const WorkbookChange &change);
    void _write();
    // The removal of a journal written runs on the writer; with wait, it is done on return.
    void _removeWritten(bool wait);

    CsvVm &_workbook;
    JournalStore &_store;
    QTimer _timer;
    // One thread, so that writes and removals reach the disk in the order they were asked for.
    QThreadPool _writer;
    // The file whose journal this editor holds (none where another editor does), whether it
    // tried to hold it, and whether a journal of it is there.
    QString _held;
    bool _tried = false;
    bool _written = false;
    // The workbook's file as it names it, and made absolute.
    QString _filePath;
    QString _absolutePath;
};
