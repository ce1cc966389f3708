#include "sonar/son_plot_widget.h"

#include "sonar/son_plot_settings.h"
#include "sonar/son_zoom.h"
#include "widgets/popup.h"
#include "widgets/v4_bitmap.h"
#include "widgets/v4_bitmap_control.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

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

QRegion RayBands(const QRect& Box, std::span<const QLine> Rays, int Band)
{
    if (Box.isEmpty())
        return {};
    // Per band of rows, the columns the rays' pixels can take. A ray's pixels in a row lie
    // within half a row of its line, and one column either side of that.
    const int first = Box.top() / Band, last = Box.bottom() / Band;
    std::vector<std::pair<int, int>> span(size_t(last - first + 1), {INT_MAX, INT_MIN});
    for (const QLine& l : Rays) {
        const double ax = l.x1(), ay = l.y1(), bx = l.x2(), by = l.y2();
        const int top = std::max(std::min(l.y1(), l.y2()), Box.top());
        const int bottom = std::min(std::max(l.y1(), l.y2()), Box.bottom());
        if (top > bottom)
            continue;
        const double lowY = std::min(ay, by), highY = std::max(ay, by);
        const auto xAt = [&](double y) {
            y = std::clamp(y, lowY, highY);
            return ay == by ? ax : ax + (y - ay) * (bx - ax) / (by - ay);
        };
        for (int k = top / Band; k <= bottom / Band; ++k) {
            const int y0 = std::max(k * Band, top), y1 = std::min(k * Band + Band - 1, bottom);
            double lo, hi;
            if (ay == by) {
                lo = std::min(ax, bx);
                hi = std::max(ax, bx);
            } else {
                const double xa = xAt(y0 - 0.5), xb = xAt(y1 + 0.5);
                lo = std::min(xa, xb);
                hi = std::max(xa, xb);
            }
            auto& s = span[size_t(k - first)];
            s.first = std::min(s.first, int(std::floor(lo)) - 1);
            s.second = std::max(s.second, int(std::ceil(hi)) + 1);
        }
    }
    QRegion out;
    for (int k = first; k <= last; ++k) {
        const auto& s = span[size_t(k - first)];
        if (s.first <= s.second)
            out += QRect(QPoint(s.first, k * Band), QPoint(s.second, k * Band + Band - 1)) & Box;
    }
    return out;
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
    const QRect r = R & rect();
    if (!r.isEmpty())
        update(r);
}

// Repainted along the rays that changed a pixel: a frame's box is mostly pixels no ray touched.
void TSonPlotWidget::InvalidateRays(const QRect& Box, std::span<const QLine> Rays)
{
    const QRegion along = RayBands(Box & rect(), Rays, 16);
    if (!along.isEmpty())
        update(along);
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
