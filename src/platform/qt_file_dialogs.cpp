#include "platform/qt_file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QWindow>

namespace {

std::optional<QString> pathOrNone(const QString &path) {
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Once a dialog closes, the window over which it was takes the keyboard back itself: a window
// manager may leave it inactive, and assistive technology then hears of no window and no focus.
// A window manager that focuses the window itself as the dialog goes (openbox) can leave Qt with
// the window as its focus window but no active window and no focus widget (Qt drops the window
// system's word while a popup, such as the file name's completion list, is open); asking the
// window manager again changes nothing, the window having the focus already, so Qt is told.
class WindowBackAfter {
public:
    explicit WindowBackAfter(QWidget *window) : _window(window) {}
    ~WindowBackAfter() {
        if (!_window)
            return;
        QWidget *window = _window->window();
        if (QGuiApplication::focusWindow() == window->windowHandle() &&
            QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
        else
            window->activateWindow();
    }
    WindowBackAfter(const WindowBackAfter &) = delete;
    WindowBackAfter &operator=(const WindowBackAfter &) = delete;

private:
    QPointer<QWidget> _window;
};

} // namespace

std::optional<QString> QtFileDialogs::openFile(const QString &extension, const QString &folder) {
    const WindowBackAfter back(_window);
    return pathOrNone(
        QFileDialog::getOpenFileName(_window, QString(), folder, QStringLiteral("*.") + extension));
}

std::optional<QString> QtFileDialogs::saveFile(const QString &proposedName, const QString &folder) {
    const WindowBackAfter back(_window);
    QFileDialog dialog(_window, QString(), QDir(folder).filePath(proposedName),
                       QStringLiteral("*.csv"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added before the dialog asks whether to replace a file, so that it asks about the right one.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return pathOrNone(dialog.selectedFiles().constFirst());
}
