/*
 * Tests TConProfiler and its TConSlaveProfiler on the Rig of profiler_fixture.h: an exchange, an
 * in-memory hive, a fixed clock, a hand-driven tick list, and a recording node standing in for the
 * links. The test plays both heads, delivering alives, version, configuration and profile lines,
 * and reads back what the controller sent as parameter and gains commands, compared as golden hex,
 * decoded with ReadParamsCommand, or counted. Pair makes a controller, hooks its events, activates
 * it and starts both heads, so each has had one parameter block. Queued commands leave only at the
 * head's next alive, so most tests deliver aliveReady after a change before looking at what went
 * out. Controllers made on the same key act as peer consoles: only the exchange's master for a
 * node sends to it.
 */
#include "profiler_fixture.h"

#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "sensors/con_globals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ProfilerHeadTest {

using namespace ProfilerFixture;

namespace {

// The mask of one profiler control bit, for testing raw 16-bit words.
constexpr uint16_t Bit(TPrfHdCtrls b) { return TPrfCtrlSet::mask(b); }

QString payloadHex(const TConMsg& m)
{
    // The payload alone: from PayloadOffset to the message's end, as spaced hex.
    return hexOf(m.data() + HeadCommand::PayloadOffset, m.Length() - HeadCommand::PayloadOffset);
}

// The header our builders give a command of this kind to nd.
QString headerOf(const TConMsg& m)
{
    // Everything before the payload, for comparing headers separately.
    return hexOf(m.data(), HeadCommand::PayloadOffset);
}

// A pair made, activated and both heads started, so each has had its first command 29.
struct Pair
{
    Rig r;
    std::unique_ptr<TConProfiler> p;
    Pair()
    {
        p = r.make();
        // Hooked before activation, so activation's own events are recorded too.
        r.record(*p);
        p->SetActive(true);
        // Both heads are started, so each has already had exactly one parameter block.
        r.startHead(MasterNode);
        r.startHead(SlaveNode);
    }
    TConSlaveProfiler& slave() { return *p->Slave(); }
};

} // namespace

// --- golden bytes ---------------------------------------------------------------------------------

TEST(ProfilerHead, DefaultBlockGoesOutAsCommands29And30ForMasterAndMirroredSlave)
{
    Pair t;
    TConProfiler& p = *t.p;
    ASSERT_TRUE(p.Active());
    ASSERT_TRUE(t.slave().Active());
    // The controller is the exchange's master for the master node and its slave for the slave
    // node.
    EXPECT_EQ(t.r.ex.GetMaster(MasterNode), &p);
    EXPECT_EQ(t.r.ex.GetMaster(SlaveNode), &t.slave());

    // The default block with what loading and the first send put in: p_Master, the range list's
    // entry nearest 2.0 m (5.0 m), its pulse (5 + 30) and two-way time (70 x 0.1 ms at
    // 1475 m/s), the low resolution's step 32, the full circle's limits 1..6399, the selected
    // channel 0 copied into 27..34 and "no tilt" from a head without one.
    const auto master = t.r.commands(MasterNode, HeadCommand::Params);
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(master[0].Length(), 83);
    // The header is the one the builder gives any block sent to this node, so it does not depend
    // on the block's contents.
    EXPECT_EQ(headerOf(master[0]), headerOf(MakeParamsCommand(TSonarParamsRec(), MasterNode)));
    EXPECT_EQ(headerOf(master[0]), QStringLiteral("53 00 00 00 00 00 00 00 00 00 FF 14 13 80 14 1D"));
    EXPECT_EQ(payloadHex(master[0]),
              QStringLiteral("04 23 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 23 00 32 00 01 00 FF 18 "
                             "1C 01 64 64 64 00 64 00 19 20 46 00 00 00 00 00 F4 01 40 06 01 00 00 00 "
                             "1C 1C 01 01 64 64 64 64 64 00 64 00 00 00 00 00"));
    // The slave: the same block with p_Master cleared.
    const auto slave = t.r.commands(SlaveNode, HeadCommand::Params);
    ASSERT_EQ(slave.size(), 1u);
    EXPECT_EQ(headerOf(slave[0]), QStringLiteral("53 00 00 00 00 00 00 00 00 00 FF 15 13 80 15 1D"));
    EXPECT_EQ(payloadHex(slave[0]),
              QStringLiteral("04 03 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 23 00 32 00 01 00 FF 18 "
                             "1C 01 64 64 64 00 64 00 19 20 46 00 00 00 00 00 F4 01 40 06 01 00 00 00 "
                             "1C 1C 01 01 64 64 64 64 64 00 64 00 00 00 00 00"));

    // Gains: the default gains part to both heads, unmirrored.
    p.SendGain();
    t.r.aliveReady(MasterNode);
    t.r.aliveReady(SlaveNode);
    const auto gains = t.r.commands(MasterNode, HeadCommand::Gains);
    const auto slaveGains = t.r.commands(SlaveNode, HeadCommand::Gains);
    ASSERT_EQ(gains.size(), 1u);
    ASSERT_EQ(slaveGains.size(), 1u);
    EXPECT_EQ(headerOf(gains[0]), QStringLiteral("20 00 00 00 00 00 00 00 00 00 FF 14 13 80 14 1E"));
    EXPECT_EQ(headerOf(gains[0]), headerOf(MakeGainsCommand(TSonarParamsRec(), MasterNode)));
    EXPECT_EQ(payloadHex(gains[0]), QStringLiteral("1C 1C 01 01 64 64 64 64 64 00 64 00 00 00 00 00"));
    EXPECT_EQ(headerOf(slaveGains[0]), QStringLiteral("20 00 00 00 00 00 00 00 00 00 FF 15 13 80 15 1E"));
    EXPECT_EQ(payloadHex(slaveGains[0]), payloadHex(gains[0]));

    // Mirrored, over the whole turn 0..6399: the slave gets 1..6400 (6400 stays on the wire)
    // and the other p_right; the master's block is unchanged but for p_Mirror.
    TSonarParamsRec b = p.Params();
    b.SetLeftLimit(0);
    b.SetRightLimit(6399);
    b.SetHeadControlBit(p_Mirror, true);
    p.SetParams(b);
    t.r.aliveReady(MasterNode);
    t.r.aliveReady(SlaveNode);
    EXPECT_EQ(payloadHex(t.r.commands(MasterNode, HeadCommand::Params).back()),
              QStringLiteral("04 63 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 23 00 32 00 00 00 FF 18 "
                             "1C 01 64 64 64 00 64 00 19 20 46 00 00 00 00 00 F4 01 40 06 01 00 00 00 "
                             "1C 1C 01 01 64 64 64 64 64 00 64 00 00 00 00 00"));
    EXPECT_EQ(payloadHex(t.r.commands(SlaveNode, HeadCommand::Params).back()),
              QStringLiteral("00 43 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 23 00 32 00 01 00 00 19 "
                             "1C 01 64 64 64 00 64 00 19 20 46 00 00 00 00 00 F4 01 40 06 01 00 00 00 "
                             "1C 1C 01 01 64 64 64 64 64 00 64 00 00 00 00 00"));
    // The slave keeps the limit it sent, 6400, unfolded.
    EXPECT_EQ(t.slave().Params().RightLimit(), 6400) << "what the slave keeps is what it sent";
}

TEST(ProfilerHead, MirrorStepKeepsAWholeTurnOnTheWire)
{
    struct Case
    {
        int s, mirrored;
    };
    // Each case is 6400 minus s, wrapped into a turn past it: 1 gives 6399, 6400 gives 0, and 7000
    // gives -600 + 6400 = 5800; only 0 keeps 6400.
    for (const Case c : {Case{0, 6400}, Case{1, 6399}, Case{3200, 3200}, Case{6399, 1}, Case{6400, 0}, Case{7000, 5800}})
        EXPECT_EQ(TConSlaveProfiler::MirrorStep(c.s), c.mirrored) << c.s;
    // A local reader folds what the wire keeps.
    EXPECT_EQ(PosMod(6400, TConSlaveProfiler::MirrorStep(0)), 0);
}

// --- settings ---------------------------------------------------------------------------------------

TEST(ProfilerHead, StoredBlocksOfOtherKindsAndOldOrMissingValues)
{
    // Another head type's "Params": the default profiler block, gains included.
    {
        Rig r;
        TSonarParamsRec sonar;
        sonar.SetHeadType(2);
        sonar.SetHeadControls(0x2303);
        sonar.SetLockout(1234);
        sonar.SetChanGain(0, 7);
        // The block and its gains are stored as separate values, as the controller reads them.
        r.reg.WriteBinary(MasterKey, QStringLiteral("Params"), sonar.data(), SonarParamsRegSize);
        r.reg.WriteBinary(MasterKey, QStringLiteral("Gain"), sonar.Gains(), SonarGainsSize);
        auto p = r.make();
        ASSERT_TRUE(p->LoadFromRegistry());
        const TSonarParamsRec d = TConProfiler::DefaultProfilerParams();
        EXPECT_EQ(p->Params().HeadType(), 5);
        EXPECT_EQ(p->Params().HeadControls(), 0x0304 | Bit(p_Master));
        EXPECT_EQ(p->Params().Lockout(), 500);
        EXPECT_EQ(p->Params().Tilt(), 1600);
        EXPECT_EQ(hexOf(p->Params().Gains(), SonarGainsSize), hexOf(d.Gains(), SonarGainsSize));
        // Gain byte 100 shows as 100 x 100 / 210 = 47.6, rounded to 48 %.
        EXPECT_EQ(p->GetGain(0), 48) << "gain byte 100 as percent";
    }
    // A profiler block with the old 2-byte "Gain": each channel takes the selected channel's
    // threshold, filter gain, gain and set-point bytes (27..30) and slopes (31..34).
    {
        Rig r;
        TSonarParamsRec b = TConProfiler::DefaultProfilerParams();
        const uint8_t sel[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x66, 0x00};
        std::copy(std::begin(sel), std::end(sel), b.data() + 27);
        r.reg.WriteBinary(MasterKey, QStringLiteral("Params"), b.data(), SonarParamsRegSize);
        // A "Gain" of 2 bytes is the old size, which makes the load spread the selected channel's
        // bytes to both channels.
        const uint8_t old[2] = {9, 9};
        r.reg.WriteBinary(MasterKey, QStringLiteral("Gain"), old, 2);
        auto p = r.make();
        ASSERT_TRUE(p->LoadFromRegistry());
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(p->GetADCThreshold(ch), 0x11);
            EXPECT_EQ(p->GetAgcFilterGain(ch), 0x22);
            EXPECT_EQ(p->Params().ChanGain(ch), 0x33);
            EXPECT_EQ(p->Params().ChanByte57(ch), 0x44);
            // The channel word has no old source and comes out 0.
            EXPECT_EQ(p->Params().ChanWord(ch), 0);
        }
        EXPECT_EQ(p->Params().ChanSlope(0), 0x55);
        EXPECT_EQ(p->Params().ChanSlope(1), 0x66);
    }
    // A profiler block without "Gain" nor the profiler's own values: zeros and defaults.
    {
        Rig r;
        const TSonarParamsRec b = TConProfiler::DefaultProfilerParams();
        r.reg.WriteBinary(MasterKey, QStringLiteral("Params"), b.data(), SonarParamsRegSize);
        auto p = r.make();
        ASSERT_TRUE(p->LoadFromRegistry());
        // With no "Gain" at all, the gains are those of an empty block, not the profiler defaults.
        EXPECT_EQ(hexOf(p->Params().Gains(), SonarGainsSize), hexOf(TSonarParamsRec().Gains(), SonarGainsSize));
        EXPECT_EQ(p->GetAgcSetpointPct(0), 0);
        EXPECT_EQ(p->GetAgcSetpointPct(1), 0);
        EXPECT_TRUE(p->GetMasterEnable());
        EXPECT_EQ(p->Balance(), 0);
        EXPECT_FALSE(p->RollCorrect());
        EXPECT_DOUBLE_EQ(p->MinLockout(), 0.1);
    }
    // Out-of-range stored values are held to theirs; a short "AgcSetpoint" reads the rest as 0.
    {
        Rig r;
        r.reg.WriteInteger(MasterKey, QStringLiteral("Balance"), -500);
        const uint8_t agc[1] = {250};
        r.reg.WriteBinary(MasterKey, QStringLiteral("AgcSetpoint"), agc, 1);
        r.reg.WriteInteger(MasterKey, QStringLiteral("MinLockout_mm"), 50);
        auto p = r.make();
        ASSERT_TRUE(p->LoadFromRegistry());
        // Balance -500 is held at -100, and set-point 250 at 100 %; channel 1 is missing from the
        // 1-byte value and reads 0.
        EXPECT_EQ(p->Balance(), -100);
        EXPECT_EQ(p->GetAgcSetpointPct(0), 100);
        EXPECT_EQ(p->GetAgcSetpointPct(1), 0);
        // The stored 50 mm is returned in metres.
        EXPECT_DOUBLE_EQ(p->MinLockout(), 0.05);
    }
}

TEST(ProfilerHead, SettingsSurviveSaveAndLoadAndTheSlaveKeyHoldsItsOwn)
{
    Rig r;
    r.reg.WriteString(SlaveKey, QStringLiteral("Location"), QStringLiteral("LOCAL"));
    {
        auto p = r.make();
        p->SetActive(true);
        EXPECT_EQ(p->Slave()->Node(), SlaveNode);
        EXPECT_EQ(p->Slave()->Priority, 100);
        EXPECT_EQ(p->Slave()->Name, QStringLiteral("Slave"));
        p->SetBalance(-20);
        p->SetChanAgcSetpoint(0, 40);
        p->SetChanAgcSetpoint(1, 60);
        p->SetRollCorrect(true);
        p->SetSlaveEnable(false);
        p->SetMasterEnable(false);
        p->Slave()->Name = QStringLiteral("Renamed");
        // The first controller is destroyed at the end of its block, so the reload below starts
        // from the hive alone.
        p->SaveToRegistry();
    }
    EXPECT_FALSE(r.reg.ReadBool(MasterKey, QStringLiteral("Enabled"), true));
    EXPECT_EQ(r.reg.ReadInteger(MasterKey, QStringLiteral("Balance"), 0), -20);
    std::array<uint8_t, 2> agc{};
    EXPECT_EQ(r.reg.ReadBinary(MasterKey, QStringLiteral("AgcSetpoint"), agc.data(), 2), 2);
    EXPECT_EQ(agc, (std::array<uint8_t, 2>{40, 60}));
    EXPECT_TRUE(r.reg.ReadBool(MasterKey, QStringLiteral("RollCorrect"), false));
    // The save never writes the minimum lockout; it is only ever read.
    EXPECT_FALSE(r.reg.ValueExists(MasterKey, QStringLiteral("MinLockout_mm"))) << "read only";
    EXPECT_FALSE(r.reg.ReadBool(SlaveKey, QStringLiteral("Enabled"), true));
    EXPECT_EQ(r.reg.ReadString(SlaveKey, QStringLiteral("Name"), QString()), QStringLiteral("Renamed"));

    auto p = r.make();
    p->SetActive(true);
    EXPECT_FALSE(p->GetMasterEnable());
    EXPECT_FALSE(p->GetSlaveEnable());
    EXPECT_EQ(p->Balance(), -20);
    EXPECT_EQ(p->GetAgcSetpointPct(1), 60);
    // The stored 60 % is rebuilt into the block as 60 x 210 / 100 = 126.
    EXPECT_EQ(p->Params().ChanByte57(1), 60 * 210 / 100);
    EXPECT_TRUE(p->RollCorrect());
    // A reload with roll correction on switches it on in both heads' processors.
    EXPECT_TRUE(p->Processor().AddRoll);
    EXPECT_TRUE(p->Slave()->Processor().AddRoll);
}

// A head of a sonar's type sets the channels' slopes from its configuration; the selected
// channel's copy in the block is refreshed only when parameters go out. A save between the two,
// as when the application closes before the head asks again, stores what a save after the send
// stores: the block as it goes out.
TEST(ProfilerHead, ASaveBeforeTheNextSendStoresTheBlockAsItGoesOut)
{
    using HeadFixture::alive;
    Rig r;
    auto p = r.make();
    p->SetActive(true);
    // The start stops short of the alive that asks for parameters, so the configuration is applied
    // but no block has gone out yet.
    r.deliver(alive(0, 0, MasterNode));
    r.deliver(alive(0, 0, MasterNode));
    r.deliver(HeadFixture::version(1, 5, MasterNode));
    r.deliver(HeadFixture::bbUser(0, 0, 0, MasterNode));
    ASSERT_NE(p->Params().ChanSlope(0), TConProfiler::DefaultProfilerParams().ChanSlope(0))
        << "the configuration set the slope";
    // Reads the stored "Params" back as hex text, so saves made at different moments can be
    // compared.
    const auto stored = [&r] {
        TSonarParamsRec b;
        r.reg.ReadBinary(MasterKey, QStringLiteral("Params"), b.data(), SonarParamsRegSize);
        return hexOf(b.data(), SonarParamsRegSize).toStdString();
    };

    p->SaveToRegistry();
    // Saved before the send: this is the block that must match the one saved after.
    const std::string beforeSend = stored();
    r.deliver(alive(HeadFixture::AliveSentCfg, 1, MasterNode));
    const TSonarParamsRec sent = r.lastBlock(MasterNode);
    ASSERT_EQ(sent.ChanSlope(0), p->Params().ChanSlope(0)) << "the parameters went out";
    p->SaveToRegistry();
    EXPECT_EQ(stored(), beforeSend);
    TSonarParamsRec kept;
    r.reg.ReadBinary(MasterKey, QStringLiteral("Params"), kept.data(), SonarParamsRegSize);
    // The slopes stored are those the head was sent, channel by channel.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(kept.Slope(ch), sent.Slope(ch)) << ch;
}

TEST(ProfilerHead, WithoutStoreOrKeyNeitherHeadStarts)
{
    Rig r;
    auto p = r.make();
    // With no store, activation fails for the master, and the slave is not started either.
    p->RegCtrl = nullptr;
    p->SetActive(true);
    EXPECT_FALSE(p->Active());
    EXPECT_FALSE(p->Slave()->Active());
    EXPECT_EQ(r.ex.GetMaster(MasterNode), nullptr);
    EXPECT_EQ(r.ex.GetMaster(SlaveNode), nullptr);
}

// An empty slave name is no slave: the root of every head key is neither read nor written.
TEST(ProfilerHead, EmptySlaveNameMeansNoSlave)
{
    // Two layouts: the primary pair with an empty "Head1", or a pair read through "Head" = "Other"
    // whose slave name "Head3" is empty.
    for (const QString& secondary : {QString(), QStringLiteral("Other")}) {
        Rig r;
        if (secondary.isEmpty()) {
            r.reg.WriteString(AppKey, QStringLiteral("Head1"), QString());
        } else {
            // The secondary pair names its slave "Head3".
            r.reg.WriteString(AppKey, QStringLiteral("Head"), secondary);
            r.reg.WriteString(AppKey, QStringLiteral("Head3"), QString());
        }
        // Values at the root of the head keys act as bait: a slave that used an empty name as its
        // key would read node 7 from them.
        r.reg.WriteInteger(QStringLiteral("Heads"), QStringLiteral("Node"), 7);
        r.reg.WriteInteger(QStringLiteral("Heads"), QStringLiteral("Priority"), 100);
        auto p = r.make();
        r.record(*p);
        p->SetActive(true);
        ASSERT_TRUE(p->Active());
        EXPECT_TRUE(p->Slave()->Key.isEmpty());
        EXPECT_FALSE(p->Slave()->Active());
        EXPECT_EQ(p->Slave()->Node(), 0) << "nothing read from the root of the head keys";
        EXPECT_FALSE(p->GetSlaveEnable()) << "counts as disabled";
        // The save must leave the root untouched, while the master's key is written as usual.
        p->SaveToRegistry();
        EXPECT_FALSE(r.reg.ValueExists(QStringLiteral("Heads"), QStringLiteral("Name")));
        EXPECT_FALSE(r.reg.ValueExists(QStringLiteral("Heads"), QStringLiteral("Enabled")));
        EXPECT_TRUE(r.reg.ValueExists(MasterKey, QStringLiteral("Enabled"))) << "the master saves as ever";
        // The master runs alone; its sync bits never go out without a slave.
        r.startHead(MasterNode);
        p->SetSyncMode(TConProfiler::smPingSync);
        r.aliveReady(MasterNode);
        // Ping sync is set on the controller, yet the block sent carries neither sync bit, and
        // node 7 receives nothing.
        EXPECT_EQ(r.lastBlock(MasterNode).HeadControls() & (Bit(p_PingSync) | Bit(p_ScanSync)), 0);
        EXPECT_EQ(r.sentTo(7, mtHeadCommand), 0);
    }
}

// --- AGC, range time, modes ----------------------------------------------------------------------

TEST(ProfilerHead, AgcSetpointIsAPercentageSentAsByte)
{
    Pair t;
    TConProfiler& p = *t.p;
    struct Case
    {
        int chan, pct, stored, byte;
    };
    // Byte = pct x 210 / 100 after holding pct to 0..100: 33 gives 69.3, rounded down to 69; 101
    // is held to 100 and gives 210; -5 gives 0.
    for (const Case c : {Case{0, 100, 100, 210}, Case{0, 50, 50, 105}, Case{0, 33, 33, 69}, Case{1, 101, 100, 210},
                         Case{1, -5, 0, 0}}) {
        p.SetChanAgcSetpoint(c.chan, c.pct);
        EXPECT_EQ(p.GetAgcSetpointPct(c.chan), c.stored) << c.pct;
        EXPECT_EQ(p.Params().ChanByte57(c.chan), c.byte) << c.pct;
        t.r.aliveReady(MasterNode);
        t.r.aliveReady(SlaveNode);
        // The gains payload holds each channel's set-point byte at offset 6 + channel, in both
        // heads' commands.
        EXPECT_EQ(t.r.commands(MasterNode, HeadCommand::Gains).back().u8(HeadCommand::PayloadOffset + 6 + c.chan),
                  c.byte);
        EXPECT_EQ(t.r.commands(SlaveNode, HeadCommand::Gains).back().u8(HeadCommand::PayloadOffset + 6 + c.chan),
                  c.byte)
            << "the slave's gains follow";
    }
    // The same percentage again sends nothing.
    const size_t sent = t.r.commands(MasterNode, HeadCommand::Gains).size();
    // The last case left channel 1 at 0, so this set changes nothing and queues no gains.
    p.SetChanAgcSetpoint(1, 0);
    EXPECT_FALSE(p.GainPending());
    t.r.aliveReady(MasterNode);
    EXPECT_EQ(t.r.commands(MasterNode, HeadCommand::Gains).size(), sent);

    // The unnumbered properties are the active channel's; threshold and filter gain clamp.
    p.AgcSetpoint1()->SetValue(70);
    // AgcSetpoint1 writes channel 1, while the unnumbered property still shows channel 0's 33 from
    // the loop.
    EXPECT_EQ(p.AgcSetpoint()->GetValue(), 33) << "channel 0 active";
    p.SetFrequency(true);
    EXPECT_EQ(p.AgcSetpoint()->GetValue(), 70);
    // 300 is held to 255 and -1 to 0, both on channel 1, now active.
    p.ADCThreshold()->SetValue(300);
    p.AgcFilterGain()->SetValue(-1);
    EXPECT_EQ(p.GetADCThreshold(1), 255);
    EXPECT_EQ(p.GetAgcFilterGain(1), 0);
    t.r.aliveReady(MasterNode);
    const TSonarParamsRec sent29 = t.r.lastBlock(MasterNode);
    EXPECT_EQ(sent29.AdSpan(), 255) << "channel 1 selected into byte 27";
    EXPECT_EQ(sent29.AdLow(), 0);
    // Channel 1's 70 % becomes 147 in the selected set-point byte of the block sent.
    EXPECT_EQ(sent29.SelGain(1), 147) << "and its set-point into 30";
}

TEST(ProfilerHead, RangeTimeFollowsRangeUnitAndSoundSpeed)
{
    // On the heap so the globals can be destroyed after the controller, as the test does at its
    // end.
    auto globals = std::make_unique<TConGlobals>();
    globals->SetVOS(1475);
    Rig r;
    auto p = r.make();
    ASSERT_TRUE(p->LoadFromRegistry());
    // The interval is whole milliseconds of two-way travel, times ten: 10 m / 1475 m/s = 6.78 ms,
    // rounded to 7, gives 70.
    EXPECT_EQ(p->Params().AdInterval(), 70) << "5 m";
    p->SetRangeIdx(1);
    EXPECT_EQ(p->Params().AdInterval(), 140) << "100 dm at 1475 m/s: 13.56 ms rounds to 14";
    p->SetRangeIdx(2);
    EXPECT_EQ(p->Params().AdInterval(), 270);
    globals->SetVOS(1500);
    // A new sound speed re-times the selected range at once.
    EXPECT_EQ(p->Params().AdInterval(), 270) << "200 dm at 1500: 26.67 ms rounds to 27";
    p->SetRangeIdx(1);
    // 100 dm at 1500 m/s takes 13.33 ms, rounded to 13, so 130.
    EXPECT_EQ(p->Params().AdInterval(), 130);
    p->SetUnits(1);   // feet: 30.0 ft of the list entry, 91 dm
    // The low 14 bits hold the range in tenths: 300 for 30.0 ft, and 91 dm at 1500 m/s takes 12.13
    // ms, giving 120.
    EXPECT_EQ(p->Params().RangeWord() & 0x3FFF, 300);
    EXPECT_EQ(p->Params().AdInterval(), 10 * RoundInt(91 / 1500.0 * 200));

    // Only for a profiler block.
    TSonarParamsRec b = p->Params();
    b.SetHeadType(2);
    b.SetAdInterval(999);
    p->SetParams(b);
    p->SetRangeIdx(0);
    // In a block of another head type, selecting a range leaves the interval as set.
    EXPECT_EQ(p->Params().AdInterval(), 999);
    p.reset();
    globals.reset();
}

TEST(ProfilerHead, ModesMapOntoTheControlBits)
{
    Rig r;
    auto p = r.make();
    ASSERT_TRUE(p->LoadFromRegistry());
    // All control bits are cleared first, so each case's bits come only from the three mode
    // setters.
    p->SetPrfHeadControls(TPrfCtrlSet());
    struct Case
    {
        int value;
        uint16_t syncBits, scanBits;
        bool first, maxReturn;
    };
    const uint16_t ping = Bit(p_PingSync), scan = Bit(p_ScanSync), right = Bit(p_right), alt = Bit(p_alt);
    // Mode 1 gives scan sync, right and first; mode 2 gives both sync bits, alternate and maximum
    // return; mode 0 clears them all.
    for (const Case c : {Case{1, scan, right, true, false}, Case{2, uint16_t(ping | scan), alt, false, true},
                         Case{0, 0, 0, false, false}}) {
        p->SetSyncMode(c.value);
        p->SetScanMode(c.value);
        p->SetDetectMode(c.value);
        EXPECT_EQ(p->Params().HeadControls() & (ping | scan), c.syncBits) << c.value;
        EXPECT_EQ(p->Params().HeadControls() & (right | alt), c.scanBits) << c.value;
        EXPECT_EQ(p->PrfHeadControlWord().test(p_first), c.first) << c.value;
        EXPECT_EQ(p->PrfControls2Word().test(PRF_MaxReturn), c.maxReturn) << c.value;
        EXPECT_EQ(p->GetSyncMode(), c.value);
        EXPECT_EQ(p->GetScanMode(), c.value);
        EXPECT_EQ(p->GetDetectMode(), c.value);
    }
    // Ping sync read back wins over scan sync; alt over right; max return over first.
    p->SetPrfHeadControls(TPrfCtrlSet(uint16_t(ping | alt | right | Bit(p_first))));
    p->SetPrfControls2(TPrfCtrl2Set({PRF_MaxReturn}));
    EXPECT_EQ(p->GetSyncMode(), 2);
    EXPECT_EQ(p->GetScanMode(), 2);
    EXPECT_EQ(p->GetDetectMode(), 2);

    // Values outside 0..2 change no bit.
    const uint16_t word = p->Params().HeadControls();
    const uint16_t word2 = p->Params().Word41();
    // Out-of-range values for all three setters leave both control words unchanged.
    for (int v : {3, -1, 255}) {
        p->SetSyncMode(v);
        p->SetScanMode(v);
        p->SetDetectMode(v);
    }
    EXPECT_EQ(p->Params().HeadControls(), word);
    EXPECT_EQ(p->Params().Word41(), word2);

    // Published by name, as bound controls and command clients reach them.
    EXPECT_EQ(p->GetRemoteProperty(QStringLiteral("PrfHeadControls")), QString::number(word));
    // The property is set from text; this value sets the ping-times bit of the second word.
    EXPECT_TRUE(p->SetRemoteProperty(QStringLiteral("PrfControls2"), QStringLiteral("4")));
    EXPECT_TRUE(p->PrfControls2Word().test(PRF_PingTimes));
    EXPECT_EQ(p->GetRemoteProperty(QStringLiteral("SlaveScanDir")), QString::number(p->GetSlaveScanDir()));
    EXPECT_TRUE(p->SetRemoteProperty(QStringLiteral("AgcSetpoint1"), QStringLiteral("50")));
    EXPECT_EQ(p->GetAgcSetpointPct(1), 50);
    EXPECT_EQ(p->GetRemoteProperty(QStringLiteral("MasterEnable")), QStringLiteral("1"));

    // Listeners hear each change of either word.
    ChangeCount heard(p->PrfHeadControls());
    ChangeCount heard2(p->PrfControls2());
    // Detect mode starts at 1 here, so the change to 2 touches both words, and each word's
    // listener hears it.
    ASSERT_EQ(p->GetDetectMode(), 1);
    p->SetDetectMode(2);
    EXPECT_GE(heard.n, 1);
    EXPECT_GE(heard2.n, 1);
}

TEST(ProfilerHead, ChannelSwitchBringsTheOtherLockoutAndMirrorTurnsTheSlaveDirection)
{
    Rig r;
    // Two 16-bit little-endian lockouts, 500 mm for channel 0 and 1000 mm for channel 1, as the
    // checks below read them.
    r.reg.WriteBinary(MasterKey, QStringLiteral("Lockout"), QByteArray::fromHex("f401e803").constData(), 4);
    auto p = r.make();
    ASSERT_TRUE(p->LoadFromRegistry());
    ChangeCount gainHeard(p->Gain());
    ChangeCount dirHeard(p->SlaveScanDir());
    // Setting the channel bit selects channel 1, loads its lockout into the block, and tells the
    // gain's listeners.
    p->SetPrfHeadControlBit(p_chan2, true);
    EXPECT_EQ(p->GetChannel(), 1);
    EXPECT_EQ(p->Params().Lockout(), RangeToTime100Us(1000)) << "channel 1's 1000 mm";
    EXPECT_GE(gainHeard.n, 1);
    p->SetFrequency(false);
    EXPECT_EQ(p->Params().Lockout(), RangeToTime100Us(500));

    p->ScanDir()->SetValue(0);
    EXPECT_EQ(p->GetSlaveScanDir(), 0);
    p->PrfHeadControls()->SetBit(p_Mirror, true);
    // The slave's direction is the mirror of the master's: 360 - 0 gives 360, not 0, and 360 - 30
    // gives 330.
    EXPECT_EQ(p->SlaveScanDir()->GetValue(), 360) << "not 0";
    EXPECT_GE(dirHeard.n, 1);
    p->ScanDir()->SetValue(30);
    EXPECT_EQ(p->GetSlaveScanDir(), 330);
    // Setting the slave's direction leaves the master's where it was.
    p->SlaveScanDir()->SetValue(10);
    EXPECT_EQ(p->GetScanDir(), 30) << "the slave's direction only follows";

    // Control-word changes need a profiler block.
    TSonarParamsRec b = p->Params();
    // Once the head type is no longer a profiler's, both ways of changing the control word are
    // refused.
    b.SetHeadType(2);
    p->SetParams(b);
    const uint16_t word = p->Params().HeadControls();
    p->SetPrfHeadControlBit(p_invert, true);
    p->ModifyPrfHeadControls(Bit(p_AGC), 0);
    EXPECT_EQ(p->Params().HeadControls(), word);
}

// --- enables ------------------------------------------------------------------------------------------

TEST(ProfilerHead, SyncBitsGoOutOnlyWhenBothHeadsAreEnabled)
{
    Pair t;
    TConProfiler& p = *t.p;
    const uint16_t sync = Bit(p_PingSync) | Bit(p_ScanSync);
    // Ping sync with both heads enabled: both blocks go out with both sync bits.
    p.SetSyncMode(TConProfiler::smPingSync);
    t.r.aliveReady(MasterNode);
    t.r.aliveReady(SlaveNode);
    EXPECT_EQ(t.r.lastBlock(MasterNode).HeadControls() & sync, sync);
    EXPECT_EQ(t.r.lastBlock(SlaveNode).HeadControls() & sync, sync);

    t.r.events.clear();
    p.SlaveEnable()->SetValue(false);
    // Disabling the slave raises a single enable event, for node 21.
    EXPECT_EQ(t.r.events, QStringList{QStringLiteral("HeadEnable 21")});
    t.r.aliveReady(MasterNode);
    EXPECT_EQ(t.r.lastBlock(MasterNode).HeadControls() & sync, 0) << "sent cleared";
    // With the slave off, the master's block goes out without sync bits and without p_Master.
    EXPECT_FALSE(t.r.lastBlock(MasterNode).HeadControlBit(p_Master));
    EXPECT_EQ(p.Params().HeadControls() & sync, sync) << "kept in the stored word";
    // The stored word and the mode shown keep sync, so re-enabling brings it back without a reset.
    EXPECT_EQ(p.GetSyncMode(), TConProfiler::smPingSync) << "and shown";
    p.SaveToRegistry();
    TSonarParamsRec stored;
    t.r.reg.ReadBinary(MasterKey, QStringLiteral("Params"), stored.data(), SonarParamsRegSize);
    EXPECT_EQ(stored.HeadControls() & sync, sync) << "and in \"Params\"";

    p.SetSlaveEnable(true);
    t.r.aliveReady(MasterNode);
    EXPECT_EQ(t.r.lastBlock(MasterNode).HeadControls() & sync, sync);
    EXPECT_TRUE(t.r.lastBlock(MasterNode).HeadControlBit(p_Master));
}

TEST(ProfilerHead, ADisabledHeadIsNeitherAskedNorSentNorTimedOut)
{
    Pair t;
    TConProfiler& p = *t.p;
    p.SetMasterEnable(false);
    t.r.link.Clear();
    t.r.events.clear();
    // The gain change is queued while the master is disabled.
    p.Gain()->SetValue(30);   // queued for the master head
    for (int i = 0; i < 3; ++i) {
        // willSend 0 would make an enabled head's alive ask for data.
        t.r.aliveReady(MasterNode, 0);
        t.r.aliveReady(SlaveNode, 0);
    }
    EXPECT_EQ(t.r.sentTo(MasterNode, mtHeadCommand), 0) << "its alives send nothing";
    EXPECT_EQ(t.r.sentTo(MasterNode, mtSendData), 0) << "nor ask for data";
    EXPECT_GT(t.r.sentTo(SlaveNode, mtSendData), 0) << "the slave runs on";
    EXPECT_GT(t.r.sentTo(SlaveNode, mtHeadCommand), 0);
    EXPECT_FALSE(t.r.events.contains(QStringLiteral("Alive 20")));
    // No alives arrive during these ticks, so only an enabled silent head can time out.
    for (int i = 0; i < 30; ++i)
        t.r.timers.Tick();
    EXPECT_FALSE(t.r.events.contains(QStringLiteral("Timeout 20")));
    EXPECT_TRUE(t.r.events.contains(QStringLiteral("Timeout 21"))) << "the silent enabled slave is lost";

    // Enabled again: what waited goes out at its next alive.
    p.SetMasterEnable(true);
    t.r.aliveReady(MasterNode, 0);
    EXPECT_GT(t.r.sentTo(MasterNode, mtHeadCommand), 0);
    // The gain queued while disabled goes out at the first alive: 30 x 210 / 100 = 63.
    EXPECT_EQ(t.r.lastBlock(MasterNode).ChanGain(0), 30 * 210 / 100);
    // That one alive also brings one data request.
    EXPECT_EQ(t.r.sentTo(MasterNode, mtSendData), 1);

    // The slave disabled the same way.
    p.SetSlaveEnable(false);
    // The log is cleared so the count below covers this alive alone.
    t.r.link.Clear();
    t.r.aliveReady(SlaveNode, 0);
    EXPECT_EQ(t.r.sentTo(SlaveNode, mtSendData), 0);
}

// --- peers and lines ----------------------------------------------------------------------------------

TEST(ProfilerHead, PeerGainsChangeWhatThisConsoleSendsAfterwards)
{
    Pair t;
    // A peer console on the same key; the first controller stays master of the node.
    auto peer = t.r.make(QStringLiteral("peer"));
    peer->SetActive(true);
    ASSERT_EQ(t.r.ex.GetMaster(MasterNode), t.p.get());
    ChangeCount heard(peer->AgcSetpoint());

    TSonarParamsRec g = t.p->Params();
    g.SetChanAdSpan(1, 40);      // threshold
    g.SetChanAdLow(0, 3);        // filter gain
    g.SetChanGain(0, 147);       // 70 %
    g.SetChanByte57(0, 105);     // 50 %
    g.SetChanSlope(1, 250);
    g.SetChanWord(0, 0x1234);
    // Gains to the master node pass over the exchange, where the peer takes them up: 147 is 70 %
    // and 105 is 50 %.
    t.r.ex.Send(t.p.get(), MasterNode, false, MakeGainsCommand(g, MasterNode));
    EXPECT_EQ(peer->GetADCThreshold(1), 40);
    EXPECT_EQ(peer->GetAgcFilterGain(0), 3);
    EXPECT_EQ(peer->GetGain(0), 70);
    EXPECT_EQ(peer->Params().ChanByte57(0), 105);
    EXPECT_EQ(peer->GetAgcSetpointPct(0), 50) << "recomputed as the gain is";
    EXPECT_EQ(peer->Params().ChanSlope(1), 250);
    EXPECT_EQ(peer->Params().ChanWord(0), 0x1234);
    EXPECT_GE(heard.n, 1);
    // The peer sends nothing itself, so the one command seen is the gains sent above.
    EXPECT_EQ(t.r.sentTo(MasterNode, mtHeadCommand), 1) << "a peer sends nothing";

    // The same gains again change nothing; the peer, once master, sends what it took.
    heard.n = 0;
    // Identical gains a second time notify no listener.
    t.r.ex.Send(t.p.get(), MasterNode, false, MakeGainsCommand(g, MasterNode));
    EXPECT_EQ(heard.n, 0);
    // Deactivating the first controller makes the peer master, and on the head's restart it sends
    // the values it took.
    t.p->SetActive(false);
    ASSERT_EQ(t.r.ex.GetMaster(MasterNode), peer.get());
    t.r.startHead(MasterNode);
    EXPECT_EQ(t.r.lastBlock(MasterNode).ChanByte57(0), 105);
    EXPECT_EQ(t.r.lastBlock(MasterNode).SelGain(1), 105) << "the selected channel's set-point byte";
}

TEST(ProfilerHead, PeerBlockTellsTheSecondControlWordsListeners)
{
    Pair t;
    auto peer = t.r.make(QStringLiteral("peer"));
    peer->SetActive(true);
    ChangeCount heard(peer->PrfControls2());
    // The bit goes out with the master's next block, which the peer takes up and reports once.
    t.p->SetPrfControls2Bit(PRF_WaitMotorStop, true);
    t.r.aliveReady(MasterNode);
    EXPECT_TRUE(peer->PrfControls2Word().test(PRF_WaitMotorStop));
    EXPECT_EQ(heard.n, 1);
}

TEST(ProfilerHead, LinesOfBothHeadsAreLoggedAndRaisedOnceThroughTheMaster)
{
    Pair t;
    t.r.events.clear();
    t.r.logger.Clear();
    t.r.deliver(profileLine(MasterNode));
    t.r.deliver(profileLine(SlaveNode, {7, 8}));
    // Each line raises Data and then PrfData; both heads' PrfData come from the master controller
    // "prf", with the sender's node.
    EXPECT_EQ(t.r.events, (QStringList{QStringLiteral("Data 20"), QStringLiteral("PrfData prf 20"),
                                       QStringLiteral("Data 21"), QStringLiteral("PrfData prf 21")}));
    ASSERT_EQ(t.r.logger.Count(mtHeadData), 2);
    EXPECT_EQ(t.r.logger.logged[0].Tx(), MasterNode);
    EXPECT_EQ(t.r.logger.logged[1].Tx(), SlaveNode);
    // The slave's line arrives as sent: two samples, the second of them 8.
    EXPECT_EQ(t.r.prfLines[1].view().u16(HeadData::ProfileCount), 2);
    EXPECT_EQ(t.r.prfLines[1].view().u16(HeadData::ProfileSamples + 2), 8);

    // Lines the profile processor refuses: neither logged nor raised, from either head.
    t.r.events.clear();
    t.r.logger.Clear();
    for (TNodes nd : {MasterNode, SlaveNode}) {
        // Four refused kinds from each head: over 800 samples, a cleared profile mark, an N one
        // short, and a record cut short.
        t.r.deliver(profileLine(nd, std::vector<uint16_t>(801, 1)));   // S over 800
        TConMsg noStep = profileLine(nd);
        noStep.setU8(HeadData::ProfileMark, 0);
        t.r.deliver(noStep);
        TConMsg shortN = profileLine(nd);
        shortN.setU16(HeadData::N, uint16_t(shortN.u16(HeadData::N) - 1));
        t.r.deliver(shortN);
        t.r.deliver(profileLine(nd, {1, 2}, TestSupport::subRecord(1, 9)));   // a record cut short
    }
    EXPECT_TRUE(t.r.events.isEmpty()) << t.r.events.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(t.r.logger.Count(mtHeadData), 0);

    // The next good line is handled as ever.
    t.r.deliver(profileLine(SlaveNode));
    EXPECT_EQ(t.r.logger.Count(mtHeadData), 1);
    EXPECT_EQ(t.r.events, QStringList({QStringLiteral("Data 21"), QStringLiteral("PrfData prf 21")}));
}

// A motor error in either head's line re-sends both heads' parameters.
TEST(ProfilerHead, MotorErrorInASlaveLineResendsBothBlocks)
{
    Pair t;
    QStringList motor;
    t.p->OnMotorErr = [&](TConHead* s, TNodes nd) { motor << QStringLiteral("%1 %2").arg(s->objectName()).arg(nd); };
    const size_t master = t.r.commands(MasterNode, HeadCommand::Params).size();
    const size_t slave = t.r.commands(SlaveNode, HeadCommand::Params).size();
    TConMsg line = profileLine(SlaveNode);
    // The flags byte is set to the motor-error value for this line from the slave head.
    line.setU8(HeadData::Flags, 0x22);
    t.r.deliver(line);
    // Reported once, under the master controller's name, with the slave's node.
    EXPECT_EQ(motor, QStringList{QStringLiteral("prf 21")});
    t.r.aliveReady(MasterNode);
    t.r.aliveReady(SlaveNode);
    // Each head gets exactly one more parameter block at its next alive.
    EXPECT_EQ(t.r.commands(MasterNode, HeadCommand::Params).size(), master + 1);
    EXPECT_EQ(t.r.commands(SlaveNode, HeadCommand::Params).size(), slave + 1);
}

TEST(ProfilerHead, SyncErrorsComeFromTheHeadThatSawThem)
{
    Pair t;
    t.r.events.clear();
    // The same status record, sent three times with a different byte at index 9; each error is
    // reported with the class of the head whose line carried it.
    TestSupport::Bytes status = TestSupport::subRecord(1, 10);
    status[9] = 0x01;
    t.r.deliver(profileLine(MasterNode, {1, 2}, status));
    status[9] = 0x03;
    t.r.deliver(profileLine(SlaveNode, {1, 2}, status));
    status[9] = 0x00;
    t.r.deliver(profileLine(SlaveNode, {1, 2}, status));
    const QStringList errors = t.r.events.filter(QStringLiteral("Sync"));
    EXPECT_EQ(errors, (QStringList{QStringLiteral("PingSyncErr TConProfiler 20"),
                                   QStringLiteral("PingSyncErr TConSlaveProfiler 21"),
                                   QStringLiteral("SyncErr TConSlaveProfiler 21")}));
}

// A replayed slave line is the slave's: the master's block and its displays stay.
TEST(ProfilerHead, ReplayedLinesSetTheBlockOfTheirOwnHeadOnly)
{
    Pair t;
    TConProfiler& p = *t.p;
    // A mirrored master, so the slave's block differs from the master's.
    TSonarParamsRec b = p.Params();
    b.SetLeftLimit(0);
    b.SetRightLimit(6399);
    b.SetHeadControlBit(p_Mirror, true);
    p.SetParams(b);
    const TSonarParamsRec held = p.Params();
    ChangeCount heard(p.PrfHeadControls());

    // Replaying makes the controller take blocks from the lines' headers.
    t.r.logger.replaying = true;
    // The slave's header as its head echoes it: mirrored limits, other p_right, no p_Master.
    TConMsg slaveLine = profileLine(SlaveNode);
    slaveLine.setU16(HeadData::Control, t.p->Slave()->Params().HeadControls());
    slaveLine.setU16(33, 1);
    slaveLine.setU16(35, 6400);
    slaveLine.setU16(HeadData::Range, 200);
    t.r.deliver(slaveLine);
    // Replaying the slave's line leaves the master's block alone and tells no listener.
    EXPECT_EQ(p.Params(), held);
    EXPECT_EQ(heard.n, 0);
    EXPECT_EQ(t.r.logger.Count(mtHeadData), 1) << "logged and shown all the same";
    EXPECT_EQ(t.r.prfLines.size(), 1u);

    // The master's own line is the master's block.
    TConMsg masterLine = profileLine(MasterNode);
    masterLine.setU16(HeadData::Control, held.HeadControls());
    masterLine.setU16(HeadData::Range, 100);
    masterLine.setU16(33, 0);
    masterLine.setU16(35, 6399);
    masterLine.setU8(37, 32);
    t.r.deliver(masterLine);
    // The master's own line does set its block: the range comes from it while the control word
    // stays.
    EXPECT_EQ(p.Params().RangeWord(), 100);
    EXPECT_EQ(p.Params().HeadControls(), held.HeadControls());
    // Replay is switched off again before the rig goes.
    t.r.logger.replaying = false;
}

TEST(ProfilerHead, RollCorrectionSwitchesBothProcessorsAndAsksForPingTimesAsMaster)
{
    Pair t;
    auto peer = t.r.make(QStringLiteral("peer"));
    peer->SetActive(true);
    peer->SetRollCorrect(true);
    EXPECT_TRUE(peer->Processor().AddRoll);
    EXPECT_TRUE(peer->Slave()->Processor().AddRoll);
    // A peer switches its processors but does not ask for ping times, as it does not send.
    EXPECT_FALSE(peer->PrfControls2Word().test(PRF_PingTimes)) << "not the master";

    t.p->SetRollCorrect(true);
    EXPECT_TRUE(t.p->PrfControls2Word().test(PRF_PingTimes));
    t.r.aliveReady(MasterNode);
    t.r.aliveReady(SlaveNode);
    // As master, the ping-times bit goes out to both heads.
    EXPECT_TRUE(TPrfCtrl2Set(t.r.lastBlock(MasterNode).Word41()).test(PRF_PingTimes));
    EXPECT_TRUE(TPrfCtrl2Set(t.r.lastBlock(SlaveNode).Word41()).test(PRF_PingTimes));
    t.p->SetRollCorrect(false);
    // Switching off clears the bit and the master's roll correction.
    EXPECT_FALSE(t.p->PrfControls2Word().test(PRF_PingTimes));
    EXPECT_FALSE(t.p->Processor().AddRoll);
}

// The log keeps each head's line as it came: the ping times the head sent, not the rolls the
// processor wrote over them for the picture.
TEST(ProfilerHead, RollCorrectedLinesAreLoggedAsTheHeadSentThem)
{
    TConGlobals globals;
    TAttData att;
    att.MsOfDay = 1000;
    att.Roll1000 = 5000;
    globals.SetAttitude(att);
    Pair t;
    t.p->SetRollCorrect(true);
    TestSupport::Bytes records = TestSupport::subRecord(1, 10, 0);
    // The ping's time base matches the attitude's time of day, so the processor finds a roll for
    // it.
    LE::put32(records.data() + 1, 1000);   // the ping's time base
    TestSupport::append(records, TestSupport::subRecord(7, 5, 0));
    // Samples start, plus two 2-byte samples, plus the first 10-byte record.
    const int at = HeadData::ProfileSamples + 2 * 2 + 10;   // the type-7 record
    for (TNodes nd : {MasterNode, SlaveNode}) {
        t.r.logger.Clear();
        t.r.prfLines.clear();
        t.r.deliver(profileLine(nd, {1, 2}, records));
        ASSERT_EQ(t.r.logger.Count(mtHeadData), 1) << int(nd);
        ASSERT_EQ(t.r.prfLines.size(), 1u) << int(nd);
        EXPECT_EQ(t.r.logger.logged[0].view().u8(at), 7) << int(nd);
        // The picture's copy has the type changed to 13 and carries 5000 thousandths as 500
        // hundredths of a degree.
        EXPECT_EQ(t.r.prfLines[0].view().u8(at), 13) << int(nd) << ": the picture gets the rolls";
        EXPECT_EQ(t.r.prfLines[0].view().u16(at + 1), 500) << "5 degrees in hundredths";
    }
}

TEST(ProfilerHead, KnobThreeTurnsTheDirectionTheOtherWay)
{
    Pair t;
    t.p->ScanDir()->SetValue(100);
    // Knob 3 by 10 moves the direction from 100 to 90.
    t.p->KnobChange(3, 10);
    EXPECT_EQ(t.p->GetScanDir(), 90);
    // Knob 0 adds 5 to the default 48 % gain.
    t.p->KnobChange(0, 5);
    EXPECT_EQ(t.p->GetGain(0), 48 + 5);
}

TEST(ProfilerHead, SlaveTakesTheMastersHandlersAndActivationIsReported)
{
    Rig r;
    auto p = r.make();
    QStringList params;
    // OnParams is set before activation; the slave is expected to take it over together with the
    // recorded handlers.
    p->OnParams = [&](TConHead* s, TNodes nd) { params << QStringLiteral("%1 %2").arg(s->metaObject()->className()).arg(nd); };
    r.record(*p);
    p->SetActive(true);
    // Activation reports an enable event for each head, master first.
    EXPECT_EQ(r.events.filter(QStringLiteral("HeadEnable")),
              (QStringList{QStringLiteral("HeadEnable 20"), QStringLiteral("HeadEnable 21")}));
    EXPECT_EQ(p->Slave()->Connection(), &r.ex);
    EXPECT_EQ(p->Slave()->TimerList, &r.timers);
    r.events.clear();
    r.startHead(SlaveNode);
    EXPECT_TRUE(r.events.contains(QStringLiteral("Alive 21")));
    EXPECT_TRUE(params.contains(QStringLiteral("TConSlaveProfiler 21")));
    r.events.clear();
    p->SetActive(false);
    EXPECT_FALSE(p->Slave()->Active());
    // Deactivation stops the slave and again reports both nodes.
    EXPECT_EQ(r.events.filter(QStringLiteral("HeadEnable")), (QStringList{QStringLiteral("HeadEnable 20"), QStringLiteral("HeadEnable 21")}));
}

// --- application settings ---------------------------------------------------------------------------

TEST(ProfilerHead, ApplicationSettingsNameThePopupsThroughRegName)
{
    Rig r;
    // With object name "Prim" the names read and written below begin with "PrimProfiler".
    auto p = r.make(QStringLiteral("Prim"));
    p->Tag = 1;
    r.reg.WritePoint(AppKey, QStringLiteral("PrimProfilerAgcFormPosn"), QPoint(30, 40));
    r.reg.WriteBool(AppKey, QStringLiteral("PrimProfilerRollCorFormEnable"), false);
    p->LoadAppSettings(&r.reg, AppKey);
    // Loading sets slot positions and enables without opening anything; Setup's enable keeps its
    // default true.
    EXPECT_EQ(p->PopupSlot(TConProfiler::ppAgc).Posn, QPoint(30, 40));
    EXPECT_FALSE(p->PopupSlot(TConProfiler::ppRollCor).Enable);
    EXPECT_TRUE(p->PopupSlot(TConProfiler::ppSetup).Enable);
    EXPECT_EQ(p->Slave()->Key, SlaveKey);
    p->SetSetupFormPosn(QPoint(5, 6));
    p->SaveAppSettings(&r.reg, AppKey);
    EXPECT_EQ(r.reg.ReadPoint(AppKey, QStringLiteral("PrimProfilerSetupFormPosn"), QPoint()), QPoint(5, 6));
    // The Setup popup was never opened, so it is saved as not visible.
    EXPECT_FALSE(r.reg.ReadBool(AppKey, QStringLiteral("PrimProfilerSetupFormVisible"), true));
    EXPECT_TRUE(r.reg.ValueExists(AppKey, QStringLiteral("PrimProfilerConfigFormEnable")));

    // Without the controller's own key nothing is read or written.
    auto keyless = r.make(QStringLiteral("none"));
    // With no key of its own, the save writes nothing.
    keyless->Key.clear();
    keyless->SaveAppSettings(&r.reg, AppKey);
    EXPECT_FALSE(r.reg.ValueExists(AppKey, QStringLiteral("ProfilerSetupFormPosn")));
}

} // namespace ProfilerHeadTest
