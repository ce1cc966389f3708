#pragma once

// The window of a sonar display: shows the plot's bitmap with its magnifier on top, repainting
// only what a ping or the magnifier touched, hands the mouse to the plot (or to the magnifier
// where it lies) and shows its band hint as a tool tip. The plot is owned here; its logic needs
// no window. Repaints are asked for, not made: the frame's area and the colour bar's meter
// reach the screen together, in one pass of the window's backing store. A frame goes to the
// screen as the bands of rows its rays crossed, and only the rays that changed a pixel, rather
// than as the box round them.

#include "sonar/son_plot.h"
#include "widgets/col_bar.h"

#include <QLine>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <span>

class TSonZoom;

// The rows of Box in bands of Band rows, each as wide as the rays' pixels in it can reach.
QRegion RayBands(const QRect& Box, std::span<const QLine> Rays, int Band);

class TSonPlotWidget : public QWidget, private TSonPlotView
{
    Q_OBJECT

public:
    explicit TSonPlotWidget(QWidget* parent = nullptr);
    ~TSonPlotWidget() override;

    TSonPlot& Plot() { return plot; }
    QPointer<TColBar> ColBar;   // shows each ping's peak and average

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void InvalidateArea(const QRect& R) override;
    void InvalidateRays(const QRect& Box, std::span<const QLine> Rays) override;
    void Invalidate() override;
    void ShowHint(const QString& Text, QPoint Client) override;
    void HideHint() override;
    void ShowPeak(int Peak, int Average) override;
    void FrameDrawn() override;
    // The shown magnifier, or none.
    TSonZoom* magnifier() const;

    TSonPlot plot;
    bool magnifierGrab = false;   // a press in the magnifier: it has the mouse until the release
    // The last ping's meter levels, waiting for the frame that shows the ping.
    bool peakOwed = false;
    int owedPeak = 0, owedAverage = 0;
};
