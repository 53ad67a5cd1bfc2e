#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reading and atomic writing. Failures throw UserFacingError with the path and the
// system's reason.
class TextFiles {
public:
    virtual ~TextFiles() = default;

    virtual QByteArray readAll(const QString &path) = 0;
    // Replaces the file's whole content at once: either the new bytes are there, flushed to
    // storage, or the file is as it was.
    virtual void writeAtomically(const QString &path, const QByteArray &bytes) = 0;
};

// The files of the local file system, through QFile and QSaveFile.
class LocalTextFiles : public TextFiles {
public:
    QByteArray readAll(const QString &path) override;
    void writeAtomically(const QString &path, const QByteArray &bytes) override;
};
