#pragma once

#include "model/tea_list.h"
#include "model/view_model.h"

class CsvVm;

// The tea-name store. It holds the workbook's own tea list object.
class TeaNameVm : public ViewModel {
    Q_OBJECT
public:
    explicit TeaNameVm(QObject *parent = nullptr);

    const TeaList &teas() const { return _teas; }

    // Holds the workbook's list from now on, and takes its list again, then notifies, whenever
    // the workbook tells it was put back as a whole (an import, a merge, a restore, a sort, and
    // their undo), so that no caller has to hand it on.
    void follow(const CsvVm &workbook);
    // Holds that very list object from now on, then notifies.
    void setAllTeas(TeaList teas);
    // Renames the tea at the position in the shared list (its index stays), then notifies. A
    // position outside the list changes nothing.
    void updateTeaName(int position, const QString &name);
    // Notifies without a change; the settings grid does so when a tea species is edited.
    void notifyTeasChanged() { notifyListeners(); }

private:
    TeaList _teas;
};
