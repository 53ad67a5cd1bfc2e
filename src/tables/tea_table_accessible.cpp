/*
 * Presents the tea table to assistive technology as a flat table of two columns, leaving out the
 * list and the row widgets in between. A factory chooses by class name between an interface for
 * the table, one for a cell and one for a column title. Places are asked of TeaData at each call,
 * so a reused row widget reports the tea it shows now. Row numbers are positions among all teas,
 * while child numbers run only over the rows that have widgets, sorted by position.
 */
#include "tables/tea_table_accessible.h"

#include "tables/accessible_lookup.h"
#include "tables/field_accessible.h"
#include "tables/tea_data.h"
#include "tables/title_cell.h"

#include <algorithm>

namespace {

constexpr int columns = 2;

class TeaTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TeaTableAccessible(TeaData *table) : QAccessibleWidget(table, QAccessible::Table) {}

    TeaData &table() const { return *static_cast<TeaData *>(widget()); }

    // The result is an untyped pointer, so the cast to the table base has to happen here: with two
    // bases, the address of that part differs from that of the object.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The teas' cells; the list and its rows between are left out, and the column titles are
    // reached as the cells' headers.
    int childCount() const override { return int(table().list().liveRowCount()) * columns; }
    // Children run row by row: with teas 7, 8 and 9 in view, child 3 is in row 3 / 2 = 1, tea 8,
    // and column 3 % 2 = 1, the name.
    QAccessibleInterface *child(int index) const override {
        const QList<int> teas = teasWithCells();
        if (index < 0 || index / columns >= teas.size())
            return nullptr;
        return cellAt(teas.at(index / columns), index % columns);
    }
    // The reverse of child, and it must use the same order: tea 8, column 1 gives 1 * 2 + 1 = 3. A
    // cell of another table, or one whose row is spare, gives -1.
    int indexOfChild(const QAccessibleInterface *child) const override {
        const QAccessibleTableCellInterface *cell =
            child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
        if (!cell || cell->table() != this)
            return -1;
        const qsizetype tea = teasWithCells().indexOf(cell->rowIndex());
        return tea < 0 ? -1 : int(tea) * columns + cell->columnIndex();
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Takes a tea's position and not its place among the rows in view. A tea that is scrolled out
    // has no cell widget to describe, although rowCount includes it.
    QAccessibleInterface *cellAt(int row, int column) const override {
        if (column < 0 || column >= columns)
            return nullptr;
        return accessibleOf(table().cell(row, column));
    }
    int columnCount() const override { return columns; }
    int rowCount() const override { return table().list().rowCount(); }
    QString columnDescription(int column) const override {
        TitleCell *title = column >= 0 && column < columns ? table().columnTitle(column) : nullptr;
        return title ? title->text() : QString();
    }
    QString rowDescription(int) const override { return {}; }

    // Lists the whole selection, teas out of view included.
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (const auto selection = table().selection()) {
            for (int row = selection->top(); row < selection->top() + selection->count(); ++row)
                rows << row;
        }
        return rows;
    }
    int selectedRowCount() const override {
        const auto selection = table().selection();
        return selection ? selection->count() : 0;
    }
    bool isRowSelected(int row) const override {
        const auto selection = table().selection();
        return selection && selection->contains(row);
    }
    int selectedCellCount() const override { return selectedRowCount() * columns; }
    // Holds only cells that have widgets, so it can be shorter than selectedCellCount: ten
    // selected teas with four in view count 20 cells and list 8.
    QList<QAccessibleInterface *> selectedCells() const override {
        QList<QAccessibleInterface *> cells;
        for (int row : teasWithCells()) {
            for (int column = 0; isRowSelected(row) && column < columns; ++column)
                cells << cellAt(row, column);
        }
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    bool isColumnSelected(int) const override { return false; }
    // Selection can be read here but not changed; false tells the caller that nothing was done.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    // Sorted because child and indexOfChild must agree on one order, and that order should follow
    // the teas on screen.
    QList<int> teasWithCells() const {
        QList<int> teas = table().list().liveRows();
        std::sort(teas.begin(), teas.end());
        return teas;
    }
};

// A column's title, read as its header.
class ColumnTitleAccessible : public QAccessibleWidget {
public:
    explicit ColumnTitleAccessible(TitleCell *title)
        : QAccessibleWidget(title, QAccessible::ColumnHeader) {}

    // The name is the title's current text, so it follows a change of language without being set
    // again.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<TitleCell *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
    // Climbs past the widgets holding the title to the table, so that the title's parent is the
    // table its cells belong to.
    QAccessibleInterface *parent() const override {
        for (QObject *at = object()->parent(); at; at = at->parent()) {
            if (qobject_cast<TeaData *>(at))
                return accessibleOf(at);
        }
        return QAccessibleWidget::parent();
    }
};

class TeaCellAccessible : public FieldAccessible, public QAccessibleTableCellInterface {
public:
    // The table is found once, by the factory, and kept for the questions about place and
    // selection.
    TeaCellAccessible(TeaCell *cell, TeaData *table) : FieldAccessible(cell), _table(table) {}

    const TeaCell &cell() const { return *static_cast<TeaCell *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return FieldAccessible::interface_cast(type);
    }
    // The table holds its cells itself, not the rows between.
    QAccessibleInterface *parent() const override { return table(); }
    // Adds the selection to the field's own state, which keeps whatever FieldAccessible reports.
    QAccessible::State state() const override {
        QAccessible::State state = FieldAccessible::state();
        state.selectable = true;
        state.selected = isSelected();
        return state;
    }

    bool isSelected() const override {
        const auto selection = _table->selection();
        return selection && selection->contains(rowIndex());
    }
    // An empty list, and not a list with a null in it, when the title has no interface.
    QList<QAccessibleInterface *> columnHeaderCells() const override {
        QAccessibleInterface *title = accessibleOf(_table->columnTitle(columnIndex()));
        return title ? QList<QAccessibleInterface *>{title} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return _table->placeOf(cell()).second; }
    int rowIndex() const override { return _table->placeOf(cell()).first; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return accessibleOf(_table); }

private:
    TeaData *_table;
};

// Asked with the name of each class of an object in turn, from its own up.
QAccessibleInterface *teaTableFactory(const QString &className, QObject *object) {
    // Null means this class is not handled here, and the question goes on to the next class up.
    // Cells and titles outside a tea table also end that way, as their interfaces need the table.
    // An interface returned is owned by Qt from then on.
    if (className == QLatin1String(TeaData::staticMetaObject.className()))
        return new TeaTableAccessible(static_cast<TeaData *>(object));
    if (className == QLatin1String(TeaCell::staticMetaObject.className())) {
        if (auto *table = ancestorOf<TeaData>(object))
            return new TeaCellAccessible(static_cast<TeaCell *>(object), table);
    }
    if (className == QLatin1String(TitleCell::staticMetaObject.className()) &&
        ancestorOf<TeaData>(object))
        return new ColumnTitleAccessible(static_cast<TitleCell *>(object));
    return nullptr;
}

} // namespace

void installTeaTableAccessibility() {
    // Each TeaData built calls this, but the factory is to be registered once per process; the
    // flag outlives the individual tables.
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(teaTableFactory);
    installed = true;
}
