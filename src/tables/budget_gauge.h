#pragma once

#include "i18n/translate_enum.h"
#include "rules/number_value.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

// A settings row's time budget at a glance: the soaking time as a bar, the two rest and two
// stirring times as segments in it, and what goes over hatched in the error colour. Its tooltip
// and accessible description say it in words ("uses 140 of 120 s").
class BudgetGauge : public QWidget {
public:
    static constexpr QSize gaugeSize{96, 12};

    explicit BudgetGauge(QWidget *parent = nullptr);

    // The row's soaking time and its four times, as texts; repaints only when they changed.
    void showTimes(const QString &soaking, const std::array<QString, 4> &times,
                   TranslateEnum language);
    // What the tooltip and the description say.
    QString description() const { return _description; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Number> _soaking;
    std::array<std::optional<Number>, 4> _times;
    std::array<QString, 5> _texts;
    TranslateEnum _language = TranslateEnum::zh;
    QString _description;
};
