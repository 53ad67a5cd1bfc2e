#include "tables/data_data.h"

#include "model/data_model.h"
#include "tables/cell_field.h"
#include "tables/cell_menu.h"
#include "tables/edit_history.h"
#include "tables/editors/brewing_editors.h"
#include "tables/title_cell.h"
#include "vm/csv_vm.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"

#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

constexpr int titleHeight = 60;
// The file's row of the first settings row.
constexpr int firstSettingsRow = 5;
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
    }

    int rowIndex = -1;
    quint64 importGeneration = 0;
    std::array<CellEditor *, DataModel::fieldCount> editors{};
};

} // namespace

DataData::DataData(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames,
                   QUndoStack &history, QWidget *parent)
    : QWidget(parent), _workbook(workbook), _translate(translate), _teaNames(teaNames),
      _history(history) {
    setObjectName(QStringLiteral("settingsPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    _sideways = new QScrollArea(this);
    _sideways->setObjectName(QStringLiteral("settingsSideways"));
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
    _onWorkbookChanged();
}

QScrollBar *DataData::horizontalScrollController() const {
    return _sideways->horizontalScrollBar();
}
QScrollBar *DataData::verticalScrollController() const {
    return _list->verticalScrollBar();
}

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
    return _translate.labels().zhToEn().value(storedTitle, storedTitle);
}

TitleCell *DataData::_buildTitle(const QString &shownTitle) {
    return new TitleCell(shownTitle, QSize(int(_getWidth(shownTitle)), titleHeight), _titleRow);
}

void DataData::_buildTitleRow() {
    qDeleteAll(_titleCells);
    _titleCells.clear();
    int x = 0;
    for (const QString &entry : _builtTitles) {
        // An empty entry takes no space at all.
        if (entry.isEmpty())
            continue;
        TitleCell *cell = _buildTitle(_shownTitle(entry));
        cell->move(x, 0);
        cell->show();
        x += cell->width();
        _titleCells.append(cell);
    }
    _titleRow->setFixedSize(qMax(x, 1), titleHeight);
    _titleRow->setVisible(!_titleCells.isEmpty());
}

void DataData::_retitle() {
    // The titles change with the language; the rows keep what they show and only take the
    // names a screen reader gives their fields.
    _list->rebuild();
    int x = 0;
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

void DataData::_onWorkbookChanged() {
    const WorkbookChange &change = _workbook.lastChange();
    switch (change.kind) {
    case WorkbookChange::Kind::Reloaded:
        // A new file: the titles may differ, and every editor starts from it.
        if (_workbook.titleRow() != _builtTitles) {
            _builtTitles = _workbook.titleRow();
            _buildTitleRow();
        }
        _list->setRowCount(int(_workbook.rows().size()));
        _list->rebuildFresh();
        break;
    case WorkbookChange::Kind::Edited:
        // Only the editors of the cells that changed, and only those in view.
        for (const SettingsCellRef &cell : change.settingsCells) {
            if (CellEditor *shown = editor(cell.row, int(cell.field)))
                _showCell(shown, cell.row, false);
        }
        break;
    case WorkbookChange::Kind::Saved:
        break;
    }
}

QWidget *DataData::createRow(QWidget *parent) {
    auto *row = new DataRow(parent);
    for (CellEditor *cellEditor : row->editors) {
        connect(cellEditor, &CellEditor::edited, this,
                [this, row, cellEditor](const QString &text) {
                    onCellChanged(row->rowIndex, cellEditor->column(), text, row->importGeneration);
                });
        connect(cellEditor, &CellEditor::left, this, [this] { ++_typingSession; });
        connect(cellEditor, &CellEditor::blockPasted, this,
                [this, row, cellEditor](const QString &block) {
                    if (row->importGeneration == _workbook.importGeneration())
                        pasteBlock(row->rowIndex, cellEditor->column(), block);
                });
        connect(&cellEditor->cellField(), &CellField::menuRequested, this,
                [this, cellEditor](const QPoint &at) {
                    showCellMenu(cellEditor->cellField(), at, _translate.language(), _history);
                });
    }
    return row;
}

void DataData::bindRow(QWidget *row, int rowIndex, bool fresh) {
    auto *dataRow = static_cast<DataRow *>(row);
    dataRow->rowIndex = rowIndex;
    dataRow->importGeneration = _workbook.importGeneration();
    for (CellEditor *cellEditor : dataRow->editors)
        _showCell(cellEditor, rowIndex, fresh);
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
    cellEditor->field()->setAccessibleName(
        TranslateExtension::cellName(rowIndex + firstSettingsRow, int(column) + 1,
                                     TranslateExtension::columnTitle(fieldInfo(column).title))
            .in(language));
    cellEditor->field()->setAccessibleDescription(error.value_or(QString()));
    ++_editorBindCount;
}

CellEditor *DataData::editor(int rowIndex, int slot) const {
    auto *row = static_cast<DataRow *>(_list->rowWidget(rowIndex));
    return row ? row->editors.at(size_t(slot)) : nullptr;
}

std::optional<std::pair<int, SettingsField>> DataData::focusedCell() const {
    for (QWidget *at = window()->focusWidget(); at && at != this; at = at->parentWidget()) {
        auto *cellEditor = qobject_cast<CellEditor *>(at);
        if (cellEditor && isAncestorOf(cellEditor))
            return std::make_pair(static_cast<DataRow *>(cellEditor->parentWidget())->rowIndex,
                                  cellEditor->column());
    }
    return std::nullopt;
}

void DataData::focusCell(int rowIndex, SettingsField column) {
    if (!_list->ensureRowVisible(rowIndex))
        return;
    CellEditor *cellEditor = editor(rowIndex, int(column));
    _sideways->ensureWidgetVisible(cellEditor, 0, 0);
    cellEditor->field()->setFocus(Qt::ShortcutFocusReason);
    cellEditor->field()->selectAll();
}

void DataData::revealCell(int rowIndex, SettingsField column) {
    focusCell(rowIndex, column);
    if (CellEditor *cellEditor = editor(rowIndex, int(column))) {
        _showCell(cellEditor, rowIndex, true);
        cellEditor->field()->selectAll();
    }
    // Typing on starts a step of its own.
    ++_typingSession;
}

void DataData::pasteBlock(int rowIndex, SettingsField column, const QString &block) {
    const QList<QStringList> lines = CellField::blockCells(block);
    int leftOut = 0;
    _history.beginMacro(QStringLiteral("paste"));
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QStringList &cells = lines.at(line);
        const int row = rowIndex + int(line);
        for (qsizetype cell = 0; cell < cells.size(); ++cell) {
            const int field = int(column) + int(cell);
            if (row >= _workbook.rows().size() || field >= settingsFieldCount) {
                ++leftOut;
                continue;
            }
            const QString before = _workbook.settingsText(row, SettingsField(field));
            // Each cell a session of its own, so that none merges into another.
            if (before != cells.at(cell))
                _history.push(new SettingsCellEdit(_workbook, *this, row, SettingsField(field),
                                                   before, cells.at(cell), ++_typingSession));
        }
    }
    _history.endMacro();
    revealCell(rowIndex, column);
    if (leftOut > 0)
        Q_EMIT pasteLeftOut(leftOut);
}

void DataData::onCellChanged(int rowIndex, SettingsField column, const QString &text,
                             quint64 importGeneration) {
    const bool current = importGeneration == _workbook.importGeneration() && rowIndex >= 0 &&
                         rowIndex < _workbook.rows().size();
    const QString before = current ? _workbook.settingsText(rowIndex, column) : text;
    if (before != text)
        _history.push(
            new SettingsCellEdit(_workbook, *this, rowIndex, column, before, text, _typingSession));
    if (current && column == SettingsField::TeaSpecies)
        _teaNames.notifyTeasChanged();
}

void DataData::_fitToWindow() {
    // The list is as wide as the window, not the pane; the area scrolls sideways by the rest.
    const int width = window()->width();
    _content->setFixedSize(width, _sideways->viewport()->height());
}

bool DataData::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize &&
        (watched == _sideways->viewport() || watched == _watchedWindow))
        _fitToWindow();
    if (watched == _sideways->viewport() && event->type() == QEvent::Show && !_watchedWindow) {
        _watchedWindow = window();
        _watchedWindow->installEventFilter(this);
        _fitToWindow();
    }
    return QWidget::eventFilter(watched, event);
}
