// The Tavix application's main road end to end: the simulated card's pod (the shipped default
// settings) polled through the card group and the main exchange by a Tavix pane's pod controller,
// its read-outs shown and every data message logged; the log replayed into a new pane.

#include "instruments/pod/con_tavix.h"
#include "instruments/pod/tavix_form.h"
#include "sensors/con_globals.h"
#include "sim/sim_head.h"
#include "sim/sim_tavix.h"
#include "support/card_road.h"
#include "support/pump.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace TavixRoadTest {

using TestSupport::pumpUntil;
using namespace TavixReadouts;

constexpr TNodes TavixRoadPodNode = 50;
const QString TavixRoadAppKey = QStringLiteral("Apps\\Tavix\\Tavix");

// What one data message gave the pod controller: enough to tell every message apart.
struct TavixRoadRecord
{
    uint16_t Adc0 = 0;
    int16_t Heading = 0, CpAdc = 0;
    bool operator==(const TavixRoadRecord&) const = default;
};

// A Tavix pane, offscreen, made as the shell makes one; it keeps what pod 1's controller decoded.
struct TavixRoadPane
{
    std::unique_ptr<TbaTavixForm> form;
    std::vector<TavixRoadRecord> records;

    TavixRoadPane(TestSupport::CardRoad& Road, TBasicConExchange& Ex, TConGlobals& Globals, bool Replaying)
    {
        form = std::make_unique<TbaTavixForm>(
            TAppFormArgs{nullptr, &Road.reg, TavixRoadAppKey, QStringLiteral("Tavix"), Replaying}, Road.parts(Ex, Globals));
        form->resize(1200, 900);
        form->show();
        TConTavix& pod = form->Pane().Pod(1);
        auto prev = pod.OnTavixData;
        pod.OnTavixData = [this, prev](TConTavix* s, const TTavixData& d) {
            records.push_back({d.Adc0, d.Heading, d.CpAdc});
            if (prev)
                prev(s, d);
        };
    }

    QString text(TPodReadout R) const { return form->Readout(1, R)->text(); }
    // What the last messages changed reaches the panel with the next frame.
    bool shown() const { return pumpUntil([this] { return !form->Pane().Readouts().Owed(); }); }
};

class TavixRoad : public ::testing::Test
{
protected:
    TestSupport::CardRoad road;
    TConGlobals globals;
    std::vector<std::unique_ptr<TavixRoadPane>> panes;

    ~TavixRoad() override { panes.clear(); }

    TavixRoadPane& open(TBasicConExchange& Ex, bool Replaying)
    {
        panes.push_back(std::make_unique<TavixRoadPane>(road, Ex, globals, Replaying));
        return *panes.back();
    }
};

TEST_F(TavixRoad, PodPolledThroughTheCardShowsItsReadoutsAndReplaysTheSame)
{
    // 147 psi is 100.03 m of sea water; the heading turns 9 degrees a message through north.
    TSimTavixState state;
    state.Psi = 147;
    state.Heading = 342;
    state.HeadingRate = 9;
    road.start();
    ASSERT_NE(road.group->SimCard(), nullptr) << "the shipped settings select the simulated card";
    ASSERT_TRUE(road.card().WithHead(TavixRoadPodNode, [&](TSimHead& h) {
        EXPECT_TRUE(h.TavixPod());
        h.SetTavixState(state);
        h.SetTavixSampleMs(5);
    })) << "the shipped settings put a pod on node 50";
    ASSERT_TRUE(road.logger->LogOnFile(road.logDir.filePath(QStringLiteral("tavix"))));
    TavixRoadPane& live = open(road.main, false);

    constexpr size_t Messages = 60;
    // Each poll is one round trip through the card: slow in a sanitized build on a busy machine.
    ASSERT_TRUE(pumpUntil([&] { return live.records.size() >= Messages; }, 90000))
        << live.records.size() << " data messages";
    road.group->SetActive(false);   // the pod falls silent: what was logged is what was shown
    pumpUntil([] { return false; }, 100);
    const QString logFile = road.logger->FileName();
    road.logger->LogOff();
    ASSERT_TRUE(live.shown());

    // The pod answers only what it is asked for, so the messages kept coming because the pane
    // polled; each is the pod's next sample, none lost or out of order on the road. The shipped
    // camera state reached the pod.
    std::array<uint8_t, SimTavix::ParamsSize> params{};
    ASSERT_TRUE(road.card().WithHead(TavixRoadPodNode, [&](TSimHead& h) { params = h.TavixParams(); }));
    EXPECT_EQ(params, (std::array<uint8_t, SimTavix::ParamsSize>{1, 0, 0, 0, 0, 0, 0}));
    for (size_t k = 0; k < live.records.size(); ++k)
        ASSERT_EQ(live.records[k].Heading, SimTavixSteps(SimTavixHeadingAt(state, int(k)))) << "message " << k;

    // The read-outs of the last message with the pod's default calibration.
    EXPECT_EQ(live.text(roPodDepth), QStringLiteral("100.0"));
    EXPECT_EQ(live.text(roPodTemp), QStringLiteral("20.0"));
    EXPECT_EQ(live.text(roMainBat), QStringLiteral("24"));
    EXPECT_EQ(live.text(roWaterAl), QStringLiteral("90"));
    EXPECT_EQ(live.text(roCpAdc), QStringLiteral("-0.900"));
    EXPECT_EQ(live.text(roWallThickness), QStringLiteral("125.0"));
    // Clockwise through north at 9 degrees a message: a turn every 40 messages (more messages
    // than asked for may have come by now).
    const double turns = (live.records.size() - 1) * 9 / 360.0;
    EXPECT_NEAR(live.form->TurnsEdit(1)->value(), turns, 1e-4) << live.records.size() << " messages";

    std::array<QString, PodReadoutCount> shown;
    for (int r = 0; r < PodReadoutCount; ++r)
        shown[size_t(r)] = live.text(TPodReadout(r));
    const double shownTurns = live.form->TurnsEdit(1)->value();

    // Replayed into a new pane: every message decoded live is in the log, and the pane ends with
    // the same read-outs and turn count.
    TavixRoadPane* replay = nullptr;
    ASSERT_TRUE(road.replay(logFile, [&] { replay = &open(road.replayEx, true); }));
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(replay->shown());
    EXPECT_EQ(replay->records, live.records);
    for (int r = 0; r < PodReadoutCount; ++r)
        EXPECT_EQ(replay->text(TPodReadout(r)), shown[size_t(r)]) << "read-out " << r;
    EXPECT_EQ(replay->form->TurnsEdit(1)->value(), shownTurns);
}

} // namespace TavixRoadTest
