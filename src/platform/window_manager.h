#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// One display as the window manager reports it. The visible area leaves out menu bars and
// docks; either part of it may be missing.
struct DisplayInfo {
    QRect bounds;
    std::optional<QSize> visibleSize;
    std::optional<QPoint> visiblePosition;
};

struct Rgba {
    int alpha = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The requests that prepare and show the main window. Sizes and positions are logical pixels.
// A request that fails throws; the preparation then stops.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual void waitUntilReadyToShow() = 0;
    // The platform's standard title bar, window buttons visible.
    virtual void setNormalTitleBar() = 0;
    virtual bool isFullScreen() = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isMaximized() = 0;
    virtual void unmaximize() = 0;
    virtual void maximize() = 0;
    virtual bool isMinimized() = 0;
    virtual void restore() = 0;
    virtual void setSize(QSize size) = 0;
    virtual QRect bounds() = 0;
    virtual QList<DisplayInfo> displays() = 0;
    virtual DisplayInfo primaryDisplay() = 0;
    virtual QPoint cursorPosition() = 0;
    virtual void setPosition(QPoint topLeft) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setBackgroundColor(Rgba color) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
};
