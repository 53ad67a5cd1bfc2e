#pragma once

#include <QAbstractButton>
#include <QColor>

// A plain filled box with rounded corners that reacts to a click anywhere in it. It shows no
// hover, press or focus feedback and takes no keyboard focus; to assistive technology it is a
// push button named by its label.
class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarButton(QColor fill, QSize size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    // What the box shows inside its fill; a centred label by default.
    virtual void paintContent(QPainter &painter);
    QColor fill() const { return _fill; }
    // The colour that text and lines take on the ground given, readable by 4.5:1.
    QColor inkOn(const QColor &ground) const;

private:
    QColor _fill;
};

// The language toggle: the same box showing a translate icon instead of a label.
class TranslateToggle : public ToolbarButton {
    Q_OBJECT
public:
    explicit TranslateToggle(QWidget *parent = nullptr);

protected:
    void paintContent(QPainter &painter) override;
};
