#include "tables/error_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

qreal linearChannel(qreal value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor &from, const QColor &to, qreal share) {
    const auto channel = [share](int a, int b) { return qRound(a + (b - a) * share); };
    return {channel(from.red(), to.red()), channel(from.green(), to.green()),
            channel(from.blue(), to.blue())};
}

// The grounds a cell's marks and texts lie on: the field's inside and the window around it.
QColor field(const QPalette &palette) {
    return palette.color(QPalette::Base);
}
QColor around(const QPalette &palette) {
    return palette.color(QPalette::Window);
}

// A colour worked out from a palette's field, window and text colours, kept until they change:
// every cell asks for its outline on every paint. Painting is on the user-interface thread only.
class Remembered {
public:
    template <typename Make> QColor of(const QPalette &palette, Make make) {
        const std::array<QRgb, 3> now = {field(palette).rgba(), around(palette).rgba(),
                                         palette.color(QPalette::Text).rgba()};
        if (!_known || now != _from) {
            _from = now;
            _color = make();
            _known = true;
        }
        return _color;
    }

private:
    std::array<QRgb, 3> _from{};
    QColor _color;
    bool _known = false;
};

} // namespace

qreal relativeLuminance(const QColor &color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
           0.0722 * linearChannel(rgb.blueF());
}

qreal contrastRatio(const QColor &a, const QColor &b) {
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor standingOut(const QColor &ink, const QColor &toward, std::initializer_list<QColor> grounds,
                   qreal ratio) {
    const auto standsOut = [&](const QColor &color) {
        return std::all_of(grounds.begin(), grounds.end(), [&](const QColor &ground) {
            return contrastRatio(color, ground) >= ratio;
        });
    };
    // Steps of 1/64: finer than the eye tells apart, and no more than 64 tries.
    constexpr int steps = 64;
    for (int step = 0; step <= steps; ++step) {
        const QColor color = mixed(ink, toward, qreal(step) / steps);
        if (standsOut(color))
            return color;
    }
    return toward;
}

QColor errorColor(const QPalette &palette) {
    static Remembered error;
    return error.of(palette, [&palette] {
        return standingOut(QColor(0xD0, 0x10, 0x30), palette.color(QPalette::Text),
                           {field(palette), around(palette)}, textContrast);
    });
}

QColor foundColor(const QPalette &palette) {
    static Remembered found;
    return found.of(palette, [&palette] {
        return standingOut(QColor(0xE0, 0x90, 0x00), palette.color(QPalette::Text),
                           {field(palette), around(palette)}, outlineContrast);
    });
}

QColor outlineColor(const QPalette &palette) {
    static Remembered outline;
    // From as near the ground as a line may be, toward the text.
    return outline.of(palette, [&palette] {
        return standingOut(mixed(around(palette), palette.color(QPalette::Text), 0.3),
                           palette.color(QPalette::Text), {field(palette), around(palette)},
                           outlineContrast);
    });
}

QColor focusFrameColor(const QPalette &palette) {
    return standingOut(palette.color(QPalette::Highlight), palette.color(QPalette::Text),
                       {field(palette), around(palette), palette.color(QPalette::Button)},
                       outlineContrast);
}

QColor titleFill(const QPalette &palette) {
    return mixed(field(palette), palette.color(QPalette::WindowText), 0.12);
}
