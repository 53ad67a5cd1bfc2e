#pragma once

#include "model/settings_field.h"
#include "rules/brewing_rules.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// One cell that holds a check result: a tea's index (row 2 of the file) or a checked field of a
// settings row. Cells order as the file does: the teas first, then row by row, field by field.
struct CheckedCell {
    enum class Table : quint8 { Teas, Settings };

    Table table;
    int position;
    // The settings field; the index, for a tea.
    SettingsField field;

    friend bool operator==(const CheckedCell &a, const CheckedCell &b) {
        return a.table == b.table && a.position == b.position && a.field == b.field;
    }
    friend bool operator<(const CheckedCell &a, const CheckedCell &b);
};

// The check results of a workbook whose every cell was checked when it was loaded: a bit per
// checked field of each settings row and a byte per tea, so a file of a million rows costs a
// megabyte. Counts per block of rows find the next failing cell without going through all rows.
class ValidityRegistry {
public:
    // All teas pass (a file whose index is no integer does not load); the rows fail as the
    // masks say, one per row.
    void load(int rowCount, int teaCount, std::vector<FieldMask> rowFailures);
    void clear() { load(0, 0, {}); }

    int rowCount() const { return int(_rows.size()); }
    int teaCount() const { return int(_teas.size()); }

    // None for a cell that does not exist or is not checked.
    std::optional<bool> settingsResult(int row, SettingsField field) const;
    std::optional<bool> teaIndexResult(int tea) const;
    // Stores a result of an existing checked cell; true when it differs from the one before.
    bool storeSettingsResult(int row, SettingsField field, bool valid);
    bool storeTeaIndexResult(int tea, bool valid);

    // Rows and teas inserted, taken out and moved: their results go with them. Taking out gives
    // the results back, to be put in again.
    void insertRows(int row, const std::vector<FieldMask> &masks);
    std::vector<FieldMask> removeRows(int row, int count);
    void moveRows(int row, int count, int to);
    void insertTeas(int tea, const std::vector<quint8> &results);
    std::vector<quint8> removeTeas(int tea, int count);
    void moveTeas(int tea, int count, int to);
    FieldMask rowMask(int row) const { return _rows[size_t(row)]; }
    // Every result at once: a mask per row, a result per tea (1 fails). Swapped with those held
    // here, so that a state put back and taken out again is never copied.
    struct Results {
        std::vector<FieldMask> rows;
        std::vector<quint8> teas;
    };
    void swapResults(Results &results);

    bool allValid() const { return _failingCount == 0; }
    // What the results take in memory.
    qint64 memoryBytes() const {
        const size_t bytes = _rows.capacity() * sizeof(FieldMask) + _teas.capacity() +
                             _blockFailures.capacity() * sizeof(int);
        return qint64(bytes);
    }
    qint64 failingCount() const { return _failingCount; }
    // The failing cell after (or before) the one given, in file order, wrapping round; from
    // none, the first (or the last).
    std::optional<CheckedCell> nextFailing(const std::optional<CheckedCell> &from,
                                           bool forward) const;

private:
    static constexpr int blockRows = 1024;

    void countRowChange(int row, FieldMask before, FieldMask after);
    // Counts the failing cells of every block from the one that holds the row on.
    void recountFrom(int row);
    std::optional<CheckedCell> failingInRows(int fromRow, int fromField, bool forward) const;
    std::optional<CheckedCell> failingInTeas(int fromTea, bool forward) const;

    std::vector<FieldMask> _rows;
    std::vector<quint8> _teas;
    // Failing cells per block of blockRows settings rows.
    std::vector<int> _blockFailures;
    int _teaFailures = 0;
    qint64 _failingCount = 0;
};
