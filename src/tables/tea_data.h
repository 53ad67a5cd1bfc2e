#pragma once

#include "model/settings_field.h"
#include "tables/cell_field.h"
#include "tables/lazy_list.h"
#include "tables/row_actions.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class CsvVm;
struct CellMenuItem;
struct LocalizedText;
struct WorkbookChange;
class TeaNameVm;
class TitleCell;
class TranslateVm;

// An editable tea cell. It commits when the user leaves it or presses Enter; typing alone
// records nothing. A window that only stops being active leaves the cell where it is: whoever
// reads the edits then commits it first.
class TeaCell : public CellField {
    Q_OBJECT
public:
    explicit TeaCell(QWidget *parent = nullptr);

    // The cell starts anew at a place with what its tea holds and its error.
    void remake(const QString &text, const std::optional<QString> &error);
    // The tea changed in the workbook. A cell being typed in keeps its text.
    void showRecorded(const QString &text, const std::optional<QString> &error);
    std::optional<QString> errorText() const { return _errorText; }

    // Hands the text on as a commit.
    void commit();

Q_SIGNALS:
    void committed(const QString &text);

protected:
    void paintDecorations(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _setErrorText(const std::optional<QString> &errorText);
    void _layOutError();

    std::optional<QString> _errorText;
    // Where the error text goes: the height it takes at the bottom of the box, and its font.
    int _errorHeight = 0;
    QFont _errorFont;
};

// The tea table: index and name of every tea under a title row. Its rows are built anew when a
// file is imported.
class TeaData : public QWidget, private LazyListRows {
    Q_OBJECT
public:
    TeaData(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames,
            QWidget *parent = nullptr);

    // Records the committed text of a tea cell; a name that changed also reaches the tea-name
    // store at once. The import generation is the one the cell's row was built for.
    void onCellChanged(int position, TeaField key, const QString &text, quint64 importGeneration);
    // Commits the cell being typed in, if it is one of this table's.
    void commitFocusedCell();
    // The tea whose cell is being typed in, if it is one of this table's.
    std::optional<int> focusedTea() const;
    std::optional<std::pair<int, TeaField>> focusedCell() const;
    // Brings the tea into view, focuses the cell and selects its text.
    void focusCell(int position, TeaField field);
    // The same after an undo or redo changed the cell: it shows what the workbook holds.
    void revealCell(int position, TeaField field);
    // Brings the tea into view and leaves the keyboard where it is.
    void scrollToTea(int position);
    // Fills the cells from the one given to the right and down with a block of texts, tabs
    // between cells and line breaks between rows, as one step; what falls outside is left out.
    void pasteBlock(int position, TeaField field, const QString &block);

    LazyList &list() const { return *_list; }
    // The cell of a tea row in view: column 0 is the index, 1 the name.
    TeaCell *cell(int position, int column) const;
    // The tea and column a cell of this table shows now; the tea is -1 for a cell kept spare.
    std::pair<int, int> placeOf(const TeaCell &teaCell) const;
    // The title over a column, 0 the index and 1 the name.
    TitleCell *columnTitle(int column) const { return column == 0 ? _indexTitle : _nameTitle; }

    // The teas selected, if any.
    std::optional<RowSelection> selection() const { return _selection; }
    void setSelection(const std::optional<RowSelection> &selection);
    // Does what a key or a menu item asks, from the cell given: with no teas selected, on its tea.
    void perform(RowAction action, int position, TeaField field);
    // How each cell stands to the text being found, by tea and int(TeaField); none when nothing is
    // being found.
    using CellMatcher = std::function<FoundMark(int position, int column)>;
    void setFindMatcher(CellMatcher matcher);

Q_SIGNALS:
    // A pasted block had texts for cells beyond the table, left out.
    void pasteLeftOut(int texts);
    // Something to tell the user in the status line.
    void said(const LocalizedText &message);
    // The rows selected are others, or none are any more.
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createRow(QWidget *parent) override;
    void releaseRow(QWidget *row) override;
    void bindRow(QWidget *row, int position, bool fresh) override;

    void _onWorkbookChanged(const WorkbookChange &change);
    void _onTeasChanged(const WorkbookChange &change);
    QList<CellMenuItem> _menuItems(int position, TeaField field);
    void _markTeas();
    void _onTeaEntered(int position, Qt::FocusReason reason);
    void _relabel();
    TitleCell *_buildIndexTitle(const QString &label);
    TitleCell *_buildNameTitle(const QString &label);
    void _showCell(TeaCell *cell, int position, TeaField field, bool fresh);
    // Escape: the cell goes back to what it held when it was entered.
    void _takeBackTyping(TeaCell &cell);

    CsvVm &_workbook;
    TranslateVm &_translate;
    TeaNameVm &_teaNames;
    LazyList *_list = nullptr;
    std::optional<RowSelection> _selection;
    int _lastTea = -1;
    CellMatcher _findMatcher;
    QWidget *_titleRow = nullptr;
    TitleCell *_indexTitle = nullptr;
    TitleCell *_nameTitle = nullptr;
};
