/*
 * Searches the tea and settings cells of a workbook for a pattern. Stepping, counting and ranking
 * all funnel into one table walk, which takes its bounds from the scope and a matcher for each row
 * from the table being walked, and ends as soon as its visitor returns true. A settings cell is
 * judged by its pending edit if it has one, otherwise by a bit worked out once per distinct stored
 * value, so those bits must be brought up to date before they are read. Tea cells are matched
 * against their current text every time.
 */
#include "workbook/cell_finder.h"

#include "workbook/csv_vm.h"

#include <algorithm>

namespace {

using Table = CheckedCell::Table;

constexpr int teaFieldCount = 2;

// The rows with pending edits, by identity, so that a scan looks up the edits of those rows
// alone: a bit a row, and their edits in identity order, looked for first beside the last.
class PendingRows {
public:
    // Keeps pointers into `pending`, so the workbook's edits must not change while this object is
    // in use.
    PendingRows(const CsvVm::PendingEdits &pending, qsizetype knownRows) {
        // With no edits `_marked` stays empty, which of() takes as "no row has any".
        if (pending.isEmpty())
            return;
        _marked.assign(size_t(knownRows), false);
        _edits.reserve(size_t(pending.size()));
        // The binary search in of() needs `_edits` ascending by identity, so this relies on
        // `pending` being iterated in key order.
        for (auto edits = pending.cbegin(); edits != pending.cend(); ++edits) {
            // An edit kept against a longer file has no row here.
            if (qsizetype(edits.key()) < knownRows) {
                _marked[edits.key()] = true;
                _edits.emplace_back(edits.key(), &edits.value());
            }
        }
    }

    // The pending edits of a row, none when it has none.
    const QMap<QString, QString> *of(SettingsRows::RowId id) {
        // The identity is not range checked here: it must be below the knownRows given to the
        // constructor.
        if (_marked.empty() || !_marked[id])
            return nullptr;
        // Rows in file order come one after the other in identity order, either way.
        size_t at = _next;
        // `_next` is one past the last hit. After a hit at index 4 it is 5: a forward scan finds
        // its next edited row at 5, a backward one at 5 - 2 = 3. The test for at least 2 keeps the
        // unsigned subtraction from wrapping.
        if (at >= _edits.size() || _edits[at].first != id) {
            if (at >= 2 && _edits[at - 2].first == id) {
                at -= 2;
            } else {
                // The row's mark proves that it has an entry, so the search lands on it and needs
                // no check for a miss.
                const auto found = std::lower_bound(
                    _edits.cbegin(), _edits.cend(), id,
                    [](const auto &edits, SettingsRows::RowId row) { return edits.first < row; });
                at = size_t(found - _edits.cbegin());
            }
        }
        _next = at + 1;
        return _edits[at].second;
    }

private:
    std::vector<bool> _marked;
    std::vector<std::pair<SettingsRows::RowId, const QMap<QString, QString> *>> _edits;
    size_t _next = 0;
};

// Goes through the cells of a table from a row and column on (or back), through the row
// `last`, until `visit` takes one; true when it did; only the rows and columns given count.
// `rowMatches(row)` gives what tells, column by column, whether a cell of the row matches.
template <typename RowMatches, typename Visit>
bool scanTable(Table table, std::pair<int, int> rows, std::pair<int, int> columns, int row,
               int column, int last, bool forward, RowMatches rowMatches, Visit visit) {
    const auto [firstColumn, lastColumn] = columns;
    const auto [firstRow, lastRow] = rows;
    // An empty table, or a scope that leaves this table out, arrives as a range whose last is
    // below its first.
    if (firstColumn > lastColumn || firstRow > lastRow)
        return false;
    // A start outside the scope's rows moves to the first cell in the walking direction. The given
    // column belonged to a row that is not visited, so it is dropped as well.
    if (forward && row < firstRow) {
        row = firstRow;
        column = firstColumn;
    } else if (!forward && row > lastRow) {
        row = lastRow;
        column = lastColumn;
    }
    last = forward ? std::min(last, lastRow) : std::max(last, firstRow);
    const int step = forward ? 1 : -1;
    for (; forward ? row <= last : row >= last; row += step) {
        // Asked once per row, so that the row's identity and edits are looked up once and not for
        // each column.
        const auto matchesAt = rowMatches(row);
        // The column may lie one step past the edge. Going on from a tea's name gives column 2, so
        // this loop does nothing and the walk moves on to the next row; going back from column 0
        // gives -1, with the same effect.
        for (int at = forward ? std::max(column, firstColumn) : std::min(column, lastColumn);
             at >= firstColumn && at <= lastColumn; at += step) {
            if (matchesAt(at) && visit(FoundCell{table, row, at}))
                return true;
        }
        // Only the first row starts part way in; later rows are walked in full.
        column = forward ? firstColumn : lastColumn;
    }
    return false;
}

} // namespace

CellFinder::CellFinder(const CsvVm &workbook, QString text, Qt::CaseSensitivity sensitivity,
                       FindScope scope)
    : CellFinder(workbook, FindPattern(std::move(text), {sensitivity}), scope) {}

// Only the workbook's address is kept, so the workbook must outlive the finder.
CellFinder::CellFinder(const CsvVm &workbook, FindPattern pattern, FindScope scope)
    : _workbook(&workbook), _pattern(std::move(pattern)), _scope(scope) {}

std::pair<int, int> CellFinder::rowsOf(CheckedCell::Table table, int rowCount) const {
    if (!_scope.rows)
        return {0, rowCount - 1};
    if (_scope.rows->table != table)
        return {0, -1};
    // Clipped to the rows there are now: first 3 and count 4 in a table of 5 rows give {3, 4}, and
    // first 10 gives {10, 4}, which is empty.
    return {std::max(_scope.rows->first, 0),
            std::min(_scope.rows->first + _scope.rows->count, rowCount) - 1};
}

std::pair<int, int> CellFinder::columnsOf(CheckedCell::Table table) const {
    const int columns = table == Table::Teas ? teaFieldCount : settingsFieldCount;
    if (!_scope.table)
        return {0, columns - 1};
    if (*_scope.table != table || _scope.column < 0 || _scope.column >= columns)
        return {0, -1};
    return {_scope.column, _scope.column};
}

void CellFinder::matchNewValues() const {
    const SettingsValues &values = _workbook->rows().values();
    const auto count = size_t(values.size());
    // An import brings a table of its own; otherwise values are only ever added.
    if (_matchedGeneration != _workbook->importGeneration() || count < _matchedValues) {
        // The loop below only sets bits, so old ones have to be cleared or they would survive as
        // false matches.
        _valueMatches.clear();
        _matchedValues = 0;
        _matchedGeneration = _workbook->importGeneration();
    }
    if (_matchedValues == count)
        return;
    // Rounds up to whole words: 130 values take 3. Words already filled keep their bits, and the
    // loop then matches only the values added since.
    _valueMatches.resize((count + 63) / 64, 0);
    for (size_t value = _matchedValues; value < count; ++value) {
        if (textMatches(values.text(SettingsValues::ValueId(value))))
            _valueMatches[value / 64] |= quint64(1) << (value % 64);
    }
    _matchedValues = count;
}

bool CellFinder::matches(const FoundCell &cell) const {
    if (isEmpty())
        return false;
    const auto [firstColumn, lastColumn] = columnsOf(cell.table);
    if (cell.column < firstColumn || cell.column > lastColumn)
        return false;
    const int rowCount =
        cell.table == Table::Teas ? _workbook->teaCount() : int(_workbook->rows().size());
    const auto [firstRow, lastRow] = rowsOf(cell.table, rowCount);
    // Also guards the lookups below, since a cell may be held from before rows were removed.
    if (cell.position < firstRow || cell.position > lastRow)
        return false;
    if (cell.table == Table::Teas)
        return textMatches(_workbook->teaText(cell.position, TeaField(cell.column)));
    const SettingsRows &rows = _workbook->rows();
    const SettingsRows::RowId id = rows.rowId(cell.position);
    const CsvVm::PendingEdits &pending = _workbook->modifiedValues();
    // A pending edit decides alone: a cell whose stored text matches is no match once it is edited
    // to something else.
    if (const auto edits = pending.constFind(id); edits != pending.cend()) {
        const auto edit = edits->constFind(fieldInfo(SettingsField(cell.column)).key);
        if (edit != edits->cend())
            return textMatches(*edit);
    }
    matchNewValues();
    return valueMatches(rows.idsOf(id)[cell.column]);
}

template <typename Visit>
bool CellFinder::scanRows(int row, int field, int last, bool forward, Visit visit) const {
    const SettingsRows &rows = _workbook->rows();
    // Must come before the walk, because valueMatches() indexes the bits without a bounds check.
    matchNewValues();
    PendingRows pending(_workbook->modifiedValues(), rows.knownRowCount());
    const auto rowMatches = [this, &rows, &pending](int position) {
        const SettingsRows::RowId id = rows.rowId(position);
        const SettingsRows::RowIds ids = rows.idsOf(id);
        const QMap<QString, QString> *edits = pending.of(id);
        // Captures the ids by value, as this closure is used after the function that made it has
        // returned.
        return [this, ids, edits](int at) {
            if (edits) {
                const auto edit = edits->constFind(fieldInfo(SettingsField(at)).key);
                if (edit != edits->cend())
                    return textMatches(*edit);
            }
            return valueMatches(ids[at]);
        };
    };
    return scanTable(Table::Settings, rowsOf(Table::Settings, int(rows.size())),
                     columnsOf(Table::Settings), row, field, last, forward, rowMatches, visit);
}

template <typename Visit>
bool CellFinder::scanTeas(int tea, int field, int last, bool forward, Visit visit) const {
    const auto rowMatches = [this](int position) {
        return [this, position](int at) {
            return textMatches(_workbook->teaText(position, TeaField(at)));
        };
    };
    return scanTable(Table::Teas, rowsOf(Table::Teas, _workbook->teaCount()),
                     columnsOf(Table::Teas), tea, field, last, forward, rowMatches, visit);
}

std::optional<FoundCell> CellFinder::next(const std::optional<FoundCell> &from,
                                          bool forward) const {
    std::optional<FoundCell> found;
    if (isEmpty())
        return found;
    // Returning true ends the scan at the first match it meets.
    const auto take = [&found](const FoundCell &cell) {
        found = cell;
        return true;
    };
    const auto sizeOf = [this](Table table) {
        return table == Table::Teas ? _workbook->teaCount() : int(_workbook->rows().size());
    };
    // From a row and column of a table, through the row `last`.
    const auto scan = [&](Table table, int row, int column, int last) {
        return table == Table::Teas ? scanTeas(row, column, last, forward, take)
                                    : scanRows(row, column, last, forward, take);
    };
    // A whole table, from its start (or its end).
    const auto whole = [&](Table table) {
        const int columns = table == Table::Teas ? teaFieldCount : settingsFieldCount;
        return forward ? scan(table, 0, 0, sizeOf(table) - 1)
                       : scan(table, sizeOf(table) - 1, columns - 1, 0);
    };
    if (!from) {
        if (!whole(forward ? Table::Teas : Table::Settings))
            whole(forward ? Table::Settings : Table::Teas);
        return found;
    }
    // The rest of its table, the other table, then round to the cell's own row.
    const Table own = from->table;
    const int last = sizeOf(own) - 1;
    // From settings row 5, column 2, going forward: row 5 from column 3 to the table's end, then
    // all teas, then settings rows 0 to 5. The last leg takes in the starting cell, so a sole
    // match is found again from itself.
    if (scan(own, from->position, from->column + (forward ? 1 : -1), forward ? last : 0) ||
        whole(own == Table::Teas ? Table::Settings : Table::Teas))
        return found;
    const int columns = own == Table::Teas ? teaFieldCount : settingsFieldCount;
    scan(own, forward ? 0 : last, forward ? 0 : columns - 1, from->position);
    return found;
}

template <typename Visit> bool CellFinder::forEachMatchIn(Visit visit) const {
    if (isEmpty())
        return false;
    // A visitor that stops among the teas also skips the settings rows.
    return scanTeas(0, 0, _workbook->teaCount() - 1, true, visit) ||
           scanRows(0, 0, int(_workbook->rows().size()) - 1, true, visit);
}

qint64 CellFinder::count() const {
    qint64 found = 0;
    forEachMatchIn([&found](const FoundCell &) {
        ++found;
        return false;
    });
    return found;
}

qint64 CellFinder::ordinal(const FoundCell &cell) const {
    // Without this test a cell that does not match would never stop the walk, and the total count
    // would come back as its ordinal.
    if (!matches(cell))
        return 0;
    qint64 ordinal = 0;
    forEachMatchIn([&ordinal, &cell](const FoundCell &found) {
        ++ordinal;
        return found == cell;
    });
    return ordinal;
}

void CellFinder::forEachMatch(const std::function<void(const FoundCell &)> &visit) const {
    forEachMatchIn([&visit](const FoundCell &cell) {
        visit(cell);
        return false;
    });
}
