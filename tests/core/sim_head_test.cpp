/*
 * Drives a TSimHead directly, with no exchange or timer list: requests go in through receive(),
 * time moves with tick(), and replies are drained with TakeOutput or TakeAllOutput. Each test
 * builds a fresh head on the same node and tweaks it through setters before feeding it requests.
 * The tests cover alives, version and configuration replies, parameters, reboots, the byte layout
 * of data lines, bearing motion, ping timing, deferred lines, splitting into parts, fast scan,
 * one-shot faults, flash and FPGA acknowledgements, head types, the clock and calibration. The
 * helpers above the tests build a sector-scan parameter block, request and drain a number of
 * lines, check reply addressing, and reassemble split replies.
 */
#include "sim/sim_head.h"

#include "support/head_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

using TestSupport::headRequest;

namespace {

// Every request addresses this node, and every reply must carry it as both Tx and Node.
constexpr TNodes SimHeadNode = 9;

// Only the limits, step and bins vary between callers. Range 500, AD span 70, AD low 12 and AD
// interval 140 come back unchanged in data-line bytes, so tests check them at fixed offsets.
TSonarParamsRec sectorParams(uint16_t left, uint16_t right, uint8_t step, uint16_t bins)
{
    TSonarParamsRec p;
    p.SetHeadControls(0x0001);   // 8-bit, sector scan
    p.SetHeadType(1);
    p.SetRange(500, 1);
    p.SetLeftLimit(left);
    p.SetRightLimit(right);
    p.SetStep(step);
    p.SetBins(bins);
    p.SetAdSpan(70);
    p.SetAdLow(12);
    p.SetAdInterval(140);
    return p;
}

// A head with no lines-per-tick limit answers each mtSendData as it is received, so no tick is
// needed. With splitting on, one request yields several messages, so the result can hold more than
// n entries.
std::vector<TConMsg> requestLines(TSimHead& h, int n)
{
    for (int i = 0; i < n; ++i)
        h.receive(headRequest(mtSendData, SimHeadNode));
    return h.TakeAllOutput();
}

// The ASSERT only ends this helper, not the calling test. The remaining checks still fail the test
// when the view is invalid.
void expectFromHead(const TConMsgView& v, uint8_t type)
{
    ASSERT_TRUE(v.valid());
    EXPECT_EQ(v.Tx(), SimHeadNode);
    EXPECT_EQ(v.Rx(), 255);
    EXPECT_EQ(v.Node(), SimHeadNode);
    EXPECT_EQ(v.MsgType(), type);
}

// Joins a run of parts the way the console does; fails the test on a broken run.
TConMsg join(const std::vector<TConMsg>& parts)
{
    // Starts from the first part's 15-byte header and appends each part's bytes after its own
    // header. Example: parts of payload 20, 20, 20, 20 and 1 become one message of 15 + 81 = 96
    // bytes.
    std::vector<uint8_t> bytes(parts.front().data(), parts.front().data() + 15);
    for (size_t i = 0; i < parts.size(); ++i) {
        const TConMsgView v = parts[i];
        const bool last = i + 1 == parts.size();
        // Parts number 0, 1, 2 and so on, and the last also carries 0x80. Five parts read 0, 1, 2,
        // 3, 0x84.
        EXPECT_EQ(v.Seq(), uint8_t(last ? (0x80 | i) : i)) << "part " << i;
        // Bytes 13 and 14 are left out of the comparison, because the sequence byte differs from
        // part to part.
        EXPECT_EQ(0, std::memcmp(v.data() + 2, parts.front().data() + 2, 11)) << "header of part " << i;
        bytes.insert(bytes.end(), v.data() + 15, v.data() + v.Length());
    }
    // The Length word and byte 13 are rewritten to what an unsplit reply holds, so the result can
    // be compared byte for byte against a reply from a head that never splits.
    LE::put16(bytes.data(), uint16_t(bytes.size()));
    bytes[13] = 0x80;
    return TConMsg::copyOf(TConMsgView(bytes.data(), bytes.size()));
}

} // namespace

TEST(SimHead, AliveReportsStateFlagsAndQueuedLines)
{
    TSimHead h(SimHeadNode);
    // Two motoring alives follow a reboot. Without the reboot below no alive would carry the 0x04
    // bit.
    h.SetMotoringAlives(2);
    h.receive(headRequest(mtReBoot, SimHeadNode));   // motoring starts with a reboot
    h.tick();
    TConMsg a;
    ASSERT_TRUE(h.TakeOutput(a));
    EXPECT_FALSE(h.HasOutput());
    expectFromHead(a, mtAlive);
    // An alive is a 15-byte header plus 8 bytes. Byte 15 is the count of queued line requests and
    // byte 22 is the flag byte.
    EXPECT_EQ(a.Length(), 23);
    EXPECT_EQ(a.Seq(), SeqSingle);
    EXPECT_EQ(a.view().u8(15), 0);
    EXPECT_EQ(a.view().u8(22), 0x80 | 0x40 | 0x04);

    h.tick();   // second motoring alive
    h.tick();   // motor stopped
    auto alives = h.TakeAllOutput();
    ASSERT_EQ(alives.size(), 2u);
    // Both motoring alives keep 0xC4. The one after them drops only the 0x04 bit.
    EXPECT_EQ(alives[0].view().u8(22), 0xC4);
    EXPECT_EQ(alives[1].view().u8(22), 0xC0);

    h.receive(MakeParamsCommand(sectorParams(0, 100, 10, 8), SimHeadNode));
    EXPECT_FALSE(h.NeedsParams());
    // Once parameters are taken and the configuration is no longer held, both high flag bits clear
    // and the flag byte reads 0.
    h.SetHoldsCfg(false);
    // With zero lines per tick, requests only add to the queued count, so the alive reports all
    // three.
    h.SetLinesPerTick(0);   // hold every request
    for (int i = 0; i < 3; ++i)
        h.receive(headRequest(mtSendData, SimHeadNode));
    h.tick();
    ASSERT_TRUE(h.TakeOutput(a));
    EXPECT_EQ(a.view().u8(15), 3);
    EXPECT_EQ(a.view().u8(22), 0);
}

TEST(SimHead, AnswersVersionAndUserConfiguration)
{
    TSimHead h(SimHeadNode);
    h.SetVersionWord(0x00001234);
    h.receive(headRequest(mtSendVersion, SimHeadNode));
    h.receive(headRequest(mtSendBBUser, SimHeadNode));
    auto replies = h.TakeAllOutput();
    ASSERT_EQ(replies.size(), 2u);

    const TConMsgView v = replies[0];
    expectFromHead(v, mtVersionData);
    // The version reply is 26 bytes: the header, a 32-bit word at byte 15, and the head's node at
    // byte 25.
    EXPECT_EQ(v.Length(), 26);
    EXPECT_EQ(v.u32(15), 0x1234u);
    EXPECT_EQ(v.u8(25), SimHeadNode);

    const TConMsgView u = replies[1];
    expectFromHead(u, mtBBUserData);
    // 265 bytes is the 15-byte header plus the 250-byte configuration block.
    EXPECT_EQ(u.Length(), 265);
    EXPECT_EQ(u.u16(15 + 4), 0);   // configuration length: the head type's default
    EXPECT_EQ(u.u8(15 + 6), 1);    // head type
    // A head built with the default constructor reports type 1 in bits 8 to 11 of its version
    // word.
    EXPECT_EQ(TSimHead().VersionWord() >> 8 & 0xF, 1u);
}

TEST(SimHead, ActsOnlyOnItsOwnMessagesButLogsEverything)
{
    TSimHead h(SimHeadNode);
    // This request is addressed to the next node. It is logged but not answered.
    h.receive(headRequest(mtSendVersion, SimHeadNode + 1));
    uint8_t junk[15] = {3, 0};   // Length 3: not a message
    // A declared Length of 3 cannot hold a header, so the message is only counted as invalid and
    // never enters the log.
    h.receive(TConMsgView(junk, sizeof junk));
    EXPECT_FALSE(h.HasOutput());
    ASSERT_EQ(h.Received().size(), 1u);
    EXPECT_EQ(h.Received()[0].Rx(), SimHeadNode + 1);
    EXPECT_EQ(h.InvalidReceived(), 1);

    h.receive(headRequest(mtSendVersion, SimHeadNode));
    // The count includes the foreign request, so both version requests count, but only the own one
    // produced output.
    EXPECT_EQ(h.ReceivedCount(mtSendVersion), 2);
    EXPECT_EQ(h.OutputCount(), 1u);

    // The log keeps the latest messages only.
    h.SetLogLimit(3);
    // Lowering the limit trims the oldest entries. The two messages logged so far fit under a
    // limit of 3.
    EXPECT_EQ(h.Received().size(), 2u);
    for (uint8_t t : {mtSendBBUser, mtSendData, mtReBoot})
        h.receive(headRequest(t, SimHeadNode));
    // Five messages were logged and the oldest two fell out, leaving mtSendBBUser, mtSendData and
    // mtReBoot.
    ASSERT_EQ(h.Received().size(), 3u);
    EXPECT_EQ(h.Received().front().MsgType(), mtSendBBUser);
    EXPECT_EQ(h.Received().back().MsgType(), mtReBoot);
    h.SetLogLimit(1);
    ASSERT_EQ(h.Received().size(), 1u);
    EXPECT_EQ(h.Received().front().MsgType(), mtReBoot);
}

TEST(SimHead, KeepsParametersAndGains)
{
    TSimHead h(SimHeadNode);
    EXPECT_TRUE(h.NeedsParams());
    const TSonarParamsRec p = sectorParams(10, 20, 2, 50);

    TSonarParamsRec gains;
    // Gain bytes are written into an otherwise default record. The sixth gain byte, value 205, is
    // what ChanGain(1) reads.
    for (int i = 0; i < SonarGainsSize; ++i)
        gains.data()[SonarGainsOffset + i] = uint8_t(200 + i);
    h.receive(MakeGainsCommand(gains, SimHeadNode));
    EXPECT_TRUE(h.NeedsParams()) << "gains alone are not parameters";
    EXPECT_EQ(h.Params().ChanGain(1), 205);   // byte 56

    h.receive(MakeParamsCommand(p, SimHeadNode));
    EXPECT_FALSE(h.NeedsParams());
    EXPECT_TRUE(h.HasParams());
    EXPECT_EQ(h.Params(), p);

    TConMsg shortCmd = MakeParamsCommand(sectorParams(1, 2, 3, 4), SimHeadNode);
    // 60 bytes is shorter than a full parameter command. The head keeps the earlier block rather
    // than taking part of this one.
    shortCmd.setLength(60);
    h.receive(shortCmd);
    EXPECT_EQ(h.Params(), p) << "a cut-off block is not taken";
}

TEST(SimHead, RebootClearsQueueAndAsksForParametersAgain)
{
    TSimHead h(SimHeadNode);
    // Two ticks after a reboot stay silent, and requests heard during them get no answer.
    h.SetRebootSilence(2);
    h.receive(MakeParamsCommand(sectorParams(0, 100, 10, 8), SimHeadNode));
    h.receive(headRequest(mtSendVersion, SimHeadNode));
    h.tick();
    // The two outputs are the version reply and the alive from the tick. The parameter command
    // itself is not answered.
    EXPECT_EQ(h.OutputCount(), 2u);
    h.receive(headRequest(mtReBoot, SimHeadNode));
    // The reboot throws away output that was queued but not yet taken, and the head forgets its
    // parameters.
    EXPECT_FALSE(h.HasOutput());
    EXPECT_TRUE(h.NeedsParams());
    EXPECT_EQ(h.Reboots(), 1);

    h.tick();
    h.receive(headRequest(mtSendVersion, SimHeadNode));   // silent: not answered
    h.tick();
    EXPECT_FALSE(h.HasOutput());
    h.tick();
    TConMsg a;
    ASSERT_TRUE(h.TakeOutput(a));
    EXPECT_EQ(a.MsgType(), mtAlive);
    // No motoring alives were set, so the first alive after the silence already shows 0xC0.
    EXPECT_EQ(a.view().u8(22), 0xC0);
    // The request heard while silent is still counted, though it was never answered.
    EXPECT_EQ(h.ReceivedCount(mtSendVersion), 2);
}

TEST(SimHead, DataLineCarriesTheParameters)
{
    TSimHead h(SimHeadNode);
    TSonarParamsRec p = sectorParams(100, 200, 40, 12);
    p.SetChanGain(0, 77);
    // The controls ask for 4-bit samples and two channels, yet the line reports controls 0x0001
    // and one channel of 12 one-byte samples.
    p.SetHeadControls(0x0040);   // 4-bit and two channels asked: the line is still one 8-bit channel
    h.receive(MakeParamsCommand(p, SimHeadNode));

    const auto lines = requestLines(h, 1);
    ASSERT_EQ(lines.size(), 1u);
    const TConMsgView v = lines[0];
    expectFromHead(v, mtHeadData);
    EXPECT_EQ(v.Seq(), SeqSingle);
    // Length is 46 header bytes plus 12 bins. The inner count at byte 15 is Length minus 15, which
    // is 31 + 12.
    EXPECT_EQ(v.Length(), 46 + 12);
    EXPECT_EQ(v.u16(15), 31 + 12);
    EXPECT_EQ(v.u8(17), 1);
    EXPECT_EQ(v.u16(20), 0x0001);
    EXPECT_EQ(v.u16(22), 0x4000 | 500);
    EXPECT_EQ(v.u8(28), 77);
    EXPECT_EQ(v.u8(31), 70);
    EXPECT_EQ(v.u8(32), 12);
    EXPECT_EQ(v.u16(35), 140);
    EXPECT_EQ(v.u16(37), 100);
    EXPECT_EQ(v.u16(39), 200);
    EXPECT_EQ(v.u8(41), 40);
    // The first line sits at the left limit. Bytes 37 and 39 repeat the two limits, and byte 44
    // holds the bin count.
    EXPECT_EQ(v.u16(42), 100);
    EXPECT_EQ(v.u16(44), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(v.u8(46 + i), TSimHead::Sample(100, i)) << i;
    EXPECT_EQ(h.LinesSent(), 1);
    // The request was answered on receipt, so none stays pending.
    EXPECT_EQ(h.LinesRequested(), 0);
}

TEST(SimHead, BearingSweepsTheSectorOrCircles)
{
    struct Case
    {
        const char* what;
        uint16_t controls, left, right;
        uint8_t step;
        std::vector<uint16_t> bearings;
    };
    // Sector bounce trace: 100, 140, 180, then 220 is held at the right limit 200. The sweep turns
    // back to 160, 120, is held at 100 on 80, and turns again. Through zero, 6300 + 100 wraps to
    // 0, and the turn happens at the right limit 100. Continuous mode (controls 0x0003) wraps 6396
    // + 16 to 12 instead of turning.
    const Case cases[] = {
        {"sector bounces at both limits", 0x0001, 100, 200, 40, {100, 140, 180, 200, 160, 120, 100, 140}},
        {"sector through zero", 0x0001, 6300, 100, 100, {6300, 0, 100, 0, 6300}},
        {"continuous wraps", 0x0003, 6380, 6399, 16, {6380, 6396, 12, 28}},
        {"limits beyond a turn are held at 6399", 0x0001, 7000, 7000, 5, {6399, 6399}},
        {"stare with step 0", 0x0001, 300, 400, 0, {300, 300, 300}},
    };
    for (const Case& c : cases) {
        TSimHead h(SimHeadNode);
        TSonarParamsRec p = sectorParams(c.left, c.right, c.step, 2);
        p.SetHeadControls(c.controls);
        h.receive(MakeParamsCommand(p, SimHeadNode));
        const auto lines = requestLines(h, int(c.bearings.size()));
        ASSERT_EQ(lines.size(), c.bearings.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].view().u16(42), c.bearings[i]) << c.what << " line " << i;
            // Byte 47 is sample 1 of the two bins, so each sample also has to follow the bearing
            // of its own line.
            EXPECT_EQ(lines[i].view().u8(47), TSimHead::Sample(c.bearings[i], 1)) << c.what;
        }
    }
}

TEST(SimHead, StartsWithSaneParameters)
{
    TSimHead h(SimHeadNode);
    const auto lines = requestLines(h, 2);
    ASSERT_EQ(lines.size(), 2u);
    const TConMsgView v = lines[0];
    // With no parameters sent, the head still produces lines with at least one bin, a Length that
    // matches, and a range that is not zero.
    EXPECT_GT(v.u16(44), 0);
    EXPECT_EQ(v.Length(), 46 + v.u16(44));
    EXPECT_EQ(v.u16(20) & 1, 1);
    EXPECT_GT(v.u16(22) & 0x3FFF, 0);
    EXPECT_NE(lines[1].view().u16(42), v.u16(42)) << "the head moves between lines";
}

TEST(SimHead, PingsOnceAtATimeSoRequestsHeardTogetherAreAnsweredOnePingApart)
{
    TSimHead h(SimHeadNode);
    h.receive(MakeParamsCommand(sectorParams(10, 20, 2, 50), SimHeadNode));
    const std::chrono::milliseconds ping(h.PingTimeMs());
    // The expected value comes from range 500 with a scale of 1 read as 50 ft: 100 ft is about
    // 30.5 m, which takes about 20 ms at 1500 m/s.
    ASSERT_EQ(ping.count(), 20) << "50 ft there and back at 1500 m/s";

    const std::chrono::steady_clock::time_point t0{std::chrono::seconds(100)};
    EXPECT_EQ(h.PingDoneAt(t0), t0 + ping);
    // A request heard while a ping is out queues behind it. The first ping ends at t0+20, so this
    // one ends at t0+40.
    EXPECT_EQ(h.PingDoneAt(t0), t0 + 2 * ping) << "heard while the first ping is out";
    // At t0+20 the head is busy until t0+40, so this ping ends at t0+60.
    EXPECT_EQ(h.PingDoneAt(t0 + ping), t0 + 3 * ping);
    // At t0+200 every earlier ping has finished, so this one starts at once and ends at t0+220.
    EXPECT_EQ(h.PingDoneAt(t0 + 10 * ping), t0 + 11 * ping) << "an idle head pings at once";
}

TEST(SimHead, DeferredRequestsGoOutOnTicksAfterTheAlive)
{
    TSimHead h(SimHeadNode);
    // With a limit set, requests are queued on receipt and released by ticks, up to two lines per
    // tick.
    h.SetLinesPerTick(2);
    for (int i = 0; i < 3; ++i)
        h.receive(headRequest(mtSendData, SimHeadNode));
    EXPECT_FALSE(h.HasOutput());
    EXPECT_EQ(h.LinesRequested(), 3);
    h.tick();
    auto out = h.TakeAllOutput();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].MsgType(), mtAlive);
    // The alive goes out first and counts all three requests, including the two lines sent on the
    // same tick.
    EXPECT_EQ(out[0].view().u8(15), 3);
    EXPECT_EQ(out[1].MsgType(), mtHeadData);
    EXPECT_EQ(out[2].MsgType(), mtHeadData);
    h.tick();
    out = h.TakeAllOutput();
    ASSERT_EQ(out.size(), 2u);
    // One request is left, so this tick sends the alive and one line.
    EXPECT_EQ(out[0].view().u8(15), 1);
    h.tick();
    out = h.TakeAllOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].view().u8(15), 0);
}

TEST(SimHead, LongRepliesGoOutInPartsThatJoinByteExact)
{
    TSimHead whole(SimHeadNode), split(SimHeadNode);
    // The cap applies to payload bytes after the 15-byte header. The other head keeps its lines
    // whole and serves as the reference.
    split.SetMaxPartPayload(20);
    const TSonarParamsRec p = sectorParams(0, 6399, 16, 50);
    whole.receive(MakeParamsCommand(p, SimHeadNode));
    split.receive(MakeParamsCommand(p, SimHeadNode));

    const auto ref = requestLines(whole, 1);
    const auto parts = requestLines(split, 1);
    ASSERT_EQ(ref.size(), 1u);
    // Payload 81 bytes in parts of 20: 20, 20, 20, 20, 1.
    ASSERT_EQ(parts.size(), 5u);
    // 35 = 15 + 20 and 16 = 15 + 1.
    EXPECT_EQ(parts[0].Length(), 35);
    EXPECT_EQ(parts[4].Length(), 16);
    const TConMsg joined = join(parts);
    ASSERT_EQ(joined.Length(), ref[0].Length());
    EXPECT_EQ(0, std::memcmp(joined.data(), ref[0].data(), ref[0].Length()));

    // Only data lines are split: the 250-byte configuration goes whole.
    split.receive(headRequest(mtSendBBUser, SimHeadNode));
    auto v = split.TakeAllOutput();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Seq(), SeqSingle);
    EXPECT_EQ(v[0].Length(), 265);
}

TEST(SimHead, NeverMoreThan128Parts)
{
    TSimHead h(SimHeadNode);
    // A payload of 31 + 300 = 331 bytes at one byte per part would need 331 parts. The head uses
    // larger parts so the count stays at 128 or below.
    h.SetMaxPartPayload(1);
    h.receive(MakeParamsCommand(sectorParams(0, 6399, 16, 300), SimHeadNode));
    const auto parts = requestLines(h, 1);
    ASSERT_LE(parts.size(), 128u);
    EXPECT_EQ(parts.back().Seq() & 0x80, 0x80);
    // 346 is a whole line of 300 bins, so larger parts lose no bytes.
    EXPECT_EQ(join(parts).Length(), 46 + 300);
}

TEST(SimHead, FastScanSendsAHeaderThenScanData)
{
    TSimHead h(SimHeadNode);
    h.SetFastScan(true);
    // The first three samples of each line are dropped. The header reports the count at byte 33.
    h.SetFastScanZeros(3);
    TSonarParamsRec p = sectorParams(100, 200, 40, 13);
    h.receive(MakeParamsCommand(p, SimHeadNode));

    auto out = requestLines(h, 2);
    ASSERT_EQ(out.size(), 3u);
    const TConMsgView hdr = out[0];
    expectFromHead(hdr, mtScanHeader);
    // The header is a data-line header without samples: 46 bytes, holding the range, limits and
    // step.
    EXPECT_EQ(hdr.Length(), 46);
    EXPECT_EQ(hdr.u16(22), 0x4000 | 500);
    EXPECT_EQ(hdr.u16(33), 3);
    EXPECT_EQ(hdr.u16(37), 100);
    EXPECT_EQ(hdr.u8(41), 40);

    const TConMsgView d = out[1];
    expectFromHead(d, mtScanData);
    // 13 bins minus 3 zeros leaves 10 samples, so Length is 24 + 10. The inner count is Length
    // minus 15.
    EXPECT_EQ(d.Length(), 24 + 10);
    EXPECT_EQ(d.u16(15), 9 + 10);
    EXPECT_EQ(d.u8(17), 1);
    EXPECT_EQ(d.u16(20), 100);
    EXPECT_EQ(d.u16(22), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.u8(24 + i), TSimHead::Sample(100, 3 + i));
    EXPECT_EQ(out[2].MsgType(), mtScanData);
    // The second request produces only scan data at the next bearing, 100 + 40, with no new
    // header.
    EXPECT_EQ(out[2].view().u16(20), 140);

    // New parameters and reboots bring a new header.
    h.receive(MakeParamsCommand(p, SimHeadNode));
    out = requestLines(h, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].MsgType(), mtScanHeader);
    h.receive(headRequest(mtReBoot, SimHeadNode));
    out = requestLines(h, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].MsgType(), mtScanHeader);
}

TEST(SimHead, OneShotFaults)
{
    const TSonarParamsRec p = sectorParams(0, 6399, 16, 50);   // line payload 81 bytes
    // With payload 81 split at 20, an unfaulted line comes out as five parts, so each fault below
    // shows up as a change from that.
    auto partsHead = [&p]() {
        auto h = std::make_unique<TSimHead>(SimHeadNode);
        h->SetMaxPartPayload(20);
        h->receive(MakeParamsCommand(p, SimHeadNode));
        return h;
    };

    {   // drop: the next answer is lost, later ones are not
        auto h = partsHead();
        h->DropNext();
        // The dropped answer is armed before this tick, but the alive goes out. It is the first
        // version reply that is lost.
        h->tick();   // alives are not answers
        h->receive(headRequest(mtSendVersion, SimHeadNode));
        h->receive(headRequest(mtSendVersion, SimHeadNode));
        auto out = h->TakeAllOutput();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].MsgType(), mtAlive);
        EXPECT_EQ(out[1].MsgType(), mtVersionData);
        // The fault is used up by the one dropped answer.
        EXPECT_FALSE(h->FaultPending());
    }
    {   // drop by type: an alive
        auto h = partsHead();
        // With a type given, the drop waits for a message of that type. The version reply passes,
        // and only the first of the two alives is lost.
        h->DropNext(mtAlive);
        h->receive(headRequest(mtSendVersion, SimHeadNode));
        h->tick();
        h->tick();
        auto out = h->TakeAllOutput();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].MsgType(), mtVersionData);
        EXPECT_EQ(out[1].MsgType(), mtAlive);
    }
    {   // skip part 1
        auto h = partsHead();
        h->SkipPartOfNext(1);
        auto out = requestLines(*h, 1);
        // Part 1 is missing, so four of the five parts remain, and the others keep their original
        // numbers 0, 2, 3 and 0x84.
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].Seq(), 0);
        EXPECT_EQ(out[1].Seq(), 2);
        EXPECT_EQ(out[3].Seq(), 0x84);
    }
    {   // abort after two parts
        auto h = partsHead();
        h->AbortNextAfter(2, mtHeadData);
        auto out = requestLines(*h, 2);
        // Two parts and an abort marker for the first line, then all five parts of the second
        // line.
        ASSERT_EQ(out.size(), 3u + 5u);
        EXPECT_EQ(out[0].Seq(), 0);
        EXPECT_EQ(out[1].Seq(), 1);
        EXPECT_EQ(out[2].Seq(), SeqAbort);
        EXPECT_EQ(out[2].Length(), 15);
        EXPECT_EQ(out[2].MsgType(), mtHeadData);
        EXPECT_EQ(out[3].Seq(), 0);   // the next line is whole again
    }
    {   // truncate: Length is cut, the inner count still claims the whole line
        auto h = partsHead();
        // A payload cap of 0 turns splitting off, so the truncated line is one message.
        h->SetMaxPartPayload(0);
        h->TruncateNext(40);
        auto out = requestLines(*h, 1);
        ASSERT_EQ(out.size(), 1u);
        const TConMsgView v = out[0];
        ASSERT_TRUE(v.valid());
        EXPECT_EQ(v.Length(), 40);
        EXPECT_EQ(v.u16(15), 31 + 50);
        EXPECT_EQ(v.u16(44), 0) << "beyond Length reads as 0";
        // A length below the 15-byte header is raised to 15.
        h->TruncateNext(3, mtAlive);   // never below a header
        h->tick();
        EXPECT_EQ(h->TakeAllOutput()[0].Length(), 15);
    }
}

TEST(SimHead, SilenceStopsAlivesAndAnswers)
{
    TSimHead h(SimHeadNode);
    // The three ticks send no alives, and the requests heard meanwhile are logged but not
    // answered.
    h.Silence(3);
    for (int i = 0; i < 3; ++i) {
        h.receive(headRequest(mtSendVersion, SimHeadNode));
        h.tick();
    }
    EXPECT_FALSE(h.HasOutput());
    EXPECT_EQ(h.ReceivedCount(mtSendVersion), 3);
    h.tick();
    // The only output after the silence is the alive. The silenced version requests are not
    // answered later.
    EXPECT_EQ(h.OutputCount(), 1u);
}

TEST(SimHead, SameInputsGiveTheSameBytes)
{
    // Each run covers a reboot with one motoring alive, version and configuration replies, and
    // twenty split lines at 17 payload bytes. Two runs must match in every byte.
    auto run = []() {
        TSimHead h(SimHeadNode);
        h.SetMaxPartPayload(17);
        h.SetMotoringAlives(1);
        std::vector<TConMsg> all;
        auto take = [&]() { for (auto& m : h.TakeAllOutput()) all.push_back(std::move(m)); };
        h.receive(headRequest(mtReBoot, SimHeadNode));
        h.tick();
        h.receive(headRequest(mtSendVersion, SimHeadNode));
        h.receive(headRequest(mtSendBBUser, SimHeadNode));
        h.receive(MakeParamsCommand(sectorParams(10, 900, 33, 40), SimHeadNode));
        h.tick();
        take();
        for (int i = 0; i < 20; ++i) {
            h.receive(headRequest(mtSendData, SimHeadNode));
            h.tick();
        }
        take();
        return all;
    };
    const auto a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].Length(), b[i].Length());
        EXPECT_EQ(0, std::memcmp(a[i].data(), b[i].data(), a[i].Length())) << i;
    }
}

TEST(SimHead, FlashAndFpgaAnswers)
{
    TSimHead h(SimHeadNode);
    // Builds a request with the given payload placed after the header, and sets Length to fit it.
    auto msg = [](uint8_t type, std::vector<uint8_t> payload) {
        TConMsg m = headRequest(type, SimHeadNode);
        m.setLength(uint16_t(15 + payload.size()));
        m.setBytes(15, payload.data(), payload.size());
        return m;
    };
    // The block number is in the first two bytes, followed by 128 fill bytes unless another size
    // is given.
    auto block = [&](uint16_t n, uint8_t fill, int bytes = 128) {
        std::vector<uint8_t> p(size_t(2 + bytes), fill);
        LE::put16(p.data(), n);
        return msg(mtProgBlock, p);
    };
    // Byte 0 is 2, the FPGA store that FpgaStore(2) and FpgaRecord(2) read back. The block number
    // sits at bytes 1 and 2. Byte 3 is the 8-bit sum of the 128 fill bytes plus sumDelta, so any
    // nonzero delta gives a wrong sum.
    auto fpga = [&](uint16_t n, uint8_t fill, int sumDelta = 0) {
        std::vector<uint8_t> p(4 + 128, fill);
        p[0] = 2;
        LE::put16(p.data() + 1, n);
        p[3] = uint8_t(fill * 128 + sumDelta);
        return msg(mtFpgaProgram, p);
    };
    // Collects only acknowledgements, as the code byte at 15 and the 16-bit number at 16.
    auto acks = [&] {
        std::vector<std::pair<int, int>> out;
        for (const TConMsg& m : h.TakeAllOutput())
            if (m.MsgType() == mtPrgAck)
                out.push_back({m.view().u8(15), m.view().u16(16)});
        return out;
    };
    using Acks = std::vector<std::pair<int, int>>;

    h.receive(block(390, 0x11));
    EXPECT_EQ(acks(), (Acks{{2, 390}})) << "a fresh flash is erased";
    h.receive(block(390, 0x22));
    EXPECT_EQ(acks(), (Acks{{7, 390}})) << "written flash must be erased first";
    // The refused write leaves the first contents, 0x11, in place.
    EXPECT_EQ(h.Flash().Read(390, 1)[0], 0x11);
    h.receive(msg(mtEraseSector, {3, 0}));
    EXPECT_EQ(acks(), (Acks{{1, 3}}));
    // Erasing sector 3 clears block 390, so that block lies in sector 3.
    EXPECT_EQ(h.Flash().Read(390, 128), std::vector<uint8_t>(128, 0xFF));
    h.receive(block(769, 0x33, 122));
    EXPECT_EQ(acks(), (Acks{{7, 769}})) << "the configuration lives there";
    h.receive(msg(mtEraseSector, {6, 0}));
    h.receive(block(769, 0x33, 122));
    // Erase is acknowledged with the sector number and a write with the block number. Once sector
    // 6 is erased, block 769 is taken.
    EXPECT_EQ(acks(), (Acks{{1, 6}, {2, 769}}));
    // The 122-byte block lands at byte 128 of the configuration. Byte 0 still reads 0xFF because
    // the erase cleared it and nothing wrote it again.
    EXPECT_EQ(h.UserCfg().Bytes[128], 0x33);
    EXPECT_EQ(h.UserCfg().Bytes[0], 0xFF);

    h.receive(msg(mtFpgaErase, {2}));
    // An FPGA erase for store 2 sends three acks with code 6 before the final one.
    EXPECT_EQ(acks(), (Acks{{6, 1}, {6, 2}, {6, 3}, {1, 0}}));
    h.receive(fpga(0, 3));
    h.receive(fpga(1, 4, 1));
    h.receive(fpga(1, 4));
    // Block 1 with a wrong sum gets code 7. The resend with the right sum is accepted.
    EXPECT_EQ(acks(), (Acks{{2, 0}, {7, 1}, {2, 1}}));
    h.receive(fpga(0xFFFF, 0));
    EXPECT_TRUE(acks().empty()) << "the end block is not acknowledged";
    EXPECT_EQ(h.Flash().FpgaStore(2).size(), 256u);
    EXPECT_EQ(h.Flash().FpgaRecord(2).BlockCount(), 2);
    // Two blocks of 128 bytes were taken, filled with 3 and 4, so the stored sum is 3 × 128 + 4 ×
    // 128.
    EXPECT_EQ(h.Flash().FpgaRecord(2).ByteSum(), 7 * 128);

    h.Flash().RefuseNext(mtCopyBootBlk);
    h.receive(msg(mtCopyBootBlk, {}));
    h.receive(msg(mtCopyBootBlk, {}));
    h.Flash().SilenceNext(mtEraseSector, 4);
    h.receive(msg(mtEraseSector, {4, 0}));
    // Only the first copy is refused, so the second copy gets the normal answer. The silenced
    // erase sends nothing at all.
    EXPECT_EQ(acks(), (Acks{{7, 0}, {3, 0}}));
}

TEST(SimHead, EveryHeadTypeAgreesInVersionWordAndBlock)
{
    for (int type = 0; type <= 15; ++type) {
        SCOPED_TRACE(type);
        TSimHead h(SimHeadNode);
        TUserCfg cfg = h.UserCfg();
        // The subtype and configuration length are set before the type, to show that changing the
        // type leaves them alone.
        cfg.Bytes[TUserCfg::GenericSubtypeAt] = 22;   // a subtype set first survives the type
        LE::put16(cfg.Bytes.data() + TUserCfg::CfgLengthAt, 123);
        h.SetUserCfg(cfg);
        h.SetVersionWord(0xA5B00C13);   // the bits around the type field stay

        ASSERT_TRUE(h.SetHeadType(uint8_t(type)));
        EXPECT_EQ(h.HeadType(), type);
        // Only bits 8 to 11 are replaced. Type 5 turns 0xA5B00C13 into 0xA5B00513.
        EXPECT_EQ(h.VersionWord(), 0xA5B00013u | uint32_t(type) << 8);

        h.receive(headRequest(mtSendVersion, SimHeadNode));
        h.receive(headRequest(mtSendBBUser, SimHeadNode));
        const std::vector<TConMsg> out = h.TakeAllOutput();
        ASSERT_EQ(out.size(), 2u);
        // The version is decoded with the same decoder the console uses, not with the simulator's
        // own accessors.
        const TVersionInfo v = TVersionInfo::decode(out[0].data() + 15, HeadRec::VersionSize);
        EXPECT_EQ(int(v.Version >> 8 & 0x0F), type) << "as the console reads it";
        const TConMsgView b = out[1];
        ASSERT_EQ(b.MsgType(), mtBBUserData);
        EXPECT_EQ(b.u8(15 + TUserCfg::HeadTypeAt), type);
        EXPECT_EQ(b.u8(15 + TUserCfg::GenericSubtypeAt), 22);
        EXPECT_EQ(b.u16(15 + TUserCfg::CfgLengthAt), 123);
    }

    // A subtype set after the type, through the block, is what the head reports.
    TSimHead h(SimHeadNode);
    ASSERT_TRUE(h.SetHeadType(15));
    TUserCfg cfg = h.UserCfg();
    cfg.Bytes[TUserCfg::GenericSubtypeAt] = 7;
    h.SetUserCfg(cfg);
    // A subtype written through the block after the type is set is what the head keeps and
    // reports.
    EXPECT_EQ(h.UserCfg().GenericSubtype(), 7);
    EXPECT_EQ(h.UserCfg().HeadType(), 15);
    EXPECT_EQ(h.VersionWord() >> 8 & 0x0F, 15u);

    // Above 15 the version word cannot say it: refused, nothing changes.
    for (int bad : {16, 31, 255}) {
        EXPECT_FALSE(h.SetHeadType(uint8_t(bad))) << bad;
        EXPECT_EQ(h.HeadType(), 15);
        // Masking with 0xFF also checks that bits 12 to 15 stay clear after a refused type.
        EXPECT_EQ(h.VersionWord() >> 8 & 0xFF, 15u);
        EXPECT_EQ(h.UserCfg().HeadType(), 15);
    }
}

namespace {

TConMsg setDateTimeMsg(const TV4DateTime& t, uint16_t length = 22)
{
    // Copies Length minus 15 bytes of the 7-byte record. A length of 21 drops the last byte, and a
    // length below 15 copies nothing.
    TConMsg m(length);
    InitMsgHeader(m, length, SimHeadNode);
    SetMsgType(m, mtSetDateTime, SimHeadNode);
    std::array<uint8_t, TV4DateTime::Size> b = t.bytes();
    m.setBytes(15, b.data(), size_t(std::max(0, length - 15)));
    return m;
}

TV4DateTime dateTimeAnswer(TSimHead& h)
{
    h.receive(headRequest(mtGetDateTime, SimHeadNode));
    const std::vector<TConMsg> out = h.TakeAllOutput();
    EXPECT_EQ(out.size(), 1u);
    // Returns a default record when the reply count is wrong, so the caller's comparison fails
    // instead of indexing an empty vector.
    if (out.size() != 1)
        return {};
    expectFromHead(out[0], mtDateTime);
    EXPECT_EQ(out[0].Length(), 22);
    // The reply is always 22 bytes: the header plus the 7-byte clock record at byte 15.
    return TV4DateTime::decode(out[0].data() + 15);
}

} // namespace

TEST(SimHead, ClockAnswersWhatWasSetAndKeepsItOverAShortSetAndAReboot)
{
    TSimHead h(SimHeadNode);
    const TV4DateTime first = dateTimeAnswer(h);
    EXPECT_EQ(first, TSimHead::DefaultClock());
    EXPECT_EQ(first.bytes(), (std::array<uint8_t, 7>{0, 0, 0, 7, 0x01, 0x01, 0x00}));

    // Tuesday 29 February 2028, 23:59:58, packed BCD.
    const TV4DateTime set{0x58, 0x59, 0x23, 3, 0x29, 0x02, 0x28};
    h.receive(setDateTimeMsg(set));
    EXPECT_FALSE(h.HasOutput()) << "setting is not answered";
    EXPECT_EQ(h.Clock(), set);
    EXPECT_EQ(dateTimeAnswer(h), set);

    // The short set is ignored, and the reboot after it does not reset the clock.
    h.receive(setDateTimeMsg(TV4DateTime{1, 2, 3, 4, 5, 6, 7}, 21));   // one byte short
    h.receive(headRequest(mtReBoot, SimHeadNode));
    EXPECT_EQ(dateTimeAnswer(h), set);

    // A clock that holds no BCD date goes out as it is.
    const TV4DateTime junk{0xFA, 0x7F, 0x99, 9, 0x00, 0x13, 0xAB};
    h.SetClock(junk);
    EXPECT_EQ(dateTimeAnswer(h), junk);
}

TEST(SimHead, CalibrationAnswersCalibrateAndZero)
{
    TSimHead h(SimHeadNode);
    auto answer = [&h](uint8_t request) {
        h.receive(headRequest(request, SimHeadNode));
        const std::vector<TConMsg> out = h.TakeAllOutput();
        EXPECT_EQ(out.size(), 1u);
        TFpgaCalibrationData d;
        if (out.size() == 1) {
            expectFromHead(out[0], mtFpgaCalibrationData);
            EXPECT_EQ(out[0].Length(), 15 + HeadRec::FpgaCalibrationSize);
            d = TFpgaCalibrationData::decode(out[0]);
        }
        return d;
    };
    auto value = [](const TFpgaCalibrationData& d, int at) { return int16_t(LE::get16(d.Bytes.data() + at)); };

    h.SetCalibrationChannels(6);
    const TFpgaCalibrationData one = answer(mtFpgaDoCalibrate);
    EXPECT_EQ(one.Bytes, h.Calibration().Bytes);
    EXPECT_EQ(one.Bytes[0], 1);
    EXPECT_EQ(one.Bytes[1], 6);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        // There are 16 slots of 16-bit values starting at byte 2, and 16 quality slots starting at
        // byte 34. Slots past the channel count read 0.
        EXPECT_EQ(value(one, 2 + 2 * k), k < 6 ? TSimHead::CalibrationValue(k, 1) : 0);
        EXPECT_EQ(value(one, 34 + 2 * k), k < 6 ? TSimHead::CalibrationQuality(k) : 0);
    }
    EXPECT_EQ(value(one, 4), -111) << "odd channels are negative";

    const TFpgaCalibrationData two = answer(mtFpgaDoCalibrate);
    // The second argument to CalibrationValue is the calibration number, so a second calibration
    // gives different values.
    EXPECT_EQ(value(two, 2), TSimHead::CalibrationValue(0, 2));
    EXPECT_NE(two.Bytes, one.Bytes) << "a new calibration is told from the last";
    EXPECT_EQ(h.Calibrations(), 2);

    TFpgaCalibrationData zeroed;
    zeroed.Bytes[1] = 6;
    // Zeroing clears everything except the channel count at byte 1.
    EXPECT_EQ(answer(mtZeroFpgaCalibration).Bytes, zeroed.Bytes);

    // The channel count is held at MaxCalibrationChannels, the number of slots the record can
    // hold.
    h.SetCalibrationChannels(40);   // no more than the record holds
    EXPECT_EQ(answer(mtFpgaDoCalibrate).Bytes[1], TSimHead::MaxCalibrationChannels);
}
