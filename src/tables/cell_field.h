#pragma once

#include <QLineEdit>

// The one-line field of a table cell. It tells its owner when the user enters and leaves it; a
// window that only stops being active (a dialog over it, the window closing) or a popup of the
// field's own leaves the field where it is, so that is no leaving. Every way of pasting (the key,
// the menu, the middle button, a drop of text) takes one path: a block of several cells goes to
// the owner, one line into the field.
class CellField : public QLineEdit {
    Q_OBJECT
public:
    explicit CellField(QWidget *parent = nullptr);

    // Pastes the text: a block (tabs between cells, line breaks between rows) through
    // blockPasted, anything else into the field at the cursor.
    void pasteText(const QString &text);
    // The texts of a pasted block, row by row and cell by cell.
    static QList<QStringList> blockCells(const QString &block);

Q_SIGNALS:
    void entered(Qt::FocusReason reason);
    void left();
    // The user pasted text of several cells.
    void blockPasted(const QString &text);
    // The user asked for the cell's menu at a point of the screen.
    void menuRequested(const QPoint &globalPosition);

protected:
    // Undo and Redo go to the field while it has typing of its own to take back; then on to the
    // window's shortcuts, which take back the workbook's steps.
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Text dropped from elsewhere is pasted; a file dropped goes on to the screen, which imports
    // it.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
