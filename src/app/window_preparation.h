#pragma once

#include "platform/window_manager.h"

// How the main window starts: its size, centred, its minimum size, a transparent background
// and the platform's normal title bar.
struct WindowOptions {
    QSize size{1024, 600};
    bool center = true;
    QSize minimumSize{1024, 600};
    Rgba backgroundColor{0, 0, 0, 0};
};

// The display under the cursor, or the primary display when the cursor is on none.
DisplayInfo displayUnderCursor(WindowManager &manager);
// Where a window of the size lands when centred in the visible area of the display under the
// cursor, or of the primary display when the cursor is on none.
QPoint centredPosition(WindowManager &manager, QSize windowSize);
// Room kept for the title bar and frame around the window, which is not known before it shows.
inline constexpr QSize frameRoom{0, 40};

// Runs the preparation steps in order, each after the previous one, and shows and focuses the
// window last. False when a step failed; the later steps, showing included, did not run. On a
// display whose visible area cannot hold the window and its frame, the window opens maximised
// instead of centred, its minimum what fits there, so that the status line stays on screen.
bool prepareWindow(WindowManager &manager, const WindowOptions &options);
