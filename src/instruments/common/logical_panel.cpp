/*
 * Wraps a TLogicalCanvas in a widget. Drawing calls go to the canvas and then schedule a repaint
 * of only what changed. paintEvent copies the canvas's pixels for the exposed rectangle. A resize
 * gives the canvas the new size before OnResized runs, and mouse positions are turned into logical
 * coordinates before the callbacks get them.
 */
#include "instruments/common/logical_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TLogicalPanel::TLogicalPanel(QWidget* Parent) : QWidget(Parent)
{
    // Every paint covers its rectangle from the canvas, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive without a button held too, so OnLogicalMouseMove sees plain hovering.
    setMouseTracking(true);
    canvas.Resize(size());
}

void TLogicalPanel::DrawPixel(const QColor& Colour, double X, double Y)
{
    canvas.DrawPixel(Colour, X, Y);
    // A point a record: the whole panel again for it cost a full copy to the screen.
    if (!std::isfinite(X) || !std::isfinite(Y))
        return;
    const QRect at(canvas.LogicalToPixelX(X), canvas.LogicalToPixelY(Y), 1, 1);
    // A point off the picture schedules no repaint.
    if (canvas.Image().rect().contains(at))
        update(at);
}

void TLogicalPanel::Scroll(int DX, int DY)
{
    canvas.Scroll(DX, DY);
    update();
}

void TLogicalPanel::Fill()
{
    canvas.Fill();
    update();
}

void TLogicalPanel::SetWindow(double Left, double Right, double Top, double Bottom)
{
    canvas.SetWindow(Left, Right, Top, Bottom);
    Fill();
}

void TLogicalPanel::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Canvas pixels lie one to one on widget pixels, so the exposed rectangle is both the source
    // and the target.
    p.drawImage(e->rect().topLeft(), canvas.Image(), e->rect());
}

void TLogicalPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    canvas.Resize(size());
    if (OnResized)
        OnResized(this);
}

void TLogicalPanel::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    const QPoint at = e->position().toPoint();
    if (OnLogicalMouseDown)
        OnLogicalMouseDown(this, e->button(), e->modifiers(), canvas.PixelToLogicalX(at.x()), canvas.PixelToLogicalY(at.y()));
}

void TLogicalPanel::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    const QPoint at = e->position().toPoint();
    if (OnLogicalMouseUp)
        OnLogicalMouseUp(this, e->button(), e->modifiers(), canvas.PixelToLogicalX(at.x()), canvas.PixelToLogicalY(at.y()));
}

void TLogicalPanel::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    const QPoint at = e->position().toPoint();
    if (OnLogicalMouseMove)
        OnLogicalMouseMove(this, e->modifiers(), canvas.PixelToLogicalX(at.x()), canvas.PixelToLogicalY(at.y()));
}
