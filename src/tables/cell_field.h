#pragma once

#include <QLineEdit>

// The one-line field of a table cell. It tells its owner when the user enters and leaves it; a
// window that only stops being active (a dialog over it, the window closing) or a popup of the
// field's own leaves the field where it is, so that is no leaving.
class CellField : public QLineEdit {
    Q_OBJECT
public:
    explicit CellField(QWidget *parent = nullptr);

Q_SIGNALS:
    void entered();
    void left();

protected:
    // Undo and Redo go to the field while it has typing of its own to take back; then on to the
    // window's shortcuts, which take back the workbook's steps.
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
