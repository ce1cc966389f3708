/*
 * Tests the V4 serial link from the console side. A pseudo terminal stands in for the line, and
 * the test plays the device end, either through a simulated head peer or by writing frames itself.
 * In most tests, registry settings, recording nodes and any peer are set up first, then start()
 * builds the link. Messages written through command() are checked byte for byte at the far end.
 * Messages the device sends are awaited with pumpUntil on a node's recorded counts. Recorded com
 * error codes and the port's counters show how bad input and lost lines are reported.
 */
#include "links/card_status_text.h"
#include "qelm_link_fixture.h"
#include "support/head_request.h"
#include "support/pty_head_peer.h"

#include <QFileInfo>

using namespace QelmLink;
using TestSupport::headRequest;
using TestSupport::PtyHeadPeer;
using TestSupport::pumpUntil;
using TestSupport::TRecordingNode;

// Joins the gtest base with the link fixture, which supplies the pty, node(), start(), command(),
// the link and the recorded com errors used below.
class QelmComV4 : public ::testing::Test, public QelmLink::Fixture
{
protected:
    // The device end sends one frame.
    void deviceSends(const TConMsg& m)
    {
        // BuildV4Frame encodes the message as it travels on the wire; the same call builds the
        // expected bytes in several tests, so the comparisons stay valid if the encoding changes.
        QByteArray f;
        BuildV4Frame(m, f);
        // An ASSERT inside this helper only returns from the helper, so a failed write does not
        // stop the calling test by itself.
        ASSERT_TRUE(pty.write(f));
    }
};

TEST_F(QelmComV4, HeadOnAPseudoTerminal)
{
    // A simulated head for node 7 on the far end: tick() makes it send an alive, and its frames
    // list keeps every frame the link writes to it.
    PtyHeadPeer peer(pty, 7);
    TRecordingNode& head = node(7);
    start();
    ASSERT_TRUE(link->Active());
    // Opening the line records exactly one code, serOK.
    EXPECT_EQ(comErrors, std::vector<int>{serOK});

    // Alive: stamped on arrival, header as the head wrote it.
    peer.tick();
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 1; }));
    const TConMsg& alive = *head.Last(mtAlive);
    EXPECT_EQ(alive.Length(), 23);
    EXPECT_NE(alive.Time(), 0.0);
    EXPECT_EQ(alive.Tx(), 7);
    // Rx 255 is the console address, the same value the delivery cases below use for frames meant
    // for the console.
    EXPECT_EQ(alive.Rx(), 255);
    EXPECT_EQ(alive.Seq(), SeqSingle);
    EXPECT_EQ(alive.Node(), 7);

    // Version request: the frame on the wire, byte for byte; then the answer.
    command(head, headRequest(mtSendVersion, 7));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtVersionData) == 1; }));
    ASSERT_FALSE(peer.frames.empty());
    // The first frame the head received is this version request, so index 0 is checked against the
    // exact bytes.
    EXPECT_EQ(peer.frames[0], bytesOf({0x40, 0x30, 0x30, 0x30, 0x38, 0x08, 0x00, 0xFF, 0x07, 0x03, 0x17, 0x80, 0x07}));
    EXPECT_EQ(head.Last(mtVersionData)->Length(), 26);
    EXPECT_EQ(head.Last(mtVersionData)->Tx(), 7);

    command(head, headRequest(mtSendBBUser, 7));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtBBUserData) == 1; }));
    EXPECT_EQ(head.Last(mtBBUserData)->Length(), 265);

    command(head, headRequest(mtSendData, 7));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtHeadData) == 1; }));
    const TConMsg& line = *head.Last(mtHeadData);
    // The bin count sits at offset 44; the frame length must then be the header size plus one byte
    // per bin.
    const int bins = line.u16(44);
    ASSERT_GT(bins, 0);
    ASSERT_EQ(line.Length(), TSimHead::HeadDataHeaderSize + bins);
    for (int i = 0; i < bins; ++i)
        ASSERT_EQ(line.u8(size_t(TSimHead::HeadDataHeaderSize + i)), TSimHead::Sample(line.u16(42), i)) << i;

    // A 300-byte command: its length travels only in N, the count byte is 0.
    TConMsg big = deviceMsg(300, 255, mtHeadCommand, 7, 7);
    command(head, big);
    // The version, BBUser and data requests were frames 0 to 2, so this command is frame 3.
    ASSERT_TRUE(pumpUntil([&] { return peer.frames.size() == 4; }));
    const QByteArray& f = peer.frames[3];
    ASSERT_EQ(f.size(), 298);
    // The 298 bytes are a 10-byte frame head followed by the 288 bytes that come after the
    // message's 12-byte header (300 - 12).
    EXPECT_EQ(f.left(10), QByteArray("@0125") + bytesOf({0x25, 0x01, 0xFF, 0x07, 0x00}));
    EXPECT_EQ(f.mid(10), QByteArray(reinterpret_cast<const char*>(big.data()) + 12, 288));
    // The long message must not be counted as a short record.
    EXPECT_EQ(link->ShortRecordCount(), 0);
}

TEST_F(QelmComV4, FramesThroughAnotherNodeComeFromTheirOriginAndWritesGoBackThroughIt)
{
    TRecordingNode& origin = node(31);
    TRecordingNode& other = node(9);
    start();
    // An alive from tx 31 carrying 20 as its second argument; it must be delivered to node 31's
    // list, not to node 20's.
    deviceSends(deviceMsg(23, 20, mtAlive, 31));
    ASSERT_TRUE(pumpUntil([&] { return origin.Count(mtAlive) == 1; }));
    EXPECT_EQ(origin.Last(mtAlive)->Tx(), 31);

    // Written for node 31: rx 20 on the wire, the caller's message untouched (the same message
    // may go to further links).
    TConMsg cmd = deviceMsg(20, 255, mtSendVersion, 31, 31);
    const TConMsg before = cmd;
    command(origin, cmd);
    // A 20-byte message makes an 18-byte frame (20 - 12 + 10), and byte 8 of the frame is where
    // the rx is checked.
    ASSERT_TRUE(pty.waitForReceived(18));
    EXPECT_EQ(uint8_t(pty.received[8]), 20);
    // The whole message is compared, so the link must change rx only in what it writes, not in the
    // caller's message.
    EXPECT_EQ(std::vector<uint8_t>(cmd.data(), cmd.data() + cmd.Length()),
              std::vector<uint8_t>(before.data(), before.data() + before.Length()));

    // A node heard directly keeps its own rx.
    pty.received.clear();
    command(other, deviceMsg(20, 255, mtSendVersion, 9, 9));
    ASSERT_TRUE(pty.waitForReceived(18));
    // Node 9 was never heard through another node, so its own number goes out as rx.
    EXPECT_EQ(uint8_t(pty.received[8]), 9);
}

TEST_F(QelmComV4, UnplugAndReplug)
{
    PtyHeadPeer peer(pty, 7);
    TRecordingNode& head = node(7);
    start();
    // Clearing drops the serOK from opening, so only the errors caused by the unplug are counted.
    comErrors.clear();
    peer.tick();
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 1; }));

    pty.unplug();
    ASSERT_TRUE(pumpUntil([&] { return !comErrors.empty(); }));
    // Losing the device is reported as serTMO, and the link keeps COM7 as its port number so the
    // status text can still name it.
    EXPECT_EQ(comErrors, std::vector<int>{serTMO});
    EXPECT_EQ(link->ComPortNumber(), 7u);
    EXPECT_EQ(CardStatusText::ComLabel(comErrors.back(), link->ComPortNumber()), QStringLiteral("COM7: Err"));
    EXPECT_EQ(CardStatusText::ComMessage(comErrors.back(), link->ComPortNumber()),
              QStringLiteral("ComQelm Error TMO COM7:"));
    command(head, headRequest(mtSendVersion, 7));   // nothing to write to: dropped quietly

    pty.replug();
    // Reopening is allowed up to 3000 ms; an empty message list means the reconnect happened
    // without showing the user anything.
    ASSERT_TRUE(pumpUntil([&] { return link->ComPort()->Connected(); }, 3000));
    EXPECT_TRUE(hooks.messages.isEmpty());
    peer.tick();
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 2; }));
    // After the first alive on the restored line, serOK follows the earlier serTMO.
    EXPECT_EQ(comErrors, (std::vector<int>{serTMO, serOK}));
    EXPECT_EQ(CardStatusText::ComLabel(serOK, 7), QStringLiteral("Com OK"));
    EXPECT_TRUE(CardStatusText::ComMessage(serOK, 7).isEmpty());

    command(head, headRequest(mtSendVersion, 7));
    EXPECT_TRUE(pumpUntil([&] { return head.Count(mtVersionData) == 1; }));
    EXPECT_EQ(peer.frames.size(), 1u);   // the command sent while unplugged never went out
}

// A far end in another process publishes its terminal at a path of its own; the settings map a
// COM number to that path. Paced, it answers a data request one ping time later.
TEST_F(QelmComV4, PacedHeadAtAPublishedPath)
{
    // The inner scope destroys the terminal after the link, so that the checks below run once both
    // are gone.
    const QString path = ports.path(QStringLiteral("head-tty"));
    {
        TestSupport::PtyPair far(path);
        ASSERT_TRUE(far.ok());
        EXPECT_TRUE(QFileInfo(path).symLinkTarget().startsWith(QStringLiteral("/dev/pts/")));
        // Maps COM8 to the published path, and the link's Port setting selects 8, so the link
        // opens the far end's terminal.
        ports.table().SetDevicePath(8, path);
        ports.reg.WriteInteger(LinkKey, QStringLiteral("Port"), 8);
        PtyHeadPeer peer(far, 7);
        peer.paced = true;
        TRecordingNode& head = node(7);
        start();
        peer.tick();
        ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 1; }));
        command(head, headRequest(mtSendData, 7));
        ASSERT_TRUE(pumpUntil([&] { return head.Count(mtHeadData) == 1; }));
        EXPECT_EQ(peer.head.LinesSent(), 1);
        // The link is released inside the scope, before the terminal it holds is destroyed.
        link.reset();
    }
    EXPECT_FALSE(QFileInfo::exists(path));   // the published link goes with its terminal
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST_F(QelmComV4, BadInputIsDroppedAndCountedAndTrafficAroundItArrives)
{
    TRecordingNode& head = node(7);
    start();
    comErrors.clear();
    QByteArray f, bad;
    const auto frameOf = [&](const TConMsg& m) {
        BuildV4Frame(m, f);
        return f;
    };
    const QByteArray good = frameOf(deviceMsg(23, 7, mtAlive, 7));
    QByteArray badHex = frameOf(deviceMsg(26, 7, mtVersionData, 7));
    // Overwriting byte 3 with a character that is not a hex digit spoils the frame's header.
    badHex[3] = 'x';
    // Records of 6 and 7 bytes would make messages shorter than their header.
    const QByteArray short6 = QByteArray("@0006") + bytesOf({6, 0, 7, 255, 1, mtAlive});
    const QByteArray short7 = QByteArray("@0007") + bytesOf({7, 0, 7, 255, 2, mtAlive, 128});

    // Four good alives surround four kinds of bad input in a single write; only those four may
    // reach node 7, and each bad part is counted.
    ASSERT_TRUE(pty.write(good + "garbage" + good + badHex + good + short6 + short7 + good));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 4; }));
    EXPECT_EQ(head.Messages().size(), 4u);
    EXPECT_EQ(link->ShortRecordCount(), 2);
    EXPECT_EQ(link->ComPort()->BadSyncCount(), 2);   // the garbage, and what followed the bad header
    EXPECT_EQ(link->ComPort()->BadHdrCount(), 1);
    ASSERT_FALSE(comErrors.empty());
    // After the errors, the next good frame records serOK again.
    EXPECT_EQ(comErrors.back(), serOK);   // the line is good again
    EXPECT_NE(std::find(comErrors.begin(), comErrors.end(), serBadSync), comErrors.end());
    EXPECT_NE(std::find(comErrors.begin(), comErrors.end(), serBadHdr), comErrors.end());
}

// Commands of one pass reach the device in the order given, the last one too.
TEST_F(QelmComV4, CommandsOfOnePassLeaveInOrder)
{
    TRecordingNode& head = node(7);
    start();
    QByteArray expected;
    // The data request appears twice, so a repeated request must be written again, not merged into
    // the first.
    for (uint8_t type : {mtSendVersion, mtSendData, mtSendBBUser, mtSendData}) {
        const TConMsg m = headRequest(type, 7);
        QByteArray f;
        BuildV4Frame(m, f);
        expected += f;
        command(head, m);
    }
    // Waiting for exactly the expected byte count and then comparing shows both the order and that
    // the last command was not held back.
    ASSERT_TRUE(pty.waitForReceived(expected.size()));
    EXPECT_EQ(pty.received, expected);
}

// Answers the console writes while a read's records are delivered leave with that read, after
// a command still waiting from before it and before one given after it.
TEST_F(QelmComV4, AnswersToARecordLeaveInOrderAroundOtherCommands)
{
    TRecordingNode& head = node(7);
    start();
    const TConMsg before = headRequest(mtSendVersion, 7), after = headRequest(mtSendBBUser, 7);
    const TConMsg answer = headRequest(mtSendData, 7);
    // Each alive delivered to node 7 makes it write an answer from inside the delivery, which
    // tests writes made during a read.
    head.onWrite = [&](TConNode*, const TConMsgView& m) {
        if (m.MsgType() == mtAlive)
            command(head, answer);
    };
    command(head, before);
    QByteArray alives, f;
    for (int i = 0; i < 3; ++i) {
        BuildV4Frame(deviceMsg(23, 7, mtAlive, 7), f);
        alives += f;
    }
    ASSERT_TRUE(pty.write(alives));   // one read, three records
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 3; }));
    command(head, after);
    QByteArray expected;
    // The expected order: the command queued before the read, one answer per alive, and then the
    // command given after the read.
    for (const TConMsg* m : {&before, &answer, &answer, &answer, &after}) {
        BuildV4Frame(*m, f);
        expected += f;
    }
    ASSERT_TRUE(pty.waitForReceived(expected.size()));
    EXPECT_EQ(pty.received, expected);
}

TEST_F(QelmComV4, SilenceSendsOneSpace)
{
    TRecordingNode& head = node(7);
    start();
    link->ComPort()->ComPort()->SetEvTimeout(40);   // the 1500 ms of a real line, shortened
    comErrors.clear();
    // After the shortened silence, the first byte written is a single space, and serTMO is
    // recorded before any traffic.
    ASSERT_TRUE(pty.waitForReceived(1));
    EXPECT_EQ(pty.received.left(1), " ");
    EXPECT_EQ(comErrors.front(), serTMO);
    // A frame from the device brings the error state back to serOK.
    deviceSends(deviceMsg(23, 7, mtAlive, 7));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 1; }));
    EXPECT_EQ(comErrors.back(), serOK);
}

TEST_F(QelmComV4, ActivationFollowsTheSettings)
{
    struct Case
    {
        const char* name;
        bool enabled;
        int port;
        bool active;
        QStringList messages;
        std::vector<int> errors;
    };
    // Port 0 and a disabled link both stay inactive and record nothing; a missing COM12 still
    // activates and waits, showing the system's text and serTMO.
    const std::vector<Case> cases = {
        {"port 0", true, 0, false, {}, {}},
        {"not enabled", false, 7, false, {}, {}},
        {"device present", true, 7, true, {}, {serOK}},
        {"device missing", true, 12, true, {QStringLiteral("Unable to open COM12:, No such file or directory ")}, {serTMO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ports.reg.WriteBool(LinkKey, QStringLiteral("Enabled"), c.enabled);
        ports.reg.WriteInteger(LinkKey, QStringLiteral("Port"), c.port);
        hooks.messages.clear();
        comErrors.clear();
        start();
        EXPECT_EQ(link->Active(), c.active);
        EXPECT_EQ(link->IsRegistered(), c.active);
        EXPECT_EQ(link->ConClass, atQelm);
        EXPECT_EQ(hooks.messages, c.messages);
        EXPECT_EQ(comErrors, c.errors);
        // The link is released so that the next case's start() builds a new one from the new
        // settings.
        link.reset();
    }
}

TEST_F(QelmComV4, AUserRateChannelRunsAtItsRate)
{
    struct Case
    {
        int baud;
        int userRate;   // 0: no "BaudRate" value
        uint32_t rate;
    };
    // Baud 13 takes the BaudRate value when one is set and 115200 otherwise, Baud 12 ignores
    // BaudRate and gives 115200, and Baud 11 gives 57600.
    for (const Case& c : {Case{13, 250000, 250000}, Case{13, 0, 115200}, Case{12, 250000, 115200}, Case{11, 0, 57600}}) {
        SCOPED_TRACE(c.rate);
        ports.reg.WriteByte(LinkKey, QStringLiteral("Baud"), uint8_t(c.baud));
        // The value is deleted when unused so that an earlier case's rate does not carry into this
        // case.
        if (c.userRate)
            ports.reg.WriteInteger(LinkKey, QStringLiteral("BaudRate"), c.userRate);
        else
            ports.reg.DeleteValue(LinkKey, QStringLiteral("BaudRate"));
        start();
        ASSERT_TRUE(link->ComPort()->Connected());
        EXPECT_EQ(pty.lineRate(), c.rate);
        link.reset();
    }
}

TEST_F(QelmComV4, DeliveryFollowsTheProxySettings)
{
    struct Case
    {
        const char* name;
        bool proxyQelm, proxyHead;
        TNodes rx;
        int toTx, toRx;   // deliveries to the sender's list and to the receiver's list
    };
    // toTx and toRx are the alives expected in node 7's and node 9's lists for a frame from tx 7
    // to the given rx.
    const std::vector<Case> cases = {
        {"to the console", false, false, 255, 1, 0},
        {"to another node: dropped", false, false, 9, 0, 0},
        {"proxy head", false, true, 9, 1, 0},
        {"proxy card", true, false, 9, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingNode& txNode = node(7);
        TRecordingNode& rxNode = node(9);
        TRecordingNode& sentinel = node(200);
        start();
        link->ProxyQelm = c.proxyQelm;
        link->ProxyHead = c.proxyHead;
        deviceSends(deviceMsg(23, 7, mtAlive, 7, c.rx));
        // Reaches node 200 whatever the settings, after the frame above.
        deviceSends(deviceMsg(23, 200, mtAlive, 200, c.proxyQelm ? 200 : 255));
        // Frames are handled in order, so once the sentinel has its alive, the first frame's
        // delivery is complete and can be counted.
        ASSERT_TRUE(pumpUntil([&] { return sentinel.Count(mtAlive) == 1; }));
        EXPECT_EQ(txNode.Count(mtAlive), c.toTx);
        EXPECT_EQ(rxNode.Count(mtAlive), c.toRx);
        link.reset();
        // The nodes are deactivated and dropped so that the next case's node() calls register new
        // ones.
        for (auto& n : nodes)
            n->SetActive(false);
        nodes.clear();
    }
}

TEST_F(QelmComV4, CardReportsHandControllerAndLanStatus)
{
    start();
    int vusk = 0, lan = 0;
    link->OnVuskStatus = [&](TConQelmCom*) { ++vusk; };
    link->OnLanStatus = [&](TConQelmCom*) { ++lan; };
    EXPECT_EQ(link->VuskState(), 0);
    // A 16-byte LAN status from the card, with LanOk in its first payload byte.
    TConMsg status = deviceMsg(16, NodeQelm, mtLanStatus, NodeQelm);
    status.setU8(ConMsgOffset::Payload, LanOk);
    deviceSends(status);
    deviceSends(deviceMsg(23, NodeQelm, mtAlive, NodeQelm));
    deviceSends(deviceMsg(23, NodeQelm, mtAlive, NodeQelm));   // no change, no event
    // Each callback fires once: the LAN status once for LanOk, and the hand controller once for
    // the first alive.
    ASSERT_TRUE(pumpUntil([&] { return vusk == 1 && lan == 1; }));
    EXPECT_EQ(link->LanStatus(), LanOk);
    // After alives from the card, VuskState reads 2; a timeout message from the card below changes
    // it to 1 and raises the callback again.
    EXPECT_EQ(link->VuskState(), 2);
    deviceSends(deviceMsg(15, NodeQelm, mtTimeout, NodeQelm));
    ASSERT_TRUE(pumpUntil([&] { return vusk == 2; }));
    EXPECT_EQ(link->VuskState(), 1);
}
