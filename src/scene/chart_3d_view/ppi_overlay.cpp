/*
 * Keeps the PPI record in step with its setters and the view, and turns it into a figure of rings,
 * a heading cross, an arrowhead and a ship outline in screen pixels. Setters reject non-finite
 * input so the record keeps its last good values. UpdatePPI has to run after view changes because
 * the figure reads only the stored screen centre and radius.
 */
#include "scene/chart_3d_view/ppi_overlay.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double ArrowSpread = 0.0523598776;   // 3 degrees

// The point at distance R along screen angle a from the centre (screen y down).
QPoint Along(double R, double a)
{
    // Screen angle 0 points up and grows counter-clockwise as seen on the screen: a quarter turn
    // gives (-R, 0), to the left.
    return {RoundPixel(-R * std::sin(a)), RoundPixel(-R * std::cos(a))};
}

} // namespace

bool SetPPIPosition(TPPIRec& PPI, const TD3DVector& Pos)
{
    if (!RmFinite(Pos))
        return false;
    PPI.Position = Pos;
    return true;
}

bool SetPPIHeading(TPPIRec& PPI, double Heading)
{
    if (!std::isfinite(Heading))
        return false;
    PPI.Heading = Heading;
    return true;
}

bool SetPPIRange(TPPIRec& PPI, double Range, const TChartViewGeometry& View)
{
    if (!std::isfinite(Range) || Range < 0)
        return false;
    PPI.Range = Range;
    // Without a display record the radius keeps its old value; with one but no loaded chart
    // MetresToPixels gives 0.
    if (View.Display() != nullptr)
        PPI.RadiusPixels = RoundPixel(View.MetresToPixels(Range));
    return true;
}

bool UpdatePPI(TPPIRec& PPI, const TChartViewGeometry& View)
{
    if (View.Display() == nullptr || View.Display()->MapScale == 0)
        return false;
    PPI.MapScale = View.Display()->MapScale;
    const QPoint s = View.WorldToScreen(PPI.Position);
    PPI.ScreenX = s.x();
    PPI.ScreenY = s.y();
    PPI.RadiusPixels = RoundPixel(View.MetresToPixels(PPI.Range));
    // Each update switches rings and cross back on, with two rings.
    PPI.RingCount = 2;
    PPI.RingsOn = true;
    PPI.CrossOn = true;
    return true;
}

TPPIFigure PPIFigure(const TPPIRec& PPI)
{
    TPPIFigure f;
    const int R = PPI.RadiusPixels, x = PPI.ScreenX, y = PPI.ScreenY;
    const QPoint c(x, y);

    if (PPI.CrossOn) {
        const double a = -PPI.Heading * std::numbers::pi / 180;
        // a is minus the heading, so d = R sin h and e = -R cos h. Example: heading 0 gives d = 0,
        // e = -R, a line straight up and down; heading 90 gives d = R, e = 0, pointing right.
        const int d = RoundPixel(-R * std::sin(a)), e = RoundPixel(-R * std::cos(a));
        f.CrossLines.push_back({{x + d, y + e}, {x - d, y - e}});
        f.CrossLines.push_back({{x + e, y - d}, {x - e, y + d}});
        // Tip, a point 3 degrees to one side on the ring, a point 5 percent beyond the tip, then
        // the other side point.
        f.Arrowhead = {QPoint(x + d, y + e), c + Along(R, a + ArrowSpread),
                       QPoint(x + RoundPixel(1.05 * d), y + RoundPixel(1.05 * e)), c + Along(R, a - ArrowSpread)};
    }
    if (PPI.RingsOn && PPI.RingCount > 0)
        for (int k = 1; k <= PPI.RingCount; ++k) {
            // Example: two rings with R = 50 give insets 25 and 0, radii 25 and 50.
            const int inset = (PPI.RingCount - k) * R / PPI.RingCount;
            f.Rings.push_back(QRect(QPoint(x - R + inset, y - R + inset), QPoint(x + R - inset, y + R - inset)));
        }

    const TPPIShipOutline& o = PPI.ShipOutline;
    // Needs a nonzero radius and range so the metres-per-pixel ratio exists. Example: range 500 m
    // at 50 pixels is 10 m per pixel, so a 100 m ship has hl = 5.
    if (o.On && R != 0 && PPI.Range > 0) {
        const double s = PPI.Range / R;   // metres per pixel of the ring
        const int ox = RoundPixel(o.Centre.x / s), oy = RoundPixel(o.Centre.y / s);
        const int hl = RoundPixel(o.Length / s / 2), hw = RoundPixel(o.Width / s / 2), b = RoundPixel(o.Bow / s);
        // x to starboard, y toward the stern.
        const QPoint ship[5] = {{0, -hl}, {hw, b - hl}, {hw, hl}, {-hw, hl}, {-hw, b - hl}};
        const double t = PPI.Heading * std::numbers::pi / 180, ct = std::cos(t), st = std::sin(t);
        // Six points: k = 5 repeats P0 to close the outline; the centre offset is added before
        // turning, so it turns with the ship.
        for (int k = 0; k <= 5; ++k) {
            const double p = ship[k % 5].x() + ox, q = ship[k % 5].y() + oy;
            f.Outline.push_back({RoundPixel(p * ct - q * st) + x, RoundPixel(p * st + q * ct) + y});
        }
    }
    return f;
}
