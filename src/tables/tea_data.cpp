/*
 * Shows the teas as two editable columns and turns what happens in the cells into calls on the
 * workbook. A cell emits its text as a commit, the row's connection adds position and import
 * generation, and the workbook records it; the workbook's changed signal then brings the result
 * back to the rows in view. The lazy list reuses row widgets, so a cell's place is read from its
 * row at the moment of use. The selection is kept here, with a copy of its flag in each row for
 * painting. Actions on rows commit the focused cell first, because the rows may move under it.
 */
#include "tables/tea_data.h"
#include "tables/table_rows.h"

#include "tables/cell_menu.h"
#include "tables/error_color.h"
#include "tables/tea_table_accessible.h"
#include "tables/title_cell.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Title row and tea rows both build on these widths, which keeps titles and columns on the same
// edges: the index spans x 0 to 49, the name 50 to 169.
constexpr int indexWidth = 50;
constexpr int nameWidth = 120;
constexpr int cellHeight = 60;
// An error text is a little smaller than the cell's.
constexpr qreal errorTextScale = 0.8;

// A tea row's two cells and the tea they show.
class TeaRow : public QWidget {
public:
    // The cells sit at fixed places without a layout, so whatever width the row has beyond 170
    // stays free for the bar and the signs.
    explicit TeaRow(QWidget *parent) : QWidget(parent) {
        index = new TeaCell(this);
        index->setGeometry(0, 0, indexWidth, cellHeight);
        name = new TeaCell(this);
        name->setGeometry(indexWidth, 0, nameWidth, cellHeight);
    }

    TeaCell *cell(TeaField field) const { return field == TeaField::Index ? index : name; }

    // Minus one while the row is spare. The signal handlers read it when they fire, so it has to
    // be current whenever a tea is shown.
    int position = -1;
    // The workbook's import generation at the last bind. A commit carries it along, and a pasted
    // block is dropped once it no longer matches.
    quint64 importGeneration = 0;
    TeaCell *index = nullptr;
    TeaCell *name = nullptr;
    // Shown beside the cells, never over them: a bar and a sign, not a colour alone.
    bool selected = false;
    // Copied from the workbook in bindRow alone, so a change of this state needs a rebind to
    // become visible.
    bool isNew = false;

protected:
    void paintEvent(QPaintEvent *) override {
        if (!selected && !isNew)
            return;
        QPainter painter(this);
        const QColor highlight = palette().color(QPalette::Highlight);
        // The bar covers x 170 to 173 and the signs start at 176, two pixels further on. A tea
        // both selected and new gets the solid bar and both signs.
        const int cellsEnd = indexWidth + nameWidth;
        // A selected tea's bar is solid, a new one's hatched.
        painter.fillRect(QRect(cellsEnd, 0, 4, height()),
                         selected ? QBrush(highlight) : QBrush(highlight, Qt::BDiagPattern));
        painter.setPen(palette().color(QPalette::WindowText));
        QString signs;
        if (selected)
            signs += QStringLiteral("\u2714");
        if (isNew)
            signs += QStringLiteral("\u271A");
        painter.drawText(QRect(cellsEnd + 6, 0, width() - cellsEnd - 6, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, signs);
    }
};

} // namespace

TeaCell::TeaCell(QWidget *parent) : CellField(parent) {
    setObjectName(QStringLiteral("teaCell"));
    setInputMethodHints(Qt::ImhNone);
    setFrame(false);
    setTextMargins(4, 0, 4, 0);
    // Connected in the constructor, so this runs ahead of the handlers createRow later adds to the
    // same signal.
    connect(this, &CellField::left, this, &TeaCell::commit);
    // Enter commits; the cell keeps the focus, its text selected to be typed over.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        commit();
        selectAll();
    });
}

// Replaces the text even in a focused cell, so what was typed and not committed is lost. Callers
// use it where that is wanted: a fresh bind, a reveal and Escape.
void TeaCell::remake(const QString &text, const std::optional<QString> &error) {
    showText(text);
    _setErrorText(error);
}

// The error is brought up to date even when the focused cell keeps its text, so text and error may
// belong to different states until the commit.
void TeaCell::showRecorded(const QString &text, const std::optional<QString> &error) {
    if (!hasFocus() && this->text() != text)
        showText(text);
    _setErrorText(error);
}

// Nothing is compared with the recorded text here: leaving an untouched cell emits too, and the
// receiver has to cope with an unchanged text.
void TeaCell::commit() {
    Q_EMIT committed(text());
}

// Showing a cell again is frequent, so an equal error stops here and saves fitting the font anew.
// The member is set before the layout, which reads it.
void TeaCell::_setErrorText(const std::optional<QString> &errorText) {
    if (errorText == _errorText)
        return;
    _errorText = errorText;
    _layOutError();
    setToolTipNote(_errorText.value_or(QString()));
    update();
}

// The error wraps to the cell's width, so its font and height hold for one size only.
void TeaCell::resizeEvent(QResizeEvent *event) {
    CellField::resizeEvent(event);
    _layOutError();
}

void TeaCell::_layOutError() {
    // Height and font of an earlier error stay behind, which does no harm because painting looks
    // at them only while there is an error.
    if (!_errorText) {
        setTextMargins(4, 0, 4, 0);
        return;
    }
    // The cell's own text keeps a line; the error, wrapped, takes what it needs of the rest at
    // the bottom of the box, in a smaller font where a narrow cell would cut it off.
    const QSize room(width() - 6, height() - fontMetrics().height() - 4);
    QFont small = font();
    // Scaled down first and then fitted, so the fitting starts from the smaller size and not from
    // the cell's own.
    small.setPointSizeF(small.pointSizeF() * errorTextScale);
    _errorFont = fittingFont(small, *_errorText, room);
    // Measured with the flags and the width used in painting, as other line breaks would give
    // another height.
    const int needed = QFontMetrics(_errorFont)
                           .boundingRect(QRect(QPoint(0, 0), room), errorTextFlags, *_errorText)
                           .height();
    // The cap keeps the cell's own line free; the 2 is the gap under the error. In a cell 60 high
    // with a font height of 16 the room is 40: an error needing 30 gives 32, which leaves 28 above
    // it. paintDecorations then draws from y 28 to 2 above the bottom, again 30.
    _errorHeight = std::min(needed, room.height()) + 2;
    setTextMargins(4, 0, 4, _errorHeight);
}

void TeaCell::paintDecorations(QPainter &painter) {
    // The outline is drawn here rather than by a style sheet, which would bring a style of its
    // own to every widget of the table.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With the keyboard, a frame of the focus colour, twice as thick, tells where typing goes.
    if (hasFocus()) {
        // Each outline is inset by half its pen's width, 1 here and 0.5 below, so the stroke stays
        // inside the widget and is not clipped. Focus takes precedence over the error colour; the
        // error text is still drawn.
        painter.setPen(QPen(focusFrameColor(palette()), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    } else {
        painter.setPen(QPen(_errorText ? errorColor(palette()) : outlineColor(palette()), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (_errorText) {
        painter.setFont(_errorFont);
        painter.drawText(rect().adjusted(3, height() - _errorHeight, -3, -2), errorTextFlags,
                         *_errorText);
    }
    // Gives the caller its painter back with the pen, font and render hint it had.
    painter.restore();
}

TeaData::TeaData(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames, QWidget *parent)
    : QWidget(parent), _workbook(workbook), _translate(translate), _teaNames(teaNames) {
    // Done before the list and its cells exist, so a lookup for one of them already finds the
    // factory.
    installTeaTableAccessibility();
    setObjectName(QStringLiteral("teaPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list gets this object as the source of its rows and works through createRow, bindRow and
    // releaseRow.
    _list = new LazyList(*this, this);
    _list->setObjectName(QStringLiteral("teaList"));
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(_list);

    // The titles have to exist before the signals are connected and the first load runs, since
    // _relabel and the reload branch use them without a null check.
    const TranslateExtension labels = _translate.labels();
    _titleRow = new QWidget(this);
    _titleRow->setObjectName(QStringLiteral("teaTitleRow"));
    _titleRow->setFixedSize(indexWidth + nameWidth, cellHeight);
    _indexTitle = _buildIndexTitle(labels.indexName());
    _nameTitle = _buildNameTitle(labels.name());
    _list->setHeader(_titleRow);

    connect(&_workbook, &CsvVm::changed, this, &TeaData::_onWorkbookChanged);
    connect(&_translate, &TranslateVm::changed, this, &TeaData::_relabel);
    // Built after an import, it shows the workbook as a reload would.
    _onWorkbookChanged(WorkbookChange{});
}

TitleCell *TeaData::_buildIndexTitle(const QString &label) {
    // The box is 60 wide but its slot is 50, and the slot governs.
    auto *title = new TitleCell(label, QSize(indexWidth, cellHeight), _titleRow);
    title->setObjectName(QStringLiteral("indexTitle"));
    title->move(0, 0);
    return title;
}

// Stands at x 50, the offset of the name cell in TeaRow.
TitleCell *TeaData::_buildNameTitle(const QString &label) {
    auto *title = new TitleCell(label, QSize(nameWidth, cellHeight), _titleRow);
    title->setObjectName(QStringLiteral("nameTitle"));
    title->move(indexWidth, 0);
    return title;
}

// The title widgets stay and just take new texts. Accessible names and descriptions are composed
// in the display language too, so the rows have to be shown again along with their errors.
void TeaData::_relabel() {
    const TranslateExtension labels = _translate.labels();
    _indexTitle->setText(labels.indexName());
    _nameTitle->setText(labels.name());
    // The index errors are in the display language too.
    _list->rebuild();
}

void TeaData::_onWorkbookChanged(const WorkbookChange &change) {
    switch (change.kind) {
    case WorkbookChange::Kind::Reloaded:
        // The selection goes before the rows are bound, because bindRow reads it: old positions
        // would otherwise mark teas of the new file.
        _titleRow->setVisible(!_workbook.teas()->isEmpty());
        _selection.reset();
        _list->setRowCount(int(_workbook.teas()->size()));
        _list->rebuildFresh();
        break;
    case WorkbookChange::Kind::Edited:
        // An undo or redo also puts its text into a cell being typed in, which would otherwise
        // hand its old text on as it is left.
        for (const TeaCellRef &changed : change.teaCells) {
            // A tea out of view has no widget and needs nothing here, as it reads the workbook
            // when it is bound. The reveal flag is passed as fresh, which decides whether a
            // focused cell loses its typed text.
            if (auto *row = static_cast<TeaRow *>(_list->rowWidget(changed.tea)))
                _showCell(row->cell(changed.field), changed.tea, changed.field, change.reveal);
        }
        // Of several changed cells the first gets the focus, after the cells in view have been
        // refreshed.
        if (change.reveal && !change.teaCells.isEmpty())
            revealCell(change.teaCells.first().tea, change.teaCells.first().field);
        break;
    case WorkbookChange::Kind::TeasInserted:
    case WorkbookChange::Kind::TeasRemoved:
    case WorkbookChange::Kind::TeasMoved:
        _onTeasChanged(change);
        break;
    // Bound again with fresh false, so the marks follow the saved state while a cell being typed
    // in keeps its text.
    case WorkbookChange::Kind::Saved:
        // The file written is what the marks now tell of.
        for (int position : _list->liveRows())
            bindRow(_list->rowWidget(position), position, false);
        break;
    default:
        break;
    }
}

void TeaData::_onTeasChanged(const WorkbookChange &change) {
    // Focus and column are noted before the list follows the change, since row widgets may then be
    // bound to other teas or released. Without a focused cell here the column falls back to the
    // index.
    auto *focusedCell = qobject_cast<TeaCell *>(window()->focusWidget());
    const bool hadFocus = focusedCell && isAncestorOf(focusedCell);
    const TeaField field =
        hadFocus && static_cast<TeaRow *>(focusedCell->parentWidget())->name == focusedCell
            ? TeaField::Name
            : TeaField::Index;
    // With teas 3 and 4 removed from six, this gives 3, where the former tea 5 now stands; with no
    // tea left it gives -1 and the focus is not set.
    const int focusTea = followRowsChange(*_list, _selection, change, _workbook.teaCount());
    // followRowsChange writes _selection directly and not through setSelection, so the rows' own
    // flags have to catch up here.
    _markTeas();
    // A change made while the keyboard was elsewhere does not pull the focus into the table unless
    // it asks to be revealed.
    if (focusTea >= 0 && (hadFocus || change.reveal))
        focusCell(focusTea, field);
}

void TeaData::_onTeaEntered(int position, Qt::FocusReason reason) {
    // Shift counts with the mouse only: Shift+Tab also enters a cell with Shift held and must not
    // pass for extending the selection.
    const auto selection =
        selectionOnEntering(_selection, position, _lastTea, _list->rowCount(),
                            reason == Qt::MouseFocusReason &&
                                (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
    if (selection != _selection)
        setSelection(selection);
    // Stored last, because the call above needs the tea entered before this one.
    _lastTea = position;
}

// Rows out of view need no visit, as _showCell asks the matcher when they are bound. An empty
// matcher clears the marks, and typed text survives because fresh is false.
void TeaData::setFindMatcher(CellMatcher matcher) {
    _findMatcher = std::move(matcher);
    for (int position : _list->liveRows()) {
        auto *row = static_cast<TeaRow *>(_list->rowWidget(position));
        _showCell(row->index, position, TeaField::Index, false);
        _showCell(row->name, position, TeaField::Name, false);
    }
}

void TeaData::setSelection(const std::optional<RowSelection> &selection) {
    // Compared before the assignment, after which both would be equal. The signal comes last, so a
    // listener finds the selection stored and the rows marked.
    const bool other = selection != _selection;
    _selection = selection;
    _markTeas();
    if (other)
        Q_EMIT selectionChanged();
}

// Compares with each row's own flag and touches just the rows that differ: from teas 2 to 4 to
// teas 3 to 5, rows 2 and 5 are redone. The cells are shown again because their accessible names
// say whether the tea is selected.
void TeaData::_markTeas() {
    for (int position : _list->liveRows()) {
        auto *row = static_cast<TeaRow *>(_list->rowWidget(position));
        const bool selected = _selection && _selection->contains(position);
        if (selected == row->selected)
            continue;
        row->selected = selected;
        _showCell(row->index, position, TeaField::Index, false);
        _showCell(row->name, position, TeaField::Name, false);
        row->update();
    }
}

void TeaData::perform(RowAction action, int position, TeaField field) {
    // What is being typed counts first.
    commitFocusedCell();
    // Selecting actions end in this branch and leave the workbook alone. The selection is set
    // before the focus moves, since entering a cell runs _onTeaEntered, which reads it. The focus
    // goes to the end that moved; plain selecting leaves it where it is.
    if (const auto selected =
            selectionAfterKey(*_list, action, _selection, position, _workbook.teaCount())) {
        setSelection(selected);
        if (action != RowAction::SelectRow)
            focusCell(selected->end, field);
        return;
    }
    // With teas 2 to 4 selected, position 3 gives first 2 and count 3, while position 6 lies
    // outside and gives 6 and 1.
    const auto [first, count] = rowsActedOn(_selection, position);
    switch (action) {
    case RowAction::SelectRow:
    case RowAction::ExtendUp:
    case RowAction::ExtendDown:
    case RowAction::ExtendPageUp:
    case RowAction::ExtendPageDown:
        break;
    // From here on nothing is updated by hand: the workbook reports what it did through its
    // changed signal, and _onTeasChanged moves rows, selection and focus.
    case RowAction::InsertAbove:
        _workbook.insertTea(first);
        break;
    case RowAction::Delete:
        // A value returned here is the refusal to show the user; none means there is nothing to
        // tell.
        if (const auto refusal = _workbook.removeTeas(first, count))
            Q_EMIT said(*refusal);
        break;
    case RowAction::DuplicateBelow:
    case RowAction::DuplicateAbove:
        _workbook.duplicateTeas(first, count, action == RowAction::DuplicateAbove);
        break;
    case RowAction::MoveUp:
        _workbook.moveTeas(first, count, -1);
        break;
    case RowAction::MoveDown:
        _workbook.moveTeas(first, count, 1);
        break;
    // Teas have no column to fill and no rows to take from the clipboard.
    case RowAction::FillDown:
    case RowAction::CopyRows:
    case RowAction::CutRows:
    case RowAction::InsertCopiedAbove:
        break;
    }
}

// Deleting is offered while at least one tea would remain: with three teas, two may go but not all
// three. The position is captured and perform works out the rows again when an item is chosen.
QList<CellMenuItem> TeaData::_menuItems(int position, TeaField field) {
    const auto [first, count] = rowsActedOn(_selection, position);
    return rowMenuItems(
        [this, position, field](RowAction action) { perform(action, position, field); }, first,
        count, _workbook.teaCount(), count < _workbook.teaCount());
}

bool TeaData::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *cell = qobject_cast<TeaCell *>(watched);
        const auto action = rowActionOf(*key, false);
        if (action && cell && cell->hasFocus() && *action != RowAction::FillDown) {
            // Accepting the ShortcutOverride keeps a shortcut of the window from taking the key,
            // so it arrives again as a KeyPress. The action runs on that second event alone, or it
            // would happen twice.
            key->accept();
            if (event->type() == QEvent::KeyPress) {
                auto *row = static_cast<TeaRow *>(cell->parentWidget());
                perform(*action, row->position,
                        row->name == cell ? TeaField::Name : TeaField::Index);
            }
            return true;
        }
        // A plain arrow or Escape drops the selection but is not consumed, so the key goes on to
        // its usual handling.
        if (event->type() == QEvent::KeyPress && _selection && !key->modifiers() &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
             key->key() == Qt::Key_Escape))
            setSelection(std::nullopt);
        // The keypad flag is let through, as it says where the key sits and not that a modifier is
        // held. One Escape can both drop the selection and take back the typing.
        if (event->type() == QEvent::KeyPress && cell && cell->hasFocus() &&
            key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier))
            _takeBackTyping(*cell);
    }
    return QWidget::eventFilter(watched, event);
}

// The handlers capture the row and not its position, because the list binds the same widget to one
// tea after another; a captured number would soon point at the wrong tea.
QWidget *TeaData::createRow(QWidget *parent) {
    auto *row = new TeaRow(parent);
    for (TeaField field : {TeaField::Index, TeaField::Name}) {
        TeaCell *cell = row->cell(field);
        connect(cell, &TeaCell::committed, this, [this, row, field](const QString &text) {
            onCellChanged(row->position, field, text, row->importGeneration);
        });
        connect(cell, &CellField::blockPasted, this, [this, row, field](const QString &block) {
            // A row still bound to an earlier import would paste at a position that now means
            // another tea, so the block is ignored.
            if (row->importGeneration == _workbook.importGeneration())
                pasteBlock(row->position, field, block);
        });
        connect(cell, &CellField::menuRequested, this, [this, row, cell, field](const QPoint &at) {
            showCellMenu(*cell, at, _translate.language(), _workbook,
                         _menuItems(row->position, field));
        });
        // Runs after the cell's own commit on the same signal, as direct connections fire in the
        // order they were made. The other way round, the commit would come after its step was
        // closed.
        connect(cell, &CellField::left, &_workbook, &CsvVm::closeTypingStep);
        cell->installEventFilter(this);
        connect(cell, &CellField::entered, this,
                [this, row](Qt::FocusReason reason) { _onTeaEntered(row->position, reason); });
    }
    return row;
}

// Marks the row as spare: placeOf then reports -1 for its cells.
void TeaData::releaseRow(QWidget *row) {
    static_cast<TeaRow *>(row)->position = -1;
}

void TeaData::bindRow(QWidget *row, int position, bool fresh) {
    auto *teaRow = static_cast<TeaRow *>(row);
    teaRow->position = position;
    // Binding takes on the current generation, so commits from this row count for the present
    // import again.
    teaRow->importGeneration = _workbook.importGeneration();
    const bool selected = _selection && _selection->contains(position);
    const bool isNew = _workbook.isNewTea(position);
    // The bar and signs are repainted only when a flag differs; the cells below are shown again in
    // any case, as their texts may have changed.
    if (selected != teaRow->selected || isNew != teaRow->isNew) {
        teaRow->selected = selected;
        teaRow->isNew = isNew;
        teaRow->update();
    }
    _showCell(teaRow->index, position, TeaField::Index, fresh);
    _showCell(teaRow->name, position, TeaField::Name, fresh);
}

// Brings everything about one cell up to date from the workbook: text, error, marks and accessible
// texts. Marks and descriptions tell of the recorded text, even while a focused cell shows
// something newer.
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
    // Positions count from 0 and the spoken number from 1: the name of the tea at position 4 is
    // announced with row 3 and number 5.
    QString name = TranslateExtension::cellName(index ? 2 : 3, position + 1,
                                                index ? TranslateExtension::indexTitle()
                                                      : TranslateExtension::nameTitle())
                       .in(language);
    if (_selection && _selection->contains(position))
        name += QStringLiteral(", ") + TranslateExtension::selectedRow().in(language);
    // Tested for having a value and not for its text, so a cell that was empty before still counts
    // as changed.
    const auto before = _workbook.teaChangedFrom(position, field);
    const FoundMark found = _findMatcher ? _findMatcher(position, int(field)) : FoundMark::None;
    cell->setMarks(CellMarks{error.has_value(), before.has_value(), found});
    // Says in words what the marks show to the eye, the error first, and leaves out what does not
    // apply.
    QStringList description;
    if (error)
        description << *error;
    if (before)
        description << TranslateExtension::changedWas(*before).in(language);
    if (_workbook.isNewTea(position))
        description << TranslateExtension::newRow().in(language);
    if (found != FoundMark::None)
        description << TranslateExtension::findMatch().in(language);
    cell->setAccessibleName(name);
    cell->setAccessibleDescription(description.join(QStringLiteral("; ")));
}

void TeaData::_takeBackTyping(TeaCell &cell) {
    auto *row = static_cast<TeaRow *>(cell.parentWidget());
    const TeaField field = row->name == &cell ? TeaField::Name : TeaField::Index;
    // What was committed since the cell was entered goes back as Undo takes it back; what was
    // only typed, by showing what the tea holds again.
    _workbook.takeBackTeaTyping(row->position, field);
    // Shown as fresh, because the cell has the focus and would otherwise keep the typed text. The
    // workbook comes first, so the text read here is already the one taken back.
    _showCell(&cell, row->position, field, true);
    cell.selectAll();
}

void TeaData::onCellChanged(int position, TeaField key, const QString &text,
                            quint64 importGeneration) {
    // The step's first redo records the commit; the shared list takes a name at once.
    if (_workbook.editTeaCell(position, key, text, importGeneration) && key == TeaField::Name)
        _teaNames.notifyTeasChanged();
}

// Pasting from the name column leaves the second text of a line without a cell, and such texts are
// reported after the paste. The reveal is needed because the focused cell would otherwise go on
// showing its old text.
void TeaData::pasteBlock(int position, TeaField field, const QString &block) {
    const int leftOut = _workbook.pasteTeas(position, field, CellField::blockCells(block));
    revealCell(position, field);
    if (leftOut > 0)
        Q_EMIT pasteLeftOut(leftOut);
}

// Focusing comes first since it scrolls the tea into view, without which there may be no row
// widget. Showing the cell anew replaces its text, so the text is selected a second time.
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
    // The window may hold cells that are not in this table, so being a TeaCell is not enough.
    if (focused && isAncestorOf(focused))
        focused->commit();
}

std::optional<int> TeaData::focusedTea() const {
    if (const auto cell = focusedCell())
        return cell->first;
    return std::nullopt;
}

std::optional<std::pair<int, TeaField>> TeaData::focusedCell() const {
    auto *focused = qobject_cast<TeaCell *>(window()->focusWidget());
    if (!focused || !isAncestorOf(focused))
        return std::nullopt;
    // Relies on a TeaCell inside this table having a TeaRow as its direct parent, as createRow
    // sets it up; a widget put between them would break this cast and the others like it.
    auto *row = static_cast<TeaRow *>(focused->parentWidget());
    return std::make_pair(row->position, focused == row->index ? TeaField::Index : TeaField::Name);
}

void TeaData::scrollToTea(int position) {
    _list->ensureRowVisible(position);
}

void TeaData::focusCell(int position, TeaField field) {
    auto *row = static_cast<TeaRow *>(_list->ensureRowVisible(position));
    if (!row)
        return;
    // The reason is not the mouse, so a Shift key held during a move by key is not read as
    // Shift+click in _onTeaEntered.
    row->cell(field)->setFocus(Qt::ShortcutFocusReason);
    row->cell(field)->selectAll();
}

std::pair<int, int> TeaData::placeOf(const TeaCell &teaCell) const {
    const auto *row = static_cast<const TeaRow *>(teaCell.parentWidget());
    return {row->position, row->name == &teaCell ? 1 : 0};
}

// Null for a tea without a row widget, so callers have to check. Any column but 0 is taken as the
// name.
TeaCell *TeaData::cell(int position, int column) const {
    auto *row = static_cast<TeaRow *>(_list->rowWidget(position));
    if (!row)
        return nullptr;
    return row->cell(column == 0 ? TeaField::Index : TeaField::Name);
}
