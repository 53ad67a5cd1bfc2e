#include "tables/upright_words.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal smallestPoints = 6;

bool isChinese(const QString &word) {
    return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(),
                                          [](QChar c) { return c.script() == QChar::Script_Han; });
}

// Across and along the column: an upright character takes an em square of the line, a turned
// word its ink's height across and its ink's width along.
QSizeF neededFor(const QFontMetricsF &metrics, const QString &word, bool upright) {
    if (upright) {
        qreal widest = 0;
        for (QChar c : word)
            widest = std::max(widest, metrics.tightBoundingRect(QString(c)).width());
        return {widest, metrics.horizontalAdvance(QChar(0x6C34)) * qreal(word.size())};
    }
    const QRectF ink = metrics.tightBoundingRect(word);
    return {ink.height(), ink.width()};
}

} // namespace

void drawUpright(QPainter &painter, const QRect &column, const QString &word) {
    const bool upright = isChinese(word);
    QFont font = painter.font();
    while (font.pointSizeF() > smallestPoints) {
        const QSizeF needed = neededFor(QFontMetricsF(font), word, upright);
        if (needed.width() <= column.width() && needed.height() <= column.height())
            break;
        font.setPointSizeF(std::max(smallestPoints, font.pointSizeF() - 0.5));
    }
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF box(column);
    if (upright) {
        const qreal step = metrics.horizontalAdvance(QChar(0x6C34));
        qreal top = box.center().y() - step * qreal(word.size()) / 2;
        for (QChar c : word) {
            // Each character's ink in the middle of its square.
            const QRectF ink = metrics.tightBoundingRect(QString(c));
            const QPointF baseline(box.center().x() - ink.center().x(),
                                   top + step / 2 - ink.center().y());
            painter.drawText(baseline, QString(c));
            top += step;
        }
    } else {
        // Turned a quarter clockwise about the column's top-right corner: along the column is
        // the word's x, and its ink's top faces right.
        const QRectF ink = metrics.tightBoundingRect(word);
        painter.translate(box.right(), box.top());
        painter.rotate(90);
        painter.drawText(
            QPointF(box.height() / 2 - ink.center().x(), box.width() / 2 - ink.center().y()), word);
    }
    painter.restore();
}
