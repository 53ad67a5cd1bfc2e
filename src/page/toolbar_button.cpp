#include "page/toolbar_button.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 10;
constexpr int translateIconSize = 40;
constexpr int iconPadding = 10;

} // namespace

ToolbarButton::ToolbarButton(QColor fill, QSize size, QWidget *parent)
    : QAbstractButton(parent), _fill(fill) {
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
}

void ToolbarButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    paintContent(painter);
}

void ToolbarButton::paintContent(QPainter &painter) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

TranslateToggle::TranslateToggle(QWidget *parent)
    : ToolbarButton(QColor(0x21, 0x96, 0xF3), QSize(translateIconSize + 2 * iconPadding, 60),
                    parent) {}

void TranslateToggle::paintContent(QPainter &painter) {
    // Two overlapping speech cards, a Chinese character on the back one and a Latin letter on
    // the front one: the usual picture for switching languages.
    const QRectF icon((width() - translateIconSize) / 2.0, (height() - translateIconSize) / 2.0,
                      translateIconSize, translateIconSize);
    const QColor ink = palette().color(QPalette::WindowText);
    const QRectF back(icon.left(), icon.top(), icon.width() * 0.62, icon.height() * 0.62);
    const QRectF front(icon.left() + icon.width() * 0.38, icon.top() + icon.height() * 0.38,
                       icon.width() * 0.62, icon.height() * 0.62);

    painter.setPen(QPen(ink, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(back, 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(front, 3, 3);

    QPainterPath tail;
    tail.moveTo(front.left() + front.width() * 0.25, front.bottom());
    tail.lineTo(front.left() + front.width() * 0.2, front.bottom() + 5);
    tail.lineTo(front.left() + front.width() * 0.45, front.bottom());
    painter.drawPath(tail);

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(int(back.height() * 0.62));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(back.adjusted(0, 0, -back.width() * 0.1, -back.height() * 0.1),
                     Qt::AlignCenter, QString::fromUtf8("文"));
    painter.drawText(front, Qt::AlignCenter, QStringLiteral("A"));
}
