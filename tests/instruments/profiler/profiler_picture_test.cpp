// The profiler picture: where a line's dots land, how a new line replaces only its own head's,
// interpolation and roll, and the lines and positions it must survive.

#include "prf_line_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

// In a namespace of its own: unity batches join this file with others.
namespace ProfilerPictureTests {

using namespace PrfLineFixture;

namespace {

// 64 x 64, origin (32, 32), 100 mm a pixel, heads at pixel (35, 34): a sample of 2000 us is
// 1500 mm, 15 pixels.
struct PrfPictureRig
{
    TConGlobals globals;
    TBasicPrfPlot plot;
    RecordingView view;
    PrfPictureRig()
    {
        setUpPicture(plot, globals);
        plot.SetHeadSize(2);
        plot.View = &view;
    }
    bool add(const PrfLine& l) { return plot.AddProfile(l.build()); }
};

PrfLine prfPictureLine(uint16_t bearing, uint16_t sample, TNodes tx = 20)
{
    PrfLine l;
    l.tx = tx;
    l.left = bearing;
    l.samples = {sample};
    return l;
}

// Pixels of Index away from the head symbols round the origin.
int prfPictureCountAway(TBasicPrfPlot& plot, uint8_t Index)
{
    int n = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            n += plot.Raster().Pixel(x, y) == Index && (std::abs(x - 32) > 3 || std::abs(y - 32) > 3);
    return n;
}

std::vector<uint8_t> prfPictureSnapshot(TBasicPrfPlot& plot)
{
    const TIndexRaster& r = plot.Raster();
    return std::vector<uint8_t>(r.Bits(), r.Bits() + r.BytesPerLine() * r.Height());
}

} // namespace

TEST(ProfilerPicture, DotsLandWhereRangeBearingHeadAndUnitPutThem)
{
    struct Case
    {
        const char* what;
        uint16_t bearing, sample;
        bool tens;
        TPrfHeadPos pos;
        int unit;
        QPoint at;
    } cases[] = {
        {"bearing 0 is up", 0, 2000, false, {}, 0, {35, 19}},
        {"a quarter turn left", 1600, 2000, false, {}, 0, {20, 34}},
        {"half a turn down", 3200, 2000, false, {}, 0, {35, 49}},
        {"three quarters right", 4800, 2000, false, {}, 0, {50, 34}},
        {"off a head 500 further right", 3200, 2000, false, {500, 0, 0, 0}, 0, {40, 49}},
        {"off a head 1000 higher", 3200, 2000, false, {0, -1000, 0, 0}, 0, {35, 39}},
        {"head rotation", 0, 2000, false, {0, 0, 180, 0}, 0, {35, 49}},
        {"tens of us", 0, 200, true, {}, 0, {35, 19}},
        {"time offset", 0, 1000, false, {0, 0, 0, 1000}, 0, {35, 19}},
        {"time offset in tens", 0, 100, true, {0, 0, 0, 1000}, 0, {35, 19}},
        {"metres", 3200, 400, false, {}, 0, {35, 37}},
        {"feet: head and range scaled", 3200, 400, false, {}, 1, {42, 48}},
    };
    for (const Case& c : cases) {
        PrfPictureRig rig;
        rig.plot.SetUnits(c.unit);
        TPrfHeadPos pos = c.pos;
        pos.X += FixtureHeadPos.X;
        pos.Y += FixtureHeadPos.Y;
        rig.plot.SetHeadPos(0, pos);
        PrfLine l = prfPictureLine(c.bearing, c.sample);
        l.tens = c.tens;
        ASSERT_TRUE(rig.add(l)) << c.what;
        EXPECT_EQ(pixel(rig.plot, c.at.x(), c.at.y()), 3) << c.what;
        EXPECT_EQ(prfPictureCountAway(rig.plot, 3), 1) << c.what;
    }
}

TEST(ProfilerPicture, BearingsRunClockwiseFromTheLeftLimitOrBackFromTheRightThroughZero)
{
    PrfPictureRig cw;
    PrfLine l;
    l.samples = {2000, 2000};
    l.step = 255;
    l.left = 0;
    ASSERT_TRUE(cw.add(l));
    EXPECT_EQ(pixel(cw.plot, 35, 19), 3);
    EXPECT_EQ(pixel(cw.plot, 31, 19), 3);   // 255 steps on

    PrfPictureRig ccw;
    l.clockwise = false;
    l.left = 1000;   // not used going back
    l.right = 0;
    ASSERT_TRUE(ccw.add(l));
    EXPECT_EQ(pixel(ccw.plot, 35, 19), 3);
    EXPECT_EQ(pixel(ccw.plot, 39, 19), 3);   // 6145: back through 0
    EXPECT_EQ(prfPictureCountAway(ccw.plot, 3), 2);

    // A right limit of a full turn is bearing 0.
    PrfPictureRig turn;
    l.right = 6400;
    ASSERT_TRUE(turn.add(l));
    EXPECT_EQ(prfPictureSnapshot(turn.plot), prfPictureSnapshot(ccw.plot));
}

TEST(ProfilerPicture, ANewLineReplacesOnlyItsOwnHeadsDots)
{
    PrfPictureRig rig;
    ASSERT_TRUE(rig.add(prfPictureLine(0, 2000, 20)));
    ASSERT_TRUE(rig.add(prfPictureLine(1600, 2000, 21)));
    EXPECT_EQ(pixel(rig.plot, 35, 19), 3);
    EXPECT_EQ(pixel(rig.plot, 20, 34), 4);

    rig.view.clear();
    ASSERT_TRUE(rig.add(prfPictureLine(3200, 2000, 20)));
    EXPECT_EQ(pixel(rig.plot, 35, 19), 2);   // head 0's old dot is background again
    EXPECT_EQ(pixel(rig.plot, 35, 49), 3);
    EXPECT_EQ(pixel(rig.plot, 20, 34), 4);   // head 1 untouched
    // Only the two dots are repainted, nothing is redrawn whole.
    EXPECT_EQ(rig.view.full, 0);
    ASSERT_EQ(rig.view.areas.size(), 1u);
    const QRect a = rig.view.areas[0];
    EXPECT_TRUE(a.contains(35, 19) && a.contains(35, 49));
    EXPECT_FALSE(a.contains(20, 34));

    // The same line again leaves the same picture.
    const auto before = prfPictureSnapshot(rig.plot);
    ASSERT_TRUE(rig.add(prfPictureLine(3200, 2000, 20)));
    EXPECT_EQ(prfPictureSnapshot(rig.plot), before);
}

TEST(ProfilerPicture, TwoHeadsOnOneNodeFeedTheLowerAndAHiddenHeadDrawsNothing)
{
    PrfPictureRig rig;
    rig.plot.SetHeadNode(1, 20);
    ASSERT_TRUE(rig.add(prfPictureLine(0, 2000, 20)));
    EXPECT_EQ(pixel(rig.plot, 35, 19), 3);
    EXPECT_EQ(prfPictureCountAway(rig.plot, 4), 0);

    // Hidden: its dots go at the redraw, and the next line neither erases nor draws.
    rig.plot.SetHeadVisible(0, false);
    EXPECT_EQ(prfPictureCountAway(rig.plot, 3), 0);
    ASSERT_TRUE(rig.add(prfPictureLine(3200, 2000, 20)));
    EXPECT_EQ(prfPictureCountAway(rig.plot, 3), 0);
    rig.plot.SetHeadVisible(0, true);
    EXPECT_EQ(pixel(rig.plot, 35, 49), 3);
    EXPECT_EQ(prfPictureCountAway(rig.plot, 3), 1);
}

TEST(ProfilerPicture, LinesTheReaderRefusesOrNoHeadTakesChangeNothing)
{
    const auto good = [] {
        PrfLine l;
        l.samples = {2000, 2100, 2200};
        return l;
    };
    struct Case
    {
        const char* what;
        TConMsg line;
    };
    std::vector<Case> cases;
    {
        TConMsg m = good().build();
        m.setU8(HeadData::HeadType, 1);
        cases.push_back({"no profile header", m});
    }
    {
        PrfLine l = good();
        l.samples.assign(801, 2000);
        cases.push_back({"over 800 samples", l.build()});
    }
    {
        PrfLine l = good();
        l.step = 0;
        cases.push_back({"step 0", l.build()});
    }
    cases.push_back({"N short of the samples", TestSupport::cutBy(good().build(), 2)});
    {
        // A roll record one word short: the chain runs past N.
        PrfLine l = good();
        l.rolls = {1, 2, 3};
        TConMsg m = TestSupport::cutBy(l.build(), 2);
        cases.push_back({"sub-records past N", m});
    }
    {
        TConMsg m = good().build();
        m.setU16(HeadData::N, uint16_t(m.Length()));   // N reaching past the message
        cases.push_back({"N past the message", m});
    }
    {
        PrfLine l = good();
        l.tx = 99;
        cases.push_back({"unmapped node", l.build()});
    }
    {
        TConMsg m = good().build();
        m.setMsgType(mtAlive);
        cases.push_back({"not head data", m});
    }

    for (const Case& c : cases) {
        PrfPictureRig rig;
        rig.plot.InterpolateOn = true;
        ASSERT_TRUE(rig.add(prfPictureLine(0, 2000)));
        const auto pixels = prfPictureSnapshot(rig.plot);
        const auto header = std::vector<uint8_t>(rig.plot.GetProfileHeader(0).begin(), rig.plot.GetProfileHeader(0).end());
        const float range = rig.plot.GetRanges(0)[0];
        rig.view.clear();
        EXPECT_FALSE(rig.plot.AddProfile(c.line)) << c.what;
        EXPECT_EQ(prfPictureSnapshot(rig.plot), pixels) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(rig.plot.GetProfileHeader(0).begin(), rig.plot.GetProfileHeader(0).end()), header)
            << c.what;
        EXPECT_EQ(rig.plot.GetRanges(0)[0], range) << c.what;
        EXPECT_EQ(rig.view.full, 0) << c.what;
        EXPECT_TRUE(rig.view.areas.empty()) << c.what;
    }
    PrfPictureRig rig;
    EXPECT_FALSE(rig.plot.AddProfile(TConMsgView()));
    EXPECT_FALSE(rig.plot.AddProfile(good().build(), 4));   // no such head
}

TEST(ProfilerPicture, InterpolationFillsCloseSamplesStepByStep)
{
    struct Case
    {
        const char* what;
        std::vector<uint16_t> samples;
        std::vector<float> ranges;
        std::vector<uint16_t> steps;
    } cases[] = {
        // 750 -> 787.5 mm is within 100: four points a step apart.
        {"close", {1000, 1050}, {750, 759.375f, 768.75f, 778.125f}, {1, 1, 1, 1}},
        // 750 -> 900 mm is not: one point that carries the whole step.
        {"far", {1000, 1200}, {750}, {4}},
        // The last sample only ends the last stretch.
        {"last sample", {1000, 1050, 1200}, {750, 759.375f, 768.75f, 778.125f, 787.5f}, {1, 1, 1, 1, 4}},
    };
    for (const Case& c : cases) {
        PrfPictureRig rig;
        rig.plot.InterpolateOn = true;
        PrfLine l;
        l.samples = c.samples;
        l.step = 4;
        ASSERT_TRUE(rig.add(l)) << c.what;
        const auto header = rig.plot.GetProfileHeader(0);
        EXPECT_EQ(header[PrfHeader::Count] | header[PrfHeader::Count + 1] << 8, int(c.ranges.size())) << c.what;
        EXPECT_EQ(header[PrfHeader::Step], 0) << c.what;
        for (size_t k = 0; k < c.ranges.size(); ++k) {
            EXPECT_EQ(rig.plot.GetRanges(0)[k], c.ranges[k]) << c.what << " point " << k;
            EXPECT_EQ(rig.plot.GetSteps(0)[k], c.steps[k]) << c.what << " point " << k;
        }
    }
}

TEST(ProfilerPicture, InterpolationStopsAtTheStoreAndStillCoversTheTurn)
{
    // 800 close samples 255 steps apart would make 799 x 255 points: the store keeps 6401.
    PrfPictureRig rig;
    rig.plot.InterpolateOn = true;
    PrfLine l;
    l.samples.assign(800, 2000);
    l.rolls.assign(800, 150);
    l.step = 255;
    ASSERT_TRUE(rig.add(l));
    const TPrfHeadStore& s = rig.plot.HeadStore(0);
    EXPECT_EQ(s.Count(), PrfStoreSize);
    EXPECT_EQ(s.Header[PrfHeader::Count] | s.Header[PrfHeader::Count + 1] << 8, PrfStoreSize);
    EXPECT_EQ(s.Ranges[PrfStoreSize - 1], 1500.0f);
    EXPECT_EQ(s.Steps[PrfStoreSize - 1], 1);
    EXPECT_EQ(s.Rolls[PrfStoreSize - 1], 1.5f);
    // A full circle of 1500 mm round the head: the dot straight down is there too.
    EXPECT_EQ(pixel(rig.plot, 35, 49), 3);
    EXPECT_EQ(pixel(rig.plot, 20, 34), 3);

    // The next line erases every one of those points.
    ASSERT_TRUE(rig.add(prfPictureLine(0, 0)));
    EXPECT_EQ(prfPictureCountAway(rig.plot, 3), 0);
}

TEST(ProfilerPicture, EachStoredPointKeepsItsOwnRoll)
{
    PrfLine l;
    l.samples = {1000, 1050, 1050};
    l.rolls = {0, 400, 400};
    l.step = 4;

    PrfPictureRig raw;
    ASSERT_TRUE(raw.add(l));
    EXPECT_TRUE(raw.plot.HasRolls(0));
    EXPECT_EQ(std::vector<float>(raw.plot.GetRolls(0).begin(), raw.plot.GetRolls(0).begin() + 3),
              (std::vector<float>{0, 4, 4}));

    // Interpolated points take a roll interpolated like their range; none takes a stale one.
    PrfPictureRig filled;
    filled.plot.InterpolateOn = true;
    ASSERT_TRUE(filled.add(l));
    EXPECT_EQ(filled.plot.HeadStore(0).Count(), 8);
    EXPECT_EQ(std::vector<float>(filled.plot.GetRolls(0).begin(), filled.plot.GetRolls(0).begin() + 8),
              (std::vector<float>{0, 1, 2, 3, 4, 4, 4, 4}));

    // A line without roll values draws without roll.
    PrfPictureRig none;
    l.rolls.clear();
    ASSERT_TRUE(none.add(l));
    EXPECT_FALSE(none.plot.HasRolls(0));
}

TEST(ProfilerPicture, RangeZeroSitsAtTheOriginAndEveryOtherPointOffItsHead)
{
    PrfPictureRig rig;
    rig.plot.SetHeadVisible(1, false);
    rig.plot.SetDotSize(3);
    rig.plot.SetHeadPos(0, TPrfHeadPos{500, 0, 0, 0});
    // Bearing 0, no rotation, no roll: X comes out exactly 0, yet the point is the head's.
    ASSERT_TRUE(rig.add(prfPictureLine(0, 2000)));
    EXPECT_EQ(pixel(rig.plot, 37, 17), 3);
    EXPECT_EQ(pixel(rig.plot, 31, 17), 2);   // not where the head's X is dropped
    EXPECT_EQ(pixel(rig.plot, 33, 17), 2);
    // In feet too, scaled from the head.
    rig.plot.SetUnits(1);
    TDblPair p = rig.plot.ProfilePoint(0, 0, 0);
    EXPECT_NEAR(p[0], 500 * 3.2808399, 1e-3);
    EXPECT_NEAR(p[1], -1500 * 3.2808399, 1e-3);
    rig.plot.SetUnits(0);

    ASSERT_TRUE(rig.add(prfPictureLine(0, 0)));
    p = rig.plot.ProfilePoint(0, 0, 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(pixel(rig.plot, 31, 31), 3);   // the dot round the origin, off the axes
    EXPECT_EQ(pixel(rig.plot, 33, 33), 3);
    EXPECT_EQ(pixel(rig.plot, 37, 17), 2);
}

TEST(ProfilerPicture, RollTurnsAHeadAboutTheRollCentreAtItsOwnDistance)
{
    struct Case
    {
        TPrfHeadPos head;
        double cx, cy, roll;
    } cases[] = {
        {{0, 500, 0, 0}, 0, 0, 90},
        {{0, -500, 0, 0}, 0, 0, 90},
        {{300, -200, 0, 0}, 0, 0, 30},
        {{-250, 700, 0, 0}, 100, 50, -45},
        {{400, 0, 0, 0}, -100, 0, 60},
    };
    for (const Case& c : cases) {
        PrfPictureRig rig;
        rig.plot.SetRollXOffset(c.cx);
        rig.plot.SetRollYOffset(c.cy);
        const QPoint d = rig.plot.RollDisplacement(c.head, c.roll);
        const double before = std::hypot(c.head.X - c.cx, c.head.Y - c.cy);
        const double after = std::hypot(c.head.X + d.x() - c.cx, c.head.Y + d.y() - c.cy);
        EXPECT_NEAR(after, before, 1.5) << c.head.X << "," << c.head.Y << " roll " << c.roll;
    }
    // The first case by the numbers: a head 500 mm below the centre swings level with it.
    PrfPictureRig rig;
    EXPECT_EQ(rig.plot.RollDisplacement(TPrfHeadPos{0, 500, 0, 0}, 90), QPoint(-500, -500));
    // With the head on the centre's level the turn is the same whichever way Y is read.
    EXPECT_EQ(rig.plot.RollDisplacement(TPrfHeadPos{400, 0, 0, 0}, 90), QPoint(-400, 400));
}

TEST(ProfilerPicture, ScaleOriginAndGrid)
{
    PrfPictureRig rig;
    rig.plot.SetRangeScale(50);
    EXPECT_EQ(rig.plot.RangeScale(), 100u);
    rig.view.clear();
    rig.plot.SetRangeScale(2400);
    rig.plot.SetRangeScale(2400);
    EXPECT_EQ(rig.view.full, 1);
    EXPECT_DOUBLE_EQ(rig.plot.DpToLp(), 200.0);   // 2400 over 32 - 20 pixels
    EXPECT_EQ(rig.plot.VisibleArea()[0], -32 * 200.0);
    EXPECT_EQ(rig.plot.VisibleArea()[3], 32 * 200.0);

    // Moving the origin keeps the centre in percent, and the scale follows the farther edge.
    rig.plot.SetOrigin(QPoint(32, 16));
    EXPECT_EQ(rig.plot.PlotCentre(), QPoint(0, 25));
    EXPECT_DOUBLE_EQ(rig.plot.DpToLp(), 2400.0 / (48 - 20));
    rig.plot.SetNGrid(0);
    EXPECT_EQ(rig.plot.NGrid(), 1);
    rig.plot.SetDotSize(11);
    EXPECT_EQ(rig.plot.DotSize(), 10);

    // Spacing: the range scale over NGrid to the nearest hundred, halves to even; none under
    // 5 pixels. 200 x 200 with the origin centred: 80 pixels to the scale.
    TConGlobals globals;
    TBasicPrfPlot wide;
    setUpPicture(wide, globals, 200);
    wide.SetRangeGridOn(true);
    wide.SetRangeScale(1000);
    struct Case
    {
        uint32_t scale;
        int nGrid, spacing;
    } grids[] = {{1000, 3, 300}, {1000, 4, 200}, {1000, 2, 500}, {1000, 20, 0}, {1000000, 1, 1000000},
                 {1000000, 20, 0}};
    for (const Case& g : grids) {
        wide.SetRangeScale(g.scale);
        wide.SetNGrid(g.nGrid);
        EXPECT_EQ(wide.GridSpacing(), g.spacing) << g.scale << " / " << g.nGrid;
    }

    // Grid ticks are drawn in colour 1 at multiples of the spacing.
    PrfPictureRig grid;
    grid.plot.SetNGrid(2);   // 600 over 2: ticks every 600 mm, 6 pixels
    grid.plot.SetRangeGridOn(true);
    EXPECT_EQ(grid.plot.GridSpacing(), 600);
    EXPECT_EQ(pixel(grid.plot, 38, 38), 1);
    EXPECT_EQ(pixel(grid.plot, 37, 37), 2);
}

TEST(ProfilerPicture, AnyPositionDrawsClippedWithoutOverflow)
{
    PrfPictureRig rig;
    rig.plot.SetDotSize(10);
    const TPrfHeadPos extremes[] = {
        {INT_MAX, INT_MIN, 1e300, INT_MAX},
        {INT_MIN, INT_MAX, -1e300, INT_MIN},
        {INT_MAX, INT_MAX, std::nan(""), 0},
    };
    for (const TPrfHeadPos& p : extremes) {
        rig.plot.SetHeadPos(0, p);
        PrfLine l;
        l.samples = {65535, 1, 0};
        l.rolls = {32767, -32768, 0};
        ASSERT_TRUE(rig.add(l));
        l.tens = true;
        ASSERT_TRUE(rig.add(l));
    }
    rig.plot.SetRollXOffset(1e300);
    rig.plot.SetRollYOffset(-1e300);
    rig.plot.SetRollEnabled(true);
    rig.plot.SetPipeDiameter(1e300);
    rig.plot.SetPipeEnabled(true);
    rig.plot.SetOrigin(QPoint(INT_MAX, INT_MIN));
    rig.plot.SetPlotCentre(QPoint(INT_MIN, INT_MAX));
    rig.plot.SetRangeScale(UINT32_MAX);
    // Whatever was drawn, every pixel holds a colour of the picture.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = pixel(rig.plot, x, y);
            EXPECT_TRUE((v & 7) <= 6 && (v & ~0x1F) == 0) << x << "," << y << " " << int(v);
        }
}

} // namespace ProfilerPictureTests
