#pragma once

#include "tables/lazy_list.h"
#include "vm/tea_list.h"

#include <QStringList>
#include <QWidget>

#include <array>

class AppScope;
class CellEditor;
class QScrollArea;
class QScrollBar;
class TitleCell;

// The settings grid: the file's title row and one row of eight editors per settings row, in a
// list as wide as the window inside a sideways scrolling area. Every change an editor reports is
// recorded as a pending edit.
class DataData : public QWidget, private LazyListRows {
    Q_OBJECT
public:
    static constexpr std::array<int, 8> slotWidths = {100, 100, 100, 100, 100, 100, 100, 80};

    explicit DataData(AppScope &scope, QWidget *parent = nullptr);

    void onCellChanged(int rowIndex, const QString &columnKey, const QString &text);

    // The width of a title cell for its shown text.
    static qreal _getWidth(const QString &shownTitle);

    QScrollBar *horizontalScrollController() const;
    QScrollBar *verticalScrollController() const;
    LazyList &list() const { return *_list; }
    QWidget &content() const { return *_content; }
    QList<TitleCell *> titleCells() const { return _titleCells; }
    // The editor of a row in view, slot 0 to 7.
    CellEditor *editor(int rowIndex, int slot) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createRow(QWidget *parent) override;
    void bindRow(QWidget *row, int rowIndex, bool fresh) override;

    void _rebuild();
    void _buildTitleRow();
    void _retitle();
    TitleCell *_buildTitle(const QString &shownTitle);
    QString _shownTitle(const QString &storedTitle) const;
    void _fitToWindow();
    // Checks the row's other time fields again where they hold a stored result, so that their
    // errors follow the edit that may have mended or broken them.
    void _recheckTimeFields(int rowIndex, const QString &editedKey);

    AppScope &_scope;
    QScrollArea *_sideways = nullptr;
    QWidget *_content = nullptr;
    LazyList *_list = nullptr;
    QWidget *_titleRow = nullptr;
    QStringList _builtTitles;
    QList<TitleCell *> _titleCells;
    TeaList _builtFrom;
    QWidget *_watchedWindow = nullptr;
};
