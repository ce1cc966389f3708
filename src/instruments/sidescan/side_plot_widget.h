#pragma once

// The window of a sidescan waterfall: shows the plot's bitmap, repainting only what a line, a
// scroll or a setting changed, and hands the mouse to the plot. The plot itself needs no window
// (side_plot.h); the base's own bitmap is never made, the plot draws into its own.

#include "instruments/sidescan/side_plot.h"
#include "widgets/v4_bitmap_control.h"

#include <QPointer>
#include <QRgb>

#include <memory>
#include <vector>

class TSidePlotWidget : public TV4BitmapControl, private TSidePlotView
{
    Q_OBJECT

public:
    // Shows Plot, or a plot of its own when none is given. A plot given is not owned and may go
    // first: the window then shows nothing. The plot's popups open in this window unless the
    // plot names another.
    explicit TSidePlotWidget(TSidePlot* Plot = nullptr, QWidget* parent = nullptr);
    ~TSidePlotWidget() override;

    TSidePlot* Plot() const { return plot; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void InvalidateArea(const QRect& R) override;
    void Invalidate() override;
    void Scroll(int Dx, int Dy) override;

    std::unique_ptr<TSidePlot> own;
    QPointer<TSidePlot> plot;
    std::vector<QRgb> scratch;   // a repaint's piece in the screen's format; only grows
};
