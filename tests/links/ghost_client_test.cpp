#include "sharing_fixture.h"

#include "core/device_defs.h"
#include "core/sonar_params.h"
#include "core/timer_list.h"
#include "links/con_ghost_client_socket.h"
#include "support/head_line.h"
#include "support/head_request.h"
#include "support/log_capture.h"

using namespace Sharing;
using TestSupport::headRequest;
using TestSupport::runUntil;
using TestSupport::SonarLine;

namespace {

constexpr TNodes Sonar = 2;
using Ghost = TConSonarGhostClientSocket;

// A console serving a sonar on node 2: a recorder on 255 stands for the head's link (it sends
// what the head says into the node's list); a ghost attaches with kind 2.
struct GhostClient : ServingConsole
{
    TTimerList timers;
    TRecordingNode* link = nullptr;
    TRecordingNode* master = nullptr;
    std::unique_ptr<TcpTestClient> peer;

    void SetUp() override
    {
        ServingConsole::SetUp();
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        ex.TimerList = &timers;
        link = local("link", NodeConsole, 128);
        master = local("master", Sonar, 100);
        peer = attached(attach(Sonar, 200, atSonar, rctSonarGhost));
    }

    Ghost* ghost() const
    {
        const auto objs = clientObjects(ex, Sonar);
        return objs.size() == 1 ? qobject_cast<Ghost*>(objs[0]) : nullptr;
    }

    // The head speaks: into the node's list, as its link would hand it on.
    void fromHead(const TConMsg& m) { ex.Send(link, Sonar, false, m); }
    void boardUserSeen()
    {
        TConMsg v(26);
        v.setTx(Sonar);
        v.setRx(NodeConsole);
        v.setMsgType(mtVersionData);
        v.setSeq(SeqSingle);
        v.setU32(ConMsgOffset::Payload, 0x0105);
        fromHead(v);
        TConMsg b(265);
        b.setTx(Sonar);
        b.setRx(NodeConsole);
        b.setMsgType(mtBBUserData);
        b.setSeq(SeqSingle);
        b.setU8(ConMsgOffset::Payload + 6, 1);
        fromHead(b);
    }
    // The console's master sends the head its parameters; its peers hear them too.
    void headParams(uint8_t step, uint16_t left = 0, uint16_t right = 6399)
    {
        TSonarParamsRec p;
        p.SetStep(step);
        p.SetLeftLimit(left);
        p.SetRightLimit(right);
        ex.Send(master, Sonar, false, MakeParamsCommand(p, Sonar));
    }
    void clientSends(const TConMsg& m) { peer->sendMessage(bytesOf(m)); }
    void clientParams(uint16_t range, uint16_t bins, uint8_t step = 0, bool merge = false)
    {
        TSonarParamsRec p;
        p.SetRangeWord(range);
        p.SetBins(bins);
        p.SetStep(step);
        p.SetHeadControlBit(hasmot, merge);
        clientSends(MakeParamsCommand(p, Sonar));
    }
    // A head line of 40 samples, sample i = base + i.
    TConMsg line(uint16_t bearing, uint16_t range = 250, uint8_t base = 1, uint8_t step = 4)
    {
        SonarLine l;
        l.tx = Sonar;
        l.range = range;
        l.bearing = bearing;
        for (int i = 0; i < 40; ++i)
            l.samples.push_back(uint8_t(base + i));
        TConMsg m = l.build();
        m.setU8(HeadData::Step, step);
        m.setU16(HeadData::LeftLimit, 100);
        m.setU16(HeadData::RightLimit, 900);
        return m;
    }
    // Asks for n lines and returns them as they come.
    std::vector<QByteArray> lines(int n)
    {
        const size_t before = peer->messages().size();
        for (int i = 0; i < n; ++i)
            clientSends(headRequest(mtSendData, Sonar));
        EXPECT_TRUE(peer->waitPackets(before + size_t(n), '@'));
        std::vector<QByteArray> out;
        const auto all = peer->messages();
        for (size_t i = before; i < all.size(); ++i)
            out.push_back(all[i].bytes);
        return out;
    }
    bool ghostHas(const std::function<bool(Ghost*)>& cond)
    {
        return runUntil([&] { return ghost() && cond(ghost()); });
    }
};

uint8_t bin(const QByteArray& line, int i)
{
    return uint8_t(line[HeadData::Samples + i]);
}
uint16_t word(const QByteArray& m, int at)
{
    return LE::get16(reinterpret_cast<const uint8_t*>(m.constData()) + at);
}

} // namespace

TEST_F(GhostClient, LeavesMasterAndListOrderAloneAndNeverReachesTheHead)
{
    ASSERT_NE(ghost(), nullptr);
    EXPECT_EQ(ghost()->Priority, 0);
    EXPECT_EQ(lastControl(*peer, MasterState).byte(ControlOffset::Value), 1);
    EXPECT_EQ(ex.GetMaster(Sonar), master);
    EXPECT_TRUE(master->CanSend());
    EXPECT_EQ(ex.GetNodeList(Sonar)->Last(), ghost());

    boardUserSeen();
    link->Clear();
    master->Clear();
    clientSends(headRequest(mtReBoot, Sonar));
    clientParams(250, 40);
    for (uint8_t t : {mtSendVersion, mtSendBBUser, mtSendData, mtHeadCommand})
        clientSends(headRequest(t, Sonar));
    ASSERT_TRUE(peer->waitPackets(2, '@'));   // version and board-user answered by the ghost
    TestSupport::runPending();
    EXPECT_TRUE(link->Messages().empty());
    EXPECT_TRUE(master->Messages().empty());
    EXPECT_TRUE(master->CanSend());
}

TEST_F(GhostClient, AliveEachSecondWithMasterState)
{
    for (int t = 1; t <= 3; ++t) {
        peer->clear();
        timers.Tick();
        ASSERT_TRUE(peer->waitPackets(1, '@'));
        ASSERT_TRUE(peer->waitPackets(2));
        const auto alive = peer->messages().at(0).bytes;
        ASSERT_EQ(alive.size(), 23);
        EXPECT_EQ(uint8_t(alive[ConMsgOffset::MsgType]), mtAlive);
        EXPECT_EQ(uint8_t(alive[ConMsgOffset::Tx]), NodeConsole);
        EXPECT_EQ(uint8_t(alive[ConMsgOffset::Rx]), Sonar);
        EXPECT_EQ(uint8_t(alive[ConMsgHeaderSize + 7]), 64);
        EXPECT_EQ(lastControl(*peer, MasterState).byte(ControlOffset::Value), 1);
    }
}

TEST_F(GhostClient, AnswersOnlyAfterTheHeadsBoardUser)
{
    for (uint8_t t : {mtSendVersion, mtSendBBUser, mtSendData})
        clientSends(headRequest(t, Sonar));
    clientSends(headRequest(mtSendData, Sonar));
    clientParams(250, 41);   // comes after the requests: once it is seen, they were too
    ASSERT_TRUE(ghostHas([](Ghost* g) { return g->ClientParams().Bins() == 41; }));
    EXPECT_EQ(ghost()->Pending(), 0);
    EXPECT_TRUE(peer->messages().empty());

    boardUserSeen();
    clientSends(headRequest(mtSendVersion, Sonar));
    clientSends(headRequest(mtSendBBUser, Sonar));
    ASSERT_TRUE(peer->waitPackets(2, '@'));
    EXPECT_EQ(uint8_t(peer->messages()[0].bytes[ConMsgOffset::MsgType]), mtVersionData);
    EXPECT_EQ(peer->messages()[0].bytes.size(), 26);
    EXPECT_EQ(uint8_t(peer->messages()[1].bytes[ConMsgOffset::MsgType]), mtBBUserData);
    EXPECT_EQ(peer->messages()[1].bytes.size(), 265);
    EXPECT_EQ(ghost()->StateFlags(), 192);
    clientParams(250, 40);
    EXPECT_TRUE(ghostHas([](Ghost* g) { return g->StateFlags() == 128; }));
    clientSends(headRequest(mtReBoot, Sonar));
    EXPECT_TRUE(ghostHas([](Ghost* g) { return g->StateFlags() == 64; }));
}

// Three requests in a row leave two pending; the third is not counted.
TEST_F(GhostClient, AtMostTwoRequestsPending)
{
    boardUserSeen();
    clientParams(250, 40);
    for (int i = 0; i < 3; ++i)
        clientSends(headRequest(mtSendData, Sonar));
    ASSERT_TRUE(ghostHas([](Ghost* g) { return g->Pending() == 2; }));
    TestSupport::runPending();
    EXPECT_EQ(ghost()->Pending(), 2);
    timers.Tick();
    ASSERT_TRUE(peer->waitPackets(1, '@'));
    EXPECT_EQ(uint8_t(peer->messages()[0].bytes[ConMsgHeaderSize]), 2);
    // Both come as lines arrive; then the pacing stops.
    fromHead(line(500));
    fromHead(line(510));
    ASSERT_TRUE(peer->waitPackets(3, '@'));
    EXPECT_TRUE(ghostHas([](Ghost* g) { return g->Pending() == 0; }));
}

// Client bin i takes the head's sample at i x (client range x samples / head range / bins),
// rounded half to even; what lies beyond the head's samples is 0.
TEST_F(GhostClient, ResamplesToTheClientsRangeAndBins)
{
    boardUserSeen();
    struct Case
    {
        const char* name;
        uint16_t clientRange;
        uint16_t bins;
        std::vector<std::pair<int, int>> expect;   // client bin, head sample index (-1: zero)
    };
    const uint16_t feet = 1u << HeadData::RangeUnitShift;
    const std::vector<Case> cases = {
        {"same range and bins", 250, 40, {{0, 0}, {1, 1}, {39, 39}}},
        {"twice the range", 500, 40, {{0, 0}, {1, 2}, {19, 38}, {20, -1}, {39, -1}}},
        {"half the range: halves to even", 125, 40, {{1, 0}, {3, 2}, {5, 2}, {7, 4}, {39, 20}}},
        {"the same range in feet", uint16_t(feet | 820), 40, {{0, 0}, {20, 20}, {39, 39}}},
        {"twice the bins", 250, 80, {{1, 0}, {2, 1}, {3, 2}, {79, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clientParams(c.clientRange, c.bins);
        fromHead(line(300));
        const auto got = lines(1);
        ASSERT_EQ(got.size(), 1u);
        const QByteArray& l = got[0];
        ASSERT_EQ(l.size(), HeadData::Samples + c.bins);
        EXPECT_EQ(word(l, HeadData::D), c.bins);
        EXPECT_EQ(word(l, HeadData::Range), c.clientRange);
        EXPECT_EQ(word(l, HeadData::Bearing), 300);
        for (const auto& [i, src] : c.expect)
            EXPECT_EQ(bin(l, i), src < 0 ? 0 : 1 + src) << "bin " << i;
    }
}

// A mechanically scanned head: lines are max-merged until the client's step is covered.
TEST_F(GhostClient, MergesLinesToTheClientsStep)
{
    boardUserSeen();
    headParams(4, 200, 800);
    clientParams(250, 40, 16, true);
    // Four lines in the sector, each brighter in one place; one outside it is dropped.
    fromHead(line(100));   // outside 200..800
    for (int k = 0; k < 4; ++k) {
        TConMsg m = line(uint16_t(300 + 4 * k), 250, 1, 4);
        m.setU8(HeadData::Samples + 10 * k, 250);
        fromHead(m);
    }
    fromHead(line(400));
    auto got = lines(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(word(got[0], HeadData::Bearing), 312);
    EXPECT_EQ(uint8_t(got[0][HeadData::Step]), 16);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(bin(got[0], 10 * k), 250) << k;
    EXPECT_EQ(bin(got[0], 5), 6);
    EXPECT_EQ(ghost()->Queued(), 1);

    // A client step below the head's: every line on its own.
    clientParams(250, 40, 2, true);
    fromHead(line(420));
    got = lines(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(word(got[0], HeadData::Bearing), 400);
    EXPECT_EQ(word(got[1], HeadData::Bearing), 420);
    EXPECT_EQ(uint8_t(got[1][HeadData::Step]), 4);
}

TEST_F(GhostClient, LimitsGuardTheBuffersAndTheTimer)
{
    boardUserSeen();
    // More bins than the line holds: 1501.
    clientParams(250, 5000);
    fromHead(line(300));
    auto got = lines(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 1547);
    EXPECT_EQ(word(got[0], HeadData::D), 1501);
    EXPECT_EQ(word(got[0], HeadData::N), 1532);

    // Pacing from the range's tenths, never below 10 ms, whatever the unit bits.
    struct Pace
    {
        uint16_t range;
        int ms;
    };
    for (const Pace& p : {Pace{5, 10}, Pace{0, 10}, Pace{1000, 100}, Pace{uint16_t(0xC000 | 1000), 100}}) {
        clientParams(p.range, 40);
        fromHead(line(300));
        ASSERT_EQ(lines(1).size(), 1u);
        EXPECT_EQ(ghost()->PacingInterval(), p.ms) << p.range;
    }
}

TEST_F(GhostClient, QueueTakesOnlyWholeScanLinesAndKeepsTheNewest)
{
    boardUserSeen();
    // Samples said to pass the message's end: not a line.
    TConMsg bad = line(300);
    bad.setU16(HeadData::D, 100);
    fromHead(bad);
    TConMsg profile = line(300);
    profile.setU8(HeadData::HeadType, HeadData::ProfileHeadType);
    fromHead(profile);
    EXPECT_EQ(ghost()->Queued(), 0);
    for (int i = 0; i < 150; ++i)
        fromHead(line(uint16_t(i)));
    EXPECT_EQ(ghost()->Queued(), 101);
    clientParams(250, 40);
    const auto got = lines(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(word(got[0], HeadData::Bearing), 49);
}

// Parameter commands shorter than they read are traced and change nothing; the client stays.
TEST_F(GhostClient, ShortParameterCommandsChangeNothing)
{
    clientParams(250, 40);
    ASSERT_TRUE(ghostHas([](Ghost* g) { return g->ClientParams().Bins() == 40; }));
    TSonarParamsRec p;
    p.SetBins(99);
    p.SetChanAdSpan(0, 77);
    TConMsg shortParams = MakeParamsCommand(p, Sonar);
    shortParams.setLength(82);
    clientSends(shortParams);
    TConMsg shortGains = MakeGainsCommand(p, Sonar);
    shortGains.setLength(31);
    clientSends(shortGains);
    clientSends(headRequest(mtReBoot, Sonar));
    ASSERT_TRUE(ghostHas([](Ghost* g) { return g->StateFlags() == 64; }));
    EXPECT_EQ(ghost()->ClientParams().Bins(), 40);
    EXPECT_EQ(ghost()->ClientParams().ChanAdSpan(0), 0);
    EXPECT_FALSE(peer->closed());
}
