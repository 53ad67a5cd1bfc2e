/*
 * Works out a centred window position and takes a window through its start-up steps, both by way
 * of the WindowManager handed in. prepareWindow asks for centredPosition only after the size is
 * set, since it centres the bounds the manager then reports.
 */
#include "app/window_preparation.h"

#include <exception>

QPoint centredPosition(WindowManager &manager, QSize windowSize) {
    const QPoint cursor = manager.cursorPosition();
    std::optional<DisplayInfo> chosen;
    for (const DisplayInfo &display : manager.displays()) {
        if (display.bounds.contains(cursor)) {
            chosen = display;
            break;
        }
    }
    if (!chosen)
        chosen = manager.primaryDisplay();
    const QSize visibleSize = chosen->visibleSize.value_or(chosen->bounds.size());
    const QPoint visibleTopLeft = chosen->visiblePosition.value_or(QPoint(0, 0));
    // Half of the space left over goes before the window: a 1024x600 window in a visible area of
    // 1920x1040 at (0, 25) lands at (448, 245). A window larger than the area gets a negative
    // offset.
    return {visibleTopLeft.x() + (visibleSize.width() - windowSize.width()) / 2,
            visibleTopLeft.y() + (visibleSize.height() - windowSize.height()) / 2};
}

bool prepareWindow(WindowManager &manager, const WindowOptions &options) {
    try {
        manager.waitUntilReadyToShow();
        manager.setNormalTitleBar();
        if (manager.isFullScreen())
            manager.leaveFullScreen();
        if (manager.isMaximized())
            manager.unmaximize();
        if (manager.isMinimized())
            manager.restore();
        manager.setSize(options.size);
        if (options.center)
            manager.setPosition(centredPosition(manager, manager.bounds().size()));
        manager.setMinimumSize(options.minimumSize);
        manager.setBackgroundColor(options.backgroundColor);
        // The ready action: bring it back if minimised meanwhile, show it active, then focus it.
        if (manager.isMinimized())
            manager.restore();
        manager.show();
        manager.focus();
    } catch (const std::exception &) {
        // Steps already done are not undone.
        return false;
    }
    return true;
}
