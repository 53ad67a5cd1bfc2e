#pragma once

#include "workbook/workbook_review.h"

#include <QWidget>

#include <memory>

class CsvVm;
class QLabel;
class QListView;
class QPushButton;
class QTabWidget;
class QTimer;
class ReviewListModel;
class TranslateVm;

// The panel under the grid that lists, in file order, everything an export would write
// differently from the file, and every failing value: each entry goes to its cell, and a change
// can be reverted, one or all, each as one step.
class ReviewPanel : public QWidget {
    Q_OBJECT
public:
    ReviewPanel(CsvVm &workbook, TranslateVm &translate, QWidget *parent = nullptr);
    ~ReviewPanel() override;

    // Shows the panel as the workbook stands and puts the keyboard in its list of changes.
    void open();
    const WorkbookReview &review() const { return *_review; }
    QListView *changesList() const { return _changes; }
    QListView *failingList() const { return _failing; }
    // Reverts the change chosen in the list; all changes.
    void revertChosen();
    void revertAll();

Q_SIGNALS:
    // The user activated an entry that stands at a cell.
    void entryActivated(const ReviewEntry &entry);
    void closed();
    // A change or all of them were reverted, as a step the workbook took.
    void reverted();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _refresh();
    void _relabel();
    void _activate(const ReviewEntry &entry);

    CsvVm &_workbook;
    TranslateVm &_translate;
    std::unique_ptr<WorkbookReview> _review;
    QLabel *_title = nullptr;
    QLabel *_summary = nullptr;
    QTabWidget *_tabs = nullptr;
    QListView *_changes = nullptr;
    QListView *_failing = nullptr;
    ReviewListModel *_changesModel = nullptr;
    ReviewListModel *_failingModel = nullptr;
    QPushButton *_revert = nullptr;
    QPushButton *_revertAll = nullptr;
    QPushButton *_close = nullptr;
    // A panel left open follows the workbook after a pause in the changes.
    QTimer *_refreshTimer = nullptr;
};
