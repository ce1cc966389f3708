// The positioning pane's job: set-up of the calculation from the job, the datum, heading and
// attitude with their freshness, and the position texts.

#include "core/registry_ctrl.h"
#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/nav_freshness.h"
#include "positioning/quor_nav/nav_texts.h"
#include "quor_nav_rig.h"
#include "sensors/con_globals.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <vector>

using namespace QuorNavRig;
using namespace QuorNavTexts;
using QuorNavPane::TText;

namespace {

// A fixed platform at 53° 30.5' N, 2° 15' W with a job VOS of Vos, made the current job.
TNavJobRec fixedDatumJob(double Vos = 1500)
{
    TNavJobRec j;
    // The record is cleared first, so that only the fields set below differ from a cleared job.
    ClearNavJob(j);
    j.GPS.Ellipsoid = 9;
    j.Platform.PlatformType = 0;
    j.Platform.Datum.Geog = {53.508333333, -2.25, 4.0};
    // NorthSelect 2 is the value that later shows as "Ship Mag N".
    j.Platform.NorthSelect = 2;
    j.AcoNav.AcoUseVOS = Vos;
    j.AcoNav.XdcrOffset.Pos.Grid.Easting = 0.5;
    j.AcoNav.XdcrOffset.Pos.Grid.Northing = -1.0;
    return j;
}

// The job is saved under NavV4\NavJobs\Name, and "CurrentPath" and "CurrentJob" both point at it,
// which is where the pane looks up its current job.
void makeCurrent(PaneRig& Rig, const TNavJobRec& Job, const QString& Name)
{
    TRegistryCtrl& reg = Rig.console.reg;
    ASSERT_TRUE(SaveNavJob(Job, &reg, QStringLiteral("NavV4\\NavJobs\\") + Name));
    reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), QStringLiteral("/srv/jobs/") + Name);
    reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), Name);
}

} // namespace

TEST(PositioningJob, CorrectHeadingByNorthReference)
{
    struct Case
    {
        double H;
        THeadingCorrection C;
        double Want;
    };
    // The heading is shifted by the numbers in each case. For instance, 359 + 2 = 361 wraps to 1;
    // 100 - 5 = 95 with select 2 but 100 + 5 = 105 with select 3; and 350 + 7 + 5 = 362 wraps to
    // 2. With the fourth field false, 1 - 3 = -2 wraps to 358, and -10 wraps to 350.
    const std::vector<Case> cases = {
        {359, {1, 2, 0, true, 0}, 1},      // grid, wrapped once
        {1, {0, 0, 0, false, 3}, 358},     // compass yaw without an attitude sensor
        {1, {0, 0, 0, true, 3}, 1},        // the sensor's own yaw
        {100, {2, 0, 5, true, 0}, 95},
        {100, {3, 0, 5, true, 0}, 105},
        {350, {4, 7, 5, true, 0}, 2},
        {100, {5, 7, 5, true, 0}, 100},    // magnetic north shown, nothing corrected
        {-10, {0, 0, 0, true, 0}, 350},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CorrectHeading(c.H, c.C), c.Want, 1e-9) << c.H << " select " << c.C.NorthSelect;
    EXPECT_EQ(NorthReference(1), QStringLiteral("Ship Grid N"));
    EXPECT_EQ(NorthReference(5), QStringLiteral("Ship Mag N"));
    EXPECT_EQ(NorthReference(3), QStringLiteral("Ship True N"));
    // Select 6 has no north reference at all.
    EXPECT_FALSE(NorthReference(6).has_value());
}

TEST(PositioningJob, BowAndShipOutlineInTenths)
{
    // Results are in tenths of a metre, so 4 m by 2 m at 120 degrees gives a bow of 6.
    EXPECT_EQ(BowLength(4, 2, 120), 6);
    // Angles of 165 and 170 give the same bow, as do angles of 10 and 20 on a 40 m vessel, so the
    // angle is held within limits.
    EXPECT_EQ(BowLength(4, 2, 165), BowLength(4, 2, 170));
    EXPECT_EQ(BowLength(40, 2, 10), BowLength(40, 2, 20));
    EXPECT_EQ(BowLength(40, 2, 20), 57);   // 1 x tan 80°
    // The bow is capped at the vessel's length: 3 m becomes 30 tenths.
    EXPECT_EQ(BowLength(3, 2, 20), 30);    // no longer than the vessel
    const TShipOutline o = ShipOutline(7.0, 3.0, 90, 1.26, -0.5);
    // A 7 m by 3 m outline becomes 70 by 30 in tenths.
    EXPECT_EQ(o.Length, 70);
    EXPECT_EQ(o.Width, 30);
    EXPECT_EQ(o.Bow, 15);
    EXPECT_EQ(o.CentreX, -13);
    EXPECT_EQ(o.CentreY, -5);
}

TEST(PositioningJob, PositionTexts)
{
    TNAVCoord c;
    c.Geog = {53.508333333, -2.2575, 12.345};
    c.Grid.Grid = {512345.678, 5929876.5, -3.25, 'U', 30};
    // Grid rows print 2 decimals. With select 2, the heading names the UTM zone and band from the
    // grid record.
    const TPosRows grid = ShipPositionRows(c, true, 2, true, 9);
    EXPECT_EQ(grid.Heading, QStringLiteral("UTM zone 30U"));
    EXPECT_EQ(grid.Values[0], QStringLiteral("512345.68"));
    EXPECT_EQ(grid.Values[2], QStringLiteral("   -3.25"));
    EXPECT_EQ(grid.Units[1], QStringLiteral("N"));
    EXPECT_EQ(ShipPositionRows(c, true, 3, true, 9).Heading, QStringLiteral("OSGB_Airy"));
    EXPECT_EQ(ShipPositionRows(c, true, 4, true, 9).Heading, QStringLiteral("OSGB_WGS84"));
    // Select 1 gives no heading for grid rows, while selects 3 and 4 name the OSGB variants.
    EXPECT_EQ(ShipPositionRows(c, true, 1, true, 9).Heading, QString());
    // World rows print 3 decimals where ship rows print 2.
    EXPECT_EQ(WorldPosRows(c, true, 2, true, 9).Values[0], QStringLiteral("512345.678"));

    const TPosRows dms = ShipPositionRows(c, false, 1, true, 0);
    EXPECT_EQ(dms.Heading, QStringLiteral("Airy"));
    // The latitude 0.508333333 degrees is 30.5 minutes, which prints as 30' 30.00". The longitude
    // -2.2575 is 2 degrees 15.45 minutes, which prints as 15' 27.00" W.
    EXPECT_EQ(dms.Values[0], QString::fromUtf8("53° 30' 30.00\""));
    EXPECT_EQ(dms.Values[1], QString::fromUtf8("    2° 15' 27.00\""));
    EXPECT_EQ(dms.Units[0], QStringLiteral("N"));
    EXPECT_EQ(dms.Units[1], QStringLiteral("W"));
    EXPECT_EQ(dms.Values[2], QStringLiteral("   12.35"));
    // Ellipsoid 0 heads the rows "Airy", and ellipsoid 99 heads them "WGS-84". Degrees-and-minutes
    // rows print 4 decimals of a minute.
    const TPosRows dm = ShipPositionRows(c, false, 1, false, 99);
    EXPECT_EQ(dm.Heading, QStringLiteral("WGS-84"));
    EXPECT_EQ(dm.Values[0], QString::fromUtf8("53° 30.5000'"));
    EXPECT_EQ(dm.Values[1], QString::fromUtf8("  2° 15.4500'"));

    // -0.5 becomes 0° 30' S, and 179.25 becomes 179° 15' E.
    EXPECT_EQ(QuorNavTexts::FormatLatLon({-0.5, 179.25, 0}, true), QString::fromUtf8(" 0° 30' 0.00\" S  179° 15' 0.00\" E"));
    EXPECT_EQ(QuorNavTexts::FormatLatLon({-0.5, 179.25, 0}, false), QString::fromUtf8(" 0° 30.0000' S  179° 15.0000' E"));
    // What rounds to 60 minutes or seconds is carried up to the degrees.
    EXPECT_EQ(QuorNavTexts::FormatLatLon({53 + 59.99996 / 60, -(2 + 59.9999 / 60), 0}, false),
              QString::fromUtf8("54° 0.0000' N    2° 59.9999' W"));
    // 53° 59' 59.9994" rounds to 60.00", which carries up to 54° 0' 0.00" S. 179° 59' 59.996"
    // carries up to 180°.
    EXPECT_EQ(QuorNavTexts::FormatLatLon({-(53 + 59.99999 / 60), 179 + (59 + 59.996 / 60) / 60, 0}, true),
              QString::fromUtf8("54°  0' 0.00\" S  180°  0' 0.00\" E"));
    // Both cursor values print with 3 decimals.
    EXPECT_EQ(FormatGridCursor(1.5, 2), QStringLiteral("1.500E 2.000N"));
}

TEST(PositioningJob, TrackedPositionHeadingsFollowTheBox)
{
    TTrackedPosIn in;
    in.Compass = 2;
    in.BoxEnabled = true;
    // Without world selected, or without a valid heading, the heading reads "Transducer Relative"
    // or "Datum Relative". Once the heading is valid it reads "Datum OffSet", and with GPS it
    // takes the ship position's heading.
    EXPECT_EQ(TrackedPosType(in).Heading, QStringLiteral("Transducer Relative"));
    EXPECT_FALSE(TrackedPosType(in).WorldPosition);
    in.WorldSelected = true;
    EXPECT_EQ(TrackedPosType(in).Heading, QStringLiteral("Datum Relative"));
    EXPECT_TRUE(TrackedPosType(in).WorldPosition);
    in.HeadingValid = true;
    EXPECT_EQ(TrackedPosType(in).Heading, QStringLiteral("Datum OffSet"));
    EXPECT_EQ(TrackedPosType(in).UnitX, QStringLiteral("E"));
    in.GPSValid = true;
    in.ShipPosHeading = QStringLiteral("UTM zone 30U");
    EXPECT_EQ(TrackedPosType(in).Heading, QStringLiteral("UTM zone 30U"));
    // No compass worth the name and no attitude sensor: relative positions only.
    in.Compass = 1;
    EXPECT_FALSE(TrackedPosType(in).WorldPosition);
    in.AcoAttSensor = true;
    in.BoxEnabled = false;
    // With compass 1 and the box disabled, an attitude sensor still gives no world position.
    EXPECT_FALSE(TrackedPosType(in).WorldPosition);
}

TEST(PositioningJob, FixedDatumJobSetsUpCalculationDisplayAndVOS)
{
    PaneRig rig;
    TNavJobRec job = fixedDatumJob();
    // The ellipsoid and the compass roll are overridden here to show that the calculation takes
    // them from the job.
    job.GPS.Ellipsoid = 3;
    job.Platform.CompassOffset.Pos.Roll = 1.5;
    makeCurrent(rig, job, QStringLiteral("Harbour"));
    rig.start();
    TQuorNavPane& p = *rig.pane;

    EXPECT_TRUE(p.Job().Valid);
    EXPECT_EQ(p.Job().JobKey, QStringLiteral("NavV4\\NavJobs\\Harbour"));
    EXPECT_EQ(p.Text(QuorNavPane::txChartCaption), QStringLiteral("Chart Display -  Job : Harbour"));
    EXPECT_EQ(p.Calc().Ellipsoid, 3);
    EXPECT_EQ(p.Calc().CompassCorrection.Roll, 1.5);
    EXPECT_EQ(p.Calc().TransducerOffset.Grid.Easting, 0.5);
    EXPECT_NEAR(p.Calc().AntennaCoord.Geog.Lat, 53.508333333, 1e-9);
    EXPECT_EQ(p.Cell(QuorNavPane::grShipPos, 1, 0), QStringLiteral("Fixed Datum"));
    EXPECT_EQ(p.Cell(QuorNavPane::grShipPos, 2, 1), QStringLiteral("N"));
    EXPECT_EQ(p.Text(QuorNavPane::txShipPosCaption), QStringLiteral("Datum Position"));
    // The job's NorthSelect of 2 shows as "Ship Mag N".
    EXPECT_EQ(p.Text(QuorNavPane::txNorthRef), QStringLiteral("Ship Mag N"));
    EXPECT_TRUE(rig.plot.ReferencePos.Valid);
    EXPECT_NEAR(rig.plot.ReferencePos.Position.Lat, 53.5083, 1e-3);
    EXPECT_TRUE(p.ControlEnabled(QuorNavPane::ctTrackedPosType));
    // With platform type 0, the datum is fixed rather than the ship.
    EXPECT_FALSE(p.ShipIsDatum());
    // The job's VOS in range: the edit shows it, "Job m/s" checked, the node uses it.
    EXPECT_TRUE(p.JobVOS());
    EXPECT_EQ(rig.view.VOS, 1500);
    EXPECT_TRUE(rig.view.JobVOS);
    EXPECT_EQ(p.VOS(), 1500);
    // The caption follows "Job m/s".
    EXPECT_EQ(p.Text(QuorNavPane::txVOSCaption), QStringLiteral("Job Velocity of Sound"));
}

TEST(PositioningJob, JobVOSOutsideRangeLeavesTheSystemVOS)
{
    PaneRig rig;
    rig.console.globals.SetVOS(1490);
    // A job VOS of 1300 is outside the range the pane accepts, so the system's 1490 stays in use.
    makeCurrent(rig, fixedDatumJob(1300), QStringLiteral("Shallow"));
    rig.start();
    TQuorNavPane& p = *rig.pane;
    EXPECT_FALSE(p.JobVOS());
    EXPECT_EQ(p.VOS(), 1490);
    // Ticking "Job m/s" anyway still shows the system value and enables the edit.
    p.SetJobVOS(true);
    EXPECT_EQ(rig.view.VOS, 1490);
    EXPECT_TRUE(p.ControlEnabled(QuorNavPane::ctVOSEdit));
    // An edit with "Job m/s" becomes the job's VOS.
    p.VOSEdited(1510);
    TNavJobRec stored;
    // Reloading from the registry shows that the edit was written into the stored job.
    ASSERT_TRUE(LoadNavJob(stored, &rig.console.reg, p.Job().JobKey));
    EXPECT_EQ(stored.AcoNav.AcoUseVOS, 1510);
    // The console's VOS moves the edit only without "Job m/s".
    rig.console.globals.SetVOS(1480);
    EXPECT_EQ(p.VOS(), 1510);
    p.SetJobVOS(false);
    EXPECT_EQ(p.Text(QuorNavPane::txVOSCaption), QStringLiteral("System Velocity of Sound"));
    // Turning "Job m/s" off switches to the console's current 1480, and later console changes
    // reach the edit directly.
    EXPECT_EQ(p.VOS(), 1480);
    rig.console.globals.SetVOS(1470);
    EXPECT_EQ(rig.view.VOS, 1470);
}

TEST(PositioningJob, JobThatDoesNotLoadLeavesCalculationAlone)
{
    PaneRig rig;
    TNavJobRec job = fixedDatumJob();
    job.GPS.Ellipsoid = 4;
    makeCurrent(rig, job, QStringLiteral("Harbour"));
    rig.start();
    TQuorNavPane& p = *rig.pane;
    ASSERT_EQ(p.Calc().Ellipsoid, 4);
    rig.console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), QStringLiteral("Gone"));
    p.LoadJob();
    EXPECT_FALSE(p.Job().Valid);
    EXPECT_EQ(p.Text(QuorNavPane::txChartCaption), QString());
    // A job that fails to load clears the caption but leaves the calculation as the last good job
    // set it.
    EXPECT_EQ(p.Calc().Ellipsoid, 4);
    rig.console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), QString());
    // With an empty path, the job's name is empty too.
    p.LoadJob();
    EXPECT_TRUE(p.Job().JobName.isEmpty());
}

TEST(PositioningJob, GPSDatumFollowsTheFix)
{
    PaneRig rig;
    TNavJobRec job = fixedDatumJob();
    // With platform type 1 and a GPS, the ship becomes the datum, so the reference position waits
    // for a fix.
    job.Platform.PlatformType = 1;
    job.Platform.HaveGPS = true;
    job.Platform.Ship.VesselLength = 4;
    job.Platform.Ship.VesselBeam = 2;
    job.Platform.Ship.VesselBowAngle = 120;
    makeCurrent(rig, job, QStringLiteral("Vessel"));
    rig.start();
    TQuorNavPane& p = *rig.pane;
    EXPECT_TRUE(p.ShipIsDatum());
    // The plot gets the outline in tenths: BowLength(4, 2, 120) = 6 and a length of 40.
    EXPECT_EQ(rig.plot.ShipBow(), 6u);
    EXPECT_EQ(rig.plot.ShipLength(), 40u);
    EXPECT_EQ(p.Text(QuorNavPane::txShipPosCaption), QStringLiteral("Ships Position"));
    EXPECT_FALSE(rig.plot.ReferencePos.Valid);

    TGPSRec fix;
    fix.Latitude = 50.25;
    fix.Longitude = -4.5;
    // Both flag bits mark the latitude and longitude as present, so the fix is valid.
    fix.Flags = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit;
    rig.console.globals.ApplyGPSRecord(QStringLiteral("$GPGLL"), fix);
    ASSERT_TRUE(rig.console.globals.GPSPositionItem().Valid);
    EXPECT_TRUE(rig.plot.ReferencePos.Valid);
    EXPECT_NEAR(p.Calc().AntennaCoord.Geog.Lat, 50.25, 1e-9);
    EXPECT_NE(p.Cell(QuorNavPane::grShipPos, 1, 0), QStringLiteral("No GPS"));
}

TEST(PositioningJob, ExpiryPublishesOnceCorrectedAndDoesNotRenewAttitude)
{
    PaneRig rig;
    TNavJobRec job = fixedDatumJob();
    job.Platform.CompassOffset.Pos.Roll = 1;
    job.Platform.CompassOffset.Pos.Pitch = 2;
    job.AcoNav.AcoAttSensor = 1;
    makeCurrent(rig, job, QStringLiteral("Harbour"));
    rig.start();
    TQuorNavPane& p = *rig.pane;

    QObject other;
    int othersNotified = 0;
    rig.console.globals.ShipCompassNotify.Add(&other, [&](QObject*) { ++othersNotified; });

    TCompassRec c;
    c.Heading = 10;
    c.Roll = 5;
    c.Pitch = 6;
    c.Flags = TCompassRec::HeadingBit | TCompassRec::RollBit | TCompassRec::PitchBit;
    rig.console.globals.SetShipCompass(c);
    // The compass offsets are added once: roll 5 + 1 = 6 and pitch 6 + 2 = 8.
    EXPECT_EQ(p.Node().Attitude().Roll, 6);
    EXPECT_EQ(p.Node().Attitude().Pitch, 8);
    EXPECT_TRUE(p.PartShown(QuorNavPane::ptCompass));
    EXPECT_TRUE(p.PartShown(QuorNavPane::ptAttitude));
    EXPECT_EQ(rig.view.Compass, 10);
    // Both freshness counters start at 5 ticks.
    EXPECT_EQ(p.Freshness().HeadingFresh, 5);
    EXPECT_EQ(p.Freshness().AttitudeFresh, 5);

    // After four ticks the heading is still shown, and the fifth tick expires it.
    for (int i = 0; i < 4; ++i)
        rig.console.timers.Tick();
    EXPECT_TRUE(p.PartShown(QuorNavPane::ptCompass));
    othersNotified = 0;
    rig.console.timers.Tick();

    // Both expire on this tick: each publication reaches the others, not the pane's own handler.
    EXPECT_EQ(othersNotified, 2);
    EXPECT_FALSE(p.PartShown(QuorNavPane::ptCompass));
    EXPECT_FALSE(p.PartShown(QuorNavPane::ptAttitude));
    EXPECT_FALSE(p.PartShown(QuorNavPane::ptSBL1));
    EXPECT_EQ(p.Freshness().AttitudeFresh, 0);
    EXPECT_EQ(rig.console.globals.ShipCompass().Flags, 0);
    // The calculation's compass is cleared along with the console's flags.
    EXPECT_EQ(p.Calc().ShipCompass.Roll, 0);
    // The node kept the once-corrected attitude: nothing was corrected a second time.
    EXPECT_EQ(p.Node().Attitude().Roll, 6);
    EXPECT_EQ(p.Node().Attitude().Pitch, 8);
    rig.console.globals.ShipCompassNotify.Remove(&other);
}

TEST(PositioningJob, FreshnessGuardHoldsOnlyWhilePublishing)
{
    TNavFreshness f;
    // Only the heading is marked as seen here.
    f.HeadingSeen();
    TCompassRec r;
    r.Flags = TCompassRec::HeadingBit | TCompassRec::RollBit | TCompassRec::PitchBit;
    r.Heading = 33;
    r.Roll = 3;
    std::vector<bool> seen;
    for (int i = 0; i < 5; ++i)
        f.Tick(r, [&](const TCompassRec& R) {
            seen.push_back(f.Publishing());
            EXPECT_EQ(R.Flags, TCompassRec::RollBit | TCompassRec::PitchBit);
        });
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(f.Publishing());
    // The expired heading is zeroed, but the roll, which was never marked seen, keeps 3.
    EXPECT_EQ(r.Heading, 0);
    EXPECT_EQ(r.Roll, 3);   // the attitude was never seen: it does not expire
}

TEST(PositioningJob, ReplayingPaneDoesNotAgeHeading)
{
    // This rig's pane replays.
    PaneRig rig(true, true);
    rig.start();
    TCompassRec c;
    c.Heading = 10;
    c.Flags = TCompassRec::HeadingBit;
    rig.console.globals.SetShipCompass(c);
    // Six ticks would outlast the 5-tick freshness of a live pane.
    for (int i = 0; i < 6; ++i)
        rig.pane->FreshnessTick();
    EXPECT_TRUE(rig.pane->PartShown(QuorNavPane::ptCompass));
}

TEST(PositioningJob, WorldPositionsNeedAHeadingSource)
{
    PaneRig rig;
    TNavJobRec job = fixedDatumJob();
    makeCurrent(rig, job, QStringLiteral("Harbour"));
    rig.start();
    TQuorNavPane& p = *rig.pane;
    p.AfterFirstPaint();
    ASSERT_TRUE(p.ControlEnabled(QuorNavPane::ctTrackedPosType));
    // The fixed-datum job has no attitude sensor, so picking type 1 falls back to 0 and the rows
    // stay transducer-relative.
    p.SetTrackedPosType(1);
    EXPECT_EQ(p.TrackedPosIndex(), 0);
    EXPECT_FALSE(p.WorldPosition());
    EXPECT_EQ(p.Cell(QuorNavPane::grPosQuorNav, 1, 0), QStringLiteral("Transducer Relative"));

    // Once the job has an attitude sensor and is reloaded, type 1 holds and the rows become
    // datum-relative.
    job.AcoNav.AcoAttSensor = 1;
    makeCurrent(rig, job, QStringLiteral("Harbour"));
    p.LoadJob();
    p.SetTrackedPosType(1);
    EXPECT_EQ(p.TrackedPosIndex(), 1);
    EXPECT_TRUE(p.WorldPosition());
    EXPECT_EQ(p.Cell(QuorNavPane::grPosQuorNav, 1, 0), QStringLiteral("Datum Relative"));
}

// --- the chart strip: chooser, scroll bars, zoom slider and caption ------------------------------

namespace {

const QString ChartedJob = QStringLiteral("Charted");

// The fixed-datum job with two charts, "Harbour" its current one, on a 100 x 80 chart control
// that reports its scale to the pane as the window's chart does.
struct ChartedRig : PaneRig
{
    // The temporary folder holds the job's chart files for the rig's lifetime.
    QTemporaryDir folder;

    explicit ChartedRig(bool ShowGrid = true)
    {
        makeCurrent(*this, fixedDatumJob(), ChartedJob);
        // Each chart is listed with a name and numbers. The last four give each chart's grid
        // extent: Bay spans 500000 to 500400 east and 5930000 to 5930300 north, and Harbour spans
        // 500600 to 500800 and 5930400 to 5930520.
        EXPECT_TRUE(writeJobCharts(console.reg, QStringLiteral("NavV4\\NavJobs\\") + ChartedJob, folder.path(),
                                   {{QStringLiteral("Bay"), 200, 150, 400, 300, 500000, 5930000},
                                    {QStringLiteral("Harbour"), 100, 60, 200, 120, 500600, 5930400}},
                                   QStringLiteral("Harbour"), ShowGrid));
        chart.SetClientSize(100, 80);
        make();
        // Scale changes on the chart reach the pane, and an index of -1 marks a scale that is not
        // in the table.
        chart.OnScrScale = [this](float, double Scale, int Index) { pane->ChartScrScale(Scale, Index); };
    }
    // This is the registry key where the job's chart settings such as MapScaleIdx are stored.
    QString chartsKey() const
    {
        return PaneConsoleFixture::PaneConsoleVelkorPath + QStringLiteral("\\NavV4\\NavJobs\\") + ChartedJob +
               QStringLiteral("\\Charts");
    }
    QString caption() const
    {
        return QStringLiteral("Chart : \"%1\" Scale  1:%2").arg(chart.CurrentChartName, pane->MapScaleText());
    }
};

} // namespace

TEST(PositioningJob, ChartSetUpListsTheJobsChartsAndShowsTheCurrentOne)
{
    ChartedRig rig;
    rig.start();
    const TQuorNavPane& p = *rig.pane;
    ASSERT_TRUE(p.Job().Valid);
    const TRecordingQuorNavView& v = rig.view;
    ASSERT_EQ(v.ChartNames.size(), 2);
    EXPECT_TRUE(v.ChartNames.contains(QStringLiteral("Bay")));
    EXPECT_EQ(v.ChartIndex, v.ChartNames.indexOf(QStringLiteral("Harbour")));
    ASSERT_TRUE(rig.chart.Loaded) << rig.chart.Status().toStdString();
    EXPECT_EQ(rig.chart.CurrentChartName, QStringLiteral("Harbour"));
    EXPECT_EQ(p.JobCharts().Charts.size(), 2u);

    // Both bars span the chart and stand at its centre as loaded (the ship's trail may centre
    // the chart elsewhere afterwards).
    EXPECT_EQ(v.East.Min, 500600);
    // The bars span Harbour's extent, and each stands at its midpoint: 500700 east and 5930460
    // north.
    EXPECT_EQ(v.East.Max, 500800);
    EXPECT_NEAR(v.East.Position, 500700, 2);
    EXPECT_EQ(v.North.Min, 5930400);
    EXPECT_EQ(v.North.Max, 5930520);
    EXPECT_NEAR(v.North.Position, 5930460, 2);

    // "Grid" and "Chart" from the chart; the window's copy of the list follows.
    EXPECT_TRUE(v.ShowGrid);
    EXPECT_TRUE(v.ShowChart);
    EXPECT_TRUE(p.JobCharts().ShowGrid);
    // The chart's own scale reached box, slider and caption.
    ASSERT_GE(rig.chart.ScaleIndex, 0);
    // The scale box and the slider both take the index the chart chose for itself.
    EXPECT_EQ(v.ScaleIndex, rig.chart.ScaleIndex);
    EXPECT_EQ(v.Zoom, rig.chart.ScaleIndex);
    EXPECT_EQ(p.Text(TText::txChartCaption), rig.caption());
}

TEST(PositioningJob, ChoosingAChartLoadsItWhileTheBarsAndSliderStayQuiet)
{
    ChartedRig rig(false);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    TRecordingQuorNavView& v = rig.view;
    // The widgets answer each move the pane makes; a pane that heeded them would move the chart
    // to a corner and write a scale of its own.
    v.BarsMoved = [&](const QuorNavPane::TChartBar& E, const QuorNavPane::TChartBar& N) {
        // Each bar move would re-centre the chart at the bars' minimum corner, so this fails if
        // the pane reacts to its own updates.
        p.ChartCentreChange(E.Min, N.Min);
    };
    // A slider move would pick another table scale, which would write MapScaleIdx.
    v.ZoomMoved = [&](int Position) { p.SetMapScaleIdx(Position == 0 ? 1 : 0); };
    const int bay = v.ChartNames.indexOf(QStringLiteral("Bay"));
    ASSERT_GE(bay, 0);
    p.ChartsChange(bay);
    ASSERT_TRUE(rig.chart.Loaded);
    EXPECT_EQ(rig.chart.CurrentChartName, QStringLiteral("Bay"));
    EXPECT_EQ(p.ChartIndex(), bay);
    const QPoint centre = rig.chart.GetCentre();
    // Bay's centre is the middle of its extent, (500000 + 500400) / 2 = 500200 east and (5930000 +
    // 5930300) / 2 = 5930150 north.
    EXPECT_NEAR(centre.x(), 500200, 2);
    EXPECT_NEAR(centre.y(), 5930150, 2);
    EXPECT_EQ(v.East.Min, 500000);
    EXPECT_EQ(v.East.Max, 500400);
    EXPECT_EQ(v.North.Max, 5930300);
    EXPECT_EQ(v.ScaleIndex, rig.chart.ScaleIndex);
    // The default -7 comes back, which shows that MapScaleIdx was never written.
    EXPECT_EQ(rig.console.reg.ReadInteger(rig.chartsKey(), QStringLiteral("MapScaleIdx"), -7), -7);
    // The rig was made with ShowGrid false, so "Grid" stays unticked.
    EXPECT_FALSE(v.ShowGrid);
    EXPECT_EQ(p.Text(TText::txChartCaption), rig.caption());

    // Nothing without a chart to choose.
    p.ChartsChange(-1);
    // Index -1 and an index one past the list are ignored, so Bay stays loaded.
    p.ChartsChange(int(v.ChartNames.size()));
    EXPECT_EQ(rig.chart.CurrentChartName, QStringLiteral("Bay"));
}

TEST(PositioningJob, ScrollBarsCentreTheChartWithTheNorthBarInverted)
{
    ChartedRig rig;
    rig.start();
    const TRecordingQuorNavView& v = rig.view;
    ASSERT_TRUE(rig.chart.Loaded);
    // East 500600 + 50 gives 500650. The north bar counts down from the top, so 30 above its
    // minimum gives 5930520 - 30 = 5930490.
    rig.pane->ChartCentreChange(v.East.Min + 50, v.North.Min + 30);
    const QPoint centre = rig.chart.GetCentre();
    EXPECT_NEAR(centre.x(), 500650, 2);
    EXPECT_NEAR(centre.y(), 5930520 - 30, 2);   // near the top: north bar near its minimum
}

TEST(PositioningJob, ZoomSliderSetsATableScaleAndAFreeScaleShowsAsANumber)
{
    ChartedRig rig;
    rig.start();
    TQuorNavPane& p = *rig.pane;
    const TRecordingQuorNavView& v = rig.view;
    // Table index 5 gives a scale of 1000. The box, the slider and the stored MapScaleIdx all take
    // 5.
    p.SetMapScaleIdx(5);
    EXPECT_DOUBLE_EQ(rig.chart.GetScale(), 1000);
    EXPECT_EQ(v.ScaleIndex, 5);
    EXPECT_EQ(v.Zoom, 5);
    EXPECT_EQ(rig.console.reg.ReadInteger(rig.chartsKey(), QStringLiteral("MapScaleIdx"), -1), 5);
    EXPECT_EQ(p.Text(TText::txChartCaption), QStringLiteral("Chart : \"Harbour\" Scale  1:1000"));

    // A free scale of 1234.4 sets the box to index -1 and shows the scale rounded to "1234" in the
    // box and the caption.
    p.ChartScrScale(1234.4, -1);
    EXPECT_EQ(v.ScaleIndex, -1);
    EXPECT_EQ(v.ScaleText, QStringLiteral("1234"));
    EXPECT_EQ(v.Zoom, 5);   // the slider stays
    EXPECT_EQ(p.Text(TText::txChartCaption), QStringLiteral("Chart : \"Harbour\" Scale  1:1234"));
}
