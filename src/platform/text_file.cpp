#include "platform/text_file.h"

#include "i18n/user_facing_error.h"

#include <QFile>
#include <QSaveFile>

QByteArray LocalTextFiles::readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserFacingError(TranslateExtension::cannotRead(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw UserFacingError(TranslateExtension::cannotRead(path, file.errorString()));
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
