#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

// The colours the tables draw with beyond the palette's own, each worked out from the palette of
// the widget it is drawn in, so that a light and a dark platform theme both read well. Contrast
// is WCAG 2's ratio of relative luminances: 4.5:1 for text, 3:1 for outlines and marks.

constexpr qreal textContrast = 4.5;
constexpr qreal outlineContrast = 3.0;

// WCAG 2's relative luminance, 0 for black to 1 for white.
qreal relativeLuminance(const QColor &color);
// From 1:1 for one colour to 21:1 for black on white.
qreal contrastRatio(const QColor &a, const QColor &b);

// The colour on the way from `ink` to `toward` nearest to `ink` that stands out from every
// ground by the ratio; `toward` where none does.
QColor standingOut(const QColor &ink, const QColor &toward, std::initializer_list<QColor> grounds,
                   qreal ratio);

// Error texts and a failing cell's outline: a red, readable on the field and on the ground
// around it.
QColor errorColor(const QPalette &palette);
// The outline of a cell that matches the text being found: an amber.
QColor foundColor(const QPalette &palette);
// A cell's outline: a grey between the ground and the text.
QColor outlineColor(const QPalette &palette);
// A focus or default frame: the selection's colour, as the styles draw it, where it stands out
// from the field, the window and a button's face; else the nearest colour toward the text that
// does.
QColor focusFrameColor(const QPalette &palette);
// A column title's fill: the field's ground with a little of the text in it, a light grey in a
// light palette.
QColor titleFill(const QPalette &palette);
