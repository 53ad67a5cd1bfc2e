#pragma once

#include "vm/tea_list.h"
#include "vm/view_model.h"

// The tea-name store. After an import it holds the workbook's own tea list object.
class TeaNameVm : public ViewModel {
    Q_OBJECT
public:
    explicit TeaNameVm(QObject *parent = nullptr);

    const TeaList &teas() const { return _teas; }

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
