// The SB profiler pane's logic through a recording view: the road of a line to the HF and LF
// plots and echo strips, the zoom range, the altitude read-out, the recorder's slices, scales,
// layout, settings and menus; the echo strip's picture of a line.

#include "core/sonar_environment.h"
#include "core/sonar_units.h"
#include "instruments/sidescan/sonar_echo_line.h"
#include "sb_profiler_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SBProfilerPaneTest {

using namespace SBProfilerFixture;
namespace HD = HeadData;

// An 8-bit line whose bytes interleave both channels; the pane splits it into an HF and an LF line
// of half the bytes each.
constexpr uint16_t Mux8 = HD::CtlEightBit | HD::CtlTwoChannels;

TEST(SBProfilerPane, MultiplexedLineGoesToHFThenLFThenTheEchoStrips)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    const TConMsg m = sbLine(400, Mux8);
    pane.SidescanClientData(m);

    // The order is fixed: both plots receive their line before either echo strip, HF ahead of LF
    // each time.
    EXPECT_EQ(rig.view.Calls, (QStringList{"line HF", "line LF", "echo HF", "echo LF"}));
    EXPECT_EQ(rig.view.ZoomMax, 200);
    ASSERT_EQ(rig.view.Lines.size(), 2u);
    // Bytes alternate LF, HF: the HF line holds the odd bytes, the LF line the even ones.
    const TConMsgView hf = rig.view.Lines[0].second, lf = rig.view.Lines[1].second;
    EXPECT_EQ(hf.u16(HD::D), 200);
    EXPECT_EQ(lf.u16(HD::D), 200);
    // Sample 5 of HF is source byte 2 * 5 + 1 = 11 and of LF byte 2 * 5 = 10, which is what these
    // values read when each sample byte holds its index.
    EXPECT_EQ(hf.u8(HD::Samples + 5), 11);
    EXPECT_EQ(lf.u8(HD::Samples + 5), 10);
    EXPECT_TRUE(hf.u16(HD::Control) & HD::CtlSecondChannel);
    EXPECT_FALSE(lf.u16(HD::Control) & HD::CtlSecondChannel);
    // Every line counts as a right-hand line of its plot.
    EXPECT_EQ(hf.u16(HD::Bearing), TSBProfilerPane::RightBearing);
    EXPECT_EQ(lf.u16(HD::Bearing), TSBProfilerPane::RightBearing);
}

// Each channel's line carries that channel's AD low and span as the head has them, also after a
// change (the gain event).
TEST(SBProfilerPane, SplitLinesCarryEachChannelsLevels)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    TConSidescan& head = pane.SidescanClient();
    // Channel 0 belongs to LF and channel 1 to HF, as the checks below pair them; the two channels
    // get different values so a swap shows.
    head.SetAdLowSpan(20, 60, 0);
    head.SetAdLowSpan(40, 90, 1);
    pane.SidescanClientData(sbLine(64, Mux8));
    ASSERT_EQ(rig.view.Lines.size(), 2u);
    const TConMsgView hf = rig.view.Lines[0].second, lf = rig.view.Lines[1].second;
    // Compared with the head's getters, not the literals: the line must carry what the head holds,
    // whatever it made of the values set.
    EXPECT_EQ(lf.u8(HD::AdLow), head.GetAdLow(0));
    EXPECT_EQ(lf.u8(HD::AdSpan), head.GetAdSpan(0));
    EXPECT_EQ(hf.u8(HD::AdLow), head.GetAdLow(1));
    EXPECT_EQ(hf.u8(HD::AdSpan), head.GetAdSpan(1));
    EXPECT_NE(lf.u8(HD::AdLow), hf.u8(HD::AdLow));
}

// The bearing is set in the pane's copy: the controller's message, which the log already
// holds, keeps the head's bearing.
TEST(SBProfilerPane, DataEventMessageIsUnchangedAfterThePaneHandledIt)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    // A split line with a detection and a single-channel line, both sent with bearing 1600: each
    // pane copy is rewritten, the passed message never.
    for (const TConMsg& m : {sbLine(64, Mux8, 1600, 20000), sbLine(32, HD::CtlEightBit, 1600)}) {
        // A copy taken before the call, so any write into the message's bytes shows as a
        // difference.
        const TConMsg before = m;
        pane.SidescanClientData(m.view());
        ASSERT_EQ(m.Length(), before.Length());
        EXPECT_EQ(std::memcmp(m.data(), before.data(), m.Length()), 0);
        EXPECT_EQ(m.view().u16(HD::Bearing), 1600);
        EXPECT_EQ(rig.view.Lines.back().second.view().u16(HD::Bearing), TSBProfilerPane::RightBearing);
    }
}

TEST(SBProfilerPane, SingleChannelLineGoesWhereChan2Says)
{
    struct Case
    {
        uint16_t control;
        QStringList calls;
    };
    // Without CtlTwoChannels only CtlSecondChannel picks HF; a line without it goes to LF whether
    // it is 8- or 4-bit.
    const std::vector<Case> cases = {
        {HD::CtlEightBit | HD::CtlSecondChannel, {"line HF", "echo HF"}},
        {HD::CtlEightBit, {"line LF", "echo LF"}},
        {0, {"line LF", "echo LF"}},
    };
    for (const Case& c : cases) {
        SbRig rig;
        TSBProfilerPane& pane = rig.start();
        pane.SidescanClientData(sbLine(50, c.control));
        EXPECT_EQ(rig.view.Calls, c.calls) << c.control;
    }
}

TEST(SBProfilerPane, RefusedLineReachesNoPlot)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    TConMsg m = sbLine(50, HD::CtlEightBit);
    m.setU16(HD::D, 60);   // more samples than the line holds
    pane.SidescanClientData(m);
    // An empty view is refused as well; neither call reaches a plot or an echo strip, and the
    // altitude stays unavailable.
    pane.SidescanClientData(TConMsgView());
    EXPECT_TRUE(rig.view.Calls.isEmpty());
    EXPECT_EQ(rig.view.Altitude, QStringLiteral("Altitude N/A"));
}

TEST(SBProfilerPane, ZoomRangeFollowsBytesMultiplexerAndSampleSize)
{
    struct Case
    {
        int d;
        uint16_t control;
        int max;
    };
    // Samples per channel: 8-bit halves the bytes when multiplexed (400 to 200), 4-bit doubles
    // them (100 to 200), and the two together cancel (400 to 400).
    const std::vector<Case> cases = {
        {400, Mux8, 200},
        {400, HD::CtlTwoChannels, 400},
        {100, HD::CtlEightBit, 100},
        {100, 0, 200},
    };
    for (const Case& c : cases) {
        // The static calculation and the value the pane hands the view must agree for each case.
        EXPECT_EQ(TSBProfilerPane::ZoomRangeOf(sbLine(c.d, c.control)), c.max) << c.d << " " << c.control;
        SbRig rig;
        TSBProfilerPane& pane = rig.start();
        pane.SidescanClientData(sbLine(c.d, c.control));
        EXPECT_EQ(rig.view.ZoomMax, c.max);
    }
    // A hidden zoom bar is left alone.
    SbRig rig;
    // With the view's zoom bar off the pane sets no maximum, so ZoomMax keeps the -1 it had.
    rig.view.ZoomOn = false;
    rig.start().SidescanClientData(sbLine(400, Mux8));
    EXPECT_EQ(rig.view.ZoomMax, -1);
}

TEST(SBProfilerPane, AltitudeTextDecimalsAndUnits)
{
    struct Case
    {
        double r;
        int offset, unit;
        const char* text;
    };
    // The offset adds thousandths of a metre before the unit conversion: 12.34 + 0.5 = 12.84 m is
    // 42.13 ft, and -1000 takes 5.0 m to 4.000. Four significant digits are kept, so 9.500, 10.00,
    // 99.99 and 150.0 lose decimals as they grow; 10 m in fathoms is 5.468.
    const std::vector<Case> cases = {
        {12.34, 500, 1, "Altitude 42.13Ft"},
        {9.5, 0, 0, "Altitude 9.500M"},
        {10.0, 0, 0, "Altitude 10.00M"},
        {99.994, 0, 0, "Altitude 99.99M"},
        {150.0, 0, 0, "Altitude 150.0M"},
        {5.0, -1000, 0, "Altitude 4.000M"},
        {10.0, 0, 2, "Altitude 5.468Fm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSBProfilerPane::AltitudeText(c.r, c.offset, c.unit), QLatin1String(c.text)) << c.r;
}

TEST(SBProfilerPane, AltitudeFollowsTheFirstDetectionAndMayFeedTheGlobals)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    pane.SidescanClient().SetParamAltOffset(500);
    const uint32_t ticks = 25000;
    // The range the pane is expected to read from a first detection of 25000 ticks.
    const double r = AdIntervalToBinSize(ticks);
    ASSERT_GT(r, 1.0);

    pane.SidescanClientData(sbLine(64, Mux8, 1600, ticks));
    EXPECT_EQ(rig.view.Altitude, TSBProfilerPane::AltitudeText(r, 500, pane.SidescanClient().Units()));
    // The globals are left alone while IsGlobalAltimeter is off.
    EXPECT_EQ(rig.globals.Altitude(), 0.0);

    pane.IsGlobalAltimeter = true;
    pane.SidescanClientData(sbLine(64, HD::CtlEightBit, 1600, ticks));
    // The globals take metres plus the offset's 500 thousandths, r + 0.5, with no unit conversion;
    // a single-channel line feeds them too.
    EXPECT_DOUBLE_EQ(rig.globals.Altitude(), r + 0.5);

    // No detection: the read-out says so, the globals keep the last altitude.
    pane.SidescanClientData(sbLine(64, Mux8));
    EXPECT_EQ(rig.view.Altitude, QStringLiteral("Altitude N/A"));
    EXPECT_DOUBLE_EQ(rig.globals.Altitude(), r + 0.5);
}

TEST(SBProfilerPane, RecorderSlicesAndLayout)
{
    using S = TSBProfilerPane::TRecorderSlice;
    auto eq = [](const S& a, bool fill, int offset, int count, bool output) {
        return a.Fill == fill && a.Offset == offset && a.Count == count && a.Output == output;
    };
    // On a 2048-wide recorder row LF alone fills all of it; with HF shown LF fills the first 1024
    // and sends the row, while HF fills the second 1024 without sending, so both halves go out
    // with the LF line.
    EXPECT_TRUE(eq(TSBProfilerPane::RecorderSlice(sbLF, 2048, false), true, 0, 2048, true));
    EXPECT_TRUE(eq(TSBProfilerPane::RecorderSlice(sbLF, 2048, true), true, 0, 1024, true));
    EXPECT_TRUE(eq(TSBProfilerPane::RecorderSlice(sbHF, 2048, true), true, 1024, 1024, false));
    // A hidden HF channel, or a row width of 0, fills nothing and sends nothing.
    EXPECT_TRUE(eq(TSBProfilerPane::RecorderSlice(sbHF, 2048, false), false, 0, 0, false));
    EXPECT_TRUE(eq(TSBProfilerPane::RecorderSlice(sbLF, 0, true), false, 0, 0, false));

    // Width 300, top 40, height 201: HF takes the upper 100 rows and LF the 101 left below it;
    // with HF hidden LF takes all 201.
    const auto shown = TSBProfilerPane::LayoutOf(300, 40, 201, true);
    EXPECT_EQ(shown.HF, QRect(0, 40, 300, 100));
    EXPECT_EQ(shown.LF, QRect(0, 140, 300, 101));
    const auto hidden = TSBProfilerPane::LayoutOf(300, 40, 201, false);
    EXPECT_EQ(hidden.LF, QRect(0, 40, 300, 201));
}

TEST(SBProfilerPane, ScalesShowRangeOrTwoWayTime)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    // The head's range scale counts tenths of the unit, so the factor 0.1 gives metres.
    const double range = pane.SidescanClient().RangeScale() * 0.1;
    ASSERT_GT(range, 0);
    EXPECT_EQ(rig.view.Scales[sbLF].Suffix, QStringLiteral("M"));
    EXPECT_DOUBLE_EQ(rig.view.Scales[sbLF].Span, range);
    EXPECT_EQ(rig.view.Scales[sbLF].Hint, QStringLiteral("Range To Target"));

    rig.view.ShowsMs[sbLF] = true;
    pane.UpdateScales();
    const double vos = SoundSpeedSource().VOS();
    EXPECT_EQ(rig.view.Scales[sbLF].Suffix, QStringLiteral("ms"));
    // Two-way time in ms is 2 * range / VOS * 1000, so 75 m at 1500 m/s is 100 ms; a VOS of 0
    // gives 0 rather than a division.
    EXPECT_DOUBLE_EQ(rig.view.Scales[sbLF].Span, range * 2000.0 / vos);
    EXPECT_EQ(rig.view.Scales[sbLF].Hint, QStringLiteral("Two-Way Travel Time"));
    EXPECT_EQ(rig.view.Scales[sbHF].Suffix, QStringLiteral("M"));
    EXPECT_TRUE(rig.view.Scales[sbHF].Hint.isEmpty());

    EXPECT_DOUBLE_EQ(TSBProfilerPane::RangeToMs(75, 1500), 100.0);
    EXPECT_EQ(TSBProfilerPane::RangeToMs(75, 0), 0.0);
    pane.PlotCursor(sbLF, 75);
    EXPECT_DOUBLE_EQ(rig.view.Scales[sbLF].Cursor, 75 * 2000.0 / vos);
    // Only the LF scale was switched to ms, so the HF cursor keeps its metres.
    pane.PlotCursor(sbHF, 12.5);
    EXPECT_DOUBLE_EQ(rig.view.Scales[sbHF].Cursor, 12.5);
}

TEST(SBProfilerPane, SettingsRoundTripAndMenuVisibility)
{
    SbRig rig;
    // LF's list hides lfDisplay and HF's hides hfOffsets, as the checks below find; HF's list
    // opens with an entry that is not a number, yet hfCursor still shows.
    rig.reg.WriteString(SbAppKey + QStringLiteral("\\LF"), QStringLiteral("PopupMenuVisibility"), QStringLiteral("1,0,1"));
    rig.reg.WriteString(SbAppKey + QStringLiteral("\\HF"), QStringLiteral("PopupMenuVisibility"), QStringLiteral("x,1,0,0,0"));
    rig.reg.WriteBool(SbAppKey, QStringLiteral("ShowEchoPlotLF"), false);
    rig.reg.WriteBool(SbAppKey, QStringLiteral("ShowHF"), true);
    TSBProfilerPane& pane = rig.start();
    // The plots' settings are loaded once on start.
    EXPECT_EQ(rig.view.PlotLoads, 1);
    EXPECT_TRUE(pane.ShowHF);
    EXPECT_TRUE(rig.view.HFShown);
    EXPECT_FALSE(rig.view.EchoShown[sbLF]);
    EXPECT_TRUE(rig.view.EchoShown[sbHF]);
    EXPECT_TRUE(rig.view.ZoomShownNow);
    EXPECT_EQ(rig.view.Altitude, QStringLiteral("Altitude N/A"));

    EXPECT_TRUE(pane.LFItemShown(TSBProfilerPane::lfCursor));
    EXPECT_FALSE(pane.LFItemShown(TSBProfilerPane::lfDisplay));
    // Every LF item from lfSetup to the end of the enum is shown.
    for (int i = TSBProfilerPane::lfSetup; i < TSBProfilerPane::LFItemCount; ++i)
        EXPECT_TRUE(pane.LFItemShown(TSBProfilerPane::TLFItem(i))) << i;
    EXPECT_TRUE(pane.HFItemShown(TSBProfilerPane::hfCursor));
    EXPECT_FALSE(pane.HFItemShown(TSBProfilerPane::hfOffsets));
    // An item with an external form shows only while ExternalFormEnabled accepts its flag; here
    // every flag but "PlotterFormEnable" is accepted.
    pane.ExternalFormEnabled = [](const QString& Flag) { return Flag != QStringLiteral("PlotterFormEnable"); };
    EXPECT_FALSE(pane.LFItemShown(TSBProfilerPane::lfPlotter));
    pane.AppSetupFormEnable = false;
    EXPECT_FALSE(pane.LFItemShown(TSBProfilerPane::lfAppSetup));
    pane.AppSetupFormEnable = true;

    // ToggleShowHF turns the loaded true to false and hides the HF plot at once, before any save.
    pane.ToggleShowHF();
    pane.SetShowEchoPlot(sbHF, false);
    pane.SetShowZoomLF(false);
    pane.IsGlobalAltimeter = true;
    pane.AppSetupFormPosn = QPoint(12, 34);
    pane.SaveSettings();
    EXPECT_EQ(rig.view.PlotSaves, 1);
    EXPECT_FALSE(rig.view.HFShown);
    // The pane is destroyed and a fresh one loads what SaveSettings wrote to the same registry.
    rig.pane.reset();

    TRecordingSBView& v = rig.view;
    v.Calls.clear();
    TSBProfilerPane& again = rig.start();
    EXPECT_FALSE(again.ShowHF);
    EXPECT_FALSE(again.ShowEchoPlotHF);
    // ShowEchoPlotLF was false in the registry before the first start and survives the save
    // unchanged.
    EXPECT_FALSE(again.ShowEchoPlotLF);
    EXPECT_FALSE(again.ShowZoomLF);
    EXPECT_FALSE(v.ZoomShownNow);
    EXPECT_TRUE(again.IsGlobalAltimeter);
    EXPECT_EQ(again.AppSetupFormPosn, QPoint(12, 34));
    // The visibility lists are read, never written.
    EXPECT_EQ(rig.reg.ReadString(SbAppKey + QStringLiteral("\\LF"), QStringLiteral("PopupMenuVisibility"), QString()),
              QStringLiteral("1,0,1"));
}

TEST(SBProfilerPane, ReplayWritesNoSettings)
{
    SbRig rig;
    // While replaying, SaveSettings writes neither the plots' settings nor the pane's own values.
    rig.view.Replaying = true;
    TSBProfilerPane& pane = rig.start();
    pane.ShowHF = true;
    pane.SaveSettings();
    EXPECT_EQ(rig.view.PlotSaves, 0);
    EXPECT_FALSE(rig.reg.ReadBool(SbAppKey, QStringLiteral("ShowHF"), false));
}

TEST(SBProfilerPane, KeyPanelHoldsThreeTicks)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    // Key 4 leaves the panel hidden; key 9 shows it.
    pane.VuskKey(4);
    EXPECT_FALSE(rig.view.VuskShown);
    pane.VuskKey(9);
    EXPECT_TRUE(rig.view.VuskShown);
    // Only ticks without the mouse count down the hold: after false, true, false the panel is
    // still up, and the third false hides it.
    pane.Tick(false);
    pane.Tick(true);   // the mouse over the panel holds it
    pane.Tick(false);
    EXPECT_TRUE(rig.view.VuskShown);
    pane.Tick(false);
    EXPECT_FALSE(rig.view.VuskShown);
    // A new key shows the panel again with its hold back at VuskHold.
    pane.VuskKey(10);
    EXPECT_TRUE(pane.VuskPanelShown());
    EXPECT_EQ(pane.VuskPanelHold(), TSBProfilerPane::VuskHold);
}

TEST(SBProfilerPane, MessagesAndPause)
{
    SbRig rig;
    TSBProfilerPane& pane = rig.start();
    const bool paused = pane.SidescanClient().Paused;
    // After one toggle the view's master pause is the opposite of the head's Paused before it.
    pane.TogglePause();
    EXPECT_EQ(rig.view.MasterPaused, !paused);
    // The head samples LF and HF alternately from the start.
    EXPECT_TRUE(pane.SidescanClient().ControlWord().test(toggleadcmux));
    // The range format carries the metre suffix.
    EXPECT_EQ(rig.view.RangeFormat, QStringLiteral("%dM"));
}

// --- echo strip -------------------------------------------------------------------------------

TEST(SBProfilerPane, EchoStripTakesTheNibbleOfEachSampleAndStopsAtTheData)
{
    // Three 4-bit bytes are six samples; the buffer ends with the data, so a read past it
    // would show under the address sanitizer.
    TConMsg m = sbLine(3, 0);
    // High nibble first: F1 2E 80 are the samples 15, 1, 2, 14, 8, 0, each times 17 to span 0 to
    // 255.
    m.setBytes(HD::Samples, "\xF1\x2E\x80", 3);
    TSonarEchoLine e;
    ASSERT_TRUE(e.Take(m));
    ASSERT_EQ(e.Samples(), 6);
    const std::vector<int> expect = {15 * 17, 1 * 17, 2 * 17, 14 * 17, 8 * 17, 0};
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(e.SampleAt(p), expect[size_t(p)]) << p;
    // Indexes outside 0..5 read 0 rather than bytes past the data.
    EXPECT_EQ(e.SampleAt(6), 0);
    EXPECT_EQ(e.SampleAt(-1), 0);

    // 12 rows over 6 samples: two rows each; a strip 100 wide: a = Trunc(v * 100 / 510).
    const std::vector<int> rows = e.Rows(100, 12);
    ASSERT_EQ(rows.size(), 12u);
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(rows[size_t(y)], int(expect[size_t(y / 2)] * 100.0 / 255.0 / 2.0)) << y;
}

TEST(SBProfilerPane, EchoStripEightBitAndRefusedLines)
{
    TSonarEchoLine e;
    // Before any line the strip has no rows.
    EXPECT_TRUE(e.Rows(10, 10).empty());
    // Five rows over 255 samples read samples 0, 51, 102, 153, 204; at v * 51 / 510 they give 0 to
    // 20 when each byte holds its index.
    ASSERT_TRUE(e.Take(sbLine(255, HD::CtlEightBit)));
    const std::vector<int> rows = e.Rows(51, 5);
    EXPECT_EQ(rows, (std::vector<int>{0, 5, 10, 15, 20}));

    // A refused line keeps the last one.
    TConMsg bad = sbLine(10, HD::CtlEightBit);
    // D claims 20 samples of a 10-byte line, so Take refuses it and the 255-sample line stays.
    bad.setU16(HD::D, 20);
    EXPECT_FALSE(e.Take(bad));
    EXPECT_EQ(e.Samples(), 255);
    EXPECT_EQ(e.Rows(51, 5), rows);
}

} // namespace SBProfilerPaneTest
