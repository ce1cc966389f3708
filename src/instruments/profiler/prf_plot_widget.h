#pragma once

// The window of a profile picture: shows the picture's bitmap, repainting only what a scan line
// or a setting changed, hands the mouse to the picture, shows its measuring hint as a tool tip
// and the move cursor while the Position popup drags, and carries the magnifier as a child
// window whose mouse events act on the picture at the same place. The picture itself needs no
// window (prf_plot.h); the base's own bitmap is never made, the picture draws into its own.

#include "instruments/profiler/prf_plot.h"
#include "widgets/v4_bitmap_control.h"

#include <QPointer>

#include <memory>

class TPrfZoomWindow;

class TPrfPlotWidget : public TV4BitmapControl, private TPrfPlotView
{
    Q_OBJECT

public:
    // Shows Plot, or a picture of its own when none is given. A picture given is not owned and
    // may go first: the window then shows nothing. The picture's popups open in this window
    // unless the picture names another.
    explicit TPrfPlotWidget(TPrfPlot* Plot = nullptr, QWidget* parent = nullptr);
    ~TPrfPlotWidget() override;

    TPrfPlot* Plot() const { return plot; }
    // The magnifier's window: shown where the picture puts the magnifier, while it is shown.
    QWidget* ZoomWindow() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The magnifier window's mouse events, moved by its place, go to the picture.
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void InvalidateArea(const QRect& R) override;
    void Invalidate() override;
    void ShowHint(const QString& Text, QPoint Client) override;
    void HideHint() override;
    void SetMouseCursor(Qt::CursorShape Shape) override;
    void ZoomGeometryChanged() override;

    std::unique_ptr<TPrfPlot> own;
    QPointer<TPrfPlot> plot;
    TPrfZoomWindow* zoomWindow;
};
