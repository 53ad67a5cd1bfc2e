/*
 * Tells whether a file's bytes still match those last seen, using a hash chained over blocks of
 * one mebibyte. Bytes given whole and bytes read in pieces go through the same hasher, so their
 * hashes can be compared. The comparison reads the file afresh and judges by size and hash; the
 * modification time is recorded but decides nothing.
 */
#include "platform/file_fingerprint.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

void ContentHasher::add(QByteArrayView bytes) {
    // Whole blocks chained into the hash, the rest kept for the next piece.
    while (!bytes.isEmpty()) {
        if (_partial.isEmpty() && bytes.size() >= blockSize) {
            _hash = qHashBits(bytes.data(), size_t(blockSize), size_t(_hash));
            ++_blocks;
            bytes = bytes.sliced(blockSize);
            continue;
        }
        // Tops up the kept rest to exactly one block, so block borders depend on the position in
        // the text and not on the cuts: pieces of 700,000 and 400,000 bytes give one block of
        // 1,048,576 and a rest of 51,424.
        const qsizetype take = std::min(bytes.size(), blockSize - _partial.size());
        _partial.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (_partial.size() == blockSize) {
            _hash = qHashBits(_partial.constData(), size_t(blockSize), size_t(_hash));
            ++_blocks;
            _partial.clear();
        }
    }
}

quint64 ContentHasher::result() const {
    // The count of blocks goes in, so that texts of different lengths part.
    return qHashBits(_partial.constData(), size_t(_partial.size()),
                     size_t(_hash ^ quint64(_blocks) * 0x9E3779B97F4A7C15ULL));
}

quint64 contentHash(QByteArrayView bytes) {
    ContentHasher hasher;
    hasher.add(bytes);
    return hasher.result();
}

FileFingerprint fingerprintOf(const QString &path, qint64 size, quint64 hash) {
    const QFileInfo info(path);
    FileFingerprint print;
    print.size = size;
    print.hash = hash;
    print.modifiedMs = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    return print;
}

FileFingerprint fingerprintOf(const QString &path, QByteArrayView bytes) {
    return fingerprintOf(path, bytes.size(), contentHash(bytes));
}

DiskChange compareWithDisk(const QString &path, const FileFingerprint &known,
                           FileFingerprint *now) {
    if (now)
        *now = {};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return DiskChange::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DiskChange::Missing;
    FileFingerprint found;
    found.size = file.size();
    found.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    // Another size settles it without reading, unless the caller wants the current fingerprint,
    // which needs the whole file's hash.
    if (known.isKnown() && found.size != known.size && !now)
        return DiskChange::Changed;
    ContentHasher hasher;
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 read = 0;
    qint64 total = 0;
    while ((read = file.read(block.data(), block.size())) > 0) {
        hasher.add(QByteArrayView(block.constData(), qsizetype(read)));
        total += read;
    }
    if (read < 0)
        return DiskChange::Missing;
    // The bytes counted while reading replace the size asked for earlier, so size and hash
    // describe the same bytes even if the file grew meanwhile.
    found.size = total;
    found.hash = hasher.result();
    if (now)
        *now = found;
    // An unknown fingerprint matches nothing: a file that could be read then counts as changed.
    return known.isKnown() && found.size == known.size && found.hash == known.hash
               ? DiskChange::Same
               : DiskChange::Changed;
}
