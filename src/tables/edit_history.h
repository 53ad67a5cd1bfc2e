#pragma once

#include "model/settings_field.h"

#include <QUndoCommand>

class CsvVm;
class DataData;
class TeaData;
class TeaNameVm;

// One committed change of a settings cell, as one step of the workbook's history. Keystrokes in
// one cell are one step until the user leaves it: the grid gives them one typing session.
class SettingsCellEdit : public QUndoCommand {
public:
    SettingsCellEdit(CsvVm &workbook, DataData &grid, int row, SettingsField field, QString before,
                     QString after, int typingSession);

    void undo() override { _apply(_before); }
    void redo() override { _apply(_after); }
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void _apply(const QString &text);

    CsvVm &_workbook;
    DataData &_grid;
    int _row;
    SettingsField _field;
    QString _before;
    QString _after;
    int _typingSession;
    // The first redo is the edit the user just made: the field already shows it.
    bool _done = false;
};

// One commit of a tea's index or name.
class TeaCellEdit : public QUndoCommand {
public:
    TeaCellEdit(CsvVm &workbook, TeaNameVm &teaNames, TeaData &teaTable, int tea, TeaField field,
                QString before, QString after);

    void undo() override { _apply(_before); }
    void redo() override { _apply(_after); }

private:
    void _apply(const QString &text);

    CsvVm &_workbook;
    TeaNameVm &_teaNames;
    TeaData &_teaTable;
    int _tea;
    TeaField _field;
    QString _before;
    QString _after;
    bool _done = false;
};
