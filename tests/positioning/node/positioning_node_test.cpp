// The positioning node: its settings as stored, the ping schedule and timer, the parameter,
// command and record messages byte for byte, the modem, raw blocks joined and processed into
// fixes, and what it does with bad input: parts out of sequence or out of bounds, headers that
// claim more than the block holds, a run that cannot start, parts that arrive while a block is
// processed, short records, and replay of logs with raw data.

#include "positioning/node/con_quor_nav.h"
#include "positioning/positioning_node_rig.h"
#include "positioning/usbl/usbl_nav_fill.h"
#include "support/log_capture.h"
#include "support/test_msg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace PositioningNodeTest {

using namespace PositioningRig;
using TestSupport::hexOf;
using PAt = TQuorNavParams::At;

// Fixture that gives each test the rig's node factory, simulated hub, stored keys, captured
// records and block delivery; tests call nav.reset() and hub.reset() between cases so that make()
// and makeHub() start fresh.
class PositioningNode : public ::testing::Test, public Rig
{
protected:
    // A hub on the line with the short parameters, targets as given.
    TConQuorNav& hubOnTheLine(std::vector<SimUsbl::TTarget> Targets, const TQuorNavParams& P = ShortParams())
    {
        // The node is made first, so the VOS, the ID set and the mode below are applied to it
        // before the parameters are sent and the hub is brought up.
        TConQuorNav& n = make();
        n.SetVOS(P.VOS());   // as the environment hands it
        TQuorNavParams p = P;
        for (const SimUsbl::TTarget& t : Targets)
            p.SetInIDSet(t.Id, true);
        // Transponder mode 1 makes the schedule follow the ID set; the schedule test below shows
        // entries for IDs 3 and 5 once it is set.
        p.Bytes[PAt::TransponderMode] = 1;
        n.ResponderPresent = true;
        n.SetParams(p);
        // Sending the parameters before the hub has its targets means the handshake brings the
        // parameters and the answering targets together.
        n.SendParams();
        // The targets are moved into the hub only after the loop has read their IDs, because
        // reading them after std::move would find them empty.
        makeHub().Usbl().Targets = std::move(Targets);
        // The handshake is checked with EXPECT rather than ASSERT, because this helper returns a
        // reference and cannot use a fatal assertion.
        EXPECT_TRUE(handshake());
        return n;
    }
};

// Two targets on the schedule give two ticks, and each tick must yield exactly one fix before the
// next one is sent.
TEST_F(PositioningNode, APingBecomesAFixOnItsNodeList)
{
    TConQuorNav& n = hubOnTheLine({{0, Eigen::Vector3d(30, -40, -60), 20, 1}, {3, Eigen::Vector3d(-100, 20, -250), 20, 3}});
    n.LogRaw = true;
    ASSERT_EQ(n.Schedule().size(), 2u);
    for (int k = 0; k < 2; ++k) {
        n.PingTick();
        ASSERT_EQ(fixes().size(), size_t(k + 1));
    }
    const std::vector<TUSBLNavRec> f = fixes();
    const Eigen::Vector3d truth[2] = {{30, -40, -60}, {-100, 20, -250}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f[size_t(k)].FixType, 30);
        // Fixes come in schedule order, so the first carries ID 0 and the second ID 3.
        EXPECT_EQ(f[size_t(k)].PingID, k == 0 ? 0 : 3);
        EXPECT_NEAR(f[size_t(k)].SlantRange, truth[k].norm(), 0.3);
        // The tolerance is 1% of the true range plus 0.3 m. For (30, -40, -60) the range is
        // sqrt(6100) ≈ 78.1 m, so tol ≈ 1.08; for (-100, 20, -250) the range is 270 m, so tol =
        // 3.0.
        const double tol = 0.01 * truth[k].norm() + 0.3;
        // The record's first two position entries are compared with y and then x, so PosArray
        // holds the horizontal axes in the opposite order to the simulated target vector.
        EXPECT_NEAR(f[size_t(k)].PosArray[0], truth[k].y(), tol);
        EXPECT_NEAR(f[size_t(k)].PosArray[1], truth[k].x(), tol);
        EXPECT_NEAR(f[size_t(k)].PosArray[2], truth[k].z(), tol);
        EXPECT_GT(f[size_t(k)].Quality, 0.95f);
        EXPECT_EQ(f[size_t(k)].PingTime, n.GetNow());
    }
    EXPECT_FALSE(n.AwaitingReply());
    EXPECT_TRUE(n.GetPingTimerEnabled()) << "the reply re-arms the ping timer";
    EXPECT_EQ(keys.loggedOf(mtQuorNavData), 2u);
    // Each raw block travels in several parts and each part is logged, so two pings log more than
    // two raw messages.
    EXPECT_GT(keys.loggedOf(mtQuorNavRuvelHsData), 2u) << "raw parts logged";
    EXPECT_TRUE(n.FixValid());
    // The node keeps only the latest fix, which is that of target 3 at -250 m depth.
    EXPECT_NEAR(n.TargetPos()[2], -250, 3.0) << "from a ship at the origin the target lies at its local position";
}


// A block of the short parameters for one target (none: nobody answers), as the hub makes it.
std::vector<uint8_t> nodeBlock(int Id, const Eigen::Vector3d& Pos, bool Target = true, uint32_t Sequence = 0)
{
    // The single static target is overwritten on every call, so the pointer stored in b.Target
    // points to storage that outlives this function.
    static SimUsbl::TTarget t;
    t = {Id, Pos, 20, uint32_t(11 + Id)};
    SimUsbl::TBlockContent b;
    b.Params = SimParams(ShortParams());
    b.Id = Id;
    // A null target builds a block in which nobody replies; tests use it for the run that finds
    // nothing.
    b.Target = Target ? &t : nullptr;
    // Callers that deliver a second block while the first is still handled pass Sequence 1 here.
    b.Sequence = Sequence;
    return SimUsbl::Block(b);
}

TEST_F(PositioningNode, EachRecordGoesOnWithTheFixTheNodeMadeOfIt)
{
    TConQuorNav& n = hubOnTheLine({{0, Eigen::Vector3d(30, -40, -60), 20, 1}});
    std::vector<TQuorNavFix> handed;
    std::vector<TUSBLNavRec> carried;
    // The hook receives both the message that goes on and the fix the node made, so the test can
    // check that the two agree.
    n.OnNavFix = [&](TConQuorNav*, const TConMsgView& m, const TQuorNavFix& f) {
        handed.push_back(f);
        carried.push_back(TUSBLNavRec::deserialize(m));
    };
    n.PingTick();
    ASSERT_EQ(handed.size(), 1u);
    // OnNavFix is in addition to the OnData record path, so fixes() still counts the record.
    ASSERT_EQ(fixes().size(), 1u) << "OnData as before";
    const TQuorNavFix& f = handed[0];
    EXPECT_EQ(f.Rec, carried[0]) << "the fix of the record it goes on with";
    EXPECT_EQ(f.Rec.FixType, TUSBLNavRec::FixTypeUsbl);
    EXPECT_TRUE(f.Valid);
    EXPECT_NEAR(f.TargetPos[2], -60, 1.0);
    // The filtered target latitude must be the same number that was written into the record, not a
    // recomputed value.
    EXPECT_DOUBLE_EQ(f.FiltTarget.Geog.Lat, f.Rec.TargetLat);
    EXPECT_EQ(f.Detection, n.Result().Detection);
    EXPECT_GT(f.Quality, 0.95);
    EXPECT_GT(f.PeakDetect, 0);
}

// The replay entry: a recorded record is computed again, read as the hub's firmware revision
// writes it, and the fix that comes back is the one the node now holds.
TEST_F(PositioningNode, AReplayedRecordIsComputedAgainThroughTheNodesCalculation)
{
    // Each case gives a firmware revision, the recorded reply flag and ping ID, and the ping ID
    // expected after replay.
    struct Case {
        int revision;
        uint8_t replyFlag;
        uint16_t pingID, want;
    };
    const Case cases[] = {
        {4, 1, 3, 1},               // up to revision 4 the ping ID's low byte is the reply flag
        {4, 0, 2, 0},
        {4, 1, 0x0203, 0x0201},
        {6, 1, 3, 3},               // later firmware records its ping ID
    };
    for (const Case& c : cases) {
        // The trace combines revision and ping ID into one number, for example 4 * 1000 + 0x0203 =
        // 4515.
        SCOPED_TRACE(c.revision * 1000 + c.pingID);
        TConQuorNav& n = make();
        giveVersion(c.revision);
        TUSBLNavRec r;
        r.FixType = TUSBLNavRec::FixTypeUsbl;
        r.Spread = 1;
        r.Quality = 0.5f;
        r.ErrEst = 0.25f;
        r.ReplyFlag = c.replyFlag;
        r.PingID = c.pingID;
        r.PosLocal = {30, 40, -12};
        TConMsg m(uint16_t(TUSBLNavRec::MsgSize));
        m.setTime(45000.5);
        // The record is written after the message header, in the layout that deserialize reads
        // back.
        r.serialize(m.data() + ConMsgHeaderSize);

        // The same node is used for every case after make(), so FixValid and TargetPos below must
        // come from this replay and not from an earlier one.
        const TQuorNavFix f = n.ReplayNavRecord(m.view());
        EXPECT_EQ(f.Rec.PingID, c.want);
        EXPECT_EQ(f.Rec.PingTime, 45000.5) << "a record without its ping's time takes the message's";
        EXPECT_TRUE(f.Valid);
        EXPECT_FLOAT_EQ(float(f.ErrEst), 0.25f);
        EXPECT_NEAR(f.TargetPos[2], -12, 1e-6);
        EXPECT_TRUE(n.FixValid());
        EXPECT_EQ(f.TargetPos, n.TargetPos());
        EXPECT_EQ(f.RelPos, n.RelPos());

        // A short one changes nothing.
        TConMsg cut = TConMsg::copyOf(m.view());
        // One byte short of MsgSize makes the node return its previous fix, so every field equals
        // the first result.
        cut.setLength(uint16_t(TUSBLNavRec::MsgSize - 1));
        const TQuorNavFix same = n.ReplayNavRecord(cut.view());
        EXPECT_EQ(same.Rec, f.Rec);
        EXPECT_EQ(same.TargetPos, f.TargetPos);
        EXPECT_TRUE(same.Valid);
    }
}

// The stored values are written before the node exists, so make(false) and SetActive load exactly
// these.
TEST_F(PositioningNode, SettingsAsStored)
{
    // A parameter block of the wrong size is replaced by the defaults, and the mode with it.
    std::vector<uint8_t> short94(94, 0x11);
    // 94 bytes is one short of the 95-byte block, which makes the node store the defaults and
    // switch to SBL mode.
    keys.reg.WriteBinary(NodeKey, QStringLiteral("Params"), short94.data(), 94);
    keys.reg.WriteByte(NodeKey, QStringLiteral("QuorMode"), nmUSBL);
    // The stored list "abc,40" is read as {20, 40}: the unreadable first entry does not survive as
    // itself.
    keys.reg.WriteString(NodeKey, QStringLiteral("RangesDM"), QStringLiteral("abc,40"));
    keys.reg.WriteString(NodeKey, QStringLiteral("RatesDs"), QString());
    keys.reg.WriteInteger(NodeKey, QStringLiteral("RangeIdx"), 7);
    keys.reg.WriteInteger(NodeKey, QStringLiteral("QuorPingInterval"), 300);
    keys.reg.WriteInteger(NodeKey, QStringLiteral("WindowLen"), 4000);
    keys.reg.WriteInteger(NodeKey, QStringLiteral("PostTrigLen"), 700);
    TConQuorNav& n = make(false);
    std::vector<TQuorNavModes> modes;
    n.OnNavMode = [&](TConQuorNav*, TQuorNavModes m) { modes.push_back(m); };
    n.SetActive(true);
    ASSERT_TRUE(n.Active());
    EXPECT_EQ(keys.reg.BinarySize(NodeKey, QStringLiteral("Params")), 95);
    TQuorNavParams stored;
    keys.reg.ReadBinary(NodeKey, QStringLiteral("Params"), stored.Bytes.data(), 95);
    EXPECT_EQ(stored, TQuorNavParams::Default());
    EXPECT_EQ(n.NavMode(), nm_SBL);
    EXPECT_EQ(keys.reg.ReadByte(NodeKey, QStringLiteral("QuorMode"), 9), 0);
    EXPECT_EQ(modes, std::vector<TQuorNavModes>{nm_SBL});
    // The separately stored window values override the defaulted parameter block.
    EXPECT_EQ(n.Params().WindowLen(), 4000u) << "both window values stored: they win";
    EXPECT_EQ(n.Params().PostTrigLen(), 700u);

    EXPECT_EQ(n.Ranges(), (std::vector<int>{20, 40}));
    EXPECT_EQ(n.Rates(), std::vector<int>{500});
    // Index 7 is kept even though the list has two entries, and it reports a range of 200 both
    // through the getter and through the property.
    EXPECT_EQ(n.GetRangeIdx(), 7) << "kept as stored";
    EXPECT_EQ(n.GetRange(), 200);
    EXPECT_EQ(n.RangeIdx()->GetValue(), 7);
    EXPECT_EQ(n.RangeIdx()->GetDispValue(), 200);
    EXPECT_EQ(n.GetRate(), 500);
    EXPECT_EQ(n.GetPingInterval(), 300);
    // The property system exposes the same TIntProp object that RangeIdx() returns, not a copy.
    EXPECT_EQ(n.property("RangeIdx").value<TIntProp*>(), n.RangeIdx());
    EXPECT_EQ(n.property("NavMode").toInt(), int(nm_SBL));

    // Choosing a range limits the index to the list and sends the range with its time-out.
    n.SetRangeIdx(9);
    // An index of 9 is clamped to 1, the last index of the two-entry range list, so the range is
    // 40.
    EXPECT_EQ(n.GetRangeIdx(), 1);
    EXPECT_EQ(n.GetRange(), 40);
    EXPECT_EQ(n.Params().Range(), 40.0f);
    EXPECT_EQ(n.Params().ReplyTimeout(), 95u) << "5.42 ms there and back, 40 ms of window, 50 ms";
    EXPECT_TRUE(n.ParamsPending());
    // SaveSettings writes the clamped index, the interval and the whole parameter block back to
    // the key.
    n.SaveSettings();
    EXPECT_EQ(keys.reg.ReadInteger(NodeKey, QStringLiteral("RangeIdx"), 0), 1);
    EXPECT_EQ(keys.reg.ReadInteger(NodeKey, QStringLiteral("QuorPingInterval"), 0), 300);
    keys.reg.ReadBinary(NodeKey, QStringLiteral("Params"), stored.Bytes.data(), 95);
    EXPECT_EQ(stored, n.Params());

    // A whole block keeps its mode; without a key nothing loads.
    nav.reset();
    TConQuorNav& again = make();
    EXPECT_EQ(again.NavMode(), nm_SBL);
    again.SetNavMode(nmUSBL);
    again.SaveSettings();
    nav.reset();
    EXPECT_EQ(make().NavMode(), nmUSBL);
    nav.reset();
    TConQuorNav& keyless = make(false);
    // With an empty key there is nowhere to load from, so activation fails.
    keyless.Key.clear();
    keyless.SetActive(true);
    EXPECT_FALSE(keyless.Active());
}

TEST_F(PositioningNode, TheScheduleWalksTheTranspondersOnePingATick)
{
    TConQuorNav& n = make();
    std::vector<int> ids;
    n.OnNavPingID = [&](TConQuorNav*, int id) { ids.push_back(id); };
    TQuorNavParams p = TQuorNavParams::Default();
    p.SetInIDSet(3, true);
    p.SetInIDSet(5, true);
    p.Bytes[PAt::TransponderMode] = 1;
    n.SetParams(p);
    // With no responder each set ID gets one entry with a second field of 0.
    ASSERT_EQ(n.Schedule(), (TQuor100PingArray{QuorNav::PingEntry(3, 0), QuorNav::PingEntry(5, 0)}))
        << "the responder is not there";
    // Messages sent by SetParams are cleared so the counts below cover only the ticks.
    keys.link.Clear();
    n.SetPingTimerEnabled(true);
    std::vector<uint8_t> transponderPing;
    std::vector<uint32_t> timeouts;
    for (int k = 0; k < 3; ++k) {
        n.PingTick();
        EXPECT_TRUE(n.AwaitingReply());
        // Each tick waits for a reply, so the timer stays off until one arrives; without a reply
        // it is the tick itself that moves the schedule on.
        EXPECT_FALSE(n.GetPingTimerEnabled()) << "until the reply";
        transponderPing.push_back(n.Params().TransponderPing());
    }
    // Three ticks over two entries wrap around to the first entry, giving 3, 5, 3.
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 3}));
    std::vector<int> pinged;
    for (const TConMsg& m : keys.sent(mtQuorRuvelCmd))
        pinged.push_back(m.view().u16(16));
    EXPECT_EQ(pinged, (std::vector<int>{3, 5, 3}));
    EXPECT_EQ(transponderPing, (std::vector<uint8_t>{0, 1, 0}));
    // The parameters follow each change, the travel term doubled for a transponder.
    for (const TConMsg& m : keys.sent(mtQuorNavParams))
        timeouts.push_back(m.view().u32(15 + PAt::ReplyTimeout));
    // Only two parameter messages go out for three ticks. Their timeouts match
    // CalcReplyTimeout(200) with transponder ping (204) and without it (200).
    EXPECT_EQ(timeouts, (std::vector<uint32_t>{204, 200}));

    n.Paused = true;
    n.PingTick();
    // While paused a tick sends nothing, so the count stays at 3.
    EXPECT_EQ(keys.sent(mtQuorRuvelCmd).size(), 3u) << "no pings while paused";

    // The responder alone: one entry of zeros, and the parameters never change.
    n.Paused = false;
    n.ResponderPresent = true;
    n.SetParams(TQuorNavParams::Default());
    // A present responder with the default ID set gives a one-entry schedule of a zeroed entry.
    ASSERT_EQ(n.Schedule(), TQuor100PingArray{TQuor100PingEntry{}});
    keys.link.Clear();
    n.PingTick();
    n.PingTick();
    EXPECT_EQ(keys.sent(mtQuorRuvelCmd).size(), 2u);
    // Pinging the responder repeatedly never changes the parameters, so no parameter message is
    // sent.
    EXPECT_TRUE(keys.sent(mtQuorNavParams).empty());
    EXPECT_EQ(n.Params().TransponderPing(), 0);
}

TEST_F(PositioningNode, ReplyTimeout)
{
    TConQuorNav& n = make();
    // With the defaults the window term is larger than the travel term, so the timeout equals the
    // input of 200.
    EXPECT_EQ(n.CalcReplyTimeout(200), 200) << "the window term dominates";
    TQuorNavParams p = n.Params();
    p.Bytes[PAt::TransponderPing] = 1;
    n.SetParams(p);
    // A transponder ping adds the doubled travel term, which gives 204.
    EXPECT_EQ(n.CalcReplyTimeout(200), 204);
    p.SetVOS(0);
    n.SetParams(p);
    // A VOS of 0 makes the result 650 rather than a division failure.
    EXPECT_EQ(n.CalcReplyTimeout(200), 650);
}

TEST_F(PositioningNode, MessagesByteForByte)
{
    TConQuorNav& n = make();
    // The whole parameter message is compared byte for byte, header included, against the
    // defaults.
    EXPECT_EQ(hexOf(n.ParamsMsg()).toStdString(),
              "6E 00 00 00 00 00 00 00 00 00 FF 5A 35 80 5A 00 "
              "60 B8 44 00 00 48 43 40 01 00 00 00 01 1E 60 6D "
              "00 00 20 4E 00 00 50 C3 00 00 A0 86 01 00 10 27 "
              "00 00 C4 09 00 00 6C 02 00 00 00 03 50 C3 00 00 "
              "00 00 C0 3F 00 00 C0 3F 00 01 01 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00");

    TQuorNavParams p = n.Params();
    p.SetInIDSet(3, true);
    p.Bytes[PAt::TransponderMode] = 1;
    n.SetParams(p);
    // The link is cleared so that the only command sent is the one from this tick.
    keys.link.Clear();
    n.PingTick();
    ASSERT_EQ(keys.sent(mtQuorRuvelCmd).size(), 1u);
    const TConMsg ping = keys.sent(mtQuorRuvelCmd)[0];
    // The comparison starts at offset 10 and covers the rest of the 37-byte message.
    EXPECT_EQ(ping.Length(), 37);
    EXPECT_EQ(ping.Time(), n.GetNow()) << "stamped when sent";
    EXPECT_EQ(hexOf(ping.view(), 10).toStdString(),
              "FF 5A 52 80 5A 02 03 00 01 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

    // The modem text command uses the same command type as the ping, with the text bytes in its
    // payload.
    n.SendModemText(QStringLiteral("abcd"));
    const TConMsg modem = keys.sent(mtQuorRuvelCmd).back();
    EXPECT_EQ(hexOf(modem.view(), 10).toStdString(),
              "FF 5A 52 80 5A 04 02 00 01 20 00 61 62 63 64 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(PositioningNode, ModemTextAndModemMode)
{
    TConQuorNav& n = make();
    int modeEvents = 0;
    n.OnModemModeEvent = [&](TConQuorNav*) { ++modeEvents; };
    // Text that is a ping request neither enters modem mode nor pauses pinging.
    n.SendModemText(QStringLiteral("png\n"));
    EXPECT_FALSE(n.GetModemMode());
    EXPECT_FALSE(n.Paused);
    EXPECT_EQ(n.Params().DataPostTrigLen(), 0u);
    n.SendModemText(QStringLiteral("abcdef"));
    // Only four characters are sent, so "abcdef" is cut to "abcd".
    EXPECT_EQ(n.ModemText(), QStringLiteral("abcd"));
    EXPECT_TRUE(n.GetModemMode());
    EXPECT_TRUE(n.Paused) << "no pinging in modem mode";
    EXPECT_EQ(n.Params().DataPostTrigLen(), 82500u) << "33 symbols of 25 ms at 100 kHz";
    EXPECT_EQ(keys.sent(mtQuorRuvelCmd).back().view().u16(16 + 3), 32) << "bits";
    EXPECT_EQ(modeEvents, 2);
    // A ping tick while modem mode is still on (pinging resumed) ends it first.
    n.ResponderPresent = true;
    // Rebuilding the schedule with the responder present gives the tick an entry to ping.
    n.BuildSchedule();
    n.Paused = false;
    n.PingTick();
    EXPECT_FALSE(n.GetModemMode());
    // Ending modem mode raises one more mode event, the third.
    EXPECT_EQ(modeEvents, 3);
}

TEST_F(PositioningNode, TheModemReplyIsDecodedAtTheSyncPositionAndAcknowledged)
{
    // The default parameters are used here rather than the short ones, with target 4 as the hub's
    // modem transponder.
    TConQuorNav& n = hubOnTheLine({{4, Eigen::Vector3d(50, 0, -90), 20, 4}}, TQuorNavParams::Default());
    hub->Head().Usbl().ModemId = 4;
    QString text;
    int acksBefore = -1;
    n.OnModemEvent = [&](TConQuorNav* s) {
        // The event decodes the modem samples at the node's sync position, with 32 bits for four
        // characters.
        s->ModemRx().Decode(s->USBLProc().Modem(), s->HdrSampleRate(), text, s->GetSyncDetectPos(), 32);
        s->SetModemRxText(text);
        // The ack count is read inside the event; it is 0 there, so the acknowledge goes out only
        // after the handler returns.
        acksBefore = hub->Head().Usbl().ModemAcks();
    };
    n.SendModemText(QStringLiteral("abcd"));
    EXPECT_EQ(hub->Head().Usbl().ModemText(), "abcd");
    hub->tick();   // the lengthened recording goes with the next alive's parameters
    ASSERT_EQ(fixes().size(), 1u);
    EXPECT_EQ(text, QStringLiteral("abcd"));
    EXPECT_EQ(n.GetModemRxText(), QStringLiteral("abcd"));
    EXPECT_EQ(acksBefore, 0);
    EXPECT_EQ(hub->Head().Usbl().ModemAcks(), 1) << "command 3 after the event";
    // The byte at offset 15 is the command code; 3 is the acknowledge that follows a modem reply.
    EXPECT_EQ(keys.sent(mtQuorRuvelCmd).back().view().u8(15), 3);
    EXPECT_EQ(fixes()[0].PingID, 4);
    EXPECT_EQ(fixes()[0].FixType, 30) << "a modem reply is a ping too";
}

TEST_F(PositioningNode, NarrowBand)
{
    TConQuorNav& n = make();
    keys.link.Clear();
    // The narrow band moves BandF1 down to 24000 with BandF2 at 20000, and the processor takes the
    // same value.
    n.SetkHz4BandWidth(true);
    EXPECT_EQ(n.Params().BandF1(), 24000u);
    EXPECT_EQ(n.Params().BandF2(), 20000u);
    EXPECT_EQ(n.USBLProc().BandF1(), 24000);
    EXPECT_TRUE(n.kHz4BandWidth());
    EXPECT_TRUE(n.ParamsPending()) << "sent with the next alive";
    n.SetkHz4BandWidth(false);
    // Turning it off restores BandF1 to 28000.
    EXPECT_EQ(n.Params().BandF1(), 28000u);
}

TEST_F(PositioningNode, TranspondersAsTheHubsConfigurationSays)
{
    QTemporaryDir bin;
    // Hub node 13 is named in the generic system key, so the node looks for the hub's FPGA file
    // under BinFilePath.
    keys.reg.WriteString(QStringLiteral("System"), QStringLiteral("BinFilePath"), bin.path());
    keys.reg.WriteString(QStringLiteral("System\\Generic"), QStringLiteral("13"), QStringLiteral("Hub"));
    struct Case
    {
        const char* file;
        bool present;
        uint8_t byte71;
        bool want;
    };
    // Transponder mode needs all three: the HUB200 file named, that file present, and byte 71 of
    // the user configuration set to 1. Each case breaks one of them.
    const Case cases[] = {{"HUB200.mcs", true, 1, true}, {"RUVEL100.mcs", true, 1, false},
                          {"HUB200.mcs", true, 0, false}, {"HUB200.mcs", false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.present ? "" : " missing") + " " + std::to_string(c.byte71));
        keys.reg.WriteString(QStringLiteral("System\\Generic\\Hub"), QStringLiteral("DaughterFpgaFile"), QLatin1String(c.file));
        QFile f(QDir(bin.path()).filePath(QLatin1String(c.file)));
        if (c.present) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
        } else {
            f.remove();
        }
        TConQuorNav& n = make();
        TSimHead& h = makeHub();
        TUserCfg cfg = h.UserCfg();
        cfg.Bytes[71] = c.byte71;
        h.SetUserCfg(cfg);
        ASSERT_TRUE(handshake());
        EXPECT_EQ(n.GetTransponderMode(), c.want);
        EXPECT_EQ(h.Usbl().Params()[PAt::TransponderMode], c.want ? 1 : 0) << "and the hub is told";
        // The file, node and hub are removed at the end of each case so the next case starts with
        // nothing left over.
        QFile::remove(QDir(bin.path()).filePath(QLatin1String(c.file)));
        nav.reset();
        hub.reset();
    }
}

TEST_F(PositioningNode, ErrEst)
{
    // Range 100 m, no spread: a perfect direction, then one floored at q = 0.25.
    EXPECT_NEAR(UsblErrEst(0, 100, 1), 1.5194, 1e-4);
    // A direction quality of 0.2 is floored at 0.25, which raises the error from 1.52 to 19.06 m.
    EXPECT_NEAR(UsblErrEst(0, 100, 0.2), 19.0599, 1e-4);
}

// Parts dropped for their sequence or their bounds: the block is lost, the next one is whole.
TEST_F(PositioningNode, RawPartsOutOfSequenceOrBoundsDropTheBlock)
{
    const std::vector<uint8_t> good = nodeBlock(0, {30, -40, -60});
    // The good block splits into six parts, and every case is built from these same parts.
    const std::vector<TConMsg> parts = PartsOf(good, 45000.5);
    ASSERT_EQ(parts.size(), 6u);
    auto withLength = [&](uint32_t L) {
        std::vector<TConMsg> p = parts;
        // The 32-bit block length sits at offset 15 of part 0.
        p[0].setU32(15, L);
        return p;
    };
    TConMsg abort = parts[2];
    // Cutting part 2 to its 15-byte header and setting sequence 0xFF makes it an abort; the trace
    // logs it as Got=127.
    abort.setLength(15);
    abort.setSeq(0xFF);
    struct Case
    {
        const char* what;
        std::vector<TConMsg> parts;
        const char* trace;
    };
    const Case cases[] = {
        {"parts 0, 1, 3", {parts[0], parts[1], parts[3], parts[4], parts[5]}, "Not in SEQ,  ABORTED Expect=2, Got=3"},
        {"a part before any part 0", {parts[1], parts[2]}, "Not in SEQ,  ABORTED Expect=0, Got=1"},
        {"a length past what the link carries", withLength(600000), "Block length 600000 out of bounds, ABORTED"},
        {"a length shorter than the header", withLength(100), "Block length 100 out of bounds, ABORTED"},
        {"parts past the length", withLength(10000), "Part past the block's length 10000, ABORTED"},
        {"an abort", {parts[0], parts[1], abort}, "Not in SEQ,  ABORTED Expect=2, Got=127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::LogCapture log("velkor.node");
        TConQuorNav& n = make();
        giveVersion(6);
        // Each case starts from a fresh node with version 6 and the short parameters, so the final
        // good block can give a fix.
        n.SetParams(ShortParams());
        n.SetVOS(1475);
        records.clear();
        for (const TConMsg& m : c.parts)
            keys.deliver(m);
        EXPECT_TRUE(fixes().empty());
        EXPECT_TRUE(log.has(QLatin1String(c.trace))) << log.lines().join(QLatin1Char('\n')).toStdString();
        // Even the claimed length of 600000 never grows the joining buffer past MaxBlock.
        EXPECT_LE(n.RawJoin().Capacity(), size_t(TQuorNavRawJoin::MaxBlock));
        // After a dropped block the joiner must be back at part 0, otherwise the good block would
        // be lost as well.
        deliverBlock(good);
        ASSERT_EQ(fixes().size(), 1u) << "the next block is whole";
        EXPECT_EQ(fixes()[0].FixType, 30);
        nav.reset();
    }
}

// A header that says more than its block holds, or that nothing can be done with: nothing is
// processed and no record sent.
TEST_F(PositioningNode, AHeaderIsCheckedAgainstItsBlock)
{
    auto patched = [](int At, uint32_t V) {
        std::vector<uint8_t> b = nodeBlock(0, {30, -40, -60});
        // The value is written little-endian at the given byte offset; the block's parameters
        // start at offset 4.
        LE::put32(b.data() + At, V);
        return b;
    };
    SimUsbl::TParams noRate = SimParams(ShortParams());
    LE::put32(noRate.data() + PAt::SampleRate, 0);
    SimUsbl::TBlockContent rate0;
    rate0.Params = noRate;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> block;
        int revision;
    };
    const Case cases[] = {
        {"SampleCount past the data", patched(103, 3001), 6},
        {"DataPostTrigLen past the data", patched(4 + PAt::DataPostTrigLen, 10), 6},
        {"no samples", patched(103, 0), 6},
        {"SampleRate 0", SimUsbl::Block(rate0), 6},
        {"revision 1", nodeBlock(0, {30, -40, -60}), 1},
        {"a revision 5 block read as revision 6", [] {
             SimUsbl::TBlockContent b;
             b.Params = SimParams(ShortParams());
             b.Revision = 5;
             return SimUsbl::Block(b);
         }(), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::LogCapture log("velkor.node");
        TConQuorNav& n = make();
        giveVersion(c.revision);
        n.SetParams(ShortParams());
        records.clear();
        deliverBlock(c.block);
        EXPECT_TRUE(fixes().empty());
        // A rejected header leaves SampleCount at 0, which shows nothing was copied from the
        // block.
        EXPECT_EQ(n.SampleCount(), 0) << "nothing taken from it";
        nav.reset();
    }
}

TEST_F(PositioningNode, ARunThatCannotStartSendsThisPingWithoutAFix)
{
    TConQuorNav& n = make();
    giveVersion(6);
    n.SetParams(ShortParams());
    n.SetVOS(1475);
    deliverBlock(nodeBlock(3, {-100, 20, -250}), 45000.25);
    ASSERT_EQ(fixes().size(), 1u);
    EXPECT_EQ(fixes()[0].FixType, 30);

    // d < 1: a beep, and a record of this block's ping and time, never the previous fix.
    std::vector<uint8_t> b = nodeBlock(5, {60, -35, -150});
    // The 32-bit word at offset 99 is set to 3000 - 1000 - 500 - 5 = 1495, a value that gives d <
    // 1 for this block.
    LE::put32(b.data() + 99, 3000 - 1000 - 500 - 5);
    deliverBlock(b, 45000.5);
    ASSERT_EQ(fixes().size(), 2u);
    EXPECT_EQ(hooks.beeps.size(), 1u);
    // The record is compared whole: it has this block's ping ID and time and zeros in the place of
    // a fix.
    EXPECT_EQ(hexOf(records.back().view()).toStdString(),
              "C7 00 00 00 00 00 10 F9 E5 40 5A FF 34 80 5A 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 05 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 10 F9 E5 40");
    // After the failed run the node's fix is no longer valid, even though the previous block gave
    // one.
    EXPECT_FALSE(n.FixValid());

    // A run that finds nothing (nobody answered): the same, without a beep.
    deliverBlock(nodeBlock(7, Eigen::Vector3d::Zero(), false), 45000.75);
    ASSERT_EQ(fixes().size(), 3u);
    // A block with nobody answering still sends a record with FixType 0, this block's ping ID and
    // time, and a range of 0.
    EXPECT_EQ(fixes()[2].FixType, 0);
    EXPECT_EQ(fixes()[2].PingID, 7);
    EXPECT_EQ(fixes()[2].PingTime, 45000.75);
    EXPECT_EQ(fixes()[2].SlantRange, 0.0);
    EXPECT_EQ(hooks.beeps.size(), 1u);
}

TEST_F(PositioningNode, PartsThatArriveWhileABlockIsProcessedWait)
{
    TConQuorNav& n = make();
    giveVersion(6);
    n.SetParams(ShortParams());
    n.SetVOS(1475);
    const Eigen::Vector3d t3(-100, 20, -250), t5(60, -35, -150);
    bool sent = false;
    // The hook runs while the first block is being processed. The block it delivers there must be
    // held until processing ends, then handled.
    n.OnRawHsData = [&](TConQuorNav* s, const TQuorNavRawBlock& hdr, const uint8_t*) {
        EXPECT_TRUE(s->Processing());
        if (!sent) {
            sent = true;
            EXPECT_EQ(hdr.PingID(), 3);
            // Sequence 1 makes this block follow the first one in order.
            deliverBlock(nodeBlock(5, t5, true, 1));   // as if the loop had run mid-block
            EXPECT_TRUE(fixes().empty()) << "it waits";
        }
    };
    deliverBlock(nodeBlock(3, t3));
    ASSERT_EQ(fixes().size(), 2u);
    EXPECT_EQ(fixes()[0].PingID, 3);
    // The first fix must still come from target 3, so the waiting block did not overwrite the
    // samples in use.
    EXPECT_NEAR(fixes()[0].SlantRange, t3.norm(), 0.3) << "the first block's own samples";
    EXPECT_EQ(fixes()[1].PingID, 5);
    EXPECT_NEAR(fixes()[1].SlantRange, t5.norm(), 0.3);
    EXPECT_FALSE(n.Processing());
}

TEST_F(PositioningNode, NavigationRecordsFromTheHubAndInReplay)
{
    TConQuorNav& n = make();
    TUSBLNavRec rec;
    rec.Stamp = 1234;
    rec.FixType = 30;
    rec.PingID = 2;
    rec.SlantRange = 77;
    // The payload starts at offset 15; a shorter Length copies only Length - 15 bytes of the
    // record, which is 135 for 150.
    auto recordMsg = [](const TUSBLNavRec& r, int Length = TUSBLNavRec::MsgSize) {
        TConMsg m{uint16_t(Length)};
        m.setTx(HubNr);
        m.setRx(NodeConsole);
        m.setMsgType(mtQuorNavData);
        m.setSeq(SeqSingle);
        m.setNode(HubNr);
        const std::array<uint8_t, TUSBLNavRec::Size> b = r.bytes();
        m.setBytes(15, b.data(), size_t(std::min(Length - 15, TUSBLNavRec::Size)));
        return m;
    };
    keys.deliver(recordMsg(rec));
    EXPECT_EQ(n.LastReply(), rec);
    ASSERT_EQ(fixes().size(), 1u);
    EXPECT_EQ(fixes()[0], rec) << "passed on byte for byte";
    EXPECT_EQ(keys.loggedOf(mtQuorNavData), 1u);
    // A reply enables the ping timer again.
    EXPECT_TRUE(n.GetPingTimerEnabled());

    // Short: neither kept nor passed on, and the next ping may still go.
    n.SetPingTimerEnabled(false);
    TUSBLNavRec other = rec;
    other.PingID = 9;
    keys.deliver(recordMsg(other, 150));
    EXPECT_EQ(n.LastReply(), rec);
    EXPECT_EQ(fixes().size(), 1u);
    EXPECT_EQ(keys.loggedOf(mtQuorNavData), 1u);
    EXPECT_TRUE(n.GetPingTimerEnabled());

    // Replay with raw data: each block's recomputed record goes on, the recorded ones do not.
    giveVersion(6);
    n.SetParams(ShortParams());
    n.SetVOS(1475);
    // Replay is switched on and stays on, so the node made at 881 is also in replay.
    keys.logger.replaying = true;
    records.clear();
    deliverBlock(nodeBlock(0, {30, -40, -60}));
    // The first raw block in replay sets ReplayRecompute. From then on the recorded records are
    // kept as LastReply but not passed on.
    EXPECT_TRUE(n.ReplayRecompute);
    keys.deliver(recordMsg(rec));
    deliverBlock(nodeBlock(0, {30, -40, -60}, true, 1));
    keys.deliver(recordMsg(rec));
    ASSERT_EQ(fixes().size(), 2u);
    for (const TUSBLNavRec& f : fixes()) {
        // Recomputed records carry Stamp 0, which tells them apart from the recorded Stamp 1234.
        EXPECT_EQ(f.Stamp, 0u);
        EXPECT_EQ(f.FixType, 30);
    }
    EXPECT_EQ(n.LastReply(), rec) << "kept all the same";

    // Replay of a log without raw data: the recorded records go on as they are, Stamp and all.
    nav.reset();
    make();
    records.clear();
    // A fresh node that has had no raw block does not recompute, so the recorded record passes
    // with its own Stamp.
    keys.deliver(recordMsg(rec));
    ASSERT_EQ(fixes().size(), 1u);
    EXPECT_EQ(fixes()[0].Stamp, 1234u);
}

} // namespace PositioningNodeTest
