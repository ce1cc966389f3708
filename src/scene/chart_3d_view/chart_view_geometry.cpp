/*
 * Converts between world points, grid metres and client pixels for the chart view, and moves its
 * centre for following, the wheel and right-button drags. Scale comes from the display record, so
 * conversions yield zero offsets, and the client centre on screen, until a loaded chart is set.
 * Rotation is kept as cached sines and cosines that GridToScreen, ScreenToGrid and
 * ScreenDeltaToGrid share. Drag state runs RightButtonDown, then MouseMove while Dragging, then
 * RightButtonUp or MouseLeave.
 */
#include "scene/chart_3d_view/chart_view_geometry.h"

#include <algorithm>
#include <cmath>

int RoundPixel(double v)
{
    // Far enough that clamped points stay off any real screen, small enough for int arithmetic
    // once the client centre is added.
    constexpr double Limit = 1 << 28;
    if (std::isnan(v))
        return 0;
    // Example under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(std::clamp(v, -Limit, Limit)));
}

TChartViewGeometry::TChartViewGeometry()
{
    // Fills the cached sines and cosines for an unrotated view.
    SetViewRotation(0);
}

double TChartViewGeometry::MetresPerPixel() const
{
    return display ? display->MetresPerPixel : 0.0;
}

void TChartViewGeometry::SetChartOrigin(double E, double N)
{
    ChartOriginE = E;
    ChartOriginN = N;
}

void TChartViewGeometry::Resize(int Width, int Height)
{
    clientWidth = std::max(Width, 0);
    clientHeight = std::max(Height, 0);
    // Integer halves: an 801-pixel width puts the centre at 400.
    ClientCentreX = clientWidth / 2;
    ClientCentreY = clientHeight / 2;
}

double TChartViewGeometry::PixelsToMetres(double Pixels) const
{
    return ChartLoaded() ? Pixels * display->MetresPerPixel : 0.0;
}

double TChartViewGeometry::MetresToPixels(double Metres) const
{
    // Also 0 for a non-positive scale, so there is no division by zero.
    return ChartLoaded() && display->MetresPerPixel > 0 ? Metres / display->MetresPerPixel : 0.0;
}

TChartGridPos TChartViewGeometry::WorldToGrid(const TD3DVector& P) const
{
    const double e0 = display ? display->MapInfo.Origin.Easting : 0.0;
    const double n0 = display ? display->MapInfo.Origin.Northing : 0.0;
    return {e0 + P.x, n0 + P.z, P.y};
}

QPoint TChartViewGeometry::WorldToScreen(const TD3DVector& P) const
{
    return GridToScreen(P.x + ChartOriginE, P.z + ChartOriginN);
}

QPoint TChartViewGeometry::GridToScreen(double E, double N) const
{
    const double dE = MetresToPixels(E - ViewCentreE);
    const double dN = MetresToPixels(N - ViewCentreN);
    // Turns the offset by minus the rotation and flips y for the downward screen. Example:
    // rotation 0, 2 m per pixel, a point 100 m east and 100 m north of the view centre lands 50
    // pixels right of and 50 pixels above the client centre.
    return {RoundPixel(cosNegR * dE + sinNegR * dN) + ClientCentreX,
            ClientCentreY - RoundPixel(-sinNegR * dE + cosNegR * dN)};
}

TChartGridPos TChartViewGeometry::ScreenToGrid(double X, double Y) const
{
    const double dx = PixelsToMetres(X - ClientCentreX);
    const double dy = PixelsToMetres(ClientCentreY - Y);
    // The inverse of GridToScreen: the pixel offset, with y flipped to point north, turned back by
    // the rotation; Height is always 0.
    return {ViewCentreE + cosR * dx + sinR * dy, ViewCentreN - sinR * dx + cosR * dy, 0};
}

TChartGridPos TChartViewGeometry::ScreenDeltaToGrid(double DX, double DY) const
{
    const double mx = PixelsToMetres(DX);
    const double my = PixelsToMetres(-DY);
    return {cosR * mx + sinR * my, -sinR * mx + cosR * my, 0};
}

void TChartViewGeometry::SetViewRotation(double Angle)
{
    // A non-finite angle keeps the previous rotation and its cached values.
    if (!std::isfinite(Angle))
        return;
    rotation = Angle;
    sinR = std::sin(Angle);
    cosR = std::cos(Angle);
    sinNegR = std::sin(-Angle);
    cosNegR = std::cos(-Angle);
}

void TChartViewGeometry::UpdateViewBounds()
{
    if (!ChartLoaded())
        return;
    const double m = display->MetresPerPixel;
    // An axis-aligned rectangle growing up and to the right from the view origin. Example: 800
    // pixels wide at 2 m per pixel spans 1600 m, and a 0.1 margin insets each side by 160 m.
    bounds.Left = ViewOriginE;
    bounds.Right = ViewOriginE + m * clientWidth;
    bounds.Bottom = ViewOriginN;
    bounds.Top = ViewOriginN + m * clientHeight;
    const double dE = (bounds.Right - bounds.Left) * MarginFraction;
    bounds.InnerLeft = bounds.Left + dE;
    bounds.InnerRight = bounds.Right - dE;
    const double dN = (bounds.Top - bounds.Bottom) * MarginFraction;
    bounds.InnerBottom = bounds.Bottom + dN;
    bounds.InnerTop = bounds.Top - dN;
}

bool TChartViewGeometry::MustFollow(const TChartGridPos& G, bool Lock) const
{
    // Strict comparisons: a point exactly on the inner edge counts as outside and triggers
    // following.
    const bool inside = bounds.InnerLeft < G.E && G.E < bounds.InnerRight && bounds.InnerBottom < G.N &&
                        G.N < bounds.InnerTop;
    return Lock || !inside;
}

std::optional<TNAVGeogGrid> TChartViewGeometry::FollowMobile(const TD3DVector& P, float ObserverHeight, bool Lock)
{
    if (!RmFinite(P) || !MustFollow(WorldToGrid(P), Lock))
        return std::nullopt;
    TD3DVector centre = P;
    // The followed body's height is replaced by the observer's, so only its horizontal place moves
    // the centre.
    centre.y = ObserverHeight;
    ViewCentrePos = centre;
    return ReportedPos(centre);
}

TNAVGeogGrid TChartViewGeometry::ReportedPos(const TD3DVector& P) const
{
    // The grid position of the point itself: the chart's origin plus the world offset.
    TNAVGeogGrid pos;
    // Uses the world's copy of the origin, not the display record's origin that WorldToGrid reads.
    pos.Grid.Easting = ChartOriginE + P.x;
    pos.Grid.Northing = ChartOriginN + P.z;
    return pos;
}

TChartWheelStep TChartViewGeometry::Wheel(int Delta, const QPoint& Cursor)
{
    TChartWheelStep step;
    WheelPoint = Cursor;
    step.WarpTo = QPoint(clientWidth / 2, clientHeight / 2);
    // Only a positive delta zooms in and recentres; otherwise the step asks for a zoom out with no
    // new position, still warping the cursor.
    if (Delta <= 0)
        return step;
    // The centre-minus-cursor pixel offset as grid metres. Example: rotation 0, 1 m per pixel,
    // cursor 100 pixels right of centre gives d.E = -100, so the centre moves 100 m east, under
    // the cursor, before the zoom.
    const TChartGridPos d = ScreenDeltaToGrid(clientWidth / 2 - Cursor.x(), clientHeight / 2 - Cursor.y());
    if (d.E != 0)
        ViewCentrePos.x -= float(d.E);
    if (d.N != 0)
        ViewCentrePos.z -= float(d.N);
    step.NewPos = ReportedPos(ViewCentrePos);
    step.ZoomIn = true;
    return step;
}

TChartMouseMove TChartViewGeometry::MouseMove(const QPoint& At)
{
    TChartMouseMove move;
    if (!ChartLoaded())
        return move;
    const TChartGridPos g = ScreenToGrid(At.x(), At.y());
    TNAVGeogGrid cursor;
    cursor.Grid.Easting = g.E;
    cursor.Grid.Northing = g.N;
    move.Cursor = cursor;
    if (Dragging) {
        // Pixels from the current point back to the last one: dragging 10 pixels right at 1 m per
        // pixel moves the centre 10 m west, so the chart follows the mouse.
        const TChartGridPos d = ScreenDeltaToGrid(DragX - At.x(), DragY - At.y());
        if (d.E != 0)
            ViewCentrePos.x += float(d.E);
        if (d.N != 0)
            ViewCentrePos.z += float(d.N);
        // Storing the point makes each move add only its own step, not the total since the button
        // went down.
        DragX = At.x();
        DragY = At.y();
        move.NewPos = ReportedPos(ViewCentrePos);
    }
    return move;
}

void TChartViewGeometry::RightButtonDown(const QPoint& At)
{
    DragX = At.x();
    DragY = At.y();
    Dragging = true;
}

void TChartViewGeometry::RightButtonUp(const QPoint& At)
{
    // Adds what moved since the last recorded drag point; after a move to the same point this is
    // zero.
    const TChartGridPos d = ScreenDeltaToGrid(DragX - At.x(), DragY - At.y());
    ViewCentrePos.x += float(d.E);
    ViewCentrePos.z += float(d.N);
    Dragging = false;
}
