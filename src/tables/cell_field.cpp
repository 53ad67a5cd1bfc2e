#include "tables/cell_field.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

namespace {

bool movesFocusWithinTheWindow(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Text from another place: a file is the screen's to import, and the field's own selection
// dragged within it moves as a line edit moves it.
bool isForeignText(const QMimeData *data, const QObject *source, const QObject *field) {
    return data && !data->hasUrls() && data->hasText() && source != field;
}

} // namespace

CellField::CellField(QWidget *parent) : QLineEdit(parent) {
    setAcceptDrops(true);
}

void CellField::pasteText(const QString &text) {
    // A block from a spreadsheet fills the cells around; it ends with a line break.
    if (text.contains(u'\t') || text.trimmed().contains(u'\n')) {
        Q_EMIT blockPasted(text);
        return;
    }
    QString line = text;
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    insert(line);
}

QList<QStringList> CellField::blockCells(const QString &block) {
    QStringList lines = block.split(u'\n');
    // A block copied from a spreadsheet ends with a line break.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        rows.append(line.split(u'\t'));
    }
    return rows;
}

bool CellField::event(QEvent *event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->matches(QKeySequence::Undo) && !isUndoAvailable()) ||
            (key->matches(QKeySequence::Redo) && !isRedoAvailable())) {
            key->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void CellField::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    if (movesFocusWithinTheWindow(event->reason()))
        Q_EMIT entered(event->reason());
}

void CellField::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (movesFocusWithinTheWindow(event->reason()))
        Q_EMIT left();
}

void CellField::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteText(QGuiApplication::clipboard()->text());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CellField::contextMenuEvent(QContextMenuEvent *event) {
    // The owner's menu, in the display language, with the workbook's steps.
    Q_EMIT menuRequested(event->globalPos());
}

void CellField::mouseReleaseEvent(QMouseEvent *event) {
    // The X selection, pasted with the middle button where the platform has one.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CellField::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void CellField::dragMoveEvent(QDragMoveEvent *event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void CellField::dropEvent(QDropEvent *event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    if (!isForeignText(event->mimeData(), event->source(), this)) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The drag put the cursor where the text goes.
    QDragLeaveEvent endOfDrag;
    QLineEdit::dragLeaveEvent(&endOfDrag);
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    setFocus(Qt::MouseFocusReason);
    pasteText(event->mimeData()->text());
    event->acceptProposedAction();
}
