// The Doppler log's controller: its settings and the golden parameter message, the head's
// configuration taken only from a Doppler log, parameters to the head and the peers, every data
// record handed on (a short one logged and skipped, the stream kept going), and the simulated
// log on the exchange solved back to its motion through the processor.

#include "doppler_fixture.h"

#include "instruments/doppler/doppler_processor.h"
#include "sim/sim_head_node.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DopplerNodeTest {

using namespace DopplerFixture;

const QString dopplerDefaultHex = QStringLiteral(
    "08 40 42 0F 00 40 42 0F 00 90 01 00 00 00 00 00 00 10 27 78 00 01 00 00 78 14 64 00 00 00 40 42 0F 00 "
    "40 42 0F 00 E8 03 00 00 05 FF 00 6C EE 94 11 BC 34 44 CB 6C EE 6C EE 6C EE 6C EE E8 03 0A 00 32 00 90 "
    "01 0A 00 14 00 32 00 0A 0F 60 E3 16 00 00 E1 F5 05");

TEST(DopplerNode, GoldenParamsMessageAndDefaultsFromAnEmptyKey)
{
    Rig rig;
    auto d = rig.make(HeadKey);
    d->SetActive(true);
    EXPECT_TRUE(d->Active());
    EXPECT_EQ(d->Params(), TDopplerParams::Default());
    EXPECT_EQ(d->Node(), 70);
    EXPECT_EQ(d->Priority, 128);
    EXPECT_EQ(int(d->ConClass), int(atDoppler));
    EXPECT_EQ(d->RemoteConnectType, 1);
    // Length 100, no time, console to node 70, type 28, single part, node 70; the record.
    EXPECT_EQ(hexOf(d->ParamsMsg()), QStringLiteral("64 00 00 00 00 00 00 00 00 00 FF 46 1C 80 46 ") + dopplerDefaultHex);
    // Activation reboots the head and tells the owner of the record.
    const auto reboots = rig.sent(mtReBoot);
    ASSERT_FALSE(reboots.empty());
    for (const TConMsg& m : reboots)
        EXPECT_EQ(m.Rx(), 70);
    EXPECT_TRUE(rig.events.contains(QStringLiteral("dop Params 70")));
}

TEST(DopplerNode, StoredSettingsShortRecordZeroFilledAndSavedBack)
{
    Rig rig;
    const TDopplerParams whole = TDopplerParams::Default();
    const std::vector<uint8_t> shortRec(whole.Bytes.begin(), whole.Bytes.begin() + 20);
    rig.reg.WriteBinary(HeadKey, QStringLiteral("Params"), shortRec.data(), int(shortRec.size()));
    rig.reg.WriteInteger(HeadKey, QStringLiteral("Node"), 71);
    rig.reg.WriteInteger(HeadKey, QStringLiteral("Priority"), 90);
    auto d = rig.make(HeadKey);
    d->SetActive(true);
    EXPECT_EQ(d->Node(), 71);
    EXPECT_EQ(d->Priority, 90);
    EXPECT_EQ(d->Params(), TDopplerParams::fromBytes(shortRec.data(), int(shortRec.size())));
    EXPECT_EQ(d->Params().ClockFrequency(), 0u);   // a missing value reads as zeros
    EXPECT_EQ(d->ParamsMsg().Length(), 100);

    TDopplerParams changed = headRecord();
    d->SetParams(changed);
    d->SaveSettings();
    std::array<uint8_t, TDopplerParams::Size> stored{};
    EXPECT_EQ(rig.reg.ReadBinary(HeadKey, QStringLiteral("Params"), stored.data(), int(stored.size())), 85);
    EXPECT_EQ(stored, changed.Bytes);
}

// Not ready without a usable key, so (as every node object here) not registered either.
TEST(DopplerNode, WithoutAKeyItIsNotReadyAndSendsNoParams)
{
    for (const QString& key : {QString(), QStringLiteral("Heads\\")}) {
        SCOPED_TRACE(key.toStdString());
        Rig rig;
        auto d = rig.make(key);
        d->SetActive(true);
        EXPECT_FALSE(d->Active());
        EXPECT_FALSE(d->IsRegistered());
        rig.startHead(15, cfgWith(8, headRecord()));
        EXPECT_TRUE(rig.sent(mtDopplerParams).empty());
        d->SaveSettings();
        EXPECT_FALSE(rig.reg.ValueExists(key, QStringLiteral("Params")));
    }
    // Told not to load: ready at once, nothing read.
    Rig rig;
    rig.writeHead(HeadKey, 5);
    auto d = rig.make(HeadKey);
    d->StopLoadSettings = true;
    d->SetActive(true);
    EXPECT_TRUE(d->Active());
    EXPECT_EQ(d->Priority, 128);
}

TEST(DopplerNode, ParamsGoToTheHeadAndPeersWhenItAsks)
{
    Rig rig;
    rig.writeHead(HeadKey, 100);
    auto d = rig.make(HeadKey);
    d->SetActive(true);
    TRecordingNode obs{"obs", HeadNode, 1};   // a peer's place
    obs.SetConnection(&rig.ex);
    obs.SetActive(true);
    rig.link.Clear();
    rig.events.clear();
    rig.startHead(15, cfgWith(8, headRecord()));
    EXPECT_EQ(d->Params(), headRecord());
    const auto sent = rig.sent(mtDopplerParams);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().Length(), 100);
    EXPECT_EQ(sent.back().Rx(), 70);
    const TDopplerParams rec = headRecord();
    EXPECT_TRUE(std::equal(rec.Bytes.begin(), rec.Bytes.end(), sent.back().data() + 15));
    EXPECT_TRUE(rig.events.contains(QStringLiteral("dop BBUser 70")));
    EXPECT_TRUE(rig.events.contains(QStringLiteral("dop Params 70")));
    bool peerHeard = false;
    for (const TConMsg& m : obs.Messages())
        peerHeard |= m.MsgType() == mtDopplerParams && hexOf(m.view()) == hexOf(sent.back().view());
    EXPECT_TRUE(peerHeard);

    // A peer joining the list later gets the record too.
    obs.Clear();
    TRecordingNode late{"late", HeadNode, 1};
    late.SetConnection(&rig.ex);
    late.SetActive(true);
    size_t params = 0;
    for (const TConMsg& m : late.Messages())
        params += m.MsgType() == mtDopplerParams;
    EXPECT_GE(params, 1u);
    late.SetActive(false);
    obs.SetActive(false);
}

TEST(DopplerNode, ConfigurationTakenOnlyFromADopplerLog)
{
    struct Case
    {
        const char* Name;
        int ImageType;
        uint8_t Subtype;
        bool Taken;
    };
    const Case cases[] = {
        {"subtype 7", 15, 7, true},   {"subtype 8", 15, 8, true},       {"another generic device", 15, 23, false},
        {"no subtype", 15, 0, false}, {"a bathy board", 4, 8, false},    {"a sonar", 1, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Rig rig;
        rig.writeHead(HeadKey, 100);
        auto d = rig.make(HeadKey);
        d->SetActive(true);
        rig.events.clear();
        rig.startHead(c.ImageType, cfgWith(c.Subtype, headRecord()));
        TDopplerParams want = c.Taken ? headRecord() : TDopplerParams::Default();
        if (c.Taken)
            want.Bytes[0] = c.Subtype;
        EXPECT_EQ(d->Params(), want);
        EXPECT_EQ(rig.events.contains(QStringLiteral("dop BBUser 70")), c.Taken);
        EXPECT_EQ(d->HasUserCfg, c.Taken);
    }
}

TEST(DopplerNode, EveryRecordIsHandedOnLoggedAndTheNextRequested)
{
    Rig rig;
    rig.writeHead(HeadKey, 100);
    auto d = rig.make(HeadKey);
    d->SetActive(true);
    rig.startHead(15, cfgWith(8, TDopplerParams::Default()));
    rig.link.Clear();
    rig.events.clear();
    rig.logger.logged.clear();

    const TDopplerData rec = countsRecord(39960);
    rig.deliver(dataMsg(rec));
    EXPECT_EQ(rig.events, (QStringList{"dop DopData 3723004", "dop Data 151"}));
    EXPECT_EQ(d->LastData(), rec);
    EXPECT_EQ(rig.loggedOf(mtDopplerData), 1u);
    EXPECT_EQ(rig.sent(mtSendData).size(), 1u);

    // Short: logged as it came, nothing handed on, the next still requested.
    rig.events.clear();
    rig.deliver(dataMsg(countsRecord(40000), DopplerMsg::DataMsgSize - 1));
    EXPECT_TRUE(rig.events.isEmpty());
    EXPECT_EQ(d->LastData(), rec);
    EXPECT_EQ(rig.loggedOf(mtDopplerData), 2u);
    EXPECT_EQ(rig.logger.logged.back().Length(), DopplerMsg::DataMsgSize - 1);
    EXPECT_EQ(rig.sent(mtSendData).size(), 2u);
    rig.deliver(dataMsg(countsRecord(40000), 15));   // the header alone
    EXPECT_TRUE(rig.events.isEmpty());
    EXPECT_EQ(rig.sent(mtSendData).size(), 3u);

    // Without AutoGetData the record still goes on, but nothing more is asked for.
    d->AutoGetData = false;
    rig.deliver(dataMsg(rec));
    EXPECT_EQ(rig.events.size(), 2);
    EXPECT_EQ(rig.sent(mtSendData).size(), 3u);

    // A parameter record on the list (a peer's) is not taken.
    TConMsg foreign = HeadFixture::fromHead(mtDopplerParams, std::vector<uint8_t>(85, 0x11), SeqSingle, HeadNode);
    rig.deliver(foreign);
    EXPECT_EQ(d->Params(), TDopplerParams::Default());
}

// The simulated log behind the exchange at (1, 0.5, 0.2) m/s, 10 m up: the controller's records
// through the processor (filter off) solve back within 0.02 m/s on every axis (whole ticks),
// and 10 s of records dead-reckon to (10, 5, 2). A cut record on the way does not stop the
// stream.
TEST(DopplerNode, SimulatedLogSolvesBackToItsMotion)
{
    Rig rig;
    rig.writeHead(HeadKey, 100);
    rig.link.SetActive(false);   // the simulated log is the link
    TSimHeadNode sim(HeadNode);
    sim.Synchronous = true;
    sim.Head().SetDoppler(true);
    sim.Head().SetDopplerMotion({1.0, 0.5, 0.2, 10, 0, 200});
    sim.Head().SetLinesPerTick(1);
    sim.SetConnection(&rig.ex);
    sim.SetActive(true);

    auto d = rig.make(HeadKey);
    TDopplerProcessor proc;
    d->OnParams = [&](TConHead*, TNodes) { proc.UpdateParams(d->Params()); };
    d->OnBBUser = [&](TConHead*, TNodes, const TUserCfg&) { proc.UpdateParams(d->Params()); };
    const Eigen::Vector3d want(1.0, 0.5, 0.2);
    uint32_t lastTime = 0;
    int records = 0;
    double worst = 0;
    d->OnDopData = [&](TConDoppler*, const TDopplerData& r) {
        proc.SetData(r);
        proc.ProcessBeams();
        proc.TakeBeamVelocities();
        Eigen::Vector3d v;
        EXPECT_TRUE(proc.SolveVelocity(true, proc.SolveInput(), v, proc.BeamSummary().Quality2s()));
        proc.Velocity = v;
        const int32_t dt = int32_t(r.Time1() - lastTime);
        lastTime = r.Time1();
        if (std::abs(dt) <= 1000)
            proc.Position += v * (dt / 1000.0);
        proc.CalcAltitude();
        worst = std::max(worst, (v - want).cwiseAbs().maxCoeff());
        ++records;
    };
    d->SetActive(true);
    int ticks = 0;
    bool cut = false;
    while (lastTime < 10000 && ticks < 200) {
        if (records == 20 && !cut) {
            sim.Head().TruncateNext(100, mtDopplerData);
            cut = true;
        }
        sim.tick();
        ++ticks;
    }
    ASSERT_EQ(lastTime, 10000u);
    // 50 records in 10 s, one of them cut: its step is integrated with the next.
    EXPECT_EQ(sim.Head().DopplerSamples(), 50);
    EXPECT_EQ(records, 49);
    EXPECT_EQ(proc.Params(), d->Params());
    EXPECT_LT(worst, 0.02);
    EXPECT_NEAR(proc.Position.x(), 10.0, 0.15);
    EXPECT_NEAR(proc.Position.y(), 5.0, 0.15);
    EXPECT_NEAR(proc.Position.z(), 2.0, 0.15);
    EXPECT_NEAR(proc.MeanAltitude, 10.0, 0.01);
    d->SetActive(false);
    sim.SetActive(false);
}

} // namespace DopplerNodeTest
