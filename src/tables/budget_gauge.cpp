#include "tables/budget_gauge.h"

#include "rules/number_text.h"
#include "tables/error_color.h"

#include <QPainter>

#include <cmath>

namespace {

// A number's part of the bar; none that is not finite or is below zero.
double lengthOf(const std::optional<Number> &number) {
    if (!number)
        return 0;
    const double value = number->toDouble();
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

BudgetGauge::BudgetGauge(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("budgetGauge"));
    setFixedSize(gaugeSize);
    // The row's fields take the keyboard and the mouse; the gauge only shows.
    setFocusPolicy(Qt::NoFocus);
}

void BudgetGauge::showTimes(const QString &soaking, const std::array<QString, 4> &times,
                            TranslateEnum language) {
    const std::array<QString, 5> texts{soaking, times[0], times[1], times[2], times[3]};
    if (texts == _texts && language == _language && !_description.isEmpty())
        return;
    _texts = texts;
    _language = language;
    _soaking = readNumber(soaking);
    std::optional<Number> used = Number::ofInteger(0);
    for (size_t at = 0; at < times.size(); ++at) {
        _times[at] = readNumber(times[at]);
        used = used && _times[at] ? std::optional<Number>(addNumbers(*used, *_times[at]))
                                  : std::nullopt;
    }
    const LocalizedText said =
        _soaking && used
            ? TranslateExtension::budgetUse(canonicalText(*used), canonicalText(*_soaking))
            : TranslateExtension::budgetUnknown();
    _description = said.in(language);
    setToolTip(_description);
    setAccessibleName(TranslateExtension::budgetName().in(language));
    setAccessibleDescription(_description);
    update();
}

void BudgetGauge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor outline = outlineColor(palette());
    const QColor error = errorColor(palette());
    const double soaking = lengthOf(_soaking);
    double used = 0;
    for (const auto &time : _times)
        used += lengthOf(time);
    // The longer of the two spans the gauge, so that an overflow shows how far it goes.
    const double whole = std::max(soaking, used);
    if (whole <= 0 || !_soaking) {
        painter.setPen(QPen(outline, 1, Qt::DotLine));
        painter.drawRect(bar);
        return;
    }
    const double scale = bar.width() / whole;
    // The soaking time: the ground the four times are laid on.
    const QRectF soak(bar.left(), bar.top(), soaking * scale, bar.height());
    painter.fillRect(soak, palette().color(QPalette::Base));
    // Rest times in the highlight, stirring times in a lighter tone of it, one after another.
    QColor rest = palette().color(QPalette::Highlight);
    QColor stir = rest;
    stir.setAlpha(140);
    double x = bar.left();
    for (size_t at = 0; at < _times.size(); ++at) {
        const double width = lengthOf(_times[at]) * scale;
        const QRectF segment(x, bar.top(), width, bar.height());
        painter.fillRect(segment.intersected(soak), at % 2 == 0 ? rest : stir);
        x += width;
    }
    if (used > soaking) {
        const QRectF over(soak.right(), bar.top(), (used - soaking) * scale, bar.height());
        painter.fillRect(over, QBrush(error, Qt::BDiagPattern));
        painter.setPen(QPen(error, 1));
        painter.drawRect(over);
    }
    painter.setPen(QPen(outline, 1));
    painter.drawRect(soak);
}
