#pragma once

#include "model/settings_field.h"

#include <QList>

// One cell of the settings rows or of the tea list, by position.
struct SettingsCellRef {
    int row;
    SettingsField field;
    friend bool operator==(const SettingsCellRef &a, const SettingsCellRef &b) {
        return a.row == b.row && a.field == b.field;
    }
};
struct TeaCellRef {
    int tea;
    TeaField field;
    friend bool operator==(const TeaCellRef &a, const TeaCellRef &b) {
        return a.tea == b.tea && a.field == b.field;
    }
};

// What one notification of the workbook covers.
struct WorkbookChange {
    enum class Kind {
        // A file was imported: everything is new.
        Reloaded,
        // Cells changed what they hold, their check result or their error; only they.
        Edited,
        // The workbook was written to a file: nothing shown changed but the file it names and
        // whether edits are pending.
        Saved,
    };

    Kind kind = Kind::Reloaded;
    QList<SettingsCellRef> settingsCells;
    QList<TeaCellRef> teaCells;

    bool isEmpty() const { return settingsCells.isEmpty() && teaCells.isEmpty(); }
};
