#pragma once

#include <QRect>
#include <QString>

class QPainter;

// Draws a word top to bottom in a column too narrow for it across, as vertical writing does:
// Chinese characters upright one under the other, any other word turned a quarter clockwise.
// The painter's font shrinks, to no less than 6 points, until the word fits the column.
void drawUpright(QPainter &painter, const QRect &column, const QString &word);
