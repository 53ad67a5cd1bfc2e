#include "tables/editors/brewing_editors.h"

#include "vm/app_scope.h"
#include "vm/csv_vm.h"
#include "vm/range_rules.h"

#include <QLineEdit>

namespace {

using Budget = bool (CsvVm::*)(int, const QString &) const;

CellRule rangeRule(const char *validityKey, const char *errorText,
                   bool (*inRange)(const QString &)) {
    return CellRule{QString::fromLatin1(validityKey), QString::fromUtf8(errorText),
                    [inRange](AppScope &, int, const QString &text) { return inRange(text); }};
}

CellRule budgetRule(const char *validityKey, Budget budget) {
    return CellRule{QString::fromLatin1(validityKey), QString::fromUtf8("不可超過浸泡時間"),
                    [budget](AppScope &scope, int rowIndex, const QString &text) {
                        return (scope.get<CsvVm>().*budget)(rowIndex, text);
                    }};
}

} // namespace

BuildWaterTemp::BuildWaterTemp(AppScope &scope, QWidget *parent)
    : CheckedCellEditor(scope, rangeRule("waterTemp", "溫度：80~99度", isWaterTempValid), parent) {}

BuildSoakingTime::BuildSoakingTime(AppScope &scope, QWidget *parent)
    : CheckedCellEditor(scope, rangeRule("soaking", "時間：1~3000s", isSoakingTimeValid), parent) {}

BuildTotalWater::BuildTotalWater(AppScope &scope, QWidget *parent)
    : CheckedCellEditor(scope, rangeRule("totalWater", "總水量：100~5000cc", isTotalWaterValid),
                        parent) {}

BuildRestTime1::BuildRestTime1(AppScope &scope, QWidget *parent)
    : CheckedCellEditor(scope, budgetRule("restTime1", &CsvVm::isRestTime1Valid), parent) {}

BuildStirringTime1::BuildStirringTime1(AppScope &scope, QWidget *parent)
    : CheckedCellEditor(scope, budgetRule("stirringTime1", &CsvVm::isStirringTime1Valid), parent) {}

BuildRestTime2::BuildRestTime2(AppScope &scope, QWidget *parent)
    : CheckedCellEditor(scope, budgetRule("restTime2", &CsvVm::isRestTime2Valid), parent) {}

BuildStirringTime2::BuildStirringTime2(AppScope &scope, QWidget *parent)
    : CheckedCellEditor(scope, budgetRule("stirringTime2", &CsvVm::isStirringTime2Valid), parent) {}

BuildTeaType::BuildTeaType(AppScope &scope, QWidget *parent) : CellEditor(scope, parent) {
    connect(_controller, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_focusNode->hasFocus())
            handOn(text);
    });
    connect(_controller, &QLineEdit::returnPressed, this, [this] { handOn(_controller->text()); });
}
