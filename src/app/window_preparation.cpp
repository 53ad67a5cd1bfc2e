/*
 * Places a window on a display and drives a WindowManager through the start-up steps. The display
 * under the cursor is looked up once per preparation, so that the test for room and the centring
 * judge the same screen. An exception derived from std::exception ends the sequence where it is
 * thrown and becomes a false result; the steps already done are not undone.
 */
#include "app/window_preparation.h"

#include <exception>

DisplayInfo displayUnderCursor(WindowManager &manager) {
    const QPoint cursor = manager.cursorPosition();
    for (const DisplayInfo &display : manager.displays()) {
        if (display.bounds.contains(cursor))
            return display;
    }
    return manager.primaryDisplay();
}

namespace {

QPoint centredIn(const DisplayInfo &display, QSize windowSize) {
    const QSize visibleSize = display.visibleSize.value_or(display.bounds.size());
    const QPoint visibleTopLeft = display.visiblePosition.value_or(QPoint(0, 0));
    return {visibleTopLeft.x() + (visibleSize.width() - windowSize.width()) / 2,
            visibleTopLeft.y() + (visibleSize.height() - windowSize.height()) / 2};
}

} // namespace

QPoint centredPosition(WindowManager &manager, QSize windowSize) {
    return centredIn(displayUnderCursor(manager), windowSize);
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
        bool maximise = false;
        if (options.center) {
            // Centring goes by the size the manager reports after setSize, which may differ from
            // the one asked for.
            const QSize size = manager.bounds().size();
            const DisplayInfo display = displayUnderCursor(manager);
            const QSize room = display.visibleSize.value_or(display.bounds.size()) - frameRoom;
            maximise = room.width() < options.minimumSize.width() ||
                       room.height() < options.minimumSize.height();
            // A visible area of 1280x620 leaves room for 1280x580: 580 is under the minimum height
            // of 600, so the window is maximised and its minimum becomes 1024x580.
            if (maximise)
                manager.setMinimumSize(options.minimumSize.boundedTo(room));
            else
                manager.setPosition(centredIn(display, size));
        }
        // The lowered minimum is already set here; setting the full one as well would undo it.
        if (maximise)
            manager.maximize();
        else
            manager.setMinimumSize(options.minimumSize);
        manager.setBackgroundColor(options.backgroundColor);
        // The ready action: bring it back if minimised meanwhile, show it active, then focus it.
        if (manager.isMinimized())
            manager.restore();
        manager.show();
        manager.focus();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
