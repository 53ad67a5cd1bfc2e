#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TranslateVm;

// A line under the grid that says the file changed on disk while edits are pending, and offers
// what to do about it: Merge (the default, Return), Keep mine, Discard mine.
class DiskChangeBar : public QWidget {
    Q_OBJECT
public:
    explicit DiskChangeBar(TranslateVm &translate, QWidget *parent = nullptr);

    // Shows the bar for the file and puts the keyboard on Merge.
    void open(const QString &path);
    QPushButton *mergeButton() const { return _merge; }

Q_SIGNALS:
    void mergeChosen();
    void keepMineChosen();
    void discardMineChosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;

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
