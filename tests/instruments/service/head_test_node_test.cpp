// The test and spectrum controllers against heads played by the test: their commands byte for
// byte, the replies decoded (short ones too), the take-over of every head list, and which head a
// reboot reaches.

#include "head_test_fixture.h"

#include "core/sys_utils.h"

#include <gtest/gtest.h>

#include <memory>

namespace HeadTestNodeTest {

using namespace HeadTestFixture;

// Test and spectrum data of Payload bytes from nd cut into parts of at most 250 bytes.
std::vector<TConMsg> inParts(const TConMsg& whole, int partSize = 250)
{
    // Cuts the payload after the header into parts of at most partSize bytes. A 600-byte payload
    // gives three parts of 250, 250 and 100 bytes. An empty payload gives no parts.
    std::vector<TConMsg> parts;
    const int payload = whole.Length() - ConMsgHeaderSize;
    // Rounds up, so (600 + 249) / 250 = 3.
    const int n = (payload + partSize - 1) / partSize;
    for (int i = 0; i < n; ++i) {
        const int len = std::min(partSize, payload - i * partSize);
        // Each part starts as a copy of the whole message, which keeps its header's type and
        // nodes. Its length and bytes are then overwritten.
        TConMsg p = TConMsg::copyOf(whole.view());
        p.setLength(uint16_t(ConMsgHeaderSize + len));
        p.setBytes(ConMsgHeaderSize, whole.data() + ConMsgHeaderSize + i * partSize, size_t(len));
        // Parts are numbered from 0, and only the last carries SeqLastBit, which marks where the
        // joined message ends.
        p.setSeq(uint8_t(i == n - 1 ? (SeqLastBit | i) : i));
        parts.push_back(std::move(p));
    }
    return parts;
}

// A bench with a test controller attached and active. Its callbacks record each reply, alive and
// timeout together with the node it came from.
struct TestNodeRig : Bench
{
    TConTest con;
    std::vector<std::pair<int, TTestReplyRec>> replies;
    std::vector<int> alives, timeouts;

    TestNodeRig()
    {
        attach(con);
        con.OnTest = [this](TConTest*, TNodes nd, const TTestReplyRec& r) { replies.emplace_back(nd, r); };
        con.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) { alives.push_back(nd); };
        con.OnTimeout = [this](TConHead*, TNodes nd) { timeouts.push_back(nd); };
        con.SetActive(true);
    }
    // Head 20 chosen and brought up; what was sent so far forgotten.
    void choose()
    {
        con.SetNode(TestHeadNode);
        bringUp(TestHeadNode);
        link.Clear();
    }
};

// Settings made before the head is up only change the queued command. bringUp is what lets that
// command go out, once, with the settings made above.
TEST(TestNode, CommandHasTheGoldenBytes)
{
    TestNodeRig r;
    r.con.SetNode(TestHeadNode);
    r.con.SetGainL(210);
    r.con.SetGainR(192);
    r.con.SetTvgOn(true);
    EXPECT_TRUE(r.sent(mtHeadCommand).empty()) << "queued, not sent, before the head asks";
    r.bringUp(TestHeadNode);
    const std::vector<TConMsg> cmds = r.sent(mtHeadCommand);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(hexOf(cmds[0]).toStdString(),
              "35000000000000000000ff14138014109999990299999902a3703d06a3703d060d031a069c009c004006c012d2000100000000"
              "00c0");
}

TEST(TestNode, FrequenciesStayInsideTheHeadsLimits)
{
    // Each case gives a requested transmit frequency, the transmit it is clamped to and the
    // receive that follows. Each receive is the transmit plus 455000, e.g. 325000 gives 780000 and
    // 10000 gives 465000.
    struct Case { uint32_t hz, tx, rx; };
    const Case cases[] = {
        {5000, 10000, 465000},          // below: the lowest transmit
        {325000, 325000, 780000},
        {5000000, 4000000, 4455000},    // above: the highest
    };
    for (const Case& c : cases) {
        TConTest con;
        con.SetTxFrequency(1, c.hz);
        // Channel 1's words lie four bytes after channel 0's.
        EXPECT_EQ(con.Command().u32(HeadTest::CmdAt::TxWord + 4), FreqToDdsWord(c.tx, 1)) << c.hz;
        EXPECT_EQ(con.Command().u32(HeadTest::CmdAt::RxWord + 4), FreqToDdsWord(c.rx, 1)) << c.hz;
        // The read-back passes through the DDS word, so it is compared within 8 Hz rather than
        // exactly.
        EXPECT_NEAR(double(con.GetTxFrequency(1)), double(c.tx), 8.0);
        EXPECT_EQ(con.Command().u32(HeadTest::CmdAt::TxWord), FreqToDdsWord(325000, 1)) << "channel 1 untouched";
    }
    TConTest con;
    // Copied so the comparison sees the command as it was before the out-of-range call.
    const TConMsg before = TConMsg::copyOf(con.Command());
    con.SetTxFrequency(2, 100000);   // no third channel
    EXPECT_EQ(hexOf(TConMsg::copyOf(con.Command())), hexOf(before));
    con.SetWindow(100000);
    // 200 / 0.64 = 312.5, stored as 312.
    EXPECT_EQ(con.Command().u16(HeadTest::CmdAt::Interval), 312);   // 200 us in 0.64 us ticks
    EXPECT_EQ(con.GetSampleInterval(), 200u);
    EXPECT_EQ(con.GetWindow(), 100000u);
}

TEST(TestNode, RepliesReachTheFormWholeAndShortOnesAreDropped)
{
    TestNodeRig r;
    r.choose();
    // The fixture's reply carries the given detection times, padded with zeros to five. Its
    // samples count i % 251, so sample 499 reads 248.
    r.deliver(testReplyFrom(TestHeadNode, {1000, 0, 7}));
    ASSERT_EQ(r.replies.size(), 1u);
    EXPECT_EQ(r.replies[0].first, TestHeadNode);
    EXPECT_EQ(r.replies[0].second.Samples[0], 0);
    EXPECT_EQ(r.replies[0].second.Samples[499], 499 % 251);
    EXPECT_EQ(r.replies[0].second.Detects, (std::array<uint32_t, 5>{1000, 0, 7, 0, 0}));
    // Each whole reply is followed by an mtSendData to the chosen head.
    EXPECT_EQ(r.receivers(mtSendData), std::vector<int>{TestHeadNode}) << "the next reply is asked for";

    // ReplySize - 1 bytes: the reply is not reported, yet a second mtSendData still goes out.
    r.deliver(testReplyFrom(TestHeadNode, {1000}, HeadTest::ReplySize - 1));
    EXPECT_EQ(r.replies.size(), 1u) << "one byte short: dropped";
    EXPECT_EQ(r.receivers(mtSendData).size(), 2u) << "the stream goes on";

    // A whole reply split by inParts must come out as one reply with its detection and samples
    // intact.
    for (const TConMsg& part : inParts(testReplyFrom(TestHeadNode, {42})))
        r.deliver(part);
    ASSERT_EQ(r.replies.size(), 2u) << "three parts joined into one reply";
    EXPECT_EQ(r.replies[1].second.Detects[0], 42u);
    EXPECT_EQ(r.replies[1].second.Samples[300], 300 % 251);
}

// Once active, the test controller takes node 1 at priority 255 and becomes master of nodes 1 to
// 240. This silences an already active head until the controller is destroyed.
TEST(TestNode, TakesEveryHeadListWithoutABroadcast)
{
    Bench b;
    HeadFixture::TestHead sonar("sonar", TestHeadNode, 100);
    b.attach(sonar);
    sonar.SetActive(true);
    ASSERT_TRUE(sonar.CanSend());
    // Cleared so the checks below see only what the test controller causes.
    b.link.Clear();
    {
        TConTest con;
        b.attach(con);
        con.SetActive(true);
        EXPECT_EQ(con.Node(), 1);
        EXPECT_EQ(con.Priority, 255);
        for (int nd = 1; nd <= 240; ++nd)
            ASSERT_EQ(b.ex.GetMaster(TNodes(nd)), &con) << nd;
        EXPECT_EQ(b.ex.GetMaster(241), nullptr);
        EXPECT_FALSE(sonar.CanSend()) << "the pane's head keeps quiet while the test runs";
        EXPECT_EQ(b.receivers(mtReBoot), std::vector<int>{1}) << "node 1 restarts to take the command";
        // The reboot targets node 1 alone, and node 0 gets no message.
        EXPECT_EQ(b.sentTo(0), 0);
    }
    // Leaving the block destroys con, which hands node 1 and the sonar back.
    EXPECT_TRUE(sonar.CanSend()) << "closing hands the head back";
    EXPECT_EQ(b.ex.GetMaster(1), nullptr);
}

// The fault mended: unwanted data reboots its sender alone, never every head through node 0.
TEST(TestNode, UnwantedDataRebootsItsSenderAlone)
{
    // Each case names the kind of unasked data, its message type, the sending node and whether it
    // arrives in parts. The last case shows that even the chosen head is rebooted for head data.
    struct Case { const char* what; uint8_t type; TNodes from; bool parts; };
    const Case cases[] = {
        {"head data", mtHeadData, OtherHeadNode, false},
        {"head data in parts", mtHeadData, 31, true},
        {"spectrum data", mtSpectData, 32, false},
        {"the chosen head's own head data", mtHeadData, TestHeadNode, false},
    };
    for (const Case& c : cases) {
        TestNodeRig r;
        r.choose();
        // Cleared so only the timeout caused by the unasked data is counted.
        r.timeouts.clear();
        // 600 bytes of 9, delivered whole or through inParts as 250, 250 and 100.
        const TConMsg whole = fromHead(c.type, std::vector<uint8_t>(600, 9), SeqSingle, c.from);
        if (c.parts)
            for (const TConMsg& p : inParts(whole))
                r.deliver(p);
        else
            r.deliver(whole);
        // The reboot reaches the sender alone, whichever node sent it.
        EXPECT_EQ(r.receivers(mtReBoot), std::vector<int>{c.from}) << c.what;
        EXPECT_EQ(r.sentTo(0), 0) << c.what;
        EXPECT_EQ(r.sentTo(NodeConsole), 0) << c.what;
        EXPECT_FALSE(r.con.HasUserCfg) << c.what << ": the controller starts its head over";
        // Exactly one timeout follows, even when the data came from another head.
        EXPECT_EQ(r.timeouts.size(), 1u) << c.what;
        EXPECT_TRUE(r.replies.empty()) << c.what;
    }
}

// RebootNode with node 0 or NodeConsole sends nothing. It still drops the user configuration and
// reports a timeout for the chosen head.
TEST(TestNode, RebootOfNodeZeroOrAllIsNeverSent)
{
    TestNodeRig r;
    r.choose();
    for (TNodes nd : {TNodes(0), NodeConsole}) {
        // Set again each round so the reset by the second call is observed, not left over from the
        // first.
        r.con.HasUserCfg = true;
        r.timeouts.clear();
        r.con.RebootNode(nd);
        EXPECT_TRUE(r.link.Messages().empty()) << int(nd);
        EXPECT_FALSE(r.con.HasUserCfg) << int(nd);
        EXPECT_EQ(r.timeouts, std::vector<int>{TestHeadNode}) << int(nd);
    }
}

// Another head's alives reach OnAlive. Its alive, version and configuration messages draw no
// request, and the chosen head keeps its 325 kHz default.
TEST(TestNode, OtherHeadsAreListedButNeverDriveTheChosenOne)
{
    TestNodeRig r;
    r.choose();
    r.alives.clear();
    r.deliver(aliveFrom(OtherHeadNode, SentCfg));   // holds its parameters, owes nothing
    r.deliver(aliveFrom(OtherHeadNode, 0));
    r.deliver(aliveFrom(OtherHeadNode, 0));
    r.deliver(versionFrom(OtherHeadNode, 2));
    r.deliver(bbUserFrom(OtherHeadNode, 900, 0));
    // One entry per alive; the version and configuration messages add none.
    EXPECT_EQ(r.alives, (std::vector<int>{OtherHeadNode, OtherHeadNode, OtherHeadNode}));
    EXPECT_TRUE(r.link.Messages().empty()) << "no request, version or reboot on another head's word";
    // Both channels still hold the same default.
    EXPECT_EQ(r.con.GetTxFrequency(1), r.con.GetTxFrequency(0));
    EXPECT_NEAR(double(r.con.GetTxFrequency(0)), 325000.0, 8.0);
    EXPECT_EQ(r.con.CfgFrequencyKHz(0), 325) << "the chosen head's configuration stays";
}

// A configuration of 200 and 675 kHz sets channels 0 and 1. Channel 1's receive is 675000 + 455000
// = 1130000, and one command goes out.
TEST(TestNode, ConfigurationSetsBothChannels)
{
    TestNodeRig r;
    r.con.SetNode(TestHeadNode);
    r.bringUp(TestHeadNode, 200, 675);
    EXPECT_NEAR(double(r.con.GetTxFrequency(0)), 200000.0, 8.0);
    EXPECT_NEAR(double(r.con.GetTxFrequency(1)), 675000.0, 8.0);
    EXPECT_NEAR(double(r.con.GetRxFrequency(1)), 1130000.0, 8.0);
    EXPECT_EQ(r.sent(mtHeadCommand).size(), 1u);
}

// --- spectrum --------------------------------------------------------------------------------

struct SpectNodeRig : Bench
{
    // The spectrum controller under test, attached and then activated; its sweeps and alives are
    // recorded with their node.
    TConSpectrum con;
    std::vector<std::pair<int, TSpectReplyRec>> replies;
    std::vector<int> alives;

    SpectNodeRig()
    {
        attach(con);
        con.OnSpectrum = [this](TConSpectrum*, TNodes nd, const TSpectReplyRec& s) { replies.emplace_back(nd, s); };
        con.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) { alives.push_back(nd); };
        con.SetActive(true);
    }
};

// With no node chosen the controller reports node 0 and sends nothing. Once a node is chosen and
// brought up, one sweep command goes out at a gain of 75 percent.
TEST(SpectrumNode, SweepHasTheGoldenBytes)
{
    SpectNodeRig r;
    EXPECT_EQ(r.con.Node(), 0);
    EXPECT_TRUE(r.link.Messages().empty()) << "no head chosen: nothing sent, no broadcast reboot";
    r.con.SetNode(TestHeadNode);
    r.con.SetGainPercent(75);
    r.bringUp(TestHeadNode);
    const std::vector<TConMsg> cmds = r.sent(mtHeadCommand);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(hexOf(cmds[0]).toStdString(), "23000000000000000000ff1413801406eb51b80354c128000ad7a3131f001400bf00bf");
}

// The step word is (stop - start) / points. A point count under 10 is ignored and leaves both
// count and step.
TEST(SpectrumNode, PointsSetTheStepFromTenOn)
{
    TConSpectrum con;
    const uint32_t start = con.StartWord(), stop = con.StopWord();
    // Default of 100 points.
    EXPECT_EQ(con.StepWord(), (stop - start) / 100);
    con.SetPoints(9);
    EXPECT_EQ(con.StepWord(), (stop - start) / 100) << "below 10: the step stays";
    EXPECT_EQ(con.Points(), 100);
    con.SetPoints(10);
    EXPECT_EQ(con.StepWord(), (stop - start) / 10);
    con.SetStartFrequency(100000);
    con.SetStopFrequency(200000);
    con.SetPoints(1000);
    // A start of 100000 is stored as 555000, the same 455000 offset the test controller adds for
    // receive.
    EXPECT_EQ(con.StartWord(), FreqToDdsWord(555000, 1));
    EXPECT_EQ(con.StepWord(), (FreqToDdsWord(655000, 1) - FreqToDdsWord(555000, 1)) / 1000);
    con.SetStopFrequency(50000);
    con.SetPoints(20);
    // A stop of 50000 lies below the start, so the step is 0.
    EXPECT_EQ(con.StepWord(), 0u) << "a stop below the start sweeps nothing rather than wrapping";
    con.SetGainPercent(150);
    // 150 percent clamps to 255.
    EXPECT_EQ(con.Gain(), 255);
    con.SetChan2(true);
    EXPECT_TRUE(con.Chan2());
}

TEST(SpectrumNode, RepliesKeepTheWholePointsPresent)
{
    // Each point takes three level bytes: 15 bytes hold 5 points, 7 bytes only 2, and 30 bytes are
    // cut to the 3 announced. Count keeps the announced value in every case.
    struct Case { const char* what; uint16_t count; int bytes; int points; };
    const Case cases[] = {
        {"as announced", 5, 15, 5},
        {"count past the bytes", 5, 7, 2},
        {"more bytes than the count", 3, 30, 3},
        {"none", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SpectNodeRig r;
        r.con.SetNode(TestHeadNode);
        r.deliver(spectReplyFrom(TestHeadNode, 1000, 20, c.count, c.bytes));
        ASSERT_EQ(r.replies.size(), 1u) << c.what;
        const TSpectReplyRec& s = r.replies[0].second;
        EXPECT_EQ(s.Points(), c.points) << c.what;
        EXPECT_EQ(s.Count, c.count) << c.what;
        EXPECT_EQ(s.StartWord, 1000u);
        EXPECT_EQ(s.StepWord, 20u);
        if (c.points > 0) {
            // The fixture fills levels with 100 plus their byte index, so the last whole point
            // ends on byte 3 * points - 1.
            EXPECT_EQ(s.Levels.back(), uint8_t(100 + 3 * c.points - 1)) << c.what;
        }
    }
    SpectNodeRig r;
    r.con.SetNode(TestHeadNode);
    TConMsg cut = spectReplyFrom(TestHeadNode, 1000, 20, 1, 0);
    // Nine payload bytes, fewer than the ten taken by start word, step word and count.
    cut.setLength(uint16_t(ConMsgHeaderSize + 9));
    r.deliver(cut);
    EXPECT_TRUE(r.replies.empty()) << "under 10 bytes: dropped";
}

// Before a node is chosen, an alive with SentCfg alone reboots its head without listing it. One
// also flagged NeedsParams is listed and left alone. After a node is chosen, test or head data
// from other nodes reboots each sender.
TEST(SpectrumNode, OtherHeadsAreRebootedOrListedByTheirAlive)
{
    SpectNodeRig r;
    r.deliver(aliveFrom(OtherHeadNode, SentCfg));   // running on its parameters
    EXPECT_EQ(r.receivers(mtReBoot), std::vector<int>{OtherHeadNode});
    EXPECT_TRUE(r.alives.empty());
    r.link.Clear();
    r.deliver(aliveFrom(OtherHeadNode, SentCfg | NeedsParams));
    EXPECT_EQ(r.alives, std::vector<int>{OtherHeadNode});
    EXPECT_TRUE(r.link.Messages().empty());

    r.con.SetNode(TestHeadNode);
    r.link.Clear();
    r.deliver(testReplyFrom(33, {}));
    r.deliver(fromHead(mtHeadData, std::vector<uint8_t>(40, 1), SeqSingle, 34));
    // One reboot per sender, in arrival order, and none to node 0.
    EXPECT_EQ(r.receivers(mtReBoot), (std::vector<int>{33, 34}));
    EXPECT_EQ(r.sentTo(0), 0);
}

// A sweep from any head is reported before a node is chosen. No data request goes to node 0, and a
// new point count leaves no command pending.
TEST(SpectrumNode, NothingGoesToNodeZeroBeforeAHeadIsChosen)
{
    SpectNodeRig r;
    r.deliver(spectReplyFrom(OtherHeadNode, 1000, 20, 2, 6));
    EXPECT_EQ(r.replies.size(), 1u);
    EXPECT_TRUE(r.link.Messages().empty()) << "no data request to node 0";
    r.con.SetPoints(50);
    EXPECT_FALSE(r.con.CommandPending());
}

} // namespace HeadTestNodeTest
