/*
 * Shows a long list of equally high rows with few widgets, reusing them as the view moves.
 * `_bound` maps row numbers to the widgets showing them and `_spare` holds the hidden ones;
 * relayout() moves widgets between the two, has `_rows` fill those that take up a row, and places
 * them. Inserting or removing rows renumbers `_bound` first, then changes the count and scroll
 * range, and lays out last, because relayout() reads all three. Keys pressed in a field move the
 * focus by row and field, scrolling the target row into view first.
 */
#include "tables/lazy_list.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

LazyList::LazyList(LazyListRows &rows, QWidget *parent) : QAbstractScrollArea(parent), _rows(rows) {
    // The fields of its rows take the keyboard; the list itself would be a stop of Tab with
    // nothing to do and no name to tell.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(rowHeight / 3);
}

void LazyList::setHeader(QWidget *header) {
    _header = header;
    if (_header)
        _header->setParent(viewport());
    updateScrollRange();
    relayout();
}

void LazyList::setRowCount(int count) {
    if (count == _rowCount)
        return;
    // Rows that stay are not bound again; relayout() takes back the widgets past the new end.
    _rowCount = count;
    updateScrollRange();
    relayout();
}

// Renumbers the bound widgets without refilling them, so a field being typed in keeps its widget
// when rows shift. `map` gives a row's new number, or nothing for a row that is gone. It must not
// give two rows the same number: one widget would replace the other in the hash and be in neither
// list.
template <typename Map> void LazyList::rekey(Map map) {
    QHash<int, QWidget *> bound;
    bound.reserve(_bound.size());
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        if (const std::optional<int> index = map(it.key())) {
            bound.insert(*index, it.value());
        } else {
            _rows.releaseRow(it.value());
            it.value()->hide();
            _spare.append(it.value());
        }
    }
    _bound = std::move(bound);
}

void LazyList::insertRows(int index, int count) {
    rekey([index, count](int at) -> std::optional<int> { return at < index ? at : at + count; });
    _rowCount += count;
    rebuild();
}

void LazyList::removeRows(int index, int count) {
    // Removing 3 rows at 2 drops rows 2 to 4 and turns row 5 into 2.
    rekey([index, count](int at) -> std::optional<int> {
        if (at < index)
            return at;
        if (at < index + count)
            return std::nullopt;
        return at - count;
    });
    _rowCount -= count;
    rebuild();
}

void LazyList::moveRows(int index, int count, int to) {
    // `to` is the first moved row's number after the move. Moving 2 rows from 2 to 5 turns rows 2
    // and 3 into 5 and 6, and rows 4 to 6 into 2 to 4.
    rekey([index, count, to](int at) -> std::optional<int> {
        if (at >= index && at < index + count)
            return at - index + to;
        // The rows between the old and the new place shift the other way.
        if (to < index && at >= to && at < index)
            return at + count;
        if (to > index && at >= index + count && at < to + count)
            return at - count;
        return at;
    });
    rebuild();
}

void LazyList::rebuild() {
    // A header may have grown or vanished with the rebuild.
    updateScrollRange();
    relayout();
    // relayout() binds just the widgets that take up a row, with true; this also refreshes those
    // that kept theirs, with false.
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it)
        _rows.bindRow(it.value(), it.key(), false);
}

void LazyList::rebuildFresh() {
    updateScrollRange();
    relayout();
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it)
        _rows.bindRow(it.value(), it.key(), true);
}

// Scrolls no further than needed to show the row. A row off either end gives null, which lets Tab
// leave the list in focusNextPrevChild().
QWidget *LazyList::ensureRowVisible(int index) {
    if (index < 0 || index >= _rowCount)
        return nullptr;
    const int top = headerHeight() + index * rowHeight;
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight > bar->value() + viewport()->height())
        bar->setValue(top + rowHeight - viewport()->height());
    relayout();
    return rowWidget(index);
}

int LazyList::headerHeight() const {
    if (!_header || _header->isHidden())
        return 0;
    return _header->height();
}

void LazyList::updateScrollRange() {
    const int content = headerHeight() + _rowCount * rowHeight;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Qt pulls the bar's value into the new range, so this comes before relayout() reads it.
    bar->setRange(0, qMax(0, content - viewport()->height()));
}

bool LazyList::holdsFocus(QWidget *row) const {
    const QWidget *focus = QApplication::focusWidget();
    return focus && row->isAncestorOf(focus);
}

void LazyList::relayout() {
    const int offset = verticalScrollBar()->value();
    const int width = viewport()->width();
    const int header = headerHeight();
    if (_header)
        _header->move(0, -offset);

    int first = 0;
    int last = -1;
    if (_rowCount > 0) {
        // With rows of 100, a header of 50, a viewport of 600 and a margin of 2, an offset of 1050
        // gives rows 10 - 2 = 8 to 16 + 2 = 18.
        first = qMax(0, (offset - header) / rowHeight - marginRows);
        last =
            qMin(_rowCount - 1, (offset - header + viewport()->height()) / rowHeight + marginRows);
    }

    // Rows that left the window give their widgets back, except the one being typed in.
    for (auto it = _bound.begin(); it != _bound.end();) {
        const bool outside = it.key() < first || it.key() > last || it.key() >= _rowCount;
        // Hiding the row would take the focus away in the middle of typing, so it stays bound and
        // is placed out of view below. A row past the end gives its widget back even then.
        if (outside && !(it.key() < _rowCount && holdsFocus(it.value()))) {
            it.value()->hide();
            _spare.append(it.value());
            it = _bound.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        QWidget *row = _bound.value(index);
        if (!row) {
            if (_spare.isEmpty()) {
                row = _rows.createRow(viewport());
                // The filter brings the fields' keys to eventFilter(); it goes on once, since a
                // reused widget still has it.
                for (QWidget *field : tabStops(row))
                    field->installEventFilter(this);
            } else {
                row = _spare.takeLast();
            }
            _bound.insert(index, row);
            _rows.bindRow(row, index, true);
        }
    }
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        QWidget *row = it.value();
        row->setGeometry(0, header + it.key() * rowHeight - offset, width, rowHeight);
        row->show();
    }
}

void LazyList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    relayout();
}

// Rows are placed from the bar's value, already changed by now, so the distances are not needed.
void LazyList::scrollContentsBy(int, int) {
    relayout();
}

QList<QWidget *> LazyList::tabStops(QWidget *row) {
    QList<QWidget *> stops;
    // Depth first, in the order the row made them: left to right.
    for (QWidget *child : row->findChildren<QWidget *>()) {
        // isHidden() also works for a row not yet shown, whose fields would all fail isVisible().
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && !child->isHidden())
            stops.append(child);
    }
    return stops;
}

// Keypad arrows carry a modifier of their own, which is ignored. At an edge the row stays the same
// but the key is still taken: Up in row 0 gives 0.
std::optional<int> LazyList::targetRow(int from, const QKeyEvent &key) const {
    // Whole rows under the header, at least one: (600 - 50) / 100 gives 5.
    const int page = qMax(1, (viewport()->height() - headerHeight()) / rowHeight);
    if (key.matches(QKeySequence::MoveToStartOfDocument))
        return 0;
    if (key.matches(QKeySequence::MoveToEndOfDocument))
        return _rowCount - 1;
    if (key.modifiers() & ~Qt::KeypadModifier)
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_Up:
        return qMax(0, from - 1);
    case Qt::Key_Down:
        return qMin(_rowCount - 1, from + 1);
    case Qt::Key_PageUp:
        return qMax(0, from - page);
    case Qt::Key_PageDown:
        return qMin(_rowCount - 1, from + page);
    default:
        return std::nullopt;
    }
}

void LazyList::focusField(int row, int field) {
    QWidget *rowWidget = ensureRowVisible(row);
    if (!rowWidget)
        return;
    // value() gives null for a field number the row lacks, -1 included.
    QWidget *target = tabStops(rowWidget).value(field);
    if (!target)
        return;
    target->setFocus(Qt::ShortcutFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->selectAll();
}

std::optional<int> LazyList::sidewaysStep(const QWidget &field, const QKeyEvent &key) {
    const auto *line = qobject_cast<const QLineEdit *>(&field);
    if (!line || (key.modifiers() & ~Qt::KeypadModifier))
        return std::nullopt;
    // A text just entered is selected whole, as a spreadsheet's cell is: the arrow leaves it.
    const bool whole = line->hasSelectedText() && line->selectedText() == line->text();
    if (line->hasSelectedText() && !whole)
        return std::nullopt;
    // With the cursor after the 8 of "85" neither arrow leaves; in an empty field both do.
    if (key.key() == Qt::Key_Left && (whole || line->cursorPosition() == 0))
        return -1;
    if (key.key() == Qt::Key_Right && (whole || line->cursorPosition() == line->text().size()))
        return 1;
    return std::nullopt;
}

bool LazyList::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return QAbstractScrollArea::eventFilter(watched, event);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // The rows in view are few: finding the one that holds the field costs nothing.
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        auto *field = qobject_cast<QWidget *>(watched);
        if (!field || !it.value()->isAncestorOf(field))
            continue;
        const int at = int(tabStops(it.value()).indexOf(field));
        if (const auto step = sidewaysStep(*field, key)) {
            // At the first or last field of the row the key does what it does in the field.
            if (at + *step < 0 || at + *step >= tabStops(it.value()).size())
                break;
            // focusField() can change `_bound` through relayout(), so the iterator must not be
            // used after it, here or in keyPressEvent().
            focusField(it.key(), at + *step);
            return true;
        }
        const auto target = targetRow(it.key(), key);
        if (!target)
            break;
        focusField(*target, at);
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void LazyList::keyPressEvent(QKeyEvent *event) {
    // Enter reaches the list once its field has taken it, as a commit: the same field of the
    // next row follows, or of the row above with Shift, as in a spreadsheet.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    QWidget *focus = QApplication::focusWidget();
    for (auto it = _bound.cbegin(); focus && it != _bound.cend(); ++it) {
        if (!it.value()->isAncestorOf(focus))
            continue;
        const int to = it.key() + (modifiers == Qt::ShiftModifier ? -1 : 1);
        // The first and the last row keep the field, its text committed.
        if (to >= 0 && to < _rowCount)
            focusField(to, int(tabStops(it.value()).indexOf(focus)));
        // Accepted even where the focus stays; otherwise Enter would travel on to the parent
        // widgets.
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Qt's own focus chain does not follow the rows, since reused widgets show them in no fixed order.
// Tab in a row's last field therefore goes to the first field of the next row, and Shift+Tab the
// other way round. Beyond the first or last row Qt's handling takes over.
bool LazyList::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    for (auto it = _bound.cbegin(); focus && it != _bound.cend(); ++it) {
        if (!it.value()->isAncestorOf(focus))
            continue;
        const QList<QWidget *> stops = tabStops(it.value());
        const qsizetype at = stops.indexOf(focus);
        if (at < 0)
            break;
        QWidget *target = nullptr;
        if (next && at + 1 < stops.size()) {
            target = stops.at(at + 1);
        } else if (!next && at > 0) {
            target = stops.at(at - 1);
        } else {
            const int neighbour = it.key() + (next ? 1 : -1);
            if (QWidget *row = ensureRowVisible(neighbour)) {
                const QList<QWidget *> neighbourStops = tabStops(row);
                if (!neighbourStops.isEmpty())
                    target = next ? neighbourStops.first() : neighbourStops.last();
            }
        }
        if (!target)
            break;
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}
