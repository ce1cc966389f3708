/*
 * Checks the sonar unit conversions: head bearings in steps (6400 to a turn) against degrees, x/y
 * against range and bearing, and echo time, bin size and A/D ticks at a set speed of sound. Each
 * table loop prints the failing input.
 */
#include "sensors/con_globals.h"
#include "core/sonar_units.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST(SonarUnits, Bearings)
{
    struct IntCase {
        int in, out;
    };
    // At 6400 steps a turn, 17 steps is 0.96° and rounds to 1. 6399 steps is 359.94°, which rounds
    // to 360 and wraps to 0.
    for (const IntCase& c : std::vector<IntCase>{{-1, 0}, {6399, 0}, {17, 1}, {0, 0}, {1600, 90}, {3200, 180},
                                                 {6400 * 3 + 1600, 90}})
        EXPECT_EQ(StepsToDeg(c.in), c.out) << c.in;
    for (const IntCase& c : std::vector<IntCase>{{-90, 4800}, {90, 1600}, {360, 0}, {359, 6382}, {-1, 6383},
                                                 {720 + 45, 800}})
        EXPECT_EQ(DegToSteps(c.in), c.out) << c.in;

    struct FloatCase {
        double in, out;
    };
    for (const FloatCase& c : std::vector<FloatCase>{{1600, 90.0}, {-1600, 270.0}, {6400, 360.0}, {12800, 360.0},
                                                     {-6400, 0.0}, {8000, 90.0}, {0, 0.0}})
        EXPECT_DOUBLE_EQ(StepsToDegF(c.in), c.out) << c.in;
    struct StepsCase {
        double in;
        int out;
    };
    // 359.99° is 6399.82 steps, which rounds to 6400 and wraps to 0. 0.028125° is exactly 0.5
    // steps and 0.084375° exactly 1.5.
    for (const StepsCase& c : std::vector<StepsCase>{{359.99, 0}, {359.97, 6399}, {-90.0, 4800}, {45.0, 800},
                                                     {0.028125, 0}, {0.084375, 2}})
        EXPECT_EQ(DegToStepsF(c.in), c.out) << c.in;   // the last two: halves go to even

    // Nothing out of range is undefined.
    EXPECT_EQ(StepsToDeg(std::numeric_limits<int>::max()), 115);   // 2047 steps past whole turns: 115.14°
    EXPECT_GE(DegToStepsF(1e300), 0);
    EXPECT_LT(DegToStepsF(-1e300), 6400);
    EXPECT_EQ(DegToStepsF(std::nan("")), 0);
}

TEST(SonarUnits, Polar)
{
    struct Case {
        double x, y, range, bearing;
    };
    // Bearing runs clockwise from the +y axis, so (1, 0) is 90 and (3, 4) is atan(3/4) = 36.87°.
    // Each case is also turned back into x/y.
    for (const Case& c : std::vector<Case>{{1, 0, 1, 90}, {0, -1, 1, 180}, {-1, 0, 1, 270}, {0, 2, 2, 0},
                                           {3, 4, 5, 36.869897645844}}) {
        TDblPair polar;
        XYToPolar({c.x, c.y}, polar);
        EXPECT_DOUBLE_EQ(polar[0], c.range);
        EXPECT_NEAR(polar[1], c.bearing, 1e-9);
        TDblPair xy;
        PolarToXY(polar, xy);
        EXPECT_NEAR(xy[0], c.x, 1e-12);
        EXPECT_NEAR(xy[1], c.y, 1e-12);
    }
    TDblPair polar;
    // From (10, 10) to (10, 7) y falls by 3, and that vector gets bearing 180.
    VectorToPolar(QPoint(10, 10), QPoint(10, 7), polar);
    EXPECT_DOUBLE_EQ(polar[0], 3);
    EXPECT_DOUBLE_EQ(polar[1], 180);

    QPoint p;
    RoundDblPoint({2.5, -3.5}, p);
    EXPECT_EQ(p, QPoint(2, -4));
    EXPECT_TRUE(DblPointInRect({1, 1}, {2, 2, 0, 0}));   // bounds in either order
    EXPECT_TRUE(DblPointInRect({2, 0}, {0, 0, 2, 2}));   // bounds included
    EXPECT_FALSE(DblPointInRect({2.001, 1}, {0, 0, 2, 2}));
    EXPECT_DOUBLE_EQ(SampleToDb(217), 0);
    EXPECT_DOUBLE_EQ(SampleToDb(231), 5);
}

TEST(SonarUnits, TimeAndRangeFollowTheSpeedOfSound)
{
    TConGlobals globals;
    globals.SetVOS(1500);
    EXPECT_EQ(RangeToTimeMs(1500), 200u);   // 150 m, two-way
    EXPECT_EQ(RangeToTime100Us(1500), 2000);
    // 100 ticks of 0.64 µs make 64 µs, and half the path sound covers in that time at 1500 is
    // 0.048.
    EXPECT_DOUBLE_EQ(AdIntervalToBinSize(100), 0.048);
    EXPECT_EQ(BinSizeToAdInterval(0.48), 100u);
    globals.SetVOS(1400);
    EXPECT_EQ(RangeToTimeMs(1400), 200u);

    // 64 µs at 1.5625 ticks per µs is 100 ticks. UsToAdTicks2 counts twice as fast, at 3.125 per
    // µs.
    EXPECT_EQ(UsToAdTicks(64), 100);
    EXPECT_EQ(UsToAdTicks(1), 2);      // 1.5625
    EXPECT_EQ(UsToAdTicks2(2), 6);     // 6.25
    EXPECT_EQ(AdTicksToUs(100), 64u);
    EXPECT_EQ(AdTicksToUs(std::numeric_limits<uint32_t>::max()), uint32_t(std::nearbyint(4294967295.0 * 0.64)));
}
