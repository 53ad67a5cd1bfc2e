#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TranslateVm;

// A line under the grid that says the file changed on disk while edits are pending, and offers
// what to do about it: Merge (the default, Return), Keep mine, Discard mine. It is an alert to
// assistive technology, said as it shows, and leaves the keyboard where it is until asked for.
class DiskChangeBar : public QWidget {
    Q_OBJECT
public:
    explicit DiskChangeBar(TranslateVm &translate, QWidget *parent = nullptr);

    // Shows the bar for the file; the keyboard stays where it is.
    void open(const QString &path);
    // Puts the keyboard on Merge.
    void takeFocus();
    QPushButton *mergeButton() const { return _merge; }

Q_SIGNALS:
    void mergeChosen();
    void keepMineChosen();
    void discardMineChosen();
    // The bar showed or hid.
    void shownChanged(bool shown);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _relabel();
    void _choose(void (DiskChangeBar::*signal)());

    TranslateVm &_translate;
    QString _path;
    QLabel *_label = nullptr;
    QPushButton *_merge = nullptr;
    QPushButton *_keepMine = nullptr;
    QPushButton *_discardMine = nullptr;
};
