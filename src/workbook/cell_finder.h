#pragma once

#include "workbook/find_pattern.h"
#include "workbook/validity_registry.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CsvVm;

// One cell of the teas or of the settings rows, by where it stands now.
struct FoundCell {
    CheckedCell::Table table;
    // The tea or the settings row.
    int position;
    // int(TeaField) for a tea, int(SettingsField) for a settings row.
    int column;

    friend bool operator==(const FoundCell &a, const FoundCell &b) {
        return a.table == b.table && a.position == b.position && a.column == b.column;
    }
    friend bool operator!=(const FoundCell &a, const FoundCell &b) { return !(a == b); }
};

// Which cells a search looks at: every cell, or one column; in every row, or in some rows of
// one table alone.
struct FindScope {
    // None: everywhere.
    std::optional<CheckedCell::Table> table;
    // With a table: that column only.
    int column = 0;
    // The rows, first and count, of the one table they are of: the other table has no match.
    struct Rows {
        CheckedCell::Table table;
        int first = 0;
        int count = 0;
    };
    std::optional<Rows> rows;
};

// Finds a text in the cells of a workbook as they stand now: a cell matches when its text (its
// pending edit, else the stored text) matches the pattern (see FindPattern). Cells follow the
// file's order: the teas first, the index before the name of each, then the settings rows field by
// field.
//
// A large file repeats a few values in a million rows: each distinct stored value is matched
// once, and a search goes through the rows' value ids. The finder reads the workbook each time
// it is asked, so it may outlive edits, structural changes and imports.
class CellFinder {
public:
    CellFinder(const CsvVm &workbook, QString text, Qt::CaseSensitivity sensitivity,
               FindScope scope = {});
    CellFinder(const CsvVm &workbook, FindPattern pattern, FindScope scope = {});

    const QString &text() const { return _pattern.text(); }
    const FindPattern &pattern() const { return _pattern; }
    const FindScope &scope() const { return _scope; }
    // An empty text finds nothing, nor does a regular expression that does not compile.
    bool isEmpty() const { return _pattern.findsNothing(); }
    // Whether this cell matches now; cheap, for every cell shown.
    bool matches(const FoundCell &cell) const;
    // The match after (or before) `from`, in file order, wrapping round; from none the first
    // (or the last). `from` need not match, nor exist any more.
    std::optional<FoundCell> next(const std::optional<FoundCell> &from, bool forward) const;
    // How many cells match now, and the ordinal (from 1) of a matching cell among them; 0 for
    // a cell that does not match.
    qint64 count() const;
    qint64 ordinal(const FoundCell &cell) const;
    // Every matching cell, in file order. The workbook must not change meanwhile.
    void forEachMatch(const std::function<void(const FoundCell &)> &visit) const;

private:
    bool textMatches(const QString &cellText) const { return _pattern.matches(cellText); }
    // The columns of a table the scope takes in, as a first and last column; empty when
    // last < first. The rows the same, of a table of rowCount rows.
    std::pair<int, int> columnsOf(CheckedCell::Table table) const;
    std::pair<int, int> rowsOf(CheckedCell::Table table, int rowCount) const;
    // Brings the stored values' matches up to the values there are now.
    void matchNewValues() const;
    bool valueMatches(quint32 valueId) const {
        return (_valueMatches[valueId / 64] >> (valueId % 64)) & 1U;
    }
    // Visits the matching cells from a row and field on (or back), through the row `last`,
    // until `visit` returns true; then gives true.
    template <typename Visit>
    bool scanRows(int row, int field, int last, bool forward, Visit visit) const;
    template <typename Visit>
    bool scanTeas(int tea, int field, int last, bool forward, Visit visit) const;
    // Every match in file order, until `visit` returns true.
    template <typename Visit> bool forEachMatchIn(Visit visit) const;

    // A pointer, so that a finder can be assigned another.
    const CsvVm *_workbook;
    FindPattern _pattern;
    FindScope _scope;
    // A bit per stored settings value, for the import they were matched in.
    mutable std::vector<quint64> _valueMatches;
    mutable size_t _matchedValues = 0;
    mutable quint64 _matchedGeneration = 0;
};
