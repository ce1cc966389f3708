/*
 * Builds the chart grid for the 3-D view. BuildChartGrid takes the four view corners in grid and
 * pixel terms and finds whole-spacing eastings and northings covering them. It projects each
 * crossing to pixels and clips each inner row and column to the view's edges as a labelled line
 * point. LabelOffset then computes the label offset once for each edge and line kind, from a text
 * width the caller measures. UpdateGrid fills a TNorthUpGridRec from the view geometry, which
 * NorthUpGridLines needs, and also rebuilds the rotated grid. Tick length and font size come from
 * SetGridSettings.
 */
#include "scene/chart_3d_view/chart_grid.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// More lines than any screen shows at a sane density: beyond it the view's numbers are wrong.
constexpr int MaxLines = 200;

// Label position codes by quadrant parity (0 for quadrants 0 and 2), edge and kind.
constexpr uint8_t LabelCodes[2][4][2] = {
    {{0, 2}, {2, 3}, {3, 1}, {1, 0}},
    {{2, 0}, {3, 2}, {1, 3}, {0, 1}},
};

bool Finite(double v)
{
    return std::isfinite(v);
}

int TurnHalf(int e)
{
    // Angles are in tenths of a degree; those strictly between 900 and 2700 are turned half round,
    // so 1200 becomes 3000 and 2600 becomes 800, while 900 and 2700 stay.
    return (e > 900 && e < 2700) ? (e + 1800) % 3600 : e;
}

// "%1.0f": whole metres, halves away from zero.
QString WholeMetres(double v)
{
    return QString::number(qint64(std::round(v)));
}

void ClearLines(TCNGridRec& g)
{
    // Only the line data is reset; the view values, Offsets and Done stay as they were.
    g.RowCount = 0;
    g.ColCount = 0;
    g.Crosses.clear();
    g.LinePoints.clear();
}

TCNGridBoundary Boundary(const TCNGridCorner& a, const TCNGridCorner& b)
{
    TCNGridBoundary l;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double d2 = dx * dx + dy * dy;
    l.StartX = a.X;
    l.StartY = a.Y;
    // Corners under 0.001 apart give no direction; Valid is only set past this test, and
    // AddLinePoint skips any edge that is not Valid.
    if (!(d2 > 1e-6))
        return l;
    const double d = std::sqrt(d2);
    l.Valid = true;
    l.DirX = dx / d;
    l.DirY = dy / d;
    // Near is the foot of the perpendicular from the origin onto the edge's line: for an edge from
    // (0,10) to (100,10), Dir is (1,0), along is 0 and Near is (0,10).
    const double along = a.X * l.DirX + a.Y * l.DirY;
    l.NearX = a.X - along * l.DirX;
    l.NearY = a.Y - along * l.DirY;
    return l;
}

uint8_t EdgeCode(const QPoint& p, int Right)
{
    // The first test that matches wins, so a point at (0,0) counts as left, and any point on none
    // of the three tested sides counts as bottom.
    if (p.x() == 0)
        return geLeft;
    if (p.y() == 0)
        return geTop;
    if (p.x() == Right)
        return geRight;
    return geBottom;
}

// The grid line through crossings a and b against the view's edges: a line point when it meets
// two of them inside the view.
void AddLinePoint(TCNGridRec& g, const TCNGridCross& a, const TCNGridCross& b, uint8_t Kind, const QString& Label)
{
    double ux = b.X - a.X, uy = b.Y - a.Y;
    const double len = std::hypot(ux, uy);
    if (!(len > 0))
        return;
    ux /= len;
    uy /= len;
    const double right = g.Corners[gcTopRight].X;
    const double bottom = g.Corners[gcBottomLeft].Y;
    QPoint ends[2];
    int found = 0;
    for (const TCNGridBoundary& e : g.Boundaries) {
        if (!e.Valid)
            continue;
        // den is the 2-D cross product of the two directions; near 0 the edge and the grid line
        // are parallel and give no crossing.
        const double den = e.DirX * uy - e.DirY * ux;
        if (std::abs(den) < 1e-6)
            continue;
        // p_edge + t u_edge on the grid line through a.
        const double t = ((a.X - e.NearX) * uy - (a.Y - e.NearY) * ux) / den;
        const QPoint p(RoundPixel(e.NearX + t * e.DirX), RoundPixel(e.NearY + t * e.DirY));
        // Hits outside the pixel box from 0 to the top-right corner's X and the bottom-left
        // corner's Y are dropped.
        if (p.x() < 0 || p.x() > right || p.y() < 0 || p.y() > bottom)
            continue;
        ends[found++] = p;
        if (found == 2)
            break;
    }
    if (found < 2)
        return;

    const int r = RoundPixel(right);
    const uint8_t e1 = EdgeCode(ends[0], r), e2 = EdgeCode(ends[1], r);
    // The top edge is chosen if either end lies on it; otherwise right, unless an end lies on the
    // left. Ends on left and bottom label on the left; ends on right and bottom label on the
    // right.
    const uint8_t preferred = (e1 == geTop || e2 == geTop) ? geTop : (e1 != geLeft && e2 != geLeft) ? geRight : geLeft;
    // When neither end lies on the preferred edge, the second end carries the label.
    const bool firstLabels = e1 == preferred;
    TCNGridLinePoint lp;
    lp.Label = Label;
    lp.Kind = Kind;
    lp.LabelEnd = firstLabels ? ends[0] : ends[1];
    lp.LabelEdge = firstLabels ? e1 : e2;
    lp.OtherEnd = firstLabels ? ends[1] : ends[0];
    lp.OtherEdge = firstLabels ? e2 : e1;
    g.LinePoints.push_back(lp);
}

} // namespace

void SetGridSettings(TCNGridRec& Grid, bool TicksOn, int FontSize, const QColor& PenColour, int TickLength)
{
    Grid.TicksOn = TicksOn;
    Grid.FontSize = FontSize;
    Grid.PenColour = PenColour;
    Grid.TickLength = TickLength;
    // FontColour is reset to RGB 0,128,0 on every call, whatever was set before.
    Grid.FontColour = QColor(0, 128, 0);
}

void BuildChartGrid(TCNGridRec& g, const TCNGridCorners& Corners, double Rotation, double MapScale,
                    double LineDivisor, double MetresPerPixel)
{
    // 1. The view.
    g.Rotation = Rotation;
    g.SinR = std::sin(Rotation);
    g.CosR = std::cos(Rotation);
    g.SinNegR = std::sin(-Rotation);
    g.CosNegR = std::cos(-Rotation);
    g.MapScale = MapScale;
    g.LineDivisor = LineDivisor;
    // At 1:5000 with divisor 10, the lines fall every 500 in easting and northing.
    g.Spacing = LineDivisor != 0 ? MapScale / LineDivisor : 0.0;
    g.MetresPerPixel = MetresPerPixel;
    // With MetresPerPixel 0, PixelsPerMetre keeps its previous value.
    if (MetresPerPixel != 0)
        g.PixelsPerMetre = 1.0 / MetresPerPixel;
    g.Corners = Corners;
    const TCNGridCorner& bl = Corners[gcBottomLeft];
    const TCNGridCorner& tr = Corners[gcTopRight];
    g.CentreE = (bl.E + tr.E) / 2;
    g.CentreN = (bl.N + tr.N) / 2;
    g.CentreX = (tr.X - bl.X) / 2;
    g.CentreY = (bl.Y - tr.Y) / 2;

    // 7-9. Label directions and ticks, whatever the extent.
    const int a = RoundPixel(Finite(Rotation) ? Rotation * 1800 / std::numbers::pi : 0.0);
    const int b = ((a % 3600) + 3600) % 3600;
    // In LabelOffset only this value's parity is read, to pick the LabelCodes row.
    g.Quadrant = b < 900 ? 1 : b < 1800 ? 0 : b < 2700 ? 3 : 2;
    g.EscapementN = TurnHalf(b);
    // Easting labels run three quarters of a turn on from northing labels before the half-turn
    // fold: b 1200 gives EscapementN 3000 and EscapementE TurnHalf(2100) = 300.
    g.EscapementE = TurnHalf((g.EscapementN + 2700) % 3600);
    const double eE = g.EscapementE * std::numbers::pi / 1800, eN = g.EscapementN * std::numbers::pi / 1800;
    g.SinE = std::sin(eE);
    g.CosE = std::cos(eE);
    g.SinN = std::sin(eN);
    g.CosN = std::cos(eN);
    // Done is cleared on every build, so LabelOffset computes each edge and kind's offset again.
    for (auto& row : g.Done)
        std::fill(std::begin(row), std::end(row), false);
    // Each kind's tick follows the other kind's escapement; a tick length of 10 at escapement 0
    // gives (0, 10).
    g.Ticks[gkNorthing] = QPoint(RoundPixel(g.TickLength * g.SinE), RoundPixel(g.TickLength * g.CosE));
    g.Ticks[gkEasting] = QPoint(RoundPixel(g.TickLength * g.SinN), RoundPixel(g.TickLength * g.CosN));

    // 2. Extent, on whole spacings with half a spacing to spare.
    ClearLines(g);
    double minE = Corners[0].E, maxE = minE, minN = Corners[0].N, maxN = minN;
    bool finite = true;
    for (const TCNGridCorner& c : Corners) {
        finite = finite && Finite(c.E) && Finite(c.N) && Finite(c.X) && Finite(c.Y);
        minE = std::min(minE, c.E);
        maxE = std::max(maxE, c.E);
        minN = std::min(minN, c.N);
        maxN = std::max(maxN, c.N);
    }
    const double s = g.Spacing;
    // A zero, negative or non-finite spacing, or any non-finite corner, ends the build here with
    // no lines.
    if (!(Finite(s) && s > 0) || !finite)
        return;
    const double cols = std::nearbyint((maxE - minE) / s), rows = std::nearbyint((maxN - minN) / s);
    // cols and rows are the corners' span in spacings; 200 or more in either gives no lines.
    if (!(cols < MaxLines && rows < MaxLines))
        return;
    // The bounds are rounded outward by half a spacing: minE 1230 and maxE 2770 at spacing 500
    // give MinE 1000 and MaxE 3000, hence ColCount 5.
    g.MinE = s * std::nearbyint((minE - s / 2) / s);
    g.MaxE = s * std::nearbyint((maxE + s / 2) / s);
    g.MinN = s * std::nearbyint((minN - s / 2) / s);
    g.MaxN = s * std::nearbyint((maxN + s / 2) / s);
    g.ColCount = int(std::nearbyint((g.MaxE - g.MinE) / s)) + 1;
    g.RowCount = int(std::nearbyint((g.MaxN - g.MinN) / s)) + 1;

    // 3. Crossings.
    g.Crosses.assign(size_t(g.RowCount), std::vector<TCNGridCross>(size_t(g.ColCount)));
    for (int j = 0; j < g.RowCount; ++j)
        for (int i = 0; i < g.ColCount; ++i) {
            TCNGridCross& c = g.Crosses[size_t(j)][size_t(i)];
            c.E = i * s + g.MinE;
            c.N = j * s + g.MinN;
            const double dE = (c.E - g.CentreE) * g.PixelsPerMetre;
            const double dN = (c.N - g.CentreN) * g.PixelsPerMetre;
            // The metre offsets from the centre are rotated by -Rotation into pixels; Y subtracts
            // the northing term, so at rotation 0 a crossing north of the centre gets a smaller Y.
            c.X = RoundPixel(g.CosNegR * dE + g.CentreX + g.SinNegR * dN);
            c.Y = RoundPixel(g.SinNegR * dE + g.CentreY - g.CosNegR * dN);
        }

    // 4. The view's edges.
    const TCNGridCorner& tl = Corners[gcTopLeft];
    const TCNGridCorner& br = Corners[gcBottomRight];
    g.Boundaries[geLeft] = Boundary(bl, tl);
    g.Boundaries[geTop] = Boundary(tl, tr);
    g.Boundaries[geRight] = Boundary(tr, br);
    g.Boundaries[geBottom] = Boundary(br, bl);

    // 5-6. Line points of the inner rows, then of the inner columns.
    for (int j = 1; j <= g.RowCount - 2; ++j)
        AddLinePoint(g, g.Crosses[size_t(j)][0], g.Crosses[size_t(j)][size_t(g.ColCount - 1)], gkNorthing,
                     WholeMetres(g.Crosses[size_t(j)][0].N) + u'N');
    for (int i = 1; i <= g.ColCount - 2; ++i)
        AddLinePoint(g, g.Crosses[0][size_t(i)], g.Crosses[size_t(g.RowCount - 1)][size_t(i)], gkEasting,
                     WholeMetres(g.Crosses[0][size_t(i)].E) + u'E');
}

void ClearChartGrid(TCNGridRec& Grid)
{
    ClearLines(Grid);
}

void LabelOffset(TCNGridRec& g, int TextWidth, int Index)
{
    // An index outside LinePoints is ignored.
    if (Index < 0 || Index >= int(g.LinePoints.size()))
        return;
    TCNGridLinePoint& lp = g.LinePoints[size_t(Index)];
    // Masking with 3 and 1 keeps both indices inside the bounds of Done and LabelCodes.
    const int edge = lp.LabelEdge & 3, kind = lp.Kind & 1;
    // Only the first line point met for each edge and kind is filled in; later ones keep their own
    // fields, and the shared result stays in Offsets.
    if (g.Done[edge][kind])
        return;
    const uint8_t code = LabelCodes[g.Quadrant % 2][edge][kind];
    const int x = (code == 1 || code == 3) ? 20 - TextWidth : 0;
    const int y = code == 0 ? g.FontSize : code == 1 ? -g.FontSize : 0;
    const double sn = kind == gkNorthing ? g.SinE : g.SinN;
    const double cs = kind == gkNorthing ? g.CosE : g.CosN;
    // The offset is rotated by the label's escapement with Y negated: at escapement 0 (sin 0, cos
    // 1), an offset (x, y) becomes (y, -x).
    const QPoint rotated(RoundPixel(-sn * x + cs * y), -RoundPixel(cs * x + sn * y));
    lp.LabelPos = code;
    lp.Offset = QPoint(x, y);
    lp.RotatedOffset = rotated;
    g.Offsets[edge][kind] = rotated;
    g.Done[edge][kind] = true;
}

TCNGridCorners ViewCorners(const TChartViewGeometry& View)
{
    // The screen corners are (0,h), (0,0), (w,0) and (w,h), with w and h the last pixel column and
    // row; each is mapped to grid through ScreenToGrid.
    const double w = View.ClientWidth() - 1, h = View.ClientHeight() - 1;
    const QPointF screen[4] = {{0, h}, {0, 0}, {w, 0}, {w, h}};
    TCNGridCorners corners;
    for (int k = 0; k < 4; ++k) {
        const TChartGridPos g = View.ScreenToGrid(screen[k].x(), screen[k].y());
        corners[size_t(k)] = {g.E, g.N, g.Height, screen[k].x(), screen[k].y()};
    }
    return corners;
}

void BuildGrid(TCNGridRec& Grid, const TChartViewGeometry& View)
{
    const double scale = View.Display() ? View.Display()->MapScale : 0.0;
    // The line divisor is fixed at 10. Without a display the scale is 0, which makes the spacing 0
    // and leaves the grid empty.
    BuildChartGrid(Grid, ViewCorners(View), View.ViewRotation(), scale, 10.0, View.MetresPerPixel());
}

bool UpdateGrid(TNorthUpGridRec& n, TCNGridRec& Grid, const TChartViewGeometry& View)
{
    // With no display or no scale yet, nothing is touched and false is returned.
    if (View.Display() == nullptr || View.Display()->MapScale == 0)
        return false;
    n.MapScale = View.Display()->MapScale;
    n.ViewWidth = View.PixelsToMetres(View.ClientWidth());
    n.ViewHeight = View.PixelsToMetres(View.ClientHeight());
    n.OriginE = View.ViewOriginE;
    n.OriginN = View.ViewOriginN;
    n.CentreE = n.OriginE + n.ViewWidth / 2;
    n.CentreN = n.OriginN + n.ViewHeight / 2;
    n.Spacing = n.MapScale / n.LineDivisor;
    if (n.Spacing > 0) {
        // trunc rounds toward zero: an origin of 1230 at spacing 500 gives 1000, and -1230 gives
        // -1000.
        n.FirstE = std::trunc(n.OriginE / n.Spacing) * n.Spacing;
        n.FirstN = std::trunc(n.OriginN / n.Spacing) * n.Spacing;
    }
    BuildGrid(Grid, View);
    return true;
}

std::vector<TNorthUpLine> NorthUpGridLines(const TNorthUpGridRec& n, const TChartViewGeometry& View)
{
    std::vector<TNorthUpLine> lines;
    if (!View.ChartLoaded() || n.MapScale == 0 || !(n.Spacing > 0))
        return lines;
    // cols already adds one and the loop runs k = 0..cols, so 1000 m at spacing 300 gives
    // round(3.33) + 1 = 4, and five vertical lines.
    const double cols = std::nearbyint(n.ViewWidth / n.Spacing) + 1;
    const double rows = std::nearbyint(n.ViewHeight / n.Spacing) + 1;
    if (!(cols >= 0 && cols < MaxLines && rows >= 0 && rows < MaxLines))
        return lines;
    const int w = View.ClientWidth(), h = View.ClientHeight();
    const int fs = n.LabelFontSize;
    for (int k = 0; k <= int(cols); ++k) {
        const double easting = k * n.Spacing + n.FirstE;
        const int x = RoundPixel(View.MetresToPixels(easting - View.ViewOriginE));
        // Each vertical line spans the control's full height; its label sits one font size to the
        // right of the line, at angle 2700.
        lines.push_back({{x, 0}, {x, h}, QString::number(qint64(std::nearbyint(easting))) + u'E', {x + fs, 0}, 2700});
    }
    for (int k = 0; k <= int(rows); ++k) {
        const double northing = k * n.Spacing + n.FirstN;
        // Pixel rows count down from the top, so the height above the origin is subtracted from h.
        const int y = h - RoundPixel(View.MetresToPixels(northing - View.ViewOriginN));
        lines.push_back({{0, y}, {w, y}, QString::number(qint64(std::nearbyint(northing))) + u'N', {0, y - fs}, 0});
    }
    return lines;
}
