// The positioning road: the simulated hub behind two pseudo-terminals, the card group's serial
// channel and hub link, the positioning node on the main exchange and the logger; fixes where
// the transponders are, the schedule's pings in turn, a block lost on the line, and a log with
// raw data replayed with the records recomputed.

#include "core/matrix_rot.h"
#include "support/recording_node.h"
#include "support/usbl_road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace UsblRoadTest {

using TestSupport::pumpUntil;
using TestSupport::ShortRoadParams;
using TestSupport::UsblRoad;

void expectNear(const std::array<double, 3>& Got, const Eigen::Vector3d& Want, double Tol)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Got[size_t(k)], Want[k], Tol) << "component " << k;
}

TEST(UsblRoad, AFixLandsWhereTheTransponderIs)
{
    // On the array's axis, across it, and off it; 10 to 1000 m; the responder one way, the
    // transponders there and back.
    const std::vector<SimUsbl::TTarget> targets = {
        {0, {0, 0, -10}, 20, 1},        {1, {0, 0, -1000}, 20, 2},     {2, {150, -200, -2}, 20, 3},
        {3, {30, -40, -60}, 20, 4},     {4, {-300, 250, -400}, 20, 5}, {5, {80, 60, -20}, 20, 6}};
    UsblRoad r;
    ASSERT_TRUE(r.start(targets, ShortRoadParams({0, 1, 2, 3, 4, 5})));
    ASSERT_EQ(r.nav->Schedule().size(), targets.size());
    for (const SimUsbl::TTarget& t : targets) {
        SCOPED_TRACE(t.Id);
        ASSERT_TRUE(r.ping());
        const TUSBLNavRec& f = r.fixes.back();
        const double R = t.Pos.norm();
        EXPECT_EQ(f.FixType, 30);
        EXPECT_EQ(f.PingID, t.Id);
        EXPECT_GT(f.Quality, 0.95f);
        EXPECT_NEAR(f.SlantRange, R, 0.3);
        // Stored (y, x, z); with no attitude the local position is the array's.
        const Eigen::Vector3d yxz(t.Pos.y(), t.Pos.x(), t.Pos.z());
        expectNear(f.PosArray, yxz, 0.01 * R + 0.3);
        expectNear(f.PosLocal, yxz, 0.01 * R + 0.3);
    }
}

TEST(UsblRoad, AHeadingTurnsTheLocalPosition)
{
    const Eigen::Vector3d p(30, -40, -60);
    UsblRoad r;
    ASSERT_TRUE(r.start({{0, p, 20, 1}}, ShortRoadParams({0})));
    TCompassRec att;
    att.Heading = 90;
    r.nav->SetAttitude(att);
    ASSERT_TRUE(r.ping());
    const TUSBLNavRec& f = r.fixes.back();
    EXPECT_EQ(f.Heading, 90.0);
    const double tol = 0.01 * p.norm() + 0.3;
    expectNear(f.PosArray, {p.y(), p.x(), p.z()}, tol);
    // The attitude rotation of the array's position, stored (y, x, z) as well.
    const Eigen::Vector3d local = MatrixRotZ(std::numbers::pi / 2) * p;
    expectNear(f.PosLocal, {local.y(), local.x(), local.z()}, tol);
}

TEST(UsblRoad, PingsTakeTurnsAndEachReplyIsOneRecordOnTheListAndInTheLog)
{
    UsblRoad r;
    ASSERT_TRUE(r.start({{3, {-100, 20, -250}, 20, 3}, {5, {60, -35, -150}, 20, 5}}, ShortRoadParams({3, 5})));
    // What another object on the hub's node sees.
    TestSupport::TRecordingNode watcher(UsblRoad::HubNode, 0);
    watcher.SetConnection(&r.road.main);
    watcher.SetActive(true);
    ASSERT_TRUE(r.road.logger->LogOnFile(r.road.logDir.filePath(QStringLiteral("usbl"))));
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(r.ping());
        EXPECT_EQ(r.fixes.back().PingID, k % 2 == 0 ? 3 : 5);
        EXPECT_EQ(r.fixes.back().FixType, 30);
        EXPECT_EQ(watcher.Count(mtQuorNavData), k + 1);
    }
    watcher.SetActive(false);
    const QString file = r.road.logger->FileName();
    r.road.logger->LogOff();

    TestSupport::TRecordingNode replayed(UsblRoad::HubNode, 0);
    ASSERT_TRUE(r.road.replay(file, [&] {
        replayed.SetConnection(&r.road.replayEx);
        replayed.SetActive(true);
    }));
    std::vector<int> ids;
    for (const TConMsg& m : replayed.Messages())
        if (m.MsgType() == mtQuorNavData) {
            EXPECT_EQ(m.Length(), 199);
            ids.push_back(TUSBLNavRec::deserialize(m.view()).PingID);
        }
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 3, 5}));
}

TEST(UsblRoad, ABlockWhosePartsChangedPlacesIsLostAndTheNextArrives)
{
    UsblRoad r;
    ASSERT_TRUE(r.start({{3, {-100, 20, -250}, 20, 3}, {5, {60, -35, -150}, 20, 5}}, ShortRoadParams({3, 5})));
    r.hub.head.SwapPartsOfNext(0, 1);
    r.nav->PingTick();   // T3: its frame's length word no longer matches
    ASSERT_TRUE(r.ping());   // T5, behind it on the same line
    ASSERT_EQ(r.fixes.size(), 1u) << "no record for the lost block";
    EXPECT_EQ(r.fixes[0].PingID, 5);
    EXPECT_EQ(r.fixes[0].FixType, 30);
    EXPECT_EQ(r.hub.blocksSent, 2);
}

TEST(UsblRoad, ALogWithRawDataReplaysWithRecomputedRecords)
{
    const Eigen::Vector3d p(-100, 20, -250);
    UsblRoad r;
    ASSERT_TRUE(r.start({{3, p, 20, 3}}, ShortRoadParams({3})));
    r.nav->LogRaw = true;
    ASSERT_TRUE(r.road.logger->LogOnFile(r.road.logDir.filePath(QStringLiteral("usblraw"))));
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(r.ping());
    const QString file = r.road.logger->FileName();
    r.road.logger->LogOff();

    // Replayed with another speed of sound: the records that go on are this node's own.
    std::vector<TUSBLNavRec> replayed;
    std::unique_ptr<TConQuorNav> again;
    ASSERT_TRUE(r.road.replay(file, [&] {
        again = r.makeNode(r.road.replayEx, &replayed);
        again->SetActive(true);
        again->SetParams(ShortRoadParams({3}));
        again->SetVOS(1500);
    }));
    ASSERT_EQ(replayed.size(), 3u) << "one record a block, the recorded ones left out";
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(replayed[k].PingID, 3);
        EXPECT_EQ(replayed[k].NavVOS, 1500.0f);
        EXPECT_NEAR(replayed[k].SlantRange, r.fixes[k].SlantRange * 1500 / 1475, 0.05);
        EXPECT_EQ(replayed[k].PingTime, r.fixes[k].PingTime);
    }
    again.reset();
}

} // namespace UsblRoadTest
