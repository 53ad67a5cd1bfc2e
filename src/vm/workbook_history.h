#pragma once

#include "format/export_rewrites.h"
#include "i18n/translate_enum.h"
#include "model/settings_field.h"
#include "model/settings_rows.h"
#include "model/tea_model.h"
#include "model/text_row.h"
#include "rules/brewing_rules.h"
#include "vm/validity_registry.h"

#include <QMap>
#include <QString>
#include <QUndoCommand>

#include <optional>
#include <vector>

class CsvVm;

// A step of the workbook's history. Each sees only the workbook and names what it did in both
// languages, for the Undo and Redo items. The first redo is the change itself; later ones, and
// every undo, also bring the user to where it happened.
class WorkbookStep : public QUndoCommand {
public:
    // With a parent it is a part of that step, done and undone with it.
    WorkbookStep(CsvVm &workbook, LocalizedText label, QUndoCommand *parent = nullptr);

    const LocalizedText &label() const { return _label; }

protected:
    // True from the second redo on.
    bool takeFirstRedo() {
        const bool again = _done;
        _done = true;
        return again;
    }

    CsvVm &_workbook;

private:
    LocalizedText _label;
    bool _done = false;
};

// The text of a settings cell. Keystrokes in one cell are one step until the user leaves it.
class SettingsCellEdit : public WorkbookStep {
public:
    // `position` is where the row stands now: a keystroke finds its row without a search.
    SettingsCellEdit(CsvVm &workbook, quint32 row, int position, SettingsField field,
                     QString before, QString after, int typingStep, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;
    // Whether it is the typing of that cell in that typing step.
    bool isTypingOf(quint32 row, SettingsField field, int typingStep) const {
        return _row == row && _field == field && _typingStep == typingStep;
    }

private:
    quint32 _row;
    int _position;
    SettingsField _field;
    QString _before;
    QString _after;
    int _typingStep;
};

// A tea's index or name.
class TeaCellEdit : public WorkbookStep {
public:
    // A commit of what was typed in the cell names its typing step; a paste or a replace, none.
    TeaCellEdit(CsvVm &workbook, quint32 tea, TeaField field, QString before, QString after,
                QUndoCommand *parent = nullptr, std::optional<int> typingStep = std::nullopt);

    void undo() override;
    void redo() override;
    bool isTypingOf(quint32 tea, TeaField field, int typingStep) const {
        return _tea == tea && _field == field && _typingStep == typingStep;
    }

private:
    quint32 _tea;
    TeaField _field;
    QString _before;
    QString _after;
    std::optional<int> _typingStep;
};

// Rows put into the order at a position, with their results.
class RowsInsertion : public WorkbookStep {
public:
    RowsInsertion(CsvVm &workbook, int row, std::vector<quint32> ids, std::vector<FieldMask> masks,
                  LocalizedText label);

    void undo() override;
    void redo() override;

private:
    int _row;
    std::vector<quint32> _ids;
    std::vector<FieldMask> _masks;
};

// Rows taken out of the order; each keeps its texts, pending edits and results for the undo.
class RowsRemoval : public WorkbookStep {
public:
    RowsRemoval(CsvVm &workbook, int row, int count, LocalizedText label);

    void undo() override;
    void redo() override;

private:
    int _row;
    int _count;
    std::vector<quint32> _ids;
    std::vector<FieldMask> _masks;
};

// Rows moved to stand from `to` on.
class RowsMove : public WorkbookStep {
public:
    RowsMove(CsvVm &workbook, int row, int count, int to, LocalizedText label);

    void undo() override;
    void redo() override;

private:
    int _row;
    int _count;
    int _to;
};

class TeasInsertion : public WorkbookStep {
public:
    TeasInsertion(CsvVm &workbook, int tea, std::vector<quint32> ids, std::vector<quint8> results,
                  QMap<quint32, QMap<QString, QString>> edits, LocalizedText label);

    void undo() override;
    void redo() override;

private:
    int _tea;
    std::vector<quint32> _ids;
    std::vector<quint8> _results;
    // The pending edits of the teas while they are out of the order.
    QMap<quint32, QMap<QString, QString>> _edits;
};

class TeasRemoval : public WorkbookStep {
public:
    TeasRemoval(CsvVm &workbook, int tea, int count, LocalizedText label);

    void undo() override;
    void redo() override;

private:
    int _tea;
    int _count;
    std::vector<quint32> _ids;
    std::vector<quint8> _results;
    // The pending edits of the teas while they are out of the order.
    QMap<quint32, QMap<QString, QString>> _edits;
};

class TeasMove : public WorkbookStep {
public:
    TeasMove(CsvVm &workbook, int tea, int count, int to, LocalizedText label);

    void undo() override;
    void redo() override;

private:
    int _tea;
    int _count;
    int _to;
};

// What the workbook holds beyond the rows' and teas' stored texts: the orders, every check
// result and every pending edit.
struct WorkbookState {
    // None for the file's order.
    std::optional<std::vector<quint32>> rowOrder;
    std::vector<quint32> teaOrder;
    ValidityRegistry::Results results;
    QMap<quint32, QMap<QString, QString>> edits;
    QMap<quint32, QMap<QString, QString>> teaEdits;
};

// The workbook put into a state as a whole, and back into the one it left: a revert of every
// change at once, whatever the number of edits and rows. The step holds the state the workbook
// does not, swapped in and out: neither is copied, so no edit after it copies a shared one.
class WorkbookRestore : public WorkbookStep {
public:
    WorkbookRestore(CsvVm &workbook, WorkbookState state, LocalizedText label);

    void undo() override;
    void redo() override;

private:
    WorkbookState _state;
};

// Everything the workbook holds of one version of its file and the changes made to it: what a
// merge with the file as another program wrote it puts in place of the version before.
struct WorkbookVersion {
    TextRow headerRow;
    TextRow titleRow;
    TextRow footerRow;
    QList<TeaModel> savedTeas;
    std::vector<quint32> teaOrder;
    std::vector<quint32> savedTeaOrder;
    SettingsRows rows;
    std::optional<std::vector<quint32>> savedRowOrder;
    ValidityRegistry::Results results;
    QMap<quint32, QMap<QString, QString>> edits;
    QMap<quint32, QMap<QString, QString>> teaEdits;
    // Cells where this version was kept over another: identity, key, the other's text.
    QMap<quint32, QMap<QString, QString>> conflicts;
    QMap<quint32, QMap<QString, QString>> teaConflicts;
    ExportRewrites rewrites;
    std::optional<LocalizedText> importWarning;
    qsizetype fileRowCount = 0;
    qsizetype fileTeaCount = 0;
    std::vector<quint32> unwrittenRows;
    std::vector<quint32> unwrittenTeas;
};

// A version swapped in, and the one it replaced swapped back on undo; neither is copied.
class WorkbookMerge : public WorkbookStep {
public:
    WorkbookMerge(CsvVm &workbook, WorkbookVersion version, LocalizedText label);

    void undo() override;
    void redo() override;

private:
    WorkbookVersion _version;
};
