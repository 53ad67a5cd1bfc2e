/*
 * Shows a bar with a message about one path and three choices, and turns each click into a signal.
 * open() stores the path, fills in the texts and shows the bar; a button, or Return, then goes
 * through _choose, which emits the matching signal and hides the bar. The texts are built anew
 * from the stored path whenever the translations change, and each showing or hiding is reported
 * through shownChanged.
 */
#include "page/disk_change_bar.h"

#include "page/accessible_role.h"
#include "vm/translate_vm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

DiskChangeBar::DiskChangeBar(TranslateVm &translate, QWidget *parent)
    : QWidget(parent), _translate(translate) {
    giveAccessibleRole<DiskChangeBar>(QAccessible::AlertMessage, Modality::NotModal);
    setObjectName(QStringLiteral("diskChangeBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    _label = new QLabel(this);
    _label->setWordWrap(true);
    _merge = new QPushButton(this);
    _merge->setObjectName(QStringLiteral("mergeButton"));
    _merge->setDefault(true);
    _keepMine = new QPushButton(this);
    _keepMine->setObjectName(QStringLiteral("keepMineButton"));
    _discardMine = new QPushButton(this);
    _discardMine->setObjectName(QStringLiteral("discardMineButton"));
    layout->addWidget(_label, 1);
    layout->addWidget(_merge);
    layout->addWidget(_keepMine);
    layout->addWidget(_discardMine);
    connect(_merge, &QPushButton::clicked, this, [this] { _choose(&DiskChangeBar::mergeChosen); });
    connect(_keepMine, &QPushButton::clicked, this,
            [this] { _choose(&DiskChangeBar::keepMineChosen); });
    connect(_discardMine, &QPushButton::clicked, this,
            [this] { _choose(&DiskChangeBar::discardMineChosen); });
    // The labels stay empty until open() or a language change runs this slot, as the constructor
    // does not fill them.
    connect(&_translate, &TranslateVm::changed, this, &DiskChangeBar::_relabel);
    hide();
}

void DiskChangeBar::_relabel() {
    const TranslateEnum language = _translate.language();
    _label->setText(TranslateExtension::diskChangedWhileEditing(_path).in(language));
    _merge->setText(TranslateExtension::mergeChoice().in(language));
    _keepMine->setText(TranslateExtension::keepMineChoice().in(language));
    _discardMine->setText(TranslateExtension::discardMineChoice().in(language));
    setAccessibleName(TranslateExtension::diskChangedTitle().in(language));
    setAccessibleDescription(_label->text());
}

// The path comes first, since the message is built from it, and the texts precede show(), so that
// the bar never appears with those of an earlier file.
void DiskChangeBar::open(const QString &path) {
    _path = path;
    _relabel();
    show();
}

void DiskChangeBar::takeFocus() {
    if (isVisible())
        _merge->setFocus(Qt::ShortcutFocusReason);
}

void DiskChangeBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when the window is minimised or restored;
    // the bar itself is then still open, so they are not reported.
    if (!event->spontaneous())
        Q_EMIT shownChanged(true);
}

void DiskChangeBar::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        Q_EMIT shownChanged(false);
}

void DiskChangeBar::_choose(void (DiskChangeBar::*signal)()) {
    // The choice gives the keyboard back first, so that hiding the bar sends it nowhere else.
    Q_EMIT(this->*signal)();
    hide();
}

void DiskChangeBar::keyPressEvent(QKeyEvent *event) {
    // Return chooses Merge from anywhere in the bar, as the default of a prompt would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused Keep mine or Discard mine is clicked itself; with the focus on Merge, on no
        // button or nowhere in the bar, Merge is.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button != _merge)
            button->click();
        else
            _merge->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
