#include "scene/chart_3d_view/chart_view_geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <optional>

namespace {

constexpr double Pi = std::numbers::pi;

// A loaded chart at 2 m per pixel whose origin lies at (500000, 6000000), seen on a 400 x 300
// control centred on grid (501000, 6001000).
struct TView
{
    TView()
    {
        display.Loaded = true;
        display.MetresPerPixel = 2;
        display.MapInfo.Origin.Easting = 500000;
        display.MapInfo.Origin.Northing = 6000000;
        g.SetDisplay(&display);
        g.SetChartOrigin(500000, 6000000);
        g.Resize(400, 300);
        g.ViewCentreE = 501000;
        g.ViewCentreN = 6001000;
        g.ViewCentrePos = {1000, 0, 1000};
    }

    TNavDisplayInfo display;
    TChartViewGeometry g;
};

} // namespace

TEST(ChartViewGeometry, GridToScreenTurnsWithTheView)
{
    struct TCase
    {
        double rotation, dE, dN;
        QPoint screen;
    };
    const TCase cases[] = {
        {0, 100, 50, {200 + 50, 150 - 25}},   // right and up
        {0, -7, -3, {200 - 4, 150 + 2}},      // -3.5 and -1.5 round to even
        {Pi / 2, 100, 0, {200, 150 - 50}},    // east up
        {Pi / 2, 0, 50, {200 - 25, 150}},     // north to the left
        {Pi, 100, 50, {200 - 50, 150 + 25}},
        {-Pi / 2, 100, 0, {200, 150 + 50}},
    };
    for (const TCase& c : cases) {
        TView v;
        v.g.SetViewRotation(c.rotation);
        EXPECT_EQ(v.g.GridToScreen(501000 + c.dE, 6001000 + c.dN), c.screen) << c.rotation << " " << c.dE << " " << c.dN;
        // World points go through the chart's origin.
        EXPECT_EQ(v.g.WorldToScreen({float(1000 + c.dE), 7, float(1000 + c.dN)}), c.screen);
    }
}

TEST(ChartViewGeometry, ScreenToGridUndoesGridToScreen)
{
    for (double r : {0.0, 0.3, Pi / 2, 2.5, -1.0}) {
        TView v;
        v.g.SetViewRotation(r);
        const TChartGridPos centre = v.g.ScreenToGrid(200, 150);
        EXPECT_DOUBLE_EQ(centre.E, 501000);
        EXPECT_DOUBLE_EQ(centre.N, 6001000);
        for (QPoint p : {QPoint(0, 0), QPoint(399, 17), QPoint(123, 299)}) {
            const TChartGridPos g = v.g.ScreenToGrid(p.x(), p.y());
            EXPECT_EQ(v.g.GridToScreen(g.E, g.N), p) << r;
            // A pixel offset is the difference of the two points' grid positions.
            const TChartGridPos d = v.g.ScreenDeltaToGrid(p.x() - 200, p.y() - 150);
            EXPECT_NEAR(d.E, g.E - centre.E, 1e-6);
            EXPECT_NEAR(d.N, g.N - centre.N, 1e-6);
        }
    }
}

TEST(ChartViewGeometry, WithoutALoadedChartEverythingMapsToTheCentres)
{
    TView v;
    v.display.Loaded = false;
    for (bool component : {true, false}) {
        if (!component)
            v.g.SetDisplay(nullptr);
        EXPECT_EQ(v.g.PixelsToMetres(10), 0);
        EXPECT_EQ(v.g.MetresToPixels(10), 0);
        EXPECT_EQ(v.g.GridToScreen(0, 0), QPoint(200, 150));
        const TChartGridPos g = v.g.ScreenToGrid(5, 290);
        EXPECT_EQ(g.E, 501000);
        EXPECT_EQ(g.N, 6001000);
    }
    // Without a chart component the origin counts as 0.
    const TChartGridPos g = v.g.WorldToGrid({3, 4, 5});
    EXPECT_EQ(g.E, 3);
    EXPECT_EQ(g.N, 5);
    EXPECT_EQ(g.Height, 4);

    // A loaded chart whose scale is not set yet: no division by zero.
    TView z;
    z.display.MetresPerPixel = 0;
    EXPECT_EQ(z.g.MetresToPixels(10), 0);
    EXPECT_EQ(z.g.GridToScreen(1e6, 1e6), QPoint(200, 150));
}

TEST(ChartViewGeometry, BoundsKeepATenPercentMarginAndItsEdgeCountsAsOutside)
{
    TView v;
    v.g.ViewOriginE = 500600;   // 800 m x 600 m from here
    v.g.ViewOriginN = 6000700;
    v.g.UpdateViewBounds();
    const TChartViewBounds& b = v.g.Bounds();
    EXPECT_EQ(b.Left, 500600);
    EXPECT_EQ(b.Right, 501400);
    EXPECT_EQ(b.Bottom, 6000700);
    EXPECT_EQ(b.Top, 6001300);
    EXPECT_EQ(b.InnerLeft, 500680);
    EXPECT_EQ(b.InnerRight, 501320);
    EXPECT_EQ(b.InnerBottom, 6000760);
    EXPECT_EQ(b.InnerTop, 6001240);

    struct TCase
    {
        double e, n;
        bool follow;
    };
    const TCase cases[] = {
        {501000, 6001000, false}, {500681, 6000761, false}, {501319, 6001239, false},
        {500680, 6001000, true},  {501320, 6001000, true},  {501000, 6000760, true},
        {501000, 6001240, true},  {400000, 6001000, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(v.g.MustFollow({c.e, c.n, 0}, false), c.follow) << c.e << " " << c.n;
        EXPECT_TRUE(v.g.MustFollow({c.e, c.n, 0}, true));
    }

    // Without a loaded chart the bounds stay as they were.
    v.display.Loaded = false;
    v.g.ViewOriginE = 0;
    v.g.UpdateViewBounds();
    EXPECT_EQ(v.g.Bounds().Left, 500600);
}

TEST(ChartViewGeometry, FollowingReportsTheNewCentresGridPosition)
{
    TView v;
    // A view origin apart from the chart's origin: the report is the centre's own grid position.
    v.g.ViewOriginE = 500600;
    v.g.ViewOriginN = 6000700;
    v.g.UpdateViewBounds();

    // Inside and not locked: the view stays.
    EXPECT_FALSE(v.g.FollowMobile({1010, -5, 990}, 250, false));
    EXPECT_EQ(v.g.ViewCentrePos, TD3DVector(1000, 0, 1000));

    // Locked: re-centred on every call, at the observer's height.
    for (float x : {1010.f, 1020.f}) {
        const std::optional<TNAVGeogGrid> pos = v.g.FollowMobile({x, -5, 990}, 250, true);
        ASSERT_TRUE(pos);
        EXPECT_EQ(v.g.ViewCentrePos, TD3DVector(x, 250, 990));
        EXPECT_DOUBLE_EQ(pos->Grid.Easting, 500000 + x);
        EXPECT_DOUBLE_EQ(pos->Grid.Northing, 6000990);
        EXPECT_EQ(pos->Ellipsoid, 0);
        EXPECT_EQ(pos->Geog.Lat, 0);
    }

    // Outside the inner rectangle: followed without the lock.
    EXPECT_TRUE(v.g.FollowMobile({1390, 0, 1000}, 250, false));
    EXPECT_EQ(v.g.ViewCentrePos.x, 1390);
}

TEST(ChartViewGeometry, WheelMovesToTheCursorBeforeZoomingIn)
{
    TView v;
    const TChartWheelStep in = v.g.Wheel(120, {210, 130});   // 10 px right, 20 px up
    EXPECT_TRUE(in.ZoomIn);
    EXPECT_EQ(v.g.ViewCentrePos, TD3DVector(1020, 0, 1040));
    ASSERT_TRUE(in.NewPos);
    EXPECT_DOUBLE_EQ(in.NewPos->Grid.Easting, 501020);
    EXPECT_DOUBLE_EQ(in.NewPos->Grid.Northing, 6001040);
    EXPECT_EQ(in.WarpTo, QPoint(200, 150));
    EXPECT_EQ(v.g.WheelPoint, QPoint(210, 130));

    // Turned a quarter: right of the centre lies south.
    TView t;
    t.g.SetViewRotation(Pi / 2);
    t.g.Wheel(1, {210, 150});
    EXPECT_NEAR(t.g.ViewCentrePos.x, 1000, 1e-3);
    EXPECT_NEAR(t.g.ViewCentrePos.z, 980, 1e-3);

    // A delta of 0 or less zooms out and leaves the centre.
    for (int delta : {0, -120}) {
        TView o;
        const TChartWheelStep out = o.g.Wheel(delta, {10, 10});
        EXPECT_FALSE(out.ZoomIn) << delta;
        EXPECT_FALSE(out.NewPos);
        EXPECT_EQ(o.g.ViewCentrePos, TD3DVector(1000, 0, 1000));
        EXPECT_EQ(out.WarpTo, QPoint(200, 150));
    }
}

TEST(ChartViewGeometry, RightButtonDragMovesTheMapWithTheMouse)
{
    TView v;
    v.g.RightButtonDown({100, 100});
    EXPECT_TRUE(v.g.Dragging);

    const TChartMouseMove m = v.g.MouseMove({110, 100});
    ASSERT_TRUE(m.Cursor);
    EXPECT_DOUBLE_EQ(m.Cursor->Grid.Easting, 501000 + (110 - 200) * 2);
    EXPECT_DOUBLE_EQ(m.Cursor->Grid.Northing, 6001000 + (150 - 100) * 2);
    ASSERT_TRUE(m.NewPos);
    EXPECT_EQ(v.g.ViewCentrePos, TD3DVector(980, 0, 1000));   // the map follows the mouse east
    EXPECT_DOUBLE_EQ(m.NewPos->Grid.Easting, 500980);

    v.g.RightButtonUp({115, 105});   // the rest of the way, without a report
    EXPECT_EQ(v.g.ViewCentrePos, TD3DVector(970, 0, 1010));
    EXPECT_FALSE(v.g.Dragging);
    EXPECT_FALSE(v.g.MouseMove({300, 300}).NewPos);

    v.g.RightButtonDown({0, 0});
    v.g.MouseLeave();
    EXPECT_FALSE(v.g.Dragging);
}

TEST(ChartViewGeometry, MovesOverAControlWithoutALoadedChartDoNothing)
{
    TView v;
    v.display.Loaded = false;
    v.g.RightButtonDown({100, 100});
    const TChartMouseMove m = v.g.MouseMove({150, 120});
    EXPECT_FALSE(m.Cursor);
    EXPECT_FALSE(m.NewPos);
    EXPECT_EQ(v.g.ViewCentrePos, TD3DVector(1000, 0, 1000));

    v.g.SetDisplay(nullptr);
    EXPECT_FALSE(v.g.MouseMove({150, 120}).Cursor);
}

TEST(ChartViewGeometry, NumbersThatAreNotFiniteMoveNothing)
{
    TView v;
    v.g.SetViewRotation(Pi / 2);
    v.g.SetViewRotation(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(v.g.ViewRotation(), Pi / 2);
    v.g.UpdateViewBounds();
    EXPECT_FALSE(v.g.FollowMobile({std::numeric_limits<float>::infinity(), 0, 0}, 10, true));
    EXPECT_EQ(v.g.ViewCentrePos, TD3DVector(1000, 0, 1000));
    // Far points stay far on the screen without overflowing.
    EXPECT_GT(v.g.GridToScreen(501000, -1e300).x(), 1 << 20);
}
