#pragma once

#include "platform/file_fingerprint.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class QLockFile;

// A stretch of the workbook's rows that come from consecutive rows of the base: start, start + 1,
// ... For start -1, `length` rows added. Kept as runs rather than a row each, so that a million
// rows in the file's own order are one run to write, and so that a journal's size bounds what
// reading it allocates.
struct OriginRun {
    qint64 start = 0;
    qint64 length = 0;
    friend bool operator==(const OriginRun &a, const OriginRun &b) {
        return a.start == b.start && a.length == b.length;
    }
};

// Appends one row's origin (-1 for a row added), extending the last run where it continues it.
void appendOrigin(std::vector<OriginRun> &runs, qint64 origin);
// The rows the runs cover.
qint64 rowCountOf(const std::vector<OriginRun> &runs);

// What the workbook held beyond its file, against the file as last read or written (the base).
struct JournalContent {
    // Absolute.
    QString filePath;
    FileFingerprint base;
    // When written, in ms since the epoch; newer journals are offered first.
    qint64 savedAtMs = 0;
    // Per row of the workbook, in its order: the row of the base it is.
    std::vector<OriginRun> rowOrigin;
    // Row: the position in the workbook's order.
    struct Cell {
        qint64 row = 0;
        int field = 0;
        QString text;
        friend bool operator==(const Cell &a, const Cell &b) {
            return a.row == b.row && a.field == b.field && a.text == b.text;
        }
    };
    // Every cell that differs from the base, and all cells of added rows.
    std::vector<Cell> cells;
    std::vector<OriginRun> teaOrigin;
    // Field 0 is the index, 1 the name.
    std::vector<Cell> teaCells;

    friend bool operator==(const JournalContent &a, const JournalContent &b);
    friend bool operator!=(const JournalContent &a, const JournalContent &b) { return !(a == b); }
};

QByteArray encodeJournal(const JournalContent &content);
// None for bytes that are damaged, truncated, of a version this build does not know, or whose
// cells lie outside the rows and fields they name.
std::optional<JournalContent> decodeJournal(const QByteArray &bytes);

// The folder of journals, one per edited file, named by a hash of its absolute path.
class JournalStore {
public:
    explicit JournalStore(QString folder = defaultFolder());
    ~JournalStore();
    JournalStore(const JournalStore &) = delete;
    JournalStore &operator=(const JournalStore &) = delete;

    // The application's data folder + "/journal".
    static QString defaultFolder();
    QString folder() const { return _folder; }
    QString journalPathFor(const QString &filePath) const;

    // Replaces the journal of content.filePath atomically (the caller stamps savedAtMs); false
    // when it could not.
    bool write(const JournalContent &content) noexcept;
    // The journal and its base copy.
    void remove(const QString &filePath);

    // Keeps a copy of the file beside its journal while the file still holds `base`, so that a
    // file changed on disk since can still be merged three ways. False, and no copy, when the
    // file no longer holds it. Copies once per base; kept until remove().
    bool keepBaseCopy(const QString &filePath, const FileFingerprint &base);
    // The base copy's path, when one is there with the fingerprint's content.
    std::optional<QString> baseCopyFor(const QString &filePath, const FileFingerprint &base) const;

    struct Found {
        // None for a journal that could not be read; it was set aside under journalPath.
        std::optional<JournalContent> content;
        QString journalPath;
    };
    // Every journal not held by a running editor, newest first. One that does not decode is set
    // aside (renamed, never deleted) and reported without content.
    QList<Found> findAll();
    std::optional<Found> findFor(const QString &filePath);
    // Renames a journal, and its base copy, out of the way to NAME.set-aside-YYYYMMDD-HHMMSS
    // (with a counter where that exists), so that it is not offered again; gives the new name,
    // or the old one when it could not be renamed.
    QString setAside(const QString &journalPath);

    // Holds the journal of the file for this editor (a lock file that a crash or kill leaves
    // stale), so that another editor does not offer what this one is still writing. True when
    // held by this store now; claiming another file lets go of the first.
    bool claim(const QString &filePath);
    void release();

private:
    QString namePart(const QString &filePath) const;
    QString setAsideAs(const QString &journalPath, const QString &kind);
    bool heldElsewhere(const QString &journalPath) const;
    std::optional<Found> read(const QString &journalPath);

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QString _claimedPath;
    // The file and base last copied, so that a journal written every second copies once.
    QString _copiedFor;
    FileFingerprint _copiedBase;
};
