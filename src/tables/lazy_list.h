#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

#include <optional>

class QKeyEvent;

// Builds and binds the row widgets of a LazyList.
class LazyListRows {
public:
    virtual ~LazyListRows() = default;

    virtual QWidget *createRow(QWidget *parent) = 0;
    // Points a row widget at a row. fresh: the widget now shows a row it did not show before, so
    // its editing state starts anew; otherwise the row is rebuilt in place and keeps it.
    virtual void bindRow(QWidget *row, int index, bool fresh) = 0;
    // The row a widget showed is gone: the widget is to hand nothing on for it, even as it gives
    // up the focus.
    virtual void releaseRow(QWidget *row) = 0;
};

// A vertical list of fixed-height rows under an optional header that scrolls with them. Only
// the rows in view, plus a small margin, have widgets; they are recycled as the list scrolls,
// and the row holding the keyboard focus is kept while it does. The cost of a rebuild follows
// the rows in view, not the rows in the list.
class LazyList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int marginRows = 3;

    LazyList(LazyListRows &rows, QWidget *parent = nullptr);

    // The header's height is its fixed height; none, or a hidden one, takes no space.
    void setHeader(QWidget *header);
    void setRowCount(int count);
    int rowCount() const { return _rowCount; }

    // Rows came in, went out or moved: the widgets of the rows in view go with their rows, and
    // every one is bound again in place at its new index. The cost follows the rows in view.
    void insertRows(int index, int count);
    void removeRows(int index, int count);
    // The rows from index on move to stand from `to` on, counted without them.
    void moveRows(int index, int count, int to);

    // Rebinds every row that has a widget in place.
    void rebuild();
    // Rebinds every row that has a widget as fresh.
    void rebuildFresh();

    // The widget that shows the row, if it has one now.
    QWidget *rowWidget(int index) const { return _bound.value(index); }
    int liveRowCount() const { return int(_bound.size()); }
    QList<int> liveRows() const { return _bound.keys(); }
    // Scrolls so that the row is in view and gives its widget.
    QWidget *ensureRowVisible(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Tab and Backtab walk the fields row by row in list order, bringing the next row into
    // view; recycled row widgets would otherwise follow the order they were made in.
    bool focusNextPrevChild(bool next) override;
    // Up and Down, Page Up and Page Down, Ctrl+Home and Ctrl+End in a row's field go to the
    // same field of another row; Left at the start and Right at the end of a field's text, to
    // the field beside it in the row.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter, once the field has committed its text, goes on to the same field of the next row;
    // Shift+Enter, of the row above.
    void keyPressEvent(QKeyEvent *event) override;

private:
    int headerHeight() const;
    // Gives every bound widget the index the function maps its index to; none drops it.
    template <typename Map> void rekey(Map map);
    void updateScrollRange();
    void relayout();
    bool holdsFocus(QWidget *row) const;
    // The row to go to from a row for a key, or none for a key that does not move.
    std::optional<int> targetRow(int from, const QKeyEvent &key) const;
    // -1 or 1 for a key that leaves the field for the one beside it, none for a key that moves
    // within its text.
    static std::optional<int> sidewaysStep(const QWidget &field, const QKeyEvent &key);
    void focusField(int row, int field);
    static QList<QWidget *> tabStops(QWidget *row);

    LazyListRows &_rows;
    QWidget *_header = nullptr;
    int _rowCount = 0;
    QHash<int, QWidget *> _bound;
    QList<QWidget *> _spare;
};
