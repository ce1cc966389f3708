#pragma once

// The window of a sonar display: shows the plot's bitmap with its magnifier on top, repainting
// only what a ping or the magnifier touched, hands the mouse to the plot (or to the magnifier
// where it lies) and shows its band hint as a tool tip. The plot is owned here; its logic needs
// no window. Repaints are asked for, not made: the frame's area and the colour bar's meter
// reach the screen together, in one pass of the window's backing store. An area to repaint is
// compared with what the window last showed of the bitmap, so a ray goes to the screen as the
// band of rows it crossed rather than as the box round it.

#include "sonar/son_plot.h"
#include "widgets/col_bar.h"

#include <QPointer>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <vector>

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
    // What in R differs from what the window shows: the changed pixels' rows in bands, and all
    // of R where the window holds no copy or the magnifier is or was.
    QRegion changedIn(const QRect& R);
    void noteShown(const QRegion& Painted, const QRect& Magnifier);

    TSonPlot plot;
    bool magnifierGrab = false;   // a press in the magnifier: it has the mouse until the release
    // The last ping's meter levels, waiting for the frame that shows the ping.
    bool peakOwed = false;
    int owedPeak = 0, owedAverage = 0;
    // The bitmap's palette indices as last painted, where shownValid says, in shownTable's colours.
    std::vector<uint8_t> shown;
    QSize shownSize;
    QVector<QRgb> shownTable;
    QRegion shownValid;
    QRegion magnifierShown;   // where the magnifier was painted over the bitmap
};
