#include "sonar/son_plot_widget.h"

#include "sonar/son_plot_settings.h"
#include "sonar/son_zoom.h"
#include "widgets/popup.h"
#include "widgets/v4_bitmap_control.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <utility>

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

TSonZoom* TSonPlotWidget::magnifier() const
{
    TSonPlotSettings* s = plot.Settings();
    return s && s->Magnifier().ZoomVisible() && s->Magnifier().IsLoaded() ? &s->Magnifier() : nullptr;
}

void TSonPlotWidget::paintEvent(QPaintEvent* e)
{
    TV4BitmapControl::PaintBitmap(this, e, plot.Bitmap());
    if (TSonZoom* z = magnifier()) {
        const QRect r = z->Bounds() & e->rect();
        if (r.isEmpty())
            return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect inside = r.translated(-z->Bounds().topLeft());
        p.drawImage(r.topLeft(), z->Bitmap().ScreenImage(inside), inside);
    }
}

void TSonPlotWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    plot.SetClientSize(width(), height());
}

// The magnifier hands the pointer back to the display at the same place, so only its own drag
// flag tells the two roads apart.
void TSonPlotWidget::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    TSonZoom* z = magnifier();
    if (z && (magnifierGrab || z->Bounds().contains(p))) {
        magnifierGrab = true;
        const QPoint q = p - z->Bounds().topLeft();
        z->MouseDown(e->button(), q.x(), q.y());
        return;
    }
    plot.MouseDown(e->button(), p.x(), p.y());
}

void TSonPlotWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (TSonZoom* z = magnifierGrab ? magnifier() : nullptr) {
        const QPoint q = p - z->Bounds().topLeft();
        z->MouseMove(q.x(), q.y());
        return;
    }
    plot.MouseMove(p.x(), p.y());
}

void TSonPlotWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    TSonZoom* z = magnifierGrab ? magnifier() : nullptr;
    if (e->buttons() == Qt::NoButton)
        magnifierGrab = false;
    if (z) {
        const QPoint q = p - z->Bounds().topLeft();
        z->MouseUp(e->button(), q.x(), q.y());
        return;
    }
    plot.MouseUp(e->button(), p.x(), p.y());
}

void TSonPlotWidget::InvalidateArea(const QRect& R)
{
    update(R & rect());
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

// Pings come faster than frames: the meter moving at each would repaint the window once more
// between frames. A frame follows every painting ping while the plot draws at frames.
void TSonPlotWidget::ShowPeak(int Peak, int Average)
{
    if (!ColBar)
        return;
    if (plot.DrawAtFrames && QCoreApplication::instance()) {
        peakOwed = true;
        owedPeak = Peak;
        owedAverage = Average;
        return;
    }
    ColBar->SetPeak(Peak, Average);
}

void TSonPlotWidget::FrameDrawn()
{
    if (!std::exchange(peakOwed, false) || !ColBar)
        return;
    ColBar->SetPeak(owedPeak, owedAverage);
}
