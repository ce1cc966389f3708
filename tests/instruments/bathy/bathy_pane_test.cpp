// The Bathy pane's logic on a recording view: read-outs by branch with their pushes, global
// fallbacks, freshness and alarm ticks, the two charts, screen modes and the profile lines.

#include "bathy_pane_fixture.h"

#include "widgets/shell_prompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace BathyPaneTest {

using namespace BathyPane;
using BathyPaneFixture::TBathyPaneRig;

// A reading with everything the head can measure valid and asked for.
TBathyReading fullReading()
{
    TBathyReading r;
    r.PressureValid = true;
    r.AbsolutePsi = 160;
    r.CTValid = true;
    r.Conductivity = 42.1234;
    r.Temperature = 12.34;
    r.SalinityValid = true;
    r.Salinity = 35.126;
    r.DensityValid = true;
    r.LocalDensity = 1.02712;
    r.VOSValid = true;
    r.LocalVOS = 1490.04;
    r.DepthComputed = true;
    r.Depth = 99.6715;
    r.EchoValid = true;
    r.Echo = 10000;
    r.VOSMeasured = r.DensityMeasured = r.BaroMeasured = true;
    r.CTConfigured = r.DQConfigured = true;
    r.StampMs = 1.7e12;
    return r;
}

TEST(BathyPane, ConductivityTemperatureSalinityByBranch)
{
    struct Case {
        const char* name;
        bool ct, intTemp, sal, configured;
        const char *cond, *temp, *salText;
        TFrame tempFrame;
    };
    const Case cases[] = {
        {"CT valid", true, false, true, true, "42.12", "12.3", "35.13", frLive},
        {"internal temperature only", false, true, false, true, "Invalid", "20.5", "Invalid", frLive},
        {"probe configured, nothing valid", false, false, false, true, "Invalid", "Invalid", "Invalid", frOther},
        {"no probe", false, false, false, false, "N/A", "N/A", "N/A", frOther},
        {"no probe, internal temperature", false, true, false, false, "N/A", "20.5", "N/A", frLive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBathyPaneRig r;
        TBathyReading d = fullReading();
        d.CTValid = c.ct;
        d.IntTempValid = c.intTemp;
        d.IntTemp = 20.5;
        d.SalinityValid = c.sal;
        d.CTConfigured = c.configured;
        r.p().BathyData(d);
        EXPECT_EQ(r.view.Text(pnConductivity), c.cond);
        EXPECT_EQ(r.view.Text(pnTemp), c.temp);
        EXPECT_EQ(r.view.Frame(pnTemp), c.tempFrame);
        EXPECT_EQ(r.view.Text(pnSalinity), c.salText);
        EXPECT_EQ(r.view.Frame(pnSalinity), c.sal ? frLive : frOther);
    }
}

TEST(BathyPane, DensityAndVOSFromOwnProfileOrGlobal)
{
    TBathyPaneRig r;
    // Rows 100 and 160: local density 1.02 and 1.03, VOS 1480 and 1490.
    ASSERT_TRUE(r.loadRows({{100, 1.02, 0, 100, 10, 35, 1480, 0, 0}, {160, 1.03, 0, 160, 10, 35, 1490, 0, 0}}));
    const TBathyProfile& prof = r.p().Profile();
    ASSERT_EQ(prof.Top(), 160);
    const double mean160 = prof.Value(TBathyProfile::pcMeanDens, 160);
    ASSERT_NE(mean160, 0);
    r.p().UpdateManualDensity = true;
    r.p().UpdateManualVOS = true;

    // Own values: lime, pushed.
    r.p().BathyData(fullReading());
    EXPECT_EQ(r.view.Text(pnLocalDensity), "1.0271");
    EXPECT_EQ(r.view.Frame(pnLocalDensity), frLive);
    EXPECT_EQ(r.view.Text(pnMeanDensity), Fixed(mean160, 4));
    EXPECT_EQ(r.view.Frame(pnMeanDensity), frLive);
    EXPECT_NEAR(r.globals.Density(), mean160, 1e-12);
    EXPECT_EQ(r.view.Text(pnVOS), "1490.0");
    EXPECT_NEAR(r.globals.VOS(), 1490.04, 1e-9);

    // Measured but not valid: the profile's values, blue; nothing pushed.
    r.globals.SetDensity(1.025);
    r.globals.SetVOS(1500);
    TBathyReading d = fullReading();
    d.DensityValid = d.VOSValid = false;
    d.AbsolutePsi = 130;
    r.p().BathyData(d);
    EXPECT_EQ(r.view.Text(pnMeanDensity), Fixed(prof.Value(TBathyProfile::pcMeanDens, 130), 4));
    EXPECT_EQ(r.view.Frame(pnMeanDensity), frProfile);
    EXPECT_EQ(r.view.Text(pnVOS), Fixed(prof.Value(TBathyProfile::pcLocVOS, 130), 1));
    EXPECT_EQ(r.view.Frame(pnVOS), frProfile);
    EXPECT_EQ(r.view.Text(pnLocalDensity), "1.0250");
    EXPECT_EQ(r.view.Frame(pnLocalDensity), frOther);
    EXPECT_DOUBLE_EQ(r.globals.Density(), 1.025);
    EXPECT_DOUBLE_EQ(r.globals.VOS(), 1500);

    // Not measured: the global values, black, even with a valid own value.
    d = fullReading();
    d.DensityMeasured = d.VOSMeasured = false;
    r.p().BathyData(d);
    EXPECT_EQ(r.view.Text(pnMeanDensity), "1.0250");
    EXPECT_EQ(r.view.Frame(pnMeanDensity), frOther);
    EXPECT_EQ(r.view.Text(pnLocalDensity), "1.0250");
    EXPECT_EQ(r.view.Text(pnVOS), "1500.0");
    EXPECT_EQ(r.view.Frame(pnVOS), frOther);
}

// The first message after activation finds an empty profile: its mean is no density, so the
// global value shows and nothing reaches the globals (which would clamp 0 to 0.9).
TEST(BathyPane, EmptyProfileMeanFallsThroughAndPushesNothing)
{
    TBathyPaneRig r;
    r.p().UpdateManualDensity = true;
    int densityChanges = 0;
    QObject owner;
    r.globals.DensityNotify.Add(&owner, [&](QObject*) { ++densityChanges; });
    r.p().BathyData(fullReading());
    EXPECT_EQ(r.view.Text(pnMeanDensity), "1.0250");
    EXPECT_EQ(r.view.Frame(pnMeanDensity), frOther);
    EXPECT_EQ(densityChanges, 0);
    EXPECT_DOUBLE_EQ(r.globals.Density(), 1.025);
    r.globals.DensityNotify.Remove(&owner);
}

TEST(BathyPane, DepthAltitudeAndTheirPushes)
{
    TBathyPaneRig r;
    TBathyReading d = fullReading();
    d.DQOffset = 250;   // mm
    d.DQZero = -100;
    d.AltOffset = 300;
    r.p().BathyData(d);
    const double corrected = 99.6715 - 0.25 - 0.1;
    EXPECT_EQ(r.view.Text(pnDepth), "99.32m");
    EXPECT_EQ(r.view.Frame(pnDepth), frDepth);
    EXPECT_DOUBLE_EQ(r.globals.Depth(), corrected);
    // 10000 ticks at the own 1490.04 m/s: 1490.04 mm, plus 300.
    EXPECT_EQ(r.view.Text(pnAltimeter), "1.790m");
    EXPECT_NEAR(r.globals.Altitude(), 1.79004, 1e-9);
    ASSERT_EQ(r.view.Series[tsSeabed].size(), 1);
    EXPECT_NEAR(r.view.Series[tsSeabed][0].y(), 1.79004 + corrected, 1e-9);

    // Without VOS measured, the global VOS; with the pushes off nothing is written.
    TBathyPaneRig q;
    q.p().DQDepthIsGlobal = q.p().AltimeterIsGlobal = false;
    d.VOSMeasured = false;
    q.p().BathyData(d);
    EXPECT_EQ(q.view.Text(pnAltimeter), "1.800m");
    EXPECT_FALSE(q.globals.DepthFresh());
    EXPECT_FALSE(q.globals.AltitudeFresh());

    // No depth, no echo: "N/A" while the globals are stale, their value while fresh.
    d.DepthComputed = d.EchoValid = false;
    q.p().BathyData(d);
    EXPECT_EQ(q.view.Text(pnDepth), "N/A");
    EXPECT_EQ(q.view.Text(pnAltimeter), "N/A");
    q.globals.SetDepth(12.5);
    q.globals.SetAltitude(3.25);
    EXPECT_EQ(q.view.Text(pnDepth), "12.50m");   // through the change lists
    EXPECT_EQ(q.view.Text(pnAltimeter), "3.250m");
    EXPECT_EQ(q.view.Series[tsDepth].size(), 2);
    q.p().BathyData(d);
    EXPECT_EQ(q.view.Text(pnDepth), "12.50m");
    EXPECT_EQ(q.view.Frame(pnDepth), frLive);
}

TEST(BathyPane, GlobalFallbacksActOnlyWhileOwnValueIsInvalid)
{
    TBathyPaneRig r;
    r.p().BathyData(fullReading());
    r.globals.SetSalinity(30);
    r.globals.SetConductivity(40);
    r.globals.SetTemperature(5);
    EXPECT_EQ(r.view.Text(pnSalinity), "35.13");
    EXPECT_EQ(r.view.Text(pnConductivity), "42.12");
    EXPECT_EQ(r.view.Text(pnTemp), "12.3");

    TBathyReading d = fullReading();
    d.CTValid = d.SalinityValid = d.DensityValid = false;
    d.CTConfigured = false;
    r.p().BathyData(d);
    EXPECT_EQ(r.view.Text(pnSalinity), "N/A");
    r.globals.SetSalinity(30.5);
    r.globals.SetTemperature(4.31);
    r.globals.SetMeanDensity(1.0333);
    EXPECT_EQ(r.view.Text(pnSalinity), "30.50");
    EXPECT_EQ(r.view.Frame(pnSalinity), frLive);
    EXPECT_EQ(r.view.Text(pnTemp), "4.3");
    EXPECT_EQ(r.view.Text(pnMeanDensity), "1.0333");
    // The conductivity LED counts the fresh global salinity as valid.
    EXPECT_TRUE(r.view.LedOn[ldCond]);
    EXPECT_EQ(r.view.LedColour[ldCond], QColor(0, 255, 0));
}

TEST(BathyPane, BarometerAndLeds)
{
    TBathyPaneRig r;
    r.p().UpdateManualBaro = true;
    TBathyReading d = fullReading();
    d.CTValid = false;       // configured only: yellow
    d.PressureValid = false;
    d.DQConfigured = false;  // neither: silver, off
    d.DepthComputed = false; // no global depth either
    r.p().BathyData(d);
    EXPECT_EQ(r.view.Text(pnBaro), "1000");
    EXPECT_EQ(r.view.Frame(pnBaro), frOther);
    EXPECT_TRUE(r.view.LedOn[ldCond]);
    EXPECT_EQ(r.view.LedColour[ldCond], QColor(Qt::yellow));
    EXPECT_FALSE(r.view.LedOn[ldPress]);
    EXPECT_FALSE(r.view.LedOn[ldBaro]);

    r.globals.SetBarometer(1012.6);
    r.p().BathyData(fullReading());
    const double corrected = r.globals.CorrectedBarometer();
    EXPECT_EQ(r.view.Text(pnBaro), QString::number(std::nearbyint(corrected), 'f', 0));
    EXPECT_EQ(r.view.Frame(pnBaro), frLive);
    EXPECT_DOUBLE_EQ(r.globals.ManualBarometer(), corrected);
    EXPECT_TRUE(r.view.LedOn[ldBaro]);
    EXPECT_EQ(r.view.LedColour[ldPress], QColor(0, 255, 0));
}

TEST(BathyPane, GreyAfterThreeTicksRestoredByTheNextMessage)
{
    TBathyPaneRig r;
    r.p().BathyData(fullReading());
    for (int t = 0; t < 3; ++t) {
        r.p().Tick();
        EXPECT_FALSE(r.view.Panels[pnDepth].Grey) << "tick " << t;
    }
    r.p().Tick();
    for (const auto& p : r.view.Panels)
        EXPECT_TRUE(p.Grey);
    for (bool on : r.view.LedOn)
        EXPECT_FALSE(on);
    r.p().BathyData(fullReading());
    for (const auto& p : r.view.Panels)
        EXPECT_FALSE(p.Grey);
    EXPECT_TRUE(r.view.LedOn[ldPress]);
}

TEST(BathyPane, OneBeepPerAlarmTick)
{
    TBathyPaneRig r;
    TBathyReading d = fullReading();
    d.DepthAlarmOn = true;
    r.p().BathyData(d);
    r.p().Tick();
    EXPECT_EQ(r.view.Beeps, 1);
    EXPECT_TRUE(r.view.AlarmRed);
    r.p().Tick();
    EXPECT_EQ(r.view.Beeps, 2);
    EXPECT_FALSE(r.view.AlarmRed);   // flashing
    d.DepthAlarmOn = false;
    r.p().BathyData(d);
    r.p().Tick();
    r.p().Tick();
    EXPECT_EQ(r.view.Beeps, 2);
    EXPECT_FALSE(r.view.AlarmRed);
}

TEST(BathyPane, TimeSeriesKeepsAThousandDroppingTheOldest101)
{
    TBathyPaneRig r;
    TBathyReading d = fullReading();
    for (int n = 0; n < 1000; ++n) {
        d.StampMs = 1e12 + n * 1000.0;
        r.p().BathyData(d);
    }
    ASSERT_EQ(r.p().TimeSeries(tsDepth).size(), 1000);
    d.StampMs = 1e12 + 1000 * 1000.0;
    r.p().BathyData(d);
    for (TSeries s : {tsDepth, tsSeabed}) {
        ASSERT_EQ(r.p().TimeSeries(s).size(), 900);
        EXPECT_EQ(r.view.Series[s], r.p().TimeSeries(s));
        EXPECT_DOUBLE_EQ(r.view.Series[s].first().x(), 1e12 + 101 * 1000.0);
    }
    // The time axis: the 5 minutes ending a minute after the newest point.
    EXPECT_DOUBLE_EQ(r.view.TimeTo, d.StampMs + 60000);
    EXPECT_DOUBLE_EQ(r.view.TimeFrom, d.StampMs - 240000);

    // A replay at its first record starts the chart again.
    d.ReplayStart = true;
    r.p().BathyData(d);
    EXPECT_EQ(r.view.Clears, 1);
    EXPECT_EQ(r.view.Series[tsDepth].size(), 1);
}

TEST(BathyPane, DepthAxisRules)
{
    struct Case {
        const char* name;
        bool scroll;
        double depth, min, max;
    };
    // From the axis 0..10 (q = 2.5).
    const Case cases[] = {
        {"inside, fixed", false, 5, 0, 10},
        {"below the top quarter's half", false, 1, -6.5, 3.5},
        {"past 3.5 quarters", false, 9, 6.5, 16.5},
        {"scrolling centres", true, 4, -1, 9},
        {"scrolling at a + 3q stays", true, 7.5, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBathyPaneRig r;
        r.p().ScrollOn = c.scroll;
        TBathyReading d = fullReading();
        d.Depth = c.depth;
        r.p().BathyData(d);
        EXPECT_DOUBLE_EQ(r.p().AxisMin(), c.min);
        EXPECT_DOUBLE_EQ(r.p().AxisMax(), c.max);
    }
    TBathyPaneRig r;
    TBathyReading d = fullReading();
    d.Depth = 5;
    r.p().ZoomIn();   // empty series: nothing
    EXPECT_DOUBLE_EQ(r.p().AxisMax(), 10);
    r.p().BathyData(d);
    r.p().ZoomIn();
    EXPECT_DOUBLE_EQ(r.p().AxisMin(), 2.5);
    EXPECT_DOUBLE_EQ(r.p().AxisMax(), 7.5);
    r.p().ZoomOut();
    r.p().ZoomOut();
    EXPECT_DOUBLE_EQ(r.p().AxisMin(), -5);
    EXPECT_DOUBLE_EQ(r.p().AxisMax(), 15);
    EXPECT_DOUBLE_EQ(r.view.AxisMax, 15);
}

TEST(BathyPane, NoChartsBelow500Pixels)
{
    struct Case {
        int w, h, mode;
    };
    for (const Case c : {Case{499, 2000, 0}, Case{500, 436, 2}, Case{500, 435, 1}, Case{1200, 300, 1}}) {
        TBathyPaneRig r;
        r.p().ScreenMode = 2;
        r.p().Resized(c.w, c.h);
        EXPECT_EQ(r.view.Mode, c.mode) << c.w << "x" << c.h;
        EXPECT_EQ(r.p().ScreenMode, c.mode);
    }
}

TEST(BathyPane, ProfileChartColumnsAndLivePoints)
{
    TBathyPaneRig r;
    ASSERT_TRUE(r.loadRows({{100, 1.02, 0, 100, 10, 35, 1480, 0, 0}, {160, 1.03, 0, 160, 11, 35, 1490, 0, 0}}));
    r.p().ShowColumn(psTemp);
    EXPECT_EQ(r.view.ProfileTitle, "(deg.C)");
    // (0, 0), then rows 0..160 of the temperature, all non-zero.
    ASSERT_EQ(r.view.ProfilePoints.size(), 1 + 161);
    EXPECT_EQ(r.view.ProfilePoints[0], QPointF(0, 0));
    EXPECT_EQ(r.view.ProfilePoints[1 + 160], QPointF(160, 11));

    // A live value of the shown column takes its row's point; other columns' values are not drawn.
    TBathyReading d = fullReading();
    d.AbsolutePsi = 160;
    d.Temperature = 11;
    r.p().BathyData(d);   // the value the row shows: nothing changes
    EXPECT_EQ(r.view.ProfileChanges, 0);
    d.Temperature = 11.5;
    r.p().BathyData(d);
    ASSERT_EQ(r.view.ProfilePoints.size(), 162);
    EXPECT_EQ(r.view.ProfilePoints[1 + 160], QPointF(160, 11.5));
    EXPECT_EQ(r.view.ProfileChanges, 1);

    r.p().ShowColumn(psLocDens);
    EXPECT_EQ(r.view.ProfileTitle, "density");
    EXPECT_EQ(r.view.ProfileColour, QColor(Qt::red));
    r.p().ProfileHover(true, 120.04, 1.02346);
    EXPECT_EQ(r.view.Readouts[roLocDens], "1.0235");
    EXPECT_EQ(r.view.Readouts[roPsi], "120.0");
    r.p().ProfileHover(false, 0, 0);
    EXPECT_EQ(r.view.Readouts[roPsi], "0.0");
    r.p().ShowColumn(psDepth);
    r.p().ProfileHover(true, 10, -3);   // a negative depth is not shown
    EXPECT_EQ(r.view.Readouts[roDepth], "");
}

// Answers the file-name question with a path, or cancels.
class TFilePrompts : public TShellPrompts
{
public:
    TFilePrompts() { InstallPrompts(this); }
    ~TFilePrompts() override { InstallPrompts(nullptr); }
    bool Ask(QWidget*, const QString&, TKind) override { return true; }
    void Tell(QWidget*, const QString&, TKind) override {}
    bool AskText(QWidget*, const QString&, const QString&, QString&) override { return false; }
    bool AskFolder(QWidget*, const QString&, QString&) override { return false; }
    bool AskFileName(QWidget*, TFileMode Mode, const QString&, const QString&, const QString&, QString& Name) override
    {
        ++asked;
        proposed = Name;
        modes.push_back(Mode);
        if (answer.isEmpty())
            return false;
        Name = answer;
        return true;
    }
    QString answer, proposed;
    int asked = 0;
    std::vector<TFileMode> modes;
};

TEST(BathyPane, SaveAndLoadLines)
{
    TBathyPaneRig r;
    TFilePrompts prompts;
    TConBathy& b = r.p().BatClient();
    EXPECT_EQ(r.view.Info, " New Profile - Unsaved");
    EXPECT_EQ(r.view.InfoKind, TBathyPaneView::ikUnsaved);

    // An empty profile: no question, no change.
    int changes = r.view.InfoChanges;
    r.p().SaveProfile();
    EXPECT_EQ(prompts.asked, 0);
    EXPECT_EQ(r.view.InfoChanges, changes);

    ASSERT_TRUE(r.loadRows({{100, 1.02, 0, 100, 10, 35, 1480, 0, 0}, {160, 1.03, 0, 160, 11, 35, 1490, 0, 0}}));
    // A cancelled save changes nothing; the name proposed comes from the clock, in English.
    changes = r.view.InfoChanges;
    r.p().SaveProfile();
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(prompts.proposed, "Fri_1_Mar_10_00");
    EXPECT_EQ(prompts.modes.back(), TShellPrompts::fmSave);
    EXPECT_EQ(r.view.InfoChanges, changes);
    EXPECT_TRUE(b.ProfileFileName.isEmpty());

    // A write error: an error line, no file named.
    prompts.answer = r.dir.filePath(QStringLiteral("missing/dive.BP3"));
    r.p().SaveProfile();
    EXPECT_EQ(r.view.InfoKind, TBathyPaneView::ikError);
    EXPECT_FALSE(r.view.Info.contains(QStringLiteral("Profile Saved")));

    // Written: the line names the file and the end depth.
    const QString path = r.dir.filePath(QStringLiteral("dive.BP3"));
    prompts.answer = path;
    r.p().SaveProfile();
    ASSERT_TRUE(QFileInfo::exists(path));
    const double d = std::nearbyint(r.p().Profile().Value(TBathyProfile::pcDepth, 160));
    const QString saved = QStringLiteral(" Profile Saved = \"%1\"  (End Depth = %2m)").arg(path).arg(d, 0, 'f', 0);
    EXPECT_EQ(r.view.Info, saved);
    EXPECT_EQ(r.view.InfoHint, saved.mid(saved.indexOf(QLatin1Char('"'))));
    EXPECT_EQ(r.view.InfoKind, TBathyPaneView::ikNormal);
    EXPECT_EQ(b.ProfileFileName, path);

    // Start New, then Load: the profile and the line come back.
    r.p().StartNew();
    EXPECT_EQ(r.p().Profile().Top(), 0);
    EXPECT_EQ(r.view.ProfilePoints.size(), 1);
    r.p().LoadProfile();
    EXPECT_EQ(prompts.modes.back(), TShellPrompts::fmOpen);
    EXPECT_EQ(prompts.proposed, QFileInfo(path).absolutePath());
    EXPECT_EQ(r.p().Profile().Top(), 160);
    EXPECT_EQ(r.view.Info, QString(saved).replace(QStringLiteral("Saved"), QStringLiteral("Loaded")));
    EXPECT_EQ(r.view.ProfilePoints.size(), 4);   // (0, 0), row 0 and the two rows with a pressure

    // A damaged file: an error line, the profile kept.
    const QString bad = r.dir.filePath(QStringLiteral("bad.BP3"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(" BP3 1\r\n 1 x 0 0 0 0 0 0 0\r\n");
    f.close();
    prompts.answer = bad;
    r.p().LoadProfile();
    EXPECT_EQ(r.view.InfoKind, TBathyPaneView::ikError);
    EXPECT_EQ(r.p().Profile().Top(), 160);
}

// The profile chart under a day of the simulated head's dives (1 m to 60 m and back every two
// minutes, four records a second) in water that warms by a degree over the day, so that no
// record repeats an earlier value: one point a row, each with its row's newest value.
TEST(BathyLiveChart, ADayOfDivesKeepsOnePointARowWithItsNewestValue)
{
    TBathyPaneRig r;
    ASSERT_TRUE(r.loadRows(BathyPaneFixture::NoCtProfileRows()));
    const int top = r.p().Profile().Top();
    ASSERT_EQ(top, 120);
    const TSimBathyDive dive = TSimBathyDive::Default();
    // The water of one dive, record by record: the dives repeat it.
    std::vector<TSimBathyWater> water;
    for (double s = 0; s < dive.Duration(); s += dive.SamplePeriod)
        water.push_back(SimBathyWaterAt(dive, s));
    const double t0 = 1.7e12;
    qint64 record = 0;
    TBathyReading last;

    // Dives for Span seconds with column Show on the chart; true when the chart is then
    // (0, 0) and one point a row: the newest value of every row the dives reached, the
    // profile's value of the others.
    const auto diveFor = [&](int Show, double Span) {
        r.p().ShowColumn(Show);
        std::map<int, double> expected;
        for (qsizetype i = 1; i < r.view.ProfilePoints.size(); ++i)
            expected[int(r.view.ProfilePoints[i].x())] = r.view.ProfilePoints[i].y();
        qsizetype most = 0;
        const int changesBefore = r.view.ProfileChanges;
        int records = 0;
        for (const qint64 end = record + qint64(Span / dive.SamplePeriod); record < end; ++record, ++records) {
            const double seconds = double(record) * dive.SamplePeriod;
            TSimBathyWater w = water[size_t(record) % water.size()];
            w.Temperature += seconds / 86400;
            last = BathyPaneFixture::DiveReading(w, t0 + seconds * 1000);
            r.p().BathyData(last);
            const int row = std::clamp(int(std::nearbyint(w.AbsolutePsi)), 0, top);
            const double value[] = {0, w.Temperature, w.Salinity, w.SoundSpeed, w.Density};
            expected[row] = value[Show];
            most = std::max(most, r.view.ProfilePoints.size());
        }
        EXPECT_LE(most, 1 + top + 1) << "(0, 0) and a point a row at most";
        EXPECT_LE(r.view.ProfileChanges - changesBefore, records) << "one change a record at most";
        QVector<QPointF> want{QPointF(0, 0)};
        for (const auto& [row, v] : expected)
            want.append(QPointF(row, v));
        EXPECT_EQ(r.view.ProfilePoints, want);
        EXPECT_EQ(r.p().ProfilePoints(), want);
        return r.view.ProfilePoints == want;
    };

    // The temperature column starts empty: the first dive puts its rows in, the rest replace them.
    ASSERT_TRUE(diveFor(psTemp, 24 * 3600.0));
    EXPECT_GE(r.p().ProfilePointCount(), 80) << "the rows from 1 m to 60 m";
    // A record the chart already shows changes nothing.
    const int changes = r.view.ProfileChanges;
    r.p().BathyData(last);
    EXPECT_EQ(r.view.ProfileChanges, changes);

    // The other live columns: salinity starts empty too, sound velocity and density replace the
    // profile's values.
    for (const int show : {psSal, psLocVOS, psLocDens}) {
        SCOPED_TRACE(show);
        EXPECT_TRUE(diveFor(show, 2 * dive.Duration()));
    }
}

} // namespace BathyPaneTest
