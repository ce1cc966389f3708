/*
 * Turns the point lists of the PPI and chart-grid records into QPainter strokes and rotated text
 * over a finished frame. DrawChartOverlays picks the steps from the switches and the view's
 * north-up flag, then runs the PPI, the north-up lines and the chart grid in that order, so later
 * overlays paint over earlier ones. Each drawer saves and restores the painter around its work, so
 * pen, font and transform changes stay inside it. DrawGridTicks is the one that writes: it fills
 * the grid record's cached label offsets as it draws.
 */
#include "scene/chart_3d_view/chart_overlay_painter.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <algorithm>

namespace {

bool Drawable(const TChartViewGeometry& View)
{
    // A zero map scale means no scale has been set; with it, or without a loaded chart, every
    // drawer returns before touching the painter.
    return View.ChartLoaded() && View.Display()->MapScale != 0;
}

// Thin unsmoothed lines, no fill: what the pixels of the overlays are checked against.
void PlainPen(QPainter& P, const QColor& Colour)
{
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);
    P.setBrush(Qt::NoBrush);
    QPen pen(Colour);
    // Width 0 is Qt's cosmetic pen: one pixel wide whatever the painter's transform.
    pen.setWidth(0);
    P.setPen(pen);
}

} // namespace

TChartOverlaySteps ChartOverlaySteps(bool GridOn, bool PPIOn, bool NorthUp)
{
    TChartOverlaySteps s;
    s.PPI = PPIOn;
    // The north-up lines need both the switch and the north-up view; ticks and labels follow the
    // switch alone.
    s.NorthUpGrid = GridOn && NorthUp;
    s.GridTicks = GridOn;
    return s;
}

QFont ChartOverlayFont(int PixelHeight)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Qt needs a pixel size above zero, so heights of 0 or less become 1.
    f.setPixelSize(std::max(PixelHeight, 1));
    return f;
}

void DrawRotatedText(QPainter& P, int X, int Y, const QString& Text, int Height, int Escapement)
{
    P.save();
    const QFont font = ChartOverlayFont(Height);
    P.setFont(font);
    P.translate(X, Y);
    P.rotate(-Escapement / 10.0);   // escapement turns counter-clockwise, rotate clockwise
    // Drawing at the ascent puts the baseline one ascent below the rotated origin, so the text's
    // top, not its baseline, sits at (X, Y). Example: Escapement 900 rotates by -90, a quarter
    // turn counter-clockwise on the screen.
    P.drawText(QPoint(0, QFontMetrics(font).ascent()), Text);
    P.restore();
}

void DrawPPI(QPainter& P, const TPPIRec& PPI, const TChartViewGeometry& View)
{
    if (!Drawable(View))
        return;
    const TPPIFigure f = PPIFigure(PPI);
    P.save();
    PlainPen(P, Qt::red);
    for (const auto& [from, to] : f.CrossLines)
        P.drawLine(from, to);
    if (!f.Arrowhead.empty())
        P.drawPolyline(f.Arrowhead.data(), int(f.Arrowhead.size()));
    for (const QRect& r : f.Rings)
        P.drawEllipse(r.center(), r.width() / 2, r.height() / 2);
    if (!f.Outline.empty()) {
        PlainPen(P, PPI.ShipOutline.Colour);
        P.drawPolyline(f.Outline.data(), int(f.Outline.size()));
    }
    P.restore();
}

void DrawNorthUpGrid(QPainter& P, const TNorthUpGridRec& NorthUp, const TChartViewGeometry& View)
{
    if (!Drawable(View))
        return;
    P.save();
    PlainPen(P, NorthUp.LabelColour);
    for (const TNorthUpLine& l : NorthUpGridLines(NorthUp, View)) {
        P.drawLine(l.From, l.To);
        DrawRotatedText(P, l.LabelAt.x(), l.LabelAt.y(), l.Label, NorthUp.LabelFontSize, l.Escapement);
    }
    P.restore();
}

void DrawGridTicks(QPainter& P, TCNGridRec& Grid, const TChartViewGeometry& View)
{
    if (!Drawable(View) || Grid.LinePoints.empty())
        return;
    P.save();
    // One width, measured from the first label, serves every label; LabelOffset caches per edge
    // and kind, so later calls for the same pair reuse the first result.
    const int textWidth = QFontMetrics(ChartOverlayFont(Grid.FontSize)).horizontalAdvance(Grid.LinePoints[0].Label);
    for (int i = 0; i < int(Grid.LinePoints.size()); ++i) {
        LabelOffset(Grid, textWidth, i);
        const TCNGridLinePoint& lp = Grid.LinePoints[size_t(i)];
        // Set on every pass because the label below leaves the font colour as the pen.
        PlainPen(P, Grid.PenColour);
        if (Grid.TicksOn) {
            // With ticks on, each end gets a short stroke along the kind's tick vector on both
            // sides of it instead of the whole line.
            const QPoint t = Grid.Ticks[lp.Kind & 1];
            for (QPoint e : {lp.LabelEnd, lp.OtherEnd})
                P.drawLine(e - t, e + t);
        } else {
            P.drawLine(lp.LabelEnd, lp.OtherEnd);
        }
        PlainPen(P, Grid.FontColour);
        // The masks keep both indexes inside the 4-by-2 offset table.
        const QPoint at = lp.LabelEnd + Grid.Offsets[lp.LabelEdge & 3][lp.Kind & 1];
        DrawRotatedText(P, at.x(), at.y(), lp.Label, Grid.FontSize,
                        lp.Kind == gkEasting ? Grid.EscapementE : Grid.EscapementN);
    }
    if (Grid.TicksOn) {
        PlainPen(P, Grid.PenColour);
        const QPoint a = Grid.Ticks[gkNorthing], b = Grid.Ticks[gkEasting];
        // Only inner crosses: row and column 0 and the last of each are skipped, so a grid with
        // fewer than three rows or columns draws none.
        for (int j = 1; j <= Grid.RowCount - 2; ++j)
            for (int i = 1; i <= Grid.ColCount - 2; ++i) {
                const TCNGridCross& c = Grid.Crosses[size_t(j)][size_t(i)];
                const QPoint at(int(c.X), int(c.Y));
                P.drawLine(at - a, at + a);
                P.drawLine(at - b, at + b);
            }
    }
    P.restore();
}

bool DrawChartOverlays(QPainter& P, const TChartViewGeometry& View, const TNorthUpGridRec& NorthUp, TCNGridRec& Grid,
                       const TPPIRec& PPI, bool GridOn, bool PPIOn)
{
    const TChartOverlaySteps steps = ChartOverlaySteps(GridOn, PPIOn, View.GetNorthUp());
    if (steps.PPI)
        DrawPPI(P, PPI, View);
    if (steps.NorthUpGrid)
        DrawNorthUpGrid(P, NorthUp, View);
    if (steps.GridTicks)
        DrawGridTicks(P, Grid, View);
    // True when a step was selected, even if that step returned early for want of a chart or a
    // line point.
    return steps.Any();
}
