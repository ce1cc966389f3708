// The Doppler log on the simulated card (the shipped settings with "SimDopplerNode" set): its
// records through the card group and the main exchange to the controller and into a log, then
// replayed into a controller of their own, which gets the same records and its parameters.

#include "instruments/doppler/con_doppler.h"
#include "sim/sim_head.h"
#include "support/card_road.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DopplerCardRoadTest {

using TestSupport::pumpUntil;

constexpr TNodes DopplerRoadNode = 70;
const QString DopplerRoadKey = QStringLiteral("Heads\\Doppler");

struct DopplerRoadClient
{
    std::unique_ptr<TConDoppler> con = std::make_unique<TConDoppler>();
    std::vector<TDopplerData> records;
    int params = 0;

    DopplerRoadClient(TestSupport::CardRoad& Road, TBasicConExchange& Ex)
    {
        con->RegCtrl = &Road.reg;
        con->Key = DopplerRoadKey;
        con->TimeNow = &Road.clock;
        con->TimerList = &Road.timers;
        con->SetConnection(&Ex);
        con->OnDopData = [this](TConDoppler*, const TDopplerData& d) { records.push_back(d); };
        con->OnParams = [this](TConHead*, TNodes) { ++params; };
        con->SetActive(true);
    }
    ~DopplerRoadClient() { con->SetActive(false); }
};

TEST(DopplerNode, OnTheSimulatedCardLoggedAndReplayed)
{
    TestSupport::CardRoad road;
    road.reg.WriteInteger(QStringLiteral("Comms"), QStringLiteral("SimDopplerNode"), DopplerRoadNode);
    road.reg.WriteInteger(DopplerRoadKey, QStringLiteral("Node"), DopplerRoadNode);
    road.reg.WriteInteger(DopplerRoadKey, QStringLiteral("Priority"), 128);
    road.start();
    ASSERT_NE(road.group->SimCard(), nullptr);
    ASSERT_TRUE(road.card().WithHead(DopplerRoadNode, [](TSimHead& h) {
        EXPECT_TRUE(h.Doppler());
        h.SetDopplerMotion({1.0, 0.5, 0.2, 10, 0, 10});   // quick records
    }));
    ASSERT_TRUE(road.logger->LogOnFile(road.logDir.filePath(QStringLiteral("doppler"))));
    DopplerRoadClient live(road, road.main);
    ASSERT_TRUE(pumpUntil([&] { return live.records.size() >= 20; }, 20000)) << live.records.size() << " records";
    road.group->SetActive(false);
    pumpUntil([] { return false; }, 100);
    const QString logFile = road.logger->FileName();
    road.logger->LogOff();
    EXPECT_GE(live.params, 1);
    // The head counted with the record the controller sent it.
    road.card().WithHead(DopplerRoadNode, [&](TSimHead& h) {
        EXPECT_TRUE(std::equal(h.DopplerParams().begin(), h.DopplerParams().end(), live.con->Params().Bytes.begin()));
    });
    // Consecutive records, 10 ms apart.
    for (size_t i = 1; i < live.records.size(); ++i)
        EXPECT_EQ(live.records[i].Time1() - live.records[i - 1].Time1(), 10u);

    std::unique_ptr<DopplerRoadClient> replay;
    ASSERT_TRUE(road.replay(logFile, [&] { replay = std::make_unique<DopplerRoadClient>(road, road.replayEx); }));
    ASSERT_NE(replay, nullptr);
    EXPECT_GE(replay->params, 1) << "a replay hands the record to the owner too";
    EXPECT_EQ(replay->con->Params(), live.con->Params());
    EXPECT_EQ(replay->records, live.records);
}

} // namespace DopplerCardRoadTest
