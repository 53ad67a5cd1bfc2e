#include "page/toolbar_button.h"

#include "tables/error_color.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 10;
constexpr int translateIconSize = 40;
constexpr int iconPadding = 10;

// The regular face's outline, filled and traced, centred on the box: it reads as bold without
// the bold CJK face, a second font file that the first frame would otherwise wait for. The
// outline comes from the painter's own font, scaled to the size asked for, since a font of
// another size would be one more font engine to set up before the first frame; outlines come
// unhinted, so scaling them draws the same letter.
void drawHeavyText(QPainter &painter, const QRectF &box, const QString &text, qreal pixelSize,
                   const QColor &ink) {
    const QFont font = painter.font();
    QPainterPath outline;
    outline.addText(QPointF(0, 0), font, text);
    const qreal scale = pixelSize / qMax(1, QFontInfo(font).pixelSize());
    outline = QTransform::fromScale(scale, scale).map(outline);
    outline.translate(box.center() - outline.boundingRect().center());
    painter.save();
    painter.setPen(QPen(ink, pixelSize / 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(ink);
    painter.drawPath(outline);
    painter.restore();
}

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

QColor ToolbarButton::inkOn(const QColor &ground) const {
    // The palette's text colour where it reads on the button's fixed colour, else the nearest
    // that does on the way to black or white: a dark theme's light text all but vanishes on the
    // blue and the red.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor toward =
        contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
    return standingOut(palette().color(QPalette::WindowText), toward, {ground}, textContrast);
}

void ToolbarButton::paintContent(QPainter &painter) {
    painter.setPen(inkOn(_fill));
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
    const QColor ink = inkOn(fill());
    // The letter on the white front card.
    const QColor frontInk = standingOut(ink, Qt::black, {QColor(Qt::white)}, textContrast);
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

    const qreal letterSize = int(back.height() * 0.62);
    drawHeavyText(painter, back.adjusted(0, 0, -back.width() * 0.1, -back.height() * 0.1),
                  QString::fromUtf8("文"), letterSize, ink);
    drawHeavyText(painter, front, QStringLiteral("A"), letterSize, frontInk);
}
