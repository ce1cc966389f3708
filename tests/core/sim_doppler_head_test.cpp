// The simulated head as a Doppler log: its identity and record in its configuration, the
// parameter handshake, the counts of its data read back as beam speeds along each beam, the
// echo time and clock of its records, a record it cannot count with, its place on the card.

#include "core/byte_order.h"
#include "core/head_records.h"
#include "core/program_image.h"
#include "sim/sim_head.h"
#include "sim/sim_qelm_card.h"
#include "support/head_request.h"

#include <Eigen/Core>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace SimDopplerHeadTest {

using TestSupport::headRequest;
using At = SimDoppler::DataAt;
using PAt = SimDoppler::ParamsAt;

constexpr TNodes DopplerNode = 70;
constexpr int P = ConMsgOffset::Payload;

TSimHead dopplerHead()
{
    TSimHead h(DopplerNode);
    h.SetDoppler(true);
    return h;
}

TConMsg dopplerParamsMsg(const SimDoppler::TParams& rec, int payload = SimDoppler::ParamsSize)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload));
    InitMsgHeader(m, m.Length(), DopplerNode);
    SetMsgType(m, mtDopplerParams, DopplerNode);
    m.setBytes(P, rec.data(), size_t(std::min(payload, SimDoppler::ParamsSize)));
    return m;
}

std::vector<TConMsg> dopplerAsk(TSimHead& h)
{
    h.receive(headRequest(mtSendData, h.Node()));
    return h.TakeAllOutput();
}

bool dopplerNeedsParams(TSimHead& h)
{
    h.TakeAllOutput();
    h.tick();
    const std::vector<TConMsg> out = h.TakeAllOutput();
    EXPECT_EQ(out.size(), 1u);
    return !out.empty() && (out[0].view().u8(P + 7) & TAliveRec::NeedsParamsFlag) != 0;
}

// The beam's unit direction, written out: (cos t cos a, cos t sin a, -sin t).
Eigen::Vector3d dopplerBeamDir(const SimDoppler::TParams& rec, int i)
{
    const double k = std::numbers::pi / 18000;
    const double t = LE::getI16(rec.data() + PAt::BeamTilt + 2 * i) * k;
    const double a = LE::getI16(rec.data() + PAt::BeamAzimuth + 2 * i) * k;
    return {std::cos(t) * std::cos(a), std::cos(t) * std::sin(a), -std::sin(t)};
}

// The console's reading of one beam's counts: F = clock / (ticks / cycles); b = (F - F0) / F0 * c / 2.
double dopplerBeamSpeed(const TConMsgView& v, const SimDoppler::TParams& rec, int i, int ticksAt, int cyclesAt)
{
    const double clock = LE::get32(rec.data() + PAt::ClockFrequency);
    const double f0 = LE::get32(rec.data() + PAt::RefFrequency);
    const double c = LE::get32(rec.data() + PAt::SoundVelocity) / 1000.0;
    const double f = clock / (double(v.u32(P + ticksAt + 4 * i)) / v.u32(P + cyclesAt + 4 * i));
    return (f - f0) / f0 * c / 2;
}

TEST(SimDopplerHead, IdentityAndRecordInItsConfiguration)
{
    TSimHead h = dopplerHead();
    EXPECT_TRUE(h.Doppler());
    EXPECT_EQ(ImageTypeOf(h.VersionWord()), 15);
    const TUserCfg cfg = h.UserCfg();
    EXPECT_EQ(cfg.HeadType(), 15);
    EXPECT_EQ(cfg.GenericSubtype(), 8);
    const SimDoppler::TParams rec = h.DopplerParams();
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), cfg.Bytes.begin() + 46));
    // The fields the console reads.
    EXPECT_EQ(LE::get32(rec.data() + PAt::NominalFrequency), 1000000u);
    EXPECT_EQ(LE::get32(rec.data() + PAt::RefFrequency), 1000000u);
    EXPECT_EQ(LE::getI16(rec.data() + PAt::BeamAzimuth), -4500);
    EXPECT_EQ(LE::getI16(rec.data() + PAt::BeamAzimuth + 4), 13500);
    EXPECT_EQ(LE::getI16(rec.data() + PAt::BeamTilt + 6), -4500);
    EXPECT_EQ(LE::get16(rec.data() + PAt::CycleCount), 400);
    EXPECT_EQ(LE::get32(rec.data() + PAt::SoundVelocity), 1500000u);
    EXPECT_EQ(LE::get32(rec.data() + PAt::ClockFrequency), 100000000u);
    EXPECT_EQ(h.PingTimeMs(), 200);   // one record per step
}

TEST(SimDopplerHead, NeedsParametersUntilARecordArrivesAndCountsWithIt)
{
    TSimHead h = dopplerHead();
    EXPECT_TRUE(dopplerNeedsParams(h));
    SimDoppler::TParams rec = SimDoppler::DefaultParams();
    LE::put32(rec.data() + PAt::ClockFrequency, 50000000);
    h.receive(dopplerParamsMsg(rec, SimDoppler::ParamsSize - 1).view());   // short: ignored
    EXPECT_TRUE(dopplerNeedsParams(h));
    EXPECT_EQ(h.DopplerParams(), SimDoppler::DefaultParams());
    h.receive(dopplerParamsMsg(rec).view());
    EXPECT_FALSE(dopplerNeedsParams(h));
    EXPECT_EQ(h.DopplerParams(), rec);

    // At rest, a 50 MHz clock counts 20000 ticks for 400 cycles of 1 MHz.
    h.SetDopplerMotion({0, 0, 0, 10, 0, 200});
    const std::vector<TConMsg> out = dopplerAsk(h);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].view().u32(P + At::Ticks2), 20000u);
}

TEST(SimDopplerHead, CountsReadBackAsTheBeamSpeedsWithinATick)
{
    struct Case
    {
        TSimDopplerMotion Motion;
    };
    const Case cases[] = {{{0.5, 0.2, 0, 10, 0, 200}}, {{1.0, 0.5, 0.2, 10, 0, 200}}, {{-2, 3, -0.5, 25, 0, 200}}};
    for (const Case& c : cases) {
        TSimHead h = dopplerHead();
        h.SetDopplerMotion(c.Motion);
        const SimDoppler::TParams rec = h.DopplerParams();
        const std::vector<TConMsg> out = dopplerAsk(h);
        ASSERT_EQ(out.size(), 1u);
        const TConMsgView v = out[0].view();
        ASSERT_EQ(v.Length(), TSimHead::DopplerDataLength);
        EXPECT_EQ(v.MsgType(), mtDopplerData);
        EXPECT_EQ(v.Tx(), DopplerNode);
        const Eigen::Vector3d vel(c.Motion.Vx, c.Motion.Vy, c.Motion.Vz);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const double want = dopplerBeamDir(rec, i).dot(vel);
            // One tick of 40000 is 25 Hz, 0.019 m/s; rounding gives half of it at most.
            EXPECT_NEAR(dopplerBeamSpeed(v, rec, i, At::Ticks2, At::Cycles2), want, 0.0095);
            EXPECT_NEAR(dopplerBeamSpeed(v, rec, i, At::Ticks1, At::Cycles1), want, 0.0095);
            EXPECT_EQ(v.u32(P + At::Cycles2 + 4 * i), 400u);
            EXPECT_EQ(v.u32(P + At::Check2 + 4 * i), 400u);
            EXPECT_EQ(v.u32(P + At::Check1 + 4 * i), 400u);
            // The 45-degree slant range there and back at 1500 m/s.
            EXPECT_NEAR(v.u32(P + At::EchoTime + 4 * i), 2 * c.Motion.Altitude * std::sqrt(2.0) / 1500 * 1e6, 0.5);
        }
    }
    // The default motion keeps the four beams apart and inside +-1000 Hz.
    TSimHead h = dopplerHead();
    const std::vector<TConMsg> first = dopplerAsk(h);
    ASSERT_EQ(first.size(), 1u);
    const TConMsgView v = first[0].view();
    std::vector<double> shifts;
    for (int i = 0; i < 4; ++i)
        shifts.push_back(1e8 / (v.u32(P + At::Ticks2 + 4 * i) / 400.0) - 1e6);
    std::sort(shifts.begin(), shifts.end());
    EXPECT_GT(shifts.front(), -1000);
    EXPECT_LT(shifts.back(), 1000);
    for (size_t i = 1; i < shifts.size(); ++i)
        EXPECT_GT(shifts[i] - shifts[i - 1], 100);
    EXPECT_EQ(v.u32(P + At::EchoTime), 18856u);   // 10 m up
}

TEST(SimDopplerHead, RecordsStepTheirClock)
{
    TSimHead h = dopplerHead();
    h.SetDopplerMotion({0.5, 0.2, 0, 10, 86400000 - 300, 200});
    std::vector<uint32_t> times;
    for (int k = 0; k < 3; ++k)
        times.push_back(dopplerAsk(h)[0].view().u32(P + At::Time1));
    // Round midnight the millisecond of day starts again.
    EXPECT_EQ(times, (std::vector<uint32_t>{86400000 - 100, 100, 300}));
    EXPECT_EQ(h.DopplerSamples(), 3);
}

TEST(SimDopplerHead, ARecordItCannotCountWithGivesEmptyCounts)
{
    // No reference frequency, no clock: the beams count nothing, the echo still comes back.
    for (int at : {PAt::RefFrequency, PAt::ClockFrequency}) {
        SCOPED_TRACE(at);
        SimDoppler::TParams rec = SimDoppler::DefaultParams();
        LE::put32(rec.data() + at, 0);
        const SimDoppler::TData d = SimDopplerRecord(rec, TSimDopplerMotion{}, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(LE::get32(d.data() + At::Ticks2 + 4 * i), 0u);
            EXPECT_EQ(LE::get32(d.data() + At::Cycles1 + 4 * i), 0u);
            EXPECT_EQ(LE::get32(d.data() + At::EchoTime + 4 * i), 18856u);
        }
    }
}

TEST(SimDopplerHead, OnTheCardAsSimDopplerNode)
{
    const auto& kinds = TSimQelmCard::HeadKinds();
    const auto it = std::find_if(kinds.begin(), kinds.end(),
                                 [](const TSimQelmCard::HeadKind& k) { return std::strcmp(k.NodeValue, "SimDopplerNode") == 0; });
    ASSERT_NE(it, kinds.end());
    EXPECT_EQ(it->DefaultNode, 0);   // none unless the settings name a node
    const std::unique_ptr<TSimHead> h = it->Make(TNodes(70));
    EXPECT_EQ(h->Node(), 70);
    EXPECT_TRUE(h->Doppler());
}

} // namespace SimDopplerHeadTest
