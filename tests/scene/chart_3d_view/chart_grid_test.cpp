#include "scene/chart_3d_view/chart_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double GridPi = std::numbers::pi;

// An unturned view at 0.5 m per pixel, 341 x 261 pixels, its lower-left corner at grid (E0, N0).
TCNGridCorners squareView(double E0, double N0, int W = 341, int H = 261)
{
    const double m = 0.5, e1 = E0 + (W - 1) * m, n1 = N0 + (H - 1) * m;
    TCNGridCorners c;
    c[gcBottomLeft] = {E0, N0, 0, 0, double(H - 1)};
    c[gcTopLeft] = {E0, n1, 0, 0, 0};
    c[gcTopRight] = {e1, n1, 0, double(W - 1), 0};
    c[gcBottomRight] = {e1, N0, 0, double(W - 1), double(H - 1)};
    return c;
}

int countKind(const TCNGridRec& g, uint8_t Kind)
{
    int n = 0;
    for (const TCNGridLinePoint& lp : g.LinePoints)
        n += lp.Kind == Kind;
    return n;
}

// A loaded chart on a 400 x 300 control at 1:1000, 2 m per pixel.
struct TGridView
{
    TGridView()
    {
        display.Loaded = true;
        display.MapScale = 1000;
        display.MetresPerPixel = 2;
        g.SetDisplay(&display);
        g.Resize(400, 300);
    }
    TNavDisplayInfo display;
    TChartViewGeometry g;
};

} // namespace

TEST(ChartGrid, ExtentRoundsToWholeSpacingsWithHalfASpacingToSpare)
{
    TCNGridRec g;
    // 1:500: lines every 50 m; the view spans eastings 120..290 and northings 1010..1140.
    BuildChartGrid(g, squareView(120, 1010), 0, 500, 10.0, 0.5);
    EXPECT_EQ(g.Spacing, 50);
    EXPECT_EQ(g.MinE, 100);
    EXPECT_EQ(g.MaxE, 300);
    EXPECT_EQ(g.ColCount, 5);
    EXPECT_EQ(g.MinN, 1000);
    EXPECT_EQ(g.MaxN, 1150);
    EXPECT_EQ(g.RowCount, 4);
    ASSERT_EQ(g.Crosses.size(), 4u);
    ASSERT_EQ(g.Crosses[0].size(), 5u);

    // Crossing (row 1, column 1) is grid (150, 1050): 30 px right of the left edge, 40 px above
    // the bottom one.
    const TCNGridCross& c = g.Crosses[1][1];
    EXPECT_EQ(c.E, 150);
    EXPECT_EQ(c.N, 1050);
    EXPECT_EQ(c.X, 60);
    EXPECT_EQ(c.Y, 260 - 80);

    // Inner rows 1050 and 1100 run from the left edge (where they are labelled) to the right one;
    // inner columns 150, 200 and 250 from the top (labelled) to the bottom.
    ASSERT_EQ(g.LinePoints.size(), 5u);
    const TCNGridLinePoint& row = g.LinePoints[0];
    EXPECT_EQ(row.Label, QStringLiteral("1050N"));
    EXPECT_EQ(row.Kind, gkNorthing);
    EXPECT_EQ(row.LabelEnd, QPoint(0, 180));
    EXPECT_EQ(row.LabelEdge, geLeft);
    EXPECT_EQ(row.OtherEnd, QPoint(340, 180));
    EXPECT_EQ(row.OtherEdge, geRight);
    const TCNGridLinePoint& col = g.LinePoints[2];
    EXPECT_EQ(col.Label, QStringLiteral("150E"));
    EXPECT_EQ(col.Kind, gkEasting);
    EXPECT_EQ(col.LabelEnd, QPoint(60, 0));
    EXPECT_EQ(col.LabelEdge, geTop);
    EXPECT_EQ(col.OtherEnd, QPoint(60, 260));
    EXPECT_EQ(col.OtherEdge, geBottom);
    EXPECT_EQ(g.LinePoints[4].Label, QStringLiteral("250E"));
}

TEST(ChartGrid, EscapementsKeepLabelsUpright)
{
    struct TCase
    {
        double degrees;
        int quadrant, escN, escE;
        QPoint tickNorthing, tickEasting;
    };
    const TCase cases[] = {
        {0, 1, 0, 2700, {-10, 0}, {0, 10}},
        {180, 3, 0, 2700, {-10, 0}, {0, 10}},
        {90, 0, 900, 0, {0, 10}, {10, 0}},
        {-90, 2, 2700, 0, {0, 10}, {-10, 0}},
        {30, 1, 300, 3000, {-9, 5}, {5, 9}},
        {200, 3, 200, 2900, {-9, 3}, {3, 9}},
    };
    for (const TCase& c : cases) {
        TCNGridRec g;
        BuildChartGrid(g, squareView(120, 1010), c.degrees * GridPi / 180, 500, 10.0, 0.5);
        EXPECT_EQ(g.Quadrant, c.quadrant) << c.degrees;
        EXPECT_EQ(g.EscapementN, c.escN) << c.degrees;
        EXPECT_EQ(g.EscapementE, c.escE) << c.degrees;
        EXPECT_EQ(g.Ticks[gkNorthing], c.tickNorthing) << c.degrees;
        EXPECT_EQ(g.Ticks[gkEasting], c.tickEasting) << c.degrees;
    }
}

TEST(ChartGrid, FewerThanThreeRowsOrColumnsGiveNoLinesOfThatKind)
{
    TCNGridRec g;
    // Northings 1010..1030: rows 1000 and 1050 only; eastings still give three inner columns.
    BuildChartGrid(g, squareView(120, 1010, 341, 41), 0, 500, 10.0, 0.5);
    EXPECT_EQ(g.RowCount, 2);
    EXPECT_EQ(countKind(g, gkNorthing), 0);
    EXPECT_EQ(countKind(g, gkEasting), 3);

    BuildChartGrid(g, squareView(120, 1010, 41, 261), 0, 500, 10.0, 0.5);
    EXPECT_EQ(g.ColCount, 2);
    EXPECT_EQ(countKind(g, gkEasting), 0);
    EXPECT_EQ(countKind(g, gkNorthing), 2);
}

// The grid drawn over a turned view must sit where the view's own conversions put the same grid
// points, and every line must end on the view's edges.
TEST(ChartGrid, TurnedGridAgreesWithTheViewGeometry)
{
    for (double degrees : {0.0, 25.0, 90.0, 150.0, 180.0, 300.0}) {
        TGridView v;
        v.g.ViewCentreE = 501234;
        v.g.ViewCentreN = 6000321;
        v.g.SetViewRotation(degrees * GridPi / 180);
        TCNGridRec g;
        BuildGrid(g, v.g);
        ASSERT_GE(g.RowCount, 3) << degrees;
        for (const auto& row : g.Crosses)
            for (const TCNGridCross& c : row) {
                const QPoint p = v.g.GridToScreen(c.E, c.N);
                EXPECT_NEAR(c.X, p.x(), 1.0) << degrees << " " << c.E << " " << c.N;
                EXPECT_NEAR(c.Y, p.y(), 1.0) << degrees << " " << c.E << " " << c.N;
            }
        ASSERT_FALSE(g.LinePoints.empty()) << degrees;
        for (const TCNGridLinePoint& lp : g.LinePoints)
            for (QPoint e : {lp.LabelEnd, lp.OtherEnd}) {
                EXPECT_TRUE(e.x() == 0 || e.x() == 399 || e.y() == 0 || e.y() == 299) << degrees;
                EXPECT_TRUE(e.x() >= 0 && e.x() <= 399 && e.y() >= 0 && e.y() <= 299) << degrees;
            }
    }
}

TEST(ChartGrid, LabelOffsetsAreWorkedOutOncePerEdgeAndKind)
{
    TCNGridRec g;
    BuildChartGrid(g, squareView(120, 1010), 0, 500, 10.0, 0.5);
    // Quadrant 1: a row labelled on the right edge moves its label back by its width less 20 and
    // up by the font size.
    TCNGridLinePoint right;
    right.Kind = gkNorthing;
    right.LabelEdge = geRight;
    g.LinePoints.push_back(right);
    g.LinePoints.push_back(right);
    const int first = int(g.LinePoints.size()) - 2;
    LabelOffset(g, 50, first);
    EXPECT_EQ(g.LinePoints[size_t(first)].LabelPos, 1);
    EXPECT_EQ(g.LinePoints[size_t(first)].Offset, QPoint(-30, -12));
    EXPECT_EQ(g.LinePoints[size_t(first)].RotatedOffset, QPoint(-30, -12));
    EXPECT_TRUE(g.Done[geRight][gkNorthing]);
    LabelOffset(g, 90, first + 1);
    EXPECT_EQ(g.Offsets[geRight][gkNorthing], QPoint(-30, -12));

    // Columns labelled on the top edge at r = 0 (code 2) sit on their point; out-of-range
    // indexes do nothing.
    LabelOffset(g, 50, 2);
    EXPECT_EQ(g.LinePoints[2].LabelPos, 2);
    EXPECT_EQ(g.LinePoints[2].RotatedOffset, QPoint(0, 0));
    LabelOffset(g, 50, -1);
    LabelOffset(g, 50, 1000);

    // A rebuild works them out again.
    BuildChartGrid(g, squareView(120, 1010), 0, 500, 10.0, 0.5);
    EXPECT_FALSE(g.Done[geRight][gkNorthing]);
}

TEST(ChartGrid, BadViewsBuildAnEmptyGrid)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    TCNGridRec g;
    BuildChartGrid(g, squareView(120, 1010), 0, 500, 10.0, 0.5);
    ASSERT_FALSE(g.LinePoints.empty());

    TCNGridCorners broken = squareView(120, 1010);
    broken[gcTopRight].E = nan;
    BuildChartGrid(g, broken, 0, 500, 10.0, 0.5);
    EXPECT_EQ(g.RowCount, 0);
    EXPECT_TRUE(g.Crosses.empty());
    EXPECT_TRUE(g.LinePoints.empty());

    // A continent at 1:25 would be millions of crossings.
    TCNGridCorners huge = squareView(0, 0);
    huge[gcTopRight].E = huge[gcBottomRight].E = 5e6;
    BuildChartGrid(g, huge, 0, 25, 10.0, 0.5);
    EXPECT_EQ(g.ColCount, 0);
    EXPECT_TRUE(g.Crosses.empty());

    BuildChartGrid(g, squareView(120, 1010), 0, 0, 10.0, 0.5);
    EXPECT_TRUE(g.LinePoints.empty());
    ClearChartGrid(g);
    EXPECT_TRUE(g.Crosses.empty());
}

TEST(ChartGrid, NorthUpLinesStartAtTheSpacingTruncatedTowardZero)
{
    TGridView v;
    v.g.ViewOriginE = -130;   // 800 m x 600 m of view
    v.g.ViewOriginN = 6000050;
    TNorthUpGridRec n;
    TCNGridRec g;
    ASSERT_TRUE(UpdateGrid(n, g, v.g));
    EXPECT_EQ(n.Spacing, 100);
    EXPECT_EQ(n.ViewWidth, 800);
    EXPECT_EQ(n.ViewHeight, 600);
    EXPECT_EQ(n.FirstE, -100);   // right of the left edge
    EXPECT_EQ(n.FirstN, 6000000);
    EXPECT_EQ(n.CentreE, 270);

    const std::vector<TNorthUpLine> lines = NorthUpGridLines(n, v.g);
    ASSERT_EQ(lines.size(), 10u + 8u);
    EXPECT_EQ(lines[0].From, QPoint(15, 0));
    EXPECT_EQ(lines[0].To, QPoint(15, 300));
    EXPECT_EQ(lines[0].Label, QStringLiteral("-100E"));
    EXPECT_EQ(lines[0].LabelAt, QPoint(27, 0));
    EXPECT_EQ(lines[0].Escapement, 2700);
    const TNorthUpLine& north = lines[11];   // 6000100: 25 px above the origin's line
    EXPECT_EQ(north.From, QPoint(0, 300 - 25));
    EXPECT_EQ(north.To, QPoint(400, 275));
    EXPECT_EQ(north.Label, QStringLiteral("6000100N"));
    EXPECT_EQ(north.LabelAt, QPoint(0, 263));
    EXPECT_EQ(north.Escapement, 0);

    // No map scale, no component, or no loaded chart: nothing.
    v.display.MapScale = 0;
    EXPECT_FALSE(UpdateGrid(n, g, v.g));
    v.display.MapScale = 1000;
    v.display.Loaded = false;
    EXPECT_TRUE(NorthUpGridLines(n, v.g).empty());
    v.g.SetDisplay(nullptr);
    EXPECT_FALSE(UpdateGrid(n, g, v.g));
}
