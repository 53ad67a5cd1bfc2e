#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// What a file held when it was last read or written: enough to tell, later, whether another
// program changed it since.
struct FileFingerprint {
    // -1 while nothing is known.
    qint64 size = -1;
    qint64 modifiedMs = 0;
    quint64 hash = 0;

    bool isKnown() const { return size >= 0; }
    friend bool operator==(const FileFingerprint &a, const FileFingerprint &b) {
        return a.size == b.size && a.modifiedMs == b.modifiedMs && a.hash == b.hash;
    }
    friend bool operator!=(const FileFingerprint &a, const FileFingerprint &b) { return !(a == b); }
};

// A hash of a text handed over in pieces of any size: the same bytes give the same hash however
// they were cut. Fast enough to go along with every read and write of a file; not a defence
// against anyone forging a file.
class ContentHasher {
public:
    // Bytes added a whole number of blocks at a time are hashed where they lie, not copied.
    static constexpr qsizetype blockSize = 1 << 20;

    void add(QByteArrayView bytes);
    quint64 result() const;

private:
    QByteArray _partial;
    quint64 _hash = 0;
    qint64 _blocks = 0;
};

quint64 contentHash(QByteArrayView bytes);

// The fingerprint of a file that holds these bytes, with its size and time as they stand.
FileFingerprint fingerprintOf(const QString &path, QByteArrayView bytes);
FileFingerprint fingerprintOf(const QString &path, qint64 size, quint64 hash);

enum class DiskChange { Same, Changed, Missing };

// Whether the file at the path still holds what the fingerprint says. A file of another size has
// changed; one of the same size is read and hashed, so that a touched file with the same bytes
// has not, and one rewritten within the same second has. `now`, when given, receives what the
// file is now (nothing known where it is missing or cannot be read).
DiskChange compareWithDisk(const QString &path, const FileFingerprint &known,
                           FileFingerprint *now = nullptr);
