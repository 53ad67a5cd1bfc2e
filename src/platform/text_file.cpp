#include "platform/text_file.h"

#include "i18n/user_facing_error.h"
#include "platform/large_pages.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

QByteArray LocalTextFiles::readAll(const QString &path) {
    // Unbuffered, straight into one block the size of the file: a large file is read once,
    // into large pages.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw UserFacingError(TranslateExtension::cannotRead(path, file.errorString()));
    // The size is a first guess: the file may be growing, or not be a regular file at all. One
    // byte more tells the end without growing the block.
    QByteArray bytes(qsizetype(std::max<qint64>(file.size(), 0)) + 1, Qt::Uninitialized);
    adviseLargePages(bytes.data(), size_t(bytes.size()));
    qsizetype filled = 0;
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw UserFacingError(TranslateExtension::cannotWrite(path, reason));
    }
    // commit() flushes to storage and renames the temporary file over the target.
    if (!file.commit())
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
}

void TextFiles::writePiecesAtomically(const QString &path,
                                      const std::function<void(const PieceSink &)> &produce) {
    QByteArray bytes;
    produce([&bytes](QByteArrayView piece) { bytes.append(piece); });
    writeAtomically(path, bytes);
}

void LocalTextFiles::writePiecesAtomically(const QString &path,
                                           const std::function<void(const PieceSink &)> &produce) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
    // A piece that fails to be written, or a throw from produce, cancels the whole file: the
    // temporary file goes and the target is left as it was.
    produce([&](QByteArrayView piece) {
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw UserFacingError(TranslateExtension::cannotWrite(path, reason));
        }
    });
    // commit() flushes to storage and renames the temporary file over the target.
    if (!file.commit())
        throw UserFacingError(TranslateExtension::cannotWrite(path, file.errorString()));
}
