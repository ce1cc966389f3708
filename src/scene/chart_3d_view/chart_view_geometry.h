#pragma once

// How the chart world relates its three coordinate systems and moves its view: world points of
// the scene (x east, y up, z north, origin at the chart's origin), grid metres of the chart's
// projection (E = origin easting + x, N = origin northing + z) and pixels of the control (x to
// the right, y down), at the display record's metres per pixel and the view's rotation. Also the
// view bounds with their margin, the test that re-centres on a followed mobile, and what the
// wheel and a right-button drag do to the view centre. The world holds one and fires the events
// these operations return.

#include "scene/chart_3d_view/chart_display.h"
#include "scene/rm/rm_maths.h"

#include <QPoint>

#include <optional>

// Grid metres with a height.
struct TChartGridPos
{
    double E = 0, N = 0, Height = 0;
};

struct TChartViewBounds
{
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double InnerLeft = 0, InnerTop = 0, InnerRight = 0, InnerBottom = 0;
};

// What one wheel step asks of the world.
struct TChartWheelStep
{
    bool ZoomIn = false;                  // OnScaleZoomIn, else OnScaleZoomOut
    std::optional<TNAVGeogGrid> NewPos;   // OnNewPos before the zoom (a step in only)
    QPoint WarpTo;                        // client point the mouse cursor goes to afterwards
};

// What one mouse move asks of the world; both empty over a control without a loaded chart.
struct TChartMouseMove
{
    std::optional<TNAVGeogGrid> Cursor;   // OnNavCursor
    std::optional<TNAVGeogGrid> NewPos;   // OnNewPos while dragging
};

class TChartViewGeometry
{
public:
    TChartViewGeometry();

    // The chart visual's display record, null without a chart component. The world clears it
    // before it frees the visual.
    void SetDisplay(const TNavDisplayInfo* Info) { display = Info; }
    const TNavDisplayInfo* Display() const { return display; }
    // A chart component whose bitmap is loaded.
    bool ChartLoaded() const { return display != nullptr && display->Loaded; }
    // The metres per pixel of the display record, 0 without one.
    double MetresPerPixel() const;
    // The world's copy of the chart's origin: the grid position of world point (0, 0, 0).
    void SetChartOrigin(double E, double N);

    // The control's size: client centre at width div 2, height div 2.
    void Resize(int Width, int Height);
    int ClientWidth() const { return clientWidth; }
    int ClientHeight() const { return clientHeight; }

    double PixelsToMetres(double Pixels) const;
    double MetresToPixels(double Metres) const;
    TChartGridPos WorldToGrid(const TD3DVector& P) const;
    QPoint WorldToScreen(const TD3DVector& P) const;
    QPoint GridToScreen(double E, double N) const;
    TChartGridPos ScreenToGrid(double X, double Y) const;
    // A pixel offset (DX right, DY down) as a grid offset (E, N).
    TChartGridPos ScreenDeltaToGrid(double DX, double DY) const;

    // Radians; a positive angle turns the grid counter-clockwise on the screen, so a ship's
    // heading h given as h brings the heading up.
    void SetViewRotation(double Angle);
    double ViewRotation() const { return rotation; }
    double SinR() const { return sinR; }
    double CosR() const { return cosR; }
    void SetNorthUp(bool Value) { NorthUp = Value; }
    bool GetNorthUp() const { return NorthUp; }

    // Only with a loaded chart: the view's rectangle in grid metres from its origin and the
    // control's size, and the inner rectangle inside the margin.
    void UpdateViewBounds();
    const TChartViewBounds& Bounds() const { return bounds; }
    // Whether following a mobile at G re-centres the view: always when locked, otherwise when G
    // is not strictly inside the inner rectangle.
    bool MustFollow(const TChartGridPos& G, bool Lock) const;
    // Follows the body at P: when it must, the view centre becomes P at the observer's height and
    // the new centre is returned for OnNewPos (the grid position of the centre).
    std::optional<TNAVGeogGrid> FollowMobile(const TD3DVector& P, float ObserverHeight, bool Lock);
    // The grid position of a world point as the world reports it.
    TNAVGeogGrid ReportedPos(const TD3DVector& P) const;

    // Mouse: wheel at a client point, moves, right button down and up, leaving the control.
    TChartWheelStep Wheel(int Delta, const QPoint& Cursor);
    TChartMouseMove MouseMove(const QPoint& At);
    void RightButtonDown(const QPoint& At);
    void RightButtonUp(const QPoint& At);
    void MouseLeave() { Dragging = false; }

    // View state the host writes and reads.
    TD3DVector ViewCentrePos;
    double ViewCentreE = 0, ViewCentreN = 0;
    double ViewOriginE = 0, ViewOriginN = 0;
    double CursorE = 0, CursorN = 0;
    int ClientCentreX = 0, ClientCentreY = 0;
    double MarginFraction = 0.1;
    bool NorthUp = false;
    bool Dragging = false;
    double DragX = 0, DragY = 0;
    QPoint WheelPoint;
    double ChartOriginE = 0, ChartOriginN = 0;

private:
    const TNavDisplayInfo* display = nullptr;
    int clientWidth = 0, clientHeight = 0;
    double rotation = 0, sinR = 0, cosR = 1, sinNegR = 0, cosNegR = 1;
    TChartViewBounds bounds;
};

// Round to the nearest whole number, halves to even, clamped so that far points stay far
// without overflowing a pixel coordinate.
int RoundPixel(double v);
