#pragma once

#include "tables/editors/cell_editor.h"

// The eight editors of a settings row, one per column. The seven checked ones differ only in
// their rule, validity key and error text.

class BuildWaterTemp : public CheckedCellEditor {
    Q_OBJECT
public:
    explicit BuildWaterTemp(AppScope &scope, QWidget *parent = nullptr);
};

class BuildSoakingTime : public CheckedCellEditor {
    Q_OBJECT
public:
    explicit BuildSoakingTime(AppScope &scope, QWidget *parent = nullptr);
};

class BuildTotalWater : public CheckedCellEditor {
    Q_OBJECT
public:
    explicit BuildTotalWater(AppScope &scope, QWidget *parent = nullptr);
};

class BuildRestTime1 : public CheckedCellEditor {
    Q_OBJECT
public:
    explicit BuildRestTime1(AppScope &scope, QWidget *parent = nullptr);
};

class BuildStirringTime1 : public CheckedCellEditor {
    Q_OBJECT
public:
    explicit BuildStirringTime1(AppScope &scope, QWidget *parent = nullptr);
};

class BuildRestTime2 : public CheckedCellEditor {
    Q_OBJECT
public:
    explicit BuildRestTime2(AppScope &scope, QWidget *parent = nullptr);
};

class BuildStirringTime2 : public CheckedCellEditor {
    Q_OBJECT
public:
    explicit BuildStirringTime2(AppScope &scope, QWidget *parent = nullptr);
};

// The tea species: no check; it hands a change on only while it has focus, and on Enter.
class BuildTeaType : public CellEditor {
    Q_OBJECT
public:
    explicit BuildTeaType(AppScope &scope, QWidget *parent = nullptr);
};
