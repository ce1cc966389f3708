// The sidescan waterfall: where a line's pixels land in both channel modes and both scroll
// directions, resampling of 8- and 4-bit lines, marks, events, the ring across resizes, the
// cursor, AutoScroll, the recorder line and its bounds, settings, and the lines it must refuse.

#include "side_line_fixture.h"

#include "core/registry_ctrl.h"
#include "instruments/sidescan/side_plot_widget.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "sensors/mercator.h"
#include "support/pump.h"
#include "support/widget_checks.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QMetaObject>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <vector>

// In a namespace of its own: unity batches join this file with others.
namespace SidescanWaterfallTests {

using namespace SideLineFixture;

namespace {

// Levels of the constructor's table (low 0, span 50) for the samples the lines use.
constexpr uint8_t Lvl10 = 30, Lvl40 = 102;   // 10 * 121 / 50 + 6, 40 * 121 / 50 + 6

struct SideRig
{
    TConGlobals globals;
    TSidePlot plot;
    RecordingView view;
    int scrolls = 0;
    std::function<void()> onScroll;

    explicit SideRig(int w = 40, int h = 20, TSPScrollModes mode = spsmScrollDown)
    {
        globals.SetVOS(1500);
        plot.SetGlobals(&globals);
        plot.View = &view;
        plot.OnScroll = [this](TSidePlot*) {
            ++scrolls;
            if (onScroll)
                onScroll();
        };
        plot.SetScrollMode(mode);
        plot.SetClientSize(w, h);
    }
    bool add(const SideLine& l) { return plot.AddLine(l.build()); }
    uint8_t px(int x, int y) const { return plot.Raster().Pixel(x, y); }
    std::vector<uint8_t> row(int y) const
    {
        std::vector<uint8_t> r;
        for (int x = 0; x < plot.Raster().Width(); ++x)
            r.push_back(px(x, y));
        return r;
    }
    std::vector<uint8_t> column(int x) const
    {
        std::vector<uint8_t> c;
        for (int y = 0; y < plot.Raster().Height(); ++y)
            c.push_back(px(x, y));
        return c;
    }
};

SideLine sideLine(bool right, bool pingPong, std::vector<uint8_t> samples = {10, 10, 10, 10, 40, 40, 40, 40})
{
    SideLine l;
    l.right = right;
    l.pingPong = pingPong;
    l.samples = std::move(samples);
    return l;
}

// Expected row: Value over [From, To].
void fill(std::vector<uint8_t>& r, int From, int To, uint8_t Value)
{
    for (int x = From; x <= To; ++x)
        r[size_t(x)] = Value;
}

} // namespace

TEST(SidescanWaterfall, PingPongPairMakesOneRowWithTheLeftChannelMirrored)
{
    SideRig rig;
    rig.plot.Bitmap().Raster().SetPixel(25, 0, 0x85);   // an overlay pixel under the line
    ASSERT_TRUE(rig.add(sideLine(false, true)));
    EXPECT_EQ(rig.scrolls, 0);   // a lone left line waits for its right half
    EXPECT_EQ(rig.plot.LineIdx(), 0);
    EXPECT_FALSE(rig.plot.SingleChan());
    ASSERT_TRUE(rig.add(sideLine(true, true)));
    EXPECT_EQ(rig.scrolls, 1);
    EXPECT_EQ(rig.plot.LineIdx(), 1);
    EXPECT_GE(rig.view.full, 1);

    // Strip of 20 from 8 samples: pixel i shows sample i * 8 / 20. Left from the centre
    // leftward, right from the centre rightward; the centre pixel is the edge mark.
    std::vector<uint8_t> want(40, SideColour::Background);
    fill(want, 1, 10, Lvl40);
    fill(want, 11, 19, Lvl10);
    want[20] = SideColour::Edge;
    fill(want, 21, 29, Lvl10);
    fill(want, 30, 39, Lvl40);
    std::vector<uint8_t> got = rig.row(1);
    EXPECT_EQ(got[25], 0x80 | Lvl10);   // bit 7 survives the paint
    EXPECT_EQ(PaletteRgb(rig.plot.Palette()[SideColour::Overlay]), qRgb(0, 0, 0));   // the overlay's black
    got[25] &= 0x7F;
    EXPECT_EQ(got, want);
}

TEST(SidescanWaterfall, SingleChannelLinesFollowTheirSideAndRedraw)
{
    SideRig rig;
    ASSERT_TRUE(rig.add(sideLine(false, false)));
    EXPECT_TRUE(rig.plot.SingleChan());
    EXPECT_EQ(rig.plot.StripLen(), 40);
    EXPECT_EQ(rig.plot.Channel(), 0);
    EXPECT_EQ(rig.scrolls, 1);   // every single-channel line advances
    // A left line is mirrored: range grows to the left from the right edge; the edge mark
    // stays on the strip's first pixel.
    std::vector<uint8_t> left(40, Lvl40);
    fill(left, 20, 39, Lvl10);
    left[0] = SideColour::Edge;
    EXPECT_EQ(rig.row(1), left);

    // A right line switches the channel: the picture is redrawn with channel 1 only.
    ASSERT_TRUE(rig.add(sideLine(true, false)));
    EXPECT_EQ(rig.plot.Channel(), 1);
    std::vector<uint8_t> right(40, Lvl40);
    fill(right, 1, 19, Lvl10);
    right[0] = SideColour::Edge;
    EXPECT_EQ(rig.row(1), right);
    EXPECT_EQ(rig.row(2), std::vector<uint8_t>(40, SideColour::Background));
    EXPECT_EQ(rig.plot.Record(0, 1).DataLen, 0);   // the other channel's record in that slot is emptied

    // Back to ping-pong: two channels, half strips.
    ASSERT_TRUE(rig.add(sideLine(false, true)));
    EXPECT_FALSE(rig.plot.SingleChan());
    EXPECT_EQ(rig.plot.StripLen(), 20);
}

TEST(SidescanWaterfall, ResamplingOfEightAndFourBitLines)
{
    struct Case
    {
        const char* name;
        bool eightBit;
        std::vector<uint8_t> samples;
        std::vector<uint8_t> row;   // single right line, 40 wide: pixel i from byte i * D / 40
        int peak, avg;
    };
    std::vector<uint8_t> bright(40, 126);
    bright[0] = SideColour::Edge;
    // Bytes 0,0,0,0,0,100,200,30: samples from k = 5 on count (5 pixels each).
    std::vector<uint8_t> eight(40, 6);
    eight[0] = SideColour::Edge;
    fill(eight, 25, 34, 126);   // 100 and 200 are above low + span
    fill(eight, 35, 39, uint8_t(30 * 121 / 50 + 6));
    // 4-bit: the nibble by the parity of the byte index k (even: high); pixel = (n * 16 + 12) / 2.
    std::vector<uint8_t> nib(40, 0);
    for (int i = 0; i < 40; ++i) {
        const int k = i / 5;
        const uint8_t b = uint8_t(0x10 * k + k + 1);
        const int n = (k & 1) ? (b & 0x0F) : (b >> 4);
        nib[size_t(i)] = uint8_t((n * 16 + 12) / 2);
    }
    nib[0] = SideColour::Edge;
    const std::vector<Case> cases = {
        {"F0/0F", false, {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F}, bright, 252, 252 * 15 / 16},
        {"8-bit", true, {0, 0, 0, 0, 0, 100, 200, 30}, eight, 200, (100 + 200 + 30) * 5 / 16},
        // k 5, 6, 7: bytes 0x56 (odd: 6), 0x67 (even: 6), 0x78 (odd: 8).
        {"nibbles", false, {0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78}, nib, 8 * 16 + 12,
         ((6 * 16 + 12) + (6 * 16 + 12) + (8 * 16 + 12)) * 5 / 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideRig rig;
        int peak = -1, avg = -1, barPeak = -1;
        rig.plot.OnPeak = [&](TSidePlot*, int p, int a) { peak = p, avg = a; };
        rig.plot.ColBarPeak[1] = [&](int p, int) { barPeak = p; };
        SideLine l = sideLine(true, false, c.samples);
        l.eightBit = c.eightBit;
        ASSERT_TRUE(rig.add(l));
        EXPECT_EQ(rig.row(1), c.row);
        EXPECT_EQ(peak, c.peak);
        EXPECT_EQ(avg, c.avg);
        EXPECT_EQ(barPeak, c.peak);
    }
}

TEST(SidescanWaterfall, GridAndDetectionMarks)
{
    // Range 10 m, strip 40: 2.5 m is pixel 10, 7.5 m pixel 30; 12 m lies beyond the range.
    const std::vector<uint32_t> detects = {ticksFor(2.5), ticksFor(7.5), ticksFor(12)};
    struct Case
    {
        int nToPlot;
        bool right;
        std::vector<int> marks;
    };
    const std::vector<Case> cases = {
        {-1, true, {10, 30}}, {0, true, {}}, {1, true, {10}}, {3, true, {10, 30}}, {-1, false, {9, 29}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nToPlot << (c.right ? " right" : " left"));
        SideRig rig;
        rig.plot.NDetectsToPlot = c.nToPlot;
        SideLine l = sideLine(c.right, false);
        l.detects = detects;
        ASSERT_TRUE(rig.add(l));
        std::vector<int> got;
        for (int x = 0; x < 40; ++x)
            if (rig.px(x, 1) == SideColour::Detection)
                got.push_back(x);
        EXPECT_EQ(got, c.marks);
    }

    // Grid: NGrid 4 over a strip of 20 (two channels) marks 0, 5, 10, 15 of each half; the edge
    // mark goes over strip[0].
    SideRig rig;
    rig.plot.SetGridOn(true);
    ASSERT_TRUE(rig.add(sideLine(false, true)));
    ASSERT_TRUE(rig.add(sideLine(true, true)));
    for (int x : {25, 30, 35, 15, 10, 5})
        EXPECT_EQ(rig.px(x, 1), SideColour::Grid) << x;
    EXPECT_EQ(rig.px(20, 1), SideColour::Edge);
    // More grid lines than pixels: every pixel is a mark, at no more cost than the strip.
    rig.plot.SetNGrid(INT_MAX);
    for (int x = 21; x < 40; ++x)
        EXPECT_EQ(rig.px(x, 1), SideColour::Grid) << x;
}

TEST(SidescanWaterfall, DetectionsOfARangeZeroOrFarLineAreSkipped)
{
    // Marks divide by the range, and a time far beyond it overflowed the pixel: neither marks
    // nor faults.
    for (uint16_t range : {uint16_t(0), uint16_t(1)}) {
        SideRig rig;
        SideLine l = sideLine(true, false);
        l.range = range;
        l.detects = {UINT32_MAX, ticksFor(0.05), ticksFor(0.025)};
        ASSERT_TRUE(rig.add(l));
        int marks = 0;
        for (int x = 0; x < 40; ++x)
            marks += rig.px(x, 1) == SideColour::Detection;
        EXPECT_EQ(marks, range == 0 ? 0 : 2) << range;   // at 0.1 m: pixels 20 and 10
    }
}

TEST(SidescanWaterfall, ZoomPastTheDataStaysInsideTheLine)
{
    // The SB zoom counts samples, two a byte for 4-bit lines: a start at the sample count lies
    // past the data. The line's last byte is shown instead of reading beyond it.
    struct Case
    {
        bool eightBit;
        int start;
        uint8_t pixel;
    };
    for (const Case& c : {Case{false, 8, 86}, Case{false, 4, 86}, Case{true, 100, 126}, Case{false, 3, 86}}) {
        SCOPED_TRACE(testing::Message() << c.eightBit << " " << c.start);
        SideRig rig;
        int beeps = 0;
        rig.plot.Beep = [&] { ++beeps; };
        rig.plot.StartSample = c.start;
        SideLine l = sideLine(true, false, {0x11, 0x22, 0x33, 0xAB});
        l.eightBit = c.eightBit;
        ASSERT_TRUE(rig.add(l));
        ASSERT_TRUE(rig.add(l));
        EXPECT_EQ(beeps, 2);   // once a line while zoomed
        std::vector<uint8_t> want(40, c.pixel);   // 0xAB: high nibble 10 -> 172 / 2, or level 126
        want[0] = SideColour::Edge;
        EXPECT_EQ(rig.row(1), want);
    }
}

TEST(SidescanWaterfall, IntervalEventsFallOnDividingSeconds)
{
    struct Step
    {
        int interval;
        int h, m, s, ms;
        bool due;
    };
    // Each run starts from a fresh plot.
    const std::vector<std::vector<Step>> runs = {
        {{10, 12, 0, 0, 0, true}, {10, 12, 0, 0, 500, false}, {10, 12, 0, 5, 0, false}, {10, 12, 0, 10, 0, true},
         {10, 12, 0, 20, 0, true}},
        {{15, 12, 0, 15, 0, true}, {15, 12, 0, 30, 0, true}, {15, 12, 0, 40, 0, false}, {15, 12, 0, 45, 0, true}},
        // 7 does not divide 60: it restarts each minute.
        {{7, 12, 0, 56, 0, true}, {7, 12, 1, 0, 0, true}, {7, 12, 1, 3, 0, false}, {7, 12, 1, 7, 0, true}},
        {{0, 12, 0, 0, 0, false}},
    };
    for (const auto& run : runs) {
        SideRig rig;
        rig.plot.SetEventOn(true);
        rig.plot.SetEventInterval(run.front().interval);
        for (const Step& s : run) {
            EXPECT_EQ(rig.plot.EventDue(dayTime(s.h, s.m, s.s, s.ms)), s.due)
                << s.interval << " " << s.m << ":" << s.s << "." << s.ms;
        }
    }
    SideRig off;
    EXPECT_FALSE(off.plot.EventDue(dayTime(12, 0, 0)));   // events off
}

TEST(SidescanWaterfall, EventsGoOnAdvancingLinesAndArePainted)
{
    SideRig rig;
    rig.plot.SetEventOn(true);
    rig.plot.SetEventLineOn(true);
    rig.plot.SetEventTextOn(true);
    rig.plot.SetEventType(etDateTime);
    rig.plot.SetEventInterval(10);
    std::vector<int> marked;
    for (int s = 7; s <= 12; ++s) {
        SideLine l = sideLine(true, false);
        l.time = dayTime(12, 0, s);
        ASSERT_TRUE(rig.add(l));
        const TPixInfo& r = rig.plot.Record(1, rig.plot.LineIdx() - 1);
        if (r.HasEvent) {
            marked.push_back(s);
            EXPECT_EQ(r.EventText, QStringLiteral("14-Dec-2026 12:00:10"));
        }
    }
    EXPECT_EQ(marked, std::vector<int>{10});
    // The event line of the 12:00:10 line is two rows down now, drawn in index 1 from x 1 to 38.
    for (int x = 1; x < 39; ++x)
        EXPECT_EQ(rig.px(x, 3), SideColour::Event) << x;

    // Manual text goes on the next advancing line whatever the second, then is spent; in
    // two-channel mode the left line lets it wait. Event 2 goes with event 1.
    rig.plot.SetEventType(etTxtManual);
    rig.plot.SetEvent2Type(etTxtManual);
    rig.plot.SetEventText(QStringLiteral("FISH"));
    rig.plot.SetEvent2Text(QStringLiteral("ROCK"));
    SideLine l = sideLine(false, true);
    l.time = dayTime(12, 0, 13);
    ASSERT_TRUE(rig.add(l));
    EXPECT_FALSE(rig.plot.Record(0, rig.plot.LineIdx()).HasEvent);
    EXPECT_EQ(rig.plot.EventText(), QStringLiteral("FISH"));
    l.right = true;
    ASSERT_TRUE(rig.add(l));
    const TPixInfo& r = rig.plot.Record(1, rig.plot.LineIdx() - 1);
    EXPECT_TRUE(r.HasEvent);
    EXPECT_TRUE(r.HasEvent2);
    EXPECT_EQ(r.EventText, QStringLiteral("FISH"));
    EXPECT_EQ(r.Event2Text, QStringLiteral("ROCK"));
    EXPECT_TRUE(rig.plot.EventText().isEmpty());
    EXPECT_TRUE(rig.plot.Event2Text().isEmpty());

    // Remote text from the event string, less one trailing line feed and carriage return.
    rig.plot.SetEventType(etTxtRemote);
    rig.globals.SetEventStr(QStringLiteral("REMOTE\r\n"));
    EXPECT_EQ(rig.plot.EventText(), QStringLiteral("REMOTE"));
    rig.globals.SetEventStr(QString());
    EXPECT_EQ(rig.plot.EventText(), QStringLiteral("REMOTE"));   // empty leaves it
}

TEST(SidescanWaterfall, ScrollLeftLinesEnterAtTheRightWithTextTurnedDown)
{
    SideRig rig(40, 60, spsmScrollLeft);
    EXPECT_EQ(rig.plot.NLines(), 40);
    EXPECT_EQ(rig.plot.StripLen(), 30);
    ASSERT_TRUE(rig.add(sideLine(false, true)));
    ASSERT_TRUE(rig.add(sideLine(true, true)));
    // Column 39 moved to 38: channel 1 from the centre row down, channel 0 up.
    const std::vector<uint8_t> col = rig.column(38);
    EXPECT_EQ(col[30], SideColour::Edge);
    EXPECT_EQ(col[31], Lvl10);
    EXPECT_EQ(col[59], Lvl40);
    EXPECT_EQ(col[29], Lvl10);
    EXPECT_EQ(col[1], Lvl40);
    EXPECT_EQ(col[0], SideColour::Background);

    // An event: its line one column in, its text reading downward to the bottom edge.
    rig.plot.SetEventOn(true);
    rig.plot.SetEventLineOn(true);
    rig.plot.SetEventTextOn(true);
    rig.plot.SetEventType(etTxtManual);
    rig.plot.SetEventText(QStringLiteral("AB"));
    ASSERT_TRUE(rig.add(sideLine(false, true)));
    ASSERT_TRUE(rig.add(sideLine(true, true)));
    // Drawn at column 40 - 3, scrolled one left.
    for (int y = 1; y < 59; ++y)
        EXPECT_EQ(rig.px(36, y), SideColour::Event) << y;
    TIndexCanvas probe;
    probe.Font = QFont(QStringLiteral("Arial"), 8);
    const QSize cell = probe.TextExtent(QStringLiteral("AB"));
    int text = 0, above = 0;
    for (int x = 37 - cell.height(); x < 36; ++x)
        for (int y = 0; y < 60; ++y)
            if (rig.px(x, y) == SideColour::Event)
                (y >= 60 - cell.width() ? text : above) += 1;
    EXPECT_GT(text, 0);
    EXPECT_EQ(above, 0);
}

// The store is a ring: after the lines have gone round it more than once, the picture, read
// pixel by pixel, whole and on the screen, is the one a plain scroll of every pixel gives: the
// newest line on the leading edge and again next to it, the older ones a line apart behind.
TEST(SidescanWaterfall, RingTurnedPastItsSeamShowsWhatAPlainScrollShows)
{
    struct Case
    {
        TSPScrollModes mode;
        int w, h, factor, lines;
    };
    const Case cases[] = {
        {spsmScrollDown, 30, 20, 1, 47}, {spsmScrollDown, 30, 20, 3, 29}, {spsmScrollDown, 12, 10, 6, 5},
        {spsmScrollLeft, 20, 24, 1, 53}, {spsmScrollLeft, 23, 24, 2, 30}, {spsmScrollLeft, 10, 14, 7, 4},
    };
    for (const Case& c : cases) {
        const bool down = c.mode == spsmScrollDown;
        SCOPED_TRACE(testing::Message() << (down ? "down " : "left ") << c.w << "x" << c.h << " factor " << c.factor);
        SideRig rig(c.w, c.h, c.mode);
        TSidePlotWidget window(&rig.plot);
        window.resize(c.w, c.h);
        window.show();
        QCoreApplication::processEvents();
        rig.plot.SetScrollFactor(c.factor);
        // One channel, every sample of line n at 5 + n % 40: each line's level its own.
        const auto level = [](int n) { return uint8_t((5 + n % 40) * 121 / 50 + 6); };
        for (int n = 0; n < c.lines; ++n)
            ASSERT_TRUE(rig.add(sideLine(true, false, std::vector<uint8_t>(8, uint8_t(5 + n % 40)))));
        QCoreApplication::processEvents();

        // Line n of each pixel (-1: none yet), counted from the leading edge.
        const auto expected = [&](int x, int y) -> int {
            const int behind = down ? y : c.w - 1 - x;   // pixels behind the leading edge
            const int k = behind / c.factor;
            const int n = k == 0 ? c.lines - 1 : c.lines - k;
            if (n < 0)
                return SideColour::Background;
            const int along = down ? x : y;              // along the line
            return along == 0 ? SideColour::Edge : level(n);
        };
        std::array<TSidePlot::TPiece, 2> pieces;
        const int n = rig.plot.Pieces(QRect(0, 0, c.w, c.h), pieces);
        if (2 * c.factor <= (down ? c.h : c.w)) {
            EXPECT_EQ(n, 2) << "the ring's seam lies inside the picture";
        }
        const QImage shot = window.grab().toImage();
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const int want = expected(x, y);
                ASSERT_EQ(rig.plot.Pixel(x, y), want) << x << "," << y;
                ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFF, rig.plot.Palette()[size_t(want)] & 0xFFFFFF) << x << "," << y;
            }
        }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(rig.px(x, y), expected(x, y)) << "whole: " << x << "," << y;
        // Turned back for a whole read, the ring goes on from there.
        ASSERT_TRUE(rig.add(sideLine(true, false, std::vector<uint8_t>(8, 5))));
        EXPECT_EQ(rig.plot.Pixel(down ? 1 : c.w - 1, down ? 0 : 1), level(0));
        EXPECT_EQ(rig.plot.Pixel(down ? 1 : c.w - 1 - c.factor, down ? c.factor : 1), level(0));
        if (2 * c.factor < (down ? c.h : c.w)) {
            EXPECT_EQ(rig.plot.Pixel(down ? 1 : c.w - 1 - 2 * c.factor, down ? 2 * c.factor : 1), level(c.lines - 1));
        }
    }
}

// A picture scrolling left is stored turned, one scrolling down plain: fed the same lines, with
// channel changes (a redraw each) and a whole-picture write on the way, the left picture is the
// down picture turned a quarter, read pixel by pixel, whole and on the screen, at every scroll
// factor, across the ring's seam and where the picture is too narrow to keep one.
TEST(SidescanWaterfall, LeftPictureIsTheDownPictureTurned)
{
    struct Case
    {
        int w, h, factor;   // of the left picture
    };
    std::vector<Case> cases;
    for (int f = 1; f <= 7; ++f)
        cases.push_back({23, 14, f});
    cases.push_back({12, 14, 7});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " factor " << c.factor);
        SideRig left(c.w, c.h, spsmScrollLeft), down(c.h, c.w, spsmScrollDown);
        TSidePlotWidget window(&left.plot);
        window.resize(c.w, c.h);
        window.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(left.plot.Raster().Size(), QSize(c.w, c.h));
        left.plot.SetScrollFactor(c.factor);
        down.plot.SetScrollFactor(c.factor);
        // Left (x, y) shows down (y, w - 1 - x).
        const auto turnedDown = [&](int x, int y) { return QPoint(y, c.w - 1 - x); };
        const int lines = 2 * (c.w / c.factor) + 3;
        for (int n = 0; n < lines; ++n) {
            const std::vector<uint8_t> samples = {uint8_t(n % 50), uint8_t(3 * n % 50), 20, uint8_t(7 * n % 50),
                                                  40, 45, uint8_t(n % 13), 30};
            const bool pair = n < lines / 3 || n >= 2 * lines / 3;   // two channels, one between
            for (SideRig* rig : {&left, &down}) {
                if (pair) {
                    ASSERT_TRUE(rig->add(sideLine(false, true, samples)));
                }
                ASSERT_TRUE(rig->add(sideLine(true, pair, samples)));
            }
            if (n == 2 * lines / 3 + 1) {
                // Overlay bits written into the whole picture ride along with the lines.
                for (const QPoint p : {QPoint(c.w - 1, 3), QPoint(c.w / 2, 0), QPoint(0, c.h - 1),
                                       QPoint(c.w - 1 - c.factor, 7)}) {
                    const uint8_t v = uint8_t(left.px(p.x(), p.y()) | 0x80);
                    left.plot.Bitmap().Raster().SetPixel(p.x(), p.y(), v);
                    down.plot.Bitmap().Raster().SetPixel(turnedDown(p.x(), p.y()).x(), turnedDown(p.x(), p.y()).y(), v);
                }
            }
        }
        int overlay = 0, echoes = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const QPoint d = turnedDown(x, y);
                ASSERT_EQ(left.plot.Pixel(x, y), down.plot.Pixel(d.x(), d.y())) << x << "," << y;
                overlay += left.plot.Pixel(x, y) >= 0x80;
                echoes += (left.plot.Pixel(x, y) & 0x7F) >= SideColour::FirstEcho;
            }
        }
        EXPECT_GT(overlay, 0);
        EXPECT_GT(echoes, c.w * c.h / 2);
        // On the screen from the turned store, then, after a whole read, from the plain one.
        for (const char* from : {"turned", "plain"}) {
            SCOPED_TRACE(from);
            const QImage shot = window.grab().toImage();
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFF, left.plot.Palette()[left.plot.Pixel(x, y)] & 0xFFFFFF)
                        << x << "," << y;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(left.px(x, y), down.px(turnedDown(x, y).x(), turnedDown(x, y).y())) << x << "," << y;
        }
    }
}

namespace {

// An event annotation as it was drawn on the whole picture, put back plain first: the reference
// the band drawn alone must match pixel for pixel. Y: the line's row (column from the right).
void drawEventOnWholePicture(TSidePlot& Plot, int Y, bool Line, bool Text, const QString& Text1, const QString& Text2)
{
    TIndexRaster& ras = Plot.Bitmap().Raster();
    TIndexCanvas c(&ras);
    c.PenIndex = SideColour::Event;
    c.FontIndex = SideColour::Event;
    c.Font = QFont(QStringLiteral("Arial"), 8);
    const int w = ras.Width(), h = ras.Height(), y1 = Y + 1;
    if (Plot.ScrollMode() == spsmScrollDown) {
        if (Line) {
            c.MoveTo(1, Y);
            c.LineTo(w - 1, Y);
        }
        if (Text && !Text1.isEmpty())
            c.TextOut(0, y1 + 1, Text1);
        if (Text && !Text2.isEmpty())
            c.TextOut(w - c.TextWidth(Text2), y1 + 1, Text2);
    } else {
        if (Line) {
            c.MoveTo(w - y1 - 2, 1);
            c.LineTo(w - y1 - 2, h - 1);
        }
        if (Text && !Text1.isEmpty())
            c.TextOutDown(w - y1, h - c.TextWidth(Text1), Text1);
        if (Text && !Text2.isEmpty())
            c.TextOutDown(w - y1, 2, Text2);
    }
}

// Where the ring's origin lies when an event line comes: at 0, elsewhere with the event's band in
// one piece, or with the band across the seam.
enum class RingAt { Zero, Middle, Seam };

// The picture's pixels read without putting the store back.
std::vector<uint8_t> sidePicture(const TSidePlot& Plot)
{
    std::vector<uint8_t> p;
    for (int y = 0; y < Plot.ClientHeight(); ++y)
        for (int x = 0; x < Plot.ClientWidth(); ++x)
            p.push_back(Plot.Pixel(x, y));
    return p;
}

// The window's pixels as the screen holds them (not painted again for the grab).
QImage sideShown(QWidget& Window)
{
    return Window.screen()->grabWindow(Window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage sideColoured(const TSidePlot& Plot)
{
    QImage want(Plot.ClientWidth(), Plot.ClientHeight(), QImage::Format_RGB32);
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            want.setPixel(x, y, PaletteRgb(Plot.Palette()[Plot.Pixel(x, y)]));
    return want;
}

} // namespace

// An event's line and texts are drawn on the band of the picture they reach, straight into the
// store: the picture (read pixel by pixel, on the screen, and after a redraw) is the one drawing
// them on the whole picture put back plain gives, in both scroll directions, with the ring's
// origin at 0, elsewhere and with the band across its seam, texts long enough to leave the
// picture and pictures smaller than a text.
TEST(SidescanWaterfall, EventBandIsDrawnAsOnTheWholePicture)
{
    // The texts come from the event string (the first) and the line's time (the second, with the
    // first): no setting changes, so nothing redraws the picture and turns the ring back.
    const QString one = QStringLiteral("Wreck_7 gyp|"),
                  longer = QStringLiteral("A long event text, jumpy_gyp, that runs off the picture");
    const std::vector<RingAt> all = {RingAt::Zero, RingAt::Middle, RingAt::Seam};
    const std::vector<RingAt> tiny = {RingAt::Zero, RingAt::Seam};   // the band is the picture
    struct Case
    {
        const char* what;
        TSPScrollModes mode;
        int w, h, factor;
        bool dual, line, text;
        QString text1;
        bool timeText;
        std::vector<RingAt> at;
    };
    const Case cases[] = {
        {"down, line and a text", spsmScrollDown, 60, 40, 1, true, true, true, one, false, all},
        {"down x3, line and two texts", spsmScrollDown, 60, 41, 3, true, true, true, one, true, all},
        {"down single, line only", spsmScrollDown, 60, 40, 1, false, true, false, one, false, all},
        {"down x3 single, two long texts", spsmScrollDown, 60, 40, 3, false, false, true, longer, true, all},
        {"down, lower than a text", spsmScrollDown, 40, 10, 1, true, true, true, one, true, tiny},
        {"left, line and a text", spsmScrollLeft, 40, 60, 1, true, true, true, one, false, all},
        {"left x3, line and two texts", spsmScrollLeft, 41, 60, 3, true, true, true, one, true, all},
        {"left single, line only", spsmScrollLeft, 40, 60, 1, false, true, false, one, false, all},
        {"left x3 single, two long texts", spsmScrollLeft, 40, 60, 3, false, false, true, longer, true, all},
        {"left, narrower than a text", spsmScrollLeft, 10, 40, 1, true, true, true, longer, true, tiny},
    };
    TIndexCanvas probe;
    probe.Font = QFont(QStringLiteral("Arial"), 8);
    const int textHeight = probe.TextHeight(one);
    ASSERT_GT(textHeight, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool down = c.mode == spsmScrollDown;
        // a: draws its events itself; ref: the same lines and records, its events drawn by
        // drawEventOnWholePicture where the plot drew them, after the line and before the scroll.
        SideRig a(c.w, c.h, c.mode), ref(c.w, c.h, c.mode);
        TSidePlotWidget window(&a.plot);
        window.resize(c.w, c.h);
        window.show();
        QCoreApplication::processEvents();
        for (SideRig* rig : {&a, &ref}) {
            rig->plot.SetScrollFactor(c.factor);
            rig->plot.SetEventOn(true);
            rig->plot.SetEventInterval(10);
            rig->plot.SetEventType(etTxtRemote);
            rig->plot.SetEvent2Type(c.timeText ? etDateTime : etNone);
            rig->plot.SetEventLineOn(rig == &a && c.line);
            rig->plot.SetEventTextOn(rig == &a && c.text);
        }
        for (int chan = 0; chan < 2; ++chan) {
            ref.plot.ColBarPeak[size_t(chan)] = [&, chan](int, int) {
                const TPixInfo& r = ref.plot.Record(chan, ref.plot.LineIdx());
                if (r.HasEvent || r.HasEvent2)
                    drawEventOnWholePicture(ref.plot, 0, c.line, c.text, r.HasEvent ? r.EventText : QString(),
                                            r.HasEvent2 ? r.Event2Text : QString());
            };
        }
        // Lines at 12:00:01 are never due; the event lines come at 12:00:10, :20, :30.
        int n = 0;
        const auto feed = [&](int Second = 1) {
            SideLine l = sideLine(false, true, {uint8_t(n % 50), uint8_t(3 * n % 50), 20, uint8_t(7 * n % 50), 40, 45,
                                                uint8_t(n % 13), 30});
            l.time = dayTime(12, 0, Second);
            ++n;
            for (SideRig* rig : {&a, &ref}) {
                if (c.dual && !rig->add(l))
                    return false;
                SideLine right = l;
                right.right = true;
                right.pingPong = c.dual;
                if (!rig->add(right))
                    return false;
            }
            return true;
        };
        // What the event line's band covers, before its line scrolls.
        const QRect band = down ? QRect(0, 0, c.w, 2 + textHeight) : QRect(c.w - textHeight, 0, textHeight, c.h);
        for (int k = 0; k < a.plot.NLines() / 2; ++k)
            ASSERT_TRUE(feed());
        int second = 0;
        for (const RingAt at : c.at) {
            second += 10;
            SCOPED_TRACE(at == RingAt::Zero     ? "ring at 0"
                         : at == RingAt::Middle ? "ring in the middle"
                                                : "across the seam");
            const auto there = [&] {
                std::array<TSidePlot::TPiece, 2> pieces;
                const int whole = a.plot.Pieces(QRect(0, 0, c.w, c.h), pieces), part = a.plot.Pieces(band, pieces);
                return at == RingAt::Zero ? whole == 1 : at == RingAt::Middle ? whole == 2 && part == 1 : part == 2;
            };
            for (int k = 0; !there(); ++k) {
                ASSERT_LT(k, (down ? c.h : c.w) + 2) << "the ring never got there";
                ASSERT_TRUE(feed());
            }
            for (SideRig* rig : {&a, &ref})
                rig->globals.SetEventStr(c.text1);
            ASSERT_TRUE(feed(second));
            const TPixInfo& r = a.plot.Record(1, (a.plot.LineIdx() + a.plot.NLines() - 1) % a.plot.NLines());
            ASSERT_TRUE(r.HasEvent);
            ASSERT_EQ(r.HasEvent2, c.timeText);
            ASSERT_EQ(sidePicture(a.plot), sidePicture(ref.plot)) << "the event line";
            ASSERT_TRUE(feed());
            ASSERT_EQ(sidePicture(a.plot), sidePicture(ref.plot)) << "scrolled on";
            QCoreApplication::processEvents();
            ASSERT_EQ(sideShown(window), sideColoured(a.plot)) << "on the screen";
        }
        int events = 0;
        for (const uint8_t p : sidePicture(a.plot))
            events += p == SideColour::Event;
        EXPECT_GT(events, 0);

        // A redraw puts every stored event back where it was, with the lines under it.
        a.plot.Redraw();
        ref.plot.Redraw();
        const int lines = ref.plot.NLines();
        for (int k = 0, s = ref.plot.LineIdx(); k < lines; ++k, s = s == 0 ? lines - 1 : s - 1) {
            for (int chan = 0; chan < 2; ++chan) {
                const TPixInfo& r = ref.plot.Record(chan, s);
                if ((ref.plot.SingleChan() && chan != ref.plot.Channel()) || r.Empty() || !(r.HasEvent || r.HasEvent2))
                    continue;
                drawEventOnWholePicture(ref.plot, k * c.factor, c.line, c.text, r.HasEvent ? r.EventText : QString(),
                                        r.HasEvent2 ? r.Event2Text : QString());
            }
        }
        ASSERT_EQ(sidePicture(a.plot), sidePicture(ref.plot)) << "redrawn";
        QCoreApplication::processEvents();
        ASSERT_EQ(sideShown(window), sideColoured(a.plot)) << "redrawn, on the screen";
    }
}

// An event line repaints the line's strip and the band its line and texts reach (moved on by the
// scroll), not the whole window; the screen then shows the picture.
TEST(SidescanWaterfall, EventLineRepaintsOnlyItsBand)
{
    for (const TSPScrollModes mode : {spsmScrollDown, spsmScrollLeft}) {
        const bool down = mode == spsmScrollDown;
        SCOPED_TRACE(down ? "down" : "left");
        const int w = 160, h = 120;
        SideRig rig(w, h, mode);
        TSidePlotWidget window(&rig.plot);
        window.resize(w, h);
        window.show();
        QCoreApplication::processEvents();
        rig.plot.SetEventOn(true);
        rig.plot.SetEventLineOn(true);
        rig.plot.SetEventTextOn(true);
        rig.plot.SetEventType(etTxtManual);
        rig.plot.SetEvent2Type(etTxtManual);
        for (int n = 0; n < 30; ++n)
            ASSERT_TRUE(rig.add(sideLine(true, false, {uint8_t(n), 10, 20, 30, 40, 45, 5, uint8_t(2 * n)})));
        QCoreApplication::processEvents();

        rig.plot.SetEventText(QStringLiteral("FISH"));
        rig.plot.SetEvent2Text(QStringLiteral("ROCK"));
        QCoreApplication::processEvents();
        TestSupport::PaintRecorder recorder;
        window.installEventFilter(&recorder);
        ASSERT_TRUE(rig.add(sideLine(true, false, {50, 10, 20, 30, 40, 45, 5, 1})));
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !recorder.painted.isEmpty(); }));
        TestSupport::pumpPending();
        window.removeEventFilter(&recorder);

        // The line's row (column), the texts below it (left of it), one row (column) of scroll.
        TIndexCanvas probe;
        probe.Font = QFont(QStringLiteral("Arial"), 8);
        const int reach = 3 + probe.TextHeight(QStringLiteral("FISH"));
        const QRect band = down ? QRect(0, 0, w, reach) : QRect(w - reach, 0, reach, h);
        EXPECT_EQ(recorder.painted.boundingRect() | band, band) << "only the band";
        int events = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                events += rig.plot.Pixel(x, y) == SideColour::Event;
        EXPECT_GT(events, down ? w - 2 : h - 2) << "the line and texts were drawn";
        EXPECT_EQ(sideShown(window), sideColoured(rig.plot));
    }
}

TEST(SidescanWaterfall, RedrawRepaintsWhatTheLinesPainted)
{
    for (int factor : {1, 3}) {
        for (bool pingPong : {true, false}) {
            SCOPED_TRACE(testing::Message() << factor << " " << pingPong);
            SideRig rig(40, 21);
            rig.plot.SetGridOn(true);
            rig.plot.SetScrollFactor(factor);
            EXPECT_EQ(rig.plot.NLines(), 21 / factor);
            for (int n = 0; n < 30; ++n) {
                SideLine l = sideLine(false, pingPong, {uint8_t(n), 10, 20, uint8_t(3 * n), 40, 50, 60, 70});
                l.detects = {ticksFor(1.0 + n % 7)};
                if (pingPong) {
                    ASSERT_TRUE(rig.add(l));
                }
                l.right = true;
                ASSERT_TRUE(rig.add(l));
            }
            std::vector<std::vector<uint8_t>> before;
            for (int y = factor; y < 21; ++y)
                before.push_back(rig.row(y));
            rig.plot.Redraw();
            for (int y = factor; y < 21; ++y)
                EXPECT_EQ(rig.row(y), before[size_t(y - factor)]) << y;
        }
    }
}

TEST(SidescanWaterfall, ResizeKeepsTheNewestLinesAndMovesTheirBuffers)
{
    SideRig rig(40, 30);
    for (int n = 0; n < 35; ++n)
        ASSERT_TRUE(rig.add(sideLine(true, false, {uint8_t(n), 1, 2, 3})));
    ASSERT_EQ(rig.plot.NLines(), 30);
    ASSERT_EQ(rig.plot.LineIdx(), 5);   // line 35 would go to slot 5, over line 5
    const uint8_t* newest = rig.plot.Record(1, 4).Data.data();
    ASSERT_EQ(rig.plot.Record(1, 4).Data[0], 34);

    // Shrink to 20: the slots backwards from LineIdx fill 19 down to 0.
    rig.plot.SetClientSize(40, 20);
    ASSERT_EQ(rig.plot.NLines(), 20);
    EXPECT_EQ(rig.plot.LineIdx(), 19);
    EXPECT_EQ(rig.plot.Record(1, 19).Data[0], 5);
    for (int j = 1; j < 20; ++j)
        EXPECT_EQ(rig.plot.Record(1, 19 - j).Data[0], 35 - j) << j;
    EXPECT_EQ(rig.plot.Record(1, 18).Data.data(), newest);   // moved, not copied

    // Grow to 26: every line stays, empty slots follow them.
    rig.plot.SetClientSize(40, 26);
    ASSERT_EQ(rig.plot.NLines(), 26);
    EXPECT_EQ(rig.plot.LineIdx(), 19);
    for (int j = 1; j < 20; ++j)
        EXPECT_EQ(rig.plot.Record(1, 19 - j).Data[0], 35 - j) << j;
    for (int s = 20; s < 26; ++s)
        EXPECT_TRUE(rig.plot.Record(1, s).Empty()) << s;
    EXPECT_EQ(rig.row(1)[0], SideColour::Edge);   // row 1 shows the newest line
    EXPECT_EQ(rig.row(21), std::vector<uint8_t>(40, SideColour::Background));
    ASSERT_TRUE(rig.add(sideLine(true, false, {99, 1, 2, 3})));
    EXPECT_EQ(rig.plot.Record(1, 19).Data[0], 99);
    EXPECT_EQ(rig.plot.LineIdx(), 20);

    // ScrollFactor 3 divides the store.
    rig.plot.SetScrollFactor(3);
    EXPECT_EQ(rig.plot.NLines(), 8);
}

TEST(SidescanWaterfall, CursorReadsTheLineRangeAndPosition)
{
    SideRig rig(40, 30);
    rig.plot.SetScrollFactor(3);   // 10 lines
    for (int n = 0; n < 5; ++n) {
        SideLine l = sideLine(false, true);
        l.time = dayTime(12, 0, n);
        ASSERT_TRUE(rig.add(l));
        l.right = true;
        ASSERT_TRUE(rig.add(l));
    }
    ASSERT_EQ(rig.plot.LineIdx(), 4);   // the shrink to 10 slots left LineIdx at 9
    int cursorEvents = 0, updates = 0;
    rig.plot.OnCursor = [&](TSidePlot*, TDateTime, double) { ++cursorEvents; };
    QObject::connect(&rig.plot, &TSidePlot::CursorUpdated, [&] { ++updates; });
    // Row 7 with 3 rows a line: two slots before LineIdx, the line of second 3.
    rig.plot.MouseMove(QPoint(10, 7));
    EXPECT_EQ(rig.plot.CursorTime(), dayTime(12, 0, 3));
    EXPECT_DOUBLE_EQ(rig.plot.CursorRange(), -5.0);   // 10 m over 20 pixels, 10 left of centre
    rig.plot.MouseDown(Qt::LeftButton, QPoint(30, 3));
    EXPECT_EQ(rig.plot.CursorTime(), dayTime(12, 0, 4));
    EXPECT_DOUBLE_EQ(rig.plot.CursorRange(), 5.0);
    EXPECT_EQ(cursorEvents, 2);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(rig.plot.CursorInfo().Text1.isEmpty());   // no fix

    // Single channel: right lines count from the left edge, left lines mirrored.
    struct Case
    {
        bool right;
        double range;
    };
    for (const Case& c : {Case{true, 2.5}, Case{false, -7.5}}) {
        SideRig s(40, 20);
        ASSERT_TRUE(s.add(sideLine(c.right, false)));
        s.plot.MouseMove(QPoint(10, 1));
        EXPECT_DOUBLE_EQ(s.plot.CursorRange(), c.range);
        // Outside the picture, or on an empty slot: nothing changes.
        s.plot.MouseMove(QPoint(10, 5));
        s.plot.MouseMove(QPoint(-3, 1));
        EXPECT_DOUBLE_EQ(s.plot.CursorRange(), c.range);
    }

    // Scroll left: the line under column x is (width - 1 - x) div factor slots back, and the
    // range runs down the column.
    SideRig left(40, 20, spsmScrollLeft);
    SideLine l = sideLine(true, false);
    l.time = dayTime(12, 0, 30);
    ASSERT_TRUE(left.add(l));
    left.plot.MouseMove(QPoint(38, 10));
    EXPECT_EQ(left.plot.CursorTime(), dayTime(12, 0, 30));
    EXPECT_DOUBLE_EQ(left.plot.CursorRange(), 5.0);   // 10 m over 20 rows
}

TEST(SidescanWaterfall, CursorPositionFollowsHeadingRangeAndLayback)
{
    struct Case
    {
        double heading;
        float layback;
        double dE, dN;
    };
    // A right line of 40 m over 40 pixels: x 10 is 10 m out.
    const std::vector<Case> cases = {
        {0, 0, 10, 0}, {90, 0, 0, -10}, {0, 5, 10, -5}, {90, 5, -5, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.layback);
        SideRig rig;
        rig.globals.GPS.LLtoEN = true;
        rig.globals.GPS.IsUTM = true;
        rig.globals.GPS.Ellipsoid = 9;
        TGPSRec fix;
        fix.Latitude = 50.5;
        fix.Longitude = -1.2;
        fix.Heading = c.heading;
        fix.Flags = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit | TGPSRec::HeadingBit;
        rig.globals.ApplyGPSRecord(QStringLiteral("$GPGGA"), fix);
        SideLine l = sideLine(true, false);
        l.range = 400;
        if (c.layback != 0)
            l.layback = c.layback;
        ASSERT_TRUE(rig.add(l));
        EXPECT_TRUE(rig.plot.Record(1, 0).PosValid);
        EXPECT_DOUBLE_EQ(rig.plot.Record(1, 0).Layback, c.layback);
        rig.plot.MouseMove(QPoint(10, 1));
        TGridPosRec g;
        LatLonToUtm(g, TLatLonRec{50.5, -1.2, 0}, 9);
        EXPECT_EQ(rig.plot.CursorInfo().Text1, FormatEasting(g.Easting + c.dE));
        EXPECT_EQ(rig.plot.CursorInfo().Text2, FormatNorthing(g.Northing + c.dN));

        // Latitude and longitude when grid co-ordinates are off.
        rig.globals.GPS.LLtoEN = false;
        rig.plot.UpdateCursor();
        EXPECT_TRUE(rig.plot.CursorInfo().Text1.endsWith(QLatin1Char('N')));
        EXPECT_TRUE(rig.plot.CursorInfo().Text2.endsWith(QLatin1Char('W')));
    }
}

namespace {

// A GPS fix at second s of 12:00 with a position, a time and, when knots >= 0, a speed.
TGPSRec sideFix(int s, double knots, double lat = 50.0)
{
    TGPSRec f;
    f.Latitude = lat;
    f.Longitude = 0.5;
    f.Speed = knots;
    f.Time = dayTime(12, 0, s);
    f.Flags = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit | TGPSRec::TimeBit | (knots >= 0 ? TGPSRec::SpeedBit : 0);
    return f;
}

} // namespace

TEST(SidescanWaterfall, AutoScrollStepsTowardsTheSpeedsLineSpacing)
{
    // 40 pixels over 10 m: 4 a metre. Lines 1 s apart at 2 knots (1.03 m/s): 4 pixels a line.
    SideRig rig;
    rig.plot.AutoScroll = true;
    for (int n = 0; n < 3; ++n) {
        SideLine l = sideLine(true, false);
        l.time = dayTime(12, 0, n);
        ASSERT_TRUE(rig.add(l));
    }
    const int lines = rig.plot.NLines();
    std::vector<int> factors;
    for (int s = 10; s < 16; ++s) {
        rig.globals.ApplyGPSRecord(QStringLiteral("$GPRMC"), sideFix(s, 2.0));
        factors.push_back(rig.plot.ScrollFactor());
    }
    EXPECT_EQ(factors, (std::vector<int>{1, 2, 3, 4, 4, 4}));   // the first fix only starts
    EXPECT_EQ(rig.plot.PixPerMetre(), 4);
    EXPECT_EQ(rig.plot.NLines(), lines);   // no resize
    rig.plot.AutoScroll = false;
    rig.globals.ApplyGPSRecord(QStringLiteral("$GPRMC"), sideFix(20, 0.1));
    EXPECT_EQ(rig.plot.ScrollFactor(), 4);

    // Without a speed the fixes give it: about 111 m in a second sends the factor up.
    SideRig fixes;
    fixes.plot.AutoScroll = true;
    for (int n = 0; n < 3; ++n) {
        SideLine l = sideLine(true, false);
        l.time = dayTime(12, 0, n);
        ASSERT_TRUE(fixes.add(l));
    }
    fixes.globals.ApplyGPSRecord(QStringLiteral("$GPGLL"), sideFix(10, -1, 50.0));
    fixes.globals.ApplyGPSRecord(QStringLiteral("$GPGLL"), sideFix(11, -1, 50.001));
    EXPECT_EQ(fixes.plot.ScrollFactor(), 2);
}

TEST(SidescanWaterfall, AutoScrollNeitherPumpsEventsNorDividesByRangeZero)
{
    // Lines far apart used to process pending window messages inside the GPS notification,
    // so a queued line or close arrived mid-step. Nothing queued runs now.
    SideRig rig;
    rig.plot.AutoScroll = true;
    for (int n = 0; n < 3; ++n) {
        SideLine l = sideLine(true, false);
        l.time = dayTime(12, 0, 5 * n);
        ASSERT_TRUE(rig.add(l));
    }
    bool ran = false;
    QMetaObject::invokeMethod(&rig.plot, [&] { ran = true; }, Qt::QueuedConnection);
    rig.globals.ApplyGPSRecord(QStringLiteral("$GPRMC"), sideFix(10, 2.0));
    rig.globals.ApplyGPSRecord(QStringLiteral("$GPRMC"), sideFix(11, 2.0));
    EXPECT_FALSE(ran);
    EXPECT_EQ(rig.plot.ScrollFactor(), 2);   // 4 a metre, 5.15 m a line: up by one
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);

    // A range of 0 skips the step.
    SideRig zero;
    zero.plot.AutoScroll = true;
    for (int n = 0; n < 3; ++n) {
        SideLine l = sideLine(true, false);
        l.range = 0;
        l.time = dayTime(12, 0, n);
        ASSERT_TRUE(zero.add(l));
    }
    zero.globals.ApplyGPSRecord(QStringLiteral("$GPRMC"), sideFix(10, 2.0));
    zero.globals.ApplyGPSRecord(QStringLiteral("$GPRMC"), sideFix(11, 2.0));
    EXPECT_EQ(zero.plot.ScrollFactor(), 1);
}

TEST(SidescanWaterfall, PrinterLineLayoutOfChannelsAndGrid)
{
    struct Case
    {
        const char* name;
        std::vector<SideLine> lines;
        bool grid;
        int count;
        std::vector<uint8_t> want;
    };
    SideLine l4 = sideLine(true, false, {0x12, 0x34});
    l4.eightBit = false;
    const std::vector<Case> cases = {
        // Channel 0 mirrored into the first half, channel 1 into the second; level x 2.
        {"two", {sideLine(false, true, {10, 10, 10, 10, 40, 40, 40, 40}), sideLine(true, true, {40, 40, 40, 40, 10, 10, 10, 10})},
         false, 16, {204, 204, 204, 204, 60, 60, 60, 60, 204, 204, 204, 204, 60, 60, 60, 60}},
        // Single: the whole line, mirrored; 4-bit nibble * 16 + 15 by i's parity.
        {"4-bit", {l4}, false, 4, {79, 63, 47, 31}},
        // Grid at Trunc(a * (Count - 1) / 4), a = 0..4.
        {"grid", {sideLine(true, false, {0, 0})}, true, 9, {255, 12, 255, 12, 255, 12, 255, 12, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideRig rig;
        if (c.grid)
            rig.plot.SetGridOn(true);
        std::vector<uint8_t> buf(size_t(c.count) + 4, 0xAA);
        rig.onScroll = [&] { rig.plot.GetPrinterLine(std::span<uint8_t>(buf), 2, c.count, true); };
        for (const SideLine& l : c.lines)
            ASSERT_TRUE(rig.add(l));
        EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 2, buf.end() - 2), c.want);
        EXPECT_EQ(buf[0], 0xAA);
        EXPECT_EQ(buf[1], 0xAA);
        EXPECT_EQ(buf[buf.size() - 1], 0xAA);
    }

    // Before the first resize there is no line: zeros.
    TSidePlot bare;
    std::vector<uint8_t> buf(8, 0xAA);
    bare.GetPrinterLine(std::span<uint8_t>(buf), 0, 8, true);
    EXPECT_EQ(buf, std::vector<uint8_t>(8, 0));
}

TEST(SidescanWaterfall, PrinterEventLineThenItsTextRowsBottomFirst)
{
    SideRig rig;
    rig.plot.SetEventOn(true);
    rig.plot.SetEventLineOn(true);
    rig.plot.SetEventTextOn(true);
    rig.plot.SetEventType(etTxtManual);
    rig.plot.SetEventText(QStringLiteral("W"));
    constexpr int Count = 64;
    std::vector<std::vector<uint8_t>> rows;
    rig.onScroll = [&] {
        std::vector<uint8_t> b(Count, 0xAA);
        rig.plot.GetPrinterLine(b.data(), Count, 0, Count, true);
        rows.push_back(b);
    };
    ASSERT_TRUE(rig.add(sideLine(true, false, {0, 0})));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::vector<uint8_t>(Count, 255));
    const QImage text = rig.plot.PrinterText(0);
    ASSERT_FALSE(text.isNull());
    const int h = text.height(), w = text.width();
    ASSERT_LT(w, Count);
    EXPECT_EQ(rig.plot.PrinterTextRows(0), h);
    for (int n = 0; n < h + 1; ++n)
        ASSERT_TRUE(rig.add(sideLine(true, false, {0, 0})));
    int inked = 0;
    for (int n = 0; n < h; ++n) {
        const uchar* src = text.constScanLine(h - 1 - n);
        for (int i = 0; i < w; ++i) {
            ASSERT_TRUE(src[i] == 0 || src[i] == 255);   // a mask, no grey
            EXPECT_EQ(rows[size_t(n + 1)][size_t(i)], src[i]) << n << " " << i;   // ink and paper
            inked += src[i] != 0;
        }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(rows.back(), std::vector<uint8_t>(Count, 12));   // the text is done
}

TEST(SidescanWaterfall, PrinterLineWritesNothingOutsideItsRangeOrBuffer)
{
    // A 600-character event text (a command client's "set event string") on a short line, and
    // ranges that reach past the buffer: only [Offset, Offset + Count) inside the buffer changes.
    const QString wide(600, QLatin1Char('M'));
    struct Case
    {
        int size, offset, count;
    };
    for (const Case& c : {Case{64, 10, 30}, Case{20, 10, 30}, Case{16, -4, 12}, Case{8, 40, 8}, Case{2048, 0, 2047}}) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.offset << " " << c.count);
        SideRig rig;
        rig.plot.SetGridOn(true);
        rig.plot.SetEventOn(true);
        rig.plot.SetEventLineOn(true);
        rig.plot.SetEventTextOn(true);
        rig.plot.SetEventType(etTxtRemote);
        rig.plot.SetEvent2Type(etTxtRemote);
        rig.globals.SetEventStr(wide);
        const int lo = std::max(c.offset, 0), hi = std::min(c.offset + c.count, c.size);
        int lines = 0;
        rig.onScroll = [&] {
            // Exactly the buffer's size on the heap: a stray write is a sanitizer error.
            std::vector<uint8_t> b(size_t(c.size), 0xAA);
            rig.plot.GetPrinterLine(b.data(), c.size, c.offset, c.count, true);
            for (int i = 0; i < c.size; ++i) {
                if (i < lo || i >= hi) {
                    ASSERT_EQ(b[size_t(i)], 0xAA) << "line " << lines << " byte " << i;
                }
            }
            ++lines;
        };
        SideLine l = sideLine(true, false, {200, 200});
        l.time = dayTime(12, 0, 10);   // remote text waits for the interval
        for (int n = 0; n < 20; ++n)
            ASSERT_TRUE(rig.add(l));
        EXPECT_GT(rig.plot.PrinterText(0).width(), 2048);   // the text really is wider
    }
}

TEST(SidescanWaterfall, RefusedLinesAndLinesBeforeTheFirstResizeAreIgnored)
{
    TConGlobals globals;
    TSidePlot early;
    early.SetGlobals(&globals);
    EXPECT_FALSE(early.AddLine(sideLine(true, false).build()));
    EXPECT_EQ(early.NLines(), 0);

    SideRig rig;
    const TConMsg good = sideLine(true, false).build();
    TConMsg wrongType = good;
    wrongType.setMsgType(mtHeadData + 1);
    TConMsg badRecord = sideLine(true, false).build();
    {
        SideLine l = sideLine(true, false);
        l.layback = 1.0f;
        badRecord = l.build();
        badRecord.setU8(HeadData::Samples + 8, 99);   // no such sub-record type
    }
    const std::vector<std::pair<const char*, TConMsg>> bad = {
        {"cut", TestSupport::cutBy(good, 3)}, {"type", wrongType}, {"record", badRecord}, {"empty", TConMsg{}}};
    for (const auto& [name, msg] : bad) {
        EXPECT_FALSE(rig.plot.AddLine(msg)) << name;
        EXPECT_EQ(rig.scrolls, 0) << name;
    }
    EXPECT_FALSE(rig.plot.AddLine(TConMsgView()));
    EXPECT_TRUE(rig.plot.AddLine(good));
    EXPECT_EQ(rig.scrolls, 1);
}

TEST(SidescanWaterfall, SettingsRoundTripAndAStoredScrollFactorIsClamped)
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    const QString key = QStringLiteral("Sidescan\\Plot");
    {
        TSidePlot plot;
        plot.LoadSettings(&reg, key);   // the defaults
        EXPECT_TRUE(plot.GridOn());
        EXPECT_TRUE(plot.RangeLabelsOn());
        EXPECT_TRUE(plot.EventOn());
        EXPECT_EQ(plot.EventType(), etDateTime);
        EXPECT_EQ(plot.Event2Type(), etNone);
        EXPECT_EQ(plot.NDetectsToPlot, 0);
        EXPECT_EQ(plot.NGrid(), 4);
        EXPECT_EQ(plot.EventInterval(), 10);
        plot.SetNGrid(7);
        plot.SetGridOn(false);
        plot.SetScrollFactor(5);
        plot.AutoScroll = true;
        plot.SetEventType(etGpsLL);
        plot.SetEvent2Type(etTxtManual);
        plot.SetEventInterval(30);
        plot.NDetectsToPlot = 3;
        plot.ScaleMSecsOn = true;
        plot.SetDisplayScaleAsMsecs(true);
        plot.PopupSlot(TSidePlot::spCursor).Posn = QPoint(12, 34);
        plot.SaveSettings(&reg, key);
    }
    EXPECT_EQ(reg.ReadPoint(key, QStringLiteral("CursorFormPosn"), QPoint()), QPoint(12, 34));
    EXPECT_FALSE(reg.ReadBool(key, QStringLiteral("CursorFormVisible"), true));
    TSidePlot plot;
    plot.LoadSettings(&reg, key);
    EXPECT_EQ(plot.NGrid(), 7);
    EXPECT_FALSE(plot.GridOn());
    EXPECT_EQ(plot.ScrollFactor(), 5);
    EXPECT_TRUE(plot.AutoScroll);
    EXPECT_EQ(plot.EventType(), etGpsLL);
    EXPECT_EQ(plot.Event2Type(), etTxtManual);
    EXPECT_EQ(plot.EventInterval(), 30);
    EXPECT_EQ(plot.NDetectsToPlot, 3);
    EXPECT_TRUE(plot.ScaleMSecsOn);
    EXPECT_TRUE(plot.DisplayScaleAsMsecs());
    EXPECT_EQ(plot.PopupSlot(TSidePlot::spCursor).Posn, QPoint(12, 34));
    plot.LoadSettings(nullptr, key);   // no registry: nothing

    // ScrollFactor divides the store size: a stored 0 (or anything off 1..10) is held to it.
    for (const auto& [stored, loaded] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {11, 10}, {INT_MAX, 10}, {7, 7}}) {
        reg.WriteInteger(key, QStringLiteral("ScrollFactor"), stored);
        reg.WriteInteger(key, QStringLiteral("EventType"), 99);
        TConGlobals globals;
        TSidePlot p;
        p.SetGlobals(&globals);
        p.LoadSettings(&reg, key);
        EXPECT_EQ(p.ScrollFactor(), loaded) << stored;
        EXPECT_EQ(p.EventType(), etNone);
        p.SetClientSize(40, 20);
        EXPECT_EQ(p.NLines(), 20 / loaded);
        EXPECT_TRUE(p.AddLine(sideLine(true, false).build()));
    }
}

} // namespace SidescanWaterfallTests
