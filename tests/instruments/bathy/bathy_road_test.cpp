// The Bathy application's main road end to end: the simulated card's bathy head (the shipped
// default settings) on a scripted dive, through the card group and the main exchange to a Bathy
// pane's head controller, panels and time chart, and into a log; the log replayed into a new pane.

#include "core/byte_order.h"
#include "core/con_msg.h"
#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/bathy_form.h"
#include "instruments/bathy/con_bathy.h"
#include "sensors/con_globals.h"
#include "sensors/seawater.h"
#include "sim/sim_bathy.h"
#include "sim/sim_head.h"
#include "support/card_road.h"
#include "support/pump.h"

#include <QLabel>
#include <QLineSeries>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace BathyRoadTest {

using TestSupport::pumpUntil;

constexpr TNodes BathyRoadNode = 40;
const QString BathyRoadAppKey = QStringLiteral("Apps\\Bathy\\Bathy");

// A Bathy pane, offscreen with room for both charts, made as the shell makes one; it keeps the
// head time of every data message its controller processed.
struct BathyRoadPane
{
    std::unique_ptr<TbaBathyForm> form;
    std::vector<uint32_t> headTimes;

    BathyRoadPane(TestSupport::CardRoad& Road, TBasicConExchange& Ex, TConGlobals& Globals, bool Replaying)
    {
        form = std::make_unique<TbaBathyForm>(
            TAppFormArgs{nullptr, &Road.reg, BathyRoadAppKey, QStringLiteral("Bathy"), Replaying}, Road.parts(Ex, Globals));
        form->resize(900, 700);
        form->show();
        TConBathy& b = form->Pane().BatClient();
        auto prev = b.OnBathyData;
        b.OnBathyData = [this, prev](TConBathy* s, const TBathyData& d) {
            headTimes.push_back(LE::get32(d.Bytes.data() + TBathyData::HeadTimeAt));
            prev(s, d);
        };
    }

    QString text(BathyPane::TPanel P) const { return form->Panel(P)->text(); }
    // The number a panel shows ("12.34m" and the like).
    double value(BathyPane::TPanel P) const
    {
        QString t = text(P);
        while (!t.isEmpty() && !t.back().isDigit())
            t.chop(1);
        bool ok = false;
        const double v = t.toDouble(&ok);
        EXPECT_TRUE(ok) << text(P).toStdString();
        return v;
    }
    std::vector<double> depths() const
    {
        std::vector<double> out;
        for (const QPointF& p : form->TimePoints(BathyPane::tsDepth))
            out.push_back(p.y());
        return out;
    }
};

// The quartz pressure counts the head gives per psi around Water, from its own counting (its
// calibration and the cycles the console sent it).
double BathyRoadCountsPerPsi(TestSupport::CardRoad& Road, const TSimBathyWater& Water)
{
    constexpr double StepPsi = 10;
    constexpr int At = ConMsgOffset::Payload + SimBathy::DataAt::PressCounts;
    TSimBathyWater deeper = Water;
    deeper.AbsolutePsi += StepPsi;
    double counts = 0;
    EXPECT_TRUE(Road.card().WithHead(BathyRoadNode, [&](TSimHead& h) {
        counts = double(h.BathyDataFor(deeper).view().u32(At)) - double(h.BathyDataFor(Water).view().u32(At));
    }));
    return std::fabs(counts) / StepPsi;
}

class BathyRoad : public ::testing::Test
{
protected:
    TestSupport::CardRoad road;
    TConGlobals globals;
    std::vector<std::unique_ptr<BathyRoadPane>> panes;
    TSimBathyDive dive;

    BathyRoad()
    {
        // A quick dive: down to 30 m in a second of the dive and up to 10 m in the next, one
        // sample every 20 ms (0.56 m apart, one on the bottom), under the console's own gravity
        // and barometer.
        dive = TSimBathyDive::Default();
        dive.Depth = {{0, 2}, {1, 30}, {2, 10}};
        dive.Repeat = false;
        dive.SamplePeriod = 0.02;
        dive.Gravity = globals.Gravity();
        dive.BarometerMbar = globals.ManualBarometer();
    }
    ~BathyRoad() override { panes.clear(); }

    BathyRoadPane& open(TBasicConExchange& Ex, bool Replaying)
    {
        panes.push_back(std::make_unique<BathyRoadPane>(road, Ex, globals, Replaying));
        return *panes.back();
    }
};

TEST_F(BathyRoad, DiveShowsDepthAndSalinityAndReplaysTheSameTextsAndDepthSeries)
{
    road.start();
    ASSERT_NE(road.group->SimCard(), nullptr) << "the shipped settings select the simulated card";
    ASSERT_TRUE(road.card().WithHead(BathyRoadNode, [&](TSimHead& h) {
        EXPECT_NE(h.BathyImageType(), 0);
        h.SetBathyDive(dive);
    })) << "the shipped settings put a bathy head on node 40";
    ASSERT_TRUE(road.logger->LogOnFile(road.logDir.filePath(QStringLiteral("bathy"))));
    BathyRoadPane& live = open(road.main, false);
    TConBathy& con = live.form->Pane().BatClient();

    // Down and part of the way up again. Each message is drawn as it comes, which a sanitized
    // build on a busy machine does slowly.
    constexpr size_t Samples = 75;
    ASSERT_TRUE(pumpUntil([&] { return live.headTimes.size() >= Samples; }, 90000))
        << live.headTimes.size() << " data messages";
    road.group->SetActive(false);   // the head falls silent: what was logged is what was shown
    pumpUntil([] { return false; }, 100);
    const QString logFile = road.logger->FileName();
    road.logger->LogOff();

    // The last message's water, as the pane shows it: depth and salinity from the head's counts.
    const TSimBathyWater w = SimBathyWaterAt(dive, live.headTimes.back() / 1000.0);
    EXPECT_EQ(con.ValidMask(), 1 | 2 | 4 | 8 | 16 | 32);
    // The head counts the quartz period in whole clock ticks: the pressure the controller read
    // is the water's within half a tick, worth up to some 5 mm of depth here. Which message is
    // the last depends on the machine's pace, so that rounding is checked on its own and the
    // depth is judged from the pressure the controller read.
    const double countsPerPsi = BathyRoadCountsPerPsi(road, w);
    ASSERT_GT(countsPerPsi, 10) << "the head resolves a tenth of a psi";
    EXPECT_NEAR(con.Chain().GaugeBar, w.GaugeBar, 0.5 / countsPerPsi / SimBathy::PsiPerBar + 1e-9);
    // The depth through the density the controller chose (the profile's mean above the head),
    // to the centimetre shown, and near the dive's own.
    const double expected =
        con.Chain().GaugeBar / con.DensityInUse() * Seawater::MetresPerBar * Seawater::StandardGravity / dive.Gravity;
    EXPECT_NEAR(live.value(BathyPane::pnDepth), expected, 0.005 + 1e-9);
    EXPECT_NEAR(live.value(BathyPane::pnDepth), w.Depth, 0.01 * w.Depth);
    EXPECT_NEAR(live.value(BathyPane::pnSalinity), w.Salinity, 0.006);
    EXPECT_NEAR(live.value(BathyPane::pnAltimeter), w.Altitude, 0.0015);
    const std::vector<double> depths = live.depths();
    ASSERT_EQ(depths.size(), live.headTimes.size()) << "one point of the depth line per message";
    EXPECT_NEAR(depths.back(), expected, 1e-9) << "the line ends at the shown depth, unrounded";
    const auto deepest = std::max_element(depths.begin(), depths.end());
    EXPECT_NEAR(*deepest, 30, 0.5) << "the line goes down to the dive's bottom";
    EXPECT_LT(depths.back(), *deepest - 5) << "and up again";

    std::array<QString, BathyPane::PanelCount> shown;
    for (int p = 0; p < BathyPane::PanelCount; ++p)
        shown[size_t(p)] = live.text(BathyPane::TPanel(p));

    // Replayed into a new pane: every message shown live is in the log, and the pane ends with
    // the same texts and depth line.
    BathyRoadPane* replay = nullptr;
    ASSERT_TRUE(road.replay(logFile, [&] { replay = &open(road.replayEx, true); }));
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->headTimes, live.headTimes);
    for (int p = 0; p < BathyPane::PanelCount; ++p)
        EXPECT_EQ(replay->text(BathyPane::TPanel(p)), shown[size_t(p)]) << "panel " << p;
    EXPECT_EQ(replay->depths(), depths);
}

} // namespace BathyRoadTest
