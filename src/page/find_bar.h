#pragma once

#include "vm/cell_finder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CsvVm;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TranslateVm;

// The lines under the grid that find a text in the cells and replace it. It keeps the search
// and the match being shown; its owner moves through the tables.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(CsvVm &workbook, TranslateVm &translate, QWidget *parent = nullptr);

    // Shows the bar, with the replace line or without, and puts the keyboard in its find field.
    void open(bool replacing);
    // The search as last typed, which F3 goes on with after the bar closed; none while its text
    // is empty.
    const CellFinder *finder() const { return _finder.get(); }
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
    const std::optional<FoundCell> &current() const { return _current; }
    void setCurrent(const std::optional<FoundCell> &cell) { _current = cell; }
    // Whether the keyboard is in one of the bar's fields.
    bool hasKeyboard() const;

    QLineEdit *findField() const { return _findField; }
    QLineEdit *replaceField() const { return _replaceField; }

Q_SIGNALS:
    // The text, the case or the columns changed: the tables mark their cells anew.
    void searchChanged();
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

    CsvVm &_workbook;
    TranslateVm &_translate;
    std::unique_ptr<CellFinder> _finder;
    std::optional<FoundCell> _current;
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
