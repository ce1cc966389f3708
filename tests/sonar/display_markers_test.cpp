/*
 * Tests a marker manager drawing markers into an indexed picture. In merge mode a marker sets bit
 * 7 over the echo level, and hiding it clears the bit again. In copy mode it paints its colour,
 * and hiding it writes the erase colour 5. Further tests cover each shape's outline, hit testing,
 * setting a marker from a rectangle and reading it back in polar form, indexes outside the table,
 * a full table, and overlapping markers. MarkerBed binds one manager to a 21 x 21 raster and
 * counts its invalidate callbacks.
 */
#include "son_plot_fixture.h"

#include "sonar/marker_manager.h"

#include <gtest/gtest.h>

using namespace SonarTest;
using TestSupport::Bytes;

namespace {

// A 21 x 21 picture of echo level 40 with its centre at (10, 10), one plane unit a pixel,
// plane Y up, markers in bit 7.
struct MarkerBed
{
    TIndexRaster raster{21, 21};
    TIndexCanvas canvas{&raster};
    QPoint centre{10, 10};
    double scale = 1;
    int invalidates = 0;
    // The 128 matches the bit 7 the comment above names; invalidates counts every repaint request.
    TMarkerManager m{[this] { return &canvas; }, &centre, &scale, 128, true, [this] { ++invalidates; }};

    MarkerBed() { raster.Fill(40); }
    uint8_t at(int x, int y) const { return raster.Pixel(x, y); }
    bool marked(int x, int y) const { return at(x, y) & 0x80; }
    // Adds the marker, places it, then shows it, and returns its index for later calls.
    int shown(uint8_t Shape, TDblPair Pos, double Half, bool PixelSize = true)
    {
        const int i = m.AddMarker(Shape, false, Half, Half, PixelSize);
        m.SetMarkerPos(i, Pos);
        m.SetMarkerOn(i, true);
        return i;
    }
};

} // namespace

TEST(DisplayMarkers, MergeModeSetsAndClearsBitSevenOverTheEchoes)
{
    TSonPlot plot;
    plainPicture(plot);
    // Nine samples of 72 fill the ray with echo level 40, as the assert below checks.
    plot.AddPing(ping(0, Bytes(9, 72)).build(), false);
    ASSERT_EQ(downRay(plot, 4), 40);

    // Marker A, a cross of five pixels each way, centred on pixel (10, 13).
    TMarkerManager& m = plot.Markers();
    // Plane Y points up, so -3 scale units moves the centre three pixels down, to row 13.
    m.SetMarkerPos(0, {0, -3 * plot.Scale()});
    m.SetMarkerOn(0, true);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(downRay(plot, i), 168) << i;
    // Pixel (8, 13) lies off the echoes and holds 5, so the marker shows there as 128 + 5.
    EXPECT_EQ(pixel(plot, 8, 13), 128 + 5);
    m.SetMarkerOn(0, false);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(downRay(plot, i), 40) << i;
    EXPECT_EQ(pixel(plot, 8, 13), 5);

    // Echoes redrawn under a shown marker keep it; hiding it leaves the new echoes.
    m.SetMarkerOn(0, true);
    plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
    EXPECT_EQ(downRay(plot, 4), 128 + level(200));
    m.SetMarkerOn(0, false);
    EXPECT_EQ(downRay(plot, 4), level(200));

    // A rebuild clears the bitmap and puts the shown markers back.
    m.SetMarkerOn(0, true);
    plot.Rebuild(false);
    EXPECT_EQ(downRay(plot, 4), 128 + level(200));
}

TEST(DisplayMarkers, CopyModePaintsTheMarkersColourAndErasesToTheEraseColour)
{
    MarkerBed b;
    b.m.CopyMode = true;
    // The cross is painted in colour 77; hiding it writes 5 on its pixels and leaves the rest at
    // 40, such as (8, 8).
    const int i = b.m.AddColourMarker(msCross, 77, 3, 3, false, true);
    b.m.SetMarkerOn(i, true);
    EXPECT_EQ(b.at(8, 10), 77);
    EXPECT_EQ(b.at(10, 12), 77);
    b.m.SetMarkerOn(i, false);
    EXPECT_EQ(b.at(8, 10), 5);
    EXPECT_EQ(b.at(10, 12), 5);
    EXPECT_EQ(b.at(8, 8), 40);
    EXPECT_GT(b.invalidates, 0);
}

TEST(DisplayMarkers, ShapesDrawTheirOutlines)
{
    struct Case {
        uint8_t shape;
        std::vector<QPoint> on, off;
    };
    // Half size 4 round pixel (10, 10); a line's end is the pixel its size names.
    const Case cases[] = {
        {msCross, {{6, 10}, {13, 10}, {10, 6}, {10, 13}}, {{8, 8}, {14, 10}}},
        {msSqrCross, {{6, 10}, {8, 12}, {8, 8}}, {{7, 7}, {12, 13}}},
        {msCircle, {{6, 10}, {7, 7}, {13, 10}}, {{10, 10}, {8, 10}}},
        {msDblCircle, {{6, 10}, {8, 10}}, {{10, 10}}},
        {msRectangle, {{6, 6}, {14, 14}, {10, 6}}, {{10, 10}, {7, 7}}},
        {msDblRectangle, {{6, 6}, {8, 8}, {12, 12}}, {{10, 10}, {7, 7}}},
        {msTriangle, {{6, 6}, {14, 6}, {10, 14}}, {{10, 10}, {6, 12}}},
        {msDblTriangle, {{6, 6}, {8, 8}, {10, 12}}, {{10, 10}}},
        {msPoint, {{10, 10}}, {{11, 10}, {10, 11}}},
        {msLine, {{10, 10}, {7, 7}, {5, 5}}, {{4, 4}, {11, 11}}},
    };
    for (const Case& c : cases) {
        MarkerBed b;
        // The arms of the cross reach 6 on the low side but stop at 13 on the high side, while the
        // rectangle spans 6 to 14.
        b.shown(c.shape, {0, 0}, 4);
        for (QPoint p : c.on)
            EXPECT_TRUE(b.marked(p.x(), p.y())) << int(c.shape) << " on " << p.x() << "," << p.y();
        for (QPoint p : c.off)
            EXPECT_FALSE(b.marked(p.x(), p.y())) << int(c.shape) << " off " << p.x() << "," << p.y();
    }

    // Plane sizes follow the scale, plane Y up; the centre cross is five pixels each way.
    MarkerBed b;
    b.scale = 5;
    // At scale 5 the position (15, 10) puts the centre at pixel (10 + 3, 10 - 2) = (13, 8). The
    // half sizes 20 and 10 become 4 and 2 pixels, giving the rect from (9, 6) to (16, 9).
    const int i = b.m.AddMarker(msRectangle, true, 20, 10, false);
    b.m.SetMarkerPos(i, {15, 10});
    EXPECT_EQ(b.m.MarkerRect(i), QRect(QPoint(9, 6), QPoint(16, 9)));
    b.m.SetMarkerOn(i, true);
    EXPECT_TRUE(b.marked(9, 6));
    EXPECT_TRUE(b.marked(11, 8));   // the centre cross
    EXPECT_FALSE(b.marked(15, 8));
}

TEST(DisplayMarkers, MarkerAtFindsOnlyShownShapesWithAnAreaLowestFirst)
{
    MarkerBed b;
    // The point and the line have no area, so MarkerAt skips them; at the origin the rectangle
    // wins because its index is lower than the circle's.
    b.shown(msPoint, {0, 0}, 3);
    b.shown(msLine, {0, 0}, 3);
    const int rect = b.shown(msRectangle, {0, 0}, 3);
    const int circle = b.shown(msCircle, {1, 0}, 3);
    EXPECT_EQ(b.m.MarkerAt({0, 0}), rect);
    EXPECT_TRUE(b.m.PointOnMarker({0, 0}, circle));
    b.m.SetMarkerOn(rect, false);
    // With the rectangle hidden, the circle at (1, 0) with half size 3 still covers the origin.
    EXPECT_EQ(b.m.MarkerAt({0, 0}), circle);
    b.m.SetMarkerOn(circle, false);
    EXPECT_EQ(b.m.MarkerAt({0, 0}), -1);
    EXPECT_FALSE(b.m.PointOnMarker({0, 0}, circle));
}

TEST(DisplayMarkers, SetMarkerRectTakesTheMiddleAndHalfSizesAndShows)
{
    MarkerBed b;
    const int i = b.m.AddMarker(msCross, false, 2, 2, true);
    // Middle (-10 + 30) / 2 = 10 and (-20 + 40) / 2 = 10; half sizes (30 + 10) / 2 = 20 and (40 +
    // 20) / 2 = 30. The marker switches on and takes plane sizes.
    b.m.SetMarkerRect(i, {-10, -20, 30, 40});
    EXPECT_EQ(b.m.GetMarkerPos(i), (TDblPair{10, 10}));
    EXPECT_EQ(b.m.GetMarkerSize(i), (TDblPair{20, 30}));
    EXPECT_FALSE(b.m.GetMarkerPixelSize(i));
    EXPECT_TRUE(b.m.GetMarkerOn(i));

    // The corners come in either order: the middle of (2, 2) and (-2, -4) is (0, -1), with half
    // sizes 2 and 3.
    const int r = b.m.AddRectMarker({2, 2, -2, -4});
    EXPECT_EQ(b.m.GetMarkerShape(r), msRectangle);
    EXPECT_EQ(b.m.GetMarkerPos(r), (TDblPair{0, -1}));
    EXPECT_EQ(b.m.GetMarkerSize(r), (TDblPair{2, 3}));
    EXPECT_TRUE(b.marked(12, 8));   // corner (2, 2): up and right of the centre
    double range = 0, bearing = 0;
    // The range and bearing come from marker i's position (10, 10): hypot(10, 10) and 45 degrees.
    b.m.GetMarkerPolar(i, range, bearing);
    EXPECT_DOUBLE_EQ(range, std::hypot(10, 10));
    EXPECT_DOUBLE_EQ(bearing, 45);
}

TEST(DisplayMarkers, EmptySlotsAndIndexesOutsideTheTableReadAsNothing)
{
    MarkerBed b;
    b.m.AddMarker(msCross, false, 3, 3, true);
    const QByteArray before(reinterpret_cast<const char*>(b.raster.Bits()), 21 * 24);
    // Slot 1 is empty, since only slot 0 was added; the other values lie outside the table. All
    // must read as defaults and change no pixel.
    for (int i : {-1, 1, 17999, 18000, 1 << 30}) {
        EXPECT_EQ(b.m.GetMarkerShape(i), msCircle) << i;
        EXPECT_EQ(b.m.GetMarkerPos(i), (TDblPair{0, 0})) << i;
        EXPECT_EQ(b.m.GetMarkerSize(i), (TDblPair{0, 0})) << i;
        EXPECT_FALSE(b.m.GetMarkerOn(i)) << i;
        EXPECT_FALSE(b.m.GetMarkerPixelSize(i)) << i;
        EXPECT_TRUE(b.m.MarkerRect(i).isEmpty()) << i;
        double range = 1, bearing = 1;
        b.m.GetMarkerPolar(i, range, bearing);
        EXPECT_EQ(range, 0);
        EXPECT_EQ(bearing, 0);
        b.m.SetMarkerOn(i, true);
        b.m.SetMarkerPos(i, {3, 3});
        b.m.SetMarkerRect(i, {0, 0, 4, 4});
        b.m.DeleteMarker(i);
        b.m.DrawMarker(i);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.raster.Bits()), 21 * 24), before);
    // Slot 0 stays taken and nothing filled slot 1, so the first free slot is still 1.
    EXPECT_EQ(b.m.FirstFree(), 1);
}

TEST(DisplayMarkers, FullTableGivesMinusOneFromEveryAdd)
{
    MarkerBed b;
    // The coloured cross takes slot 0; the loop then fills every other slot in order.
    ASSERT_EQ(b.m.AddColourMarker(msCross, 99, 3, 3, false, true), 0);
    for (int i = 1; i < TMarkerManager::MaxMarkers; ++i)
        ASSERT_EQ(b.m.AddMarker(msPoint, false, 0, 0, true), i);
    EXPECT_EQ(b.m.FirstFree(), -1);
    EXPECT_EQ(b.m.AddMarker(msCross, false, 3, 3, true), -1);
    EXPECT_EQ(b.m.AddColourMarker(msCross, 7, 3, 3, false, true), -1);
    EXPECT_EQ(b.m.AddRectMarker({0, 0, 2, 2}), -1);
    EXPECT_EQ(b.m.GetMarkerShape(0), msCross);   // marker A untouched
    EXPECT_FALSE(b.m.GetMarkerOn(0));

    // Deleting slot 5 frees just that slot, and the next add lands there.
    b.m.DeleteMarker(5);
    EXPECT_EQ(b.m.AddColourMarker(msCircle, 7, 3, 3, false, true), 5);
    b.m.DeleteFrom(10);
    EXPECT_EQ(b.m.FirstFree(), 10);
    b.m.DeleteAll();
    EXPECT_EQ(b.m.FirstFree(), 0);
}

TEST(DisplayMarkers, HidingOneOfTwoOverlappingMarkersLeavesTheOtherWhole)
{
    // Both modes must redraw the pixels two markers share when one of them goes.
    for (const bool copy : {false, true}) {
        MarkerBed b;
        b.m.CopyMode = copy;
        const int first = b.m.AddColourMarker(msCross, 77, 3, 3, false, true);
        const int second = b.m.AddColourMarker(msCross, 99, 3, 3, false, true);
        b.m.SetMarkerPos(second, {2, 0});   // their horizontal bars share pixels 9..12
        b.m.SetMarkerOn(first, true);
        b.m.SetMarkerOn(second, true);
        b.m.SetMarkerOn(second, false);
        for (int x = 7; x <= 12; ++x)
            EXPECT_EQ(b.at(x, 10), copy ? 77 : 168) << copy << " " << x;
        // The second cross's upright at x = 12 is cleared: back to 40 in merge mode, but to the
        // erase colour 5 in copy mode.
        EXPECT_EQ(b.at(12, 8), copy ? 5 : 40);   // the second's upright is gone

        // Moving a shown marker across another leaves that one whole too.
        b.m.SetMarkerOn(second, true);
        b.m.SetMarkerPos(second, {0, 6});
        for (int x = 7; x <= 12; ++x)
            EXPECT_EQ(b.at(x, 10), copy ? 77 : 168) << copy << " moved " << x;
    }
}
