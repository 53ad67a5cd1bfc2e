#include "tables/title_cell.h"

#include "tables/error_color.h"

#include <QPainter>

#include <utility>

TitleCell::TitleCell(QString text, QSize size, QWidget *parent)
    : QWidget(parent), _text(std::move(text)) {
    setFixedSize(size);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void TitleCell::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    update();
}

void TitleCell::paintEvent(QPaintEvent *) {
    // Light grey and black in a light palette; in a dark one, a ground a little lighter than
    // the grid's with a light border and text.
    QPainter painter(this);
    painter.fillRect(rect(), titleFill(palette()));
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter, _text);
}
