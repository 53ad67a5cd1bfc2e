#pragma once

#include "i18n/translate_enum.h"
#include "platform/file_fingerprint.h"

#include <QObject>
#include <QString>

#include <functional>

class CsvVm;
class FileWatch;

// Watches the file the workbook was last read from or written to, and decides what a change
// another program made to it means: nothing where it holds the same bytes (the workbook's own
// export), a word where it went, a new reading where nothing is pending, and a question where
// edits are. It does what the user answers (merge, keep mine, discard mine); the screen shows
// the question and the words and keeps the user's place over a new reading.
class DiskChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit DiskChangeWatch(CsvVm &workbook, QObject *parent = nullptr);

    FileWatch &fileWatch() const { return *_watch; }
    // While a prompt is up, a check waits for it to close, as it waits for a reading or writing
    // under way. None by default.
    void setPromptShown(std::function<bool()> promptShown) {
        _promptShown = std::move(promptShown);
    }
    // Runs before the pending edits are looked at, so that the cell being typed in counts.
    void setCommitTyping(std::function<void()> commitTyping) {
        _commitTyping = std::move(commitTyping);
    }

    // Looks at the file now.
    void check();
    // The answers to the question. Merges the file as it is now into the workbook, as one step;
    // false, with an alert, where it cannot be read.
    bool merge();
    // The file as it is now is taken as answered; the edits stay, to be written over it.
    void keepMine();
    // The file is read again and the edits go; where it cannot be read, what is loaded stays.
    void discardMine();

Q_SIGNALS:
    // Edits are pending and the file changed: the user is to say what becomes of them.
    void questionRaised(const QString &path);
    // The question, if one is shown, is answered or moot.
    void questionSettled();
    void said(const LocalizedText &message);
    void alertRaised(const LocalizedText &title, const LocalizedText &content);
    // Around a new reading of the file, so that the screen keeps the user's place.
    void aboutToReload();
    void reloaded();
    // A merge left conflicts, to be picked between in the review.
    void conflictsToReview();

private:
    // Watched again whenever the workbook takes another version of its file as its own.
    void _follow();

    CsvVm &_workbook;
    FileWatch *_watch = nullptr;
    std::function<bool()> _promptShown;
    std::function<void()> _commitTyping;
    // What the watch was last set for.
    QString _watchedPath;
    FileFingerprint _watchedPrint;
};
