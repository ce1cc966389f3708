#pragma once

// The window of a sonar display: shows the plot's bitmap, repainting only what a ping
// touched, hands the mouse to the plot and shows its band hint as a tool tip. The plot is
// owned here; its logic needs no window.

#include "shell/col_bar.h"
#include "sonar/son_plot.h"

#include <QPointer>
#include <QWidget>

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

    TSonPlot plot;
};
