#include "tables/cell_field.h"

#include "tables/error_color.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

bool movesFocusWithinTheWindow(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Ctrl+Y, which the window takes as a redo key off the Mac, where the platform's own redo key
// is another; the line edit knows only the platform's.
bool isExtraRedoKey(const QKeyEvent &key) {
#ifdef Q_OS_MACOS
    Q_UNUSED(key);
    return false;
#else
    return key.key() == Qt::Key_Y &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
           !key.matches(QKeySequence::Redo);
#endif
}

// Text from another place: a file is the screen's to import, and the field's own selection
// dragged within it moves as a line edit moves it.
bool isForeignText(const QMimeData *data, const QObject *source, const QObject *field) {
    return data && !data->hasUrls() && data->hasText() && source != field;
}

} // namespace

QFont fittingFont(const QFont &font, const QString &text, const QSize &room) {
    // Half a point at a time, down to what is still read without a magnifier.
    constexpr qreal step = 0.5;
    constexpr qreal smallest = 5;
    QFont fitting = font;
    if (fitting.pointSizeF() <= 0)
        fitting.setPointSizeF(QFontInfo(font).pointSizeF());
    while (true) {
        const QRect needed = QFontMetrics(fitting).boundingRect(
            QRect(QPoint(0, 0), QSize(room.width(), QWIDGETSIZE_MAX)), errorTextFlags, text);
        if ((needed.width() <= room.width() && needed.height() <= room.height()) ||
            fitting.pointSizeF() - step < smallest)
            return fitting;
        fitting.setPointSizeF(fitting.pointSizeF() - step);
    }
}

CellField::CellField(QWidget *parent) : QLineEdit(parent) {
    setAcceptDrops(true);
}

void CellField::showText(const QString &text) {
    setText(text);
    // A line edit shows the end of what it was given; the start says more of a name.
    if (!hasFocus())
        setCursorPosition(0);
}

void CellField::setToolTipNote(const QString &note) {
    _toolTipNote = note;
}

QString CellField::toolTipText() const {
    // Measured only when asked for: a scroll shows a hundred cells, and measuring each text as it
    // is shown would cost more than drawing it.
    // The room a line edit leaves its text: its frame and inner margin on each side.
    const QMargins margins = textMargins();
    const int room = contentsRect().width() - margins.left() - margins.right() - 6;
    const bool cutOff = fontMetrics().horizontalAdvance(text()) > room;
    QStringList parts;
    if (cutOff)
        parts << text();
    if (!_toolTipNote.isEmpty())
        parts << _toolTipNote;
    return parts.join(u'\n');
}

void CellField::setMarks(const CellMarks &marks) {
    if (marks == _marks)
        return;
    _marks = marks;
    update();
}

void CellField::paintEvent(QPaintEvent *event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    paintDecorations(painter);
    if (_marks != CellMarks{})
        _paintMarks(painter);
}

void CellField::paintDecorations(QPainter &painter) {
    // The style's frame takes its grey from the window's ground and all but vanishes on a dark
    // one, and its focus frame, a darkened selection colour, does too: a line of the cell's own,
    // over the style's, stands out from both sides.
    if (!hasFrame())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? focusFrameColor(palette()) : outlineColor(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.restore();
}

void CellField::_paintMarks(QPainter &painter) const {
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (_marks.failing) {
        painter.setPen(QPen(errorColor(palette()), 2));
        painter.drawRoundedRect(box, 4, 4);
    }
    if (_marks.found != FoundMark::None) {
        const bool current = _marks.found == FoundMark::Current;
        painter.setPen(
            QPen(foundColor(palette()), current ? 3 : 2, current ? Qt::SolidLine : Qt::DashLine));
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 3, 3);
    }
    if (_marks.changed) {
        // A corner folded down, as on a page that was written on.
        constexpr qreal corner = 9;
        QPainterPath fold;
        fold.moveTo(box.topLeft());
        fold.lineTo(box.left() + corner, box.top());
        fold.lineTo(box.left(), box.top() + corner);
        fold.closeSubpath();
        painter.setPen(QPen(palette().color(QPalette::Base), 1));
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawPath(fold);
    }
    painter.restore();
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
    if (event->type() == QEvent::ToolTip) {
        const QString tip = toolTipText();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool redoKey = key->matches(QKeySequence::Redo) || isExtraRedoKey(*key);
        if ((key->matches(QKeySequence::Undo) && !isUndoAvailable()) ||
            (redoKey && !isRedoAvailable())) {
            key->ignore();
            return false;
        }
        if (redoKey) {
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CellField::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // Tab selects the text and a click then puts the cursor where it points; coming back from
    // a prompt finds the cursor where it was, and any other way in, at the end.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        movesFocusWithinTheWindow(reason)) {
        if (_leftAt && _leftAt->text == text()) {
            // A selection made leftwards has the cursor at its start.
            if (_leftAt->selectionLength > 0 && _leftAt->cursor == _leftAt->selectionStart)
                setSelection(_leftAt->selectionStart + _leftAt->selectionLength,
                             -_leftAt->selectionLength);
            else if (_leftAt->selectionLength > 0)
                setSelection(_leftAt->selectionStart, _leftAt->selectionLength);
            else
                setCursorPosition(_leftAt->cursor);
        } else if (!hasSelectedText()) {
            end(false);
        }
    }
    _leftAt.reset();
    if (movesFocusWithinTheWindow(event->reason()))
        Q_EMIT entered(event->reason());
}

void CellField::focusOutEvent(QFocusEvent *event) {
    // Taken before the line edit drops the selection on leaving.
    const LeftAt leftAt{text(), cursorPosition(), selectionStart(), int(selectedText().size())};
    QLineEdit::focusOutEvent(event);
    if (movesFocusWithinTheWindow(event->reason())) {
        // Left alone, the field shows the start of its text.
        _leftAt = leftAt;
        setCursorPosition(0);
        Q_EMIT left();
    }
}

void CellField::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteText(QGuiApplication::clipboard()->text());
        return;
    }
    if (isExtraRedoKey(*event) && isRedoAvailable()) {
        redo();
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
