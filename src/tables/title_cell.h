#pragma once

#include <QWidget>

// A column title: bold text centred on a grey a little off the grid's ground, inside a thin
// border in the text's colour: light grey and black in a light palette. A line break in the text
// shows it on two lines.
class TitleCell : public QWidget {
    Q_OBJECT
public:
    TitleCell(QString text, QSize size, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
};
