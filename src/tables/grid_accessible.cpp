#include "tables/grid_accessible.h"

#include "tables/accessible_lookup.h"
#include "tables/data_data.h"
#include "tables/editors/cell_editor.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

// A column's number is the integer value of its SettingsField, and casts go both ways below.
constexpr int columns = settingsFieldCount;

// The rows that have widgets now, in order; a filter shows some rows only.
QList<int> rowsWithCells(const DataData &grid) {
    QList<int> rows = grid.list().liveRows();
    std::sort(rows.begin(), rows.end());
    for (int &row : rows)
        row = grid.rowShownAt(row);
    return rows;
}

// What the grid's parts that have no widget of their own share: they live in the grid's window,
// have no children, and go with the grid.
class WidgetlessGridPart : public QAccessibleInterface {
public:
    explicit WidgetlessGridPart(DataData *grid) : _grid(grid) {}

    bool isValid() const override { return _grid; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _grid ? _grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return accessibleOf(_grid); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    QPointer<DataData> _grid;
};

// The header of a grid row, named by the row's number in the file as the rest of the program
// counts it. It has no widget: the table makes one for a row when asked and keeps it.
class RowHeaderAccessible : public WidgetlessGridPart {
public:
    RowHeaderAccessible(DataData *grid, int row) : WidgetlessGridPart(grid), _row(row) {}

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && _grid ? _grid->rowName(_row) : QString();
    }
    // The row's first cell, where it has one in view.
    QRect rect() const override {
        QAccessibleInterface *first = _grid ? accessibleOf(_grid->editor(_row, 0)) : nullptr;
        return first ? first->rect() : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::RowHeader; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !_grid || !_grid->editor(_row, 0);
        state.readOnly = true;
        return state;
    }

private:
    int _row;
};

// A cell of a row that has no widgets now (out of view): a screen reader may ask the table for
// any cell, and Qt's bridge uses what cellAt() gives without a check, so every cell of a row the
// table counts has an interface. It knows its place and its column; its value is read from the
// widget once the row is in view.
class OffscreenCellAccessible : public WidgetlessGridPart, public QAccessibleTableCellInterface {
public:
    OffscreenCellAccessible(DataData *grid, int row, int column)
        : WidgetlessGridPart(grid), _row(row), _column(column) {}

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && _grid ? _grid->columnName(SettingsField(_column))
                                                  : QString();
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        state.offscreen = true;
        state.selectable = true;
        state.selected = isSelected();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface *>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        const auto selection = _grid ? _grid->selection() : std::nullopt;
        return selection && selection->contains(_row);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override { return _column; }
    int rowIndex() const override { return _row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return accessibleOf(_grid); }

private:
    int _row;
    int _column;
};

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(DataData *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override {
        for (const QAccessible::Id id : std::as_const(_rowHeaders))
            QAccessible::deleteAccessibleInterface(id);
        for (const QAccessible::Id id : std::as_const(_offscreenCells))
            QAccessible::deleteAccessibleInterface(id);
    }
    GridAccessible(const GridAccessible &) = delete;
    GridAccessible &operator=(const GridAccessible &) = delete;

    QAccessibleInterface *rowHeader(int row) const {
        if (row < 0 || row >= rowCount())
            return nullptr;
        auto found = _rowHeaders.constFind(row);
        if (found == _rowHeaders.constEnd()) {
            found = _rowHeaders.insert(row, QAccessible::registerAccessibleInterface(
                                                new RowHeaderAccessible(&grid(), row)));
        }
        return QAccessible::accessibleInterface(*found);
    }

    DataData &grid() const { return *static_cast<DataData *>(widget()); }

    // The caller casts the returned void pointer straight to the table interface. That base lies
    // at another address than the widget base, so the static_cast has to adjust the pointer first.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return int(grid().list().liveRowCount()) * columns; }
    // Here the index counts only rows with widgets. With rows 7, 8 and 9 live and eight columns,
    // child 10 is at position 10 / 8 = 1, which is row 8, and column 10 % 8 = 2.
    QAccessibleInterface *child(int index) const override {
        const QList<int> rows = rowsWithCells(grid());
        if (index < 0 || index / columns >= rows.size())
            return nullptr;
        return cellAt(rows.at(index / columns), index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const QAccessibleTableCellInterface *cell =
            child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
        // Comparing pointers works because Qt keeps one interface per object, so the grid's is the
        // same at each query.
        if (!cell || cell->table() != this)
            return -1;
        const qsizetype row = rowsWithCells(grid()).indexOf(cell->rowIndex());
        return row < 0 ? -1 : int(row) * columns + cell->columnIndex();
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override {
        if (column < 0 || column >= columns || row < 0 || row >= rowCount())
            return nullptr;
        if (QAccessibleInterface *cell = accessibleOf(grid().editor(row, column)))
            return cell;
        const qint64 key = qint64(row) * columns + column;
        auto found = _offscreenCells.constFind(key);
        if (found == _offscreenCells.constEnd()) {
            found =
                _offscreenCells.insert(key, QAccessible::registerAccessibleInterface(
                                                new OffscreenCellAccessible(&grid(), row, column)));
        }
        return QAccessible::accessibleInterface(*found);
    }
    int columnCount() const override { return columns; }
    // Rows are told as the file counts them, whether a filter shows them or not.
    int rowCount() const override { return grid().fileRowCount(); }
    QString columnDescription(int column) const override {
        return column >= 0 && column < columns ? grid().columnName(SettingsField(column))
                                               : QString();
    }
    QString rowDescription(int row) const override {
        return row >= 0 && row < rowCount() ? grid().rowName(row) : QString();
    }

    // Whole rows are selected, never columns or single cells; the keys select them.
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (const auto selection = grid().selection()) {
            for (int row = selection->top(); row < selection->top() + selection->count(); ++row)
                rows << row;
        }
        return rows;
    }
    int selectedRowCount() const override {
        const auto selection = grid().selection();
        return selection ? selection->count() : 0;
    }
    bool isRowSelected(int row) const override {
        const auto selection = grid().selection();
        return selection && selection->contains(row);
    }
    int selectedCellCount() const override { return selectedRowCount() * columns; }
    // A selection can reach beyond the rows that have widgets; the cells come from the live ones.
    QList<QAccessibleInterface *> selectedCells() const override {
        QList<QAccessibleInterface *> cells;
        for (int row : rowsWithCells(grid())) {
            for (int column = 0; isRowSelected(row) && column < columns; ++column)
                cells << cellAt(row, column);
        }
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    bool isColumnSelected(int) const override { return false; }
    // False tells the caller that the selection was not changed from this side.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing is cached here, so a changed model leaves nothing to update.
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    // Each row's header, made when first asked for; the number in its name follows the row.
    mutable QHash<int, QAccessible::Id> _rowHeaders;
    // The cells asked for while their row had no widgets, by row and column.
    mutable QHash<qint64, QAccessible::Id> _offscreenCells;
};

// The header of a cell's row, as a cell of either kind tells it.
QList<QAccessibleInterface *> rowHeadersOf(QAccessibleInterface *table, int row) {
    auto *grid = static_cast<GridAccessible *>(table);
    QAccessibleInterface *header = grid ? grid->rowHeader(row) : nullptr;
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

QList<QAccessibleInterface *> OffscreenCellAccessible::rowHeaderCells() const {
    return rowHeadersOf(table(), _row);
}

class GridCellAccessible : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(CellEditor *editor, DataData *grid)
        : QAccessibleWidget(editor, QAccessible::Cell), _grid(grid) {}

    const CellEditor &editor() const { return *static_cast<CellEditor *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The table holds its cells itself, not the row widgets between.
    QAccessibleInterface *parent() const override { return table(); }
    QString text(QAccessible::Text kind) const override {
        // The column's name serves as the cell's name; other kinds of text come from the widget.
        if (kind == QAccessible::Name)
            return _grid->columnName(editor().column());
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = isSelected();
        return state;
    }

    bool isSelected() const override {
        const auto selection = _grid->selection();
        return selection && selection->contains(rowIndex());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override {
        return rowHeadersOf(table(), rowIndex());
    }
    int columnIndex() const override { return int(editor().column()); }
    int rowIndex() const override { return _grid->rowOf(editor()); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return accessibleOf(_grid); }

private:
    DataData *_grid;
};

// Asked with the name of each class of an object in turn, from its own up.
QAccessibleInterface *gridFactory(const QString &className, QObject *object) {
    if (className == QLatin1String(DataData::staticMetaObject.className()))
        return new GridAccessible(static_cast<DataData *>(object));
    // An editor such as BuildWaterTemp arrives here under its base's name, after its own name got
    // null below. This one test therefore covers the subclasses too.
    if (className == QLatin1String(CellEditor::staticMetaObject.className())) {
        // Editors elsewhere are no cells of this table.
        if (auto *grid = ancestorOf<DataData>(object))
            return new GridCellAccessible(static_cast<CellEditor *>(object), grid);
    }
    // Null lets Qt go on to other factories and to the base class's name.
    return nullptr;
}

} // namespace

void installGridAccessibility() {
    // The factory serves all grids, so the later ones find it installed.
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(gridFactory);
    installed = true;
}
