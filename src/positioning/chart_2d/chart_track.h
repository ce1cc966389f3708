#pragma once

// TChartTrack: the 2-D chart as a control. A thin widget over TChartView: it keeps the back image
// (the chart stretched over the view, rebuilt only when the view moves), paints the rest over it,
// and hands resizes and the mouse to the view. The owner works the chart through View().

#include "positioning/chart_2d/chart_view.h"

#include <QImage>
#include <QWidget>

#include <functional>

class TChartTrack : public QWidget
{
    Q_OBJECT

public:
    explicit TChartTrack(QWidget* Parent = nullptr);
    // Writes the display options back to the chart list.
    ~TChartTrack() override;

    TChartView& View() { return view; }
    const TChartView& View() const { return view; }
    // The control's colour: the palette's button colour.
    QColor Face() const;

    // Events, each with the control as sender. OnScrScale follows every change of scale or view;
    // OnCursor (the grid position of the bitmap pixel, whole metres) and OnRealCursor (the grid
    // position of the screen pixel) follow mouse moves (Click false) and left-button presses
    // (Click true) over a chart. OnMapScale, OnZoom and OnWaypoint are for the owner's own use:
    // the control raises none of them.
    std::function<void(TChartTrack* Sender, float Zoom, double ScrScale, int Idx)> OnScrScale;
    std::function<void(TChartTrack* Sender, float Zoom, double ScrScale)> OnMapScale;
    std::function<void(TChartTrack* Sender, float Zoom)> OnZoom;
    std::function<void(TChartTrack* Sender, int X, int Y, Qt::KeyboardModifiers Shift, bool Click)> OnCursor;
    std::function<void(TChartTrack* Sender, double X, double Y, Qt::KeyboardModifiers Shift, bool Click)> OnRealCursor;
    std::function<void(TChartTrack* Sender)> OnWaypoint;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    // What the back image was built from; a paint rebuilds it when any of these changed.
    struct TBackKey
    {
        int Width = -1, Height = -1;
        TChartView::TPixelRect Source;
        bool Shown = false;
        qint64 Chart = 0;
        QRgb Face = 0;
        bool operator==(const TBackKey& o) const
        {
            return Width == o.Width && Height == o.Height && Source.Left == o.Source.Left &&
                   Source.Top == o.Source.Top && Source.Right == o.Source.Right &&
                   Source.Bottom == o.Source.Bottom && Shown == o.Shown && Chart == o.Chart && Face == o.Face;
        }
    };
    TBackKey backKey() const;
    void updateBack();

    TChartView view;
    QImage back;
    TBackKey built;
};
