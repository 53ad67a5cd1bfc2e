/*
 * Requests about the widget go through window(), which throws once the widget is destroyed; the
 * display and cursor queries work without it.
 */
#pragma once

#include "platform/window_manager.h"

#include <QPointer>
#include <QWidget>

// Carries out the window requests on one top-level widget and the screens Qt knows.
class QtWindowManager : public WindowManager {
public:
    explicit QtWindowManager(QWidget *window) : _window(window) {}

    void waitUntilReadyToShow() override;
    // Replacing the flags makes Qt hide a window already shown, so this comes before show().
    void setNormalTitleBar() override;
    bool isFullScreen() override;
    void leaveFullScreen() override;
    bool isMaximized() override;
    void unmaximize() override;
    void maximize() override;
    bool isMinimized() override;
    void restore() override;
    void setSize(QSize size) override;
    QRect bounds() override;
    QList<DisplayInfo> displays() override;
    // Throws when there is no screen, where displays() gives an empty list.
    DisplayInfo primaryDisplay() override;
    QPoint cursorPosition() override;
    void setPosition(QPoint topLeft) override;
    void setMinimumSize(QSize size) override;
    void setBackgroundColor(Rgba color) override;
    void show() override;
    void focus() override;

private:
    QWidget &window();

    // Not owned; turns null when the widget is deleted.
    QPointer<QWidget> _window;
};
