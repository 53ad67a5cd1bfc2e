#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The folder of the tests' fixture files: the one CTest names, else the one the build was
// configured with, so that a test binary run on its own finds them too.
inline QString fixturePath(const QString &name) {
    QString folder = qEnvironmentVariable("TEABREW_FIXTURES");
    if (folder.isEmpty())
        folder = QStringLiteral(TEABREW_FIXTURES_DIR);
    return folder + u'/' + name;
}

// A fixture's bytes. A fixture that cannot be read stops the run: a test must not go on with
// an empty file it took for its fixture.
inline QByteArray readFixture(const QString &name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}
