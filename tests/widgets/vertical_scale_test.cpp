// The vertical value scale: its tick and label layout (steps by decade, label band, end labels,
// cursor), the value rules, scales too small or too wide to lay out naively, the widget's
// pixels and what a setter repaints.

#include "widgets/vertical_scale.h"
#include "widgets/vertical_scale_layout.h"

#include "support/pump.h"
#include "support/widget_checks.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace VerticalScaleTest {

// The maximum is set first because the default range is 0..100 and a minimum not below the maximum
// is refused: vsRange(200, 300) setting 200 first would keep 0.
TVerticalScaleValues vsRange(double mn, double mx)
{
    TVerticalScaleValues v;
    v.SetMaxValue(mx);
    v.SetMinValue(mn);
    return v;
}

// Font 8 points, 11 pixels high, as the scale is used on the panes.
TVerticalScaleLayout vsLayout(double mn, double mx, int height = 613, bool cursorOn = false, double cursor = 0)
{
    // Besides height and cursor, the layout gets the suffix "m", the font's points and its pixel
    // height.
    return LayoutVerticalScale(vsRange(mn, mx), QStringLiteral("m"), height, 8, 11, cursorOn, cursor);
}

// Keyed by value, so a duplicate value would keep only the last tick.
std::map<int64_t, TVerticalScaleTick> vsByValue(const TVerticalScaleLayout& l)
{
    std::map<int64_t, TVerticalScaleTick> out;
    for (const TVerticalScaleTick& t : l.Ticks)
        out[t.Value] = t;
    return out;
}

} // namespace VerticalScaleTest

using namespace VerticalScaleTest;

TEST(VerticalScale, FifteenMetresTickEveryMetreAndLabelInsideTheBand)
{
    const TVerticalScaleLayout l = vsLayout(0, 15);
    EXPECT_EQ(l.Metrics.Spacing, 4);
    EXPECT_EQ(l.Metrics.LongTick, 12);
    EXPECT_EQ(l.Metrics.MediumTick, 6);
    EXPECT_EQ(l.Metrics.ShortTick, 3);
    EXPECT_EQ(l.Metrics.LabelLeft, 14);
    EXPECT_EQ(l.Metrics.TriangleHalf, 5);
    EXPECT_EQ(l.Metrics.TriangleWidth, 10);
    // Fit is the height divided by the spacing, 613 / 4 = 153.
    EXPECT_EQ(l.Fit, 153);
    EXPECT_EQ(l.N, 15);
    EXPECT_EQ(l.Step, 1);
    EXPECT_EQ(l.BandTop, 16);
    EXPECT_EQ(l.BandBottom, 597);
    EXPECT_EQ(l.LabelHalf, 5);
    EXPECT_EQ(l.TopLabel, QStringLiteral("0m"));
    EXPECT_EQ(l.BottomLabel, QStringLiteral("15m"));
    EXPECT_EQ(l.BottomLabelY, 602);

    ASSERT_EQ(l.Ticks.size(), 16u);
    for (const TVerticalScaleTick& t : l.Ticks) {
        SCOPED_TRACE(t.Value);
        // Tick y is the value scaled to the height and truncated: 7 gives 4291 / 15 = 286.
        EXPECT_EQ(t.Y, int(t.Value * 613 / 15));
        // Long ticks fall on multiples of 10 steps, medium ticks on multiples of 5 and short ticks
        // elsewhere.
        const int expected = t.Value % 10 == 0 ? 12 : t.Value % 5 == 0 ? 6 : 3;
        EXPECT_EQ(t.Length, expected);
        EXPECT_EQ(t.Labelled, t.Value >= 1 && t.Value <= 14) << "0 and 15 lie outside the band";
    }
}

TEST(VerticalScale, WideRangesStepByDecadesAndLabelOnlyLongTicks)
{
    const TVerticalScaleLayout l = vsLayout(0, 1000);
    // The step rises by decades until the tick count fits: 1000 / 10 gives N = 100, within fit
    // 153.
    EXPECT_EQ(l.N, 100);
    EXPECT_EQ(l.Step, 10);
    ASSERT_EQ(l.Ticks.size(), 101u);
    for (const TVerticalScaleTick& t : l.Ticks) {
        SCOPED_TRACE(t.Value);
        EXPECT_EQ(t.Value % 10, 0);
        const bool inBand = t.Y > l.BandTop && t.Y < l.BandBottom;
        if (t.Value % 100 == 0) {
            EXPECT_EQ(t.Length, 12);
            EXPECT_EQ(t.Labelled, inBand);
        } else {
            EXPECT_EQ(t.Length, t.Value % 50 == 0 ? 6 : 3);
            // Only long ticks carry labels once N reaches half the fit, here 100 against 153 / 2 =
            // 76; with 15 metres, N 15 is below it.
            EXPECT_FALSE(t.Labelled) << "N 100 is not below fit / 2";
        }
    }
    EXPECT_TRUE(vsByValue(l)[500].Labelled);

    // A range across zero ticks and labels below zero as above it.
    const auto shifted = vsByValue(vsLayout(-20, 20));
    // From -20 to 20 at step 1 there are 41 ticks, and negative values take tick lengths by the
    // same multiples as positive ones.
    ASSERT_EQ(shifted.size(), 41u);
    EXPECT_EQ(shifted.at(-20).Y, 0);
    EXPECT_EQ(shifted.at(-10).Length, 12);
    EXPECT_EQ(shifted.at(-5).Length, 6);
    EXPECT_EQ(shifted.at(20).Y, 613);
    EXPECT_EQ(vsLayout(-20, 20).TopLabel, QStringLiteral("-20m"));
}

TEST(VerticalScale, ValueRulesKeepTheRangeNonEmpty)
{
    TVerticalScaleValues v;
    EXPECT_EQ(v.MinValue, 0);
    EXPECT_EQ(v.MaxValue, 100);
    EXPECT_EQ(v.SpanValue, 100);
    // Setters reject a value that would empty the range and keep the old one; span is always max
    // minus min.
    v.SetMaxValue(0);
    EXPECT_EQ(v.MaxValue, 100) << "not above the minimum";
    v.SetMinValue(100);
    EXPECT_EQ(v.MinValue, 0) << "not below the maximum";
    v.SetSpanValue(0);
    v.SetSpanValue(-5);
    EXPECT_EQ(v.SpanValue, 100);
    // Setting the span moves the maximum to minimum + span, 0 + 40.
    v.SetSpanValue(40);
    EXPECT_EQ(v.MaxValue, 40);
    v.SetMinValue(10);
    EXPECT_EQ(v.SpanValue, 30);
    v.SetMaxValue(70);
    EXPECT_EQ(v.SpanValue, 60);
}

TEST(VerticalScale, CursorShowsInsideTheRangeOnly)
{
    const TVerticalScaleLayout in = vsLayout(0, 15, 613, true, 7.5);
    EXPECT_TRUE(in.CursorShown);
    // 7.5 * 613 / 15 = 306.5, truncated to 306.
    EXPECT_EQ(in.CursorY, 306);
    EXPECT_TRUE(vsLayout(0, 15, 613, true, 15).CursorShown) << "ends included";
    EXPECT_FALSE(vsLayout(0, 15, 613, true, 15.01).CursorShown);
    EXPECT_FALSE(vsLayout(0, 15, 613, true, -0.01).CursorShown);
    EXPECT_FALSE(vsLayout(0, 15, 613, false, 7.5).CursorShown);
}

// A font under 2 points once divided by a zero spacing, and a scale shorter than one spacing
// (before layout, a squeezed display) looked for a step for ever; wide ranges overflowed.
TEST(VerticalScale, TinyFontsShortScalesAndHugeRangesStillLayOut)
{
    struct Case
    {
        const char* what;
        double mn, mx;
        int height, points;
        int64_t step;
    };
    // Each case gives the step the layout must pick; steps are 64-bit integers, so even the
    // largest double range needs a step of only 1e16.
    const Case cases[] = {
        {"font of 1 point", 0, 15, 613, 1, 1},
        {"font of 0 points", 0, 1000, 100, 0, 100},
        {"height 0", 0, 15, 0, 8, 100},
        {"shorter than one spacing", 0, 100, 3, 8, 1000},
        {"negative height", 0, 15, -20, 8, 100},
        {"a huge span", -1e300, 1e300, 613, 8, 100000000000000},
        {"the largest values", std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 2, 8,
         10000000000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TVerticalScaleLayout l =
            LayoutVerticalScale(vsRange(c.mn, c.mx), QStringLiteral("m"), c.height, c.points, 11, true, 0);
        EXPECT_GE(l.Metrics.Spacing, 1);
        EXPECT_GE(l.Fit, 1);
        EXPECT_EQ(l.Step, c.step);
        // The tick count stays within Fit + 3, even where the span divided by the step would be
        // far larger.
        EXPECT_LE(l.Ticks.size(), size_t(l.Fit) + 3) << "never more ticks than fit";
    }
}

TEST(VerticalScale, WidgetDrawsTicksAndCursorInTheirColours)
{
    TVerticalScale w;
    QFont f = w.font();
    f.setPointSize(8);
    w.setFont(f);
    w.resize(60, 613);
    w.SetMaxValue(15);
    w.SetCursorOn(true);
    w.SetCursorPos(7.5);
    EXPECT_EQ(w.SpanValue(), 15);
    // The format is built from the suffix as an integer followed by it.
    EXPECT_EQ(w.Format(), QStringLiteral("%dm"));
    EXPECT_EQ(w.Suffix(), QStringLiteral("m"));

    const TVerticalScaleLayout l = w.Layout();
    ASSERT_TRUE(l.CursorShown);
    const QImage img = w.grab().toImage();
    const auto ticks = vsByValue(l);
    const int y10 = ticks.at(10).Y;
    EXPECT_EQ(img.pixelColor(0, y10), w.TickColor());
    // A long tick runs from x 0 to LongTick - 1; just past its end, one row down, the tick colour
    // must be absent.
    EXPECT_EQ(img.pixelColor(l.Metrics.LongTick - 1, y10), w.TickColor());
    EXPECT_NE(img.pixelColor(l.Metrics.LongTick + 1, y10 + 1), w.TickColor());
    EXPECT_EQ(img.pixelColor(1, ticks.at(3).Y), w.TickColor());
    EXPECT_EQ(img.pixelColor(30, l.CursorY), w.CursorColor());
    // The cursor draws a line across the scale and a triangle at the right edge, probed just above
    // its y.
    EXPECT_EQ(img.pixelColor(58, l.CursorY - 1), w.CursorColor()) << "the triangle at the right edge";

    w.SetCursorPos(20);
    // The old cursor y is reused; at 20 the position lies outside 0..15, so nothing is drawn
    // there.
    EXPECT_NE(w.grab().toImage().pixelColor(30, l.CursorY), w.CursorColor()) << "outside the range: no cursor";
}

// A waterfall's pane sets the cursor at every line, mostly to where it already is: a setter that
// changes nothing repaints nothing, and a scale repainting leaves the frame round it alone while
// the screen shows what a whole paint of the window shows.
TEST(VerticalScale, ASetterRepaintsOnlyWhenItChangesSomethingAndNotWhatLiesUnder)
{
    QGroupBox frame(QStringLiteral("LF"));
    auto* layout = new QVBoxLayout(&frame);
    auto* scale = new TVerticalScale;
    layout->addWidget(scale);
    frame.resize(80, 400);
    scale->SetMaxValue(15);
    scale->SetCursorOn(true);
    scale->SetCursorPos(7.5);
    scale->SetCursorColor(Qt::red);
    frame.show();
    // The first paints are drained before the recorders go in, so only paints caused by the
    // setters get recorded.
    TestSupport::pumpPending();

    TestSupport::PaintRecorder onScale, onFrame;
    scale->installEventFilter(&onScale);
    frame.installEventFilter(&onFrame);
    // Each setter repeats the current value, or asks for one the value rules refuse, so no setter
    // should schedule a repaint.
    const std::pair<const char*, std::function<void()>> same[] = {
        {"min", [&] { scale->SetMinValue(0); }},
        {"max", [&] { scale->SetMaxValue(15); }},
        {"span", [&] { scale->SetSpanValue(15); }},
        {"a min that would empty the range", [&] { scale->SetMinValue(20); }},
        {"a span of 0", [&] { scale->SetSpanValue(0); }},
        {"suffix", [&] { scale->SetSuffix(QStringLiteral("m")); }},
        {"cursor on", [&] { scale->SetCursorOn(true); }},
        {"cursor position", [&] { scale->SetCursorPos(7.5); }},
        {"cursor colour", [&] { scale->SetCursorColor(Qt::red); }},
    };
    for (const auto& [what, set] : same) {
        SCOPED_TRACE(what);
        set();
        TestSupport::pumpPending();
        EXPECT_TRUE(onScale.painted.isEmpty());
    }
    EXPECT_EQ(scale->MinValue(), 0);
    EXPECT_EQ(scale->MaxValue(), 15);

    scale->SetCursorPos(3);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !onScale.painted.isEmpty(); }));
    TestSupport::pumpPending();
    // A real change repaints exactly the scale's own rectangle, and nothing in the frame behind
    // it.
    EXPECT_EQ(onScale.painted, QRegion(scale->rect()));
    EXPECT_TRUE(onFrame.painted.isEmpty()) << "the scale paints all of itself";
    const QImage shown = frame.screen()->grabWindow(frame.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    // The on-screen pixels must match a fresh whole-window render, so partial repaints leave
    // nothing stale.
    EXPECT_EQ(TestSupport::DifferingPixels(shown, whole), 0);
    scale->removeEventFilter(&onScale);
    frame.removeEventFilter(&onFrame);
}
