/*
 * Writes and reads whole files for tests: a write that fails or falls short ends the test program,
 * while a file that cannot be opened reads as empty.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString writeTempFile(const QTemporaryDir &dir, const QString &name,
                             const QByteArray &bytes) {
    QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

inline QByteArray readTempFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
