#pragma once

#include <QColor>

// The colour of error texts and of a failing cell's outline, whatever palette the platform
// theme hands down.
inline QColor errorColor() {
    return {0xB0, 0x00, 0x20};
}
