// The simulated card through the driver layer, as a card link drives it, and the simulated
// devices on it: the LAN head with its seabed scene and the hand controller.

#include "core/byte_order.h"
#include "core/device_defs.h"
#include "core/head_records.h"
#include "core/sonar_processor.h"
#include "sim/seabed_scene.h"
#include "sim/sim_qelm_card.h"
#include "sim/sim_vusk.h"
#include "support/head_request.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using TestSupport::headRequest;

// The card opened and started with one semaphore per event, as the link does it.
struct StartedCard
{
    // Each enumerator indexes one semaphore in sems and one offset in At, so the two must stay in
    // the same order; Count sizes both arrays.
    enum { LanRx, LanTx, LanStat, VuskData, VuskStat, Aux1Rx, Aux1Stat, Aux1Act, Aux2Rx, Aux2Stat, Aux2Act, SdlcRx, Count };
    // The constructor writes the handle of each event's semaphore into the start record at the
    // byte offset given here, in enumerator order.
    static constexpr int At[Count] = {4, 8, 12, 20, 24, 36, 40, 44, 52, 56, 60, 68};

    // 600'000 ms is ten minutes; tests that need alive messages shorten it with SetTickInterval,
    // as HeadTicksOnTheCardsPeriod sets 20 ms.
    static constexpr int QuietTickMs = 600'000;

    // The first argument 2 gives the card a sonar head on node 2, the node most requests below
    // address; ACardWithoutHeads passes 0 and gets no head at all.
    TSimQelmCard card{2, std::nullopt};
    std::array<TSemaphore, Count> sems;
    // drv is initialised from card, so card must stay declared above it; being the last member,
    // drv is also destroyed first, closing the device while the card and the semaphores still
    // exist.
    std::unique_ptr<TQelmDriver> drv = card.Open(QelmPciDevicePath);

    StartedCard()
    {
        // No alive comes between what a test sends and what it reads back, however slow the
        // machine, unless the test shortens the period itself.
        card.SetTickInterval(QuietTickMs);
        // 92 bytes is the size StartRecord reports once started; the 40-byte record in the first
        // test is refused.
        std::array<uint8_t, 92> rec{};
        // The short record in the first test begins with this same byte, so it differs from this
        // one only in length.
        rec[0] = 0xFF;
        for (int i = 0; i < Count; ++i)
            LE::put32(rec.data() + At[i], sems[size_t(i)].Handle());
        uint32_t n = 0;
        // If Open returned null, for example because the device is already open, the && stops the
        // Ioctl from running on a null driver and started stays false; every test asserts started
        // before going on.
        started = drv && drv->Ioctl(QelmIoctl::Start, rec, {}, n);
    }

    // Waits (bounded) for the card to announce an event.
    bool event(int which, int ms = 5000) { return sems[size_t(which)].Wait(ms); }

    // n receives the number of bytes written to out, for instance 4 for the versions and 20 for an
    // Aux2 read of twenty bytes; drv is used unchecked, so the card must have opened.
    bool call(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& n)
    {
        return drv->Ioctl(code, in, out, n);
    }
    bool write(const TConMsg& m)
    {
        uint32_t n = 0;
        // The whole message goes out, header included, as m.Length() bytes.
        return drv->Ioctl(QelmIoctl::LanWrite, std::span(m.data(), m.Length()), {}, n);
    }
    TConMsg readLan()
    {
        // 265 bytes is the buffer a LAN read gets; the Aux2 test reads into a buffer of the same
        // size.
        std::array<uint8_t, 265> buf{};
        uint32_t n = 0;
        // A five-second wait with nothing announced, or a failed read, both give a default
        // message, which simCardReadWhole treats as the end of the traffic.
        if (!event(LanRx) || !drv->Ioctl(QelmIoctl::LanRead, {}, buf, n))
            return TConMsg();
        // copyOf takes exactly n bytes, so the returned message does not depend on buf, which goes
        // out of scope here.
        return TConMsg::copyOf(TConMsgView(buf.data(), n));
    }

    bool started = false;
};

// Reads the LAN (a bounded number of messages) until one whole message of msgType from node has
// come, joining its parts; what else came is counted by sender in `others`. An empty message
// when none came.
TConMsg simCardReadWhole(StartedCard& c, TNodes node, uint8_t msgType, std::map<int, int>* others = nullptr)
{
    std::vector<uint8_t> bytes;
    // The bound of 1000 reads keeps a head that never sends a last part from looping forever.
    for (int i = 0; i < 1000; ++i) {
        const TConMsg m = c.readLan();
        // A message no longer than a header with type 0 is what readLan returns on a timeout.
        if (m.Length() <= ConMsgHeaderSize && m.MsgType() == 0)
            return TConMsg();   // nothing more came
        const TConMsgView v = m.view();
        // Alives from other heads and answers to other requests are skipped, so the join sees only
        // the parts of the wanted message.
        if (v.Tx() != node || v.MsgType() != msgType) {
            if (others)
                ++(*others)[v.Tx()];
            continue;
        }
        if (bytes.empty())
            bytes.assign(v.data(), v.data() + ConMsgHeaderSize);
        bytes.insert(bytes.end(), v.data() + ConMsgHeaderSize, v.data() + v.Length());
        if (SeqIsLast(v.Seq())) {
            // The length word at the front is rewritten to the joined size; for example, parts
            // carrying 250, 250 and 146 payload bytes give the header size plus 646.
            LE::put16(bytes.data(), uint16_t(bytes.size()));
            // Byte 13 is set to SeqLastBit so the joined message is marked as a final part, which
            // TProfileProcessor then takes as one line.
            bytes[13] = SeqLastBit;
            return TConMsg::copyOf(TConMsgView(bytes.data(), bytes.size()));
        }
    }
    return TConMsg();
}

} // namespace

TEST(SimCard, OpensThePciDeviceOnceAndStartsOnlyWithAStartRecord)
{
    TSimQelmCard card;
    EXPECT_EQ(card.Open(QelmIsaDevicePath), nullptr) << "the simulation is a PCI card";
    auto drv = card.Open(QelmPciDevicePath);
    ASSERT_NE(drv, nullptr);
    EXPECT_EQ(card.Open(QelmPciDevicePath), nullptr) << "already open";

    // The versions answer is two 16-bit words: the driver version, then the FPGA version.
    std::array<uint8_t, 4> v{};
    uint32_t n = 0;
    ASSERT_TRUE(drv->Ioctl(QelmIoctl::Versions, {}, v, n));
    EXPECT_EQ(n, 4u);
    EXPECT_GE(LE::get16(v.data()), 2) << "driver version";
    EXPECT_EQ(LE::get16(v.data() + 2), TSimQelmCard::DefaultFpgaVersion);

    EXPECT_FALSE(drv->Ioctl(QelmIoctl::LanRevision, {}, v, n)) << "nothing but versions before the start";
    const std::array<uint8_t, 40> shortRecord{0xFF};
    // A start record shorter than 92 bytes is refused and leaves an error text behind, and the
    // card stays unstarted.
    EXPECT_FALSE(drv->Ioctl(QelmIoctl::Start, shortRecord, {}, n));
    EXPECT_FALSE(drv->ErrorText().isEmpty());
    EXPECT_FALSE(card.Started());

    // Destroying the driver closes the device, so the next Open succeeds.
    drv.reset();
    EXPECT_NE(card.Open(QelmPciDevicePath), nullptr) << "closing frees the device";
}

TEST(SimCard, StartReportsTheLanUpAndFreesTheTransmitter)
{
    StartedCard c;
    ASSERT_TRUE(c.started);
    EXPECT_TRUE(c.card.Started());
    EXPECT_EQ(c.card.StartRecord().size(), 92);
    ASSERT_TRUE(c.event(StartedCard::LanStat));
    std::array<uint8_t, 2> st{};
    uint32_t n = 0;
    ASSERT_TRUE(c.call(QelmIoctl::LanStatus, {}, st, n));
    EXPECT_EQ(st[0], 1) << "LAN up after the start";

    for (int i = 0; i < 3; ++i) {
        // A zero-millisecond wait passes only if the semaphore is already signalled, which shows
        // the transmitter is freed at once after the start and after each write.
        ASSERT_TRUE(c.event(StartedCard::LanTx, 0)) << "the transmitter is free after the start and each write";
        ASSERT_TRUE(c.write(headRequest(mtSendVersion, 2)));
    }
    EXPECT_EQ(c.card.TakeLanWritten().size(), 3u);

    // Status reports queue up, so a repeated one is read again.
    c.card.SetLanStatus(7);
    // The second report also carries 0x42, which lands in st[1] and is checked after the loop,
    // because the last read leaves it there.
    c.card.SetLanStatus(9, 0x42);
    for (uint8_t want : {7, 9}) {
        ASSERT_TRUE(c.event(StartedCard::LanStat));
        ASSERT_TRUE(c.call(QelmIoctl::LanStatus, {}, st, n));
        EXPECT_EQ(st[0], want);
    }
    EXPECT_EQ(st[1], 0x42);
}

TEST(SimCard, LanHeadAnswersInLanSizedParts)
{
    StartedCard c;
    ASSERT_TRUE(c.started);
    // 600 bins make the data line long enough to be split into several LAN parts.
    c.card.WithHead([](TSimHead& h) { TSonarParamsRec p = h.Params(); p.SetBins(600); h.receive(MakeParamsCommand(p, 2)); });
    ASSERT_TRUE(c.write(headRequest(mtSendVersion, 2)));
    const TConMsg ver = c.readLan();
    EXPECT_EQ(ver.MsgType(), mtVersionData);
    EXPECT_EQ(ver.Tx(), 2);
    EXPECT_EQ(ver.Length(), 26);

    ASSERT_TRUE(c.write(headRequest(mtSendData, 2)));   // answered one ping later
    // Each part's index is checked against this count, so the parts must arrive in order starting
    // from 0.
    int parts = 0;
    for (;;) {
        const TConMsg p = c.readLan();
        ASSERT_EQ(p.MsgType(), mtHeadData);
        EXPECT_LE(p.Length(), TSimQelmCard::MaxLanMessage);
        EXPECT_EQ(SeqPartIndex(p.Seq()), parts);
        ++parts;
        if (SeqIsLast(p.Seq()))
            break;
    }
    EXPECT_EQ(parts, 3) << "646 bytes of line in parts of at most 250";

    // A write that is no message is refused.
    const std::array<uint8_t, 10> junk{};
    uint32_t n = 0;
    EXPECT_FALSE(c.call(QelmIoctl::LanWrite, junk, {}, n));
}

TEST(SimCard, ThreadWakesOnlyForWhatFallsDueAndAnnouncesALineAtOnce)
{
    StartedCard c;
    ASSERT_TRUE(c.started);
    c.card.WithHead([](TSimHead& h) { TSonarParamsRec p = h.Params(); p.SetBins(600); h.receive(MakeParamsCommand(p, 2)); });
    const auto line = [&c] {
        if (!c.write(headRequest(mtSendData, 2)))
            return false;
        // All three parts are announced with the first: the driver's thread wakes once a line.
        const TConMsg first = c.readLan();
        // After the first part has been read, a count of 2 means the other two parts were
        // announced with it, in a single wake of the thread.
        const bool together = first.MsgType() == mtHeadData && c.sems[StartedCard::LanRx].Count() == 2;
        return together && c.readLan().MsgType() == mtHeadData && SeqIsLast(c.readLan().Seq());
    };
    ASSERT_TRUE(line());
    // The card's thread sleeps now: the parts were read under its lock.
    const int turns = c.card.ThreadTurns();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(c.write(headRequest(mtSendVersion, 2)));
        EXPECT_EQ(c.readLan().MsgType(), mtVersionData);
    }
    EXPECT_EQ(c.card.ThreadTurns(), turns) << "answered at once: nothing for the thread to do";

    // A data request brings its next deed forward: a wake for it, and one as the ping ends
    // (one in all where the ping has ended by the time the thread looks).
    ASSERT_TRUE(line());
    // The range allows for a ping that has already ended when the thread looks, which saves one
    // wake.
    EXPECT_GE(c.card.ThreadTurns(), turns + 1);
    EXPECT_LE(c.card.ThreadTurns(), turns + 2);
}

TEST(SimCard, HeadTicksOnTheCardsPeriod)
{
    StartedCard c;
    ASSERT_TRUE(c.started);
    // With a 20 ms period, an alive arrives well within readLan's five-second wait.
    c.card.SetTickInterval(20);
    TConMsg m = c.readLan();
    EXPECT_EQ(m.MsgType(), mtAlive);
    EXPECT_EQ(m.Tx(), 2);
}

TEST(SimCard, CarriesSeveralHeadsEachOnItsOwnNode)
{
    StartedCard c;
    ASSERT_TRUE(c.started);
    EXPECT_TRUE(c.card.AddHead(TSimQelmCard::MakeProfilerHead(20, TSimQelmCard::ProfilerMasterX)));
    EXPECT_TRUE(c.card.AddHead(TSimQelmCard::MakeProfilerHead(21, TSimQelmCard::ProfilerSlaveX)));
    // A second head on node 20 is refused, just as a head on node 0 and a null head are below.
    EXPECT_FALSE(c.card.AddHead(TSimQelmCard::MakeProfilerHead(20, 0))) << "one head to a node";
    EXPECT_FALSE(c.card.AddHead(std::make_unique<TSimHead>(TNodes(0))));
    EXPECT_FALSE(c.card.AddHead(nullptr));
    // Heads are listed in the order they were added, behind the card's own sonar on node 2.
    EXPECT_EQ(c.card.HeadNodes(), (std::vector<TNodes>{2, 20, 21}));

    double slaveX = 0;
    EXPECT_TRUE(c.card.WithHead(21, [&](TSimHead& h) { slaveX = h.Profiler() ? h.ProfilerX() : 0; }));
    EXPECT_EQ(slaveX, 200);
    EXPECT_FALSE(c.card.WithHead(99, [](TSimHead&) { ADD_FAILURE() << "no head on 99"; }));
    TNodes first = 0;
    c.card.WithHead([&](TSimHead& h) { first = h.Node(); });
    EXPECT_EQ(first, 2) << "without a node: the first head, the sonar";

    // Every head ticks on the card's period.
    c.card.SetTickInterval(20);
    std::set<int> alive;
    // At most 30 reads are made to hear an alive from each of the three heads.
    for (int i = 0; i < 30 && alive.size() < 3; ++i) {
        const TConMsg m = c.readLan();
        ASSERT_EQ(m.MsgType(), mtAlive);
        alive.insert(m.Tx());
    }
    EXPECT_EQ(alive, (std::set<int>{2, 20, 21}));

    // A data request is answered by its own head alone: a profile line, in LAN-sized parts.
    ASSERT_TRUE(c.write(headRequest(mtSendData, 21)));
    std::map<int, int> others;
    TConMsg line = simCardReadWhole(c, 21, mtHeadData, &others);
    ASSERT_GT(line.Length(), 42);
    EXPECT_GT(line.Length(), TSimQelmCard::MaxLanMessage) << "it came in parts";
    TProfileProcessor proc;
    ASSERT_TRUE(proc.Process(line));
    proc.ParseRecords();
    EXPECT_TRUE(proc.Valid());
    EXPECT_EQ(proc.TxNode(), 21);
    int heard = 0;
    c.card.WithHead(21, [&](TSimHead& h) { heard = h.LinesSent(); });
    EXPECT_EQ(heard, 1);
    for (const TNodes n : {TNodes(2), TNodes(20)})
        c.card.WithHead(n, [&](TSimHead& h) { EXPECT_EQ(h.LinesSent(), 0) << int(n); });

    // One head leaves the LAN; the others go on. The card may still hold ticks from before the
    // unplug (as many as the reader fell behind), so a mark queued after it says where they end.
    ASSERT_TRUE(c.card.UnplugHead(20));
    EXPECT_FALSE(c.card.UnplugHead(99));
    // The request to node 99 has no head to answer it, so it comes back unchanged and marks where
    // the ticks queued before the unplug end.
    c.card.InjectLan(headRequest(mtSendVersion, 99).view());
    bool marked = false;
    for (int i = 0; i < 2000 && !marked; ++i) {
        const TConMsg m = c.readLan();
        ASSERT_NE(m.Length(), 0) << "the LAN fell silent before the mark";
        marked = m.MsgType() == mtSendVersion && m.Rx() == 99;
    }
    ASSERT_TRUE(marked);
    std::map<int, int> alives;
    int sonarAlives = 0;
    // Four sonar alives span at least three tick periods, long enough for head 20's silence to
    // show and for head 21 to tick three times.
    for (int i = 0; i < 60 && sonarAlives < 4; ++i) {
        const TConMsg m = c.readLan();
        if (m.MsgType() != mtAlive)
            continue;
        if (m.Tx() == 2)
            ++sonarAlives;
        ++alives[m.Tx()];
    }
    EXPECT_EQ(sonarAlives, 4);
    EXPECT_EQ(alives[20], 0) << "no tick from the unplugged head";
    EXPECT_GE(alives[21], 3);
    ASSERT_TRUE(c.card.PlugHead(20));
    EXPECT_TRUE(simCardReadWhole(c, 20, mtAlive).Length() > ConMsgHeaderSize) << "back on the LAN";
}

TEST(SimCard, ACardWithoutHeads)
{
    TSimQelmCard card{0, std::nullopt};
    EXPECT_TRUE(card.HeadNodes().empty());
    bool ran = false;
    card.WithHead([&](TSimHead&) { ran = true; });
    EXPECT_FALSE(ran);
    // With no node given, both calls act on the first head, and here there is none.
    card.UnplugHead();   // nothing to unplug: no effect
    card.PlugHead();
    EXPECT_TRUE(card.AddHead(TSimQelmCard::MakeSonarHead(5)));
    EXPECT_EQ(card.HeadNodes(), (std::vector<TNodes>{5}));
}

TEST(SimCard, HandControllerAnswersEachOutputRecordUntilUnplugged)
{
    StartedCard c;
    ASSERT_TRUE(c.started);
    std::array<uint8_t, 26> rec{};
    rec[0] = 22;
    rec[2] = 24;
    uint32_t n = 0;
    c.card.PressKey(3);
    c.card.TurnKnob(4, -7);
    // One output record brings one answer; the key press and knob turn made before it are reported
    // in that answer.
    ASSERT_TRUE(c.call(QelmIoctl::VuskWrite, rec, {}, n));
    ASSERT_TRUE(c.event(StartedCard::VuskData));
    std::array<uint8_t, 24> data{};
    ASSERT_TRUE(c.call(QelmIoctl::VuskRead, {}, data, n));
    EXPECT_EQ(LE::get16(data.data()), TSimVusk::Sync);
    EXPECT_EQ(LE::get16(data.data() + 2), 1u << 3) << "KeyStat";
    EXPECT_EQ(LE::get16(data.data() + 4), 1u << 3) << "KeyDn";
    // Knob words start at byte 8 at two bytes each, so knob 4 is read at byte 16.
    EXPECT_EQ(LE::getI16(data.data() + 8 + 2 * 4), -7) << "knob 4";
    EXPECT_EQ(c.card.VuskWrites(), 1);

    c.card.UnplugVusk();
    ASSERT_TRUE(c.event(StartedCard::VuskStat));
    ASSERT_TRUE(c.call(QelmIoctl::VuskWrite, rec, {}, n));
    // 50 ms is a short wait used to show that no answer comes.
    EXPECT_FALSE(c.event(StartedCard::VuskData, 50)) << "an unplugged controller answers nothing";
    c.card.PlugVusk();
    ASSERT_TRUE(c.event(StartedCard::VuskData)) << "plugged back, it answers the record it was sent";
    ASSERT_TRUE(c.call(QelmIoctl::VuskRead, {}, data, n));
    EXPECT_EQ(LE::get16(data.data() + 4), 0u) << "the press was reported once";
}

TEST(SimCard, AuxAndSdlcQueues)
{
    StartedCard c;
    ASSERT_TRUE(c.started);
    uint32_t n = 0;
    std::array<uint8_t, 4> len{};
    ASSERT_TRUE(c.call(QelmIoctl::Aux2Length, {}, len, n));
    EXPECT_EQ(LE::get32(len.data()), 0u);

    // Pushing data signals the receive semaphore of that aux channel, and the length query then
    // reports the 20 bytes waiting.
    c.card.PushAux(2, QByteArray(20, 'x'));
    ASSERT_TRUE(c.event(StartedCard::Aux2Rx));
    ASSERT_TRUE(c.call(QelmIoctl::Aux2Length, {}, len, n));
    EXPECT_EQ(LE::get32(len.data()), 20u);
    std::array<uint8_t, 265> buf{};
    ASSERT_TRUE(c.call(QelmIoctl::Aux2Read, {}, buf, n));
    EXPECT_EQ(n, 20u);

    const std::array<uint8_t, 3> out{1, 2, 3};
    ASSERT_TRUE(c.call(QelmIoctl::Aux1Write, out, {}, n));
    const auto written = c.card.TakeAuxWritten(1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], QByteArray("\x01\x02\x03", 3));
    // Written data is kept per channel, so channel 2 sees nothing of the write made to channel 1.
    EXPECT_TRUE(c.card.TakeAuxWritten(2).empty());

    c.card.SetAuxStatus(1, 6);
    ASSERT_TRUE(c.event(StartedCard::Aux1Stat));
    uint8_t s = 0;
    ASSERT_TRUE(c.call(QelmIoctl::Aux1Status, {}, std::span(&s, 1), n));
    EXPECT_EQ(s, 6);

    c.card.PushSdlc(QByteArray(5, 'y'));
    ASSERT_TRUE(c.event(StartedCard::SdlcRx));
    std::array<uint8_t, 1024> frame{};
    ASSERT_TRUE(c.call(QelmIoctl::SdlcRead, {}, frame, n));
    EXPECT_EQ(n, 5u);
}

// --- the seabed scene --------------------------------------------------------------------------

TEST(SimCard, SeabedSceneIsSeededAndFollowsRangeGainAndSampleSize)
{
    const TSeabedScene a(7), b(7), c(8);
    // The arguments are the bearing, the sample count, the range, the gain and whether the samples
    // are full bytes.
    const auto ping = a.Ping(1234, 300, 40.0, 50, true);
    ASSERT_EQ(ping.size(), 300u);
    EXPECT_EQ(ping, b.Ping(1234, 300, 40.0, 50, true)) << "same seed, same bytes";
    EXPECT_NE(ping, c.Ping(1234, 300, 40.0, 50, true));
    EXPECT_NE(ping, a.Ping(1234, 300, 20.0, 50, true)) << "range matters";

    const auto loud = a.Ping(1234, 300, 40.0, 100, true);
    int louder = 0;
    for (size_t i = 0; i < ping.size(); ++i) {
        EXPECT_GE(loud[i], ping[i]);
        louder += loud[i] > ping[i];
    }
    EXPECT_GT(louder, 150) << "more gain, stronger echoes";

    const auto nibbles = a.Ping(1234, 301, 40.0, 50, false);
    const auto full = a.Ping(1234, 301, 40.0, 50, true);
    // 301 four-bit samples pack into (301 + 1) / 2 = 151 bytes, the odd last sample taking a byte
    // of its own.
    ASSERT_EQ(nibbles.size(), 151u) << "two 4-bit samples a byte";
    for (size_t i = 0; i < full.size(); ++i) {
        // Even samples take the high nibble and odd ones the low nibble, so sample 5 is the low
        // nibble of byte 2.
        const uint8_t nib = i % 2 == 0 ? nibbles[i / 2] >> 4 : nibbles[i / 2] & 0x0F;
        ASSERT_EQ(nib, full[i] >> 4) << "sample " << i << ", high nibble first";
    }
}

TEST(SimCard, SeabedSceneHasEchoesAndShadows)
{
    // Around the full circle, some bearing shows a bright face followed by a dark shadow on
    // the bottom behind it; the water column before the first bottom return is quiet.
    const TSeabedScene scene(1);
    int shadowed = 0;
    // Stepping by 16 from 0 to 6400 checks 400 bearings around the full circle.
    for (uint16_t bearing = 0; bearing < 6400; bearing += 16) {
        const auto p = scene.Ping(bearing, 400, 50.0, 50, true);
        EXPECT_LT(p[0], 40) << "water column at bearing " << bearing;
        for (size_t i = 1; i + 3 < p.size(); ++i)
            if (p[i - 1] > 200 && p[i] < 30 && p[i + 3] < 30) {
                ++shadowed;
                break;
            }
    }
    EXPECT_GT(shadowed, 3);
}

TEST(SimCard, HeadWithSceneKeepsTheLineHeaderHonest)
{
    TSimHead head(2);
    head.SetSeabedScene(5u);
    TSonarParamsRec p = head.Params();
    p.SetHeadControls(TCtrlSet{cont}.word());   // 4-bit samples
    p.SetBins(101);
    head.receive(MakeParamsCommand(p, 2));
    head.receive(headRequest(mtSendData, 2));
    TConMsg line;
    ASSERT_TRUE(head.TakeOutput(line));
    const TConMsgView v = line.view();
    EXPECT_EQ(v.u16(20) & 1, 0) << "adc8on clear in the header";
    // 101 four-bit samples fill (101 + 1) / 2 = 51 data bytes.
    EXPECT_EQ(v.u16(44), 51) << "data bytes";
    EXPECT_EQ(v.u16(15), 31 + 51);
    EXPECT_EQ(v.Length(), TSimHead::HeadDataHeaderSize + 51);

    TSimHead plain(2);
    plain.receive(headRequest(mtSendData, 2));
    ASSERT_TRUE(plain.TakeOutput(line));
    // Sample 5 of a head without a scene must still equal the test pattern computed from the left
    // limit.
    EXPECT_EQ(line.view().u8(TSimHead::HeadDataHeaderSize + 5), TSimHead::Sample(plain.Params().LeftLimit(), 5))
        << "without a scene the test pattern is unchanged";
}

TEST(SimCard, HandControllerReportsChangesOnce)
{
    TSimVusk v;
    v.PressKey(0);
    v.PressKey(11);
    v.PressKey(12);   // no such key
    v.TurnKnob(1, 40000);
    auto d = v.TakeData();
    // 0x0801 sets bits 0 and 11 for the two real keys; key 12 leaves no mark.
    EXPECT_EQ(LE::get16(d.data() + 2), 0x0801);
    EXPECT_EQ(LE::get16(d.data() + 4), 0x0801);
    // The turn of 40000 is clipped to the largest signed 16-bit count, and the rest is kept for
    // the next report.
    EXPECT_EQ(LE::getI16(d.data() + 10), 32767) << "a count word holds what it can";
    v.ReleaseKey(0);
    d = v.TakeData();
    EXPECT_EQ(LE::get16(d.data() + 2), 0x0800);
    EXPECT_EQ(LE::get16(d.data() + 4), 0);
    // After key 0 is released, the word at offset 6 carries its bit, while the status word keeps
    // only key 11.
    EXPECT_EQ(LE::get16(d.data() + 6), 0x0001);
    // The remaining 40000 - 32767 = 7233 counts come in this second report.
    EXPECT_EQ(LE::getI16(d.data() + 10), 40000 - 32767) << "the rest of the turn";
}
