#pragma once

#include "i18n/translate_enum.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ContentHasher;

// A file's bytes, and what keeps them where they do not own their memory.
struct FileBytes {
    QByteArray bytes;
    std::shared_ptr<const void> keeper;
    // The bytes' contentHash, where the reading took it on the way.
    std::optional<quint64> hash;
};

// Whole-file reading and atomic writing. Failures throw UserFacingError with the path and the
// system's reason.
class TextFiles {
public:
    virtual ~TextFiles() = default;

    virtual QByteArray readAll(const QString &path) = 0;
    // The same bytes where they may stay in memory that is not the heap's; by default readAll's.
    virtual FileBytes readKept(const QString &path) { return {readAll(path), {}, {}}; }
    // Replaces the file's whole content at once: either the new bytes are there, flushed to
    // storage, or the file is as it was. What is not a regular file (a device, a FIFO) takes
    // the bytes as a stream instead, and a failure may leave part of them written.
    virtual void writeAtomically(const QString &path, const QByteArray &bytes) = 0;

    // Hands each piece of the text to the file as it is made.
    using PieceSink = std::function<void(QByteArrayView)>;
    // The same, with the text made piece by piece by `produce`, which hands each piece to the
    // sink it is given: a large text need not be held whole. What produce throws leaves the
    // file as it was. By default the pieces are gathered and written at once.
    virtual void writePiecesAtomically(const QString &path,
                                       const std::function<void(const PieceSink &)> &produce);
};

// The files of the local file system, through QFile and QSaveFile. A symbolic link stays as it
// is, and the file it leads to is written. A regular file is replaced by a new one in the same
// folder, which keeps the old one's mode and, where the process may give it away, its owner and
// group; other names of the file (hard links) keep the old content.
class LocalTextFiles : public TextFiles {
public:
    // Told what held only in part: a file that was replaced but could not keep its owner.
    using WarningSink = std::function<void(const QString &path, const LocalizedText &warning)>;
    // Without a sink, a warning goes to the standard error stream in English.
    explicit LocalTextFiles(WarningSink warn = {});

    QByteArray readAll(const QString &path) override;
    // readAll's bytes, with their hash taken while they are read.
    FileBytes readKept(const QString &path) override;
    void writeAtomically(const QString &path, const QByteArray &bytes) override;
    void writePiecesAtomically(const QString &path,
                               const std::function<void(const PieceSink &)> &produce) override;

private:
    QByteArray readWhole(const QString &path, ContentHasher *hasher);

    WarningSink _warn;
};
