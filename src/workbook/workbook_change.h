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
        // A file was imported, or the workbook was put back as a whole: everything is new.
        Reloaded,
        // Cells changed what they hold, their check result or their error; only they.
        Edited,
        // The workbook was written to a file, or its history reached or left the point where it
        // was: nothing shown changed but the file it names and whether it is modified.
        Saved,
        // Rows or teas came in at `position` (`count` of them), went out from there, or moved
        // from there to stand from `destination` on. Each keeps what it holds; the rows after
        // them shift.
        RowsInserted,
        RowsRemoved,
        RowsMoved,
        TeasInserted,
        TeasRemoved,
        TeasMoved,
    };

    Kind kind = Kind::Reloaded;
    QList<SettingsCellRef> settingsCells;
    QList<TeaCellRef> teaCells;
    int position = 0;
    int count = 0;
    int destination = 0;
    // An undo or redo: the user is to be shown where it happened.
    bool reveal = false;

    bool isEmpty() const { return settingsCells.isEmpty() && teaCells.isEmpty(); }
    bool isStructural() const {
        return kind != Kind::Reloaded && kind != Kind::Edited && kind != Kind::Saved;
    }
};
