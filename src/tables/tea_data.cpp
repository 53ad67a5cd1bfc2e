#include "tables/tea_data.h"

#include "tables/cell_menu.h"
#include "tables/edit_history.h"
#include "tables/error_color.h"
#include "tables/title_cell.h"
#include "vm/csv_vm.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"

#include <QPainter>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

constexpr int indexWidth = 50;
constexpr int nameWidth = 120;
constexpr int cellHeight = 60;
constexpr int errorHeight = 20;

// A tea row's two cells and the tea they show.
class TeaRow : public QWidget {
public:
    explicit TeaRow(QWidget *parent) : QWidget(parent) {
        index = new TeaCell(this);
        index->setGeometry(0, 0, indexWidth, cellHeight);
        name = new TeaCell(this);
        name->setGeometry(indexWidth, 0, nameWidth, cellHeight);
    }

    TeaCell *cell(TeaField field) const { return field == TeaField::Index ? index : name; }

    int position = -1;
    quint64 importGeneration = 0;
    TeaCell *index = nullptr;
    TeaCell *name = nullptr;
};

} // namespace

TeaCell::TeaCell(QWidget *parent) : CellField(parent) {
    setObjectName(QStringLiteral("teaCell"));
    setInputMethodHints(Qt::ImhNone);
    setFrame(false);
    setTextMargins(4, 0, 4, 0);
    connect(this, &CellField::left, this, &TeaCell::commit);
    // Enter commits; the cell keeps the focus, its text selected to be typed over.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        commit();
        selectAll();
    });
}

void TeaCell::remake(const QString &text, const std::optional<QString> &error) {
    setText(text);
    _setErrorText(error);
}

void TeaCell::showRecorded(const QString &text, const std::optional<QString> &error) {
    if (!hasFocus() && this->text() != text)
        setText(text);
    _setErrorText(error);
}

void TeaCell::commit() {
    Q_EMIT committed(text());
}

void TeaCell::_setErrorText(const std::optional<QString> &errorText) {
    if (errorText == _errorText)
        return;
    _errorText = errorText;
    // The text moves up to leave the error room at the bottom of the box.
    setTextMargins(4, 0, 4, _errorText ? errorHeight : 0);
    setToolTip(_errorText.value_or(QString()));
    update();
}

void TeaCell::paintEvent(QPaintEvent *event) {
    // The outline is drawn here rather than by a style sheet, which would bring a style of its
    // own to every widget of the table.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_errorText ? errorColor() : QColor(Qt::black), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (_errorText) {
        // A narrow cell shows what fits; the tooltip has the whole text.
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter.setFont(small);
        const QRect area = rect().adjusted(3, height() - errorHeight, -3, -2);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(small).elidedText(*_errorText, Qt::ElideRight, area.width()));
    }
}

TeaData::TeaData(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames, QUndoStack &history,
                 QWidget *parent)
    : QWidget(parent), _workbook(workbook), _translate(translate), _teaNames(teaNames),
      _history(history) {
    setObjectName(QStringLiteral("teaPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _list = new LazyList(*this, this);
    _list->setObjectName(QStringLiteral("teaList"));
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(_list);

    const TranslateExtension labels = _translate.labels();
    _titleRow = new QWidget(this);
    _titleRow->setObjectName(QStringLiteral("teaTitleRow"));
    _titleRow->setFixedSize(indexWidth + nameWidth, cellHeight);
    _indexTitle = _buildIndexTitle(labels.indexName());
    _nameTitle = _buildNameTitle(labels.name());
    _list->setHeader(_titleRow);

    connect(&_workbook, &CsvVm::changed, this, &TeaData::_onWorkbookChanged);
    connect(&_translate, &TranslateVm::changed, this, &TeaData::_relabel);
    _onWorkbookChanged();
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
    const TranslateExtension labels = _translate.labels();
    _indexTitle->setText(labels.indexName());
    _nameTitle->setText(labels.name());
    // The index errors are in the display language too.
    _list->rebuild();
}

void TeaData::_onWorkbookChanged() {
    const WorkbookChange &change = _workbook.lastChange();
    switch (change.kind) {
    case WorkbookChange::Kind::Reloaded:
        _titleRow->setVisible(!_workbook.teas()->isEmpty());
        _list->setRowCount(int(_workbook.teas()->size()));
        _list->rebuildFresh();
        break;
    case WorkbookChange::Kind::Edited:
        for (const TeaCellRef &changed : change.teaCells) {
            if (auto *row = static_cast<TeaRow *>(_list->rowWidget(changed.tea)))
                _showCell(row->cell(changed.field), changed.tea, changed.field, false);
        }
        break;
    case WorkbookChange::Kind::Saved:
        break;
    }
}

QWidget *TeaData::createRow(QWidget *parent) {
    auto *row = new TeaRow(parent);
    for (TeaField field : {TeaField::Index, TeaField::Name}) {
        TeaCell *cell = row->cell(field);
        connect(cell, &TeaCell::committed, this, [this, row, field](const QString &text) {
            onCellChanged(row->position, field, text, row->importGeneration);
        });
        connect(cell, &CellField::blockPasted, this, [this, row, field](const QString &block) {
            if (row->importGeneration == _workbook.importGeneration())
                pasteBlock(row->position, field, block);
        });
        connect(cell, &CellField::menuRequested, this, [this, cell](const QPoint &at) {
            showCellMenu(*cell, at, _translate.language(), _history);
        });
    }
    return row;
}

void TeaData::bindRow(QWidget *row, int position, bool fresh) {
    auto *teaRow = static_cast<TeaRow *>(row);
    teaRow->position = position;
    teaRow->importGeneration = _workbook.importGeneration();
    _showCell(teaRow->index, position, TeaField::Index, fresh);
    _showCell(teaRow->name, position, TeaField::Name, fresh);
}

void TeaData::_showCell(TeaCell *cell, int position, TeaField field, bool fresh) {
    const QString text = _workbook.teaText(position, field);
    std::optional<QString> error;
    if (const auto localized = _workbook.teaError(position, field))
        error = localized->in(_translate.language());
    if (fresh)
        cell->remake(text, error);
    else
        cell->showRecorded(text, error);
    // The indexes are row 2 of the file, the names row 3.
    const TranslateEnum language = _translate.language();
    const bool index = field == TeaField::Index;
    cell->setAccessibleName(TranslateExtension::cellName(index ? 2 : 3, position + 1,
                                                         index ? TranslateExtension::indexTitle()
                                                               : TranslateExtension::nameTitle())
                                .in(language));
    cell->setAccessibleDescription(error.value_or(QString()));
}

void TeaData::onCellChanged(int position, TeaField key, const QString &text,
                            quint64 importGeneration) {
    if (importGeneration != _workbook.importGeneration() || position < 0 ||
        position >= _workbook.teas()->size())
        return;
    const QString before = _workbook.teaText(position, key);
    if (before == text)
        return;
    // The step's first redo records the commit, and a name reaches the tea-name store.
    _history.push(new TeaCellEdit(_workbook, _teaNames, *this, position, key, before, text));
}

void TeaData::pasteBlock(int position, TeaField field, const QString &block) {
    const QList<QStringList> lines = CellField::blockCells(block);
    int leftOut = 0;
    _history.beginMacro(QStringLiteral("paste"));
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QStringList &cells = lines.at(line);
        const int tea = position + int(line);
        for (qsizetype cell = 0; cell < cells.size(); ++cell) {
            const int column = int(field) + int(cell);
            if (tea >= _workbook.teas()->size() || column > int(TeaField::Name)) {
                ++leftOut;
                continue;
            }
            const TeaField target = TeaField(column);
            const QString before = _workbook.teaText(tea, target);
            if (before != cells.at(cell))
                _history.push(new TeaCellEdit(_workbook, _teaNames, *this, tea, target, before,
                                              cells.at(cell)));
        }
    }
    _history.endMacro();
    revealCell(position, field);
    if (leftOut > 0)
        Q_EMIT pasteLeftOut(leftOut);
}

void TeaData::revealCell(int position, TeaField field) {
    focusCell(position, field);
    if (auto *row = static_cast<TeaRow *>(_list->rowWidget(position))) {
        _showCell(row->cell(field), position, field, true);
        row->cell(field)->selectAll();
    }
}

void TeaData::commitFocusedCell() {
    // The window's focus child, also while a dialog or another program holds the focus.
    auto *focused = qobject_cast<TeaCell *>(window()->focusWidget());
    if (focused && isAncestorOf(focused))
        focused->commit();
}

std::optional<int> TeaData::focusedTea() const {
    auto *focused = qobject_cast<TeaCell *>(window()->focusWidget());
    if (!focused || !isAncestorOf(focused))
        return std::nullopt;
    return static_cast<TeaRow *>(focused->parentWidget())->position;
}

void TeaData::focusCell(int position, TeaField field) {
    auto *row = static_cast<TeaRow *>(_list->ensureRowVisible(position));
    if (!row)
        return;
    row->cell(field)->setFocus(Qt::ShortcutFocusReason);
    row->cell(field)->selectAll();
}

TeaCell *TeaData::cell(int position, int column) const {
    auto *row = static_cast<TeaRow *>(_list->rowWidget(position));
    if (!row)
        return nullptr;
    return row->cell(column == 0 ? TeaField::Index : TeaField::Name);
}
