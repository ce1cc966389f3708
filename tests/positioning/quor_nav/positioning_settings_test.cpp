// The positioning pane's settings: the window's key read and written, its golden export, and the
// panel rules (group minimise, VOS choice, colours, display mode).

#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/nav_panels.h"
#include "quor_nav_rig.h"
#include "sensors/con_globals.h"
#include "support/hive_test_util.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace QuorNavRig;
using namespace QuorNavPanels;

namespace {

// Joins the console's hive path to the pane's relative key so that ExportRegEdit4 can be handed a
// full path under HKEY_CURRENT_USER. Every other read and write in this file goes through reg with
// the bare PaneKey.
const QString paneFullKey = PaneConsoleFixture::PaneConsoleVelkorPath + QStringLiteral("\\") + PaneKey;

// Every value away from its default.
void otherThanDefaults(TQuorNavSettings& S)
{
    S.ShowHints = false;
    S.AppSetupFormPosn = {10, 20};
    S.SetupFormPosn = {30, 40};
    S.PPIFormPosn = {50, 60};
    S.ChartFormPosn = {70, 80};
    S.AppSetupFormEnable = false;
    S.TrackedPosType = 1;
    S.TrackedPosStab = 1;
    S.ShowRawDataPlot = false;
    S.Det1Thr = 0.3;
    S.Det1ThrHub = 0.125;
    S.ShowPPIShip = true;
    S.ShowSnailSub = false;
    S.ShowSnailShip = false;
    S.ShowSnails = false;
    S.ShowChartDisplay = true;
    S.AutoCentreChartIdx = 2;
    S.UseMagCal = false;
    S.USBLDbgLog = true;
    S.PlotNewFeatureText = true;
    S.PlotNewFeatures = true;
    S.ShowChartControl = false;
    S.ShowVOS = false;
    S.Khz4BW = true;
    S.BeepOnPingOk = false;
    // The chained assignment sets all five minimise flags to true at once. The round trip below
    // checks only ChartFeatureMin of them.
    S.TrackPosMin = S.VOSMin = S.ShipPosMin = S.SonarSnapMin = S.ChartFeatureMin = true;
    S.CursorGeog = true;
    S.LL_DMS = false;
    S.LSQFilterOn = true;
    S.SonarResponderNode = 2;
}

} // namespace

TEST(PositioningSettings, RoundTripThroughTheStore)
{
    PaneConsoleFixture::PaneConsole console;
    TQuorNavSettings s;
    otherThanDefaults(s);
    // The responder node is written into the key directly after Save. The loaded value of 2 is
    // then checked against a value the test put there itself, not one Save chose to write.
    s.Save(console.reg, PaneKey, false, true);
    console.reg.WriteInteger(PaneKey, QStringLiteral("SonarResponderNode"), 2);
    TQuorNavSettings back;
    back.Load(console.reg, PaneKey, false);
    EXPECT_FALSE(back.ShowHints);
    EXPECT_EQ(back.ChartFormPosn, QPoint(70, 80));
    EXPECT_FALSE(back.AppSetupFormEnable);
    EXPECT_EQ(back.TrackedPosType, 1);
    EXPECT_EQ(back.Det1Thr, 0.3);
    EXPECT_EQ(back.Det1ThrHub, 0.125);
    EXPECT_TRUE(back.ShowPPIShip);
    EXPECT_FALSE(back.ShowSnails);
    EXPECT_TRUE(back.ShowChartDisplay);
    EXPECT_EQ(back.AutoCentreChartIdx, 2);
    EXPECT_TRUE(back.USBLDbgLog);
    EXPECT_TRUE(back.Khz4BW);
    EXPECT_FALSE(back.BeepOnPingOk);
    EXPECT_TRUE(back.ChartFeatureMin);
    EXPECT_FALSE(back.LL_DMS);
    EXPECT_TRUE(back.LSQFilterOn);
    EXPECT_EQ(back.SonarResponderNode, 2);
    EXPECT_FALSE(back.ShowRawDataPlot);

    // Defaults of an empty key, and the test panel off while replaying.
    TQuorNavSettings fresh;
    // "Apps\\Nothing" holds no values, so Load returns the defaults checked next: detection
    // threshold 0.245, chart centring index 1, raw data plot on and chart display off. Loading
    // again with the last argument true turns the raw data plot off even with no stored value.
    fresh.Load(console.reg, QStringLiteral("Apps\\Nothing"), false);
    EXPECT_EQ(fresh.Det1Thr, 0.245);
    EXPECT_EQ(fresh.AutoCentreChartIdx, 1);
    EXPECT_TRUE(fresh.ShowRawDataPlot);
    EXPECT_FALSE(fresh.ShowChartDisplay);
    fresh.Load(console.reg, QStringLiteral("Apps\\Nothing"), true);
    EXPECT_FALSE(fresh.ShowRawDataPlot);
    // Booleans are one byte.
    uint8_t b[4] = {};
    // ReadBinary returns the number of bytes it read. A 4-byte buffer coming back with 1 shows
    // that a bool is stored as a single byte.
    EXPECT_EQ(console.reg.ReadBinary(PaneKey, QStringLiteral("LSQFilterOn"), b, 4), 1);
}

TEST(PositioningSettings, DebugLogCanBeSwitchedOff)
{
    PaneRig rig;
    // The value is written before start so that the pane loads it as true. ReadBool is then given
    // a default of true, so the check fails both when Save skips the value and when it leaves the
    // old true in place.
    rig.console.reg.WriteBool(PaneKey, QStringLiteral("USBLDbgLog"), true);
    rig.start();
    ASSERT_TRUE(rig.pane->Settings.USBLDbgLog);
    rig.pane->Settings.USBLDbgLog = false;
    rig.pane->SaveSettings();
    EXPECT_FALSE(rig.console.reg.ReadBool(PaneKey, QStringLiteral("USBLDbgLog"), true));
}

TEST(PositioningSettings, PaneAppliesAndKeepsItsValues)
{
    PaneRig rig;
    // These values are in place before start, so the pane applies them while loading. In the
    // expectations below, responder node 7 makes the node report a responder present and turns on
    // its least-squares filter.
    rig.console.reg.WriteInteger(PaneKey, QStringLiteral("SonarResponderNode"), 7);
    rig.console.reg.WriteBool(PaneKey, QStringLiteral("LSQFilterOn"), true);
    rig.console.reg.WriteBool(PaneKey, QStringLiteral("ShowVOS"), false);
    rig.console.reg.WriteBool(PaneKey, QStringLiteral("AppSetupFormEnable"), false);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    EXPECT_TRUE(p.Node().ResponderPresent);
    EXPECT_TRUE(p.Node().LSQFilter);
    EXPECT_FALSE(p.PartShown(QuorNavPane::ptVOS));
    // Outside service mode the test box is hidden and unticked.
    EXPECT_FALSE(p.PartShown(QuorNavPane::ptTestBox));
    EXPECT_FALSE(p.Settings.ShowRawDataPlot);
    // Service mode is switched on after the pane has started, and the test box shows without a
    // restart. AppSetupFormEnable then reads true even though false is stored.
    rig.console.globals.SetServiceMode(true);
    EXPECT_TRUE(p.PartShown(QuorNavPane::ptTestBox));
    EXPECT_TRUE(p.Settings.AppSetupFormEnable);
    // In service mode "AppSetupFormEnable" is left as it was.
    p.SaveSettings();
    EXPECT_FALSE(rig.console.reg.ReadBool(PaneKey, QStringLiteral("AppSetupFormEnable"), true));
    EXPECT_EQ(rig.console.reg.ReadInteger(PaneKey, QStringLiteral("SonarResponderNode"), 0), 7);
}

TEST(PositioningSettings, NothingWrittenWhileReplayingOrWithoutAStore)
{
    {
        // This rig lives only inside the braces and is destroyed before the bare rig is built.
        // Det1Thr is set to a value off its default, so a stray write would leave the value behind
        // in the key.
        PaneRig rig(true, true);
        rig.start();
        rig.pane->Settings.Det1Thr = 0.5;
        rig.pane->SaveSettings();
        EXPECT_FALSE(rig.console.reg.ValueExists(PaneKey, QStringLiteral("Det1Thr")));
    }
    PaneRig bare(false);
    bare.start();
    bare.pane->SaveSettings();
    // AfterFirstPaint still ends the loading state when there is no store to read from or write
    // to.
    bare.pane->AfterFirstPaint();
    EXPECT_FALSE(bare.pane->Loading());
    EXPECT_FALSE(bare.console.reg.KeyExists(QStringLiteral("Apps"), QStringLiteral("Positioning")));
}

TEST(PositioningSettings, GoldenKeyAfterSave)
{
    PaneRig rig;
    rig.start();
    TQuorNavPane& p = *rig.pane;
    otherThanDefaults(p.Settings);
    // This overrides the 2 set by otherThanDefaults. The golden file therefore holds 3.
    p.Settings.SonarResponderNode = 3;
    p.SaveSettings();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pane.reg"));
    // The export is compared byte for byte with the golden .reg file, so any change to value
    // names, their order, types or encoding breaks the test. Both sides are turned into Latin-1
    // strings so that a failure prints readable text.
    ASSERT_TRUE(ExportRegEdit4(HKEY_CURRENT_USER, paneFullKey, file, &rig.console.hive));
    const QByteArray got = HiveTest::readBytes(file);
    const QByteArray want = HiveTest::readBytes(QStringLiteral(TEST_DATA_DIR "/quor_nav_pane_key.reg"));
    EXPECT_EQ(QString::fromLatin1(got), QString::fromLatin1(want));
}

TEST(PositioningSettings, GroupsMinimiseByTheirTags)
{
    struct Case
    {
        TGroupSize In;
        TGroupSize Want;
    };
    // Worked cases: {146,146} collapses to 16 and {146,16} expands back to its tag 146. {68,40} is
    // at neither height and goes to its tag 68. Tag -16 flips ClientAligned: a non-aligned group
    // at 16 becomes client-aligned, and an aligned one at 300 drops to 16 without alignment. Tag 0
    // is left untouched.
    const std::vector<Case> cases = {
        {{146, 146, false}, {146, 16, false}},
        {{146, 16, false}, {146, 146, false}},
        {{68, 40, false}, {68, 68, false}},
        {{-16, 16, false}, {-16, 16, true}},
        {{-16, 300, true}, {-16, 16, false}},
        {{0, 50, false}, {0, 50, false}},
    };
    for (const Case& c : cases) {
        const TGroupSize g = ToggleGroup(c.In);
        EXPECT_EQ(g.Height, c.Want.Height) << c.In.Tag << " " << c.In.Height;
        EXPECT_EQ(g.ClientAligned, c.Want.ClientAligned) << c.In.Tag;
    }
    EXPECT_TRUE(IsMinimised({20, 20, false}));
    EXPECT_TRUE(IsMinimised({-16, 16, false}));
    EXPECT_FALSE(IsMinimised({34, 16, false}));
    // Pins the tags of the pane's six groups in order, which the toggle and minimise rules above
    // depend on.
    EXPECT_EQ(TQuorNavPane::GroupTags, (std::array<int, 6>{146, 68, -16, 34, 80, 20}));
}

TEST(PositioningSettings, VOSChoiceAndPanelColours)
{
    // In these cases, with the first flag set the result is the larger of the measured speed and
    // 1475, so 1300 and -1 both show 1475. With the flag clear, 1475 is shown whatever was
    // measured.
    EXPECT_EQ(ShownVOS(true, 1300, 1475), 1475);
    EXPECT_EQ(ShownVOS(true, 1600, 1475), 1600);
    EXPECT_EQ(ShownVOS(true, -1, 1475), 1475);
    EXPECT_EQ(ShownVOS(false, 1500, 1475), 1475);
    // Chart mode takes the first colour pair as background and text, and PPI mode takes the last
    // pair, which here is background 5 and text 4.
    const TPanelColours chart = PanelColours(true, 1, 2, 5, 4);
    EXPECT_EQ(chart.Background, 1u);
    EXPECT_EQ(chart.Text, 2u);
    const TPanelColours ppi = PanelColours(false, 1, 2, 5, 4);
    EXPECT_EQ(ppi.Background, 5u);
    EXPECT_EQ(ppi.Text, 4u);
}

TEST(PositioningSettings, FirstPaintAppliesTheRecordedDisplayMode)
{
    PaneRig rig;
    rig.console.reg.WriteBool(PaneKey, QStringLiteral("ShowChartDisplay"), true);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    EXPECT_TRUE(p.Loading());
    // While the pane is still loading, the display-mode change is held back. AfterFirstPaint then
    // applies it: the chart part and its menu item show, and the PPI part and the cursor item
    // hide.
    p.SetDisplayChart(true);
    EXPECT_FALSE(p.ChartShown());   // held while loading
    p.AfterFirstPaint();
    EXPECT_TRUE(p.ChartShown());
    EXPECT_TRUE(p.PartShown(QuorNavPane::ptChart));
    EXPECT_FALSE(p.PartShown(QuorNavPane::ptPPI));
    EXPECT_TRUE(p.ItemShown(TQuorNavPane::piChartDisplay));
    EXPECT_FALSE(p.ItemShown(TQuorNavPane::piCursor));
    p.SetDisplayChart(false);
    EXPECT_TRUE(p.PartShown(QuorNavPane::ptPPI));
    EXPECT_FALSE(p.ItemShown(TQuorNavPane::piChartDisplay));
    // Back in PPI mode, the panel background is entry 5 of the rig's display palette.
    EXPECT_EQ(p.PanelBackground(), rig.display.PaletteColour(5));
}

TEST(PositioningSettings, OperatorsScaleIsWrittenForTheJobsCharts)
{
    PaneRig rig;
    TNavJobRec job;
    ClearNavJob(job);
    // A cleared job saved under NavJobs\\Bay and named as CurrentJob is enough to make the pane's
    // job valid when it starts.
    ASSERT_TRUE(SaveNavJob(job, &rig.console.reg, QStringLiteral("NavV4\\NavJobs\\Bay")));
    rig.console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), QStringLiteral("/srv/Bay"));
    rig.console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), QStringLiteral("Bay"));
    rig.start();
    TQuorNavPane& p = *rig.pane;
    ASSERT_TRUE(p.Job().Valid);
    EXPECT_EQ(p.MapScaleText(), QStringLiteral("2000"));   // the default index 6
    // A new scale index is written at once under the job's Charts subkey, read here through the
    // full hive path.
    p.SetMapScaleIdx(9);
    const QString charts = PaneConsoleFixture::PaneConsoleVelkorPath + QStringLiteral("\\NavV4\\NavJobs\\Bay\\Charts");
    EXPECT_EQ(rig.console.reg.ReadInteger(charts, QStringLiteral("MapScaleIdx"), -1), 9);
    // A screen scale of 1234.4 is shown as the whole number 1234 both in the scale text and in the
    // chart caption.
    p.ChartScrScale(1234.4, -1);
    EXPECT_EQ(p.MapScaleText(), QStringLiteral("1234"));
    EXPECT_EQ(p.Text(QuorNavPane::txChartCaption), QStringLiteral("Chart : \"\" Scale  1:1234"));
}
