/*
 * Connects a profile picture (TPrfPlot) to Qt. The widget paints by copying the picture's bitmap
 * and passes its own mouse presses, moves and releases to the picture. It also serves as the
 * picture's view for invalidation, tool-tip hints and cursor shape. A child TPrfZoomWindow shows
 * the magnifier: eventFilter sends that window's mouse events to the picture's TPrfZoom, and
 * ZoomGeometryChanged places or hides the window from the zoom's Visible and Bounds. Construction
 * points the picture's View and the zoom's View at these windows, and destruction clears each only
 * if it still points here.
 */
#include "instruments/profiler/prf_plot_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>

// The magnifier's window: shows the magnifier's bitmap; its mouse goes through the picture
// window's event filter.
class TPrfZoomWindow : public QWidget, public TPrfPlotView
{
public:
    TPrfZoomWindow(TPrfZoom* Zoom, QWidget* parent) : QWidget(parent), zoom(Zoom)
    {
        // With these two attributes Qt does not clear the background before paintEvent, so the
        // window shows only what PaintBitmap draws.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        // It starts hidden; ZoomGeometryChanged shows it once the zoom reports itself visible.
        hide();
    }

    // A QPointer becomes null when the zoom is destroyed, which paintEvent checks before reading
    // its bitmap.
    QPointer<TPrfZoom> zoom;

    void InvalidateArea(const QRect& R) override { update(R & rect()); }
    void Invalidate() override { update(); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (zoom)
            TV4BitmapControl::PaintBitmap(this, e, zoom->Bitmap());
    }
};

TPrfPlotWidget::TPrfPlotWidget(TPrfPlot* Plot, QWidget* parent) : TV4BitmapControl(parent)
{
    // With no picture given, the widget makes one and keeps it in own; plot then points at it like
    // any given picture.
    if (!Plot) {
        own = std::make_unique<TPrfPlot>();
        Plot = own.get();
    }
    plot = Plot;
    setMouseTracking(true);
    setMinimumSize(10, 10);
    zoomWindow = new TPrfZoomWindow(&plot->Zoom(), this);
    // Routes the magnifier window's mouse events through eventFilter below.
    zoomWindow->installEventFilter(this);
    plot->View = this;
    plot->Zoom().View = zoomWindow;
    if (!plot->PopupParent)
        plot->PopupParent = this;
    // Gives the picture its first client size and places the magnifier before any resize event
    // arrives.
    plot->SetClientSize(width(), height());
    ZoomGeometryChanged();
}

TPrfPlotWidget::~TPrfPlotWidget()
{
    if (plot) {
        // The picture may have been given another view since, so only a view that still points
        // here is cleared.
        if (plot->View == static_cast<TPrfPlotView*>(this))
            plot->View = nullptr;
        if (plot->Zoom().View == zoomWindow)
            plot->Zoom().View = nullptr;
    }
    // Its events stop here, before this window is half gone.
    delete zoomWindow;
    zoomWindow = nullptr;
    // An own picture's popups live in this window: they go with the picture, now.
    own.reset();
}

QWidget* TPrfPlotWidget::ZoomWindow() const
{
    return zoomWindow;
}

void TPrfPlotWidget::paintEvent(QPaintEvent* e)
{
    if (plot)
        PaintBitmap(this, e, plot->Bitmap());
}

void TPrfPlotWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (plot)
        plot->SetClientSize(width(), height());
}

void TPrfPlotWidget::mousePressEvent(QMouseEvent* e)
{
    if (plot)
        plot->MouseDown(e->button(), e->position().toPoint());
}

void TPrfPlotWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (plot)
        plot->MouseMove(e->position().toPoint());
}

void TPrfPlotWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (plot)
        plot->MouseUp(e->button(), e->position().toPoint());
}

bool TPrfPlotWidget::eventFilter(QObject* Watched, QEvent* e)
{
    // Events for other objects, or arriving after the picture is gone, get the base handling.
    if (Watched != zoomWindow || !plot)
        return TV4BitmapControl::eventFilter(Watched, e);
    TPrfZoom& z = plot->Zoom();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A double click is handled as a plain press.
        z.MouseDown(m->button(), m->position().toPoint());
        // Returning true consumes the event, so the magnifier window never handles the mouse
        // itself.
        return true;
    }
    case QEvent::MouseMove:
        z.MouseMove(static_cast<QMouseEvent*>(e)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        z.MouseUp(m->button(), m->position().toPoint());
        return true;
    }
    default:
        return TV4BitmapControl::eventFilter(Watched, e);
    }
}

void TPrfPlotWidget::InvalidateArea(const QRect& R)
{
    update(R & rect());
}

void TPrfPlotWidget::Invalidate()
{
    update();
}

void TPrfPlotWidget::ShowHint(const QString& Text, QPoint Client)
{
    QToolTip::showText(mapToGlobal(Client), Text, this);
}

void TPrfPlotWidget::HideHint()
{
    QToolTip::hideText();
}

void TPrfPlotWidget::SetMouseCursor(Qt::CursorShape Shape)
{
    // The arrow clears this widget's own cursor rather than setting one explicitly.
    if (Shape == Qt::ArrowCursor)
        unsetCursor();
    else
        setCursor(Shape);
}

void TPrfPlotWidget::ZoomGeometryChanged()
{
    if (!plot || !zoomWindow)
        return;
    const TPrfZoom& z = plot->Zoom();
    if (z.Visible()) {
        zoomWindow->setGeometry(z.Bounds());
        zoomWindow->show();
        // Raising keeps the magnifier above sibling widgets while it is shown.
        zoomWindow->raise();
    } else {
        zoomWindow->hide();
    }
}
