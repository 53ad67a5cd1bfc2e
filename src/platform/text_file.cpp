#include "platform/text_file.h"

#include "i18n/user_facing_error.h"
#include "platform/early_writeback.h"
#include "platform/file_fingerprint.h"
#include "platform/large_pages.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Above this size a file is read on two threads at once.
constexpr qint64 readInHalvesAbove = qint64(8) << 20;

#if defined(Q_OS_UNIX)
// Reads the file's first `size` bytes into `into` on two threads, a stretch at a time as each
// thread comes for one: copying a large file out of the system's cache, and faulting in the
// block it goes to, takes a good part of a reading, and fresh memory comes faster to one thread
// than to the other. The hasher, where there is one, takes the bytes in order as they are
// read, on this thread. Gives how many bytes from the start were read whole: fewer where the
// file ended sooner or a read failed, which the caller reads on from there.
qint64 readInStretches(int handle, char *into, qint64 size, ContentHasher *hasher) {
    constexpr qint64 stretch = qint64(4) << 20;
    // Stretches start on large pages of the block, so that no two threads fault in the same one.
    const auto misaligned = qint64(reinterpret_cast<std::uintptr_t>(into) % stretch);
    const qint64 lead = misaligned == 0 ? stretch : stretch - misaligned;
    const auto startOf = [&](size_t at) {
        return at == 0 ? 0 : std::min(size, lead + qint64(at - 1) * stretch);
    };
    const size_t count = size <= lead ? 1 : 1 + size_t((size - lead + stretch - 1) / stretch);
    enum : int { pending, whole, short_ };
    const std::unique_ptr<std::atomic<int>[]> states(new std::atomic<int>[count]);
    for (size_t at = 0; at < count; ++at)
        states[at].store(pending, std::memory_order_relaxed);
    std::atomic<size_t> next{0};
    // How far the stretches are read whole from the start on, and how far the hasher has taken
    // them: whole blocks of the hasher's at a time until the last.
    size_t wholeStretches = 0;
    const auto wholeUpTo = [&] {
        while (wholeStretches < count &&
               states[wholeStretches].load(std::memory_order_acquire) == whole)
            ++wholeStretches;
        return startOf(wholeStretches);
    };
    qint64 hashed = 0;
    const auto hashUpTo = [&](qint64 upTo) {
        if (upTo > hashed) {
            hasher->add(QByteArrayView(into + hashed, upTo - hashed));
            hashed = upTo;
        }
    };
    const auto readOn = [&](bool hashing) {
        for (size_t at = next.fetch_add(1); at < count; at = next.fetch_add(1)) {
            const qint64 end = startOf(at + 1);
            qint64 done = startOf(at);
            while (done < end) {
                const ssize_t read = ::pread(handle, into + done, size_t(end - done), off_t(done));
                if (read < 0 && errno == EINTR)
                    continue;
                if (read <= 0)
                    break;
                done += read;
            }
            states[at].store(done == end ? whole : short_, std::memory_order_release);
            if (hashing)
                hashUpTo(wholeUpTo() / ContentHasher::blockSize * ContentHasher::blockSize);
        }
    };
    std::thread other([&] { readOn(false); });
    try {
        readOn(hasher != nullptr);
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    const qint64 read = wholeUpTo();
    if (hasher)
        hashUpTo(read);
    return read;
}
#endif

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

// Writes the whole piece to the unbuffered file, in as many writes as it takes: a disk that
// fills takes part of a piece and tells why only on the next write. Gives the system's error
// number, 0 once every byte is written.
int writeWhole(QFileDevice &file, QByteArrayView piece) {
    const char *at = piece.data();
    qsizetype left = piece.size();
    while (left > 0) {
#if defined(Q_OS_UNIX)
        const ssize_t wrote = ::write(file.handle(), at, size_t(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
#else
        const qint64 wrote = file.write(at, left);
        if (wrote < 0)
            return EIO;
#endif
        if (wrote == 0)
            return EIO;
        at += wrote;
        left -= qsizetype(wrote);
    }
    return 0;
}

// Writes the pieces into something that is not a regular file as they come.
void writeStream(const QString &path, const QString &target,
                 const std::function<void(const TextFiles::PieceSink &)> &produce) {
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
    produce([&](QByteArrayView piece) {
        if (const int failure = writeWhole(file, piece))
            throw UserFacingError(
                TranslateExtension::cannotWrite(path, TranslateExtension::systemReason(failure)));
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
    return readWhole(path, nullptr);
}

FileBytes LocalTextFiles::readKept(const QString &path) {
    ContentHasher hasher;
    QByteArray bytes = readWhole(path, &hasher);
    return {std::move(bytes), {}, hasher.result()};
}

QByteArray LocalTextFiles::readWhole(const QString &path, ContentHasher *hasher) {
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
#if defined(Q_OS_UNIX)
    if (size >= readInHalvesAbove && !file.isSequential() &&
        std::thread::hardware_concurrency() >= 2) {
        filled = qsizetype(readInStretches(file.handle(), bytes.data(), size, hasher));
        // A file that changed size meanwhile is read on from where the whole stretches end.
        if (!file.seek(filled))
            throw UserFacingError(TranslateExtension::cannotRead(path, file.errorString()));
    }
#endif
    const qsizetype hashed = filled;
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
    if (hasher)
        hasher->add(QByteArrayView(bytes.constData() + hashed, filled - hashed));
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
    // Links that lead round in a loop lead to no file: writing would put one in the link's place.
    if (info.isSymLink())
        throw UserFacingError(
            TranslateExtension::cannotWrite(path, TranslateExtension::systemReason(ELOOP)));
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
        if (const int failure = writeWhole(file, piece)) {
            writeback.finish();
            file.cancelWriting();
            throw UserFacingError(
                TranslateExtension::cannotWrite(path, TranslateExtension::systemReason(failure)));
        }
        writeback.wrote(piece.size());
    });
    // A flush that failed on the way fails the save: the commit's own flush may not see it.
    if (const int failure = writeback.finish()) {
        file.cancelWriting();
        throw UserFacingError(
            TranslateExtension::cannotWrite(path, TranslateExtension::systemReason(failure)));
    }
    // commit() flushes to storage and renames the temporary file over the target.
    errno = 0;
    if (!file.commit()) {
        // The flush to storage or the rename failed; Qt's text is the system's for that error.
        const int failure = errno;
        throw UserFacingError(
            failure != 0
                ? TranslateExtension::cannotWrite(path, TranslateExtension::systemReason(failure))
                : TranslateExtension::cannotWrite(path, file.errorString()));
    }
    if (!ownerKept)
        _warn(path, TranslateExtension::ownerNotKept());
}
