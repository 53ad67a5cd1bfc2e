#pragma once

#include <QColor>
#include <QPalette>

// Whether a palette draws light text on a dark ground.
inline bool isDarkPalette(const QPalette &palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

// The colour of error texts and of a failing cell's outline, whatever palette the platform
// theme hands down: a dark red on a light ground, a light one on a dark ground.
inline QColor errorColor(const QPalette &palette) {
    return isDarkPalette(palette) ? QColor(0xFF, 0x7A, 0x7A) : QColor(0xB0, 0x00, 0x20);
}

// The outline of a cell that matches the text being found.
inline QColor foundColor(const QPalette &palette) {
    return isDarkPalette(palette) ? QColor(0xFF, 0xC2, 0x4D) : QColor(0xA8, 0x5C, 0x00);
}
