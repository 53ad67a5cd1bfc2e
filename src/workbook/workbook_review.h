#pragma once

#include "i18n/translate_enum.h"
#include "workbook/order_changes.h"
#include "workbook/validity_registry.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class CsvVm;

// One line of the review: a change that an export writes, or a value that fails.
struct ReviewEntry {
    enum class Kind {
        CellChanged,
        TeaChanged,
        RowInserted,
        RowDeleted,
        RowMoved,
        TeaInserted,
        TeaDeleted,
        TeaMoved,
        CellRewritten,
        TextRowRewritten,
        ByteOrderMarkDropped,
        FinalLineEndDropped,
        Failing,
        // A settings row's cells after its eighth, which the writer leaves out.
        CellsDropped,
        // What reading the file as a spreadsheet wrote it mended, which the writer writes in
        // the dialect's form: LF row ends, the settings rows' padding, the empty last row.
        LfRowEndsWritten,
        SettingsPaddingDropped,
        LastRowRestored,
    };
    Kind kind = Kind::CellChanged;
    // Where activating it goes: the table, the position now (row or tea) and the column
    // (int(SettingsField) for settings, int(TeaField) for teas); none for what stands nowhere
    // (a deleted row, a text row, the line end).
    std::optional<CheckedCell::Table> table;
    int position = -1;
    int column = 0;
    // The row as the file will be written, from 1; 0 where none.
    int fileRow = 0;
    // The text in the file (or the stored text), and what will be written. An inserted row or
    // tea has what will be written, a deleted one what the file has, in the file's dialect.
    QString before;
    QString after;
    // For a changed cell: whether the new text passes its check, and whether a merge kept it
    // over another program's change to the same cell (the file now holds `before`).
    bool passes = true;
    bool conflict = false;
    // The row's or tea's identity, which stays while others come, go and move: what a revert
    // goes by.
    quint32 identity = 0;
    // Where the row or tea stood in the file as last read or written, from 1: the file row of a
    // settings row, the cell of a tea; 0 for an inserted one and for what is no row or tea.
    int savedPlace = 0;
    // For what the writer mends in many rows at once: how many cells or rows, and in how many
    // rows.
    qint64 count = 0;
    qint64 inRows = 0;
};

// What an export would write differently from the file as last read or written, in file order,
// and the values that fail: a snapshot of the workbook, made at once.
class WorkbookReview {
public:
    // The most lines each list holds: a file whose every cell is written otherwise, or fails,
    // would otherwise take a line for each of millions of cells. The rest are counted.
    static constexpr size_t maxListed = 200000;

    explicit WorkbookReview(const CsvVm &workbook);

    // Changed cells and teas, inserted, deleted and moved rows and teas, and what the writer
    // writes otherwise than the file has it.
    const std::vector<ReviewEntry> &changes() const { return _changes; }
    const std::vector<ReviewEntry> &failing() const { return _failing; }
    // The cell changes (settings and tea) and structural changes, and the file rows they touch:
    // each settings row once, and the tea index and name rows.
    qint64 changeCount() const { return _changeCount; }
    qint64 changedRowCount() const { return _changedRowCount; }
    // The lines left out of each list past maxListed.
    qint64 unlistedChanges() const { return _unlistedChanges; }
    qint64 unlistedFailing() const { return _unlistedFailing; }

    // One line of the list in both languages, e.g. "Row 7 · Water temperature: 85 → 90".
    static LocalizedText describe(const ReviewEntry &entry);
    // The discard prompt's count, e.g. "3 changes in 2 rows".
    static LocalizedText summary(qint64 changes, qint64 rows);
    // The last line of a list that left lines out.
    static LocalizedText unlisted(qint64 entries);

private:
    void addTeas(const CsvVm &workbook);
    void addRows(const CsvVm &workbook);
    void addFailing(const CsvVm &workbook);
    void listChange(ReviewEntry &&entry);
    struct RowRewrites;
    // A row's changed and rewritten cells and the cells it leaves out; true when one changed.
    bool addRowCells(const CsvVm &workbook, const RowRewrites &rewrites, int position, quint32 id,
                     const QMap<QString, QString> *edits, int savedPlace);
    // The rows gone from before the position given on, from `next`; gives where it stopped.
    std::vector<OrderChanges::Gone>::const_iterator
    addDeletedRows(const CsvVm &workbook, const std::vector<quint32> &saved,
                   std::vector<OrderChanges::Gone>::const_iterator next,
                   std::vector<OrderChanges::Gone>::const_iterator end, int before);
    void addInsertedRow(const CsvVm &workbook, int position, quint32 id);

    std::vector<ReviewEntry> _changes;
    std::vector<ReviewEntry> _failing;
    qint64 _changeCount = 0;
    qint64 _changedRowCount = 0;
    qint64 _unlistedChanges = 0;
    qint64 _unlistedFailing = 0;
};
