#include "shell/panel_wid_dir.h"

#include "core/sys_utils.h"

#include <QMouseEvent>
#include <QPainter>

TPanelWidDir::TPanelWidDir(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    look.Color = palette().color(QPalette::Window);
    resize(25, 25);
    redraw();
}

void TPanelWidDir::SetWidthDir(int Width, int Direction)
{
    const int w = LimitInt(0, 360, Width), d = WrapInt(0, 359, Direction);
    if (w == pieWidth && d == direction)
        return;
    pieWidth = w;
    direction = d;
    redraw();
    if (OnChanged)
        OnChanged(this);
}

void TPanelWidDir::SetColor(const QColor& C)
{
    look.Color = C;
    redraw();
}

void TPanelWidDir::SetPieEdgeColor(const QColor& C)
{
    look.PieEdgeColor = C;
    redraw();
}

void TPanelWidDir::SetPieFillColor(const QColor& C)
{
    look.PieFillColor = C;
    redraw();
}

void TPanelWidDir::SetBearColor(const QColor& C)
{
    look.BearColor = C;
    redraw();
}

void TPanelWidDir::SetDirOffset(int Value)
{
    look.DirOffset = Value;
    redraw();
}

void TPanelWidDir::SetFlipped(bool On)
{
    look.Flipped = On;
    redraw();
}

void TPanelWidDir::SetBearOn(bool On)
{
    look.BearOn = On;
    redraw();
}

void TPanelWidDir::SetBearMark(int Value)
{
    // The whole picture is redrawn, so no old line can stay behind.
    bearMark = Value;
    redraw();
}

void TPanelWidDir::redraw()
{
    if (picture.size() != size())
        picture = QImage(size(), QImage::Format_RGB32);
    DrawSectorPie(picture, look, pieWidth, direction, Mark());
    ++redraws;
    update();
}

void TPanelWidDir::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.drawImage(e->rect().topLeft(), picture, e->rect());
}

void TPanelWidDir::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    redraw();
}

void TPanelWidDir::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}
