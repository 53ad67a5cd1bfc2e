#pragma once

#include "platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

// The platform's own open and save dialogs (native on macOS), modal over the main window.
class QtFileDialogs : public FileDialogs {
public:
    void setParentWindow(QWidget *window) { _window = window; }

    std::optional<QString> openFile(const QString &extension, const QString &folder) override;
    std::optional<QString> saveFile(const QString &proposedName, const QString &folder) override;

private:
    QPointer<QWidget> _window;
};
