#include "tables/tea_data.h"

#include "tables/title_cell.h"
#include "vm/app_scope.h"
#include "vm/csv_vm.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int indexWidth = 50;
constexpr int nameWidth = 120;
constexpr int cellHeight = 60;

QString teaKey(int column) {
    return column == 0 ? QStringLiteral("index") : QStringLiteral("name");
}

} // namespace

TeaCell::TeaCell(QWidget *parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("teaCell"));
    setInputMethodHints(Qt::ImhNone);
    setFrame(false);
    setTextMargins(4, 0, 4, 0);
    // Enter leaves the cell, which commits it.
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

void TeaCell::build(const QString &builtWith, const QString &shownText,
                    std::function<void(const QString &)> commit) {
    _builtWith = builtWith;
    _commit = std::move(commit);
    setText(shownText);
}

void TeaCell::paintEvent(QPaintEvent *event) {
    // The outline is drawn here rather than by a style sheet, which would bring a style of its
    // own to every widget of the table.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void TeaCell::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (text() != _builtWith && _commit) {
        const auto commit = _commit;
        commit(text());
    }
}

TeaData::TeaData(AppScope &scope, QWidget *parent) : QWidget(parent), _scope(scope) {
    setObjectName(QStringLiteral("teaPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _list = new LazyList(*this, this);
    _list->setObjectName(QStringLiteral("teaList"));
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(_list);

    const TranslateExtension labels = _scope.get<TranslateVm>().labels();
    _titleRow = new QWidget(this);
    _titleRow->setObjectName(QStringLiteral("teaTitleRow"));
    _titleRow->setFixedSize(indexWidth + nameWidth, cellHeight);
    _indexTitle = _buildIndexTitle(labels.indexName());
    _nameTitle = _buildNameTitle(labels.name());
    _list->setHeader(_titleRow);

    CsvVm &workbook = _scope.get<CsvVm>();
    connect(&workbook, &CsvVm::changed, this, &TeaData::_rebuild);
    connect(&_scope.get<TranslateVm>(), &TranslateVm::changed, this, &TeaData::_relabel);
    _rebuild();
}

TitleCell *TeaData::_buildIndexTitle(const QString &label) {
    // The box is 60 wide but its slot is 50, and the slot governs.
    auto *title = new TitleCell(label, QSize(indexWidth, cellHeight), _titleRow);
    title->setObjectName(QStringLiteral("indexTitle"));
    title->move(0, 0);
    return title;
}

TitleCell *TeaData::_buildNameTitle(const QString &label) {
    auto *title = new TitleCell(label, QSize(nameWidth, cellHeight), _titleRow);
    title->setObjectName(QStringLiteral("nameTitle"));
    title->move(indexWidth, 0);
    return title;
}

void TeaData::_relabel() {
    const TranslateExtension labels = _scope.get<TranslateVm>().labels();
    _indexTitle->setText(labels.indexName());
    _nameTitle->setText(labels.name());
}

void TeaData::_rebuild() {
    const TeaList &teas = _scope.get<CsvVm>().teas();
    _titleRow->setVisible(!teas->isEmpty());
    if (teas == _builtFrom) {
        _list->rebuild();
        return;
    }
    _builtFrom = teas;
    _list->setRowCount(int(teas->size()));
    _list->rebuildFresh();
}

QWidget *TeaData::createRow(QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *index = new TeaCell(row);
    index->setGeometry(0, 0, indexWidth, cellHeight);
    auto *name = new TeaCell(row);
    name->setGeometry(indexWidth, 0, nameWidth, cellHeight);
    return row;
}

void TeaData::bindRow(QWidget *row, int position, bool fresh) {
    // In place, the cells keep what is typed in them: only a new tea list rebuilds them.
    if (!fresh)
        return;
    const auto cells = row->findChildren<TeaCell *>(Qt::FindDirectChildrenOnly);
    _buildIndexCell(cells.at(0), position);
    _buildNameCell(cells.at(1), position);
}

void TeaData::_buildIndexCell(TeaCell *cell, int position) {
    const CsvVm &workbook = _scope.get<CsvVm>();
    const QString stored = QString::number(_builtFrom->at(position).index);
    const QString pending = workbook.modifiedTeas().value(position).value(teaKey(0), stored);
    cell->build(stored, pending, [this, position](const QString &text) {
        onCellChanged(position, teaKey(0), text);
    });
}

void TeaData::_buildNameCell(TeaCell *cell, int position) {
    const CsvVm &workbook = _scope.get<CsvVm>();
    const QString stored = _builtFrom->at(position).name;
    const QString pending = workbook.modifiedTeas().value(position).value(teaKey(1), stored);
    cell->build(stored, pending, [this, position](const QString &text) {
        onCellChanged(position, teaKey(1), text);
    });
}

void TeaData::onCellChanged(int position, const QString &key, const QString &text) {
    _scope.get<CsvVm>().markModifiedTea(position, key, text);
    if (key == QStringLiteral("name"))
        _scope.get<TeaNameVm>().updateTeaName(position, text);
}

TeaCell *TeaData::cell(int position, int column) const {
    QWidget *row = _list->rowWidget(position);
    if (!row)
        return nullptr;
    return row->findChildren<TeaCell *>(Qt::FindDirectChildrenOnly).value(column);
}
