#pragma once

#include "format/export_rewrites.h"
#include "i18n/translate_enum.h"
#include "model/settings_field.h"
#include "model/settings_rows.h"
#include "model/tea_model.h"
#include "model/text_row.h"
#include "rules/brewing_rules.h"
#include "workbook/validity_registry.h"
#include "workbook/workbook_tables.h"

#include <QMap>
#include <QString>
#include <QUndoCommand>

#include <optional>
#include <vector>

// A step of the workbook's history. Each sees only the workbook's tables and names what it did in
// both languages, for the Undo and Redo items. The first redo is the change itself; later ones,
// and every undo, also bring the user to where it happened.
class WorkbookStep : public QUndoCommand {
public:
    // With a parent it is a part of that step, done and undone with it.
    WorkbookStep(WorkbookTables &tables, LocalizedText label, QUndoCommand *parent = nullptr);

    const LocalizedText &label() const { return _label; }

protected:
    // True from the second redo on.
    bool takeFirstRedo() {
        const bool again = _done;
        _done = true;
        return again;
    }

    WorkbookTables &_tables;

private:
    LocalizedText _label;
    bool _done = false;
};

// The settings rows as a table of the workbook, for the steps written once for both tables.
struct RowsTable {
    using Field = SettingsField;
    using Held = HeldRows;
    // Keystrokes in one cell are one step until the user leaves it.
    static constexpr bool typingMerges = true;

    static void apply(WorkbookTables &tables, quint32 id, Field field, const QString &text,
                      bool reveal, int &where) {
        tables.applySettingsText(id, field, text, reveal, where);
    }
    static void put(WorkbookTables &tables, int at, const Held &held, bool reveal) {
        tables.putRows(at, held, reveal);
    }
    static Held take(WorkbookTables &tables, int at, int count, bool reveal) {
        return tables.takeRows(at, count, reveal);
    }
    static void shift(WorkbookTables &tables, int first, int count, int to, bool reveal) {
        tables.shiftRows(first, count, to, reveal);
    }
};

// The teas: a commit of a tea cell is a step of its own, several of them while it keeps the
// keyboard.
struct TeasTable {
    using Field = TeaField;
    using Held = HeldTeas;
    static constexpr bool typingMerges = false;

    static void apply(WorkbookTables &tables, quint32 id, Field field, const QString &text,
                      bool reveal, int &where) {
        tables.applyTeaText(id, field, text, reveal, where);
    }
    static void put(WorkbookTables &tables, int at, const Held &held, bool reveal) {
        tables.putTeas(at, held, reveal);
    }
    static Held take(WorkbookTables &tables, int at, int count, bool reveal) {
        return tables.takeTeas(at, count, reveal);
    }
    static void shift(WorkbookTables &tables, int first, int count, int to, bool reveal) {
        tables.shiftTeas(first, count, to, reveal);
    }
};

// The text of a cell. What was typed into it names its typing step; a paste or a replace, none.
template <typename Table> class CellEdit : public WorkbookStep {
public:
    // `position` is where the row or tea stands now: a keystroke finds it without a search.
    CellEdit(WorkbookTables &tables, quint32 id, int position, typename Table::Field field,
             QString before, QString after, std::optional<int> typingStep,
             QUndoCommand *parent = nullptr)
        : WorkbookStep(tables, TranslateExtension::cellEditStep(), parent), _id(id),
          _position(position), _field(field), _before(std::move(before)), _after(std::move(after)),
          _typingStep(typingStep) {}

    void undo() override { Table::apply(_tables, _id, _field, _before, true, _position); }
    void redo() override { Table::apply(_tables, _id, _field, _after, takeFirstRedo(), _position); }
    int id() const override { return Table::typingMerges ? 1 : -1; }
    bool mergeWith(const QUndoCommand *other) override {
        const auto *next = static_cast<const CellEdit *>(other);
        if (!_typingStep || !next->isTypingOf(_id, _field, *_typingStep))
            return false;
        _after = next->_after;
        // Typed back to where it began: no step at all.
        setObsolete(_after == _before);
        return true;
    }
    // Whether it is the typing of that cell in that typing step.
    bool isTypingOf(quint32 id, typename Table::Field field, int typingStep) const {
        return _id == id && _field == field && _typingStep == typingStep;
    }

private:
    quint32 _id;
    int _position;
    typename Table::Field _field;
    QString _before;
    QString _after;
    std::optional<int> _typingStep;
};

// Rows or teas put into the order at a position, with what they hold.
template <typename Table> class Insertion : public WorkbookStep {
public:
    Insertion(WorkbookTables &tables, int at, typename Table::Held held, LocalizedText label)
        : WorkbookStep(tables, std::move(label)), _at(at), _count(int(held.ids.size())),
          _held(std::move(held)) {}

    void undo() override { _held = Table::take(_tables, _at, _count, true); }
    void redo() override { Table::put(_tables, _at, _held, takeFirstRedo()); }

private:
    int _at;
    int _count;
    typename Table::Held _held;
};

// Rows or teas taken out of the order; each keeps what it holds for the undo.
template <typename Table> class Removal : public WorkbookStep {
public:
    Removal(WorkbookTables &tables, int at, int count, LocalizedText label)
        : WorkbookStep(tables, std::move(label)), _at(at), _count(count) {}

    void undo() override { Table::put(_tables, _at, _held, true); }
    void redo() override {
        const bool again = takeFirstRedo();
        _held = Table::take(_tables, _at, _count, again);
    }

private:
    int _at;
    int _count;
    typename Table::Held _held;
};

// Rows or teas moved to stand from `to` on.
template <typename Table> class Move : public WorkbookStep {
public:
    Move(WorkbookTables &tables, int at, int count, int to, LocalizedText label)
        : WorkbookStep(tables, std::move(label)), _at(at), _count(count), _to(to) {}

    void undo() override { Table::shift(_tables, _to, _count, _at, true); }
    void redo() override { Table::shift(_tables, _at, _count, _to, takeFirstRedo()); }

private:
    int _at;
    int _count;
    int _to;
};

using SettingsCellEdit = CellEdit<RowsTable>;
using TeaCellEdit = CellEdit<TeasTable>;
using RowsInsertion = Insertion<RowsTable>;
using RowsRemoval = Removal<RowsTable>;
using RowsMove = Move<RowsTable>;
using TeasInsertion = Insertion<TeasTable>;
using TeasRemoval = Removal<TeasTable>;
using TeasMove = Move<TeasTable>;

// What the workbook holds beyond the rows' and teas' stored texts: the orders, every check
// result and every pending edit.
struct WorkbookEdits {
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
    WorkbookRestore(WorkbookTables &tables, WorkbookEdits edits, LocalizedText label)
        : WorkbookStep(tables, std::move(label)), _edits(std::move(edits)) {}

    void undo() override { _tables.swapEdits(_edits); }
    void redo() override { _tables.swapEdits(_edits); }

private:
    WorkbookEdits _edits;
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
    WorkbookMerge(WorkbookTables &tables, WorkbookVersion version, LocalizedText label)
        : WorkbookStep(tables, std::move(label)), _version(std::move(version)) {}

    void undo() override { _tables.swapVersion(_version); }
    void redo() override { _tables.swapVersion(_version); }

private:
    WorkbookVersion _version;
};
