/*
 * Picks the editor widget for a settings column, and keeps the tea species editor from sending out
 * text changes while its field lacks the focus.
 */
#include "tables/editors/brewing_editors.h"

#include "tables/cell_field.h"

bool BuildTeaType::handsOnChange() const {
    return _controller->hasFocus();
}

CellEditor *makeCellEditor(SettingsField column, QWidget *parent) {
    switch (column) {
    case SettingsField::WaterTemp:
        return new BuildWaterTemp(parent);
    case SettingsField::SoakingTime:
        return new BuildSoakingTime(parent);
    case SettingsField::TotalWater:
        return new BuildTotalWater(parent);
    case SettingsField::RestTime1:
        return new BuildRestTime1(parent);
    case SettingsField::StirringTime1:
        return new BuildStirringTime1(parent);
    case SettingsField::RestTime2:
        return new BuildRestTime2(parent);
    case SettingsField::StirringTime2:
        return new BuildStirringTime2(parent);
    case SettingsField::TeaSpecies:
        break;
    }
    // TeaSpecies ends up here, as does a value outside the enum; the new editor belongs to
    // `parent`.
    return new BuildTeaType(parent);
}
