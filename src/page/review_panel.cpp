/*
 * Takes a snapshot of the workbook as a WorkbookReview and shows its changes and failing values in
 * two lists. The list models own no entries: they point into the snapshot, so each refresh must
 * hand them the new vectors before the old snapshot is freed. Changes in the workbook lead to a
 * delayed refresh, a change of language only to new texts from the same snapshot. Reverting goes
 * to the workbook, then refreshes at once, and signals tell the owner what was activated, reverted
 * or closed.
 */
#include "page/review_panel.h"

#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The entries of one list; each line is made only when the view shows it, so that a list of a
// hundred thousand changes opens at once.
class ReviewListModel : public QAbstractListModel {
public:
    ReviewListModel(TranslateVm &translate, QObject *parent)
        : QAbstractListModel(parent), _translate(translate) {}

    // The entries, and how many more the review left out, said in a last line.
    void setEntries(const std::vector<ReviewEntry> *entries, qint64 unlisted) {
        // The vector is borrowed and must outlive its use here. A reset also makes the view forget
        // its current row, so a caller that wants to keep it reads it beforehand.
        beginResetModel();
        _entries = entries;
        _unlisted = unlisted;
        endResetModel();
    }
    // Texts are made in data(), so telling the view that the rows changed is enough to show
    // another language, and the chosen row stays. An empty list has no first or last index to
    // name.
    void relabel() {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
    // Null for the closing line about unlisted entries, too: with 3 entries and 7 unlisted there
    // are 4 rows, and row 3 has no entry behind it. Activating or reverting that line therefore
    // does nothing.
    const ReviewEntry *entry(const QModelIndex &at) const {
        if (!_entries || !at.isValid() || size_t(at.row()) >= _entries->size())
            return nullptr;
        return &(*_entries)[size_t(at.row())];
    }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() || !_entries ? 0 : int(_entries->size()) + (_unlisted > 0 ? 1 : 0);
    }
    QVariant data(const QModelIndex &at, int role) const override {
        const bool textRole =
            role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole;
        const ReviewEntry *shown = entry(at);
        if (!shown) {
            if (textRole && at.isValid() && at.row() == rowCount() - 1 && _unlisted > 0)
                return WorkbookReview::unlisted(_unlisted).in(_translate.language());
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return WorkbookReview::describe(*shown).in(_translate.language());
        return {};
    }

private:
    TranslateVm &_translate;
    // Points into the panel's current review; null until the first refresh.
    const std::vector<ReviewEntry> *_entries = nullptr;
    qint64 _unlisted = 0;
};

namespace {

QListView *entryList(QWidget *parent, const char *name, ReviewListModel *model) {
    auto *list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    // Every line is as high as the others: the view lays out none it does not show.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    return list;
}

} // namespace

ReviewPanel::ReviewPanel(CsvVm &workbook, TranslateVm &translate, QWidget *parent)
    : QWidget(parent), _workbook(workbook), _translate(translate) {
    setObjectName(QStringLiteral("reviewPanel"));
    setFixedHeight(220);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    auto *header = new QHBoxLayout();
    _title = new QLabel(this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _summary = new QLabel(this);
    _summary->setObjectName(QStringLiteral("reviewSummary"));
    _revert = new QPushButton(this);
    _revert->setObjectName(QStringLiteral("revertChange"));
    _revertAll = new QPushButton(this);
    _revertAll->setObjectName(QStringLiteral("revertAll"));
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("closeReview"));
    for (QPushButton *button : {_revert, _revertAll, _close})
        button->setAutoDefault(false);
    header->addWidget(_title);
    header->addWidget(_summary, 1);
    header->addWidget(_revert);
    header->addWidget(_revertAll);
    header->addWidget(_close);
    layout->addLayout(header);

    _changesModel = new ReviewListModel(_translate, this);
    _failingModel = new ReviewListModel(_translate, this);
    _tabs = new QTabWidget(this);
    _changes = entryList(_tabs, "reviewChanges", _changesModel);
    _failing = entryList(_tabs, "reviewFailing", _failingModel);
    _tabs->addTab(_changes, QString());
    _tabs->addTab(_failing, QString());
    layout->addWidget(_tabs, 1);

    for (QListView *list : {_changes, _failing}) {
        // The cast holds because entryList was given a ReviewListModel for both lists.
        auto *model = static_cast<ReviewListModel *>(list->model());
        connect(list, &QListView::activated, this, [this, model](const QModelIndex &at) {
            if (const ReviewEntry *entry = model->entry(at))
                _activate(*entry);
        });
    }
    connect(_revert, &QPushButton::clicked, this, &ReviewPanel::revertChosen);
    connect(_revertAll, &QPushButton::clicked, this, &ReviewPanel::revertAll);
    connect(_close, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT closed();
    });

    _refreshTimer = new QTimer(this);
    _refreshTimer->setSingleShot(true);
    _refreshTimer->setInterval(200);
    connect(_refreshTimer, &QTimer::timeout, this, &ReviewPanel::_refresh);
    // Each change starts the 200 ms anew: changes at 0, 100 and 150 ms give one refresh, at 350
    // ms. A hidden panel skips this, since open() refreshes anyway.
    connect(&_workbook, &CsvVm::changed, this, [this] {
        if (isVisible())
            _refreshTimer->start();
    });
    connect(&_translate, &TranslateVm::changed, this, &ReviewPanel::_relabel);
    // Hidden explicitly, so that showing the parent does not bring the panel up with it.
    hide();
}

ReviewPanel::~ReviewPanel() = default;

void ReviewPanel::open() {
    _refresh();
    show();
    // The failing tab comes first only when there are no changes but some values fail; with both
    // lists empty the changes tab shows.
    _tabs->setCurrentIndex(_review->changes().empty() && !_review->failing().empty() ? 1 : 0);
    QListView *list = _tabs->currentIndex() == 0 ? _changes : _failing;
    list->setFocus(Qt::ShortcutFocusReason);
    // A row kept from an earlier opening stays; otherwise the first is chosen, so the keys have
    // something to act on.
    if (list->model()->rowCount() > 0 && !list->currentIndex().isValid())
        list->setCurrentIndex(list->model()->index(0, 0));
}

void ReviewPanel::_refresh() {
    // A refresh still waiting would only repeat this one.
    _refreshTimer->stop();
    // The lists keep their place: the row chosen stays chosen where it still is.
    const int changesRow = _changes->currentIndex().row();
    // Both rows are read before setEntries resets the models; -1 stands for no row chosen.
    const int failingRow = _failing->currentIndex().row();
    auto review = std::make_unique<WorkbookReview>(_workbook);
    _changesModel->setEntries(&review->changes(), review->unlistedChanges());
    _failingModel->setEntries(&review->failing(), review->unlistedFailing());
    // The old review dies here, when neither model points into it any more. Moving the pointer
    // leaves the new review where it is, so the vectors just handed over stay valid.
    _review = std::move(review);
    // Restores by row number, not by entry. If the last of five changes is reverted, row 4 becomes
    // row 3; if one further up goes, the entry that followed it takes its row and is chosen next.
    const auto restore = [](QListView *list, int row) {
        const int rows = list->model()->rowCount();
        if (rows > 0 && row >= 0)
            list->setCurrentIndex(list->model()->index(qMin(row, rows - 1), 0));
    };
    restore(_changes, changesRow);
    restore(_failing, failingRow);
    _relabel();
}

void ReviewPanel::_relabel() {
    // The language can change before the panel was ever opened, when there is no review to
    // describe.
    if (!_review)
        return;
    const TranslateEnum language = _translate.language();
    _title->setText(TranslateExtension::reviewChanges().in(language));
    _summary->setText(
        WorkbookReview::summary(_review->changeCount(), _review->changedRowCount()).in(language));
    // The tabs count what the lists leave out as well: 3 listed and 7 unlisted changes show as 10.
    const qint64 changes = qint64(_review->changes().size()) + _review->unlistedChanges();
    const qint64 failing = qint64(_review->failing().size()) + _review->unlistedFailing();
    _tabs->setTabText(0, TranslateExtension::changesTab(changes).in(language));
    _tabs->setTabText(1, TranslateExtension::failingTab(failing).in(language));
    _changes->setAccessibleName(TranslateExtension::reviewChanges().in(language));
    _failing->setAccessibleName(TranslateExtension::failingTab(failing).in(language));
    _revert->setText(TranslateExtension::revertChange().in(language));
    _revertAll->setText(TranslateExtension::revertAllChanges().in(language));
    _close->setText(TranslateExtension::closeBar().in(language));
    _revert->setEnabled(!_review->changes().empty());
    _revertAll->setEnabled(!_review->changes().empty());
    _changesModel->relabel();
    _failingModel->relabel();
}

void ReviewPanel::_activate(const ReviewEntry &entry) {
    // An entry without a table has no cell to go to, so it is not passed on.
    if (entry.table)
        Q_EMIT entryActivated(entry);
}

void ReviewPanel::revertChosen() {
    const ReviewEntry *entry = _changesModel->entry(_changes->currentIndex());
    if (!entry)
        return;
    // The entry lives in the current review. Because the workbook's changed signal only starts the
    // timer, the review is not replaced during this call; after _refresh() the pointer is dead and
    // must not be used.
    _workbook.revert(*entry);
    _refresh();
    // A click on the button may have taken the focus, and the button may now be disabled; back in
    // the list, Delete can revert the next change.
    _changes->setFocus(Qt::OtherFocusReason);
    Q_EMIT reverted();
}

void ReviewPanel::revertAll() {
    _workbook.revertAll();
    _refresh();
    Q_EMIT reverted();
}

// Gets the keys that the focused child leaves unhandled. Escape closes just as the button does.
void ReviewPanel::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        Q_EMIT closed();
        return;
    }
    // Delete reverts the change chosen, as it takes a line out of the list.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        _changes->hasFocus()) {
        revertChosen();
        return;
    }
    QWidget::keyPressEvent(event);
}
