#include "page/alert_overlay.h"

#include "page/accessible_role.h"
#include "tables/error_color.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A push button whose default and focus frame stand out from its face and from the card: the
// style draws them in a darkened selection colour, which all but vanishes on a dark card. The
// face is read off the style's own drawing, whatever the style.
class AlertButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override {
        QStyleOptionButton option;
        initStyleOption(&option);
        const qreal ratio = devicePixelRatioF();
        QImage drawn(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        {
            QPainter onImage(&drawn);
            style()->drawControl(QStyle::CE_PushButton, &option, &onImage, this);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, drawn);
        if (!isDefault() && !hasFocus())
            return;
        // Left of the label: the face shades from top to bottom.
        const auto face = [&drawn, ratio](int y) { return drawn.pixelColor(QPoint(5, y) * ratio); };
        const QColor frame = standingOut(
            focusFrameColor(palette()), palette().color(QPalette::ButtonText),
            {face(4), face(height() / 2), face(height() - 5), palette().color(QPalette::Window)},
            outlineContrast);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(frame, 1));
        painter.setBrush(Qt::NoBrush);
        // Over the style's own frame, along the button's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
};

} // namespace

AlertOverlay *AlertOverlay::open(QWidget *host, const QString &title, const QString &content,
                                 const QList<Action> &actions, std::function<void()> onDismissed) {
    auto *overlay = new AlertOverlay(host, title, content, actions, std::move(onDismissed));
    // Read before setFocus below moves the focus, so that close can return it.
    overlay->_focusBefore = host->window()->focusWidget();
    overlay->show();
    overlay->raise();
    // On its default button a screen reader says which prompt it is and what Return does.
    QWidget *focus = overlay->_defaultButton;
    (focus ? focus : overlay)->setFocus(Qt::OtherFocusReason);
    return overlay;
}

AlertOverlay::AlertOverlay(QWidget *host, const QString &title, const QString &content,
                           const QList<Action> &actions, std::function<void()> onDismissed)
    : QWidget(host), _title(title), _content(content), _onDismissed(std::move(onDismissed)) {
    setObjectName(QStringLiteral("alert"));
    // An alert to assistive technology, as a message box is: named by its title, or by its
    // question where it has none, and told by its text.
    giveAccessibleRole<AlertOverlay>(QAccessible::AlertMessage);
    if (title.isEmpty()) {
        const qsizetype lineEnd = content.indexOf(u'\n');
        setAccessibleName(content.left(lineEnd));
        setAccessibleDescription(lineEnd < 0 ? QString() : content.mid(lineEnd + 1));
    } else {
        setAccessibleName(title);
        setAccessibleDescription(content);
    }
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setGeometry(host->rect());
    host->installEventFilter(this);

    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("alertCard"));
    // The window itself has a transparent ground; the card takes the platform's window colour,
    // opaque, so that what it says never mixes with what lies beneath.
    QPalette cardPalette = palette();
    QColor ground = QApplication::palette().color(QPalette::Window);
    ground.setAlpha(255);
    cardPalette.setColor(QPalette::Window, ground);
    cardPalette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    _card->setPalette(cardPalette);
    _card->setAutoFillBackground(true);
    _card->setFrameShape(QFrame::StyledPanel);
    _card->setMinimumWidth(320);
    _card->setMaximumWidth(560);
    auto *layout = new QVBoxLayout(_card);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);

    if (!title.isEmpty()) {
        auto *titleLabel = new QLabel(title, _card);
        titleLabel->setObjectName(QStringLiteral("alertTitle"));
        QFont titleFont = titleLabel->font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
        titleLabel->setFont(titleFont);
        layout->addWidget(titleLabel);
    }

    auto *contentLabel = new QLabel(content, _card);
    contentLabel->setObjectName(QStringLiteral("alertContent"));
    contentLabel->setWordWrap(true);
    contentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(contentLabel);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    bool defaultMarked = false;
    for (const Action &action : actions) {
        auto *button = new AlertButton(action.label, _card);
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this,
                [this, then = action.onChosen] { close(then); });
        buttons->addWidget(button);
        if (action.isDefault || !defaultMarked) {
            _defaultButton = button;
            defaultMarked = action.isDefault;
        }
    }
    // Only the one Return chooses is marked, for the eye and for a screen reader.
    if (_defaultButton)
        _defaultButton->setDefault(true);
    layout->addLayout(buttons);
    _card->adjustSize();
    _card->move((width() - _card->width()) / 2, (height() - _card->height()) / 2);
}

void AlertOverlay::dismiss() {
    close(_onDismissed);
}

void AlertOverlay::closeQuietly() {
    // An empty function: neither an action nor _onDismissed is called.
    close({});
}

void AlertOverlay::setProgress(qint64 done, qint64 total) {
    if (!_progress) {
        _progress = new QProgressBar(_card);
        _progress->setObjectName(QStringLiteral("alertProgress"));
        _progress->setRange(0, 1000);
        _progress->setTextVisible(false);
        // Above the buttons.
        auto *layout = static_cast<QVBoxLayout *>(_card->layout());
        // The row of buttons is the layout's last item: with a title, a text and the buttons the
        // count is 3, and the bar goes in at 2.
        layout->insertWidget(layout->count() - 1, _progress);
        // Shown before the card is measured, as a layout leaves hidden widgets out of its size.
        _progress->show();
        _card->adjustSize();
        _card->move((width() - _card->width()) / 2, (height() - _card->height()) / 2);
    }
    // With no known total the range 0 to 0 makes Qt show a busy bar, and the division below is
    // never reached with zero.
    if (total <= 0) {
        _progress->setRange(0, 0);
        return;
    }
    // Set again each time, as an earlier call without a total may have left the bar busy. 3 of 8
    // gives 375, and a count past the total stays at 1000.
    _progress->setRange(0, 1000);
    _progress->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
}

void AlertOverlay::dragEnterEvent(QDragEnterEvent *event) {
    event->ignore();
}

void AlertOverlay::close(const std::function<void()> &then) {
    // The overlay lives on until the event loop deletes it, so a second call can still come; only
    // the first one's function is run.
    if (_closing)
        return;
    _closing = true;
    // Back where the user was, before hiding hands the focus to whatever comes next; an action
    // that goes elsewhere moves it on.
    if (_focusBefore && _focusBefore->isVisible() && _focusBefore->isEnabled())
        _focusBefore->setFocus(Qt::OtherFocusReason);
    hide();
    // Not deleted at once: close may be running inside a click of one of its own buttons, and
    // `then` may refer to _onDismissed, a member of this object.
    deleteLater();
    if (then)
        then();
}

void AlertOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void AlertOverlay::mousePressEvent(QMouseEvent *event) {
    // A press on a bare part of the card comes up here too, since a plain frame does not handle
    // it, so the place is checked. Both positions are in the overlay's coordinates.
    if (!_card->geometry().contains(event->position().toPoint()))
        dismiss();
}

void AlertOverlay::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Reached where the focused widget did not take the key itself, as when the overlay has the
    // focus.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _defaultButton) {
        _defaultButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AlertOverlay::focusNextPrevChild(bool next) {
    // Tab moves among the alert's own buttons and never to the screen beneath.
    QList<QPushButton *> buttons = _card->findChildren<QPushButton *>();
    // True tells Qt that Tab has been dealt with, so the focus stays even where there is no button
    // to move to.
    if (buttons.isEmpty())
        return true;
    qsizetype current = buttons.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    // Of three buttons, Tab on the last gives (2 + 1) % 3 = 0 and Backtab on the first (0 + 2) % 3
    // = 2; adding size - 1 keeps the sum from going below zero. With no button focused, either way
    // starts at the first.
    current = current < 0 ? 0 : (current + (next ? 1 : buttons.size() - 1)) % buttons.size();
    buttons.at(current)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool AlertOverlay::eventFilter(QObject *watched, QEvent *event) {
    // The constructor puts the overlay in no layout, so it must follow the host's size itself and
    // centre the card anew.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        _card->move((width() - _card->width()) / 2, (height() - _card->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}
