#include "tables/cell_field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {

bool movesFocusWithinTheWindow(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

CellField::CellField(QWidget *parent) : QLineEdit(parent) {
    // A file dropped on a cell goes to the screen, which imports it.
    setAcceptDrops(false);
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
        Q_EMIT entered();
}

void CellField::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (movesFocusWithinTheWindow(event->reason()))
        Q_EMIT left();
}
