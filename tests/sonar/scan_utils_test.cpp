/*
 * Checks the scan drawing helpers: conversion between screen pixels and plane coordinates,
 * rounding, tables of rim points filed by scan step, bearings of points, level ramps and reserved
 * black palette entries. Each helper works only on its arguments, so each test calls it on fixed
 * numbers and compares the results; the local helpers build circle tables, flatten them and
 * compare bearings step-wise.
 */
#include "sonar/scan_utils.h"

#include "core/sys_utils.h"

#include <gtest/gtest.h>

#include <QSet>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Builds a fresh table for radii Rx and Ry.
std::unique_ptr<TCirclePoints> circle(int Rx, int Ry)
{
    auto t = std::make_unique<TCirclePoints>();
    MakeCirclePoints(Rx, Ry, *t);
    return t;
}

// Every point in every step's list, with duplicates merged.
QSet<QPoint> allPoints(const TCirclePoints& t)
{
    QSet<QPoint> s;
    for (const auto& l : t)
        for (const QPoint& p : l)
            s.insert(p);
    return s;
}

// Both steps are first wrapped into 0 to ScanSteps − 1, so a bearing equal to ScanSteps compares
// as step 0, and CyclicDistance takes the shorter way round.
int stepDistance(int a, int b)
{
    return CyclicDistance(PosMod(ScanSteps, a), PosMod(ScanSteps, b), ScanSteps);
}

} // namespace

TEST(ScanUtils, ScreenAndPlaneCoordinatesConvertBothWays)
{
    TDblPair r{};
    // From origin (100, 50) the point (110, 40) is 10 right and 10 up; times scale 0.5 that is (5,
    // 5), with y flipped so that up is positive.
    ScreenToReal(QPoint(110, 40), QPoint(100, 50), true, 0.5, r);
    EXPECT_DOUBLE_EQ(r[0], 5.0);
    EXPECT_DOUBLE_EQ(r[1], 5.0) << "up the screen is +Y when inverted";
    ScreenToReal(QPoint(110, 40), QPoint(100, 50), false, 0.5, r);
    EXPECT_DOUBLE_EQ(r[1], -5.0);

    struct Case { QPoint p, origin; bool invert; double scale; };
    const Case cases[] = {
        {{0, 0}, {100, 50}, true, 0.5},
        {{-37, 412}, {7, -3}, false, 3.0},
        {{250, 250}, {250, 250}, true, 12.5},
        {{1, 999}, {500, 500}, true, 0.1},
    };
    // Every case must come back to the same pixel after the round trip.
    for (const Case& c : cases) {
        QPoint back;
        ScreenToReal(c.p, c.origin, c.invert, c.scale, r);
        RealToScreen(r, c.origin, c.invert, c.scale, back);
        EXPECT_EQ(back, c.p) << c.scale;
    }

    QPoint p;
    RealToScreen(TDblPair{2.5, -0.5}, QPoint(0, 0), true, 1.0, p);
    EXPECT_EQ(p, QPoint(2, 0)) << "halves go to the even neighbour";
    // The way back divides by the scale: (30, 10) at scale 10 is 3 right and 1 up from (100, 100),
    // giving (103, 99).
    IntPointToScreen(QPoint(30, 10), QPoint(100, 100), true, 10.0, p);
    EXPECT_EQ(p, QPoint(103, 99));
    RealToScreen(TDblPair{1e308, -1e308}, QPoint(16, -16), false, 0.5, p);
    EXPECT_EQ(p, QPoint(INT_MAX, INT_MIN)) << "far points stay at the edge, no overflow";
}

TEST(ScanUtils, RoundingHalvesToEvenInsideInt)
{
    // NaN maps to 0, and values beyond int clamp to its limits.
    const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.4, 0}, {1e20, INT_MAX},
                                            {-1e20, INT_MIN}, {std::nan(""), 0}};
    for (const auto& [v, r] : cases)
        EXPECT_EQ(RoundInt(v), r) << v;
}

TEST(ScanUtils, UnitCircleFillsEveryStep)
{
    const auto t = circle(1, 1);
    for (int s = 0; s < ScanSteps; ++s)
        ASSERT_FALSE((*t)[size_t(s)].empty()) << "step " << s;
    // Steps 1600 apart are quarter turns; step 0 points along +y, which is down the screen, as
    // BearingOfPoint shows.
    const std::pair<int, QPoint> axes[] = {{0, {0, 1}}, {1600, {-1, 0}}, {3200, {0, -1}}, {4800, {1, 0}}};
    for (const auto& [step, point] : axes)
        EXPECT_TRUE((*t)[size_t(step)].front() == point) << "step " << step;
}

TEST(ScanUtils, LargeCircleIsAFourConnectedRimFiledByDirection)
{
    const auto t = circle(1000, 1000);
    const QSet<QPoint> rim = allPoints(*t);
    for (const QPoint& p : rim) {
        const double r = std::hypot(p.x(), p.y());
        ASSERT_LT(std::fabs(r - 1000), 1.5) << p.x() << "," << p.y();
        int neighbours = 0;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            neighbours += rim.contains(p + d);
        // A diagonal step in the outline leaves a pixel with fewer than two side neighbours.
        ASSERT_GE(neighbours, 2) << p.x() << "," << p.y();
    }
    for (int s = 0; s < ScanSteps; ++s) {
        ASSERT_FALSE((*t)[size_t(s)].empty()) << "step " << s;
        for (const QPoint& p : (*t)[size_t(s)])
            // Whole degrees here, so up to 18 steps apart; a mirrored convention is far off.
            ASSERT_LE(stepDistance(BearingOfPoint(QPoint(0, 0), p), s), 18) << "step " << s;
    }
}

TEST(ScanUtils, EllipseReachesItsSemiAxesAndRebuildForgetsTheOldTable)
{
    const auto owner = circle(200, 200);
    TCirclePoints& t = *owner;
    // The table built for radius 200 is rebuilt in place for a 30 by 10 ellipse.
    MakeCirclePoints(30, 10, t);
    const QSet<QPoint> rim = allPoints(t);
    for (const QPoint& p : {QPoint(30, 0), QPoint(-30, 0), QPoint(0, 10), QPoint(0, -10)})
        EXPECT_TRUE(rim.contains(p)) << p.x() << "," << p.y();
    // Any point beyond 30 or 10 would be left from the radius-200 build.
    for (const QPoint& p : rim)
        ASSERT_TRUE(std::abs(p.x()) <= 30 && std::abs(p.y()) <= 10) << "left over from the larger circle";
    EXPECT_TRUE(t[0].front() == QPoint(0, 10));
}

TEST(ScanUtils, ZeroAndNegativeRadiiGiveTheCentreOnly)
{
    for (const auto& [rx, ry] : {std::pair{0, 0}, std::pair{-5, -5}}) {
        const auto t = circle(rx, ry);
        const QSet<QPoint> rim = allPoints(*t);
        EXPECT_EQ(rim, QSet<QPoint>{QPoint(0, 0)});
        // Even with a single point, the list for step 3200 is filled.
        EXPECT_FALSE((*t)[3200].empty());
    }
}

TEST(ScanUtils, BearingOfPointCountsClockwiseFromDown)
{
    const QPoint c(50, 50);
    struct Case { QPoint p; int step; };
    // Centre (50, 50) with y growing down the screen: right of centre is 4800, above 3200, left
    // 1600, and below or the centre itself 6400.
    const Case cases[] = {
        {{60, 50}, 4800}, {{50, 40}, 3200}, {{40, 50}, 1600}, {{50, 60}, 6400},
        {{60, 60}, 5600}, {{40, 40}, 2400}, {{50, 50}, 6400},
    };
    for (const Case& k : cases)
        EXPECT_EQ(BearingOfPoint(c, k.p), k.step) << k.p.x() << "," << k.p.y();
}

TEST(ScanUtils, LevelTableRampsBetweenLowAndLowPlusSpan)
{
    TLevelTable t{};
    MakeLevelTable(40, 80, t);
    // The expected values follow 6 + (v − 40) × 121 / 80 in integer arithmetic, capped at 126: 80
    // gives 6 + 40 × 121 / 80 = 66 and 119 gives 125, while anything at or below 40 is 6.
    const std::pair<int, int> expect[] = {{0, 6}, {40, 6}, {41, 7}, {80, 66}, {119, 125}, {120, 126}, {255, 126}};
    for (const auto& [v, level] : expect)
        EXPECT_EQ(t[size_t(v)], level) << "level " << v;

    // With zero span only 0 stays at 6; every other value is at the top.
    MakeLevelTable(0, 0, t);
    EXPECT_EQ(t[0], 6);
    for (int v = 1; v < 256; ++v)
        ASSERT_EQ(t[size_t(v)], 126) << v;

    MakeLevelTable(250, 200, t);   // the ramp ends at 255
    EXPECT_EQ(t[250], 6);
    EXPECT_EQ(t[251], 6 + 121 / 200);
    EXPECT_EQ(t[255], 126);
}

TEST(ScanUtils, ReservedBlackIsTheOnlyBlack)
{
    TPaletteEntries pal;
    for (size_t i = 0; i < pal.size(); ++i)
        pal[i] = MakePalEntry(uint8_t(i), 40, 50);
    // Two entries start as MakePalEntry(0, 0, 0), which should be left only at the reserved index.
    pal[0] = MakePalEntry(0, 0, 0);
    pal[200] = MakePalEntry(0, 0, 0);
    TPaletteEntries profiler = pal;

    // Entries equal to MakePalEntry(0, 0, 0) become MakePalEntry(1, 1, 1) and entry 128 becomes
    // that black; the rest are unchanged.
    ReservePaletteBlack128(pal);
    EXPECT_EQ(pal[0], MakePalEntry(1, 1, 1)) << "flags byte kept";
    EXPECT_EQ(pal[200], MakePalEntry(1, 1, 1));
    EXPECT_EQ(pal[128], MakePalEntry(0, 0, 0));
    EXPECT_EQ(pal[7], MakePalEntry(7, 40, 50));

    // The profiler variant keeps 8 and 16 black instead and leaves 128 as it was.
    ReservePaletteBlack8And16(profiler);
    EXPECT_EQ(profiler[8], MakePalEntry(0, 0, 0));
    EXPECT_EQ(profiler[16], MakePalEntry(0, 0, 0));
    EXPECT_EQ(profiler[200], MakePalEntry(1, 1, 1));
    EXPECT_EQ(profiler[128], MakePalEntry(128, 40, 50));
}
