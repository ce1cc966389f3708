/*
 * Tests the console-side head protocol of TConHead by driving head objects through the fixture's
 * rig. A test delivers messages as if from head node 20, ticks the timer list, and then checks
 * what went out on the link, the events the handlers recorded, the trace lines of the
 * "velkor.node" category and the logger's store. The start-up chain runs in order: a reboot on
 * becoming master, alive counting, a version request and then a BBUser request. After that come
 * parameters once the motor is still, and one data request per completed line. Other tests cover
 * the three-tick watchdog, passive observers, replay, multi-part joins and aborts, payloads that
 * arrive short, user-configuration send lengths, the auto-send stack, and logging each message
 * once when a master and an observer share a node.
 */
#include "support/head_fixture.h"

#include "core/sys_utils.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace HeadFixture;
using TestSupport::LogCapture;
using Types = std::vector<uint8_t>;

namespace {
// Each test gets a fresh Rig, with its head, link, events, timers and logger, which the test
// bodies use without qualification.
struct HeadProtocol : ::testing::Test, Rig {
};

// A head with settings of its own, switched on through TConHead::StartUp; each step records
// the state the head is in when it runs.
class StartingHead : public TConHead
{
public:
    // Priority 100 lets this head become master and send, as with the test heads built with 50 or
    // 100; priority 0 makes a passive observer. It uses node 21, so its traffic is apart from the
    // fixture head on node 20.
    StartingHead() : TConHead(nullptr)
    {
        setObjectName("starting");
        SetNode(StartingNode);
        Priority = 100;
    }
    // Switching off in the destructor releases the head before the base is destroyed, so each loop
    // pass of StartUpOfAHeadWithSettings begins with no head on.
    ~StartingHead() override { SetActive(false); }
    void SetActive(bool Value) override
    {
        // StartUp runs its steps in order: load, build, announce. A false result from load stops
        // it after the first step. Ready is still false during build and true by announce, while
        // Active and AutoSend only come on after announce returns. The last argument decides
        // whether an already active head reboots again on a repeated switch-on.
        StartUp(
            Value,
            [this] {
                steps << "load";
                // Returning false marks the settings unusable, so build and announce are skipped
                // and the head stays off.
                return loads;
            },
            [this] { steps << QString("build ready=%1").arg(Ready); },
            [this] {
                steps << QString("announce ready=%1 active=%2 autosend=%3").arg(Ready).arg(Active()).arg(AutoSend());
                // This is the only route to OnParams in the test, which must fire exactly once per
                // successful start.
                SendParams();
            },
            rebootEach);
    }

    // Exposes Ready so the test can check it after StartUp.
    bool IsReady() const { return Ready; }

    static constexpr TNodes StartingNode = 21;
    bool loads = true;
    // When true, a second switch-on while already on still sends a reboot, raising the count from
    // 2 to 3.
    bool rebootEach = false;
    QStringList steps;
};

// Checks a bare command: 15 bytes with no payload, sent from the console to nd as a single part,
// with the node field also set to nd. ASSERT_NE leaves only this helper on null, so the caller
// goes on.
void expectCommand(const TConMsg* m, uint8_t type, TNodes nd)
{
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Length(), 15);
    EXPECT_EQ(m->Tx(), NodeConsole);
    EXPECT_EQ(m->Rx(), nd);
    EXPECT_EQ(m->MsgType(), type);
    EXPECT_EQ(m->Seq(), SeqSingle);
    EXPECT_EQ(m->Node(), nd);
}
} // namespace

TEST_F(HeadProtocol, StartUpSequence)
{
    // The capture only gathers lines while it exists, so it has to be created before the first
    // message is handled.
    LogCapture traces("velkor.node");
    head.SetActive(true);
    ASSERT_EQ(link.Types(), Types{mtReBoot});   // at once, on becoming master
    expectCommand(&link.Messages()[0], mtReBoot, HeadNode);
    // Becoming master also reports a timeout for node 20, because nothing is known of the head
    // yet.
    EXPECT_EQ(events, QStringList({"Master 20", "Timeout 20"}));
    link.Clear();
    events.clear();

    deliver(alive(0));   // the first alive without configuration is only counted
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_EQ(head.AliveCount(), 1);
    deliver(alive(AliveSentCfg));   // SentCfg from a head whose configuration we lack counts the same
    ASSERT_EQ(link.Types(), Types{mtSendVersion});
    expectCommand(&link.Messages()[0], mtSendVersion, HeadNode);

    // The version reply leads straight to the BBUser request, without waiting for another alive.
    deliver(version(1));
    EXPECT_EQ(link.Types(), (Types{mtSendVersion, mtSendBBUser}));
    EXPECT_EQ(head.GetHeadType(), 1);

    deliver(bbUser(0));
    EXPECT_TRUE(head.HasUserCfg);
    EXPECT_TRUE(head.ParamsDirty);
    EXPECT_EQ(head.UserCfg().HeadType(), 1);   // a zero type byte takes the head type
    EXPECT_EQ(events, QStringList({"Alive 20", "Alive 20", "Version 20", "BBUser 20"}));
    // Both alives are traced with the same flags, and each request is traced before its reply.
    EXPECT_EQ(traces.lines(), QStringList({"Alive from 20, HasParams=1, SentCfg=0, Motoring=0, WillSend=0",
                                         "Alive from 20, HasParams=1, SentCfg=0, Motoring=0, WillSend=0",
                                         "GetVersion to 20", "Version from 20", "GetBBUser to 20",
                                         "BBUser from 20"}));
    link.Clear();
    events.clear();

    // no parameters while the motor moves, then exactly once
    deliver(alive(AliveSentCfg | AliveMotoring));
    // The second argument of alive is the head's queued-message count; here it is zero, yet
    // nothing is sent while the motoring flag is set.
    deliver(alive(AliveSentCfg | AliveMotoring));
    EXPECT_TRUE(traces.has("Alive from 20, HasParams=0, SentCfg=1, Motoring=1, WillSend=0"));
    EXPECT_FALSE(events.contains("Params 20"));
    EXPECT_TRUE(head.ParamsDirty);
    // The motor has stopped, so the parameters go out once, but a queue count of 2 holds back the
    // data request.
    deliver(alive(AliveSentCfg, 2));
    EXPECT_EQ(events.count("Params 20"), 1);
    EXPECT_FALSE(head.ParamsDirty);
    EXPECT_TRUE(link.Messages().empty());   // the head still has two messages queued
    deliver(alive(AliveSentCfg, 0));
    EXPECT_EQ(events.count("Params 20"), 1);
    ASSERT_EQ(link.Types(), Types{mtSendData});
    const TConMsg& req = link.Messages()[0];
    // A data request is 19 bytes: the 15-byte header and a 32-bit time at offset 15 taken from the
    // rig's clock.
    EXPECT_EQ(req.Length(), 19);
    EXPECT_EQ(req.Rx(), HeadNode);
    EXPECT_EQ(req.u32(15), clock.MsOfDay());

    // one request per complete line, one OnData each
    link.Clear();
    events.clear();
    // A default line is 62 bytes in one part; finishing it asks for the next one at once.
    deliver(headData());
    EXPECT_EQ(link.Types(), Types{mtSendData});
    EXPECT_EQ(events, QStringList{"Data 20 len=62"});

    link.Clear();
    events.clear();
    std::vector<uint8_t> joined;
    head.OnData = [&](TConHead*, TNodes, const TConMsgView& m) {
        joined.assign(m.data(), m.data() + m.Length());
    };
    // The three parts carry 20, 20 and 7 bytes, starting at values 0, 20 and 40. 0x82 marks the
    // last part, with part index 2. The parts join to 15 + 47 = 62 bytes, and the data request and
    // OnData wait for the last part.
    deliver(headData(20, 0, 0));
    deliver(headData(20, 1, 20));
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_TRUE(joined.empty());
    deliver(headData(7, 0x82, 40));
    EXPECT_EQ(link.Types(), Types{mtSendData});
    ASSERT_EQ(joined.size(), 62u);
    // The joined message is rewritten as a single-part message.
    EXPECT_EQ(joined[13], SeqSingle);
    for (int i = 0; i < 47; ++i)
        ASSERT_EQ(joined[size_t(15 + i)], i);
    // Both the one-part line and the joined line reached processing, and each was logged once.
    EXPECT_EQ(head.processed, (std::vector<int>{62, 62}));
    EXPECT_EQ(logger.Count(mtHeadData), 2);
}

TEST_F(HeadProtocol, StartUpOfAHeadWithSettings)
{
    struct Case {
        bool loads, rebootEach;
        QStringList steps, stepsAfterASecondSwitchOn;
        int reboots, rebootsAfterASecondSwitchOn;
    };
    // A head that comes on reboots once on becoming master and once more to start on its
    // settings.
    const QStringList started{"load", "build ready=0", "announce ready=1 active=0 autosend=0"};
    // For each case: the settings flags, the steps after the first and second switch-on, and the
    // reboot counts after each.
    const Case cases[] = {
        {true, false, started, started, 2, 2},
        {true, true, started, started, 2, 3},
        // Unusable settings: the head stays off, and each switch-on tries them again.
        {false, false, {"load"}, {"load", "load"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loads " << c.loads << " rebootEach " << c.rebootEach);
        link.Clear();
        StartingHead h;
        h.loads = c.loads;
        h.rebootEach = c.rebootEach;
        // Each StartingHead gets the rig's connection and timer list directly, because it is not
        // set up through the fixture's helpers.
        h.SetConnection(&ex);
        h.TimerList = &timers;
        int params = 0;
        h.OnParams = [&](TConHead*, TNodes) { ++params; };
        // Counts every reboot sent so far; the link is cleared only at the start of each case, so
        // the count adds up across both switch-ons.
        const auto reboots = [&] {
            const std::vector<uint8_t> sent = link.Types();
            return int(std::count(sent.begin(), sent.end(), mtReBoot));
        };

        h.SetActive(true);
        EXPECT_EQ(h.steps, c.steps);
        EXPECT_EQ(params, c.loads ? 1 : 0);   // announced once, before anything could go out
        EXPECT_EQ(h.IsReady(), c.loads);
        EXPECT_EQ(h.Active(), c.loads);
        EXPECT_EQ(h.AutoSend(), c.loads);
        EXPECT_EQ(reboots(), c.reboots);

        h.SetActive(true);   // on already: nothing loads again
        EXPECT_EQ(h.steps, c.stepsAfterASecondSwitchOn);
        EXPECT_EQ(reboots(), c.rebootsAfterASecondSwitchOn);

        // Switching off runs no step: the step list stays as it was after the second switch-on.
        h.SetActive(false);
        EXPECT_FALSE(h.Active());
        EXPECT_EQ(h.steps, c.stepsAfterASecondSwitchOn);
    }
}

TEST_F(HeadProtocol, AliveWithQueuedMessagesSendsPendingButNoRequest)
{
    bringUp();
    // These three calls only mark work as pending. The next alive sends it in the order aux text,
    // ping, BBUser data.
    head.QueueAux("abc");
    head.Ping();
    head.PostUserCfg();
    // A queue count of 3 sends the pending items but holds back the data request.
    deliver(alive(AliveSentCfg, 3));
    EXPECT_EQ(link.Types(), (Types{mtAuxData, mtResponderPing, mtBBUserData}));
    EXPECT_TRUE(head.PendingAux().isEmpty());
    EXPECT_FALSE(head.PingPending);
    EXPECT_FALSE(head.UserCfgPending);

    link.Clear();
    deliver(alive(AliveSentCfg, 3));
    EXPECT_TRUE(link.Messages().empty());
    deliver(alive(AliveSentCfg, 0x80));   // bit 7 is no count
    EXPECT_EQ(link.Types(), Types{mtSendData});

    link.Clear();
    // Both AutoGetData off and Paused stop the request even when the queue count is zero.
    head.AutoGetData = false;
    deliver(alive(AliveSentCfg, 0));
    EXPECT_TRUE(link.Messages().empty());
    head.AutoGetData = true;
    head.Paused = true;
    deliver(alive(AliveSentCfg, 0));
    EXPECT_TRUE(link.Messages().empty());
}

TEST_F(HeadProtocol, NeedsParamsBitSendsParametersAgain)
{
    bringUp();
    // With the config already held, the NeedsParams bit raises OnParams again and puts nothing on
    // the link.
    deliver(alive(AliveSentCfg | AliveNeedsParams));
    EXPECT_EQ(events.count("Params 20"), 1);
    EXPECT_TRUE(link.Messages().empty());
}

TEST_F(HeadProtocol, WatchdogTimesOutAfterThreeSilentTicks)
{
    bringUp();
    // The watchdog counts ticks since the last sign of life. ActivitySeen and any delivered
    // message reset it, so after two ticks following each reset the head is still alive, and the
    // third tick times it out.
    timers.Tick();
    timers.Tick();
    head.ActivitySeen();   // a link heard the node
    timers.Tick();
    timers.Tick();
    deliver(fromHead(mtDopplerData, {1, 2}));   // any message is traffic
    timers.Tick();
    timers.Tick();
    EXPECT_FALSE(head.TimedOut());
    EXPECT_TRUE(events.isEmpty());

    timers.Tick();
    EXPECT_TRUE(head.TimedOut());
    // The timeout drops the configuration flag and raises Invalidate and then Timeout.
    EXPECT_FALSE(head.HasUserCfg);
    EXPECT_EQ(events, QStringList({"Invalidate 20", "Timeout 20"}));
    TNodeParamsRec p;
    head.GetParamsRec(p);
    EXPECT_EQ(p.Length(), 265);   // the record stays for the logger; only the flags go

    // the next alive, with or without SentCfg, asks for the version at once
    link.Clear();
    events.clear();
    deliver(alive(AliveSentCfg));
    EXPECT_EQ(link.Types(), Types{mtSendVersion});
    EXPECT_EQ(events, QStringList{"Alive 20"});
    EXPECT_FALSE(head.TimedOut());
}

TEST_F(HeadProtocol, AliveAfterTimeoutWithConfigurationRebootsWithoutOnAlive)
{
    bringUp();
    for (int i = 0; i < 3; ++i)
        timers.Tick();
    ASSERT_TRUE(head.TimedOut());
    // A configuration is given back while the head counts as lost.
    head.SetUserCfg(head.UserCfg());   // a dialog hands a configuration back meanwhile
    link.Clear();
    events.clear();

    // Because a configuration is held, the alive after a timeout reboots the head and reports
    // Timeout instead of calling OnAlive. It also clears the configuration and the alive count, so
    // start-up begins again.
    deliver(alive(AliveSentCfg));
    EXPECT_EQ(link.Types(), Types{mtReBoot});
    EXPECT_EQ(events, QStringList{"Timeout 20"});
    EXPECT_FALSE(head.HasUserCfg);
    EXPECT_EQ(head.AliveCount(), 0);
    EXPECT_FALSE(head.TimedOut());
}

TEST_F(HeadProtocol, PassiveObserverNeverSends)
{
    // Priority 0 makes this object a pure observer of node 20.
    TestHead obs("obs", HeadNode, 0);
    setUp(obs);
    record(obs);
    obs.SetActive(true);
    EXPECT_FALSE(obs.CanSend());
    // Every send path below is tried: the link stays empty and nothing is even queued, yet
    // incoming traffic is still handled.
    deliverStartUpTraffic();
    deliver(fromHead(mtPerformanceData, {}));
    obs.Reboot();
    obs.GetVersion();
    obs.SendAux("x");
    obs.QueueAux("y");
    obs.Ping();
    obs.PostUserCfg();
    obs.RequestData();
    obs.SendUserCfg();
    obs.SendCommandTo(mtSendVersion, 7);
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_TRUE(obs.PendingAux().isEmpty());
    EXPECT_TRUE(events.contains("obs:Data 20 len=62"));   // it still watches

    // a silent head: only the master declares it lost; the observer keeps what it knows
    obs.SetUserCfg(obs.UserCfg());
    events.clear();
    for (int i = 0; i < 3; ++i)
        timers.Tick();
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
    EXPECT_TRUE(obs.HasUserCfg);
}

TEST_F(HeadProtocol, ObjectBehindMasterSendsNothingAndTakesOverWithReboot)
{
    bringUp();
    // The fixture head was brought up first and stays master. This second object at priority 50
    // sends nothing, even for its own GetVersion.
    TestHead second("second", HeadNode, 50);
    setUp(second);
    second.SetActive(true);
    deliver(alive(AliveSentCfg, 3));
    deliver(alive(AliveSentCfg, 3));
    second.GetVersion();
    EXPECT_TRUE(link.Messages().empty());

    // When the master goes off, the next object takes over and reboots the head at once.
    head.SetActive(false);
    ASSERT_TRUE(second.CanSend());
    EXPECT_EQ(link.Types(), Types{mtReBoot});
}

TEST_F(HeadProtocol, NewcomerReceivesVersionFpgaVersionAndConfig)
{
    for (bool withFpga : {false, true}) {
        SCOPED_TRACE(withFpga ? "with FPGA version" : "without FPGA version");
        // A local rig per pass, so the run with the FPGA version starts fresh; the fixture's own
        // rig is unused here.
        Rig r;
        r.bringUp();
        if (withFpga)
            r.deliver(fromHead(mtFpgaVersion, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
        TestHead second("second", HeadNode, 50);
        r.setUp(second);
        r.record(second);
        r.link.Clear();
        r.events.clear();

        // A newcomer copies version, FPGA version and configuration from the master object on the
        // same node without asking the head, so the link stays empty and the copied messages match
        // byte for byte.
        second.SetActive(true);
        QStringList expected{"second:Master 20", "Master 20", "second:Version 20"};
        if (withFpga)
            expected << "second:FpgaVersion 20";
        expected << "second:BBUser 20";
        EXPECT_EQ(r.events, expected);
        EXPECT_TRUE(r.link.Messages().empty());
        EXPECT_TRUE(second.HasUserCfg);
        EXPECT_EQ(second.HasFpgaVersion, withFpga);
        EXPECT_EQ(second.GetHeadType(), 1);
        EXPECT_EQ(0, std::memcmp(second.UserCfgMsg().data(), r.head.UserCfgMsg().data(), 265));
        EXPECT_EQ(0, std::memcmp(second.VersionMsg().data(), r.head.VersionMsg().data(), 26));
        // The master marks its parameters dirty, and the next alive sends them.
        EXPECT_TRUE(r.head.ParamsDirty);   // the master sends its parameters again

        r.events.clear();
        r.deliver(alive(AliveSentCfg));
        EXPECT_TRUE(r.events.contains("Params 20"));
        EXPECT_TRUE(r.link.Messages().empty());
    }
}

TEST_F(HeadProtocol, NothingIsSentWhileReplaying)
{
    // With the logger replaying, messages are handled and reported through the replay hook, but
    // sends are dropped.
    logger.replaying = true;
    head.SetActive(true);
    deliverStartUpTraffic();
    deliver(fromHead(mtAttitudeData, std::vector<uint8_t>(18, 1)));
    head.SendAux("x");
    head.SendCommand(mtSendVersion);
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_TRUE(events.contains("Data 20 len=62"));
    EXPECT_EQ(head.replayed, (std::vector<int>{mtHeadData, mtAttitudeData}));

    head.Invalidate(HeadNode);   // a replay keeps what it was told
    for (int i = 0; i < 3; ++i)
        timers.Tick();
    EXPECT_TRUE(head.HasUserCfg);
}

TEST_F(HeadProtocol, AuxTextIsCutTo101Characters)
{
    bringUp();
    // 150 characters are cut to 101: 15 header bytes + 2-byte count + 101 = 118, with the count at
    // offset 15 and the last character at 117.
    head.SendAux(QString(150, 'x'));
    const TConMsg* m = link.Last(mtAuxData);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Length(), 118);
    EXPECT_EQ(m->u16(15), 101);
    EXPECT_EQ(m->u8(117), 'x');
    EXPECT_EQ(m->Rx(), HeadNode);

    link.Clear();
    head.SendAux("");
    EXPECT_TRUE(link.Messages().empty());
    // After a long text, "hi" gives 15 + 2 + 2 = 19 bytes with its text at offset 17, so nothing
    // of the longer message carries over.
    head.SendAux("hi");   // a short text after a long one
    ASSERT_EQ(link.Messages().size(), 1u);
    EXPECT_EQ(link.Messages()[0].Length(), 19);
    EXPECT_EQ(link.Messages()[0].u8(17), 'h');
}

TEST_F(HeadProtocol, ReceivedAuxTextIsReportedAndLocalTextQueued)
{
    bringUp();
    QStringList texts;
    head.OnAux = [&](TConHead*, TNodes nd, const QString& s) { texts << QString("%1:%2").arg(nd).arg(s); };
    // A received payload is a 16-bit count and then the text. A count of 9 over two bytes yields
    // "de", and a count of 0 reports nothing.
    deliver(fromHead(mtAuxData, {3, 0, 'a', 'b', 'c'}));
    deliver(fromHead(mtAuxData, {9, 0, 'd', 'e'}));   // count beyond the message: what it holds
    deliver(fromHead(mtAuxData, {0, 0}));
    EXPECT_EQ(texts, QStringList({"20:abc", "20:de"}));
    EXPECT_TRUE(head.PendingAux().isEmpty());

    // text from a local source (Tx and Rx 0) goes on to the head
    TConMsg local = fromHead(mtAuxData, {2, 0, 'o', 'k'});
    local.setTx(0);
    local.setRx(0);
    head.Write(local);
    EXPECT_EQ(head.PendingAux(), QStringList{"ok"});
    EXPECT_EQ(logger.Count(mtAuxData), 4);
}

TEST_F(HeadProtocol, SendCommandToAnotherNode)
{
    bringUp();
    // SendCommandTo readdresses the prebuilt command message, which keeps node 33 afterwards.
    // SendCommand then addresses HeadNode again.
    head.SendCommandTo(mtSendVersion, 33);
    expectCommand(link.Last(mtSendVersion), mtSendVersion, 33);
    EXPECT_EQ(head.CommandMsg().Rx(), 33);
    EXPECT_EQ(head.CommandMsg().Node(), 33);
    head.SendCommand(mtSendBBUser);
    expectCommand(link.Last(mtSendBBUser), mtSendBBUser, HeadNode);

    // the prebuilt messages follow the object's node number
    TestHead other("other", 40, 100);
    other.SetNode(41);
    EXPECT_EQ(other.CommandMsg().Rx(), 41);
    EXPECT_EQ(other.CommandMsg().Node(), 41);
    setUp(other);
    other.SetActive(true);
    expectCommand(link.Last(mtReBoot), mtReBoot, 41);
}

TEST_F(HeadProtocol, PerformanceTimeoutAndNoReboot)
{
    bringUp();
    QStringList perf;
    head.OnPerformance = [&](TConHead*, TNodes nd) { perf << QString::number(nd); };
    // Performance data is answered with a SendPerformanceData command to the sending node.
    deliver(fromHead(mtPerformanceData, {}, SeqSingle, 20));
    EXPECT_EQ(perf, QStringList{"20"});
    expectCommand(link.Last(mtSendPerformanceData), mtSendPerformanceData, 20);

    // A timeout message from the head raises the Timeout event.
    deliver(fromHead(mtTimeout, {}));
    EXPECT_TRUE(events.contains("Timeout 20"));

    link.Clear();
    events.clear();
    // With NoReboot, Reboot sends nothing but still drops the configuration and reports Timeout.
    head.NoReboot = true;
    head.Reboot();
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_FALSE(head.HasUserCfg);
    EXPECT_EQ(events, QStringList{"Timeout 20"});
}

TEST_F(HeadProtocol, AutoSendStack)
{
    head.SetActive(true);
    LogCapture traces("velkor.node");
    events.clear();
    // Turning auto-send on while active sends the parameters; turning it on again sends nothing.
    head.SetAutoSend(true);   // switching on while active sends parameters
    head.SetAutoSend(true);
    EXPECT_EQ(events.count("Params 20"), 1);
    // Push saves the current state and turns auto-send off; only the pop that restores an on state
    // sends parameters.
    head.PushAutoSend();
    EXPECT_FALSE(head.AutoSend());
    head.PushAutoSend();
    head.PopAutoSend();
    EXPECT_FALSE(head.AutoSend());
    EXPECT_EQ(events.count("Params 20"), 1);
    head.PopAutoSend();
    EXPECT_TRUE(head.AutoSend());
    EXPECT_EQ(events.count("Params 20"), 2);
    EXPECT_FALSE(traces.has("Warning: AutoSendStack Underflow"));

    head.SetAutoSend(false);
    // Popping an empty stack traces a warning and turns auto-send on, which sends parameters a
    // third time.
    head.PopAutoSend();   // underflow: traced, and on
    EXPECT_TRUE(traces.has("Warning: AutoSendStack Underflow"));
    EXPECT_TRUE(head.AutoSend());
    EXPECT_EQ(events.count("Params 20"), 3);
}

TEST_F(HeadProtocol, ShortPayloadsReadAsZerosAndCountAsTraffic)
{
    bringUp();
    TAliveRec gotAlive;
    TVersionInfo gotVersion;
    TUserCfg gotCfg;
    TAttData gotAtt;
    TPrgReplyRec gotAck;
    TFpgaVersionInfo gotFpga;
    TFpgaCalibrationData gotCal;
    TV4DateTime gotClock;
    gotAtt.Roll1000 = 7;
    head.OnAlive = [&](TConHead*, TNodes, const TAliveRec& a) { gotAlive = a; };
    head.OnVersion = [&](TConHead*, TNodes, const TVersionInfo& v) { gotVersion = v; };
    head.OnBBUser = [&](TConHead*, TNodes, const TUserCfg& c) { gotCfg = c; };
    head.OnAttitudeData = [&](TConHead*, TNodes, const TAttData& a) { gotAtt = a; };
    head.OnPrgAck = [&](TConHead*, TNodes, const TPrgReplyRec& a) { gotAck = a; };
    head.OnFpgaVersion = [&](TConHead*, TNodes, const TFpgaVersionInfo& f) { gotFpga = f; };
    head.OnFpgaCalibrate = [&](TConHead*, TNodes, const TFpgaCalibrationData& c) { gotCal = c; };
    head.OnDateTime = [&](TConHead*, TNodes, const TV4DateTime& d, TDateTime) { gotClock = d; };

    struct Case { uint8_t type; int held; int record; };
    // Each case holds the bytes that arrive (held) and the record size in the trace (record);
    // bytes beyond held read as zero.
    const Case cases[] = {
        {mtAlive, 3, 8},          {mtVersionData, 4, 11},        {mtBBUserData, 10, 250},
        {mtAttitudeData, 12, 18}, {mtDateTime, 2, 7},            {mtPrgAck, 2, 3},
        {mtFpgaVersion, 6, 14},   {mtFpgaCalibrationData, 10, 66},
    };
    LogCapture traces("velkor.node");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Two ticks before and two after show the short message counted as traffic; otherwise the
        // watchdog would fire on the third tick.
        timers.Tick();
        timers.Tick();
        deliver(fromHead(c.type, std::vector<uint8_t>(size_t(c.held), 0xAA)));
        timers.Tick();
        timers.Tick();
        EXPECT_FALSE(head.TimedOut());
        EXPECT_TRUE(traces.has(QString("Short payload type=%1 from 20: %2 of %3 bytes, rest read as 0")
                                   .arg(c.type).arg(c.held).arg(c.record)));
    }
    EXPECT_EQ(gotAlive.Bytes[2], 0xAA);
    EXPECT_EQ(gotAlive.Bytes[3], 0);
    EXPECT_EQ(gotAlive.Flags(), 0);
    EXPECT_EQ(gotVersion.Version, 0xAAAAAAAAu);
    EXPECT_EQ(gotVersion.Second, 0u);
    // The stored version message keeps its full 15 + 11 = 26 bytes, with zero past the four bytes
    // that arrived.
    EXPECT_EQ(head.VersionMsg().Length(), 26);
    EXPECT_EQ(head.VersionMsg().u8(19), 0);
    EXPECT_EQ(gotCfg.Bytes[9], 0xAA);
    EXPECT_EQ(gotCfg.Bytes[10], 0);
    EXPECT_EQ(gotCfg.Bytes[249], 0);
    EXPECT_EQ(head.UserCfgMsg().Length(), 265);
    // Roll1000 is little-endian at payload offset 10. Bytes 10 and 11 were among the 12 held, and
    // 12 and 13 were not, giving 0x0000AAAA.
    EXPECT_EQ(gotAtt.Roll1000, int32_t(0x0000AAAA));   // two of its four bytes arrived
    EXPECT_EQ(gotAtt.Pitch1000, 0);
    EXPECT_EQ(gotClock.Minutes, 0xAA);
    EXPECT_EQ(gotClock.Hours, 0);
    // The ack value is little-endian over payload bytes 1 and 2; with byte 2 missing it is 0x00AA.
    EXPECT_EQ(gotAck.Code, 0xAA);
    EXPECT_EQ(gotAck.Value, 0xAA);
    EXPECT_EQ(head.PrgAckValue(), 0xAA);
    EXPECT_EQ(gotFpga.Bytes[5], 0xAA);
    EXPECT_EQ(gotFpga.Bytes[6], 0);
    EXPECT_EQ(head.FpgaVersionMsg().Length(), 29);
    EXPECT_EQ(gotCal.Bytes[9], 0xAA);
    EXPECT_EQ(gotCal.Bytes[10], 0);
    EXPECT_EQ(head.FpgaCalibration().Bytes[65], 0);
}

TEST_F(HeadProtocol, SendUserCfgLengthsAndGuards)
{
    struct Case { int headType; uint16_t word; uint8_t subtype; int expectLen; };
    // The cases rest on the length word and subtype of the configuration. A nonzero word gives 15
    // + word, as in 100 → 115 and 250 → 265, and above 250 the send is refused. With a zero word
    // the length comes from the head type or, for type 15, from a subtype below 32. An expectLen
    // of 0 means refused.
    const Case cases[] = {
        {1, 0, 0, 186},   {5, 0, 0, 52},     {1, 100, 0, 115},  {1, 250, 0, 265},
        {1, 251, 0, 0},   {1, 0xFFFF, 0, 0}, {15, 0, 16, 123},  {15, 0, 31, 144},
        {15, 0, 32, 0},   {15, 0, 255, 0},   {15, 30, 200, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("type %1 word %2 subtype %3").arg(c.headType).arg(c.word).arg(c.subtype).toStdString());
        Rig r;
        r.bringUp(c.headType);
        r.deliver(bbUser(c.word, 0, c.subtype));
        r.link.Clear();
        LogCapture traces("velkor.node");
        r.head.PostUserCfg();
        // SendPending flushes the posted configuration; refused or sent, the pending flag clears.
        r.head.SendPending();
        EXPECT_FALSE(r.head.UserCfgPending);
        if (c.expectLen == 0) {
            EXPECT_TRUE(r.link.Messages().empty());
            EXPECT_EQ(traces.countStarting("SendUserCfg to 20 refused"), 1);
            continue;
        }
        ASSERT_EQ(r.link.Messages().size(), 1u);
        const TConMsg& m = r.link.Messages()[0];
        EXPECT_EQ(m.Length(), c.expectLen);
        EXPECT_EQ(m.MsgType(), mtBBUserData);
        EXPECT_EQ(m.Tx(), NodeConsole);
        EXPECT_EQ(m.Rx(), HeadNode);
        EXPECT_EQ(m.Seq(), SeqSingle);
        EXPECT_EQ(m.Node(), HeadNode);
        // The payload sent is the stored configuration's payload, cut to the chosen length.
        EXPECT_EQ(0, std::memcmp(m.data() + 15, r.head.UserCfgMsg().data() + 15, size_t(c.expectLen - 15)));
    }
}

TEST_F(HeadProtocol, MultiPartErrorsDropThePartialMessage)
{
    bringUp();
    LogCapture traces("velkor.node");
    deliver(headData(10, 0));
    deliver(headData(10, 1));
    // Part 3 after part 1 aborts the join, and the closing part 0x84 that follows is dropped with
    // it.
    deliver(headData(10, 3));
    EXPECT_TRUE(traces.has("Not in SEQ,  ABORTED Expect=2, Got=3"));
    deliver(headData(10, 0x84));   // the rest of the broken line
    deliver(headData(10, 0));
    // An abort part in the middle of a join also ends it, so nothing was processed or requested.
    deliver(headData(0, SeqAbort));
    EXPECT_TRUE(traces.has("Not in SEQ,  ABORTED Expect=1, Got=127"));
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_TRUE(head.processed.empty());

    deliver(headData(10, 0));
    // A clean two-part line then joins to 15 + 10 + 10 = 35 bytes.
    deliver(headData(10, 0x81));
    EXPECT_EQ(head.processed, std::vector<int>{35});
    EXPECT_EQ(link.Types(), Types{mtSendData});
}

// A line in one part handled straight from the link must read as one joined would, and one
// that breaks into a join under way must still end the join with its trace.
TEST_F(HeadProtocol, OnePartLinesAreHandledWholeAlsoInsideABrokenJoin)
{
    bringUp();
    LogCapture traces("velkor.node");
    std::vector<uint8_t> seen;
    head.OnData = [&](TConHead*, TNodes, const TConMsgView& m) { seen.assign(m.data(), m.data() + m.Length()); };
    const TConMsg one = headData(12, SeqSingle, 5);
    deliver(one);
    // The handler sees the one-part message exactly as delivered.
    EXPECT_EQ(seen, std::vector<uint8_t>(one.data(), one.data() + one.Length()));
    deliver(headData(10, 0));
    // A single-part line arriving during a join aborts the join and is then handled whole: 15 + 12
    // = 27 bytes, starting at value 9. This leaves no part expected.
    deliver(headData(12, SeqSingle, 9));
    EXPECT_TRUE(traces.has("Not in SEQ,  ABORTED Expect=1, Got=0"));
    ASSERT_EQ(seen.size(), 27u);
    EXPECT_EQ(seen[15], 9);
    EXPECT_EQ(head.processed, (std::vector<int>{27, 27}));
    EXPECT_EQ(head.Lan().ExpectedPart(), 0);
    EXPECT_EQ(link.Types(), (Types{mtSendData, mtSendData}));
}

TEST_F(HeadProtocol, HeadDataWithoutConfigurationIsIgnored)
{
    head.SetActive(true);
    link.Clear();
    // Before any configuration, lines and scan messages are neither processed, joined nor
    // answered.
    deliver(headData(10, 0));
    deliver(headData());
    deliver(fromHead(mtScanHeader, std::vector<uint8_t>(31, 0)));
    deliver(fromHead(mtScanData, {13, 0, 15, 0, 0, 0, 4, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(head.processed.empty());
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_EQ(head.Lan().ExpectedPart(), 0);   // not even joined
}

TEST_F(HeadProtocol, FastScanLinesBecomeHeadData)
{
    bringUp();
    std::vector<uint8_t> hdr(31, 0);
    // The header field at message offset 33, payload offset 18, asks for two zero samples ahead of
    // the data.
    LE::put16(hdr.data() + (33 - 15), 2);   // two zero samples first
    deliver(fromHead(mtScanHeader, hdr));
    QStringList scans;
    head.OnScanData = [&](TConHead*, TNodes nd, const THeadReplyScanDataHdrRec& h) {
        scans << QString("%1 bearing=%2 samples=%3").arg(nd).arg(h.Bearing).arg(h.Samples);
    };
    // N' = 13: head type, two bytes, bearing 1600, 4 samples
    deliver(fromHead(mtScanData, {13, 0, 15, 0, 0, 0x40, 0x06, 4, 0, 1, 2, 3, 4}));
    EXPECT_EQ(scans, QStringList{"20 bearing=1600 samples=4"});
    EXPECT_EQ(events, QStringList{"Data 20 len=52"});   // 13 + 2 + 37
    EXPECT_EQ(head.processed, std::vector<int>{52});
    EXPECT_EQ(link.Types(), Types{mtSendData});

    // a data message that does not fit its own N' builds nothing and asks for nothing
    link.Clear();
    // An N' of 40 over a 10-byte payload builds no line and asks for nothing.
    deliver(fromHead(mtScanData, {40, 0, 15, 0, 0, 0, 0, 4, 0, 1}));
    EXPECT_EQ(scans.size(), 1);
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_EQ(head.Lan().ExpectedPart(), 0);
}

TEST_F(HeadProtocol, SpectrumTestAndFpgaTestDataJoinWithoutConfiguration)
{
    head.SetActive(true);
    link.Clear();
    std::vector<size_t> fpgaTest;
    head.OnFpgaTestData = [&](TConHead*, TNodes, TFpgaTestDataRec d) { fpgaTest.push_back(d.size()); };
    // Spectrum parts of 30 and 5 bytes join to 15 + 35 = 50 without any configuration and are
    // answered with a data request.
    deliver(fromHead(mtSpectData, std::vector<uint8_t>(30, 1), 0));
    deliver(fromHead(mtSpectData, std::vector<uint8_t>(5, 1), 0x81));
    EXPECT_EQ(head.spect, std::vector<int>{50});
    EXPECT_EQ(link.Types(), Types{mtSendData});

    head.AutoGetData = false;
    // A single test message is 15 + 4 = 19. With AutoGetData off, neither it nor the FPGA test
    // join adds a request.
    deliver(fromHead(mtTestData, std::vector<uint8_t>(4, 1)));
    EXPECT_EQ(head.test, std::vector<int>{19});
    deliver(fromHead(mtFpgaTestData, std::vector<uint8_t>(8, 1), 0));
    deliver(fromHead(mtFpgaTestData, std::vector<uint8_t>(8, 1), 0x81));
    // The FPGA test record holds only the 16 joined payload bytes, and the joined message is
    // logged once.
    EXPECT_EQ(fpgaTest, std::vector<size_t>{16});
    EXPECT_EQ(link.Types(), Types{mtSendData});
    EXPECT_EQ(logger.Count(mtFpgaTestData), 1);
}

TEST_F(HeadProtocol, PassThroughEvents)
{
    bringUp();
    QStringList got;
    head.OnGenericData = [&](TConHead*, TNodes nd, const TGenericDataRec& g) {
        got << QString("generic %1 kind=%2 bytes=%3").arg(nd).arg(g.Kind).arg(g.Data.size());
    };
    head.OnAdc = [&](TConHead*, TAdcRep a) { got << QString("adc %1").arg(a.size()); };
    head.OnAttitudeData = [&](TConHead*, TNodes nd, const TAttData& a) {
        got << QString("att %1 roll=%2 pitch=%3").arg(nd).arg(a.Roll1000).arg(a.Pitch1000);
    };
    head.OnPrgAck = [&](TConHead*, TNodes nd, const TPrgReplyRec& a) {
        got << QString("ack %1 %2 %3").arg(nd).arg(a.Code).arg(a.Value);
    };
    head.OnFpgaCalibrate = [&](TConHead*, TNodes nd, const TFpgaCalibrationData& c) {
        got << QString("cal %1 %2").arg(nd).arg(c.Bytes[65]);
    };
    head.OnDateTime = [&](TConHead*, TNodes nd, const TV4DateTime& d, TDateTime t) {
        got << QString("clock %1 %2 ").arg(nd).arg(d.Year, 0, 16)
                   + DoubleToDateTime(t).toString("yyyy-MM-dd hh:mm:ss");
    };
    int writes = 0;
    head.OnWrite = [&](TConNode*, const TConMsgView&) { ++writes; };

    // The generic payload is a 16-bit count of 3, a 16-bit kind of 9, and then the three data
    // bytes.
    deliver(fromHead(mtGenericData, {3, 0, 9, 0, 1, 2, 3}));
    deliver(fromHead(mtAdcData, {1, 2, 3, 4, 5}));
    std::vector<uint8_t> att(18, 0);
    LE::put32(att.data() + 10, uint32_t(-1500));
    LE::put32(att.data() + 14, 2500);
    deliver(fromHead(mtAttitudeData, att));
    // Code 2 and little-endian value 0x0180 give 384.
    deliver(fromHead(mtPrgAck, {2, 0x80, 0x01}));
    std::vector<uint8_t> cal(66, 0);
    cal[65] = 77;
    deliver(fromHead(mtFpgaCalibrationData, cal));
    // The clock bytes are read in hexadecimal digits: 0x30 seconds, 0x15 minutes, 0x10 hours,
    // weekday 6, day 0x01, month 0x03, year 0x24. These convert to 2024-03-01 10:15:30.
    deliver(fromHead(mtDateTime, {0x30, 0x15, 0x10, 6, 0x01, 0x03, 0x24}));
    deliver(fromHead(mtDopplerData, {1, 2, 3}));   // no handling of its own
    EXPECT_EQ(got, QStringList({"generic 20 kind=9 bytes=3", "adc 5", "att 20 roll=-1500 pitch=2500",
                                "ack 20 2 384", "cal 20 77", "clock 20 24 2024-03-01 10:15:30"}));
    EXPECT_EQ(head.PrgAckCode(), 2);
    EXPECT_EQ(head.PrgAckValue(), 384);
    EXPECT_EQ(head.FpgaCalibration().Bytes[65], 77);
    // OnWrite fires for all seven delivered messages, the doppler one included; none of them sends
    // anything.
    EXPECT_EQ(writes, 7);
    EXPECT_TRUE(link.Messages().empty());
    EXPECT_EQ(logger.Count(mtAttitudeData), 1);
}

TEST_F(HeadProtocol, RecordsForTheLogger)
{
    TNodeParamsRec p;
    TNodeVersionRec v;
    head.GetParamsRec(p);
    head.GetVersionRec(v);
    // Before the head has sent a configuration or version, both records are empty.
    EXPECT_EQ(p.Length(), 0);
    EXPECT_EQ(v.Length(), 0);

    bringUp();
    head.GetParamsRec(p);
    head.GetVersionRec(v);
    EXPECT_EQ(p.Length(), 265);
    EXPECT_EQ(p.Tx(), HeadNode);
    EXPECT_EQ(p.MsgType(), mtBBUserData);
    // Payload byte 6 holds the head type, 1 here.
    EXPECT_EQ(p.bytes[15 + 6], 1);
    EXPECT_EQ(v.Length(), 26);
    EXPECT_EQ(v.MsgType(), mtVersionData);
    // Start-up already handed the logger one record of each, identical to what the getters return.
    ASSERT_EQ(logger.params.size(), 1u);
    ASSERT_EQ(logger.versions.size(), 1u);
    EXPECT_EQ(logger.params[0].bytes, p.bytes);
    EXPECT_EQ(logger.versions[0].bytes, v.bytes);

    // a configuration set before the head ever sent one is addressed as the head's own
    TestHead fresh("fresh", 30, 100);
    // A configuration set on a head that never sent one is marked held and dirty, and its record
    // is addressed from node 30.
    fresh.SetUserCfg(TUserCfg{});
    fresh.GetParamsRec(p);
    EXPECT_EQ(p.Length(), 265);
    EXPECT_EQ(p.Tx(), 30);
    EXPECT_EQ(p.MsgType(), mtBBUserData);
    EXPECT_TRUE(fresh.HasUserCfg);
    EXPECT_TRUE(fresh.ParamsDirty);
}

TEST_F(HeadProtocol, InvalidateForgetsConfigurationAndFpgaVersion)
{
    bringUp();
    deliver(fromHead(mtFpgaVersion, std::vector<uint8_t>(14, 1)));
    ASSERT_TRUE(head.HasFpgaVersion);
    ASSERT_TRUE(head.FpgaFileOk);
    // Invalidate clears both flags and reports the node.
    head.Invalidate(HeadNode);
    EXPECT_FALSE(head.HasUserCfg);
    EXPECT_FALSE(head.HasFpgaVersion);
    EXPECT_TRUE(events.contains("Invalidate 20"));
}

TEST_F(HeadProtocol, AppendToMsgExtendsTheJoinedMessage)
{
    bringUp();
    int lenSeen = 0;
    head.OnData = [&](TConHead* h, TNodes, const TConMsgView&) {
        const uint8_t extra[4] = {1, 2, 3, 4};
        // The appended 4 bytes extend the 62-byte line to 66 in the view returned.
        const TConMsgView m = h->AppendToMsg(extra, 4);
        lenSeen = m.Length();
    };
    deliver(headData());
    EXPECT_EQ(lenSeen, 66);
}

TEST_F(HeadProtocol, DataAppendedWhileProcessingGoesOnAndIsLoggedOnce)
{
    bringUp();
    const uint8_t extra[4] = {1, 2, 3, 4};
    // With no data message in hand, AppendToMsg returns an invalid view.
    EXPECT_FALSE(head.AppendToMsg(extra, 4).valid()) << "no data message in hand";
    head.onProcess = [&](TestHead& h) {
        EXPECT_EQ(h.AppendToMsg(extra, 4).Length(), 66);
        // 66 + 0xFFFF would pass the 16-bit length, so the append is refused and the message keeps
        // 66 bytes.
        EXPECT_EQ(h.AppendToMsg(extra, 0xFFFF).Length(), 66) << "past the 16-bit length: refused, kept";
    };
    std::vector<TConMsg> seen;
    head.OnData = [&](TConHead*, TNodes, const TConMsgView& m) { seen.push_back(TConMsg::copyOf(m)); };
    logger.logged.clear();
    deliver(headData());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Length(), 66);
    EXPECT_EQ(seen[0].u8(62), 1);
    EXPECT_EQ(seen[0].u8(65), 4);
    // The default line's last payload byte, 46, is still at offset 61, just before the appended
    // bytes.
    EXPECT_EQ(seen[0].u8(61), 46) << "the line itself as it came";
    ASSERT_EQ(logger.Count(mtHeadData), 1);
    EXPECT_EQ(logger.logged.back().Length(), 66);

    head.onProcess = nullptr;
    deliver(headData());
    ASSERT_EQ(seen.size(), 2u);
    // Appended bytes do not carry into the next line.
    EXPECT_EQ(seen[1].Length(), 62) << "the next line starts afresh";
}

#ifndef QT_NO_DEBUG
TEST(HeadProtocolDeathTest, BaseCheckParamsValidAsserts)
{
    // The threadsafe style runs the death check in a fresh process, so the assertion cannot take
    // down the rest of the run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestHead h("h");
    EXPECT_DEATH(h.CheckParamsValid(), "TConHead.CheckParamsValid, should not be here");
}
#endif

TEST_F(HeadProtocol, SetDateTimeSendsTheHeadClockRecord)
{
    bringUp();
    const TDateTime t = DateTimeToDouble(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30)));
    // The time is sent in the same seven-byte layout that PassThroughEvents decodes, in 15 + 7 =
    // 22 bytes.
    head.SetDateTime(t);
    const TConMsg* m = link.Last(mtSetDateTime);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Length(), 22);
    EXPECT_EQ(m->Rx(), HeadNode);
    EXPECT_EQ(m->Node(), HeadNode);
    const uint8_t expected[7] = {0x30, 0x15, 0x10, 6, 0x01, 0x03, 0x24};   // a Friday
    EXPECT_EQ(0, std::memcmp(m->data() + 15, expected, 7));

    head.GetDateTime();
    expectCommand(link.Last(mtGetDateTime), mtGetDateTime, HeadNode);
}

// Every head object on a node handles, and logs, what the head says: with a master and an
// observer on one list the log must still hold each message once.
TEST_F(HeadProtocol, MasterAndObserverLogEachMessageOnce)
{
    bringUp();
    TestHead obs("obs", HeadNode, 0);
    setUp(obs);
    record(obs);
    obs.SetActive(true);
    ASSERT_TRUE(obs.HasUserCfg);

    struct Case
    {
        const char* name;
        std::vector<TConMsg> from;
        uint8_t type;
        int logged;
    };
    // Each case gives a name, the messages delivered, the type to count and how many times it must
    // be logged. A line the head sends twice is two messages and is logged twice.
    const std::vector<Case> cases = {
        {"a line", {headData()}, mtHeadData, 1},
        {"a line in three parts", {headData(20, 0, 0), headData(20, 1, 20), headData(7, 0x82, 40)}, mtHeadData, 1},
        {"attitude", {fromHead(mtAttitudeData, std::vector<uint8_t>(18, 1))}, mtAttitudeData, 1},
        {"aux text", {fromHead(mtAuxData, {3, 0, 'a', 'b', 'c'})}, mtAuxData, 1},
        {"the head sending the same line again", {headData(), headData()}, mtHeadData, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The logger and events are cleared per case, so the counts cover only that case's
        // messages.
        logger.Clear();
        events.clear();
        for (const TConMsg& m : c.from)
            deliver(m);
        EXPECT_EQ(logger.Count(c.type), c.logged);
        EXPECT_EQ(logger.logged.size(), size_t(c.logged));
        if (c.type == mtHeadData) {
            EXPECT_EQ(events.count("Data 20 len=62"), c.logged);
            EXPECT_EQ(events.count("obs:Data 20 len=62"), c.logged) << "the observer still handles each";
        }
    }

    // A master that adds to its line logs its own version; the observer's plain line is
    // another message and is kept too.
    const uint8_t extra[4] = {1, 2, 3, 4};
    // The master's line grows to 66 bytes while the observer's stays 62. The two differ, so both
    // are logged, the master's first.
    head.onProcess = [&](TestHead& h) { h.AppendToMsg(extra, 4); };
    logger.Clear();
    deliver(headData());
    head.onProcess = nullptr;
    ASSERT_EQ(logger.logged.size(), 2u);
    EXPECT_EQ(logger.logged[0].Length(), 66);
    EXPECT_EQ(logger.logged[1].Length(), 62);
}
