#include "platform/qt_file_dialogs.h"

#include <QFileDialog>

namespace {

std::optional<QString> pathOrNone(const QString &path) {
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> QtFileDialogs::openFile(const QString &extension) {
    return pathOrNone(QFileDialog::getOpenFileName(_window, QString(), QString(),
                                                   QStringLiteral("*.") + extension));
}

std::optional<QString> QtFileDialogs::saveFile(const QString &proposedName) {
    return pathOrNone(QFileDialog::getSaveFileName(_window, QString(), proposedName));
}
