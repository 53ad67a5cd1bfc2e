#include "tables/data_data.h"
#include "tables/table_rows.h"

#include "format/row_clipboard.h"
#include "model/data_model.h"
#include "tables/budget_gauge.h"
#include "tables/cell_field.h"
#include "tables/cell_menu.h"
#include "tables/editors/brewing_editors.h"
#include "tables/grid_accessible.h"
#include "tables/title_cell.h"
#include "tables/upright_words.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// The soaking time and the four times it holds: the fields of a row's time budget.
constexpr std::array<SettingsField, 5> budgetTimes = {
    SettingsField::SoakingTime, SettingsField::RestTime1, SettingsField::StirringTime1,
    SettingsField::RestTime2, SettingsField::StirringTime2};

bool isBudgetTime(SettingsField field) {
    return std::find(budgetTimes.cbegin(), budgetTimes.cend(), field) != budgetTimes.cend();
}

constexpr int titleHeight = 60;
// "煮茶設定" heads a settings file's first, empty column; it is no field of a row.
constexpr qreal sheetTitleWidth = 80;

// A settings row's editors, left to right in field order, and the row they show.
class DataRow : public QWidget {
public:
    explicit DataRow(QWidget *parent) : QWidget(parent) {
        int x = 0;
        for (const SettingsFieldInfo &info : settingsFields()) {
            CellEditor *editor = makeCellEditor(info.field, this);
            // The slot's width wins over the 150 the editor asks for; slots align to the top.
            editor->setGeometry(x, 0, info.width, CellEditor::editorHeight);
            x += info.width;
            editors[size_t(info.field)] = editor;
        }
        // The budget after the marks.
        gauge = new BudgetGauge(this);
        gauge->move(x + marksWidth + gaugeInset, gaugeTop);
    }

    // What a window of the size it opens at shows beside the slots: its pane, four fifths of
    // 1024, less the slots' 780. The marks' bars and words fit in it.
    static constexpr int marksWidth = 38;
    static constexpr int barWidth = 4;
    static constexpr int gaugeInset = 12;
    static constexpr int gaugeTop = 6;
    int rowIndex = -1;
    BudgetGauge *gauge = nullptr;
    // The workbook's import generation at the last bind. An edit or paste carrying an older one is
    // dropped, since the row number may mean another row in the new file.
    quint64 importGeneration = 0;
    std::array<CellEditor *, DataModel::fieldCount> editors{};
    // Shown beside the slots, never over them: a bar and words, not a colour alone, in a window
    // of the size it opens at.
    QString selectedMark;
    // Both marks serve as flag and text at once: empty means the row is not marked.
    QString newMark;

protected:
    void paintEvent(QPaintEvent *) override {
        if (selectedMark.isEmpty() && newMark.isEmpty())
            return;
        QPainter painter(this);
        const QColor highlight = palette().color(QPalette::Highlight);
        const int slotsEnd = editors.back()->geometry().right() + 1;
        // Each mark's words in a column of their own after the two bars, top to bottom.
        const int wordsLeft = slotsEnd + 2 * barWidth + 1;
        const int columnWidth = (slotsEnd + marksWidth - wordsLeft - 1) / 2;
        painter.setPen(palette().color(QPalette::WindowText));
        if (!selectedMark.isEmpty()) {
            QColor tint = highlight;
            tint.setAlpha(60);
            painter.fillRect(rect(), tint);
            painter.fillRect(QRect(slotsEnd, 0, barWidth, height()), highlight);
            drawUpright(painter, QRect(wordsLeft, 2, columnWidth, height() - 4), selectedMark);
        }
        if (!newMark.isEmpty()) {
            // A new row's bar is hatched, a selected one's solid.
            painter.fillRect(QRect(slotsEnd + barWidth, 0, barWidth, height()),
                             QBrush(highlight, Qt::BDiagPattern));
            drawUpright(painter, QRect(wordsLeft + columnWidth + 1, 2, columnWidth, height() - 4),
                        newMark);
        }
    }
};

// The rows of a clipboard's text/csv, else of its tab-separated text.
QList<QStringList> clipboardRows() {
    // The clipboard can have no mime data at all, hence the null test. CSV is preferred, as
    // CopyRows puts both forms there.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasFormat(QStringLiteral("text/csv")))
        return rowsFromCsv(data->data(QStringLiteral("text/csv")));
    const QString text = QGuiApplication::clipboard()->text();
    return text.isEmpty() ? QList<QStringList>() : CellField::blockCells(text);
}

} // namespace

DataData::DataData(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames, QWidget *parent)
    : QWidget(parent), _workbook(workbook), _translate(translate), _teaNames(teaNames) {
    installGridAccessibility();
    setObjectName(QStringLiteral("settingsPane"));
    setAccessibleName(TranslateExtension::settingsTableName().in(_translate.language()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    _sideways = new QScrollArea(this);
    _sideways->setObjectName(QStringLiteral("settingsSideways"));
    // No stop of Tab: the cells take the keyboard, and the area shows the one that has it.
    _sideways->setFocusPolicy(Qt::NoFocus);
    _sideways->setFrameShape(QFrame::NoFrame);
    _sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _sideways->setWidgetResizable(false);
    layout->addWidget(_sideways);

    _content = new QWidget();
    auto *contentLayout = new QVBoxLayout(_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    _list = new LazyList(*this, _content);
    _list->setObjectName(QStringLiteral("settingsList"));
    contentLayout->addWidget(_list);
    _sideways->setWidget(_content);
    _sideways->viewport()->installEventFilter(this);

    _titleRow = new QWidget(this);
    _titleRow->setObjectName(QStringLiteral("settingsTitleRow"));
    _list->setHeader(_titleRow);

    connect(&_workbook, &CsvVm::changed, this, &DataData::_onWorkbookChanged);
    connect(&_translate, &TranslateVm::changed, this, &DataData::_retitle);
    // Built after an import, it shows the workbook as a reload would.
    _onWorkbookChanged(WorkbookChange{});
}

QScrollBar *DataData::horizontalScrollController() const {
    return _sideways->horizontalScrollBar();
}
QScrollBar *DataData::verticalScrollController() const {
    return _list->verticalScrollBar();
}

// Being static, it does not know the language shown, so it tries the stored Chinese title and its
// English form. A text that matches neither gets 120.
qreal DataData::_getWidth(const QString &shownTitle) {
    const QHash<QString, QString> &english = TranslateExtension(TranslateEnum::en).zhToEn();
    const QString sheetTitle = QString::fromUtf8("煮茶設定");
    if (shownTitle == sheetTitle || shownTitle == english.value(sheetTitle))
        return sheetTitleWidth;
    for (const SettingsFieldInfo &info : settingsFields()) {
        if (shownTitle == info.title || shownTitle == english.value(info.title))
            return info.width;
    }
    return 120;
}

QString DataData::_shownTitle(const QString &storedTitle) const {
    // The title is its own fallback: one without a translation is shown as stored.
    return _translate.labels().zhToEn().value(storedTitle, storedTitle);
}

TitleCell *DataData::_buildTitle(const QString &shownTitle) {
    return new TitleCell(shownTitle, QSize(int(_getWidth(shownTitle)), titleHeight), _titleRow);
}

void DataData::_buildTitleRow() {
    // Deletes the cells at once, so the list is cleared straight after and keeps no dangling
    // pointers.
    qDeleteAll(_titleCells);
    _titleCells.clear();
    int x = 0;
    for (const QString &entry : _builtTitles) {
        // An empty entry takes no space at all.
        if (entry.isEmpty())
            continue;
        TitleCell *cell = _buildTitle(_shownTitle(entry));
        cell->move(x, 0);
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
        x += cell->width();
        _titleCells.append(cell);
    }
    // With no titles x is 0; the row keeps a width of one pixel and is hidden by the next line.
    _titleRow->setFixedSize(qMax(x, 1), titleHeight);
    _titleRow->setVisible(!_titleCells.isEmpty());
}

void DataData::_retitle() {
    // The titles change with the language; the rows keep what they show and only take the
    // names a screen reader gives their fields.
    setAccessibleName(TranslateExtension::settingsTableName().in(_translate.language()));
    _list->rebuild();
    int x = 0;
    // Counts cells, not entries, because _buildTitleRow made none for an empty entry. For the
    // titles "A", "", "B" it is 0 at "A" and 1 at "B". This holds as long as both loops skip alike
    // and _builtTitles changes only together with the cells.
    qsizetype next = 0;
    for (const QString &entry : _builtTitles) {
        if (entry.isEmpty())
            continue;
        TitleCell *cell = _titleCells.at(next++);
        const QString shown = _shownTitle(entry);
        cell->setText(shown);
        cell->setFixedWidth(int(_getWidth(shown)));
        cell->move(x, 0);
        x += cell->width();
    }
    _titleRow->setFixedSize(qMax(x, 1), titleHeight);
}

void DataData::_onWorkbookChanged(const WorkbookChange &change) {
    switch (change.kind) {
    case WorkbookChange::Kind::Reloaded:
        // A new file: the titles may differ, and every editor starts from it.
        if (_workbook.titleRow() != _builtTitles) {
            _builtTitles = _workbook.titleRow();
            _buildTitleRow();
        }
        _selection.reset();
        // Another file, or the rows in another order: every row is shown again.
        if (_shown) {
            _shown.reset();
            Q_EMIT shownRowsChanged();
        }
        _list->setRowCount(int(_workbook.rows().size()));
        _list->rebuildFresh();
        break;
    case WorkbookChange::Kind::Edited:
        // Only the editors of the cells that changed, and only those in view.
        // An undo or redo also puts its text into the field being typed in.
        for (const SettingsCellRef &cell : change.settingsCells) {
            // The soaking time and the four times make the budget, which their fields say too:
            // the gauge first, and the other times' fields where it changed.
            BudgetGauge *gauge = isBudgetTime(cell.field) ? budgetGauge(cell.row) : nullptr;
            const QString budgetBefore = gauge ? gauge->description() : QString();
            if (gauge)
                _showBudget(gauge, cell.row);
            if (CellEditor *shown = editor(cell.row, int(cell.field)))
                _showCell(shown, cell.row, change.reveal);
            if (gauge && gauge->description() != budgetBefore)
                _describeBudgetTimes(cell.row, cell.field);
        }
        if (change.reveal && !change.settingsCells.isEmpty())
            revealCell(change.settingsCells.first().row, change.settingsCells.first().field);
        break;
    case WorkbookChange::Kind::RowsInserted:
    case WorkbookChange::Kind::RowsRemoved:
    case WorkbookChange::Kind::RowsMoved:
        _onRowsChanged(change);
        break;
    case WorkbookChange::Kind::Saved:
        // The file written is what the marks now tell of.
        for (int row : _list->liveRows())
            bindRow(_list->rowWidget(row), row, false);
        break;
    default:
        break;
    }
}

void DataData::_onRowsChanged(const WorkbookChange &change) {
    const auto focused = focusedCell();
    const SettingsField column = focused ? focused->second : SettingsField::WaterTemp;
    if (_shown) {
        _onRowsChangedFiltered(change, focused);
        return;
    }
    // The widgets in view go with their rows; nothing else is built.
    int focusRow = followRowsChange(*_list, _selection, change, int(_workbook.rows().size()));
    // A row moved while typed in keeps the keyboard at its new place.
    if (change.kind == WorkbookChange::Kind::RowsMoved && focused &&
        focused->first >= change.position && focused->first < change.position + change.count)
        focusRow = focused->first - change.position + change.destination;
    _markRows();
    // The row being typed in, or where the change happened, keeps the keyboard.
    if (focusRow >= 0 && (focused || change.reveal || !focusedCell()))
        focusCell(focusRow, column);
}

void DataData::_onRowsChangedFiltered(const WorkbookChange &change,
                                      const std::optional<std::pair<int, SettingsField>> &focused) {
    // The rows shown follow their rows; rows that come in are shown, since the user just made
    // them; rows that go are no longer shown.
    std::vector<int> &shown = *_shown;
    const int at = change.position;
    const int count = change.count;
    int focusRow = at;
    switch (change.kind) {
    case WorkbookChange::Kind::RowsInserted: {
        auto from = std::lower_bound(shown.begin(), shown.end(), at);
        for (auto later = from; later != shown.end(); ++later)
            *later += count;
        std::vector<int> added(static_cast<size_t>(count));
        std::iota(added.begin(), added.end(), at);
        shown.insert(from, added.cbegin(), added.cend());
        break;
    }
    case WorkbookChange::Kind::RowsRemoved: {
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [&](int row) { return row >= at && row < at + count; }),
                    shown.end());
        for (int &row : shown) {
            if (row >= at + count)
                row -= count;
        }
        // The keyboard goes to the next row shown, or the one before where none follows.
        const auto next = std::lower_bound(shown.cbegin(), shown.cend(), at);
        focusRow = next != shown.cend() ? *next : shown.empty() ? -1 : shown.back();
        break;
    }
    default: {
        // Rows from `at` moved to stand from the destination on, counted without them.
        const auto moved = [&](int row) {
            if (row >= at && row < at + count)
                return row - at + change.destination;
            const int without = row >= at + count ? row - count : row;
            return without >= change.destination ? without + count : without;
        };
        for (int &row : shown)
            row = moved(row);
        std::sort(shown.begin(), shown.end());
        focusRow = focused ? moved(focused->first) : change.destination;
        break;
    }
    }
    _selection.reset();
    _list->setRowCount(int(shown.size()));
    _list->rebuild();
    Q_EMIT shownRowsChanged();
    if (focusRow >= 0 && isShown(focusRow) && (focused || change.reveal || !focusedCell()))
        focusCell(focusRow, focused ? focused->second : SettingsField::WaterTemp);
}

void DataData::setShownRows(std::optional<std::vector<int>> rows) {
    const auto focused = focusedCell();
    _shown = std::move(rows);
    _selection.reset();
    _list->setRowCount(_shown ? int(_shown->size()) : int(_workbook.rows().size()));
    _list->rebuildFresh();
    Q_EMIT shownRowsChanged();
    // The cell being typed in keeps the keyboard where it is still shown.
    if (focused && isShown(focused->first))
        focusCell(focused->first, focused->second);
}

int DataData::fileRowCount() const {
    return int(_workbook.rows().size());
}

bool DataData::isShown(int rowIndex) const {
    if (rowIndex < 0 || rowIndex >= _workbook.rows().size())
        return false;
    return !_shown || std::binary_search(_shown->cbegin(), _shown->cend(), rowIndex);
}

int DataData::_positionAt(int listRow) const {
    return _shown ? (*_shown)[size_t(listRow)] : listRow;
}

int DataData::_listRowOf(int rowIndex) const {
    if (!_shown)
        return rowIndex;
    const auto at = std::lower_bound(_shown->cbegin(), _shown->cend(), rowIndex);
    return at != _shown->cend() && *at == rowIndex ? int(at - _shown->cbegin()) : -1;
}

void DataData::_onRowEntered(int rowIndex, Qt::FocusReason reason) {
    // Inside a filter a range would take in rows not shown: Shift and a click select nothing.
    const auto selection =
        selectionOnEntering(_selection, rowIndex, _lastRow, int(_workbook.rows().size()),
                            !_shown && reason == Qt::MouseFocusReason &&
                                (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
    if (selection != _selection)
        setSelection(selection);
    _lastRow = rowIndex;
}

void DataData::setFindMatcher(CellMatcher matcher) {
    _findMatcher = std::move(matcher);
    for (int row : _list->liveRows()) {
        for (CellEditor *cellEditor : static_cast<DataRow *>(_list->rowWidget(row))->editors)
            _showCell(cellEditor, _positionAt(row), false);
    }
}

void DataData::setSelection(const std::optional<RowSelection> &selection) {
    const bool other = selection != _selection;
    _selection = selection;
    _markRows();
    if (other)
        Q_EMIT selectionChanged();
}

void DataData::_markRows() {
    // Only the rows in view have widgets.
    for (int row : _list->liveRows()) {
        auto *shown = static_cast<DataRow *>(_list->rowWidget(row));
        const QString mark = _selection && _selection->contains(shown->rowIndex)
                                 ? TranslateExtension::selectedRow().in(_translate.language())
                                 : QString();
        if (mark == shown->selectedMark)
            continue;
        shown->selectedMark = mark;
        for (CellEditor *cellEditor : shown->editors)
            _showCell(cellEditor, shown->rowIndex, false);
        shown->update();
    }
}

void DataData::perform(RowAction action, int rowIndex, SettingsField column) {
    // Inside a filter a selection is one row: a range would take in rows not shown.
    if (_shown && (action == RowAction::ExtendUp || action == RowAction::ExtendDown ||
                   action == RowAction::ExtendPageUp || action == RowAction::ExtendPageDown))
        return;
    if (const auto selected =
            selectionAfterKey(*_list, action, _selection, rowIndex, int(_workbook.rows().size()))) {
        setSelection(selected);
        if (action != RowAction::SelectRow)
            focusCell(selected->end, column);
        return;
    }
    const auto [first, count] = rowsActedOn(_selection, rowIndex);
    switch (action) {
    case RowAction::SelectRow:
    case RowAction::ExtendUp:
    case RowAction::ExtendDown:
    case RowAction::ExtendPageUp:
    case RowAction::ExtendPageDown:
        break;
    case RowAction::InsertAbove:
        _workbook.insertRow(first);
        break;
    case RowAction::Delete:
        _workbook.removeRows(first, count);
        break;
    case RowAction::DuplicateBelow:
    case RowAction::DuplicateAbove:
        _workbook.duplicateRows(first, count, action == RowAction::DuplicateAbove);
        break;
    case RowAction::MoveUp:
        _workbook.moveRows(first, count, -1);
        break;
    case RowAction::MoveDown:
        _workbook.moveRows(first, count, 1);
        break;
    case RowAction::FillDown:
        _workbook.fillDown(first, count, column);
        break;
    case RowAction::CopyRows:
    case RowAction::CutRows: {
        QList<QStringList> rows;
        for (int row = first; row < first + count; ++row) {
            QStringList cells;
            for (int field = 0; field < settingsFieldCount; ++field)
                cells << _workbook.settingsText(row, SettingsField(field));
            rows << cells;
        }
        auto *data = new QMimeData();
        data->setText(rowsAsTabText(rows));
        data->setData(QStringLiteral("text/csv"), rowsAsCsv(rows));
        QGuiApplication::clipboard()->setMimeData(data);
        if (action == RowAction::CutRows)
            _workbook.removeRows(first, count);
        else
            Q_EMIT said(TranslateExtension::rowsCopied(count));
        break;
    }
    case RowAction::InsertCopiedAbove:
        _workbook.insertRowTexts(first, clipboardRows());
        break;
    }
}

QList<CellMenuItem> DataData::_menuItems(int rowIndex, SettingsField column) {
    const auto [first, count] = rowsActedOn(_selection, rowIndex);
    const int rowCount = int(_workbook.rows().size());
    // Sorting takes the rows selected, as a spreadsheet does, and every row where none are.
    const bool inSelection = count > 1;
    const auto sort = [this, column, inSelection, first = first, count = count,
                       rowCount](bool descending) {
        return CellMenuItem{
            descending ? TranslateExtension::sortDescending() : TranslateExtension::sortAscending(),
            {},
            (inSelection ? count : rowCount) > 1,
            [this, column, descending, inSelection, first, count, rowCount] {
                _workbook.sortRows(inSelection ? first : 0, inSelection ? count : rowCount, column,
                                   descending);
                // The rows sorted stay selected, to be sorted again.
                if (inSelection)
                    setSelection(RowSelection{first, first + count - 1});
            }};
    };
    const auto item = [this, rowIndex, column](RowAction action, bool enabled = true) {
        return CellMenuItem{
            labelOf(action), keysOf(action), enabled,
            [this, action, rowIndex, column] { perform(action, rowIndex, column); }};
    };
    QList<CellMenuItem> items = rowMenuItems(
        [this, rowIndex, column](RowAction action) { perform(action, rowIndex, column); }, first,
        count, rowCount, true);
    items << item(RowAction::FillDown, count > 1)
          << item(RowAction::InsertCopiedAbove, !clipboardRows().isEmpty()) << sort(false)
          << sort(true)
          << CellMenuItem{TranslateExtension::filterBarLabel(),
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
                          true,
                          [this, rowIndex, column] {
                              Q_EMIT filterRequested(column,
                                                     _workbook.settingsText(rowIndex, column));
                          }};
    return items;
}

// Connects a row widget once for its whole life. The widget is bound to one row after another, so
// the handlers capture the pointer and ask it for its row when they run; a captured number would
// go stale.
QWidget *DataData::createRow(QWidget *parent) {
    auto *row = new DataRow(parent);
    for (CellEditor *cellEditor : row->editors) {
        connect(cellEditor, &CellEditor::edited, this,
                [this, row, cellEditor](const QString &text) {
                    onCellChanged(row->rowIndex, cellEditor->column(), text, row->importGeneration);
                });
        // Leaving a cell ends the typing step, so later keystrokes are not merged into it.
        connect(cellEditor, &CellEditor::left, &_workbook, &CsvVm::closeTypingStep);
        connect(cellEditor, &CellEditor::blockPasted, this,
                [this, row, cellEditor](const QString &block) {
                    // Checked here because pasteBlock is not given a generation; onCellChanged
                    // does its own check.
                    if (row->importGeneration == _workbook.importGeneration())
                        pasteBlock(row->rowIndex, cellEditor->column(), block);
                });
        connect(&cellEditor->cellField(), &CellField::menuRequested, this,
                [this, row, cellEditor](const QPoint &at) {
                    showCellMenu(cellEditor->cellField(), at, _translate.language(), _workbook,
                                 _menuItems(row->rowIndex, cellEditor->column()));
                });
        // Brings the field's keys and focus changes to eventFilter, ahead of the field itself.
        cellEditor->field()->installEventFilter(this);
        connect(&cellEditor->cellField(), &CellField::entered, this,
                [this, row](Qt::FocusReason reason) { _onRowEntered(row->rowIndex, reason); });
    }
    return row;
}

void DataData::releaseRow(QWidget *row) {
    // A late report from a spare row then fails the range test in onCellChanged, and rowOf answers
    // -1.
    static_cast<DataRow *>(row)->rowIndex = -1;
}

void DataData::bindRow(QWidget *row, int listRow, bool fresh) {
    auto *dataRow = static_cast<DataRow *>(row);
    const int rowIndex = _positionAt(listRow);
    dataRow->rowIndex = rowIndex;
    dataRow->importGeneration = _workbook.importGeneration();
    const QString mark = _selection && _selection->contains(rowIndex)
                             ? TranslateExtension::selectedRow().in(_translate.language())
                             : QString();
    const QString newMark = _workbook.isNewRow(rowIndex)
                                ? TranslateExtension::newRow().in(_translate.language())
                                : QString();
    if (mark != dataRow->selectedMark || newMark != dataRow->newMark) {
        dataRow->selectedMark = mark;
        dataRow->newMark = newMark;
        dataRow->update();
    }
    // The budget first: the time fields say it too.
    _showBudget(dataRow->gauge, rowIndex);
    for (CellEditor *cellEditor : dataRow->editors)
        _showCell(cellEditor, rowIndex, fresh);
}

void DataData::_showBudget(BudgetGauge *gauge, int rowIndex) {
    using F = SettingsField;
    gauge->showTimes(_workbook.settingsText(rowIndex, F::SoakingTime),
                     {_workbook.settingsText(rowIndex, F::RestTime1),
                      _workbook.settingsText(rowIndex, F::StirringTime1),
                      _workbook.settingsText(rowIndex, F::RestTime2),
                      _workbook.settingsText(rowIndex, F::StirringTime2)},
                     _translate.language());
}

BudgetGauge *DataData::budgetGauge(int rowIndex) const {
    const int listRow = _listRowOf(rowIndex);
    auto *row = listRow >= 0 ? static_cast<DataRow *>(_list->rowWidget(listRow)) : nullptr;
    return row ? row->gauge : nullptr;
}

void DataData::_showCell(CellEditor *cellEditor, int rowIndex, bool fresh) {
    const SettingsField column = cellEditor->column();
    const QString text = _workbook.settingsText(rowIndex, column);
    const auto error = _workbook.settingsError(rowIndex, column);
    if (fresh)
        cellEditor->remake(text, error);
    else
        cellEditor->showRecorded(text, error);
    // What a screen reader says of the field: its place in the file, its column, its error.
    const TranslateEnum language = _translate.language();
    QString name =
        TranslateExtension::cellName(rowIndex + firstSettingsRow, int(column) + 1,
                                     TranslateExtension::columnTitle(fieldInfo(column).title))
            .in(language);
    if (_selection && _selection->contains(rowIndex))
        name += QStringLiteral(", ") + TranslateExtension::selectedRow().in(language);
    const auto before = _workbook.settingsChangedFrom(rowIndex, column);
    const FoundMark found = _findMatcher ? _findMatcher(rowIndex, int(column)) : FoundMark::None;
    cellEditor->cellField().setMarks(CellMarks{error.has_value(), before.has_value(), found});
    cellEditor->field()->setAccessibleName(name);
    cellEditor->field()->setAccessibleDescription(
        _cellDescription(*cellEditor, rowIndex, error, before, found));
    ++_editorBindCount;
}

QString DataData::_cellDescription(const CellEditor &cellEditor, int rowIndex,
                                   const std::optional<QString> &error,
                                   const std::optional<QString> &before, FoundMark found) const {
    // What the marks show, said.
    const TranslateEnum language = _translate.language();
    QStringList description;
    if (error)
        description << *error;
    if (before)
        description << TranslateExtension::changedWas(*before).in(language);
    if (_workbook.isNewRow(rowIndex))
        description << TranslateExtension::newRow().in(language);
    if (found != FoundMark::None)
        description << TranslateExtension::findMatch().in(language);
    // The gauge is no cell of the table a screen reader walks: the times it adds up say it.
    if (isBudgetTime(cellEditor.column()))
        description
            << static_cast<const DataRow *>(cellEditor.parentWidget())->gauge->description();
    return description.join(QStringLiteral("; "));
}

void DataData::_describeBudgetTimes(int rowIndex, SettingsField edited) {
    for (const SettingsField time : budgetTimes) {
        CellEditor *other = time != edited ? editor(rowIndex, int(time)) : nullptr;
        if (!other)
            continue;
        const FoundMark found = _findMatcher ? _findMatcher(rowIndex, int(time)) : FoundMark::None;
        other->field()->setAccessibleDescription(
            _cellDescription(*other, rowIndex, _workbook.settingsError(rowIndex, time),
                             _workbook.settingsChangedFrom(rowIndex, time), found));
    }
}

CellEditor *DataData::editor(int rowIndex, int slot) const {
    const int listRow = _listRowOf(rowIndex);
    auto *row = listRow >= 0 ? static_cast<DataRow *>(_list->rowWidget(listRow)) : nullptr;
    return row ? row->editors.at(size_t(slot)) : nullptr;
}

int DataData::rowOf(const CellEditor &cellEditor) const {
    // The cast is unchecked: the editor must be a direct child of a DataRow.
    return static_cast<const DataRow *>(cellEditor.parentWidget())->rowIndex;
}

QString DataData::columnName(SettingsField column) const {
    return TranslateExtension::columnTitle(fieldInfo(column).title).in(_translate.language());
}

QString DataData::rowName(int rowIndex) const {
    return TranslateExtension::rowName(rowIndex + firstSettingsRow).in(_translate.language());
}

std::optional<std::pair<int, SettingsField>> DataData::focusedCell() const {
    return cellOf(window()->focusWidget());
}

std::optional<std::pair<int, SettingsField>> DataData::cellOf(const QWidget *widget) const {
    for (const QWidget *at = widget; at && at != this; at = at->parentWidget()) {
        const auto *cellEditor = qobject_cast<const CellEditor *>(at);
        if (cellEditor && isAncestorOf(cellEditor))
            return std::make_pair(
                static_cast<const DataRow *>(cellEditor->parentWidget())->rowIndex,
                cellEditor->column());
    }
    return std::nullopt;
}

void DataData::focusCell(int rowIndex, SettingsField column) {
    // A row the filter does not show is reached by showing every row.
    if (_shown && !isShown(rowIndex) && rowIndex >= 0 && rowIndex < _workbook.rows().size())
        setShownRows(std::nullopt);
    if (!_list->ensureRowVisible(_listRowOf(rowIndex)))
        return;
    CellEditor *cellEditor = editor(rowIndex, int(column));
    _sideways->ensureWidgetVisible(cellEditor, 0, 0);
    cellEditor->field()->setFocus(Qt::ShortcutFocusReason);
    cellEditor->field()->selectAll();
}

void DataData::scrollToCell(int rowIndex, SettingsField column) {
    if (_shown && !isShown(rowIndex) && rowIndex >= 0 && rowIndex < _workbook.rows().size())
        setShownRows(std::nullopt);
    if (_list->ensureRowVisible(_listRowOf(rowIndex)))
        _sideways->ensureWidgetVisible(editor(rowIndex, int(column)), 0, 0);
}

void DataData::revealCell(int rowIndex, SettingsField column) {
    focusCell(rowIndex, column);
    // Shown fresh only after the focus has moved, so the field being typed in takes the workbook's
    // text too. The text is selected again because it was set after focusCell selected it.
    if (CellEditor *cellEditor = editor(rowIndex, int(column))) {
        _showCell(cellEditor, rowIndex, true);
        cellEditor->field()->selectAll();
    }
    // Typing on starts a step of its own.
    _workbook.closeTypingStep();
}

void DataData::pasteBlock(int rowIndex, SettingsField column, const QString &block) {
    const int leftOut = _workbook.pasteSettings(rowIndex, column, CellField::blockCells(block));
    revealCell(rowIndex, column);
    if (leftOut > 0)
        Q_EMIT pasteLeftOut(leftOut);
}

void DataData::onCellChanged(int rowIndex, SettingsField column, const QString &text,
                             quint64 importGeneration) {
    // The generation is compared as well as the range: after an import the old number may still be
    // in range and yet mean another row.
    const bool current = importGeneration == _workbook.importGeneration() && rowIndex >= 0 &&
                         rowIndex < _workbook.rows().size();
    if (!current)
        return;
    _workbook.editSettingsCell(rowIndex, column, text, importGeneration);
    // Notified after the workbook has the new species, so that listeners reading it find the
    // change.
    if (column == SettingsField::TeaSpecies)
        _teaNames.notifyTeasChanged();
}

void DataData::_fitToWindow() {
    // The list is as wide as the window, not the pane; the area scrolls sideways by the rest.
    const int width = window()->width();
    // With a window 1200 wide and a viewport of 900, 300 are left to scroll sideways. The height
    // is the viewport's, so scrolling up and down is left to the list.
    _content->setFixedSize(width, _sideways->viewport()->height());
}

bool DataData::eventFilter(QObject *watched, QEvent *event) {
    // Qt asks with ShortcutOverride before it tries shortcuts; accepting that makes the key arrive
    // as a KeyPress. The action is performed on the KeyPress alone, or it would run twice.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto action = rowActionOf(*key, _selection.has_value());
        const auto cell = focusedCell();
        if (action && cell && watched == QApplication::focusWidget()) {
            // The key is the table's, not the field's.
            key->accept();
            if (event->type() == QEvent::KeyPress)
                perform(*action, cell->first, cell->second);
            return true;
        }
        // Moving without Shift leaves the selection.
        if (event->type() == QEvent::KeyPress && _selection && !key->modifiers() &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
             key->key() == Qt::Key_Escape))
            setSelection(std::nullopt);
        // Escape takes back what was typed since the cell was entered; the undo shows the cell
        // as it was.
        if (event->type() == QEvent::KeyPress && cell && key->key() == Qt::Key_Escape &&
            !(key->modifiers() & ~Qt::KeypadModifier) && watched == QApplication::focusWidget())
            _workbook.takeBackSettingsTyping(cell->first, cell->second);
    }
    // A cell reached from the keyboard is brought into view sideways too.
    if (event->type() == QEvent::FocusIn) {
        // A mouse click is left out, so the grid does not slide away under the pointer.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason) {
            // For the viewport or the window, which are watched too, the cast gives null.
            if (auto *cellEditor = qobject_cast<CellEditor *>(watched->parent()))
                _sideways->ensureWidgetVisible(cellEditor, 0, 0);
        }
    }
    if (event->type() == QEvent::Resize &&
        (watched == _sideways->viewport() || watched == _watchedWindow))
        _fitToWindow();
    // The window is looked up at the first Show, because the pane may be placed in its window
    // after construction. _watchedWindow being set keeps this from happening twice.
    if (watched == _sideways->viewport() && event->type() == QEvent::Show && !_watchedWindow) {
        _watchedWindow = window();
        _watchedWindow->installEventFilter(this);
        _fitToWindow();
    }
    return QWidget::eventFilter(watched, event);
}
