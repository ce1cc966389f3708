// The card group over the simulated card and the pseudo-terminal peers: what devices hear
// reaches the main exchange stamped, what masters write reaches the device that last heard the
// node, and the group answers for the card itself.

#include "card_group_fixture.h"
#include "core/head_records.h"
#include "core/sonar_processor.h"
#include "links/con_qelm_vxd_isa.h"
#include "links/con_quor_nav_ruvel_hs_comms.h"
#include "links/con_quor_nav_scope_hs4.h"
#include "links/v4_frame.h"
#include "sensors/con_generic.h"
#include "support/pty_pair.h"
#include "support/head_request.h"
#include "support/test_sonar_head.h"
#include "wdm_link_fixture.h"

#include <QSet>

#include <cstdlib>

namespace {

using TestSupport::countingMsg;
using TestSupport::headRequest;
using TestSupport::pumpPending;
using TestSupport::pumpUntil;
using TestSupport::TestSonarHead;
using TestSupport::TRecordingNode;

// A line as the sonar's processor takes it: a header it knows and data that fit.
::testing::AssertionResult validSonarLine(const TConMsg& m)
{
    // Process takes its message by reference and may change it, so it works on a copy and the
    // recorded line stays as the device sent it.
    TConMsg copy = m;   // the processor may limit bearings in place
    TSonarProcessor p;
    // Passes only when all three hold: the type is head data, Process accepts the copy, and the
    // processor then reports it valid. The failure text gives type and length, so a wrong type can
    // be told from bad data.
    if (m.MsgType() == mtHeadData && p.Process(copy) && p.Valid())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "type " << int(m.MsgType()) << ", length " << m.Length();
}

} // namespace

TEST_F(CardGroup, FreshStartHearsTheSimulatedHead)
{
    // Listened for before start, so the first alive the simulated head sends already has a
    // recipient on node 2.
    TRecordingNode& head = listen(2);
    TConQelmGroup& g = start();
    ASSERT_TRUE(g.Active());
    ASSERT_NE(g.SimCard(), nullptr) << "the shipped settings select the simulated card";
    EXPECT_TRUE(g.CardActive());
    EXPECT_TRUE(g.PciLink()->Active());
    EXPECT_FALSE(g.IsaLink()->Active());
    EXPECT_EQ(reg.BinarySize(QStringLiteral("System"), QStringLiteral("QelmBBUser")), QelmBBUserSize)
        << "the card's defaults are installed";
    // Waits up to 3000 ms for the head's first alive. The group has a route for a node only once
    // it has been heard, so the route check must come after this wait.
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) > 0; }, 3000));
    EXPECT_EQ(g.Route(2), g.PciLink());
}

TEST_F(CardGroup, ACardSettingsValueOfAnotherSizeCountsAsMissing)
{
    // A three-byte value is not the settings size, so the group treats it as absent and writes the
    // defaults over it.
    reg.WriteBinary(QStringLiteral("System"), QStringLiteral("QelmBBUser"), "\x01\x02\x03", 3);
    start();
    QByteArray stored(100, '\0');
    // The buffer is larger than needed, and the returned count is the stored size, which must be
    // exactly the settings size again.
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("System"), QStringLiteral("QelmBBUser"), stored.data(), 100), QelmBBUserSize);
    EXPECT_EQ(stored.left(QelmBBUserSize), QByteArray(reinterpret_cast<const char*>(QelmBBUserDefault.data()), QelmBBUserSize));
    // Shows that the card was started from the rewritten defaults and not from the three bytes.
    EXPECT_EQ(uint8_t(sim().StartRecord()[1]), 4) << "the card started on the defaults";
}

TEST_F(CardGroup, WithoutASimulatedCardThereIsNoCard)
{
    // Each pass calls start, which replaces the group the fixture holds, so every driver string
    // gets a fresh group. The group stays active with no card behind it.
    for (const char* driver : {"None", "", "simulated"}) {
        reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QString::fromLatin1(driver));
        TConQelmGroup& g = start();
        EXPECT_TRUE(g.Active()) << driver;
        EXPECT_EQ(g.SimCard(), nullptr) << driver;
        EXPECT_FALSE(g.CardActive()) << driver;
    }
}

TEST_F(CardGroup, SimulatedSonarToHeadController)
{
    TConQelmGroup& g = start();
    sim().SetTickInterval(50);
    TestSonarHead sonar(QStringLiteral("sonar"), 100, 2);
    sonar.SetConnection(&main);
    sonar.TimerList = &timers;
    sonar.SetActive(true);
    ASSERT_TRUE(sonar.CanSend());

    // The failure text lists each counter, so a stall can be placed at the alive, version,
    // configuration or line stage.
    ASSERT_TRUE(pumpUntil([&] { return sonar.lines.size() >= 20; }, 10000))
        << "alives " << sonar.alives << ", versions " << sonar.versions << ", configs " << sonar.configs
        << ", lines " << sonar.lines.size();
    EXPECT_GE(sonar.versions, 1);
    EXPECT_GE(sonar.configs, 1);
    int params = 0;
    sim().WithHead([&](TSimHead& h) { params = h.ReceivedCount(mtHeadCommand); });
    EXPECT_GE(params, 1);

    QSet<int> bearings;
    int previous = -1;
    for (const TConMsg& line : sonar.lines) {
        ASSERT_TRUE(validSonarLine(line));
        // The bearing is the 16-bit value at offset 42. Consecutive lines must differ and step by
        // at most 32: for example, 1200 then 1232 passes, but 1200 then 1240 fails.
        const int bearing = line.view().u16(42);
        EXPECT_GE(bearing, 1000);
        EXPECT_LE(bearing, 1400);
        if (previous >= 0) {
            EXPECT_NE(bearing, previous);
            EXPECT_LE(std::abs(bearing - previous), 32) << "one step at a time";
        }
        previous = bearing;
        bearings.insert(bearing);
    }
    // Ten distinct bearings among twenty or more lines show the head moves on rather than
    // alternating between a few values.
    EXPECT_GE(bearings.size(), 10) << "the head steps across its sector";
    EXPECT_TRUE(g.Route(2) == g.PciLink());
    sonar.SetActive(false);
}

TEST_F(CardGroup, HandControllerKeyReachesItsMaster)
{
    TRecordingNode& vusk = listen(253, 128);
    std::vector<uint8_t> states;
    TConQelmGroup& g = start();
    // Set after start, so the first recorded status must already be 2.
    g.OnVuskStatus = [&](TConQelmGroup* s) { states.push_back(s->VuskStatus()); };
    ASSERT_TRUE(pumpUntil([&] { return vusk.Count(mtVuskData) > 0; }));
    // Key 7 must show as bit 7 of the 16-bit word at offset 19 of a later data message. The wait
    // polls the last one until that bit is set.
    sim().PressKey(7);
    ASSERT_TRUE(pumpUntil([&] {
        const TConMsg* d = vusk.Last(mtVuskData);
        return d && (d->view().u16(19) & (1u << 7));
    }));
    EXPECT_EQ(g.VuskStatus(), 2);
    EXPECT_EQ(states.front(), 2);
}

TEST_F(CardGroup, EveryMessageIsStampedAndReported)
{
    TRecordingNode& head = listen(2);
    TRecordingNode& far = listen(77);
    TConQelmGroup& g = start();
    int reports = 0;
    bool allStamped = true;
    // Only node 2's reports are counted, so the count can be matched against the head listener.
    // Every report, for any node, must carry a non-zero time.
    g.OnSendConMsg = [&](TConQelmGroup*, TNodes nd, const TConMsgView& m) {
        reports += nd == 2;
        allStamped = allStamped && m.Time() != 0.0;
    };
    sim().SetTickInterval(20);
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) >= 3; }));
    // Equal counts show that each message reaching node 2 was reported exactly once.
    EXPECT_EQ(reports, int(head.Messages().size())) << "each one reported after it went on";

    // A device that does not stamp: the group does.
    TConMsg unstamped = countingMsg(23, 77, 255, mtAlive, 77);
    ASSERT_EQ(unstamped.Time(), 0.0);
    g.PciLink()->Connection()->Send(g.PciLink(), 77, false, unstamped);
    // Delivery happens within Send: node 77 already holds the message, with a time added by the
    // group.
    ASSERT_EQ(far.Count(mtAlive), 1);
    EXPECT_NE(far.Last(mtAlive)->Time(), 0.0);
    EXPECT_TRUE(allStamped);
    for (const TConMsg& m : head.Messages())
        EXPECT_NE(m.Time(), 0.0);
}

TEST_F(CardGroup, TheSimulatedCardCarriesAHeadOnEachNodeItsSettingsName)
{
    struct Case
    {
        const char* what;
        // Before start, each field is written to its "Comms" value, and -1 deletes the value so
        // the group's default applies.
        int sonar, master, slave, bathy;   // the "Comms" values; -1 absent
        std::vector<TNodes> heads;
    };
    // With nothing set, the heads are 2 and 40. A 0 drops that head. The pairs 7,7 and 8,8 keep
    // one head per node, giving {7, 8}. A value of 300 becomes 255.
    const Case cases[] = {
        {"no values: the sonar and the bathy head", -1, -1, -1, -1, {2, 40}},
        {"a profiler pair beside the sonar", -1, 20, 21, 0, {2, 20, 21}},
        {"0 means no head", 0, 20, 0, 0, {20}},
        {"a node named twice keeps the first head", 7, 7, 8, 8, {7, 8}},
        {"nodes past 255 are clamped", 2, 300, 0, 0, {2, 255}},
    };
    const QString comms = QStringLiteral("Comms");
    const QString names[] = {QStringLiteral("SimSonarNode"), QStringLiteral("SimProfilerNode"),
                             QStringLiteral("SimProfilerSlaveNode"), QStringLiteral("SimBathyNode")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int values[] = {c.sonar, c.master, c.slave, c.bathy};
        for (int i = 0; i < 4; ++i) {
            if (values[i] < 0)
                reg.DeleteValue(comms, names[i]);
            else
                reg.WriteInteger(comms, names[i], values[i]);
        }
        TConQelmGroup& g = start();
        ASSERT_NE(g.SimCard(), nullptr);
        EXPECT_EQ(g.SimCard()->HeadNodes(), c.heads);
        // Releases each case's group before the next case's values are written, so every card is
        // built from its own case's settings alone.
        group.reset();
    }

    // The pair's heads answer through the group on the main exchange, each from its place.
    reg.WriteInteger(comms, names[0], 2);
    reg.WriteInteger(comms, names[1], 20);
    reg.WriteInteger(comms, names[2], 21);
    reg.WriteInteger(comms, names[3], 0);
    TRecordingNode& master = listen(20);
    TRecordingNode& slave = listen(21);
    TConQelmGroup& g = start();
    TSimQelmCard* card = g.SimCard();
    card->SetTickInterval(20);
    // Both heads must be heard before either route exists, and then both route to the PCI link.
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtAlive) > 0 && slave.Count(mtAlive) > 0; }, 3000));
    EXPECT_EQ(g.Route(20), g.PciLink());
    EXPECT_EQ(g.Route(21), g.PciLink());
    // Each profiler head carries its own position constant, which tells master from slave although
    // both share one link.
    for (const auto& [node, x] : {std::pair{20, TSimQelmCard::ProfilerMasterX}, std::pair{21, TSimQelmCard::ProfilerSlaveX}})
        EXPECT_TRUE(card->WithHead(TNodes(node), [&](TSimHead& h) {
            EXPECT_TRUE(h.Profiler());
            EXPECT_EQ(h.ProfilerX(), x);
        }));

    // Switched off and on with the same settings the card stays; new nodes make a new one.
    g.SetActive(false);
    g.SetActive(true);
    EXPECT_EQ(g.SimCard(), card);
    // Dropping the slave node changes the head list, so the next activation builds a new card with
    // heads 2 and 20 only.
    reg.WriteInteger(comms, names[2], 0);
    g.SetActive(false);
    g.SetActive(true);
    ASSERT_NE(g.SimCard(), nullptr);
    EXPECT_EQ(g.SimCard()->HeadNodes(), (std::vector<TNodes>{2, 20}));
}

TEST_F(CardGroup, AnswersForTheCardItself)
{
    TRecordingNode& console = listen(255, 0);
    TConQelmGroup& g = start();
    ASSERT_TRUE(g.CanSend());
    // Clears earlier LAN output, so the empty check below covers only these requests.
    sim().TakeLanWritten();

    // Replies come back within Write: the version reply, then an FPGA version reply because the
    // PCI link is open.
    g.Write(headRequest(mtSendVersion, 255));
    const TConMsg* ver = console.Last(mtVersionData);
    ASSERT_NE(ver, nullptr);
    // A 26-byte reply from node 255. Byte 15 holds the low byte of the driver version, and byte 25
    // is 255.
    EXPECT_EQ(ver->Length(), 26);
    EXPECT_EQ(ver->Tx(), 255);
    EXPECT_EQ(ver->u8(15), TSimQelmCard::DefaultDriverVersion & 0xFF);
    EXPECT_EQ(ver->u8(25), 255);
    const TConMsg* fpga = console.Last(mtFpgaVersion);
    ASSERT_NE(fpga, nullptr) << "the FPGA version follows while the PCI link is open";
    EXPECT_EQ(fpga->Length(), 29);
    EXPECT_EQ(fpga->u8(24), TSimQelmCard::DefaultFpgaVersion & 0xFF);

    g.Write(headRequest(mtSendBBUser, 255));
    const TConMsg* bb = console.Last(mtBBUserData);
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bb->Length(), 265);
    // The 265-byte reply carries the whole settings block from offset 15, equal to the defaults
    // this hive started with.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bb->data()) + 15, QelmBBUserSize),
              QByteArray(reinterpret_cast<const char*>(QelmBBUserDefault.data()), QelmBBUserSize));
    // A tick sends an alive with byte 22 at 128. The reboot request then sends a 23-byte alive
    // with that byte cleared.
    timers.Tick();
    EXPECT_EQ(console.Last(mtAlive)->u8(22), 128) << "configuration sent";
    g.Write(headRequest(mtReBoot, 255));
    EXPECT_EQ(console.Last(mtAlive)->u8(22), 0);
    EXPECT_EQ(console.Last(mtAlive)->Length(), 23);

    // Pending events run first, so a delayed forward to a device would still be caught.
    pumpPending();
    EXPECT_TRUE(sim().TakeLanWritten().empty()) << "none of it went to a device";
    EXPECT_TRUE(sim().TakeAuxWritten(1).empty());

    // Node 0: a command to the card, then on to the card links as for an unknown node.
    const int versions = console.Count(mtVersionData);
    g.Write(headRequest(mtSendVersion, 0));
    EXPECT_EQ(console.Count(mtVersionData), versions + 1);
    EXPECT_EQ(sim().TakeLanWritten().size(), 1u);
    EXPECT_EQ(sim().TakeAuxWritten(1).size(), 1u);
}

TEST_F(CardGroup, TheCardsSettingsBlockIsProgrammedAndTheDevicesRestart)
{
    TestSupport::PtyPair pty(7);
    channel(QStringLiteral("Qelm_1"), 1, 7);
    TRecordingNode& console = listen(255, 0);
    TConQelmGroup& g = start();
    // Builds a program-block request: a 17-byte head with the block number at offset 15, then data
    // bytes counting up from 0x40, so stored bytes show where they came from.
    auto block = [](uint16_t number, int dataBytes) {
        TConMsg m(uint16_t(17 + dataBytes));
        InitMsgHeader(m, m.Length(), 255);
        SetMsgType(m, mtProgBlock, 255);
        m.setU16(15, number);
        for (int i = 0; i < dataBytes; ++i)
            m.setU8(size_t(17 + i), uint8_t(0x40 + i));
        return m;
    };
    struct Case
    {
        uint16_t length;
        uint8_t type;
        uint16_t number;
        bool acked, stored;
    };
    const QByteArray defaults(reinterpret_cast<const char*>(QelmBBUserDefault.data()), QelmBBUserSize);
    // Only 145 bytes with block 768 reach the store. Length 16 is shorter than the 17-byte head
    // and gets no reply. An erase is acknowledged with code 1. Block 767, or 768 with only 83 data
    // bytes, is acknowledged with code 2 but stores nothing.
    for (const Case& c : {Case{16, mtProgBlock, 768, false, false}, Case{17, mtEraseSector, 6, true, false},
                          Case{145, mtProgBlock, 767, true, false}, Case{100, mtProgBlock, 768, true, false},
                          Case{145, mtProgBlock, 768, true, true}}) {
        console.Clear();
        // Length and number are set again after building, so the erase and short cases carry
        // exactly the tested values.
        TConMsg m = c.type == mtProgBlock ? block(c.number, c.length - 17) : headRequest(c.type, 255);
        m.setLength(c.length);
        m.setU16(15, c.number);
        const bool startedBefore = sim().Started();
        g.Write(m);
        const TConMsg* ack = console.Last(mtPrgAck);
        ASSERT_EQ(ack != nullptr, c.acked) << "length " << c.length << ", number " << c.number;
        if (ack) {
            EXPECT_EQ(ack->Length(), 18);
            EXPECT_EQ(ack->u8(15), c.type == mtEraseSector ? 1 : 2);
            // The 18-byte acknowledgement echoes the block number at offset 16.
            EXPECT_EQ(ack->u16(16), c.number);
        }
        QByteArray stored(QelmBBUserSize, '\0');
        reg.ReadBinary(QStringLiteral("System"), QStringLiteral("QelmBBUser"), stored.data(), QelmBBUserSize);
        EXPECT_EQ(stored != defaults, c.stored) << "length " << c.length << ", number " << c.number;
        EXPECT_TRUE(startedBefore && g.PciLink()->Active());
    }
    QByteArray stored(QelmBBUserSize, '\0');
    reg.ReadBinary(QStringLiteral("System"), QStringLiteral("QelmBBUser"), stored.data(), QelmBBUserSize);
    // The last case's 128 data bytes land from offset 0, so byte 0 is 0x40 and byte 77 is 0x40 +
    // 77.
    EXPECT_EQ(uint8_t(stored[0]), 0x40);
    EXPECT_EQ(uint8_t(stored[77]), 0x40 + 77);
    // Index 2 of the start record holds byte 20 of the stored block, which shows the restart read
    // the new settings.
    EXPECT_EQ(uint8_t(sim().StartRecord()[2]), 0x40 + 20) << "the card restarted on it";
    // Programming rebuilds the serial card devices, and the one from Qelm_1 is made again and
    // active.
    ASSERT_EQ(g.CardComLinks().size(), 1) << "the serial devices are made again";
    EXPECT_TRUE(g.CardComLinks()[0]->Active());
}

TEST_F(CardGroup, LanStatusIsMergedAndItsResetsCounted)
{
    TConQelmGroup& g = start();
    std::vector<uint8_t> reports;
    g.OnNetStatus = [&](TConQelmGroup* s) { reports.push_back(s->LanStatus()); };
    for (uint8_t s : {7, 7, 3, 7})
        sim().SetLanStatus(s);
    ASSERT_TRUE(pumpUntil([&] { return reports.size() >= 4; }));
    EXPECT_EQ(reports, (std::vector<uint8_t>{7, 7, 3, 7}));
    // The error count starts from zero on each activation, as the restart below shows.
    EXPECT_EQ(g.LanErrorCount(), 3);
    g.SetActive(false);
    g.SetActive(true);
    EXPECT_EQ(g.LanErrorCount(), 0) << "counted since activation";
}

// --- with serial devices on pseudo-terminals -------------------------------------------------

namespace {

QByteArray frameOf(const TConMsgView& m)
{
    // Encodes the message as a V4 frame. It is used both to feed the pseudo-terminal as a device
    // would and to find what the group wrote to it.
    QByteArray f;
    BuildV4Frame(m, f);
    return f;
}

} // namespace

TEST_F(CardGroup, WritesFollowTheDeviceThatLastHeardTheNode)
{
    TestSupport::PtyPair pty(7);
    channel(QStringLiteral("Qelm_1"), 1, 7);
    TRecordingNode& master = listen(20, 100);
    TConQelmGroup& g = start();
    // Qelm_1 is device type 1 on port 7, so exactly one serial card link exists, open on the
    // pseudo-terminal pair.
    ASSERT_EQ(g.CardComLinks().size(), 1);
    TConQelmCom* com = g.CardComLinks()[0];
    ASSERT_TRUE(com->Active());
    const TConMsg alive = countingMsg(23, 20, 255, mtAlive, 20);
    const TConMsg cmd = countingMsg(15, 255, 20, mtSendVersion, 20);
    // Clears the card's LAN output and the pseudo-terminal's received bytes first, so each check
    // counts one command only.
    auto command = [&] {
        sim().TakeLanWritten();
        pty.received.clear();
        main.Send(&master, NodeConsole, false, cmd);
    };

    // Node 20 is first heard on the card's LAN side, so its route is the PCI link and the command
    // goes there.
    sim().InjectLan(alive);
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtAlive) == 1; }));
    EXPECT_EQ(g.Route(20), g.PciLink());
    command();
    EXPECT_EQ(sim().TakeLanWritten().size(), 1u);

    // The same alive arriving over the serial peer moves the route to the serial card link. The
    // next command leaves as a frame on the pseudo-terminal, and the LAN gets nothing.
    ASSERT_TRUE(pty.write(frameOf(alive)));
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtAlive) == 2; }));
    EXPECT_EQ(g.Route(20), com) << "heard last on the serial card link";
    command();
    ASSERT_TRUE(pty.waitForReceived(frameOf(cmd).size()));
    EXPECT_TRUE(pty.received.contains(frameOf(cmd)));
    EXPECT_TRUE(sim().TakeLanWritten().empty());

    // Once heard on the LAN again, the route switches back and the command goes to the card.
    sim().InjectLan(alive);
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtAlive) == 3; }));
    command();
    EXPECT_EQ(sim().TakeLanWritten().size(), 1u) << "back to the card";
    // Pending events run before the last check, so a late serial write would show.
    pumpPending();
    EXPECT_FALSE(pty.received.contains('@'));
}

TEST_F(CardGroup, AnUnheardNodeIsTriedOnEveryCardLinkOnly)
{
    // The Scope channel is given no port value; the four pairs back two serial card links, the hub
    // and the GPS.
    TestSupport::PtyPair first(7), second(8), hubPort(9), gpsPort(5);
    channel(QStringLiteral("Gps"), 2, 5);
    channel(QStringLiteral("Qelm_1"), 1, 7);
    channel(QStringLiteral("Qelm_2"), 1, 8);
    channel(QStringLiteral("Hub"), 8, 9);
    channel(QStringLiteral("Scope"), 7);
    TRecordingNode& master = listen(42, 100);
    TConQelmGroup& g = start();
    ASSERT_EQ(g.CardComLinks().size(), 2);
    ASSERT_EQ(g.HubLinks().size(), 1);
    ASSERT_EQ(g.Scopes().size(), 1);
    ASSERT_TRUE(g.GPSActive());
    // The route for node 0 points at the hub link as soon as the hub is made.
    EXPECT_EQ(g.Route(0), g.HubLinks()[0]) << "the hub takes the broadcast route";
    int hubWrites = 0;
    g.HubLinks()[0]->OnWrite = [&](TConNode*, const TConMsgView&) { ++hubWrites; };
    sim().TakeLanWritten();

    // Node 42 has never been heard, so the frame goes to both serial card links and once to
    // auxiliary channel 1. The LAN, ISA and VxD sides get nothing.
    const TConMsg cmd = countingMsg(15, 255, 42, mtSendVersion, 42);
    main.Send(&master, NodeConsole, false, cmd);
    const QByteArray frame = frameOf(cmd);
    ASSERT_TRUE(first.waitForReceived(frame.size()));
    ASSERT_TRUE(second.waitForReceived(frame.size()));
    EXPECT_TRUE(first.received.contains(frame));
    EXPECT_TRUE(second.received.contains(frame));
    EXPECT_EQ(sim().TakeAuxWritten(1).size(), 1u) << "the card tries its first serial channel";
    EXPECT_TRUE(sim().TakeLanWritten().empty());
    EXPECT_FALSE(g.IsaLink()->Active());
    EXPECT_FALSE(g.VxdLink()->Active());
    // After pumping, the hub and GPS ports are still empty, so an unheard node is not tried on
    // them.
    pumpPending();
    EXPECT_EQ(hubWrites, 0);
    EXPECT_TRUE(hubPort.received.isEmpty());
    EXPECT_TRUE(gpsPort.received.isEmpty()) << "instruments are reached through the route table only";

    // A broadcast goes to the hub alone, after the card has taken it as a command.
    TRecordingNode& console = listen(255, 0);
    // With a hub, a node-0 request gets one version reply from the card and one hub write.
    // Auxiliary channel 1 gets nothing, unlike the node-0 case without a hub.
    main.Send(&master, NodeConsole, false, countingMsg(15, 255, 0, mtSendVersion, 0));
    EXPECT_EQ(hubWrites, 1);
    EXPECT_EQ(console.Count(mtVersionData), 1);
    EXPECT_TRUE(sim().TakeAuxWritten(1).empty());
}

TEST_F(CardGroup, HandControllerStaysPresentWhileAnyLinkHasIt)
{
    TestSupport::PtyPair pty(7);
    channel(QStringLiteral("Qelm_1"), 1, 7);
    TRecordingNode& vusk = listen(253, 128);
    TConQelmGroup& g = start();
    TConQelmCom* com = g.CardComLinks()[0];
    ASSERT_TRUE(pumpUntil([&] { return vusk.Count(mtVuskData) > 0; }));
    EXPECT_EQ(g.VuskStatus(), 2);

    // A timeout from node 253 on the serial peer sets that link's state to 1. The group keeps
    // status 2 and forwards no timeout, because the PCI link still reports the controller.
    ASSERT_TRUE(pty.write(frameOf(countingMsg(19, 253, 255, mtTimeout, 253))));
    ASSERT_TRUE(pumpUntil([&] { return com->VuskState() == 1; }));
    pumpPending();
    EXPECT_EQ(vusk.Count(mtTimeout), 0) << "the card's own port still has the hand controller";
    EXPECT_EQ(g.VuskStatus(), 2);

    // Data on the serial peer sets that link back to 2. The event counter is attached only
    // afterwards.
    TConMsg data = countingMsg(39, 253, 255, mtVuskData, 253);
    data.setU16(15, 0x5678);
    ASSERT_TRUE(pty.write(frameOf(data)));
    ASSERT_TRUE(pumpUntil([&] { return com->VuskState() == 2; }));
    int events = 0;
    g.OnVuskStatus = [&](TConQelmGroup*) { ++events; };
    // Waits for fresh data, so the unplug below starts from a settled state.
    const int seen = vusk.Count(mtVuskData);
    ASSERT_TRUE(pumpUntil([&] { return vusk.Count(mtVuskData) > seen; }));
    // Unplugging drops the PCI link to 1, but the serial link still has the controller. The status
    // stays 2, no event fires and no timeout reaches node 253.
    sim().UnplugVusk();
    ASSERT_TRUE(pumpUntil([&] { return g.PciLink()->VuskState() == 1; }));
    pumpPending();
    EXPECT_EQ(g.VuskStatus(), 2) << "the serial card link still has it";
    EXPECT_EQ(events, 0);
    EXPECT_EQ(vusk.Count(mtTimeout), 0);
}

TEST_F(CardGroup, InstrumentsAreMadeFromTheCommsKeysAndTheirTextBecomesGenericData)
{
    reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
    TestSupport::PtyPair gpsPort(5), compassPort(6);
    channel(QStringLiteral("Gps"), 2, 5);
    // The compass channel's EventChar is set to 0, and all 256 byte values are then expected
    // through unchanged.
    reg.WriteByte(channel(QStringLiteral("Compass"), 10, 6), QStringLiteral("EventChar"), 0);
    // Tracker is written enabled and then switched off. Unknown uses device type 11, and neither
    // is built.
    reg.WriteBool(channel(QStringLiteral("Tracker"), 4, 4), QStringLiteral("Enabled"), false);
    channel(QStringLiteral("Unknown"), 11, 3);
    TRecordingNode& gps = listen(NodeGps);
    TRecordingNode& compass = listen(NodeCompass);
    TConQelmGroup& g = start();
    ASSERT_EQ(g.ComDevices().size(), 2) << "disabled and unknown channels make nothing";
    EXPECT_TRUE(g.GPSActive());
    EXPECT_TRUE(g.CompassActive());
    EXPECT_FALSE(g.ComDeviceActive(NodePipeTracker));
    EXPECT_EQ(g.IndexOfComDevice(NodePipeTracker), -1);
    // Each instrument node routes to its own device, found by node through IndexOfComDevice. A
    // device that was never built gives -1.
    EXPECT_EQ(g.Route(NodeGps), g.ComDevices()[g.IndexOfComDevice(NodeGps)]);
    EXPECT_EQ(g.Route(NodeCompass), g.ComDevices()[g.IndexOfComDevice(NodeCompass)]);

    ASSERT_TRUE(gpsPort.write("$GPZDA,1*00\r\n"));
    ASSERT_TRUE(pumpUntil([&] { return gps.Count(mtGenericData) == 1; }));
    const TConMsg& line = *gps.Last(mtGenericData);
    // One 13-byte sentence gives 19 + 13 = 32 bytes: the count at offset 15, type 5 at offset 17,
    // and the text from offset 19.
    EXPECT_EQ(line.Length(), 13 + 19);
    EXPECT_EQ(line.Tx(), NodeGps);
    EXPECT_EQ(line.Node(), NodeGps);
    EXPECT_EQ(line.Rx(), 255);
    EXPECT_EQ(line.Seq(), 128);
    EXPECT_EQ(line.u16(15), 13);
    EXPECT_EQ(line.u16(17), 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(line.data()) + 19, 13), QByteArray("$GPZDA,1*00\r\n"));
    EXPECT_NE(line.Time(), 0.0);
    EXPECT_EQ(gps.Count(mtStreamData), 0) << "the group posts, not the instrument";

    // The second compass channel: generic type 6 on node 246, every byte value as it came.
    QByteArray all;
    // The 256 bytes may arrive split across messages, so the wait joins every message's text, each
    // of type 6, until all are in.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    ASSERT_TRUE(compassPort.write(all));
    QByteArray got;
    ASSERT_TRUE(pumpUntil([&] {
        got.clear();
        for (const TConMsg& m : compass.Messages()) {
            EXPECT_EQ(m.u16(17), 6);
            got += QByteArray(reinterpret_cast<const char*>(m.data()) + 19, m.u16(15));
        }
        return got.size() >= all.size();
    }));
    EXPECT_EQ(got, all);

    // Text a console writes to the instrument is reported the same way.
    TConMsg stream(17 + 5);
    InitMsgHeader(stream, stream.Length(), NodeGps);
    SetMsgType(stream, mtStreamData, NodeGps);
    stream.setU16(15, 5);
    stream.setBytes(17, "hello", 5);
    main.Send(&gps, NodeConsole, false, stream);
    // The text goes raw to the port and is also reported as a second generic message with count 5.
    ASSERT_TRUE(gpsPort.waitForReceived(5));
    EXPECT_EQ(gpsPort.received, QByteArray("hello"));
    ASSERT_EQ(gps.Count(mtGenericData), 2);
    EXPECT_EQ(gps.Last(mtGenericData)->u16(15), 5);
}

// The GPS port's line monitor counts the sentences the console's GPS node dropped because the
// line damaged them (a digit flipped, the receiver's checksum kept).
TEST_F(CardGroup, AnInstrumentsMonitorCountsItsLinesWithAWrongChecksum)
{
    reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
    TestSupport::PtyPair gpsPort(5);
    channel(QStringLiteral("Gps"), 2, 5);
    // A console GPS node whose callback counts sentences taken, while BadChecksums counts those
    // dropped.
    TConGeneric node;
    node.SetNode(NodeGps);
    node.SetConnection(&main);
    node.SetActive(true);
    int taken = 0;
    node.OnGenericWrite = [&](TConGeneric*, const uint8_t*, uint16_t, uint16_t) { ++taken; };
    TConQelmGroup& g = start();
    ASSERT_TRUE(g.GPSActive());
    TDcComPort* port = g.ComDevices()[g.IndexOfComDevice(NodeGps)]->ComPort();
    ASSERT_TRUE(port->MonitorStatus);
    EXPECT_EQ(port->MonitorStatus(), QStringLiteral("Lines dropped for a wrong checksum: 0"));

    // The second sentence has one changed digit under the kept checksum, and the third has no
    // checksum. The first and third are taken and the second is dropped, giving 2 and 1.
    ASSERT_TRUE(gpsPort.write("$GPGGA,095305.802,2712.6547,S,15303.1350,E,1,04,21.1,3.0,M,42.2,M,,*75\r\n"
                              "$GPGGA,095305.802,2712.6547,S,15303.1850,E,1,04,21.1,3.0,M,42.2,M,,*75\r\n"
                              "$GPGGA,095305.802,2712.6547,S,15303.1350,E,1,04,21.1,3.0,M,42.2,M,,\r\n"));
    ASSERT_TRUE(pumpUntil([&] { return taken + node.BadChecksums() == 3; }));
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(g.BadChecksumsOn(NodeGps), 1);
    EXPECT_EQ(port->MonitorStatus(), QStringLiteral("Lines dropped for a wrong checksum: 1"));
    EXPECT_EQ(g.BadChecksumsOn(NodeCompass), 0);
}

TEST_F(CardGroup, EachTickTheCardIsAliveAndItsAdcRead)
{
    // A copy of the defaults with byte 50 set to 1 is stored before start, so the card starts from
    // it.
    std::array<uint8_t, QelmBBUserSize> block = QelmBBUserDefault;
    block[50] = 1;
    reg.WriteBinary(QStringLiteral("System"), QStringLiteral("QelmBBUser"), block.data(), int(block.size()));
    TRecordingNode& console = listen(255, 0);
    TConQelmGroup& g = start();
    sim().SetAdc(0x12345678);
    std::vector<uint32_t> adc;
    g.OnAdc = [&](TConQelmGroup*, uint32_t v) { adc.push_back(v); };
    // Each tick sends one alive to the console and reports the ADC value set on the simulated
    // card.
    timers.Tick();
    timers.Tick();
    EXPECT_EQ(console.Count(mtAlive), 2);
    EXPECT_EQ(adc, (std::vector<uint32_t>{0x12345678, 0x12345678}));

    // Switching to no card driver between off and on leaves no card link, so further ticks send no
    // alive and read no ADC.
    g.SetActive(false);
    reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
    g.SetActive(true);
    timers.Tick();
    EXPECT_EQ(console.Count(mtAlive), 2) << "no card link, no alive";
    EXPECT_EQ(adc.size(), 2u);
}
