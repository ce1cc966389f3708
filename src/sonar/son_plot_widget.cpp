#include "sonar/son_plot_widget.h"

#include "shell/v4_bitmap_control.h"

#include <QMouseEvent>
#include <QToolTip>

TSonPlotWidget::TSonPlotWidget(QWidget* parent) : QWidget(parent)
{
    // The bitmap covers the client area: no erase, nothing to flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setMinimumSize(10, 10);
    plot.View = this;
    plot.SetClientSize(width(), height());
}

TSonPlotWidget::~TSonPlotWidget()
{
    plot.View = nullptr;
}

void TSonPlotWidget::paintEvent(QPaintEvent* e)
{
    TV4BitmapControl::PaintImage(this, e, plot.Bitmap().Image());
}

void TSonPlotWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    plot.SetClientSize(width(), height());
}

void TSonPlotWidget::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    plot.MouseDown(e->button(), p.x(), p.y());
}

void TSonPlotWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    plot.MouseMove(p.x(), p.y());
}

void TSonPlotWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    plot.MouseUp(e->button(), p.x(), p.y());
}

void TSonPlotWidget::InvalidateArea(const QRect& R)
{
    repaint(R & rect());
}

void TSonPlotWidget::Invalidate()
{
    update();
}

void TSonPlotWidget::ShowHint(const QString& Text, QPoint Client)
{
    QToolTip::showText(mapToGlobal(Client), Text, this);
}

void TSonPlotWidget::HideHint()
{
    QToolTip::hideText();
}

void TSonPlotWidget::ShowPeak(int Peak, int Average)
{
    if (ColBar)
        ColBar->SetPeak(Peak, Average);
}
