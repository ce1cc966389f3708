// A replayed survey retraces the live one: the fixes shown live, and the same log replayed into
// a fresh node as the positioning window replays it (a record computed afresh from the log's raw
// blocks shown as it comes, a record read from the log computed again first), give the same
// count and the same filtered positions, with the filter on or off, with or without raw blocks,
// on a still or a moving ship.

#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/positioning_node_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace ReplayRetracesLiveTest {

using namespace PositioningRig;

constexpr double Second = 1.0 / 86400;
constexpr double Start = 45000.5;

struct TSurvey
{
    bool Filter = false;
    bool Raw = false;      // raw blocks logged
    double ShipStep = 0;   // m north a ping
};

// What a window shows for one record, and the calculation's raw target beside it.
struct TShown
{
    TQuorNavFix Fix;
    TGridPosRec RawTarget;
    std::array<double, 4> Sigma{};
};

TQUORNAVCalcProcessor& calcOf(TConQuorNav& N)
{
    return static_cast<TQUORNAVCalcProcessor&>(N.QuorNavCalcProc());
}

void moveShip(TConQuorNav& N, int Ping, const TSurvey& S)
{
    TNAVCoord c;
    c.Grid.Grid.Northing = Ping * S.ShipStep;
    calcOf(N).SetShipCoord(c);
}

// One node of a rig, showing what it hands on as the positioning window does.
class Console : public Rig
{
public:
    std::vector<TShown> shown;

    Console(const TSurvey& S, bool Replaying)
    {
        keys.logger.logging = !Replaying;
        keys.logger.replaying = Replaying;
        TConQuorNav& n = make();
        giveVersion(6);
        n.SetParams(ShortParams());
        n.SetVOS(1475);
        n.LSQFilter = S.Filter;
        n.LogRaw = S.Raw;
        n.OnNavFix = [this, Replaying](TConQuorNav* N, const TConMsgView& M, const TQuorNavFix& F) {
            const TQuorNavFix f = N->FixToShow(M, F, Replaying);
            shown.push_back({f, N->QuorNavCalcProc().RawTargetCoord.Grid.Grid, N->QuorNavCalcProc().ObsSigma});
        };
    }
};

// Pings of transponders 3 and 5 a second apart, live, each ping's log cut apart.
std::vector<std::vector<TConMsg>> surveyLive(Console& Live, const TSurvey& S, int Pings)
{
    const Eigen::Vector3d t3(-40, 25, -60), t5(35, -30, -75);
    std::vector<std::vector<TConMsg>> log;
    for (int k = 0; k < Pings; ++k) {
        moveShip(*Live.nav, k, S);
        const size_t from = Live.keys.logger.logged.size();
        const int id = k % 2 ? 5 : 3;
        SimUsbl::TTarget t{id, id == 3 ? t3 : t5, 20, uint32_t(11 + k)};
        SimUsbl::TBlockContent b;
        b.Params = SimParams(ShortParams());
        b.Id = id;
        b.Target = &t;
        b.Sequence = uint32_t(k);
        Live.deliverBlock(SimUsbl::Block(b), Start + k * Second);
        const std::vector<TConMsg>& all = Live.keys.logger.logged;
        log.emplace_back();
        for (size_t i = from; i < all.size(); ++i)
            log.back().push_back(TConMsg::copyOf(all[i].view()));
    }
    return log;
}

// The log played into a fresh node, the ship where the log's own positions would put it.
void replay(Console& Replay, const TSurvey& S, const std::vector<std::vector<TConMsg>>& Log)
{
    for (size_t k = 0; k < Log.size(); ++k) {
        moveShip(*Replay.nav, int(k), S);
        for (const TConMsg& m : Log[k])
            Replay.keys.deliver(m);
    }
}

void expectSameFixes(const std::vector<TShown>& Live, const std::vector<TShown>& Replayed)
{
    ASSERT_EQ(Replayed.size(), Live.size());
    for (size_t k = 0; k < Live.size(); ++k) {
        SCOPED_TRACE(k);
        const TQuorNavFix& a = Live[k].Fix;
        const TQuorNavFix& b = Replayed[k].Fix;
        EXPECT_EQ(b.Rec.PingID, a.Rec.PingID);
        EXPECT_EQ(b.Valid, a.Valid);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.TargetPos[size_t(i)], a.TargetPos[size_t(i)], 1e-3) << "filtered target " << i;
            EXPECT_NEAR(b.RelPos[size_t(i)], a.RelPos[size_t(i)], 1e-3) << "from the ship's head " << i;
        }
        EXPECT_NEAR(b.FiltTarget.Geog.Lat, a.FiltTarget.Geog.Lat, 1e-3);
        EXPECT_NEAR(b.FiltTarget.Geog.Lon, a.FiltTarget.Geog.Lon, 1e-3);
    }
}

// The filter moved at least one fix away from its raw position: without that a replay that
// lost the filter would pass.
bool filterMovedAFix(const std::vector<TShown>& Shown)
{
    for (const TShown& s : Shown)
        if (std::hypot(s.Fix.TargetPos[0] - s.RawTarget.Easting, s.Fix.TargetPos[1] - s.RawTarget.Northing) > 0.01)
            return true;
    return false;
}

TEST(ReplayRetracesLive, ARecordRecomputedFromRawBlocksIsHandedOnAsRecomputed)
{
    const TSurvey s{true, true, 0};
    Console live(s, false);
    const std::vector<std::vector<TConMsg>> log = surveyLive(live, s, 2);
    ASSERT_EQ(live.shown.size(), 2u);
    EXPECT_FALSE(live.shown[0].Fix.ReplayFresh);

    Console replayed(s, true);
    replay(replayed, s, log);
    // Each ping's log holds its raw parts and its recorded record: only the recomputed one goes
    // on, marked so, and is shown as it came (a record computed again is shown unmarked).
    std::vector<bool> fresh;
    for (const TShown& shown : replayed.shown)
        fresh.push_back(shown.Fix.ReplayFresh);
    ASSERT_EQ(fresh, (std::vector<bool>{true, true}));
    expectSameFixes(live.shown, replayed.shown);
    EXPECT_TRUE(replayed.nav->ReplayRecompute);
}

TEST(ReplayRetracesLive, FiveBlocksASecondApartWithTheFilterOn)
{
    for (bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw blocks logged" : "records only");
        const TSurvey s{true, raw, 0};
        Console live(s, false);
        const std::vector<std::vector<TConMsg>> log = surveyLive(live, s, 5);
        ASSERT_EQ(live.shown.size(), 5u);
        EXPECT_TRUE(filterMovedAFix(live.shown));
        Console replayed(s, true);
        replay(replayed, s, log);
        expectSameFixes(live.shown, replayed.shown);
    }
}

TEST(ReplayRetracesLive, ARecordReplayedWithoutRawBlocksIsWeightedAsLive)
{
    const TSurvey s{true, false, 0};
    Console live(s, false);
    const std::vector<std::vector<TConMsg>> log = surveyLive(live, s, 3);
    Console replayed(s, true);
    replay(replayed, s, log);
    ASSERT_EQ(replayed.shown.size(), live.shown.size());
    for (size_t k = 0; k < live.shown.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(live.shown[k].Fix.Valid);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_GT(live.shown[k].Sigma[i], 0.01) << "a baseline's weight " << i;
            // The record's angles are single precision; the run's weights are not.
            EXPECT_NEAR(replayed.shown[k].Sigma[i], live.shown[k].Sigma[i], 1e-5 * live.shown[k].Sigma[i]) << i;
        }
        EXPECT_EQ(replayed.shown[k].Sigma[3], live.shown[k].Sigma[3]) << "the spread";
    }
}

TEST(ReplayRetracesLive, AMovingShipWithRawBlocksAndTheFilterOff)
{
    const TSurvey s{false, true, 2.0};
    Console live(s, false);
    const std::vector<std::vector<TConMsg>> log = surveyLive(live, s, 5);
    ASSERT_EQ(live.shown.size(), 5u);
    Console replayed(s, true);
    replay(replayed, s, log);
    expectSameFixes(live.shown, replayed.shown);
}

} // namespace ReplayRetracesLiveTest
