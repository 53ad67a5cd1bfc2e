#pragma once

#include "workbook/cell_finder.h"

#include <QWidget>

#include <functional>
#include <optional>

class FindController;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TranslateVm;

// The lines under the grid that find a text in the cells and replace it. It hands what is typed
// to the find controller, which keeps the search and the match shown; its owner moves through
// the tables.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(FindController &find, TranslateVm &translate, QWidget *parent = nullptr);

    // Shows the bar, with the replace line or without, and puts the keyboard in its find field.
    void open(bool replacing);
    QString replacement() const;
    Qt::CaseSensitivity sensitivity() const;
    // The text typed with the options ticked.
    FindPattern pattern() const;
    FindScope scope() const;
    // Where the rows selected come from, for "in the selected rows": none while none is.
    void setSelectedRowsSource(std::function<std::optional<FindScope::Rows>()> source) {
        _selectedRows = std::move(source);
    }
    // The selection changed: a search in the selected rows is made again.
    void selectionChanged();
    // Whether the keyboard is in one of the bar's fields.
    bool hasKeyboard() const;

    QLineEdit *findField() const { return _findField; }
    QLineEdit *replaceField() const { return _replaceField; }

Q_SIGNALS:
    void nextRequested(bool forward);
    void replaceRequested();
    void replaceAllRequested();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _relabel();
    void _search();

    FindController &_find;
    TranslateVm &_translate;
    QLabel *_findLabel = nullptr;
    QLineEdit *_findField = nullptr;
    QPushButton *_previous = nullptr;
    QPushButton *_next = nullptr;
    QCheckBox *_matchCase = nullptr;
    QCheckBox *_wholeCell = nullptr;
    QCheckBox *_regularExpression = nullptr;
    QCheckBox *_inSelectedRows = nullptr;
    // Why the regular expression does not compile, under the find field.
    QLabel *_patternError = nullptr;
    std::function<std::optional<FindScope::Rows>()> _selectedRows;
    QComboBox *_columns = nullptr;
    QPushButton *_close = nullptr;
    QLabel *_replaceLabel = nullptr;
    QLineEdit *_replaceField = nullptr;
    QPushButton *_replace = nullptr;
    QPushButton *_replaceAll = nullptr;
};
