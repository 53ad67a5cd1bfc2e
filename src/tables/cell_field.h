#pragma once

#include <QLineEdit>

#include <optional>

class QPainter;

// How a cell stands to the text being found.
enum class FoundMark : quint8 { None, Match, Current };

// What a cell shows of itself beside its text. Each mark is a shape as well as a colour, and is
// drawn over the field, so that nothing moves.
struct CellMarks {
    // Its value fails its check: a thick outline.
    bool failing = false;
    // It holds another text than the file: a corner cut off.
    bool changed = false;
    // It matches the text being found: a dashed outline; the match being shown, a solid one.
    FoundMark found = FoundMark::None;

    friend bool operator==(const CellMarks &a, const CellMarks &b) {
        return a.failing == b.failing && a.changed == b.changed && a.found == b.found;
    }
    friend bool operator!=(const CellMarks &a, const CellMarks &b) { return !(a == b); }
};

// How a cell lays out its error text: from the top left, wrapped at words.
constexpr int errorTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// The font for a cell's error text, the given one or, where the text does not fit the room in
// it, the largest smaller one in which it does.
QFont fittingFont(const QFont &font, const QString &text, const QSize &room);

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

    // Shows a text the workbook holds. A field that is not being typed in shows the start of a
    // text too long for it, and the whole text as its tooltip.
    void showText(const QString &text);
    // What the tooltip says beside a text that is cut off, such as the cell's error.
    void setToolTipNote(const QString &note);
    // The tooltip: the whole text where the field cuts it off, then the note.
    QString toolTipText() const;
    void setMarks(const CellMarks &marks);
    const CellMarks &marks() const { return _marks; }

Q_SIGNALS:
    void entered(Qt::FocusReason reason);
    void left();
    // The user pasted text of several cells.
    void blockPasted(const QString &text);
    // The user asked for the cell's menu at a point of the screen.
    void menuRequested(const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    // What a cell draws of its own over the line edit, under the marks: its outline.
    virtual void paintDecorations(QPainter &painter);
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

private:
    void _paintMarks(QPainter &painter) const;

    CellMarks _marks;
    QString _toolTipNote;
    // Where the cursor stood when the field was left, to find it there on coming back.
    struct LeftAt {
        QString text;
        int cursor;
        int selectionStart;
        int selectionLength;
    };
    std::optional<LeftAt> _leftAt;
};
