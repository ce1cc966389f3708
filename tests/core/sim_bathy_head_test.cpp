// The simulated head as a bathy head: its identity and calibration in each image type's layout,
// the parameter handshake, the counts of its data as the console's formulas read them back, the
// scripted dive, its faults and its place on the simulated card.

#include "core/byte_order.h"
#include "core/head_records.h"
#include "core/program_image.h"
#include "sensors/seawater.h"
#include "sim/sim_head.h"
#include "sim/sim_qelm_card.h"
#include "support/head_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace SimBathyHeadTest {

using TestSupport::headRequest;
using At = SimBathy::DataAt;

// The node every helper addresses; OnTheCardAsSimBathyNode expects the card's bathy kind to
// default to this same 40.
constexpr TNodes BathyNode = 40;
// Every field offset in SimBathy::DataAt and ParamsAt counts from the payload, so each read and
// write adds P.
constexpr int P = ConMsgOffset::Payload;

// A rejected image type only records a non-fatal failure, so the head is still returned and the
// rest of the test runs against it.
TSimHead bathyHead(int imageType)
{
    TSimHead h(BathyNode);
    EXPECT_TRUE(h.SetBathy(imageType));
    return h;
}

// A payload shorter than ParamsSize gets no fields written, which lets a test send a block the
// head must refuse as too short.
TConMsg bathyParams(uint32_t tempN, uint32_t pressN, int payload = SimBathy::ParamsSize)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload));
    InitMsgHeader(m, m.Length(), BathyNode);
    SetMsgType(m, mtBathyParams, BathyNode);
    if (payload >= SimBathy::ParamsSize) {
        m.setU32(P + SimBathy::ParamsAt::TempN, tempN);
        m.setU32(P + SimBathy::ParamsAt::PressN, pressN);
    }
    return m;
}

// One data request and its answers.
std::vector<TConMsg> bathyAsk(TSimHead& h)
{
    // TakeAllOutput drains everything queued, so anything left over from an earlier tick comes
    // back with the answers.
    h.receive(headRequest(mtSendData, h.Node()));
    return h.TakeAllOutput();
}

bool bathyNeedsParams(TSimHead& h)
{
    // Earlier output is dropped first so that the one tick's alive is the only message looked at.
    h.TakeAllOutput();
    h.tick();
    const std::vector<TConMsg> out = h.TakeAllOutput();
    EXPECT_EQ(out.size(), 1u);
    // The empty check keeps out[0] from being read when the expectation above has already failed;
    // the flag sits in payload byte 7 of the alive.
    return !out.empty() && (out[0].view().u8(P + 7) & TAliveRec::NeedsParamsFlag) != 0;
}

// The console's reading of a data message, written from the formulas: quartz pressure and
// temperature, the CT calibration, the altitude from the echo.
struct BathyReading
{
    // Altitude starts at -1 and keeps it when the message carries NoEcho.
    double Psi = 0, QuartzT = 0, Cond = 0, CtT = 0, Altitude = -1;
};
BathyReading bathyRead(const TConMsg& m, const TSimBathyCal& c, double soundSpeed)
{
    using C = TSimBathyCal;
    const TConMsgView v = m.view();
    BathyReading r;
    // With the clock in MHz, counts over cycles times f is a period in microseconds: 4,080,000 /
    // (40000 * 20) = 5.1 us at 20 MHz.
    const double f = c.ClockHz / 1e6;
    const double tauT = v.u32(P + At::TempCounts) / (v.u32(P + At::TempCycles) * f);
    const double tauP = v.u32(P + At::PressCounts) / (v.u32(P + At::PressCycles) * f);
    // The polynomial variable is the temperature period less U0: 5.1 - 5 = 0.1 in the worked
    // quartz case.
    const double u = tauT - c.Dq[C::U0];
    const double cc = c.Dq[C::C1] + c.Dq[C::C2] * u + c.Dq[C::C3] * u * u;
    const double d = c.Dq[C::D1] + c.Dq[C::D2] * u;
    const double t0 = c.Dq[C::T1] + c.Dq[C::T2] * u + c.Dq[C::T3] * u * u + c.Dq[C::T4] * std::pow(u, 3) +
                      c.Dq[C::T5] * std::pow(u, 4);
    // x is (t0 / tauP) squared; with t0 of 30 and tauP of 29 it is 900/841, which the worked case
    // turns into 1405.060 psi.
    const double x = t0 * t0 / (tauP * tauP);
    r.Psi = cc * (1 - x) * (1 - d * (1 - x));
    r.QuartzT = c.Dq[C::Y1] * u + c.Dq[C::Y2] * u * u + c.Dq[C::Y3] * std::pow(u, 3);
    // The CT values are linear in the raw count: a raw value equal to full reads CH or TH, and one
    // equal to zero reads CL or TL.
    const double z = v.u16(P + At::Zero), full = v.u16(P + At::Full);
    r.Cond = c.Ct[C::CH] + (c.Ct[C::CH] - c.Ct[C::CL]) * (v.u16(P + At::Cond) - full) / (full - z);
    r.CtT = c.Ct[C::TH] + (c.Ct[C::TH] - c.Ct[C::TL]) * (v.u16(P + At::CtTemp) - full) / (full - z);
    const uint32_t echo = v.u32(P + At::Echo);
    // Worked: an echo of 1000 at 1500 m/s gives 1000 * 1500 / 2000 * 0.2 / 1000 = 0.15.
    if (echo != SimBathy::NoEcho)
        r.Altitude = echo * soundSpeed / 2000 * 0.2 / 1000;
    return r;
}

TEST(SimBathyHead, IdentityAndCalibrationInEachImageTypesLayout)
{
    TSimHead other(BathyNode);
    // Type 3 is refused, and the head keeps image type 0.
    EXPECT_FALSE(other.SetBathy(3));
    EXPECT_EQ(other.BathyImageType(), 0);

    for (int type : {2, 4}) {
        SCOPED_TRACE(type);
        TSimHead h = bathyHead(type);
        EXPECT_EQ(h.BathyImageType(), type);
        // The version word must carry the same image type as the head, so both identities agree.
        EXPECT_EQ(ImageTypeOf(h.VersionWord()), type);
        h.receive(headRequest(mtSendBBUser, BathyNode));
        const std::vector<TConMsg> out = h.TakeAllOutput();
        ASSERT_EQ(out.size(), 1u);
        TUserCfg cfg;
        // The configuration is copied out of the reply payload byte for byte, so the offsets below
        // are payload offsets.
        out[0].view().copyOut(P, cfg.Bytes.data(), cfg.Bytes.size());
        EXPECT_EQ(cfg.HeadType(), type);

        // The fixed words as the configuration dialogs write them: 10 MHz and a count scale of
        // 0.001220703125, whose high halves read as float32 14.192093 and 0.828125.
        const uint8_t* b = cfg.Bytes.data();
        // The two image types place the clock and scale words at different offsets; type 2 at 162
        // and 230, type 4 at 106 and 170.
        const int clockAt = type == 2 ? 162 : 106, scaleAt = type == 2 ? 230 : 170;
        if (type == 2) {
            // In type 2 the clock's low word is zero, while type 4 holds the integer 10000000 in a
            // single word.
            EXPECT_EQ(LE::get32(b + clockAt), 0u);
            EXPECT_EQ(LE::getF32(b + clockAt + 4), 14.192093f);
        } else {
            EXPECT_EQ(LE::get32(b + clockAt), 10000000u);
        }
        EXPECT_EQ(LE::get32(b + scaleAt), 0u);
        EXPECT_EQ(LE::getF32(b + scaleAt + 4), 0.828125f);

        const TSimBathyCal d = TSimBathyCal::Default();
        // The calibration the head reports must equal the defaults, with the clock and scale read
        // back from the layout.
        const TSimBathyCal c = h.BathyCal();
        EXPECT_EQ(c.DqSerNo, d.DqSerNo);
        EXPECT_EQ(c.CtSerNo, d.CtSerNo);
        EXPECT_EQ(c.ClockHz, 10e6);
        EXPECT_EQ(c.CountScale, 0.001220703125);
        EXPECT_EQ(c.Ct, d.Ct);
        // Type 4 coefficients pass through float, so the default is rounded the same way before it
        // is compared.
        for (size_t i = 0; i < d.Dq.size(); ++i)   // type 4 keeps float32 coefficients
            EXPECT_EQ(c.Dq[i], type == 2 ? d.Dq[i] : double(float(d.Dq[i]))) << i;
        // The CT serial number also moves with the layout: 170 for type 2 and 110 for type 4.
        EXPECT_EQ(LE::get32(b + (type == 2 ? 170 : 110)), d.CtSerNo);
    }
}

TEST(SimBathyHead, NeedsParametersUntilABlockArrivesAndCountsWithItsCycles)
{
    TSimHead h = bathyHead(2);
    EXPECT_TRUE(bathyNeedsParams(h));

    // One byte short of ParamsSize, so the head keeps asking for parameters.
    h.receive(bathyParams(0, 0, SimBathy::ParamsSize - 1));   // short: not a block
    EXPECT_TRUE(bathyNeedsParams(h));

    // Before any block it counts with the default cycles.
    std::vector<TConMsg> out = bathyAsk(h);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Length(), TSimHead::BathyDataLength);
    EXPECT_EQ(out[0].MsgType(), mtBathyData);
    // Without a block, the defaults of 40000 temperature cycles and 10000 pressure cycles are
    // used.
    EXPECT_EQ(out[0].view().u32(P + At::TempCycles), 40000u);
    EXPECT_EQ(out[0].view().u32(P + At::PressCycles), 10000u);

    h.receive(bathyParams(30000, 20000));
    EXPECT_FALSE(bathyNeedsParams(h));
    out = bathyAsk(h);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].view().u32(P + At::TempCycles), 30000u);
    EXPECT_EQ(out[0].view().u32(P + At::PressCycles), 20000u);
    // The stored block keeps the values it was sent at its own offsets.
    EXPECT_EQ(LE::get32(h.BathyParams().data() + SimBathy::ParamsAt::TempN), 30000u);

    // A block for another node is not taken; a reboot asks again.
    TConMsg foreign = bathyParams(1, 1);
    // The same block readdressed to node 41 must leave the stored 30000 unchanged.
    foreign.setRx(BathyNode + 1);
    h.receive(foreign);
    EXPECT_EQ(LE::get32(h.BathyParams().data() + SimBathy::ParamsAt::TempN), 30000u);
    // A reboot drops the block, and the alive asks for parameters again.
    h.receive(headRequest(mtReBoot, BathyNode));
    EXPECT_TRUE(bathyNeedsParams(h));
}

TEST(SimBathyHead, WorkedQuartzCaseGivesItsCounts)
{
    // 20 MHz, U0 5, Y1 100, C1 -20000, D1 0.02, T1 30: 10 degC is tauT 5.1 us and tauP 29.0 us
    // is 1405.060 psi, so 40000 and 10000 cycles count 4,080,000 and 5,800,000 ticks.
    TSimBathyCal c = TSimBathyCal::Default();
    c.ClockHz = 20e6;
    TSimBathyWater w;
    const double x = 30.0 * 30.0 / (29.0 * 29.0);
    w.AbsolutePsi = -20000 * (1 - x) * (1 - 0.02 * (1 - x));
    EXPECT_NEAR(w.AbsolutePsi, 1405.060, 5e-4);
    w.Temperature = 10;
    // At 20 MHz the temperature counts are 5.1 us * 20 * 40000 = 4,080,000 and the pressure counts
    // are 29.0 us * 20 * 10000 = 5,800,000.
    const TSimBathyCounts n = SimBathyCountsFor(c, w, 40000, 10000, 0);
    EXPECT_EQ(n.TempCounts, 4080000u);
    EXPECT_EQ(n.PressCounts, 5800000u);
    EXPECT_EQ(n.Echo, SimBathy::NoEcho);
}

TEST(SimBathyHead, CountsReadBackAsTheDiveWithinCountRounding)
{
    for (int type : {2, 4}) {
        SCOPED_TRACE(type);
        TSimHead h = bathyHead(type);
        h.receive(bathyParams(40000, 10000));
        const TSimBathyCal c = h.BathyCal();
        // A tick of pressure counts is worth under 0.02 psi here, a CT count 70/64900 mS/cm.
        for (int k = 0; k < 480; ++k) {
            // The water is taken before each request, as the state that request is expected to
            // report.
            const TSimBathyWater w = h.BathyWater();
            const std::vector<TConMsg> out = bathyAsk(h);
            ASSERT_EQ(out.size(), 1u);
            // All 480 requests advance the dive, but only every twentieth answer is read back.
            if (k % 20 != 0)
                continue;
            SCOPED_TRACE(k);
            const BathyReading r = bathyRead(out[0], c, w.SoundSpeed);
            EXPECT_NEAR(r.Psi, w.AbsolutePsi, 0.02);
            EXPECT_NEAR(r.QuartzT, w.Temperature, 1e-3);
            EXPECT_NEAR(r.Cond, w.Conductivity, 0.6e-3);
            EXPECT_NEAR(r.CtT, w.Temperature, 0.4e-3);
            EXPECT_NEAR(r.Altitude, w.Altitude, 1e-4);
            EXPECT_EQ(out[0].view().u32(P + At::DqSerNo), c.DqSerNo);
            EXPECT_EQ(out[0].view().u32(P + At::CtSerNo), c.CtSerNo);
            // Head time steps 250 per sample, the head's ping time.
            EXPECT_EQ(out[0].view().u32(P + At::HeadTime), uint32_t(k * 250));
            // The internal temperature is a signed 16-bit count times InternalTempStep, expected 8
            // degrees above the water.
            EXPECT_NEAR(int16_t(out[0].view().u16(P + At::Internal)) * SimBathy::InternalTempStep, w.Temperature + 8,
                        0.062);
        }
        EXPECT_EQ(h.BathySamples(), 480);
    }
}

TEST(SimBathyHead, DiveFollowsItsScript)
{
    const TSimBathyDive d = TSimBathyDive::Default();
    // The script lasts 120 s, yet the row at 150 s still expects 30.5 m, the depth it gives at 90
    // s.
    EXPECT_EQ(d.Duration(), 120);
    struct Row
    {
        double t, depth;
    };
    for (Row r : std::vector<Row>{{0, 1}, {30, 30.5}, {60, 60}, {90, 30.5}, {150, 30.5}}) {
        SCOPED_TRACE(r.t);
        const TSimBathyWater w = SimBathyWaterAt(d, r.t);
        EXPECT_NEAR(w.Depth, r.depth, 1e-9);
        // The console's depth from this pressure and density is the script's.
        EXPECT_NEAR(w.GaugeBar / w.Density * Seawater::MetresPerBar, w.Depth, 1e-9);
        // Absolute psi is gauge pressure plus a 1000 mbar barometer in psi.
        EXPECT_NEAR(w.AbsolutePsi, w.GaugeBar * 14.5037681 + 0.0145037681 * 1000, 1e-9);
        EXPECT_NEAR(w.Density, Seawater::Density(w.Salinity, w.Temperature, w.GaugeBar) / 1000, 1e-6);
        double s = 0;
        // Conductivity is taken as a ratio to 42.914, and pressure goes in as bar times 10.
        ASSERT_TRUE(Seawater::PracticalSalinity(w.Conductivity / 42.914, w.Temperature, w.GaugeBar * 10, s));
        EXPECT_NEAR(w.Salinity, s, 1e-6);
        EXPECT_GT(w.Salinity, 30);
        EXPECT_LT(w.Salinity, 37);
        EXPECT_NEAR(w.SoundSpeed, Seawater::SoundSpeed(w.Salinity, w.Temperature, w.GaugeBar), 1e-9);
        // The seabed is at 75 m, so altitude is 75 minus depth.
        EXPECT_NEAR(w.Altitude, 75 - r.depth, 1e-9);
        EXPECT_TRUE(w.Echo);
    }

    // Gravity and barometer as the console is set; the seabed out of the altimeter's reach.
    TSimBathyDive g = d;
    g.Gravity = 9.78;
    g.BarometerMbar = 1013;
    // At 30 s the altitude is 75 - 30.5 = 44.5 m, beyond the 40 m reach, so there is no echo; at
    // 60 s it is 15 m, and an echo returns.
    g.MaxAltitude = 40;
    const TSimBathyWater w = SimBathyWaterAt(g, 30);
    // Depth scales by standard gravity over the set 9.78, so the script's 30.5 m holds.
    EXPECT_NEAR(w.GaugeBar / w.Density * Seawater::MetresPerBar * 9.80665 / 9.78, 30.5, 1e-9);
    EXPECT_NEAR(w.AbsolutePsi - w.GaugeBar * 14.5037681, 0.0145037681 * 1013, 1e-9);
    EXPECT_FALSE(w.Echo);
    EXPECT_TRUE(SimBathyWaterAt(g, 60).Echo);
}

TEST(SimBathyHead, Faults)
{
    struct Row
    {
        const char* name;
        TSimHead::TBathyFaults faults;
    };
    const std::vector<Row> rows = {
        {"foreign quartz", {true, false, false, false}},
        {"foreign CT", {false, true, false, false}},
        {"no echo", {false, false, true, false}},
        {"zero reference", {false, false, false, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TSimHead h = bathyHead(4);
        const TSimBathyCal c = h.BathyCal();
        h.SetBathyFaults(r.faults);
        const std::vector<TConMsg> out = bathyAsk(h);
        ASSERT_EQ(out.size(), 1u);
        const TConMsgView v = out[0].view();
        // Each row turns on one fault, and each check must change only when its own flag is set.
        EXPECT_EQ(v.u32(P + At::DqSerNo) != c.DqSerNo, r.faults.ForeignQuartz);
        EXPECT_EQ(v.u32(P + At::CtSerNo) != c.CtSerNo, r.faults.ForeignCt);
        EXPECT_EQ(v.u32(P + At::Echo) == SimBathy::NoEcho, r.faults.NoEcho);
        // The zero reference reads 200 under HighZero, and 100 otherwise.
        EXPECT_EQ(v.u16(P + At::Zero), r.faults.HighZero ? 200 : 100);
    }

    // Truncation cuts the next data message only; silence stops alives and answers.
    TSimHead h = bathyHead(2);
    // The cut applies to the next data message only, so the alive from this tick arrives whole.
    h.TruncateNext(60, mtBathyData);
    h.tick();
    std::vector<TConMsg> out = h.TakeAllOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].MsgType(), mtAlive);
    out = bathyAsk(h);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Length(), 60);
    // The message after the cut is full length again.
    EXPECT_EQ(bathyAsk(h).at(0).Length(), TSimHead::BathyDataLength);

    // Silence(2) lasts two turns: in each, a request gets no answer and a tick gives no alive.
    h.Silence(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(bathyAsk(h).empty());
        h.tick();
        EXPECT_FALSE(h.HasOutput());
    }
    // bathyAsk does not drain first, so this tick's alive comes back together with the answer.
    h.tick();
    EXPECT_EQ(bathyAsk(h).size(), 2u);   // the alive, then the answer
}

TEST(SimBathyHead, OnTheCardAsSimBathyNode)
{
    const auto& kinds = TSimQelmCard::HeadKinds();
    const auto it = std::find_if(kinds.begin(), kinds.end(),
                                 [](const TSimQelmCard::HeadKind& k) { return std::strcmp(k.NodeValue, "SimBathyNode") == 0; });
    ASSERT_NE(it, kinds.end());
    EXPECT_EQ(it->DefaultNode, 40);
    // Make builds the head at the node it is given; here that is the default of 40.
    const std::unique_ptr<TSimHead> h = it->Make(TNodes(it->DefaultNode));
    EXPECT_EQ(h->Node(), 40);
    EXPECT_EQ(h->BathyImageType(), 4);
    EXPECT_EQ(h->PingTimeMs(), 250);   // one sample period per data request
}

} // namespace SimBathyHeadTest
