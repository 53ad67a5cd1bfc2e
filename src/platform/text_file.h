#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Whole-file reading and atomic writing. Failures throw UserFacingError with the path and the
// system's reason.
class TextFiles {
public:
    virtual ~TextFiles() = default;

    virtual QByteArray readAll(const QString &path) = 0;
    // Replaces the file's whole content at once: either the new bytes are there, flushed to
    // storage, or the file is as it was.
    virtual void writeAtomically(const QString &path, const QByteArray &bytes) = 0;

    // Hands each piece of the text to the file as it is made.
    using PieceSink = std::function<void(QByteArrayView)>;
    // The same, with the text made piece by piece by `produce`, which hands each piece to the
    // sink it is given: a large text need not be held whole. What produce throws leaves the
    // file as it was. By default the pieces are gathered and written at once.
    virtual void writePiecesAtomically(const QString &path,
                                       const std::function<void(const PieceSink &)> &produce);
};

// The files of the local file system, through QFile and QSaveFile.
class LocalTextFiles : public TextFiles {
public:
    QByteArray readAll(const QString &path) override;
    void writeAtomically(const QString &path, const QByteArray &bytes) override;
    void writePiecesAtomically(const QString &path,
                               const std::function<void(const PieceSink &)> &produce) override;
};
