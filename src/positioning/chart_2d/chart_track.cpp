/*
 * Wraps a TChartView as a widget: resizes and mouse moves or left presses go to the view, and the
 * view's repaint, scale and cursor callbacks come back as update() calls or as this control's own
 * events with itself as sender. Painting keeps a back image of the stretched chart, rebuilt only
 * when its key (size, source rectangle, shown chart, bitmap cache key, face colour) changes, and
 * draws the overlay fresh over it on every paint.
 */
#include "positioning/chart_2d/chart_track.h"

#include "positioning/chart_2d/chart_painter.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

TChartTrack::TChartTrack(QWidget* Parent)
    : QWidget(Parent), view(96)
{
    // The back image covers every pixel, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The view's metres per screen pixel come from this vertical DPI.
    view.SetScreenDpi(logicalDpiY());
    view.OnRepaint = [this] { update(); };
    view.OnScrScale = [this](float Zoom, double ScrScale, int Idx) {
        if (OnScrScale)
            OnScrScale(this, Zoom, ScrScale, Idx);
    };
    view.OnCursor = [this](int X, int Y, Qt::KeyboardModifiers Shift, bool Click) {
        if (OnCursor)
            OnCursor(this, X, Y, Shift, Click);
    };
    view.OnRealCursor = [this](double X, double Y, Qt::KeyboardModifiers Shift, bool Click) {
        if (OnRealCursor)
            OnRealCursor(this, X, Y, Shift, Click);
    };
}

TChartTrack::~TChartTrack()
{
    // Nothing the view does from here on calls update() or OnScrScale on a widget being torn down.
    view.OnRepaint = nullptr;
    view.OnScrScale = nullptr;
    view.SaveOptions();
    view.ClearSnails(false);
}

QColor TChartTrack::Face() const
{
    return palette().color(QPalette::Button);
}

TChartTrack::TBackKey TChartTrack::backKey() const
{
    TBackKey k;
    k.Width = view.Width();
    k.Height = view.Height();
    k.Source = view.SourceRect;
    k.Shown = view.Loaded && view.ShowChart && view.HasChart();
    // With the chart hidden the key ignores the bitmap, so changing bitmaps while hidden does not
    // rebuild the image.
    k.Chart = k.Shown ? view.ChartBitmap.cacheKey() : 0;
    k.Face = Face().rgb();
    return k;
}

void TChartTrack::updateBack()
{
    const TBackKey k = backKey();
    if (k == built && !back.isNull())
        return;
    if (back.width() != k.Width || back.height() != k.Height)
        back = QImage(std::max(1, k.Width), std::max(1, k.Height), QImage::Format_RGB32);
    QPainter p(&back);
    PaintChartBack(p, view, Face());
    built = k;
}

void TChartTrack::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    view.SetClientSize(width(), height());
}

void TChartTrack::paintEvent(QPaintEvent*)
{
    // A paint can come before the view has the current size; syncing here keeps SourceRect matched
    // to the widget.
    if (view.Width() != width() || view.Height() != height())
        view.SetClientSize(width(), height());
    updateBack();
    QPainter p(this);
    p.drawImage(0, 0, back);
    PaintChartOverlay(p, view, Face());
}

void TChartTrack::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    view.MouseAt(at.x(), at.y(), Event->modifiers(), false);
}

void TChartTrack::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const QPoint at = Event->position().toPoint();
    view.MouseAt(at.x(), at.y(), Event->modifiers(), true);
}
