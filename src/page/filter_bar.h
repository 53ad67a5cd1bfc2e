#pragma once

#include "model/settings_field.h"
#include "workbook/row_filter.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TranslateVm;

// The line under the grid that shows only the settings rows that matter: those with a failing
// value, with a change, with a find match, or whose column equals, or lies between, values
// given. Apply (Return) shows them; Show all (Escape) shows every row again and closes it.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(TranslateVm &translate, QWidget *parent = nullptr);

    // Shows the bar and puts the keyboard in it; with a column, the filter is that column
    // equal to the value.
    void open();
    void openFor(SettingsField column, const QString &value);
    RowFilter filter() const;
    QComboBox *kindChoice() const { return _kind; }
    QLineEdit *valueField() const { return _value; }
    QLineEdit *upToField() const { return _upTo; }

Q_SIGNALS:
    void applyRequested();
    // Every row shown again; the bar has closed.
    void showAllRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _relabel();
    // The column and values only where the kind takes them.
    void _showFields();
    void _showAll();

    TranslateVm &_translate;
    QLabel *_label = nullptr;
    QComboBox *_kind = nullptr;
    QComboBox *_column = nullptr;
    QLineEdit *_value = nullptr;
    QLabel *_and = nullptr;
    QLineEdit *_upTo = nullptr;
    QPushButton *_apply = nullptr;
    QPushButton *_all = nullptr;
};
