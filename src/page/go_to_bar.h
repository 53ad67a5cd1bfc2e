#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class TranslateVm;

// A line under the grid that asks for a row number: Return goes there, Escape closes it.
class GoToBar : public QWidget {
    Q_OBJECT
public:
    explicit GoToBar(TranslateVm &translate, QWidget *parent = nullptr);

    // Shows the bar for rows first to last and puts the keyboard in it.
    void open(int first, int last);
    QLineEdit *field() const { return _field; }

Q_SIGNALS:
    // The user typed a text and pressed Return; whether it names a row is the owner's to say.
    void chosen(const QString &typed);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _relabel();

    TranslateVm &_translate;
    int _first = 0;
    int _last = 0;
    QLabel *_label = nullptr;
    QLineEdit *_field = nullptr;
};
