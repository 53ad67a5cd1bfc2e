/*
 * Asks for a row number in one field and passes the typed text on unchecked. open() sets the range
 * named in the prompt and words the texts. Return leaves the bar open, for the receiver to hide
 * once the text will do; Escape hides it and emits closed.
 */
#include "page/go_to_bar.h"

#include "vm/translate_vm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

GoToBar::GoToBar(TranslateVm &translate, QWidget *parent) : QWidget(parent), _translate(translate) {
    setObjectName(QStringLiteral("goToBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    _label = new QLabel(this);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("goToRowField"));
    // Only a hint to on-screen keyboards: other characters can still be typed and reach the
    // receiver.
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    _label->setBuddy(_field);
    layout->addWidget(_label);
    layout->addWidget(_field, 1);
    connect(_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT chosen(_field->text()); });
    connect(&_translate, &TranslateVm::changed, this, &GoToBar::_relabel);
    hide();
}

// The range is kept in members so that a language change can word the prompt again without a new
// open().
void GoToBar::_relabel() {
    const TranslateEnum language = _translate.language();
    _label->setText(TranslateExtension::goToRow().in(language));
    const QString prompt = TranslateExtension::goToRowPrompt(_first, _last).in(language);
    _field->setPlaceholderText(prompt);
    _field->setAccessibleName(TranslateExtension::goToRow().in(language));
    _field->setAccessibleDescription(prompt);
}

void GoToBar::open(int first, int last) {
    _first = first;
    _last = last;
    _relabel();
    show();
    _field->setFocus(Qt::ShortcutFocusReason);
    _field->selectAll();
}

void GoToBar::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        Q_EMIT closed();
        return;
    }
    QWidget::keyPressEvent(event);
}
