// Start-up of a head as the master sees it, end to end: a head controller on the exchange,
// the simulated head behind it on the links' list, the watchdog driven by the timer list.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/device_defs.h"
#include "core/sonar_params.h"
#include "core/timer_list.h"
#include "sim/sim_head_node.h"
#include "support/head_request.h"
#include "support/pump.h"
#include "support/recording_logger.h"
#include "support/test_sonar_head.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr TNodes StartupHeadNode = 12;

using TestSupport::TestSonarHead;

// Exchange, timer list, logger stand-in and the simulated head; controllers join with join().
struct Startup
{
    TBasicConExchange ex;
    TTimerList timers;
    TestSupport::TRecordingLogger logger;
    TSimHeadNode sim{StartupHeadNode};
    std::vector<std::unique_ptr<TestSonarHead>> heads;

    explicit Startup(bool synchronous = true)
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when the test calls period()
        ex.SetLogger(&logger);
        sim.Synchronous = synchronous;
        head().SetLinesPerTick(1);   // one line per alive period, as a scanning head pings
        head().SetMotoringAlives(4);
        sim.SetConnection(&ex);
        sim.SetActive(true);
    }
    ~Startup()
    {
        heads.clear();
        sim.SetActive(false);
        ex.SetLogger(nullptr);
    }

    TSimHead& head() { return sim.Head(); }

    TestSonarHead& join(const QString& name, TPriority prio)
    {
        heads.push_back(std::make_unique<TestSonarHead>(name, prio, StartupHeadNode));
        TestSonarHead& h = *heads.back();
        h.SetConnection(&ex);
        h.TimerList = &timers;
        h.SetActive(true);
        return h;
    }

    // One alive period: the console's timer tick, then the head's (so a period in which the
    // head speaks leaves the watchdog at 0, and three silent ones time it out).
    void period(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            timers.Tick();
            sim.tick();
        }
    }

    std::vector<uint8_t> got() const
    {
        std::vector<uint8_t> t;
        for (const TConMsg& m : sim.Head().Received())
            t.push_back(m.MsgType());
        return t;
    }
    int got(uint8_t type) const { return sim.Head().ReceivedCount(type); }

    // Register a master and run it to steady data flow: reboot, two alives, version and
    // configuration, two motoring alives, parameters, first request, first line.
    TestSonarHead& runToData()
    {
        TestSonarHead& m = join("master", 100);
        period(7);
        return m;
    }
};

// The line a fresh head with these parameters sends as its n-th line.
std::vector<TConMsg> referenceLines(const TSonarParamsRec& p, int n)
{
    TSimHead ref(StartupHeadNode);
    ref.receive(MakeParamsCommand(p, StartupHeadNode));
    const TConMsg req = TestSupport::headRequest(mtSendData, StartupHeadNode);
    for (int i = 0; i < n; ++i)
        ref.receive(req);
    return ref.TakeAllOutput();
}

} // namespace

TEST(HeadStartup, MasterWalksTheHeadFromRebootToData)
{
    Startup s;
    TestSonarHead& m = s.join("master", 100);
    ASSERT_TRUE(m.CanSend());
    EXPECT_EQ(s.got(), std::vector<uint8_t>{mtReBoot}) << "becoming master reboots the head at once";
    EXPECT_EQ(s.head().Reboots(), 1);

    s.period();   // first alive without configuration: counted only
    EXPECT_EQ(s.got(), std::vector<uint8_t>{mtReBoot});
    EXPECT_EQ(m.AliveCount(), 1);
    EXPECT_EQ(m.alives, 1);

    s.period();   // second: version asked; the version reply asks for the configuration
    EXPECT_EQ(s.got(), (std::vector<uint8_t>{mtReBoot, mtSendVersion, mtSendBBUser}));
    EXPECT_EQ(m.versions, 1);
    EXPECT_EQ(m.configs, 1);
    EXPECT_TRUE(m.HasUserCfg);
    EXPECT_EQ(m.GetHeadType(), 1);

    s.period(2);  // the head's motor is still moving: parameters wait
    EXPECT_EQ(s.got(mtHeadCommand), 0);
    EXPECT_TRUE(s.head().NeedsParams());

    s.period();   // motor stopped: parameters, once
    EXPECT_EQ(s.got(mtHeadCommand), 1);
    EXPECT_FALSE(s.head().NeedsParams());
    EXPECT_EQ(s.head().Params(), m.Params);
    EXPECT_EQ(s.head().Params().AdSpan(), 60) << "channel values selected before sending";
    EXPECT_EQ(s.head().Params().SelGain(0), 90);
    EXPECT_EQ(s.head().Params().Slope(0), 110);
    EXPECT_EQ(s.got(mtSendData), 0);

    s.period();   // parameters present, nothing queued: the first request
    EXPECT_EQ(s.got(mtSendData), 1);
    EXPECT_TRUE(m.lines.empty());

    // From here each period brings one line; each line asks for the next, and the alive that
    // reports it queued asks for nothing.
    s.period(10);
    EXPECT_EQ(m.lines.size(), 10u);
    EXPECT_EQ(s.got(mtSendData), 11);
    EXPECT_EQ(s.head().LinesRequested(), 1) << "exactly one request outstanding";
    EXPECT_EQ(s.got(mtHeadCommand), 1) << "parameters went out exactly once";
    EXPECT_EQ(s.got(mtReBoot), 1);
    EXPECT_EQ(m.timeouts, 1) << "only the reboot at take-over";

    const TConMsgView first = m.lines[0];
    EXPECT_EQ(first.MsgType(), mtHeadData);
    EXPECT_EQ(first.Tx(), StartupHeadNode);
    EXPECT_EQ(first.u16(22), 250);
    EXPECT_EQ(first.u8(31), 60);
    EXPECT_EQ(first.u16(42), 1000);
    EXPECT_EQ(first.u16(44), 40);
    EXPECT_EQ(m.lines[1].view().u16(42), 1032);
}

TEST(HeadStartup, MultiPartLinesAreJoinedByteExact)
{
    Startup s;
    s.head().SetMaxPartPayload(20);   // a 40-bin line's 71 payload bytes come in 4 parts
    TestSonarHead& m = s.runToData();
    s.period(5);
    ASSERT_EQ(m.lines.size(), 6u);
    const auto ref = referenceLines(m.Params, 6);
    ASSERT_EQ(ref.size(), 6u);
    for (size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(m.lines[i].Length(), ref[i].Length()) << i;
        EXPECT_EQ(0, std::memcmp(m.lines[i].data(), ref[i].data(), ref[i].Length())) << "line " << i;
    }
}

TEST(HeadStartup, ALostPartDropsTheLineAndTheNextAliveAsksAgain)
{
    Startup s;
    s.head().SetMaxPartPayload(20);
    TestSonarHead& m = s.runToData();
    const size_t before = m.lines.size();
    const int requests = s.got(mtSendData);

    s.head().SkipPartOfNext(1, mtHeadData);
    s.period();   // the broken line is dropped: no data, no request from it
    EXPECT_EQ(m.lines.size(), before);
    EXPECT_EQ(s.got(mtSendData), requests);
    s.period();   // the head reports nothing queued: the master asks again
    EXPECT_EQ(s.got(mtSendData), requests + 1);
    s.period();
    EXPECT_EQ(m.lines.size(), before + 1);

    s.head().AbortNextAfter(2, mtHeadData);
    s.period(2);
    EXPECT_EQ(m.lines.size(), before + 1);
    s.period();
    EXPECT_EQ(m.lines.size(), before + 2);
    EXPECT_EQ(s.head().LinesRequested(), 1);
}

TEST(HeadStartup, AliveWithLinesQueuedSendsPendingButRequestsNothing)
{
    Startup s;
    TestSonarHead& m = s.runToData();
    s.head().SetLinesPerTick(0);   // the head holds its lines
    const TConMsg req = TestSupport::headRequest(mtSendData, StartupHeadNode);
    s.head().receive(req);
    s.head().receive(req);
    ASSERT_EQ(s.head().LinesRequested(), 3);

    const int requests = s.got(mtSendData);
    m.Ping();
    m.SendParams();
    const int alivesBefore = m.alives;
    s.period();
    EXPECT_EQ(m.alives, alivesBefore + 1);
    EXPECT_EQ(s.got(mtResponderPing), 1);
    EXPECT_EQ(s.got(mtHeadCommand), 2);
    EXPECT_EQ(s.got(mtSendData), requests) << "byte 0 = 3: no request";
}

TEST(HeadStartup, SilenceTimesOutAndTheNextAliveStartsAgainAtVersion)
{
    Startup s;
    TestSonarHead& m = s.runToData();
    const int alives = m.alives;
    s.head().Silence(3);
    s.period(2);
    EXPECT_EQ(m.timeouts, 1);
    s.period();   // third tick without traffic
    EXPECT_EQ(m.timeouts, 2);
    EXPECT_EQ(m.invalidations, 1);
    EXPECT_FALSE(m.HasUserCfg) << "records forgotten";
    EXPECT_TRUE(m.TimedOut());
    EXPECT_EQ(m.alives, alives);

    const int versions = s.got(mtSendVersion);
    s.period();   // the head speaks again: version asked at once, OnAlive raised
    EXPECT_EQ(s.got(mtSendVersion), versions + 1);
    EXPECT_EQ(m.alives, alives + 1);
    EXPECT_EQ(s.got(mtReBoot), 1) << "no configuration held, so no reboot";
    EXPECT_TRUE(m.HasUserCfg);
    EXPECT_FALSE(m.TimedOut());

    const size_t lines = m.lines.size();
    s.period(3);   // parameters again, then data
    EXPECT_EQ(s.got(mtHeadCommand), 2);
    EXPECT_GT(m.lines.size(), lines);
}

TEST(HeadStartup, PriorityZeroObserverNeverSends)
{
    std::vector<uint8_t> alone, observed;
    size_t masterLines = 0;
    {
        Startup s;
        TestSonarHead& m = s.runToData();
        s.period(5);
        alone = s.got();
        masterLines = m.lines.size();
    }
    Startup s;
    TestSonarHead& obs = s.join("observer", 0);
    EXPECT_FALSE(obs.CanSend());
    EXPECT_TRUE(s.got().empty()) << "an observer alone does not reboot the head";
    obs.Ping();
    obs.SendParams();
    obs.GetVersion();
    s.period(2);
    EXPECT_TRUE(s.got().empty());

    TestSonarHead& m = s.join("master", 100);
    s.period(7 + 5);
    observed = s.got();
    EXPECT_EQ(observed, alone) << "the head hears exactly what it hears without the observer";
    EXPECT_EQ(m.lines.size(), masterLines);
    EXPECT_EQ(obs.lines.size(), m.lines.size()) << "the observer sees every line";
    EXPECT_TRUE(obs.HasUserCfg);
    EXPECT_FALSE(obs.CanSend());
}

TEST(HeadStartup, ObjectJoiningBehindTheMasterLearnsTheHeadAtOnce)
{
    Startup s;
    TestSonarHead& m = s.runToData();
    const size_t heard = s.head().Received().size();
    const size_t linesBefore = m.lines.size();

    TestSonarHead& j = s.join("joiner", 100);   // equal priority: behind the master
    EXPECT_EQ(s.ex.GetMaster(StartupHeadNode), &m);
    EXPECT_EQ(j.versions, 1);
    EXPECT_EQ(j.configs, 1);
    EXPECT_EQ(j.fpgaVersions, 0) << "this head has no FPGA version";
    EXPECT_TRUE(j.HasUserCfg);
    EXPECT_EQ(j.GetHeadType(), 1);
    EXPECT_EQ(0, std::memcmp(j.UserCfgMsg().data(), m.UserCfgMsg().data(), TConHead::UserCfgMsgSize));
    EXPECT_EQ(s.head().Received().size(), heard) << "joining sends nothing to the head";

    s.period();   // the master sends its parameters again for the newcomer's sake
    EXPECT_EQ(s.got(mtHeadCommand), 2);
    s.period(3);
    EXPECT_EQ(j.lines.size(), m.lines.size() - linesBefore) << "the joiner sees every later line";
    EXPECT_FALSE(j.lines.empty());
}

// Instrument controllers reboot their head when they are switched on. An object that joins a
// running head must keep the configuration the master shared with it: its reboot goes nowhere,
// so nothing would ever bring the configuration back.
TEST(HeadStartup, AJoinersRebootKeepsTheSharedConfigurationOnlyTheMastersRestartsTheHead)
{
    for (const TPriority prio : {TPriority(0), TPriority(100)}) {
        SCOPED_TRACE(int(prio));
        Startup s;
        TestSonarHead& m = s.runToData();
        TestSonarHead& j = s.join("joiner", prio);
        s.head().ClearReceived();
        ASSERT_TRUE(j.HasUserCfg);

        j.Reboot();
        EXPECT_TRUE(j.HasUserCfg);
        EXPECT_EQ(j.GetHeadType(), 1);
        EXPECT_EQ(j.timeouts, 0);
        EXPECT_TRUE(s.got().empty()) << "a joiner's reboot does not reach the head";
        const size_t linesBefore = j.lines.size();
        s.period(3);
        EXPECT_GT(j.lines.size(), linesBefore) << "the joiner still reads the head's lines";
        EXPECT_TRUE(m.HasUserCfg);

        // The master's reboot still restarts the head, and both learn its configuration anew.
        const int timeouts = m.timeouts;
        m.Reboot();
        EXPECT_FALSE(m.HasUserCfg);
        EXPECT_EQ(m.timeouts, timeouts + 1);
        EXPECT_EQ(s.got(mtReBoot), 1);
        const int configs = j.configs;
        const size_t masterLines = m.lines.size(), joinerLines = j.lines.size();
        s.period(7);
        EXPECT_TRUE(m.HasUserCfg);
        EXPECT_GT(j.configs, configs);
        EXPECT_GT(m.lines.size(), masterLines);
        EXPECT_EQ(j.lines.size() - joinerLines, m.lines.size() - masterLines);
    }
}

TEST(HeadStartup, NothingIsSentWhileReplaying)
{
    Startup s;
    TestSonarHead& m = s.runToData();
    s.logger.replaying = true;
    const size_t heard = s.head().Received().size();
    EXPECT_FALSE(m.CanSend());

    s.period(4);
    m.Ping();
    m.RequestData();
    TestSonarHead& late = s.join("late", 200);   // in front, but a replay has no master
    EXPECT_EQ(s.ex.GetMaster(StartupHeadNode), &late);
    s.period(2);
    EXPECT_EQ(s.head().Received().size(), heard);

    s.logger.replaying = false;
    s.period(3);
    EXPECT_GT(s.head().Received().size(), heard);
}

TEST(HeadStartup, FastScanLinesArriveWhole)
{
    Startup s;
    s.head().SetFastScan(true);
    s.head().SetFastScanZeros(5);
    s.head().SetMaxPartPayload(16);
    TestSonarHead& m = s.runToData();
    s.period(3);
    ASSERT_EQ(m.lines.size(), 4u);
    EXPECT_EQ(m.scanLines, 4);
    EXPECT_EQ(s.head().ReceivedCount(mtSendData), 5);
    for (size_t i = 0; i < m.lines.size(); ++i) {
        const TConMsgView v = m.lines[i];
        const int samples = 40 - 5;
        const int nPrime = 9 + samples;
        EXPECT_EQ(v.MsgType(), mtHeadData);
        EXPECT_EQ(v.Length(), nPrime + 5 + 37) << "line " << i;
        EXPECT_EQ(v.u16(44), 40);
        const uint16_t bearing = v.u16(42);
        EXPECT_EQ(bearing, 1000 + 32 * i);
        for (int b = 0; b < 40; ++b)
            EXPECT_EQ(v.u8(46 + b), b < 5 ? 0 : TSimHead::Sample(bearing, b)) << "bin " << b;
    }
}

TEST(HeadStartup, ThroughTheEventLoopLikeARealLink)
{
    Startup s(false);
    TestSonarHead& m = s.join("master", 100);
    EXPECT_EQ(s.got(), std::vector<uint8_t>{mtReBoot});
    // Each period the head speaks; its words reach the controller a turn of the loop later.
    for (int i = 0; i < 12 && m.lines.size() < 3; ++i) {
        s.period();
        TestSupport::pumpPending();
    }
    EXPECT_GE(m.lines.size(), 3u);
    EXPECT_EQ(s.got(mtHeadCommand), 1);
    EXPECT_EQ(m.timeouts, 1);
    EXPECT_EQ(s.head().LinesRequested(), 1);
}
