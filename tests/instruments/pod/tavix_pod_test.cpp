/*
 * Checks the Tavix pod controller (TConTavix) against two simulated pods and a peer, using the Rig
 * fixture. The tests cover four areas: how the seven parameter bytes are loaded from the registry
 * and sent out, how the pod's data records are decoded and smoothed, how polling keeps one request
 * outstanding, and how settings and popup positions are saved. Most tests store parameters first,
 * then call bringUp to activate the controllers, then startPods to hand the parameters over and
 * begin polling. The Running fixture does all three steps and waits for one poll of pod 1.
 * Expected bytes are compared as upper-case hex strings.
 */
#include "tavix_fixture.h"

#include "sim/sim_tavix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace TavixPodTest {

using namespace TavixFixture;
using Bytes7 = std::array<uint8_t, 7>;

// Formats the bytes as two-digit upper-case hex joined by single spaces, so {1,0,0,0,0,0,2}
// becomes "01 00 00 00 00 00 02", the same form hexOf gives for message bytes.
QString hex7(const Bytes7& b)
{
    QStringList out;
    for (uint8_t v : b)
        out << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

// Writes the value "Params" under the key with whatever length it is given, so tests can store
// missing, short or long sets. A controller reads it only if this runs before bringUp or make.
void storeParams(TRegistryCtrl& reg, const QString& key, const std::vector<uint8_t>& b)
{
    reg.WriteBinary(key, QStringLiteral("Params"), b.data(), int(b.size()));
}

// Both pods brought up on stored parameters; pod 1 polled once.
struct Running : Rig
{
    // By default only camera 1 is on. Because the checks are EXPECT rather than ASSERT, a failed
    // start or poll is reported and the test still runs on.
    explicit Running(const std::vector<uint8_t>& params1 = {1, 0, 0, 0, 0, 0, 0})
    {
        storeParams(reg, Pod1Key, params1);
        bringUp();
        EXPECT_TRUE(startPods());
        EXPECT_TRUE(pollPod1(1));
    }
};

TEST(TavixPod, ActivationShowsTheStoredParamsThenHandsThemToThePod)
{
    Rig rig;
    // The last byte, CP reference, is 2, so the pod-side check below can tell these bytes from the
    // all-zero default.
    storeParams(rig.reg, Pod1Key, {1, 0, 0, 0, 0, 0, 2});
    rig.bringUp();
    // The owner hears the loaded set before anything can go out.
    ASSERT_FALSE(rig.events.isEmpty());
    EXPECT_EQ(rig.events.front(), QStringLiteral("TavixClient1 Params 50"));
    // Loading alone sends nothing; the parameters reach the pod only when startPods runs.
    EXPECT_EQ(rig.sim1.Head().ReceivedCount(mtTavixParams), 0);
    EXPECT_EQ(rig.pod1->Node(), Pod1Node);
    EXPECT_EQ(int(rig.pod1->ConClass), int(atTavix));
    EXPECT_EQ(rig.pod1->RemoteConnectType, 1);

    ASSERT_TRUE(rig.startPods());
    EXPECT_EQ(hex7(rig.sim1.Head().TavixParams()), QStringLiteral("01 00 00 00 00 00 02"));
    // Pod 2 has no stored value, so it receives seven zero bytes.
    EXPECT_EQ(hex7(rig.sim2.Head().TavixParams()), QStringLiteral("00 00 00 00 00 00 00"));
    ASSERT_TRUE(rig.pollPod1(3));
    // Pod 2 still produces data with all-zero parameters.
    ASSERT_TRUE(rig.tickUntil([&] { return rig.dataCount(QStringLiteral("TavixClient2")) > 0; }));
}

// The whole message as the controller keeps it: console to pod 50, type 34, single part.
TEST(TavixPod, ParamsMessageIsBuiltForThePodsNode)
{
    Rig rig;
    storeParams(rig.reg, Pod1Key, {1, 1, 1, 2, 1, 2, 1});
    rig.bringUp();
    // The leading 0x16 is the total length, 22 bytes: a 15-byte header followed by the seven
    // parameter bytes.
    EXPECT_EQ(hexOf(rig.pod1->ParamsMsg()),
              QStringLiteral("16 00 00 00 00 00 00 00 00 00 FF 32 22 80 32 01 01 01 02 01 02 01"));
}

// Each case applies one setter to the pod and gives the seven bytes expected afterwards.
struct SetterCase
{
    const char* name;
    std::function<void(TConTavix&)> change;
    const char* after;   // the seven bytes
};

TEST(TavixPod, EachSetterSendsTheWholeSetToPodAndPeer)
{
    Running rig;
    // All cases run in order on one rig, so each expected string builds on the previous one. From
    // the cases, the bytes are: camera 1, camera 2, line select, pan, tilt, focus, CP reference.
    // For example, tilt up puts 02 in byte 4 and pan left puts 01 in byte 3.
    const std::vector<SetterCase> cases = {
        {"camera 2 on: both on, line kept", [](TConTavix& p) { p.SetCamEnable(1, true); }, "01 01 00 00 00 00 00"},
        {"line 1 chosen", [](TConTavix& p) { p.SetLineSelect(1); }, "01 01 01 00 00 00 00"},
        {"tilt up", [](TConTavix& p) { p.SetTilt(tmUp); }, "01 01 01 00 02 00 00"},
        {"tilt stop", [](TConTavix& p) { p.SetTilt(tmStop); }, "01 01 01 00 00 00 00"},
        {"pan left", [](TConTavix& p) { p.SetPan(tmLeft); }, "01 01 01 01 00 00 00"},
        {"focus out", [](TConTavix& p) { p.SetFocus(tmOut); }, "01 01 01 01 00 02 00"},
        {"CP from the probe", [](TConTavix& p) { p.SetCpRef(1); }, "01 01 01 01 00 02 01"},
        {"the same value again still sends", [](TConTavix& p) { p.SetCpRef(1); }, "01 01 01 01 00 02 01"},
        {"camera 1 off: line follows camera 2", [](TConTavix& p) { p.SetCamEnable(0, false); }, "00 01 01 01 00 02 01"},
        {"camera 2 off: line 0", [](TConTavix& p) { p.SetCamEnable(1, false); }, "00 00 00 01 00 02 01"},
        {"camera 1 on alone", [](TConTavix& p) { p.SetCamEnable(0, true); }, "01 00 00 01 00 02 01"},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These snapshots are taken before each change so the checks below count only what that
        // one setter caused.
        const auto toPod = Rig::received(rig.sim1, mtTavixParams).size();
        const int toPeer = rig.peer.Count(mtTavixParams);
        const int toPod2 = rig.sim2.Head().ReceivedCount(mtTavixParams);
        const int shown = int(rig.events.count(QStringLiteral("TavixClient1 Params 50")));
        c.change(*rig.pod1);

        const auto got = Rig::received(rig.sim1, mtTavixParams);
        // Exactly one message goes out per call, even when the value is unchanged.
        ASSERT_EQ(got.size(), toPod + 1);
        const QString want = QStringLiteral("16 00 00 00 00 00 00 00 00 00 FF 32 22 80 32 ") + QLatin1String(c.after);
        // Only bytes 0..1 and bytes from offset 10 on are compared with the controller's copy;
        // bytes 2..9 of the message as received are not checked.
        EXPECT_EQ(hexOf(got.back().view(), 0, 2) + QLatin1Char(' ') + hexOf(got.back().view(), 10),
                  QStringLiteral("16 00 ") + hexOf(rig.pod1->ParamsMsg(), 10));
        EXPECT_EQ(hexOf(rig.pod1->ParamsMsg()), want);
        EXPECT_EQ(hex7(rig.sim1.Head().TavixParams()), QLatin1String(c.after));
        ASSERT_EQ(rig.peer.Count(mtTavixParams), toPeer + 1);
        // The peer gets the same set; its payload starts at offset 15, just after the header.
        EXPECT_EQ(hexOf(rig.peer.Last(mtTavixParams)->view(), 15), QLatin1String(c.after));
        // Setters on pod 1 never reach pod 2.
        EXPECT_EQ(rig.sim2.Head().ReceivedCount(mtTavixParams), toPod2);
        // The owner is told once per setter call.
        EXPECT_EQ(int(rig.events.count(QStringLiteral("TavixClient1 Params 50"))), shown + 1);
    }
}

// One camera switch, applied to a freshly started pod with the given bytes, and the line select
// expected afterwards.
struct LineCase
{
    const char* name;
    std::vector<uint8_t> start;
    int camera;
    bool on;
    uint8_t line;
};

TEST(TavixPod, LineSelectFollowsCameraTwoUnlessBothAreOn)
{
    const std::vector<LineCase> cases = {
        {"camera 1 off, camera 2 on", {1, 1, 0, 0, 0, 0, 0}, 0, false, 1},
        {"camera 2 off, camera 1 on", {1, 1, 1, 0, 0, 0, 0}, 1, false, 0},
        {"camera 2 on beside camera 1 keeps 0", {1, 0, 0, 0, 0, 0, 0}, 1, true, 0},
        {"camera 1 on beside camera 2 keeps 1", {0, 1, 1, 0, 0, 0, 0}, 0, true, 1},
        {"both on keep a chosen line", {1, 1, 1, 0, 0, 0, 0}, 0, true, 1},
        {"camera 2 alone", {0, 0, 0, 0, 0, 0, 0}, 1, true, 1},
        {"both off", {0, 1, 1, 0, 0, 0, 0}, 1, false, 0},
        {"no such camera changes nothing", {1, 1, 1, 0, 0, 0, 0}, 2, false, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new rig, so unlike the setter test no state carries over between cases.
        Rig rig;
        storeParams(rig.reg, Pod1Key, c.start);
        rig.bringUp();
        rig.pod1->SetCamEnable(c.camera, c.on);
        EXPECT_EQ(rig.pod1->GetParam(tpLineSelect), c.line);
    }
}

TEST(TavixPod, APeersParamsChangeNothing)
{
    Running rig({1, 1, 1, 0, 2, 0, 1});
    // A console watching pod 1 with a set of its own.
    const QString watcherKey = QStringLiteral("Heads\\Tavix 50 Watch");
    // The watcher gets its own registry key but sits on pod 1's node.
    rig.writeHead(watcherKey, 10, Pod1Node);
    storeParams(rig.reg, watcherKey, {0, 1, 1, 2, 0, 1, 2});
    auto watcher = rig.make(watcherKey, QStringLiteral("watcher"), 0);
    rig.record(*watcher);
    watcher->SetActive(true);
    // The watcher is on the same node as the master but cannot send.
    ASSERT_FALSE(watcher->CanSend());

    // The master's changes reach the watcher and leave its set alone.
    rig.pod1->SetTilt(tmDown);
    // The master's tilt change does not overwrite the watcher's own stored set.
    EXPECT_EQ(hex7(watcher->ParamBytes()), QStringLiteral("00 01 01 02 00 01 02"));
    // Nor does anything a peer sends change the master, whatever its length.
    const Bytes7 before = rig.pod1->ParamBytes();
    const int toPod = rig.sim1.Head().ReceivedCount(mtTavixParams);
    rig.events.clear();
    // The payload lengths cover empty, short, exactly seven and long. Each payload is filled with
    // 0x02 and sent from the console node to pod 1's node through the peer.
    for (int len : {0, 3, 7, 20}) {
        SCOPED_TRACE(len);
        std::vector<uint8_t> payload(size_t(len), 0x02);
        TConMsg m = HeadFixture::fromHead(mtTavixParams, payload, SeqSingle, Pod1Node);
        m.setTx(NodeConsole);
        rig.ex.Send(&rig.peer, Pod1Node, false, m);
        EXPECT_EQ(rig.pod1->ParamBytes(), before);
    }
    // On failure, the stream operator prints every event recorded, to show what was raised.
    EXPECT_TRUE(rig.events.filter(QStringLiteral("Params")).isEmpty()) << rig.events.join(QLatin1Char(',')).toStdString();
    // Nothing from the peer is forwarded to the pod.
    EXPECT_EQ(rig.sim1.Head().ReceivedCount(mtTavixParams), toPod);
    // The watcher never talks to the pod.
    watcher->SetPan(tmRight);
    EXPECT_EQ(rig.sim1.Head().ReceivedCount(mtTavixParams), toPod);
    watcher->SetActive(false);
}

// A console below the master on pod 1's node reads the same data and never polls.
TEST(TavixPod, AWatcherDecodesThePodsDataWithoutAskingForIt)
{
    Rig rig;
    const QString watcherKey = QStringLiteral("Heads\\Tavix 50 Watch");
    rig.writeHead(watcherKey, 10, Pod1Node);
    rig.bringUp();
    auto watcher = rig.make(watcherKey, QStringLiteral("watcher"), 0);
    rig.record(*watcher);
    watcher->SetActive(true);
    ASSERT_TRUE(rig.startPods());
    EXPECT_TRUE(watcher->HasUserCfg);
    // Clearing the record means only the requests made from here on are counted.
    rig.sim1.Head().ClearReceived();
    // The baseline is taken so that requests can be matched with messages produced and the change
    // in outstanding lines.
    const int sent = rig.sim1.Head().TavixSamples(), owed = rig.sim1.Head().LinesRequested();
    ASSERT_TRUE(rig.pollPod1(3));
    EXPECT_EQ(rig.dataCount(QStringLiteral("watcher")), rig.dataCount(QStringLiteral("TavixClient1")));
    EXPECT_EQ(watcher->Values().Psi, rig.pod1->Values().Psi);
    EXPECT_EQ(watcher->Heading(), rig.pod1->Heading());
    EXPECT_EQ(watcher->SmoothAdc2(), rig.pod1->SmoothAdc2());
    // Only the master's requests: one per message, and the one outstanding.
    EXPECT_EQ(rig.sim1.Head().ReceivedCount(mtSendData),
              rig.sim1.Head().TavixSamples() - sent + rig.sim1.Head().LinesRequested() - owed);
    watcher->SetActive(false);
}

// The head type the simulated pod reports, and whether its configuration should be accepted.
struct ImageCase
{
    const char* name;
    int imageType;
    bool taken;
};

TEST(TavixPod, TakesTheConfigurationOnlyFromAPodOfImageType8)
{
    const std::vector<ImageCase> cases = {
        {"Tavix pod", 8, true},
        {"a bathy image", 2, false},
        {"a scanning sonar image", 1, false},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The type is set before bringUp so the pod reports it from the first exchange.
        rig.sim1.Head().SetHeadType(uint8_t(c.imageType));
        rig.bringUp();
        // The result is not asserted: for rejected types no data ever arrives, and the wait ends
        // after its limit of 12.
        rig.tickUntil([&] { return rig.dataCount(QStringLiteral("TavixClient1")) > 0; }, 12);
        EXPECT_EQ(rig.pod1->HasUserCfg, c.taken);
        // With the default calibration accepted, PsiScale is 100 and ScaleV55[3] is 2; when it is
        // rejected, both stay zero.
        EXPECT_EQ(rig.pod1->Coeffs().PsiScale, c.taken ? 100.0 : 0.0);
        EXPECT_EQ(rig.pod1->Coeffs().ScaleV55[3], c.taken ? 2.0 : 0.0);
        // Without it the pod never gets its parameters, and nothing is polled.
        EXPECT_EQ(rig.sim1.Head().HasParams(), c.taken);
        EXPECT_EQ(rig.dataCount(QStringLiteral("TavixClient1")) > 0, c.taken);
    }
}

TEST(TavixPod, AConfigurationBeforeAnyVersionIsIgnored)
{
    Rig rig;
    rig.bringUp();
    TUserCfg cfg;
    // Fills a user configuration with the simulator's default calibration and passes it to the pod
    // directly, outside the normal start sequence.
    TSimTavixCal::Default().Store(cfg);
    rig.fromPod(mtBBUserData, std::vector<uint8_t>(cfg.Bytes.begin(), cfg.Bytes.end()));
    EXPECT_FALSE(rig.pod1->HasUserCfg);
    // PTVref stays zero, showing that none of the coefficients were taken.
    EXPECT_EQ(rig.pod1->Coeffs().PTVref, 0.0);
}

// The pod's own record of its default state decodes to the state it was scripted with.
TEST(TavixPod, DecodesThePodsScriptedState)
{
    Running rig;
    // A second poll makes sure a full record has been decoded.
    ASSERT_TRUE(rig.pollPod1(1));
    const TTavixValues v = rig.pod1->Values();
    EXPECT_TRUE(v.Active);
    EXPECT_TRUE(v.HasData);
    EXPECT_NEAR(v.Psi, 14.7, 1e-9);
    EXPECT_NEAR(v.PodTemp, 20.0, 1e-9);
    EXPECT_TRUE(v.AttValid);
    EXPECT_DOUBLE_EQ(v.Pitch, 2.25);
    EXPECT_DOUBLE_EQ(v.Roll, -1.125);
    EXPECT_TRUE(v.CpValid);
    EXPECT_NEAR(v.CpVolts, -0.9, 1e-12);
    EXPECT_TRUE(v.CygnusValid);
    EXPECT_EQ(v.WallThickness, 125);
    EXPECT_FALSE(v.EchoValid);
    // These are the default auxiliary bytes scaled by the default calibration, as DecodeTable lays
    // out below.
    EXPECT_EQ(v.V55, (std::array<double, 4>{100, 24, 90, 101}));
    // The heading turns 9 degrees a message through north: 342, 351, 0, 9, ...
    std::vector<double> headings;
    // The callback records the heading after each decode so successive headings can be compared.
    rig.pod1->OnTavixData = [&](TConTavix* p, const TTavixData&) { headings.push_back(p->Heading()); };
    ASSERT_TRUE(rig.tickUntil([&] { return headings.size() >= 3; }));
    // n is the sample index of the first of the last three messages.
    const int n = rig.sim1.Head().TavixSamples() - 3;
    for (int i = 0; i < 3; ++i) {
        double h = SimTavixHeadingAt(rig.sim1.Head().TavixState(), n + i);
        // Maps headings to the signed range -180 to 180. For example, 342 + 540 = 882, 882 mod 360
        // = 162, and 162 - 180 = -18; 9 maps to 9.
        h = std::fmod(h + 540.0, 360.0) - 180.0;   // as sent, signed
        EXPECT_NEAR(headings[size_t(i)], h, 1e-9) << i;
    }
}

// One hand-built record and the checks made on the controller after it is decoded.
struct DecodeCase
{
    const char* name;
    RecordBytes record;
    std::function<void(const TConTavix&)> check;
};

// Records laid out by hand against the default calibration: 1 mV a count on channels 0..3,
// psi and degC (v - 0.5) * 100, CP 0.1 mV a count, auxiliary byte * (1, .1, .5, 2) + (0, .5, -10, 1).
TEST(TavixPod, DecodeTable)
{
    // Running supplies the default calibration, so the scaled values below follow the layout
    // comment.
    Running rig;
    // The record offsets used here are: 4 and 6 for channels 0 and 1, 12..15 for the auxiliary
    // bytes, 16 and 17 for the attitude and CP valid flags, 18, 20 and 22 for pitch, roll and
    // heading, 25 for CP, 27 and 28 for gauge presence and status, 29 for wall thickness, 31 for
    // the echo flag and 32 for the echo count.
    const std::vector<DecodeCase> cases = {
        {"attitude valid", RecordBytes().u8(16, 1).u16(18, 1600).u16(20, uint16_t(-800)).u16(22, 3200),
         [](const TConTavix& p) {
             // The angles scale as raw * 90 / 1600, so 1600 gives 90, -800 gives -45 and 3200
             // gives 180.
             EXPECT_DOUBLE_EQ(p.Pitch(), 90.0);
             EXPECT_DOUBLE_EQ(p.Roll(), -45.0);
             EXPECT_DOUBLE_EQ(p.Heading(), 180.0);
         }},
        // Whole degrees decode whole: the turn counter takes whole degrees and would count 126
        // degrees (2240 steps) decoded as 125.99.. a degree short.
        {"attitude in whole degrees", RecordBytes().u8(16, 1).u16(18, 2240).u16(20, uint16_t(-2240)).u16(22, 6240),
         [](const TConTavix& p) {
             // 2240 * 90 / 1600 = 126 exactly, and 6240 gives 351.
             EXPECT_EQ(p.Pitch(), 126.0);
             EXPECT_EQ(p.Roll(), -126.0);
             EXPECT_EQ(p.Heading(), 351.0);
             EXPECT_EQ(std::trunc(p.Pitch()), 126.0);
         }},
        {"attitude not valid", RecordBytes().u8(16, 0).u16(18, 1600).u16(20, 800).u16(22, 3200),
         [](const TConTavix& p) {
             // When the valid flag is 0, all three angles read zero, whatever the raw words hold.
             EXPECT_EQ(p.Pitch(), 0.0);
             EXPECT_EQ(p.Roll(), 0.0);
             EXPECT_EQ(p.Heading(), 0.0);
             EXPECT_FALSE(p.Values().AttValid);
         }},
        {"CP negative, at its odd offset", RecordBytes().u8(17, 1).u16(25, uint16_t(-9000)).u8(24, 0xEE).u8(27, 0),
         [](const TConTavix& p) {
             // The word at odd offset 25 is read signed. The 0xEE at 24 and the zero at 27
             // surround it without changing the result: -9000 counts at 0.1 mV each is -0.9 V.
             EXPECT_EQ(p.Data().CpAdc, -9000);
             EXPECT_NEAR(p.CpVolts(), -0.9, 1e-12);
         }},
        {"CP full scale", RecordBytes().u8(17, 1).u16(25, 0x7FFF),
         [](const TConTavix& p) { EXPECT_NEAR(p.CpVolts(), 3.2767, 1e-12); }},
        {"CP not valid", RecordBytes().u8(17, 0).u16(25, 0x1234),
         [](const TConTavix& p) {
             EXPECT_EQ(p.CpVolts(), 0.0);
             EXPECT_FALSE(p.Values().CpValid);
         }},
        {"channels 0 and 1 unsigned", RecordBytes().u16(4, 0xFFFF).u16(6, 0xFFFF),
         [](const TConTavix& p) {
             EXPECT_EQ(p.Data().Adc0, 65535);
             // Channels 0 and 1 are unsigned: 65535 counts at 1 mV is 65.535 V, and (65.535 - 0.5)
             // * 100 = 6503.5.
             EXPECT_NEAR(p.AdcVolts(0), 65.535, 1e-12);
             EXPECT_NEAR(p.Psi(), 6503.5, 1e-9);
             EXPECT_NEAR(p.PodTemp(), 6503.5, 1e-9);
         }},
        {"pressure and temperature", RecordBytes().u16(4, 647).u16(6, 1500),
         [](const TConTavix& p) {
             // 647 counts is 0.647 V, giving (0.647 - 0.5) * 100 = 14.7 psi; 1500 counts gives 100
             // degC.
             EXPECT_NEAR(p.Psi(), 14.7, 1e-9);
             EXPECT_NEAR(p.PodTemp(), 100.0, 1e-9);
         }},
        {"auxiliary bytes", RecordBytes().u8(12, 200).u8(13, 255).u8(14, 0).u8(15, 50),
         [](const TConTavix& p) {
             // 200*1+0 = 200, 255*0.1+0.5 = 26, 0*0.5-10 = -10 and 50*2+1 = 101.
             EXPECT_EQ(p.Values().V55, (std::array<double, 4>{200, 26, -10, 101}));
         }},
        {"gauge reading valid", RecordBytes().u8(27, 1).u8(28, 0).u16(29, 0xFFFF),
         [](const TConTavix& p) {
             // The wall thickness is read unsigned, up to 65535.
             EXPECT_TRUE(p.CygnusValid());
             EXPECT_EQ(p.WallThickness(), 65535);
         }},
        {"gauge status bit 0: not valid", RecordBytes().u8(27, 1).u8(28, 0x01).u16(29, 12),
         [](const TConTavix& p) { EXPECT_FALSE(p.CygnusValid()); }},
        {"gauge status other bits", RecordBytes().u8(27, 1).u8(28, 0xFE).u16(29, 12),
         [](const TConTavix& p) { EXPECT_TRUE(p.CygnusValid()); }},
        {"no gauge", RecordBytes().u8(27, 0).u8(28, 0).u16(29, 12),
         [](const TConTavix& p) { EXPECT_FALSE(p.CygnusValid()); }},
        {"echo count", RecordBytes().u8(31, 1).u32(32, 0xDEADBEEF),
         [](const TConTavix& p) {
             EXPECT_TRUE(p.EchoValid());
             EXPECT_EQ(p.EchoCount(), 0xDEADBEEFu);
         }},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rig.dataCount(QStringLiteral("TavixClient1"));
        // Each record goes straight to pod 1 and must produce exactly one decode before its checks
        // run.
        rig.fromPod(mtTavixData, c.record.b);
        ASSERT_EQ(rig.dataCount(QStringLiteral("TavixClient1")), before + 1);
        c.check(*rig.pod1);
    }
}

TEST(TavixPod, ChannelsTwoAndThreeSmoothByATenth)
{
    // A constant input from the start: 100, 190, 271, ... (never reset).
    {
        Rig rig;
        rig.bringUp();
        ASSERT_TRUE(rig.startPods());
        std::vector<int> s2, s3;
        rig.pod1->OnTavixData = [&](TConTavix* p, const TTavixData&) {
            s2.push_back(p->SmoothAdc2());
            s3.push_back(p->SmoothAdc3());
        };
        ASSERT_TRUE(rig.tickUntil([&] { return s2.size() >= 4; }));
        // These values fit a constant raw input of 1000 counts with smoothed += (raw - smoothed) /
        // 10, starting from zero: 0+100 = 100, 100+90 = 190, 190+81 = 271, 271+72.9 = 343.9, which
        // rounds to 344. Channel 3 doubles each value.
        EXPECT_EQ(s2, (std::vector<int>{100, 190, 271, 344}));
        EXPECT_EQ(s3, (std::vector<int>{200, 380, 542, 688}));
        // Channel 2 is reported from its smoothed value: 344 counts at 1 mV is 0.344 V.
        EXPECT_NEAR(rig.pod1->AdcVolts(2), 0.344, 1e-12);
    }
    // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 4.5 -> 4.
    {
        Rig rig;
        rig.bringUp();
        std::vector<int> s2;
        rig.pod1->OnTavixData = [&](TConTavix* p, const TTavixData&) { s2.push_back(p->SmoothAdc2()); };
        // No startPods call here, so only these injected records drive the filter. Starting at 0:
        // 0.5 rounds to 0, then 0 + 1.5 rounds to 2, then 2 + 2.5 = 4.5 rounds to 4.
        for (uint16_t raw : {5, 15, 27})
            rig.fromPod(mtTavixData, RecordBytes().u16(8, raw).b);
        EXPECT_EQ(s2, (std::vector<int>{0, 2, 4}));
    }
}

TEST(TavixPod, DataBeforeTheConfigurationDecodesWithZeroCoefficients)
{
    Rig rig;
    rig.bringUp();
    // The record has channel 0, auxiliary byte 0 and a valid CP value, all decoded while every
    // coefficient is still zero.
    rig.fromPod(mtTavixData, RecordBytes().u16(4, 1000).u8(12, 9).u8(17, 1).u16(25, 100).b);
    EXPECT_TRUE(rig.pod1->HasData());
    EXPECT_EQ(rig.pod1->Psi(), 0.0);
    EXPECT_EQ(rig.pod1->CpVolts(), 0.0);
    EXPECT_EQ(rig.pod1->V55Value(0), 0.0);
    // The raw count is kept even though the scaled values are zero.
    EXPECT_EQ(rig.pod1->Data().Adc0, 1000);
}

TEST(TavixPod, AShortDataMessageIsLoggedNotDecodedAndPollingGoesOn)
{
    Running rig;
    ASSERT_TRUE(rig.pollPod1(2));
    const TTavixValues before = rig.pod1->Values();
    const int decoded = rig.dataCount(QStringLiteral("TavixClient1"));
    const auto loggedFromPod1 = [&] {
        int n = 0;
        for (const TConMsg& m : rig.logger.logged)
            n += m.MsgType() == mtTavixData && m.Tx() == Pod1Node;
        return n;
    };
    const int logged = loggedFromPod1();
    const int sent = rig.sim1.Head().TavixSamples();
    // Cuts the next data message from the simulated pod to 40 bytes.
    rig.sim1.Head().TruncateNext(40, mtTavixData);
    rig.pod1->OnTavixData = [&](TConTavix*, const TTavixData&) { rig.events << QStringLiteral("TavixClient1 TavixData"); };

    // The cut message arrives, then the next whole one; after each the next request is out.
    for (int i = 0; i < 10 && rig.sim1.Head().TavixSamples() < sent + 2; ++i) {
        rig.sim1.tick();
        EXPECT_EQ(rig.sim1.Head().LinesRequested(), 1) << i;
    }
    ASSERT_EQ(rig.sim1.Head().TavixSamples(), sent + 2);
    // Only the whole message reached the data callback.
    EXPECT_EQ(rig.dataCount(QStringLiteral("TavixClient1")), decoded + 1);
    // Both messages are logged, including the one that was not decoded.
    EXPECT_EQ(loggedFromPod1(), logged + 2);
    int shortOnes = 0;
    for (const TConMsg& m : rig.logger.logged)
        if (m.MsgType() == mtTavixData && m.Length() == 40)
            ++shortOnes;
    EXPECT_EQ(shortOnes, 1);
    // The whole one was decoded; the cut one left nothing behind.
    EXPECT_TRUE(rig.pod1->HasData());
    // The cut record did not overwrite values decoded earlier.
    EXPECT_EQ(rig.pod1->Values().WallThickness, before.WallThickness);
    EXPECT_EQ(rig.sim1.Head().LinesRequested(), 1);
}

TEST(TavixPod, OneRequestPerDataMessage)
{
    Running rig;
    // Clearing the record means the request count below covers only these ticks.
    rig.sim1.Head().ClearReceived();
    const int sent = rig.sim1.Head().TavixSamples();
    for (int i = 0; i < 6; ++i) {
        rig.sim1.tick();
        // Each message brings exactly one request: one outstanding, never more.
        EXPECT_EQ(rig.sim1.Head().LinesRequested(), 1) << i;
    }
    const int more = rig.sim1.Head().TavixSamples() - sent;
    // Six ticks give at least five messages, and the requests must match them exactly.
    EXPECT_GE(more, 5);
    EXPECT_EQ(rig.sim1.Head().ReceivedCount(mtSendData), more);
}

struct ParamsValueCase
{
    const char* name;
    // An empty vector means no value is written at all.
    std::vector<uint8_t> stored;   // empty: no value
    const char* read;
};

TEST(TavixPod, ParamsValueReadsSevenBytesAndWritesThemBack)
{
    const std::vector<ParamsValueCase> cases = {
        {"missing", {}, "00 00 00 00 00 00 00"},
        {"short: zero-filled", {1, 1, 1}, "01 01 01 00 00 00 00"},
        {"seven", {1, 0, 0, 2, 1, 2, 1}, "01 00 00 02 01 02 01"},
        {"long: the first seven", {0, 1, 1, 0, 0, 0, 2, 9, 9}, "00 01 01 00 00 00 02"},
    };
    for (const ParamsValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The missing case skips the write, so the controller finds no value under its key.
        if (!c.stored.empty())
            storeParams(rig.reg, Pod1Key, c.stored);
        auto p = rig.make(Pod1Key, QStringLiteral("TavixClient1"), 1);
        p->SetActive(true);
        EXPECT_EQ(hex7(p->ParamBytes()), QLatin1String(c.read));
        p->SetFocus(tmIn);
        p->SaveParams();
        std::array<uint8_t, 16> back{};
        // The buffer has room for 16 bytes, so a return of 7 shows the save writes exactly seven
        // bytes, whatever length was stored before.
        EXPECT_EQ(rig.reg.ReadBinary(Pod1Key, QStringLiteral("Params"), back.data(), int(back.size())), 7);
        // A second controller on the same key must read back the set just saved, including the
        // focus byte.
        auto again = rig.make(Pod1Key, QStringLiteral("again"), 0);
        again->SetActive(true);
        EXPECT_EQ(again->ParamBytes(), p->ParamBytes());
        EXPECT_EQ(again->GetParam(tpFocus), tmIn);
        again->SetActive(false);
        p->SetActive(false);
    }
}

TEST(TavixPod, NoStoreOrNoHeadKeyReadsAndWritesNothing)
{
    // An empty key, the bare prefix and a blank key all make loading fail and activation refuse,
    // and none of them may reach the root "Heads" value.
    for (const QString& key : {QString(), QStringLiteral("Heads\\"), QStringLiteral("  ")}) {
        SCOPED_TRACE(key.toStdString());
        Rig rig;
        storeParams(rig.reg, QStringLiteral("Heads"), {1, 1, 1, 1, 1, 1, 1});
        auto p = rig.make(key, QStringLiteral("TavixClient1"), 1);
        rig.record(*p);
        EXPECT_FALSE(p->LoadSettings());
        p->SetActive(true);
        EXPECT_FALSE(p->Active());
        EXPECT_EQ(hex7(p->ParamBytes()), QStringLiteral("00 00 00 00 00 00 00"));
        p->SetCamEnable(1, true);
        p->SaveParams();
        std::array<uint8_t, 7> root{};
        rig.reg.ReadBinary(QStringLiteral("Heads"), QStringLiteral("Params"), root.data(), 7);
        // The root value keeps what was stored there, despite the setter and the save.
        EXPECT_EQ(hex7(root), QStringLiteral("01 01 01 01 01 01 01"));
        EXPECT_EQ(rig.sim1.Head().ReceivedCount(mtTavixParams), 0);
    }
    // A pod never activated (disabled in its pane) keeps what its key holds.
    Rig rig;
    storeParams(rig.reg, Pod2Key, {1, 0, 0, 0, 0, 0, 2});
    auto idle = rig.make(Pod2Key, QStringLiteral("TavixClient2"), 2);
    // A controller that was never activated does not overwrite the stored set when it saves.
    idle->SaveParams();
    std::array<uint8_t, 7> kept{};
    rig.reg.ReadBinary(Pod2Key, QStringLiteral("Params"), kept.data(), 7);
    EXPECT_EQ(hex7(kept), QStringLiteral("01 00 00 00 00 00 02"));
    auto p = rig.make(Pod1Key, QStringLiteral("TavixClient1"), 1);
    // With no registry, loading fails and saving writes nothing; BinarySize 0 confirms the value
    // is absent.
    p->RegCtrl = nullptr;
    EXPECT_FALSE(p->LoadSettings());
    p->SaveParams();
    EXPECT_EQ(rig.reg.BinarySize(Pod1Key, QStringLiteral("Params")), 0);
}

TEST(TavixPod, PopupValuesRoundTripUnderTheControllersName)
{
    Rig rig;
    rig.bringUp();
    for (TConTavix* p : {rig.pod1.get(), rig.pod2.get()}) {
        // Tags 1 and 2 give each controller different positions, so the two saves can be told
        // apart.
        p->PopupSlot(TConTavix::tpSetup).Posn = QPoint(10 * p->Tag, 20);
        p->PopupSlot(TConTavix::tpDiag).Posn = QPoint(-5, 7 * p->Tag);
        p->PopupSlot(TConTavix::tpDiag).Enable = false;
        p->SavePopupSettings(&rig.reg, AppKey);
    }
    // The value names join the controller name, the form name and the field: Posn, Enable or
    // Visible.
    EXPECT_EQ(rig.reg.ReadPoint(AppKey, QStringLiteral("TavixClient1SetupFormPosn"), {}), QPoint(10, 20));
    EXPECT_EQ(rig.reg.ReadPoint(AppKey, QStringLiteral("TavixClient2DiagFormPosn"), {}), QPoint(-5, 14));
    EXPECT_FALSE(rig.reg.ReadBool(AppKey, QStringLiteral("TavixClient2DiagFormEnable"), true));
    EXPECT_TRUE(rig.reg.ReadBool(AppKey, QStringLiteral("TavixClient1SetupFormEnable"), false));
    // The default passed in is true, so reading false shows a Visible value was written as false.
    EXPECT_FALSE(rig.reg.ReadBool(AppKey, QStringLiteral("TavixClient1DiagFormVisible"), true));

    auto again = rig.make(Pod2Key, QStringLiteral("TavixClient2"), 2);
    // A new controller starts with its diagnostic form enabled until the saved settings are
    // loaded.
    EXPECT_TRUE(again->DiagFormEnable());
    again->LoadPopupSettings(&rig.reg, AppKey);
    EXPECT_EQ(again->PopupSlot(TConTavix::tpSetup).Posn, QPoint(20, 20));
    EXPECT_EQ(again->PopupSlot(TConTavix::tpDiag).Posn, QPoint(-5, 14));
    EXPECT_FALSE(again->DiagFormEnable());
    EXPECT_TRUE(again->SetupFormEnable());
    // No store or no key: nothing read.
    auto fresh = rig.make(Pod1Key, QStringLiteral("TavixClient1"), 1);
    // Both calls return before reading, so the position stays a default QPoint.
    fresh->LoadPopupSettings(nullptr, AppKey);
    fresh->LoadPopupSettings(&rig.reg, QString());
    EXPECT_EQ(fresh->PopupSlot(TConTavix::tpSetup).Posn, QPoint());
}

TEST(TavixPod, IndexesOutsideTheRecordReadZero)
{
    Running rig({1, 2, 3, 4, 5, 6, 7});
    // Index 6 is the last stored byte, 7; V55Value(3) is 50*2+1 = 101 from the scripted state.
    EXPECT_EQ(rig.pod1->GetParam(6), 7);
    EXPECT_EQ(rig.pod1->V55Value(3), 101.0);
    // Indexes outside 0..6 read 0 rather than touching memory outside the set.
    for (int i : {-1, 7, 255, 1000})
        EXPECT_EQ(rig.pod1->GetParam(i), 0) << i;
    // V55Value accepts only 0..3, and AdcVolts only 0..3.
    for (int i : {-1, 4, 255})
        EXPECT_EQ(rig.pod1->V55Value(i), 0.0) << i;
    EXPECT_EQ(rig.pod1->AdcVolts(4), 0.0);
}

TEST(TavixPod, ValuesBeforeAnyRecordSayNoData)
{
    Rig rig;
    rig.bringUp();
    const TTavixValues v = rig.pod1->Values();
    // Active follows SetActive, and HasData stays false until a record has been decoded.
    EXPECT_TRUE(v.Active);
    EXPECT_FALSE(v.HasData);
    rig.pod1->SetActive(false);
    EXPECT_FALSE(rig.pod1->Values().Active);
}

} // namespace TavixPodTest
