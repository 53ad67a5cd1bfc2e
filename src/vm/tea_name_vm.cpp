/*
 * Shares one tea list with the workbook by pointer, so a rename made here is seen there too. After
 * a reload the workbook's current list is taken again and listeners are told.
 */
#include "vm/tea_name_vm.h"

#include "workbook/csv_vm.h"

TeaNameVm::TeaNameVm(QObject *parent)
    : ViewModel(parent), _teas(std::make_shared<QList<TeaModel>>()) {}

void TeaNameVm::follow(const CsvVm &workbook) {
    _teas = workbook.teas();
    // The connection goes with either of the two.
    connect(&workbook, &CsvVm::changed, this, [this, &workbook](const WorkbookChange &change) {
        if (change.kind == WorkbookChange::Kind::Reloaded)
            setAllTeas(workbook.teas());
    });
}

void TeaNameVm::setAllTeas(TeaList teas) {
    // A null list becomes an empty one, so that a later rename can still ask for its size.
    _teas = teas ? std::move(teas) : std::make_shared<QList<TeaModel>>();
    notifyListeners();
}

void TeaNameVm::updateTeaName(int position, const QString &name) {
    if (position >= 0 && position < _teas->size())
        (*_teas)[position] = _teas->at(position).copyWith(std::nullopt, name);
    notifyListeners();
}
