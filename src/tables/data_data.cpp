#include "tables/data_data.h"

#include "model/data_model.h"
#include "tables/editors/brewing_editors.h"
#include "tables/title_cell.h"
#include "vm/app_scope.h"
#include "vm/csv_vm.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int titleHeight = 60;

// The width of each known column title, by its title as written in the file; its English form
// comes from the label table.
const std::pair<const char *, qreal> titleWidths[] = {
    {"煮茶設定", 80},   {"注水溫度", 100},  {"浸泡時間", 100},
    {"總注水量", 100},  {"靜置時間1", 100}, {"攪拌時間1", 100},
    {"靜置時間2", 100}, {"攪拌時間2", 100}, {"茶種", 80},
};

const QStringList timeKeys = {QStringLiteral("restTime1"), QStringLiteral("stirringTime1"),
                              QStringLiteral("restTime2"), QStringLiteral("stirringTime2")};

// A settings row's editors, left to right in field order.
class DataRow : public QWidget {
public:
    DataRow(AppScope &scope, QWidget *parent) : QWidget(parent) {
        editors = {new BuildWaterTemp(scope, this),     new BuildSoakingTime(scope, this),
                   new BuildTotalWater(scope, this),    new BuildRestTime1(scope, this),
                   new BuildStirringTime1(scope, this), new BuildRestTime2(scope, this),
                   new BuildStirringTime2(scope, this), new BuildTeaType(scope, this)};
        int x = 0;
        for (size_t slot = 0; slot < editors.size(); ++slot) {
            // The slot's width wins over the 150 the editor asks for; slots align to the top.
            editors[slot]->setGeometry(x, 0, DataData::slotWidths[slot], CellEditor::editorHeight);
            x += DataData::slotWidths[slot];
        }
    }

    std::array<CellEditor *, DataModel::fieldCount> editors{};
};

} // namespace

DataData::DataData(AppScope &scope, QWidget *parent) : QWidget(parent), _scope(scope) {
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

    connect(&_scope.get<CsvVm>(), &CsvVm::changed, this, &DataData::_rebuild);
    connect(&_scope.get<TranslateVm>(), &TranslateVm::changed, this, &DataData::_retitle);
    _rebuild();
}

QScrollBar *DataData::horizontalScrollController() const {
    return _sideways->horizontalScrollBar();
}
QScrollBar *DataData::verticalScrollController() const {
    return _list->verticalScrollBar();
}

qreal DataData::_getWidth(const QString &shownTitle) {
    const QHash<QString, QString> &english = TranslateExtension(TranslateEnum::en).zhToEn();
    for (const auto &[zh, width] : titleWidths) {
        const QString chinese = QString::fromUtf8(zh);
        if (shownTitle == chinese || shownTitle == english.value(chinese))
            return width;
    }
    return 120;
}

QString DataData::_shownTitle(const QString &storedTitle) const {
    return _scope.get<TranslateVm>().labels().zhToEn().value(storedTitle, storedTitle);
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
    // Only the titles change with the language; the rows stay as they are.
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

void DataData::_rebuild() {
    const CsvVm &workbook = _scope.get<CsvVm>();
    if (workbook.titleRow() != _builtTitles) {
        _builtTitles = workbook.titleRow();
        _buildTitleRow();
    }
    _list->setRowCount(int(workbook.rows().size()));
    // A new tea list means a new file: every editor starts from it.
    if (workbook.teas() != _builtFrom) {
        _builtFrom = workbook.teas();
        _list->rebuildFresh();
    } else {
        _list->rebuild();
    }
}

QWidget *DataData::createRow(QWidget *parent) {
    return new DataRow(_scope, parent);
}

void DataData::bindRow(QWidget *row, int rowIndex, bool fresh) {
    const CsvVm &workbook = _scope.get<CsvVm>();
    const DataModel &stored = workbook.rows().at(rowIndex);
    const QStringList &keys = DataModel::fieldNames();
    auto &editors = static_cast<DataRow *>(row)->editors;
    for (int slot = 0; slot < DataModel::fieldCount; ++slot) {
        const QString &key = keys.at(slot);
        CellEditorInputs inputs{
            rowIndex, stored.field(slot),
            [this, rowIndex, key](const QString &text) { onCellChanged(rowIndex, key, text); }};
        if (fresh)
            editors[size_t(slot)]->remake(
                std::move(inputs),
                workbook.pendingValue(rowIndex, key).value_or(stored.field(slot)));
        else
            editors[size_t(slot)]->build(std::move(inputs));
    }
}

CellEditor *DataData::editor(int rowIndex, int slot) const {
    auto *row = static_cast<DataRow *>(_list->rowWidget(rowIndex));
    return row ? row->editors.at(size_t(slot)) : nullptr;
}

void DataData::onCellChanged(int rowIndex, const QString &columnKey, const QString &text) {
    _scope.get<CsvVm>().markModified(rowIndex, columnKey, text);
    if (columnKey == QStringLiteral("teaSpecies")) {
        _scope.get<TeaNameVm>().notifyTeasChanged();
        return;
    }
    if (columnKey == QStringLiteral("soakingTime") || timeKeys.contains(columnKey))
        _recheckTimeFields(rowIndex, columnKey);
}

void DataData::_recheckTimeFields(int rowIndex, const QString &editedKey) {
    CsvVm &workbook = _scope.get<CsvVm>();
    if (rowIndex < 0 || rowIndex >= workbook.rows().size())
        return;
    using Budget = bool (CsvVm::*)(int, const QString &) const;
    const Budget budgets[] = {&CsvVm::isRestTime1Valid, &CsvVm::isStirringTime1Valid,
                              &CsvVm::isRestTime2Valid, &CsvVm::isStirringTime2Valid};
    for (int i = 0; i < 4; ++i) {
        const QString &key = timeKeys.at(i);
        const auto stored = workbook.validity(key, rowIndex);
        if (key == editedKey || !stored)
            continue;
        const int field = *DataModel::fieldPosition(key);
        const QString current = workbook.pendingValue(rowIndex, key)
                                    .value_or(workbook.rows().at(rowIndex).field(field));
        const bool valid = (workbook.*budgets[i])(rowIndex, current);
        if (valid != *stored)
            workbook.setValidity(key, rowIndex, valid);
    }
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
