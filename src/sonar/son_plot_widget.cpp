#include "sonar/son_plot_widget.h"

#include "sonar/son_plot_settings.h"
#include "sonar/son_zoom.h"
#include "widgets/index_raster.h"
#include "widgets/popup.h"
#include "widgets/v4_bitmap.h"
#include "widgets/v4_bitmap_control.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstddef>
#include <cstring>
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
    TSonZoom* z = magnifier();
    const QRect over = z ? z->Bounds() & e->rect() : QRect();
    noteShown(e->region(), over);
    if (over.isEmpty())
        return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect inside = over.translated(-z->Bounds().topLeft());
    p.drawImage(over.topLeft(), z->Bitmap().ScreenImage(inside), inside);
}

void TSonPlotWidget::noteShown(const QRegion& Painted, const QRect& Magnifier)
{
    TV4Bitmap& b = plot.Bitmap();
    const TIndexRaster& raster = b.Raster();
    const QRect all(0, 0, raster.Width(), raster.Height());
    if (shownSize != all.size() || shownTable != b.ColorTable()) {
        shown.assign(size_t(all.width()) * size_t(all.height()), 0);
        shownSize = all.size();
        shownTable = b.ColorTable();
        shownValid = QRegion();
    }
    const QRegion painted = Painted & all;
    for (const QRect& r : painted)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::ptrdiff_t at = std::ptrdiff_t(y) * all.width() + r.left();
            std::copy_n(raster.Row(y) + r.left(), r.width(), shown.begin() + at);
        }
    shownValid += painted;
    magnifierShown = (magnifierShown - Painted) + (Painted & Magnifier);
}

QRegion TSonPlotWidget::changedIn(const QRect& R)
{
    TV4Bitmap& b = plot.Bitmap();
    const TIndexRaster& raster = b.Raster();
    if (shownSize != QSize(raster.Width(), raster.Height()) || shownTable != b.ColorTable())
        return R;
    QRegion changed = QRegion(R) - shownValid;
    if (TSonZoom* z = magnifier())
        changed += R & z->Bounds();
    changed += magnifierShown & R;
    // Bands of rows: a region of one rectangle a row would cost more than the pixels it spares.
    constexpr int Band = 16;
    const QRect known = (QRegion(R) & shownValid).boundingRect();
    for (int top = known.top(); top <= known.bottom(); top += Band) {
        int left = known.right() + 1, right = known.left() - 1;
        const int bottom = std::min(top + Band - 1, known.bottom());
        for (int y = top; y <= bottom; ++y) {
            const uint8_t* now = raster.Row(y);
            const uint8_t* was = shown.data() + std::ptrdiff_t(y) * shownSize.width();
            // Most rows of the box did not change: compared whole first, as fast as memory goes.
            if (std::memcmp(now + known.left(), was + known.left(), size_t(known.width())) == 0)
                continue;
            int x = known.left();
            while (now[x] == was[x])
                ++x;
            int last = known.right();
            while (now[last] == was[last])
                --last;
            left = std::min(left, x);
            right = std::max(right, last);
        }
        if (right >= left)
            changed += QRect(QPoint(left, top), QPoint(right, bottom)) & known;
    }
    return changed;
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
    if (r.isEmpty())
        return;
    const QRegion changed = changedIn(r);
    if (!changed.isEmpty())
        update(changed);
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
