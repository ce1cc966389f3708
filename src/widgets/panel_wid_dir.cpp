/*
 * Wraps the sector pie as a clickable control. Width, direction and bearing mark are kept here,
 * and colours and flags in a TSectorPieLook. Every setter ends in Redraw, which calls back into
 * Draw to paint the whole pie through DrawSectorPie.
 */
#include "widgets/panel_wid_dir.h"

#include "core/sys_utils.h"

#include <QMouseEvent>

TPanelWidDir::TPanelWidDir(QWidget* parent) : TPictureControl(parent)
{
    look.Color = palette().color(QPalette::Window);
    resize(25, 25);
    Redraw();
}

void TPanelWidDir::SetWidthDir(int Width, int Direction)
{
    const int w = LimitInt(0, 360, Width), d = WrapInt(0, 359, Direction);
    // The clamped values are compared, not the arguments: a width of 400 while 360 is already set
    // is no change, so there is no repaint and no OnChanged.
    if (w == pieWidth && d == direction)
        return;
    pieWidth = w;
    direction = d;
    Redraw();
    if (OnChanged)
        OnChanged(this);
}

void TPanelWidDir::SetColor(const QColor& C)
{
    look.Color = C;
    Redraw();
}

void TPanelWidDir::SetPieEdgeColor(const QColor& C)
{
    look.PieEdgeColor = C;
    Redraw();
}

void TPanelWidDir::SetPieFillColor(const QColor& C)
{
    look.PieFillColor = C;
    Redraw();
}

void TPanelWidDir::SetBearColor(const QColor& C)
{
    look.BearColor = C;
    Redraw();
}

void TPanelWidDir::SetDirOffset(int Value)
{
    look.DirOffset = Value;
    Redraw();
}

void TPanelWidDir::SetFlipped(bool On)
{
    look.Flipped = On;
    Redraw();
}

void TPanelWidDir::SetBearOn(bool On)
{
    look.BearOn = On;
    Redraw();
}

void TPanelWidDir::SetBearMark(int Value)
{
    // The whole picture is redrawn, so no old line can stay behind.
    bearMark = Value;
    Redraw();
}

void TPanelWidDir::Draw(QImage& Picture)
{
    DrawSectorPie(Picture, look, pieWidth, direction, Mark());
}

void TPanelWidDir::mouseReleaseEvent(QMouseEvent* e)
{
    // Only a release inside the control counts, so a press that is dragged off the control ends
    // without a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}
