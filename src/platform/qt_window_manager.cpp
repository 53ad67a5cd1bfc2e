#include "platform/qt_window_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>

namespace {

DisplayInfo describe(const QScreen &screen) {
    const QRect visible = screen.availableGeometry();
    return DisplayInfo{screen.geometry(), visible.size(), visible.topLeft()};
}

} // namespace

QWidget &QtWindowManager::window() {
    if (!_window)
        throw std::runtime_error("the main window is gone");
    return *_window;
}

void QtWindowManager::waitUntilReadyToShow() {
    // A widget can be configured as soon as it exists; only a missing one is not ready.
    window();
}

void QtWindowManager::setNormalTitleBar() {
    window().setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

bool QtWindowManager::isFullScreen() {
    return window().windowState() & Qt::WindowFullScreen;
}
void QtWindowManager::leaveFullScreen() {
    window().setWindowState(window().windowState() & ~Qt::WindowFullScreen);
}
bool QtWindowManager::isMaximized() {
    return window().windowState() & Qt::WindowMaximized;
}
void QtWindowManager::unmaximize() {
    window().setWindowState(window().windowState() & ~Qt::WindowMaximized);
}
void QtWindowManager::maximize() {
    window().setWindowState(window().windowState() | Qt::WindowMaximized);
}
bool QtWindowManager::isMinimized() {
    return window().windowState() & Qt::WindowMinimized;
}
void QtWindowManager::restore() {
    window().setWindowState(window().windowState() & ~Qt::WindowMinimized);
}

void QtWindowManager::setSize(QSize size) {
    window().resize(size);
}
QRect QtWindowManager::bounds() {
    return window().geometry();
}

QList<DisplayInfo> QtWindowManager::displays() {
    QList<DisplayInfo> all;
    for (const QScreen *screen : QGuiApplication::screens())
        all.append(describe(*screen));
    return all;
}

DisplayInfo QtWindowManager::primaryDisplay() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw std::runtime_error("no display");
    return describe(*screen);
}

QPoint QtWindowManager::cursorPosition() {
    return QCursor::pos();
}
void QtWindowManager::setPosition(QPoint topLeft) {
    window().move(topLeft);
}
void QtWindowManager::setMinimumSize(QSize size) {
    window().setMinimumSize(size);
}

void QtWindowManager::setBackgroundColor(Rgba color) {
    // The window's own fill; the application frame inside it paints the page's light
    // background, so no platform ever shows a black or see-through window.
    QPalette palette = window().palette();
    palette.setColor(QPalette::Window, QColor(color.red, color.green, color.blue, color.alpha));
    window().setPalette(palette);
}

void QtWindowManager::show() {
    window().show();
    window().raise();
    window().activateWindow();
}

void QtWindowManager::focus() {
    window().activateWindow();
    // A cell that took the focus before the window showed (a file given at start) keeps it.
    if (!window().focusWidget())
        window().setFocus(Qt::ActiveWindowFocusReason);
}
