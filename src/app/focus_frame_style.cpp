#include "app/focus_frame_style.h"

#include "tables/error_color.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

constexpr QLatin1String fusion("fusion");

class FocusFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_FrameLineEdit || !(option->state & State_HasFocus))
            return;
        const QPalette &palette = option->palette;
        // Fusion's own focus colour, kept where it already stands out.
        const QColor own = palette.color(QPalette::Highlight).darker(125);
        if (contrastRatio(own, palette.color(QPalette::Base)) >= outlineContrast &&
            contrastRatio(own, palette.color(QPalette::Window)) >= outlineContrast)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(focusFrameColor(palette), 1));
        painter->setBrush(Qt::NoBrush);
        // Where Fusion draws its frame.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
    }
};

} // namespace

void keepFocusFramesVisible() {
    QStyle *style = QApplication::style();
    if (dynamic_cast<FocusFrameStyle *>(style) ||
        style->name().compare(fusion, Qt::CaseInsensitive) != 0)
        return;
    // The proxy makes a Fusion of its own: the application deletes the style it replaces.
    QApplication::setStyle(new FocusFrameStyle(QString(fusion)));
}
