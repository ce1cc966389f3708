// The simulated head as a Tavix pod: its identity and calibration, the parameter handshake, the
// data record as the console's decoding reads it back, the heading through north, its faults and
// its place on the simulated card.

#include "core/byte_order.h"
#include "core/head_records.h"
#include "core/program_image.h"
#include "sim/sim_head.h"
#include "sim/sim_qelm_card.h"
#include "support/head_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace SimTavixPodTest {

using TestSupport::headRequest;
using At = SimTavix::DataAt;
using Param = SimTavix::ParamAt;

constexpr TNodes PodNode = 50;
constexpr int P = ConMsgOffset::Payload;

TSimHead tavixPod()
{
    TSimHead h(PodNode);
    h.SetTavixPod();
    return h;
}

TConMsg tavixParams(const std::vector<uint8_t>& bytes, TNodes rx = PodNode)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + bytes.size()));
    InitMsgHeader(m, m.Length(), rx);
    SetMsgType(m, mtTavixParams, rx);
    m.setBytes(P, bytes.data(), bytes.size());
    return m;
}

std::vector<TConMsg> tavixAsk(TSimHead& h)
{
    h.receive(headRequest(mtSendData, h.Node()));
    return h.TakeAllOutput();
}

bool tavixNeedsParams(TSimHead& h)
{
    h.TakeAllOutput();
    h.tick();
    const std::vector<TConMsg> out = h.TakeAllOutput();
    EXPECT_EQ(out.size(), 1u);
    return !out.empty() && (out[0].view().u8(P + 7) & TAliveRec::NeedsParamsFlag) != 0;
}

TSimTavixCal cfgCal(TSimHead& h)
{
    h.receive(headRequest(mtSendBBUser, h.Node()));
    const std::vector<TConMsg> out = h.TakeAllOutput();
    EXPECT_EQ(out.size(), 1u);
    TUserCfg cfg;
    if (!out.empty())
        out[0].view().copyOut(P, cfg.Bytes.data(), cfg.Bytes.size());
    TSimTavixCal c;
    c.Load(cfg);
    return c;
}

// A console's reading of one data message, written from the decoding rules.
struct PodReading
{
    double Psi = 0, Temp = 0, Pitch = 0, Roll = 0, Heading = 0, CpVolts = 0;
    double V55[4] = {};
    bool Gauge = false, Echo = false;
    uint16_t Thickness = 0, Adc[4] = {};
    uint32_t EchoCount = 0;
};
PodReading podRead(const TConMsg& m, const TSimTavixCal& c)
{
    const TConMsgView v = m.view();
    PodReading r;
    for (int i = 0; i < 4; ++i)
        r.Adc[i] = v.u16(size_t(P + At::Adc0 + 2 * i));
    r.Psi = (r.Adc[0] * c.PTVref / 4096 - c.PsiOffset) * c.PsiScale;
    r.Temp = (r.Adc[1] * c.PTVref / 4096 - c.TZero) * c.TGain;
    if (v.u8(P + At::AttValid) != 0) {
        r.Pitch = int16_t(v.u16(P + At::Pitch)) / 6400.0 * 360;
        r.Roll = int16_t(v.u16(P + At::Roll)) / 6400.0 * 360;
        r.Heading = int16_t(v.u16(P + At::Heading)) / 6400.0 * 360;
    }
    if (v.u8(P + At::CpValid) != 0)
        r.CpVolts = int16_t(v.u16(P + At::CpAdc)) * c.CPVref / 32768 * c.CPGain;
    for (size_t i = 0; i < 4; ++i)
        r.V55[i] = v.u8(P + At::V55 + i) * c.ScaleV55[i] + c.OffsetV55[i];
    r.Gauge = v.u8(P + At::CygnusValid) != 0 && (v.u8(P + At::CygnusStatus) & 1) == 0;
    r.Thickness = v.u16(P + At::WallThickness);
    r.Echo = v.u8(P + At::EchoValid) != 0;
    r.EchoCount = v.u32(P + At::EchoCount);
    return r;
}

TEST(SimTavixPod, IdentityAndCalibrationThatDecodeToRoundNumbers)
{
    TSimHead h = tavixPod();
    EXPECT_TRUE(h.TavixPod());
    EXPECT_EQ(ImageTypeOf(h.VersionWord()), 8);
    EXPECT_EQ(h.UserCfg().HeadType(), 8);

    // The doubles sit at their offsets in what the pod sends.
    const TSimTavixCal d = TSimTavixCal::Default();
    h.receive(headRequest(mtSendBBUser, PodNode));
    const std::vector<TConMsg> out = h.TakeAllOutput();
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].Length(), ConMsgHeaderSize + HeadRec::UserCfgSize);
    const uint8_t* b = out[0].data() + P;
    struct Row
    {
        int at;
        double value;
    };
    for (Row r : std::vector<Row>{{46, d.PsiScale}, {54, d.PsiOffset}, {62, 1.5}, {70, -2.5}, {78, 10},
                                  {86, 4.096}, {94, 4.096}, {102, 1.6384}, {110, 2}, {118, 100}, {126, 0.5},
                                  {134, 1}, {142, 0.1}, {150, 0.5}, {158, 2}, {166, 0}, {174, 0.5}, {182, -10},
                                  {190, 1}})
        EXPECT_EQ(LE::getF64(b + r.at), r.value) << r.at;
    EXPECT_EQ(b[198], 0);   // nothing past the last offset

    // The default state reads back as round numbers.
    const std::vector<TConMsg> data = tavixAsk(h);
    ASSERT_EQ(data.size(), 1u);
    const PodReading r = podRead(data[0], cfgCal(h));
    EXPECT_EQ(r.Adc[0], 647);
    EXPECT_EQ(r.Adc[1], 700);
    EXPECT_NEAR(r.Psi, 14.7, 1e-9);
    EXPECT_NEAR(r.Temp, 20, 1e-9);
    EXPECT_NEAR(r.CpVolts, -0.9, 1e-12);
    const double v55[4] = {100, 24, 90, 101};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r.V55[i], v55[i], 1e-9) << i;

    // A configuration set by hand is what the pod counts with.
    TSimTavixCal c = d;
    c.PsiScale = 50;
    TUserCfg cfg = h.UserCfg();
    c.Store(cfg);
    h.SetUserCfg(cfg);
    EXPECT_EQ(h.TavixCal().PsiScale, 50);
    EXPECT_NEAR(podRead(tavixAsk(h).at(0), c).Psi, 14.7, 0.05);

    // Another image type: the version and byte 6 say so, the pod and its calibration stay.
    ASSERT_TRUE(h.SetHeadType(1));
    EXPECT_EQ(ImageTypeOf(h.VersionWord()), 1);
    EXPECT_TRUE(h.TavixPod());
    EXPECT_EQ(h.TavixCal().PsiScale, 50);
    EXPECT_EQ(tavixAsk(h).at(0).MsgType(), mtTavixData);
}

TEST(SimTavixPod, NeedsParametersUntilAllSevenBytesArrive)
{
    TSimHead h = tavixPod();
    EXPECT_TRUE(tavixNeedsParams(h));

    h.receive(tavixParams({1, 1, 1, 1, 1, 1}));   // six bytes: not a parameter set
    EXPECT_TRUE(tavixNeedsParams(h));
    h.receive(tavixParams({1, 0, 0, 0, 2, 0, 1}, PodNode + 1));   // another pod's
    EXPECT_TRUE(tavixNeedsParams(h));
    EXPECT_EQ(h.TavixParams(), (std::array<uint8_t, 7>{}));

    h.receive(tavixParams({1, 1, 1, 0, 2, 0, 1}));
    EXPECT_FALSE(tavixNeedsParams(h));
    EXPECT_EQ(h.TavixParams()[Param::Cam2Enable], 1);
    EXPECT_EQ(h.TavixParams()[Param::Tilt], 2);
    EXPECT_EQ(h.TavixParams()[Param::CpRef], 1);
    EXPECT_EQ(h.ReceivedCount(mtTavixParams), 3);   // all logged, acted on or not

    // After a reboot it asks again and still holds the last set.
    h.receive(headRequest(mtReBoot, PodNode));
    EXPECT_TRUE(tavixNeedsParams(h));
    EXPECT_EQ(h.TavixParams(), (std::array<uint8_t, 7>{1, 1, 1, 0, 2, 0, 1}));

    // A sonar head takes no pod parameters.
    TSimHead sonar(PodNode);
    sonar.receive(tavixParams({1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(tavixNeedsParams(sonar));
}

TEST(SimTavixPod, RecordReadsBackAsItsState)
{
    struct Row
    {
        const char* name;
        std::function<void(TSimTavixState&)> set;
    };
    const std::vector<Row> rows = {
        {"default", [](TSimTavixState&) {}},
        {"attitude invalid", [](TSimTavixState& s) { s.AttValid = false; }},
        {"CP invalid", [](TSimTavixState& s) { s.CpValid = false; }},
        {"CP positive", [](TSimTavixState& s) { s.CpAdc = 12345; }},
        {"gauge not valid", [](TSimTavixState& s) { s.GaugeStatus = 0x03; }},
        {"status without gauge", [](TSimTavixState& s) { s.GaugeValid = false; }},
        {"echo", [](TSimTavixState& s) {
             s.GaugeValid = false;
             s.EchoValid = true;
             s.EchoCount = 0x12345678;
         }},
        {"deep and cold, head down", [](TSimTavixState& s) {
             s.Psi = 1500;
             s.Temperature = -2.5;
             s.Pitch = -45;
             s.Roll = 90;
         }},
        {"30.1 degC", [](TSimTavixState& s) { s.Temperature = 30.1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TSimHead h = tavixPod();
        TSimTavixState s;
        s.Heading = -45;
        s.HeadingRate = 0;
        row.set(s);
        h.SetTavixState(s);
        const std::vector<TConMsg> out = tavixAsk(h);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].Length(), 51);
        EXPECT_EQ(out[0].MsgType(), mtTavixData);
        EXPECT_EQ(out[0].Tx(), PodNode);
        const PodReading r = podRead(out[0], h.TavixCal());
        EXPECT_NEAR(r.Psi, s.Psi, 0.05);   // to the nearest count
        EXPECT_NEAR(r.Temp, s.Temperature, 0.05);
        EXPECT_EQ(r.Adc[2], s.Adc2);
        EXPECT_EQ(r.Adc[3], s.Adc3);
        EXPECT_EQ(r.Pitch, s.AttValid ? s.Pitch : 0);
        EXPECT_EQ(r.Roll, s.AttValid ? s.Roll : 0);
        EXPECT_EQ(r.Heading, s.AttValid ? -45 : 0);
        EXPECT_NEAR(r.CpVolts, s.CpValid ? s.CpAdc * 1e-4 : 0, 1e-12);
        EXPECT_EQ(r.Gauge, s.GaugeValid && s.GaugeStatus % 2 == 0);
        EXPECT_EQ(r.Thickness, s.WallThickness);
        EXPECT_EQ(r.Echo, s.EchoValid);
        EXPECT_EQ(r.EchoCount, s.EchoCount);
        // Reserved bytes are not 0, so a field read one byte off shows.
        EXPECT_NE(out[0].view().u8(P + 24), 0);
        EXPECT_NE(out[0].view().u8(P + 0), 0);
    }

    // Counts at the edges: a pressure beyond the sensor reads full scale, below zero volts 0.
    const TSimTavixCal c = TSimTavixCal::Default();
    EXPECT_EQ(SimTavixPsiCounts(c, 1e6), 0xFFFF);
    EXPECT_EQ(SimTavixPsiCounts(c, -100), 0);
    EXPECT_EQ(SimTavixTempCounts(c, 30.0), 800);
    EXPECT_EQ(SimTavixTempCounts(c, 30.1), 801);
    EXPECT_EQ(SimTavixPsiCounts(TSimTavixCal{}, 14.7), 0xFFFF);   // a zero calibration does not trap
}

TEST(SimTavixPod, HeadingTurnsThroughNorthOneMessagePerRequest)
{
    TSimHead h = tavixPod();
    struct Row
    {
        double sent;
        int16_t steps;
    };
    // 342, 351, 0, 9, 18 go out signed.
    for (Row r : std::vector<Row>{{-18, -320}, {-9, -160}, {0, 0}, {9, 160}, {18, 320}}) {
        SCOPED_TRACE(r.sent);
        const std::vector<TConMsg> out = tavixAsk(h);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(int16_t(out[0].view().u16(P + At::Heading)), r.steps);
        EXPECT_EQ(podRead(out[0], h.TavixCal()).Heading, r.sent);
    }
    EXPECT_EQ(h.TavixSamples(), 5);
    EXPECT_EQ(h.LinesSent(), 5);

    // Turning the other way through south folds the same way.
    struct Fold
    {
        double degrees;
        int16_t steps;
    };
    for (Fold f : std::vector<Fold>{{180, -3200}, {-180, -3200}, {179.99, -3200}, {540, -3200}, {-190, 3022},
                                    {720.5625, 10}})
        EXPECT_EQ(SimTavixSteps(f.degrees), f.steps) << f.degrees;

    // Alives, not data, on ticks: the pod is polled.
    h.tick();
    const std::vector<TConMsg> alive = h.TakeAllOutput();
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive[0].MsgType(), mtAlive);
}

TEST(SimTavixPod, TruncationAndSilence)
{
    TSimHead h = tavixPod();
    h.TruncateNext(30, mtTavixData);
    h.tick();
    EXPECT_EQ(h.TakeAllOutput().at(0).MsgType(), mtAlive);   // alives are not cut
    EXPECT_EQ(tavixAsk(h).at(0).Length(), 30);
    EXPECT_EQ(tavixAsk(h).at(0).Length(), TSimHead::TavixDataLength);
    EXPECT_EQ(h.TavixSamples(), 2);   // the short one was a sample too

    h.Silence(1);
    EXPECT_TRUE(tavixAsk(h).empty());
    h.tick();
    EXPECT_FALSE(h.HasOutput());
    h.tick();
    EXPECT_EQ(tavixAsk(h).size(), 2u);   // the alive, then the answer
    EXPECT_EQ(h.TavixSamples(), 3);
}

TEST(SimTavixPod, OnTheCardAsSimTavixNode)
{
    const auto& kinds = TSimQelmCard::HeadKinds();
    const auto it = std::find_if(kinds.begin(), kinds.end(),
                                 [](const TSimQelmCard::HeadKind& k) { return std::strcmp(k.NodeValue, "SimTavixNode") == 0; });
    ASSERT_NE(it, kinds.end());
    EXPECT_EQ(it->DefaultNode, 0);   // only where the settings name a node
    const std::unique_ptr<TSimHead> h = it->Make(PodNode);
    EXPECT_EQ(h->Node(), PodNode);
    EXPECT_TRUE(h->TavixPod());
    EXPECT_EQ(h->PingTimeMs(), TSimHead::TavixSampleMs);
    h->SetTavixSampleMs(0);
    EXPECT_EQ(h->PingTimeMs(), 1);
}

} // namespace SimTavixPodTest
