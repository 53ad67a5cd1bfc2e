#pragma once

#include "tables/editors/cell_editor.h"

// The eight editors of a settings row, one per column. The seven checked ones differ only in
// their column; the workbook knows its rule, validity key and error text.

class BuildWaterTemp : public CellEditor {
    Q_OBJECT
public:
    explicit BuildWaterTemp(QWidget *parent = nullptr)
        : CellEditor(SettingsField::WaterTemp, parent) {}
};

class BuildSoakingTime : public CellEditor {
    Q_OBJECT
public:
    explicit BuildSoakingTime(QWidget *parent = nullptr)
        : CellEditor(SettingsField::SoakingTime, parent) {}
};

class BuildTotalWater : public CellEditor {
    Q_OBJECT
public:
    explicit BuildTotalWater(QWidget *parent = nullptr)
        : CellEditor(SettingsField::TotalWater, parent) {}
};

class BuildRestTime1 : public CellEditor {
    Q_OBJECT
public:
    explicit BuildRestTime1(QWidget *parent = nullptr)
        : CellEditor(SettingsField::RestTime1, parent) {}
};

class BuildStirringTime1 : public CellEditor {
    Q_OBJECT
public:
    explicit BuildStirringTime1(QWidget *parent = nullptr)
        : CellEditor(SettingsField::StirringTime1, parent) {}
};

class BuildRestTime2 : public CellEditor {
    Q_OBJECT
public:
    explicit BuildRestTime2(QWidget *parent = nullptr)
        : CellEditor(SettingsField::RestTime2, parent) {}
};

class BuildStirringTime2 : public CellEditor {
    Q_OBJECT
public:
    explicit BuildStirringTime2(QWidget *parent = nullptr)
        : CellEditor(SettingsField::StirringTime2, parent) {}
};

// The tea species: unchecked; it hands a change on only while it has focus, and on Enter.
class BuildTeaType : public CellEditor {
    Q_OBJECT
public:
    explicit BuildTeaType(QWidget *parent = nullptr)
        : CellEditor(SettingsField::TeaSpecies, parent) {}

protected:
    bool handsOnChange() const override;
};

// The editor of a column.
CellEditor *makeCellEditor(SettingsField column, QWidget *parent);
