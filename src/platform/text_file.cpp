#include "platform/text_file.h"

#include "i18n/user_facing_error.h"
#include "platform/early_writeback.h"
#include "platform/large_pages.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <thread>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Above this size a file is read in two halves at once.
constexpr qint64 readInHalvesAbove = qint64(8) << 20;

// Reads up to `count` bytes from the file's position into `into`; gives how many, short only
// at the end of the file or on an error.
qint64 readStretch(QFile &file, char *into, qint64 count) {
    qint64 done = 0;
    while (done < count) {
        const qint64 read = file.read(into + done, count - done);
        if (read <= 0)
            break;
        done += read;
    }
    return done;
}

// The same from an offset of the file at a path, through a handle of its own.
qint64 readStretch(const QString &path, qint64 offset, char *into, qint64 count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(offset))
        return -1;
    return readStretch(file, into, count);
}

// The file a path leads to through any symbolic links; a link to nothing leads to the file it
// would make.
QString throughLinks(const QString &path) {
    QFileInfo info(path);
    // Past this many the links go round in a loop, and opening the path fails with that reason.
    for (int links = 0; links < 40 && info.isSymLink(); ++links)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// Gives the new file, still under its temporary name, the owner, group and mode of the file it
// will replace: it was made as the writer's, and without set-id bits. False when the owner or
// group could not be kept, as only root may give a file away.
bool keepOwnerAndMode(const QString &target, int handle) {
#if defined(Q_OS_UNIX)
    struct stat old {};
    struct stat made {};
    if (::stat(QFile::encodeName(target).constData(), &old) != 0 || ::fstat(handle, &made) != 0)
        return true;
    bool kept = true;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        // Where the owner cannot be given, the group may still be.
        if (::fchown(handle, old.st_uid, old.st_gid) != 0)
            kept = ::fchown(handle, uid_t(-1), old.st_gid) == 0 && made.st_uid == old.st_uid;
    }
    // A change of owner clears the set-id bits; set the whole mode after it.
    ::fchmod(handle, old.st_mode & 07777);
    return kept;
#else
    Q_UNUSED(target)
    Q_UNUSED(handle)
    return true;
#endif
}

// Writes the pieces into something that is not a regular file as they come.
void writeStream(const QString &path, const QString &target,
                 const std::function<void(const TextFiles::PieceSink &)> &produce) {
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
    produce([&](QByteArrayView piece) {
        if (file.write(piece.data(), piece.size()) != piece.size())
            throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
    });
}

void warnOnStandardError(const QString &path, const LocalizedText &warning) {
    const QByteArray line = (path + QStringLiteral(": ") + TranslateExtension::warningLabel().en +
                             QStringLiteral(": ") + warning.en + QLatin1Char('\n'))
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

} // namespace

LocalTextFiles::LocalTextFiles(WarningSink warn)
    : _warn(warn ? std::move(warn) : WarningSink(warnOnStandardError)) {}

QByteArray LocalTextFiles::readAll(const QString &path) {
    // Unbuffered, straight into one block the size of the file: a large file is read once,
    // into large pages.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw UserFacingError(TranslateExtension::cannotRead(path, file.errorString()));
    // The size is a first guess: the file may be growing, or not be a regular file at all. One
    // byte more tells the end without growing the block.
    const qint64 size = std::max<qint64>(file.size(), 0);
    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
    adviseLargePages(bytes.data(), size_t(bytes.size()));
    qsizetype filled = 0;
    // Copying a large file out of the system's cache, and faulting in the block it goes to,
    // takes a good part of a reading: the second half is read on another thread meanwhile.
    if (size >= readInHalvesAbove && !file.isSequential() &&
        std::thread::hardware_concurrency() >= 2) {
        const qint64 half = size / 2;
        qint64 secondRead = -1;
        std::thread second(
            [&] { secondRead = readStretch(path, half, bytes.data() + half, size - half); });
        const qint64 firstRead = readStretch(file, bytes.data(), half);
        second.join();
        // A file that changed size meanwhile is read on from where the first half ended.
        filled = qsizetype(firstRead);
        if (firstRead == half && secondRead == size - half && file.seek(size))
            filled = qsizetype(size);
        else if (!file.seek(filled))
            throw UserFacingError(TranslateExtension::cannotRead(path, file.errorString()));
    }
    while (true) {
        if (filled == bytes.size())
            bytes.resize(filled + std::max<qsizetype>(filled, 1 << 16));
        const qint64 read = file.read(bytes.data() + filled, bytes.size() - filled);
        if (read < 0)
            throw UserFacingError(TranslateExtension::cannotRead(path, file.errorString()));
        if (read == 0)
            break;
        filled += qsizetype(read);
    }
    bytes.resize(filled);
    return bytes;
}

void LocalTextFiles::writeAtomically(const QString &path, const QByteArray &bytes) {
    writePiecesAtomically(path, [&bytes](const PieceSink &sink) { sink(bytes); });
}

void TextFiles::writePiecesAtomically(const QString &path,
                                      const std::function<void(const PieceSink &)> &produce) {
    QByteArray bytes;
    produce([&bytes](QByteArrayView piece) { bytes.append(piece); });
    writeAtomically(path, bytes);
}

void LocalTextFiles::writePiecesAtomically(const QString &path,
                                           const std::function<void(const PieceSink &)> &produce) {
    const QString target = throughLinks(path);
    const QFileInfo info(target);
    // Replacing a device or a FIFO would put a plain file in its place, which nothing reads.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        writeStream(path, target, produce);
        return;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
    const bool ownerKept = keepOwnerAndMode(target, file.handle());
    // A piece that fails to be written, or a throw from produce, cancels the whole file: the
    // temporary file goes and the target is left as it was.
    EarlyWriteback writeback(file.handle());
    produce([&](QByteArrayView piece) {
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            const QString reason = file.errorString();
            writeback.finish();
            file.cancelWriting();
            throw UserFacingError(TranslateExtension::cannotWrite(path, reason));
        }
        writeback.wrote(piece.size());
    });
    // A flush that failed on the way fails the save: the commit's own flush may not see it.
    if (const int failure = writeback.finish()) {
        file.cancelWriting();
        throw UserFacingError(TranslateExtension::cannotWrite(path, qt_error_string(failure)));
    }
    // commit() flushes to storage and renames the temporary file over the target.
    if (!file.commit())
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
    if (!ownerKept)
        _warn(path, TranslateExtension::ownerNotKept());
}
