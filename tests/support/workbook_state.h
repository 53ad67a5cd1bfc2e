#pragma once

#include "workbook/csv_vm.h"

#include <QStringList>
#include <QVariant>

// Everything undo must give back, one line per cell, so that a difference shows where it is;
// without the pending edits, what a file written from the workbook must read back as.
inline QStringList stateOf(const CsvVm &vm, bool withPending = true) {
    QStringList lines;
    const auto shown = [](const auto &value) {
        return value ? QVariant(*value).toString() : QStringLiteral("-");
    };
    for (int row = 0; row < int(vm.rows().size()); ++row) {
        for (const SettingsFieldInfo &info : settingsFields()) {
            lines << QStringLiteral("row %1 %2: %3 pending %4 valid %5")
                         .arg(row)
                         .arg(info.key, vm.settingsText(row, info.field),
                              withPending ? shown(vm.pendingValue(row, info.key)) : QString(),
                              shown(vm.validity(info.validityKey, row)));
        }
    }
    for (int tea = 0; tea < vm.teaCount(); ++tea) {
        lines << QStringLiteral("tea %1: %2 %3 valid %4")
                     .arg(tea)
                     .arg(vm.teaText(tea, TeaField::Index), vm.teaText(tea, TeaField::Name),
                          shown(vm.validity(QStringLiteral("index"), tea)));
    }
    lines << QStringLiteral("failing %1").arg(vm.failingCount());
    lines << QString::fromUtf8(vm.exportText());
    return lines;
}
