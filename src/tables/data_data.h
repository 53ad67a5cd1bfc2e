#pragma once

#include "model/settings_field.h"
#include "model/text_row.h"
#include "tables/cell_field.h"
#include "tables/lazy_list.h"
#include "tables/row_actions.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class BudgetGauge;
class CsvVm;
class CellEditor;
class QScrollArea;
class TeaNameVm;
class QScrollBar;
class TitleCell;
class TranslateVm;
struct CellMenuItem;
struct LocalizedText;
struct WorkbookChange;

// The settings grid: the file's title row and one row of eight editors per settings row, in a
// list as wide as the window inside a sideways scrolling area. Every change an editor reports is
// recorded as a pending edit; rows can be selected, inserted, duplicated, deleted, moved and
// filled down from the keys and the cells' menu.
class DataData : public QWidget, private LazyListRows {
    Q_OBJECT
public:
    DataData(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames,
             QWidget *parent = nullptr);

    // Hands what an editor reports to the workbook; the tea species also makes the tea-name
    // store notify. The import generation is the one the editor's row was built for.
    void onCellChanged(int rowIndex, SettingsField column, const QString &text,
                       quint64 importGeneration);

    // The width of a title cell for its shown text.
    static qreal _getWidth(const QString &shownTitle);

    QScrollBar *horizontalScrollController() const;

Q_SIGNALS:
    // A pasted block had texts for cells beyond the grid, left out.
    void pasteLeftOut(int texts);
    // Something to tell the user in the status line.
    void said(const LocalizedText &message);
    // The rows selected are others, or none are any more.
    void selectionChanged();
    // The rows shown are others: a filter came, went or followed its rows.
    void shownRowsChanged();
    // The cell's menu asked for the rows whose column holds this text.
    void filterRequested(SettingsField column, const QString &value);

public:
    QScrollBar *verticalScrollController() const;
    LazyList &list() const { return *_list; }
    QWidget &content() const { return *_content; }
    QList<TitleCell *> titleCells() const { return _titleCells; }
    // The editor of a row in view, slot 0 to 7.
    CellEditor *editor(int rowIndex, int slot) const;
    // The time budget of a row in view.
    BudgetGauge *budgetGauge(int rowIndex) const;
    // The row an editor of this grid shows now; -1 for one kept spare.
    int rowOf(const CellEditor &cellEditor) const;
    // A column's title as the grid says it in the language shown, on one line.
    QString columnName(SettingsField column) const;
    // The row and column of a widget of a cell of this grid.
    std::optional<std::pair<int, SettingsField>> cellOf(const QWidget *widget) const;
    // A row's name in the language shown, by its number in the file.
    QString rowName(int rowIndex) const;
    // The row and column of the editor being typed in, if it is one of this grid's.
    std::optional<std::pair<int, SettingsField>> focusedCell() const;
    // Brings the cell into view, sideways too, focuses its field and selects its text.
    void focusCell(int rowIndex, SettingsField column);
    // Brings the cell into view and leaves the keyboard where it is.
    void scrollToCell(int rowIndex, SettingsField column);
    // The same after an undo or redo changed the cell: it shows what the workbook holds.
    void revealCell(int rowIndex, SettingsField column);
    // Fills the cells from the one given to the right and down with a block of texts, tabs
    // between cells and line breaks between rows, as one step; what falls outside is left out.
    void pasteBlock(int rowIndex, SettingsField column, const QString &block);
    // How many times an editor was shown a cell's state, fresh or in place, since the grid was
    // made: what a change costs in widgets.
    int editorBindCount() const { return _editorBindCount; }
    // The rows selected, if any.
    std::optional<RowSelection> selection() const { return _selection; }
    void setSelection(const std::optional<RowSelection> &selection);
    // Does what a key or a menu item asks, from the cell given: with no rows selected, on its row.
    void perform(RowAction action, int rowIndex, SettingsField column);
    // How each cell stands to the text being found, by row and int(SettingsField); none when
    // nothing is being found.
    using CellMatcher = std::function<FoundMark(int rowIndex, int column)>;
    void setFindMatcher(CellMatcher matcher);
    // Shows only these rows, positions in order, or every row. Rows inserted while they are
    // shown are shown too; a row that stops matching stays until the filter is applied again.
    // The cell being typed in keeps the keyboard where its row is still shown.
    void setShownRows(std::optional<std::vector<int>> rows);
    const std::optional<std::vector<int>> &shownRows() const { return _shown; }
    bool isShown(int rowIndex) const;
    // The settings row a row of the list shows, and how many rows the file has, shown or not.
    int rowShownAt(int listRow) const { return _positionAt(listRow); }
    int fileRowCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createRow(QWidget *parent) override;
    void releaseRow(QWidget *row) override;
    // The list's row, which shows the settings row the filter puts there.
    void bindRow(QWidget *row, int listRow, bool fresh) override;

    void _onWorkbookChanged(const WorkbookChange &change);
    void _onRowsChanged(const WorkbookChange &change);
    void _onRowsChangedFiltered(const WorkbookChange &change,
                                const std::optional<std::pair<int, SettingsField>> &focused);
    // A row of the list and the position of the row it shows, -1 for a row not shown.
    int _positionAt(int listRow) const;
    int _listRowOf(int rowIndex) const;
    QList<CellMenuItem> _menuItems(int rowIndex, SettingsField column);
    // The rows an action works on: the selection, or the row given.
    void _markRows();
    void _onRowEntered(int rowIndex, Qt::FocusReason reason);
    void _showCell(CellEditor *editor, int rowIndex, bool fresh);
    // What a screen reader says of a field besides its name: its marks, and the budget for the
    // times.
    QString _cellDescription(const CellEditor &editor, int rowIndex,
                             const std::optional<QString> &error,
                             const std::optional<QString> &before, FoundMark found) const;
    // The budget changed: the other time fields of the row say it anew.
    void _describeBudgetTimes(int rowIndex, SettingsField edited);
    void _showBudget(BudgetGauge *gauge, int rowIndex);
    void _buildTitleRow();
    void _retitle();
    TitleCell *_buildTitle(const QString &shownTitle);
    QString _shownTitle(const QString &storedTitle) const;
    void _fitToWindow();

    CsvVm &_workbook;
    TranslateVm &_translate;
    TeaNameVm &_teaNames;
    QScrollArea *_sideways = nullptr;
    QWidget *_content = nullptr;
    LazyList *_list = nullptr;
    QWidget *_titleRow = nullptr;
    TextRow _builtTitles;
    QList<TitleCell *> _titleCells;
    int _editorBindCount = 0;
    QWidget *_watchedWindow = nullptr;
    std::optional<RowSelection> _selection;
    // The row a cell was last entered in.
    int _lastRow = -1;
    CellMatcher _findMatcher;
    // The rows a filter shows, in order; none while every row is.
    std::optional<std::vector<int>> _shown;
};
