#include "tables/title_cell.h"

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
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter, _text);
}
