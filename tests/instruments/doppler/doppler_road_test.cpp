// The Doppler application's main road end to end: the simulated card's Doppler log (the shipped
// default settings) moving at a known velocity, through the card group and the main exchange to
// a Doppler pane's controller, processor, grids and track, and into a log; the log replayed
// into a new pane.

#include "instruments/common/logical_panel.h"
#include "instruments/doppler/con_doppler.h"
#include "instruments/doppler/doppler_form.h"
#include "sensors/con_attitude.h"
#include "sensors/con_globals.h"
#include "sim/sim_head.h"
#include "support/card_road.h"
#include "support/pump.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DopplerRoadTest {

using namespace DopplerPane;
using TestSupport::pumpUntil;

constexpr TNodes DopplerRoadNode = 70;
const QString DopplerRoadAppKey = QStringLiteral("Apps\\Doppler\\Doppler");
constexpr uint32_t DopplerRoadStart = 36000000;   // 10:00 by the log's clock

// What the pane held after each record it took.
struct DopplerRoadStep
{
    uint32_t Time1 = 0;
    Eigen::Vector3d Velocity, Position;
    double MeanAltitude = 0;
};

// A Doppler pane made as the shell makes one, offscreen; it keeps its state after every record.
struct DopplerRoadPane
{
    std::unique_ptr<TbaDopplerForm> form;
    std::vector<DopplerRoadStep> steps;
    size_t resetAfter = 0;   // "Reset Pos" once this many records are in; 0: never

    DopplerRoadPane(TestSupport::CardRoad& Road, TBasicConExchange& Ex, TConGlobals& Globals, bool Replaying)
    {
        form = std::make_unique<TbaDopplerForm>(
            TAppFormArgs{nullptr, &Road.reg, DopplerRoadAppKey, QStringLiteral("Doppler"), Replaying}, Road.parts(Ex, Globals));
        form->resize(1100, 760);
        form->show();
        form->PositionScaleBar()->setValue(20);   // room for the whole track
        TConDoppler& d = form->Pane().DopplerClient();
        auto prev = d.OnDopData;
        d.OnDopData = [this, prev](TConDoppler* s, const TDopplerData& r) {
            prev(s, r);
            const TDopplerProcessor& p = form->Pane().Processor();
            steps.push_back({r.Time1(), p.Velocity, p.Position, p.MeanAltitude});
            if (steps.size() == resetAfter)
                form->PosResetButton()->click();
        };
    }

    QStringList cells() const
    {
        QStringList out;
        for (int g = 0; g < GridCount; ++g) {
            const QTableWidget* t = form->Grid(TGrid(g));
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        }
        return out;
    }
};

class DopplerRoad : public ::testing::Test
{
protected:
    TestSupport::CardRoad road;
    TConGlobals globals;
    std::vector<std::unique_ptr<DopplerRoadPane>> panes;

    ~DopplerRoad() override { panes.clear(); }

    DopplerRoadPane& open(TBasicConExchange& Ex, bool Replaying)
    {
        panes.push_back(std::make_unique<DopplerRoadPane>(road, Ex, globals, Replaying));
        return *panes.back();
    }
};

TEST_F(DopplerRoad, TrackFollowsTheLogAcrossGapsAndShortRecordsAndReplaysTheSame)
{
    road.start();
    ASSERT_NE(road.group->SimCard(), nullptr) << "the shipped settings select the simulated card";
    TSimDopplerMotion motion;
    motion.Vx = 1.0;
    motion.Vy = 0.5;
    motion.Vz = 0.2;
    motion.Altitude = 10;
    motion.StartMs = DopplerRoadStart;
    motion.StepMs = 200;
    ASSERT_TRUE(road.card().WithHead(DopplerRoadNode, [&](TSimHead& h) {
        EXPECT_TRUE(h.Doppler());
        h.SetDopplerMotion(motion);
    })) << "the shipped settings put a Doppler log on node 70";
    // The console's attitude node, active before any pane as the data module makes it, leaves
    // the log's node to the pane.
    TConAttitude attitude;
    attitude.RegCtrl = &road.reg;
    attitude.Key = QStringLiteral("Heads\\Att 60");
    attitude.TimerList = &road.timers;
    attitude.SetConnection(&road.main);
    attitude.SetActive(true);
    ASSERT_TRUE(road.logger->LogOnFile(road.logDir.filePath(QStringLiteral("doppler"))));
    DopplerRoadPane& live = open(road.main, false);
    EXPECT_EQ(live.form->Pane().DopplerClient().Params(), TDopplerParams::Default()) << "the shipped record";
    EXPECT_EQ(live.form->Pane().Processor().Params(), TDopplerParams::Default());
    EXPECT_NE(attitude.Node(), DopplerRoadNode);

    // The log streams at its own pace, 200 ms a record; one record comes cut short and the
    // stream goes on.
    ASSERT_TRUE(pumpUntil([&] { return live.steps.size() >= 3; }, 10000)) << live.steps.size() << " records";
    road.card().WithHead(DopplerRoadNode, [](TSimHead& h) { h.TruncateNext(100, mtDopplerData); });
    ASSERT_TRUE(pumpUntil([&] { return live.steps.size() >= 6; }, 20000)) << "records after the short one";

    // Then the log's records come as fast as the card passes them (the log itself silent, so
    // it adds none of its own): its clock first jumps 1.5 s, and from there the track starts
    // again and runs ten seconds.
    road.card().WithHead(DopplerRoadNode, [](TSimHead& h) { h.Silence(1 << 30); });
    pumpUntil([] { return false; }, 300);
    const size_t k0 = live.steps.size();
    motion.StartMs = live.steps.back().Time1 + 1500 - motion.StepMs;
    constexpr int Records = 51;
    std::vector<TConMsg> records;
    road.card().WithHead(DopplerRoadNode, [&](TSimHead& h) {
        h.SetDopplerMotion(motion);
        for (int n = 0; n < Records; ++n)
            records.push_back(h.DopplerDataFor(n));
    });
    live.resetAfter = k0 + 1;
    for (const TConMsg& m : records)
        road.card().InjectLan(m.view());
    ASSERT_TRUE(pumpUntil([&] { return live.steps.size() >= k0 + Records; }, 20000)) << live.steps.size() - k0;
    const DopplerRoadStep& tenSeconds = live.steps[k0 + Records - 1];
    EXPECT_EQ(tenSeconds.Time1 - live.steps[k0].Time1, 10000u);
    EXPECT_NEAR(tenSeconds.Position.x(), 10, 0.15);
    EXPECT_NEAR(tenSeconds.Position.y(), 5, 0.15);
    EXPECT_NEAR(tenSeconds.Position.z(), 2, 0.15);
    EXPECT_NEAR(tenSeconds.MeanAltitude, 10.0, 0.01);
    for (const DopplerRoadStep& s : live.steps) {
        EXPECT_NEAR(s.Velocity.x(), 1.0, 0.02) << s.Time1;
        EXPECT_NEAR(s.Velocity.y(), 0.5, 0.02) << s.Time1;
        EXPECT_NEAR(s.Velocity.z(), 0.2, 0.02) << s.Time1;
    }
    road.group->SetActive(false);
    pumpUntil([] { return false; }, 100);
    const QString logFile = road.logger->FileName();
    road.logger->LogOff();

    // Each step moved the position by the velocity over the step, except the gap.
    int gaps = 0, shortRecords = 0;
    for (size_t n = 1; n < live.steps.size(); ++n) {
        const DopplerRoadStep &a = live.steps[n - 1], &b = live.steps[n];
        const uint32_t dt = b.Time1 - a.Time1;
        SCOPED_TRACE(b.Time1);
        ASSERT_TRUE(dt == 200 || dt == 400 || dt == 1500) << dt;
        gaps += dt == 1500;
        shortRecords += dt == 400;   // the record between was dropped
        const Eigen::Vector3d want = dt <= 1000 ? Eigen::Vector3d(b.Velocity * (dt / 1000.0)) : Eigen::Vector3d::Zero();
        const Eigen::Vector3d from = n == k0 + 1 ? Eigen::Vector3d::Zero() : a.Position;   // after the reset
        EXPECT_NEAR((b.Position - from - want).norm(), 0, 1e-9);
    }
    EXPECT_EQ(gaps, 1);
    EXPECT_EQ(shortRecords, 1);

    // The grids and the track show the last state.
    const Eigen::Vector3d& at = live.steps.back().Position;
    TbaDopplerForm& f = *live.form;
    EXPECT_EQ(f.Grid(gdWorldVel)->item(0, 2)->text(), QString::number(at.x(), 'f', 3));
    EXPECT_EQ(f.Grid(gdWorldVel)->item(2, 2)->text(), QString::number(at.z(), 'f', 3));
    EXPECT_EQ(f.Grid(gdFilt)->item(9, 1)->text(), QString::number(live.steps.back().MeanAltitude, 'f', 3));
    const TLogicalCanvas& track = f.PositionPlot()->LogicalCanvas();
    EXPECT_EQ(track.Pixel(track.LogicalToPixelX(at.y()), track.LogicalToPixelY(at.x())), qRgb(0, 0, 0));
    const QStringList shown = live.cells();

    // Replayed into a new pane: the same records, the same cells and the same track.
    DopplerRoadPane* replay = nullptr;
    ASSERT_TRUE(road.replay(logFile, [&] {
        replay = &open(road.replayEx, true);
        replay->resetAfter = live.resetAfter;
    }));
    ASSERT_NE(replay, nullptr);
    ASSERT_EQ(replay->steps.size(), live.steps.size());
    for (size_t n = 0; n < live.steps.size(); ++n) {
        EXPECT_EQ(replay->steps[n].Time1, live.steps[n].Time1);
        EXPECT_EQ(replay->steps[n].Position, live.steps[n].Position);
    }
    EXPECT_EQ(replay->cells(), shown);
    EXPECT_EQ(replay->form->PositionPlot()->LogicalCanvas().Image(), track.Image());
}

} // namespace DopplerRoadTest
