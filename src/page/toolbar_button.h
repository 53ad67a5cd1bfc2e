#pragma once

#include <QColor>
#include <QWidget>

// A plain filled box with rounded corners that reacts to a click anywhere in it. It shows no
// hover, press or focus feedback and takes no keyboard focus.
class ToolbarButton : public QWidget {
    Q_OBJECT
public:
    ToolbarButton(QColor fill, QSize size, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // What the box shows inside its fill; a centred label by default.
    virtual void paintContent(QPainter &painter);

private:
    QColor _fill;
    QString _text;
    bool _pressed = false;
};

// The language toggle: the same box showing a translate icon instead of a label.
class TranslateToggle : public ToolbarButton {
    Q_OBJECT
public:
    explicit TranslateToggle(QWidget *parent = nullptr);

protected:
    void paintContent(QPainter &painter) override;
};
