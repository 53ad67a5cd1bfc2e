#pragma once

#include "tables/lazy_list.h"
#include "vm/tea_list.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

class AppScope;
class TitleCell;

// An editable tea cell. It commits when it loses focus (Enter included) and its text differs
// from the text it was built with; typing alone records nothing.
class TeaCell : public QLineEdit {
    Q_OBJECT
public:
    explicit TeaCell(QWidget *parent = nullptr);

    void build(const QString &builtWith, const QString &shownText,
               std::function<void(const QString &)> commit);
    const QString &builtWith() const { return _builtWith; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString _builtWith;
    std::function<void(const QString &)> _commit;
};

// The tea table: index and name of every tea under a title row. Its rows are built anew only
// when the workbook puts a new tea list in place, which is what an import does.
class TeaData : public QWidget, private LazyListRows {
    Q_OBJECT
public:
    explicit TeaData(AppScope &scope, QWidget *parent = nullptr);

    // Records the committed text of a tea cell; a name also reaches the tea-name store at once.
    void onCellChanged(int position, const QString &key, const QString &text);

    LazyList &list() const { return *_list; }
    // The cell of a tea row in view: column 0 is the index, 1 the name.
    TeaCell *cell(int position, int column) const;

private:
    QWidget *createRow(QWidget *parent) override;
    void bindRow(QWidget *row, int position, bool fresh) override;

    void _rebuild();
    void _relabel();
    TitleCell *_buildIndexTitle(const QString &label);
    TitleCell *_buildNameTitle(const QString &label);
    void _buildIndexCell(TeaCell *cell, int position);
    void _buildNameCell(TeaCell *cell, int position);

    AppScope &_scope;
    LazyList *_list = nullptr;
    QWidget *_titleRow = nullptr;
    TitleCell *_indexTitle = nullptr;
    TitleCell *_nameTitle = nullptr;
    // The list the rows were last built from; only another object rebuilds them.
    TeaList _builtFrom;
};
