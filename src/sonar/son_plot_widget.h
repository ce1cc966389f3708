#pragma once

// The window of a sonar display: shows the plot's bitmap with its magnifier on top, repainting
// only what a ping or the magnifier touched, hands the mouse to the plot (or to the magnifier
// where it lies) and shows its band hint as a tool tip. The plot is owned here; its logic needs
// no window. Repaints are asked for, not made: the frame's area and the colour bar's meter
// reach the screen together, in one pass of the window's backing store.

#include "sonar/son_plot.h"
#include "widgets/col_bar.h"

#include <QPointer>
#include <QWidget>

class TSonZoom;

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
