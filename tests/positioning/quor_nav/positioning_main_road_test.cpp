// The positioning road to the screen: the simulated hub behind the card group answering two
// transponders, the pane's form under a plain main window with a fixed-datum job and its chart,
// the fixes on the status line, the read-outs, the PPI's markers and the chart's sub trail, the
// log holding every record, and the log replayed into a new pane giving the same trail and grid,
// as recorded and with the filter on and the raw blocks logged.

#include "positioning/nav_files_support.h"

#include "core/registry_ctrl.h"
#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/chart_2d/chart_track.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/quor_nav/quor_nav_form.h"
#include "sensors/con_globals.h"
#include "sensors/mercator.h"
#include "sonar/marker_manager.h"
#include "sonar/son_plot_widget.h"
#include "support/usbl_road.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QMainWindow>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using TestSupport::pumpUntil;
using TestSupport::UsblRoad;

const QString roadFormPath = QStringLiteral("Apps\\Positioning\\Positioning");
const QString roadJobKey = QStringLiteral("NavV4\\NavJobs\\Quay");

TQuorNavParams roadPaneParams()
{
    TQuorNavParams p = TestSupport::ShortRoadParams({1, 2});
    p.Bytes[TQuorNavParams::At::TransponderMode] = 1;
    return p;
}

// What the pane shows after one record.
struct TShown
{
    int PingID = 0;
    QString Range, Bearing;
    std::array<QString, 3> Rows;
    double TrailE = 0, TrailN = 0;
    double MarkerX = 0, MarkerY = 0;
};

// A fixed-datum job on the quay, projected to UTM, with a 2 km chart around the datum shown.
void writeQuayJob(UsblRoad& R, const QString& Folder, TGridPosRec& Datum)
{
    TRegistryCtrl& reg = R.road.reg;
    const TNavJobRec job = NavFilesTest::QuayJob();
    ASSERT_TRUE(SaveNavJob(job, &reg, roadJobKey));
    reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), Folder);
    reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), QStringLiteral("Quay"));
    LatLonToUtm(Datum, job.Platform.Datum.Geog, 9);

    QImage bmp(200, 200, QImage::Format_RGB32);
    bmp.fill(qRgb(200, 220, 255));
    const QString path = Folder + QStringLiteral("/quay.bmp");
    ASSERT_TRUE(bmp.save(path, "BMP"));
    const QString charts = roadJobKey + QStringLiteral("\\Charts");
    const QString chart = charts + QStringLiteral("\\Quay");
    reg.WriteString(charts, QStringLiteral("CurrentChart"), QStringLiteral("Quay"));
    reg.WriteString(chart, QStringLiteral("BmpPath"), path);
    reg.WriteFloat(chart, QStringLiteral("SizeX"), 2000);
    reg.WriteFloat(chart, QStringLiteral("SizeY"), 2000);
    reg.WriteFloat(chart, QStringLiteral("OriginX"), std::floor(Datum.Easting) - 1000);
    reg.WriteFloat(chart, QStringLiteral("OriginY"), std::floor(Datum.Northing) - 1000);
    reg.WriteBool(roadFormPath, QStringLiteral("ShowChartDisplay"), true);
}

// The form of the positioning application on Ex, under a main window of its own.
struct PaneWindow
{
    QMainWindow window;
    TbaQuorNavForm* form = nullptr;
    std::vector<TShown> shown;

    PaneWindow(UsblRoad& R, TBasicConExchange& Ex, TConGlobals& Globals, bool Replaying)
    {
        form = new TbaQuorNavForm(TAppFormArgs{nullptr, &R.road.reg, roadFormPath, "Positioning", Replaying},
                                  R.road.parts(Ex, Globals));
        window.setCentralWidget(form);
        window.resize(1000, 760);
        window.show();
        TQuorNavPane& p = form->Pane();
        p.Hooks.NavData = [this] { record(); };
    }

    TQuorNavPane& pane() { return form->Pane(); }

    void record()
    {
        TQuorNavPane& p = pane();
        TShown s;
        s.PingID = p.LastPingID();
        s.Range = p.Text(QuorNavPane::txUSBLRng);
        s.Bearing = p.Text(QuorNavPane::txUSBLRelBrg);
        for (int i = 0; i < 3; ++i)
            s.Rows[size_t(i)] = p.Cell(QuorNavPane::grPosQuorNav, 1, i + 1);
        const TNavSnailRec& trail = form->Chart()->View().Snails[1];
        s.TrailE = trail.LastPoint.Grid.Easting;
        s.TrailN = trail.LastPoint.Grid.Northing;
        const TNavMarkEntry& newest = p.Snail().Entries()[0];
        const int slot = TNavSnail::SlotOf(p.Node().NavRec().PingID);
        const TDblPair m = form->PPI()->Plot().Markers().GetMarkerPos(newest.Slots[size_t(slot)].Marker);
        s.MarkerX = m[0];
        s.MarkerY = m[1];
        shown.push_back(s);
    }
};

double number(const QString& Text)
{
    QString t = Text;
    t.remove(QLatin1Char('m')).remove(QChar(0x00B0));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    EXPECT_TRUE(ok) << Text.toStdString();
    return v;
}

// The road from the hub to the screen, the log and its replay; with Filtered the least-squares
// filter smooths the fixes and the hub's raw blocks are logged, so the replay computes each
// record afresh from them.
void roadRetracesLive(bool Filtered)
{
    // Transponder 1 and 2 at known places from the array (x, y, z).
    const std::map<int, Eigen::Vector3d> targets = {{1, {30, -40, -60}}, {2, {-45, 35, -80}}};
    UsblRoad r;
    QTemporaryDir jobFolder;
    TGridPosRec datum;
    writeQuayJob(r, jobFolder.path(), datum);
    r.road.reg.WriteBool(roadFormPath, QStringLiteral("LSQFilterOn"), Filtered);
    r.road.start();
    r.hub.head.Usbl().Targets = {{1, targets.at(1), 20, 2}, {2, targets.at(2), 20, 3}};

    TConGlobals globals;
    auto live = std::make_unique<PaneWindow>(r, r.road.main, globals, false);
    TQuorNavPane& p = live->pane();
    ASSERT_TRUE(pumpUntil([&] { return !p.Loading(); }));
    ASSERT_TRUE(p.Job().Valid);
    ASSERT_TRUE(p.ChartShown());
    TConQuorNav& node = p.Node();
    EXPECT_EQ(node.Key, QStringLiteral("Heads\\QuorNav 90"));
    node.SetParams(roadPaneParams());
    node.SendParams();
    EXPECT_FALSE(node.ResponderPresent);
    EXPECT_EQ(node.LSQFilter, Filtered);
    node.LogRaw = Filtered;

    // The hub's alives bring its configuration and take the parameters.
    for (int i = 0; i < 2; ++i)
        r.hub.tick();
    ASSERT_TRUE(pumpUntil([&] { return node.HasUserCfg && p.IsNodeAlive(); }));
    r.hub.tick();
    ASSERT_TRUE(pumpUntil([&] { return r.hub.head.Usbl().HasParams(); }));
    ASSERT_TRUE(r.road.logger->LogOnFile(r.road.logDir.filePath(QStringLiteral("quay"))));
    const size_t before = live->shown.size();
    // The next alive with the parameters held starts the pane's pinging.
    r.hub.tick();
    ASSERT_TRUE(pumpUntil([&] { return live->shown.size() >= before + 4; }, 20000));
    const size_t logged = live->shown.size() - before;
    const QString file = r.road.logger->FileName();
    r.road.logger->LogOff();
    node.SetPingTimerEnabled(false);

    EXPECT_EQ(p.Text(QuorNavPane::txNavHub), QStringLiteral("USBL Xpdr Ok"));
    std::map<int, int> seen;
    for (size_t k = before; k < live->shown.size(); ++k) {
        const TShown& s = live->shown[k];
        SCOPED_TRACE(k);
        ASSERT_TRUE(targets.count(s.PingID)) << s.PingID;
        ++seen[s.PingID];
        const Eigen::Vector3d& t = targets.at(s.PingID);
        const double tol = 0.01 * t.norm() + 0.3;
        const double horizontal = std::hypot(t.x(), t.y());
        EXPECT_NEAR(number(s.Range), horizontal, tol);
        // Stored (y, x, z): the bearing of the first two stored components, no heading.
        double bearing = std::atan2(t.y(), t.x()) * 180 / std::numbers::pi;
        if (bearing < 0)
            bearing += 360;
        EXPECT_NEAR(number(s.Bearing), bearing, 2.0);
        // The tracked-position rows hold the target's place from the transducer.
        const double slant = std::sqrt(number(s.Rows[0]) * number(s.Rows[0]) + number(s.Rows[1]) * number(s.Rows[1]) +
                                       number(s.Rows[2]) * number(s.Rows[2]));
        EXPECT_NEAR(slant, t.norm(), tol);
        // The slot marker at the target's distance from the ship, in tenths; the sub trail's
        // newest point there on the chart.
        EXPECT_NEAR(std::hypot(s.MarkerX, s.MarkerY), 10 * horizontal, 10 * tol);
        EXPECT_NEAR(std::hypot(s.TrailE - datum.Easting, s.TrailN - datum.Northing), horizontal, tol);
    }
    EXPECT_GE(seen[1], 1);
    EXPECT_GE(seen[2], 1);
    const std::vector<TShown> liveShown(live->shown.begin() + long(before), live->shown.end());
    live.reset();

    // The log replayed into a new pane: every record, each recomputed to the same trail and grid.
    TConGlobals replayGlobals;
    std::unique_ptr<PaneWindow> replay;
    ASSERT_TRUE(r.road.replay(file, [&] { replay = std::make_unique<PaneWindow>(r, r.road.replayEx, replayGlobals, true); }));
    ASSERT_EQ(replay->shown.size(), logged);
    EXPECT_EQ(replay->pane().Text(QuorNavPane::txNavHub), QStringLiteral("USBL Ok"));
    for (size_t k = 0; k < logged; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(replay->shown[k].Rows, liveShown[k].Rows);
        EXPECT_EQ(replay->shown[k].Range, liveShown[k].Range);
        EXPECT_NEAR(replay->shown[k].TrailE, liveShown[k].TrailE, 1e-6);
        EXPECT_NEAR(replay->shown[k].TrailN, liveShown[k].TrailN, 1e-6);
    }
}

} // namespace

TEST(PositioningMainRoad, HubFixesReachTheScreenTheLogAndTheReplay)
{
    roadRetracesLive(false);
}

TEST(PositioningMainRoad, FilteredFixesFromLoggedRawBlocksRetraceLive)
{
    roadRetracesLive(true);
}
