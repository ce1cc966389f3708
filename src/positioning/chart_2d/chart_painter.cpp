/*
 * The public functions paint in two layers: PaintChartBack fills the face and stretches the view's
 * source rectangle of the chart bitmap over the whole client area, and PaintChartOverlay, between
 * save and restore, draws the grid, both trails, the nav points, the new features and each visible
 * reference set. Every point set goes through drawPoints, which lets the view place the points and
 * draws markers, dots, clipped lines and names, with a TPointStyle carrying each set's choices.
 * Colours from pens and sets go through ChartColour, which turns system colours into the face or
 * black.
 */
#include "positioning/chart_2d/chart_painter.h"

#include "positioning/chart_2d/chart_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// The system-colour index that ChartColour compares against the colour's low byte.
constexpr int SysButtonFace = 15;
// Default marker numbers handed to PlacePoints for nav points and for feature sets.
constexpr int NavPointsMarker = 2;
constexpr int FeatureMarker = 8;
// Pen widths are clamped to 1..MaxPenWidth before drawing.
constexpr int MaxPenWidth = 64;

QFont sansFont()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// The raster operations of a pen's mode, by its ordinal.
QPainter::CompositionMode penMode(int Mode)
{
    static constexpr std::array<QPainter::CompositionMode, 16> modes{
        QPainter::RasterOp_ClearDestination,               // black
        QPainter::RasterOp_SetDestination,                 // white
        QPainter::CompositionMode_Destination,             // nop
        QPainter::RasterOp_NotDestination,                 // not
        QPainter::CompositionMode_SourceOver,              // copy
        QPainter::RasterOp_NotSource,                      // not copy
        QPainter::RasterOp_SourceOrNotDestination,         // merge pen not
        QPainter::RasterOp_SourceAndNotDestination,        // mask pen not
        QPainter::RasterOp_NotSourceOrDestination,         // merge not pen
        QPainter::RasterOp_NotSourceAndDestination,        // mask not pen
        QPainter::RasterOp_SourceOrDestination,            // merge
        QPainter::RasterOp_NotSourceAndNotDestination,     // not merge
        QPainter::RasterOp_SourceAndDestination,           // mask
        QPainter::RasterOp_NotSourceOrNotDestination,      // not mask
        QPainter::RasterOp_SourceXorDestination,           // xor
        QPainter::RasterOp_NotSourceXorDestination,        // not xor
    };
    // A mode outside 0..15 draws as a plain copy, as mode 4 does.
    return Mode >= 0 && size_t(Mode) < modes.size() ? modes[size_t(Mode)] : QPainter::CompositionMode_SourceOver;
}

Qt::PenStyle penStyle(int Style)
{
    switch (Style) {
    case TPen::psDash: return Qt::DashLine;
    case TPen::psDot: return Qt::DotLine;
    case TPen::psDashDot: return Qt::DashDotLine;
    case TPen::psDashDotDot: return Qt::DashDotDotLine;
    case TPen::psClear: return Qt::NoPen;
    // psClear gives no pen, so a set's lines vanish while its markers, dots and names still draw;
    // any unlisted style is solid.
    default: return Qt::SolidLine;
    }
}

// The part of a segment within the rectangle (Liang-Barsky), so a line to a point far off the
// view is drawn with coordinates the rasteriser takes.
std::optional<QLineF> clipped(QLineF L, const QRectF& R)
{
    // A segment wholly inside is returned untouched.
    if (R.contains(L.p1()) && R.contains(L.p2()))
        return L;
    const double x0 = L.x1(), y0 = L.y1(), dx = L.dx(), dy = L.dy();
    double t0 = 0, t1 = 1;
    // Each edge narrows the kept span [t0, t1]: p is the direction toward the edge, q the distance
    // inside it. Example: (0,0) to (20,0) in a rectangle whose right edge is 10 gives p 20, q 10,
    // r 0.5, so t1 becomes 0.5 and the end moves to (10,0). A p of 0 means parallel to that edge:
    // kept if inside, dropped if outside.
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, x0 - R.left()) || !edge(dx, R.right() - x0) || !edge(-dy, y0 - R.top()) ||
        !edge(dy, R.bottom() - y0))
        return std::nullopt;
    return QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
}

struct TPointStyle
{
    QColor Colour;
    TPen Pen;
    bool Names = false;
    int DefaultMarker = -1;
    bool Close = false;
};

void drawPoints(QPainter& P, const TChartView& V, const TNAVPointArray& Points, const TPointStyle& S,
                const QColor& Face)
{
    if (Points.empty())
        return;
    // Two pixels of margin on every side, so dots and lines on the edge still draw.
    const QRectF area(-2, -2, V.Width() + 4, V.Height() + 4);
    QPen pen(ChartColour(S.Pen.Color, Face));
    pen.setStyle(penStyle(S.Pen.Style));
    pen.setWidth(std::clamp(S.Pen.Width, 1, MaxPenWidth));
    const QPainter::CompositionMode mode = penMode(S.Pen.Mode);
    QFont nameFont = sansFont();
    nameFont.setPointSize(10);
    // The baseline is placed one ascent below the point, so a name's top edge sits at the point.
    const int ascent = S.Names ? QFontMetrics(nameFont, P.device()).ascent() : 0;
    if (S.Names)
        P.setFont(nameFont);

    std::optional<QPoint> at;
    // A point with a marker index draws that bitmap with its hot spot on the point whenever the
    // bitmap overlaps the view; one without a marker draws a 2 by 2 dot only inside the view.
    for (const TChartView::TPointMark& m : V.PlacePoints(Points, S.DefaultMarker, S.Close)) {
        const QPoint here(m.X, m.Y);
        const bool near = area.contains(here);
        if (m.Marker >= 0) {
            const TChartMarkRec& mk = V.Markers[size_t(m.Marker)];
            const QRect box(m.X - mk.HotX, m.Y - mk.HotY, mk.Bitmap.width(), mk.Bitmap.height());
            if (box.intersects(area.toRect()))
                P.drawImage(box.topLeft(), mk.Bitmap);
        } else if (near) {
            P.fillRect(m.X, m.Y, 2, 2, S.Colour);
        }
        // A line needs LineTo and a previous point; at moves on every point, including ones off
        // the view, so lines run through them and clipping trims them.
        if (m.LineTo && at) {
            if (const auto l = clipped(QLineF(*at, here), area)) {
                P.setPen(pen);
                // The raster mode is switched on only for the line and then reset, so markers,
                // dots and names draw as normal copies.
                P.setCompositionMode(mode);
                P.drawLine(*l);
                P.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
        at = here;
        if (S.Names && near && !m.Point->Name.isEmpty()) {
            // Names are always black, whatever the set's pen colour.
            P.setPen(Qt::black);
            P.drawText(QPoint(m.X, m.Y + ascent), m.Point->Name);
        }
    }
}

void drawGrid(QPainter& P, const TChartView& V)
{
    const TChartView::TGridLines g = V.GridLines();
    // A spacing of 0 or less draws no grid at all.
    if (g.Spacing <= 0)
        return;
    const QColor colour = ChartColour(V.GridColour, Qt::gray);
    // The font size is at least 1 pixel and doubles as the margin for lines just off the view, so
    // a label of a line just past the edge can still show.
    const int size = std::max(1, V.GridFontSize);
    QFont font = sansFont();
    font.setPixelSize(size);
    P.setFont(font);
    P.setPen(colour);
    const int ascent = QFontMetrics(font, P.device()).ascent();
    for (int k = 0; k < g.CountE; ++k) {
        const double e = k * g.Spacing + g.FirstE;
        const int x = V.GridXToScreen(e);
        if (x < -size || x > V.Width() + size)
            continue;
        P.drawLine(x, 0, x, V.Height());
        // Read downwards, the glyphs to the line's right.
        P.save();
        P.translate(x + size, 0);
        P.rotate(90);
        // Labels are rounded to the nearest whole number.
        P.drawText(QPoint(0, ascent), QStringLiteral("%1E").arg(std::llround(e)));
        P.restore();
    }
    for (int k = 0; k < g.CountN; ++k) {
        const double n = k * g.Spacing + g.FirstN;
        const int y = V.GridYToScreen(n);
        if (y < -size || y > V.Height() + size)
            continue;
        P.drawLine(0, y, V.Width(), y);
        // The label sits just above its line: its top is one font size above y.
        P.drawText(QPoint(0, y - size + ascent), QStringLiteral("%1N").arg(std::llround(n)));
    }
}

void drawTrails(QPainter& P, const TChartView& V, const QColor& Face)
{
    const QRect area(-2, -2, V.Width() + 4, V.Height() + 4);
    // Both trails are drawn, each point coloured by TrailColour from its trail, its index and the
    // face.
    for (int t = 0; t < 2; ++t)
        V.ForEachTrailPoint(t, [&](const TNAVPoint& p, int k) {
            // Points the view cannot draw are skipped before any screen conversion.
            if (!TChartView::Drawable(p.Grid))
                return;
            const QPoint at(V.GridXToScreen(p.Grid.Easting), V.GridYToScreen(p.Grid.Northing));
            if (area.contains(at))
                P.fillRect(at.x(), at.y(), 2, 2, QColor(V.TrailColour(t, k, Face.rgb())));
        });
}

} // namespace

QColor ChartColour(TColor Colour, const QColor& Face)
{
    // Of the system colours only the button face maps to the face; every other one is black.
    if (NavColours::IsSystemColour(Colour))
        return (Colour & 0xFF) == SysButtonFace ? Face : QColor(Qt::black);
    return QColor::fromRgb(NavColours::ToRgb(Colour));
}

void PaintChartBack(QPainter& Painter, const TChartView& View, const QColor& Face)
{
    const QRect client(0, 0, View.Width(), View.Height());
    Painter.fillRect(client, Face);
    // The face is always filled; the bitmap is drawn only when the chart is loaded, shown and
    // present.
    if (!View.Loaded || !View.ShowChart || !View.HasChart())
        return;
    const TChartView::TPixelRect& s = View.SourceRect;
    // An empty or inverted source rectangle leaves just the face.
    if (s.Right <= s.Left || s.Bottom <= s.Top)
        return;
    // The source part is stretched to the full client size, so its aspect ratio is not kept.
    Painter.drawImage(QRectF(client), View.ChartBitmap, QRectF(s.Left, s.Top, s.Right - s.Left, s.Bottom - s.Top));
}

void PaintChartOverlay(QPainter& Painter, const TChartView& View, const QColor& Face)
{
    // Nothing is drawn over the back until a chart is loaded.
    if (!View.Loaded)
        return;
    // Save and restore keep the font, pen and composition changes from reaching the caller's
    // painter.
    Painter.save();
    if (View.ShowGrid)
        drawGrid(Painter, View);
    drawTrails(Painter, View, Face);
    if (View.ShowNavPoints) {
        TPointStyle s;
        s.Colour = Qt::red;
        s.Pen.Color = NavColours::clRed;
        s.DefaultMarker = NavPointsMarker;
        drawPoints(Painter, View, View.NavPoints, s, Face);
    }
    // New features draw only when they have a pen and are visible.
    if (const TNAVPointRec* nf = View.NewFeatures; nf && nf->Pen && nf->Visible) {
        TPointStyle s;
        s.Pen = *nf->Pen;
        s.Colour = ChartColour(s.Pen.Color, Face);
        s.Names = View.ShowNewFeatureDescr;
        s.DefaultMarker = FeatureMarker;
        drawPoints(Painter, View, nf->Points, s, Face);
    }
    if (View.RefFeatures)
        for (const TNAVPointRec& set : *View.RefFeatures) {
            if (!set.Visible)
                continue;
            TPointStyle s;
            // A set without a pen draws with a default TPen.
            s.Pen = set.Pen.value_or(TPen{});
            s.Colour = ChartColour(s.Pen.Color, Face);
            // Record types 0 and 4 draw plain dots, 1 to 3 the feature marker, 5 dots with Close
            // passed to PlacePoints; any other type is skipped.
            switch (set.RecType) {
            case 0:
            case 4: s.DefaultMarker = -1; break;
            case 1:
            case 2:
            case 3: s.DefaultMarker = FeatureMarker; break;
            case 5:
                s.DefaultMarker = -1;
                s.Close = true;
                break;
            default: continue;
            }
            drawPoints(Painter, View, set.Points, s, Face);
        }
    Painter.restore();
}

void PaintChartView(QPainter& Painter, const TChartView& View, const QColor& Face)
{
    // The back comes first, since the overlay draws over it.
    PaintChartBack(Painter, View, Face);
    PaintChartOverlay(Painter, View, Face);
}
