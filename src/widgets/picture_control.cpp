/*
 * Keeps an RGB picture the size of the control. Redraw refits it after a resize, lets the
 * descendant's Draw fill it and asks for a repaint, and the repaint only copies the exposed
 * rectangle.
 */
#include "widgets/picture_control.h"

#include <QPaintEvent>
#include <QPainter>

TPictureControl::TPictureControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPictureControl::Redraw()
{
    if (picture.size() != size())
        picture = QImage(size(), QImage::Format_RGB32);
    Draw(picture);
    ++redraws;
    update();
}

void TPictureControl::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.drawImage(e->rect().topLeft(), picture, e->rect());
}

void TPictureControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Redraw();
}
