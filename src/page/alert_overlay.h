#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QProgressBar;
class QPushButton;

// A modal alert drawn over a host widget: a dimmed barrier with a card holding a title, a text
// and its action buttons. A button closes it and runs its action; Escape or a click on the
// barrier closes it and runs the dismiss action; Return or Enter chooses the default button.
// Nothing beneath can be reached meanwhile. It opens with the keyboard on the default button; to
// assistive technology it is an alert named by its title (by its first line where it has none)
// and described by its text. Once it closes, the keyboard focus goes back where it was, unless
// the action chosen moves it on.
class AlertOverlay : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> onChosen;
        // Return or Enter chooses it; without one marked, the last action is the default.
        bool isDefault = false;
    };

    static AlertOverlay *open(QWidget *host, const QString &title, const QString &content,
                              const QList<Action> &actions, std::function<void()> onDismissed = {});

    QString title() const { return _title; }
    QString content() const { return _content; }
    // Closes it as Escape would.
    void dismiss();
    // Closes it and runs no action: what it stood for is over.
    void closeQuietly();
    // Shows a progress bar in the card, done of total; a total of 0 shows it busy.
    void setProgress(qint64 done, qint64 total);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Files dropped on it go nowhere: nothing beneath is to be reached.
    void dragEnterEvent(QDragEnterEvent *event) override;

private:
    AlertOverlay(QWidget *host, const QString &title, const QString &content,
                 const QList<Action> &actions, std::function<void()> onDismissed);
    void close(const std::function<void()> &then);

    QString _title;
    QString _content;
    QFrame *_card = nullptr;
    QPushButton *_defaultButton = nullptr;
    QProgressBar *_progress = nullptr;
    std::function<void()> _onDismissed;
    // What had the keyboard focus before the alert took it.
    QPointer<QWidget> _focusBefore;
    bool _closing = false;
};
