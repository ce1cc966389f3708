// The simulated head as a profiler: identity, the profile line's bytes, how limits fold into
// bearings, the scene the samples time, lockout and range time, the ping-time records and the
// scripted sync and motor errors.

#include "core/byte_order.h"
#include "core/device_defs.h"
#include "core/head_records.h"
#include "core/sonar_processor.h"
#include "sim/sim_head.h"
#include "support/head_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using TestSupport::headRequest;

namespace {

constexpr TNodes PrfNode = 20;
constexpr double PrfPi = 3.14159265358979323846;

TSimHead prfHead(double x = 0)
{
    TSimHead h(PrfNode);
    h.SetProfiler(true);
    h.SetProfilerOffset(x, 0);
    return h;
}

// Sends the block as command 29, then asks for one line and returns it (whole: no part size).
TConMsg prfLineFor(TSimHead& h, const TSonarParamsRec& p)
{
    h.receive(MakeParamsCommand(p, h.Node()));
    h.TakeAllOutput();
    h.receive(headRequest(mtSendData, h.Node()));
    std::vector<TConMsg> out = h.TakeAllOutput();
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? TConMsg() : out.front();
}

TConMsg prfNextLine(TSimHead& h)
{
    h.receive(headRequest(mtSendData, h.Node()));
    std::vector<TConMsg> out = h.TakeAllOutput();
    return out.empty() ? TConMsg() : out.front();
}

TSonarParamsRec prfBlock(uint16_t left, uint16_t right, uint8_t step, bool clockwise)
{
    TSonarParamsRec p = TSimHead::ProfilerStartParams();
    p.SetLeftLimit(left);
    p.SetRightLimit(right);
    p.SetStep(step);
    p.SetHeadControls(TPrfCtrlSet(p.HeadControls()).set(p_right, clockwise).word());
    return p;
}

void prfSetWord(TSonarParamsRec& p, int at, uint16_t v) { LE::put16(p.data() + at, v); }

uint16_t prfSample(const TConMsg& m, int k) { return m.view().u16(size_t(TSimHead::ProfileAt::Samples + 2 * k)); }
int prfCount(const TConMsg& m) { return m.view().u16(TSimHead::ProfileAt::Count); }

// The point a sample puts in the picture: the head plus the range along the bearing.
struct PrfPoint
{
    double x, y;
};
PrfPoint prfPointOf(double hx, double hy, uint16_t bearing, uint16_t sampleUs)
{
    const double r = sampleUs * TSimHead::SoundSpeed / 2000.0;
    const double a = bearing * 2 * PrfPi / 6400;
    return {hx - std::sin(a) * r, hy - std::cos(a) * r};
}

// The bearing of the ray from (hx, hy) through (x, y), in the picture's sense.
double prfBearingTo(double hx, double hy, double x, double y)
{
    const double a = std::atan2(-(x - hx), -(y - hy));
    return std::fmod(a * 6400 / (2 * PrfPi) + 6400, 6400);
}

} // namespace

TEST(SimProfilerHead, IdentityIsAScanningHeadsAndAlivesCarryTheBearing)
{
    TSimHead h = prfHead();
    EXPECT_TRUE(h.Profiler());
    EXPECT_EQ(h.VersionRecord().HeadType(), 1) << "image type 1";
    const TUserCfg cfg = h.UserCfg();
    EXPECT_EQ(cfg.Bytes[TUserCfg::HeadTypeAt], 1);
    EXPECT_NE(LE::get16(cfg.Bytes.data() + TSimHead::Channel0KHzAt), 0);
    EXPECT_NE(LE::get16(cfg.Bytes.data() + TSimHead::Channel1KHzAt), 0) << "two channels";
    EXPECT_EQ(cfg.Bytes[82], 0) << "no tilt";
    EXPECT_EQ(cfg.Bytes[145], 0);
    EXPECT_EQ(h.Params().HeadType(), 5) << "the profiler block until one is sent";
    EXPECT_EQ(h.Params().HeadControls(), 0x0304);

    // The alive's word at byte 5 is where the transducer points: where the last line ended.
    h.receive(MakeParamsCommand(prfBlock(100, 900, 50, true), PrfNode));
    h.TakeAllOutput();
    auto aliveBearing = [&h] {
        h.tick();
        const std::vector<TConMsg> out = h.TakeAllOutput();
        EXPECT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front().MsgType(), mtAlive);
        return int(out.front().view().u16(ConMsgOffset::Payload + 5));
    };
    EXPECT_EQ(aliveBearing(), 100) << "at the start of its sweep";
    h.receive(headRequest(mtSendData, PrfNode));
    h.TakeAllOutput();
    EXPECT_EQ(aliveBearing(), 900);

    // The sonar keeps its alives as they were.
    TSimHead sonar(2);
    sonar.tick();
    EXPECT_EQ(sonar.TakeAllOutput().front().view().u16(ConMsgOffset::Payload + 5), 0);
}

TEST(SimProfilerHead, LineEchoesItsBlockAndParses)
{
    TSimHead h = prfHead();
    TSonarParamsRec p = prfBlock(0, 6399, 16, true);
    p.SetHeadControls(TPrfCtrlSet(p.HeadControls()).set(p_chan2).word());
    p.SetRange(35, 0);
    p.SetTxDds(0, 0x01010101);
    p.SetTxDds(1, 0x12345678);
    p.SetChanGain(0, 0x11);
    p.SetChanGain(1, 0x77);
    p.SetChanSlope(0, 0x0101);
    p.SetChanSlope(1, 0x0203);
    const TConMsg m = prfLineFor(h, p);
    const TConMsgView v = m.view();

    EXPECT_EQ(v.MsgType(), mtHeadData);
    EXPECT_EQ(v.Tx(), PrfNode);
    EXPECT_EQ(prfCount(m), 400) << "6399 / 16 + 1";
    EXPECT_EQ(v.Length(), 42 + 2 * 400);
    EXPECT_EQ(v.u16(15), 27 + 2 * 400) << "N, no records";
    EXPECT_EQ(v.u8(17), 5);
    EXPECT_EQ(v.u8(TSimHead::ProfileAt::Status), 0);
    EXPECT_EQ(v.u16(TSimHead::ProfileAt::Control), p.HeadControls());
    EXPECT_EQ(v.u16(TSimHead::ProfileAt::Range), 35);
    EXPECT_EQ(v.u32(TSimHead::ProfileAt::TxDds), 0x12345678u) << "the active channel's";
    EXPECT_EQ(v.u8(TSimHead::ProfileAt::Gain), 0x77);
    EXPECT_EQ(v.u16(TSimHead::ProfileAt::Slope), 0x0203);
    EXPECT_EQ(v.u16(TSimHead::ProfileAt::LeftLimit), 0);
    EXPECT_EQ(v.u16(TSimHead::ProfileAt::RightLimit), 6399);
    EXPECT_EQ(v.u8(TSimHead::ProfileAt::Step), 16);

    TConMsg copy = m;
    TProfileProcessor proc;
    ASSERT_TRUE(proc.Process(copy));
    proc.ParseRecords();
    EXPECT_TRUE(proc.Valid());
    EXPECT_EQ(proc.SampleCount(), 400);
    EXPECT_EQ(proc.TxNode(), PrfNode);

    // A gains command alone changes what the next line echoes.
    TSonarParamsRec g = h.Params();
    g.SetChanGain(1, 0x42);
    h.receive(MakeGainsCommand(g, PrfNode));
    EXPECT_EQ(prfNextLine(h).view().u8(TSimHead::ProfileAt::Gain), 0x42);
}

TEST(SimProfilerHead, LimitsFoldIntoOneTurnBeforeUse)
{
    struct Case
    {
        const char* what;
        uint16_t left, right;
        uint8_t step;
        bool clockwise;
        int count;
        std::vector<uint16_t> first;   // the first bearings
        uint16_t last;
    };
    const Case cases[] = {
        {"full turn clockwise", 0, 6399, 16, true, 400, {0, 16, 32}, 6384},
        {"mirrored: right 6400 is 0, going back", 1, 6400, 16, false, 400, {0, 6384, 6368}, 16},
        {"sector across 0, clockwise", 6000, 400, 100, true, 9, {6000, 6100, 6200, 6300, 0}, 400},
        {"the same sector going back", 6000, 400, 100, false, 9, {400, 300, 200, 100, 0, 6300}, 6000},
        {"limits past a turn", 6500, 7000, 100, true, 6, {100, 200}, 600},
        {"fine steps stop at 800 samples", 0, 6399, 3, true, 800, {0, 3, 6}, 2397},
        {"one bearing", 1000, 1000, 16, true, 1, {1000}, 1000},
        {"step 0: one sample", 1000, 2000, 0, true, 1, {1000}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSonarParamsRec p = prfBlock(c.left, c.right, c.step, c.clockwise);
        const std::vector<uint16_t> b = TSimHead::ProfileBearings(p, c.clockwise);
        ASSERT_EQ(int(b.size()), c.count);
        for (size_t k = 0; k < c.first.size(); ++k)
            EXPECT_EQ(b[k], c.first[k]) << "bearing " << k;
        EXPECT_EQ(b.back(), c.last);

        // The line carries one sample per bearing, each the scene's time on that bearing, and
        // echoes the limits as they came, 6400 included.
        TSimHead h = prfHead(-200);
        const TConMsg m = prfLineFor(h, p);
        ASSERT_EQ(prfCount(m), c.count);
        EXPECT_EQ(m.view().u16(TSimHead::ProfileAt::RightLimit), c.right);
        for (int k = 0; k < c.count; ++k)
            ASSERT_EQ(prfSample(m, k), TSimHead::ProfileSample(h.ProfilerScene(), -200, 0, b[size_t(k)], p)) << k;
        EXPECT_EQ(h.Bearing(), c.last);
    }
}

TEST(SimProfilerHead, AlternateScanTurnsEveryLineAndSaysWhichWay)
{
    TSimHead h = prfHead();
    TSonarParamsRec p = prfBlock(1000, 2000, 100, false);
    p.SetHeadControls(TPrfCtrlSet(p.HeadControls()).set(p_alt).word());
    const TConMsg a = prfLineFor(h, p);
    const TConMsg b = prfNextLine(h);
    const TConMsg c = prfNextLine(h);
    const auto clockwise = [](const TConMsg& m) { return (m.view().u16(TSimHead::ProfileAt::Control) & 4) != 0; };
    EXPECT_TRUE(clockwise(a));
    EXPECT_FALSE(clockwise(b));
    EXPECT_TRUE(clockwise(c));
    EXPECT_EQ(h.Bearing(), 2000);
    EXPECT_EQ(prfCount(b), 11);

    // Without p_alt, a clear bit 2 starts every line at the right limit.
    h.receive(MakeParamsCommand(prfBlock(1000, 2000, 100, false), PrfNode));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(clockwise(prfNextLine(h)));
        EXPECT_EQ(h.Bearing(), 1000);
    }
}

TEST(SimProfilerHead, ScenePredictsTheRangeAtABearing)
{
    const TProfilerScene s;   // bed 1500, trench at -600 (200 deep), pipe of 250 at 500
    struct Case
    {
        const char* what;
        double x, y, bearing, range;
    };
    const Case cases[] = {
        {"straight down to the bed", 0, 0, 3200, 1500},
        {"down from a head lower down", 0, 300, 3200, 1200},
        {"down into the trench", -600, 0, 3200, 1700},
        {"down onto the pipe", 500, 0, 3200, 1250},
        {"slanting to the bed", 0, 0, 3000, 1500 / std::cos(200 * 2 * PrfPi / 6400)},
        {"up: nothing", 0, 0, 0, 0},
        {"level: nothing", 0, 0, 1600, 0},
        {"level the other way", 0, 0, 4800, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(s.RangeAt(c.x, c.y, c.bearing), c.range, 1e-6) << c.what;

    // Points of the scene are where rays from two heads meet them: each head finds the same
    // surface point at its own range.
    const struct
    {
        double x, y;
    } points[] = {{0, 1500}, {-1200, 1500}, {-600, 1700}, {500, s.PipeCentreY() - 125}, {900, 1500}};
    for (const double hx : {-200.0, 200.0})
        for (const auto& q : points)
            EXPECT_NEAR(s.RangeAt(hx, 0, prfBearingTo(hx, 0, q.x, q.y)), std::hypot(q.x - hx, q.y), 1e-6)
                << "head " << hx << " to (" << q.x << ", " << q.y << ")";

    // Seeded scenes: the same seed the same scene; the bed stays in the default range's reach.
    EXPECT_EQ(TProfilerScene::Seeded(7), TProfilerScene::Seeded(7));
    EXPECT_FALSE(TProfilerScene::Seeded(7) == TProfilerScene::Seeded(8));
    for (uint32_t seed : {0u, 1u, 2u, 99u}) {
        const TProfilerScene r = TProfilerScene::Seeded(seed);
        EXPECT_EQ(r.BedDepth, 1500);
        EXPECT_LT(r.TrenchCentre + r.TrenchTopHalfWidth, 0) << seed;
        EXPECT_GT(r.PipeX - r.PipeDiameter / 2, 0) << seed;
        EXPECT_GT(r.TrenchTopHalfWidth, r.TrenchFloorHalfWidth) << seed;
    }
}

TEST(SimProfilerHead, MasterAndMirroredSlaveSeeOneSeabed)
{
    // The pair as the console drives it: the master clockwise over the full turn, the slave with
    // the mirrored block (limits 1 and 6400, bit 2 toggled). Every echo of either head, put back
    // into the scene from its head, lies on the scene: on the bed, in the trench or on the pipe.
    TSimHead master = prfHead(-200), slave = prfHead(200);
    const TProfilerScene s = master.ProfilerScene();
    slave.SetProfilerScene(s);
    const TSonarParamsRec mp = TSimHead::ProfilerStartParams();
    TSonarParamsRec sp = prfBlock(1, 6400, 16, false);
    const struct
    {
        TSimHead& h;
        const TSonarParamsRec& p;
        double x;
    } pair[] = {{master, mp, -200}, {slave, sp, 200}};
    for (const auto& head : pair) {
        const TConMsg m = prfLineFor(head.h, head.p);
        const std::vector<uint16_t> b = TSimHead::ProfileBearings(head.p, head.x < 0);
        ASSERT_EQ(prfCount(m), int(b.size()));
        int bed = 0, trench = 0, pipe = 0;
        for (size_t k = 0; k < b.size(); ++k) {
            const uint16_t t = prfSample(m, int(k));
            if (t == 0)
                continue;
            const PrfPoint q = prfPointOf(head.x, 0, b[k], t);
            if (std::hypot(q.x - s.PipeX, q.y - s.PipeCentreY()) < s.PipeDiameter / 2 + 1) {
                ++pipe;
            } else if (std::fabs(q.x - s.TrenchCentre) < s.TrenchTopHalfWidth) {
                EXPECT_GT(q.y, s.BedDepth - 1) << "in the trench, at " << b[k];
                EXPECT_LT(q.y, s.BedDepth + s.TrenchDepth + 1) << "in the trench, at " << b[k];
                ++trench;
            } else {
                EXPECT_NEAR(q.y, s.BedDepth, 1.0) << "on the bed, at bearing " << b[k];
                ++bed;
            }
        }
        EXPECT_GT(bed, 10) << head.x;
        EXPECT_GT(trench, 2) << head.x;
        EXPECT_GT(pipe, 2) << head.x;
    }
    // Mirrored, the slave's k-th bearing is the master's reflected.
    EXPECT_EQ(TSimHead::ProfileBearings(sp, false)[1], 6400 - TSimHead::ProfileBearings(mp, true)[1]);
}

TEST(SimProfilerHead, LockoutRangeTimeAndTensOfMicroseconds)
{
    const TProfilerScene s;
    // Straight down the bed is 1500 mm: 2033.9 us two-way at 1475 m/s; 3000 (300) on a slant of
    // 2212.5 mm, which a ray 47 degrees off the vertical passes.
    struct Case
    {
        const char* what;
        uint16_t lockoutUs, rangeTime;   // block words 43 and 37
        bool tens;
        uint16_t bearing, sample;
    };
    const Case cases[] = {
        {"default block", 500, 30, false, 3200, 2034},
        {"tens of us", 500, 30, true, 3200, 203},
        {"inside the lockout reads 0", 2100, 30, false, 3200, 0},
        {"just past the lockout", 2033, 30, false, 3200, 2034},
        {"beyond the range time reads 0", 500, 20, false, 3200, 0},
        {"within a longer range", 500, 21, false, 3200, 2034},
        {"slant beyond the range", 500, 30, false, 3200 + 1200, 0},
        {"slant within the range", 500, 30, false, 3200 + 600, 2446},
        {"a range time of 0 hears nothing", 0, 0, false, 3200, 0},
    };
    for (const Case& c : cases) {
        TSonarParamsRec p = TSimHead::ProfilerStartParams();
        p.SetLockout(c.lockoutUs);
        prfSetWord(p, TSimHead::RangeTimeAt, c.rangeTime);
        p.SetHeadControls(TPrfCtrlSet(p.HeadControls()).set(p_t10, c.tens).word());
        EXPECT_EQ(TSimHead::ProfileSample(s, 0, 0, c.bearing, p), c.sample) << c.what;
    }

    // The same through a line: the samples straight down sit inside the lockout.
    TSimHead h = prfHead();
    h.SetProfilerScene(s);
    TSonarParamsRec p = prfBlock(3000, 3400, 100, true);
    p.SetLockout(2050);
    const TConMsg m = prfLineFor(h, p);
    ASSERT_EQ(prfCount(m), 5);
    EXPECT_EQ(prfSample(m, 2), 0) << "bearing 3200";
    EXPECT_NE(prfSample(m, 0), 0) << "bearing 3000";
    EXPECT_EQ(prfSample(m, 0), prfSample(m, 4)) << "symmetric about straight down";
}

TEST(SimProfilerHead, PingTimesAddStatusAndTimeRecords)
{
    TSimHead h = prfHead();
    h.SetPingClock(5000);
    TSonarParamsRec p = prfBlock(0, 6399, 64, true);   // 100 samples
    prfSetWord(p, TSimHead::PrfControls2At, TPrfCtrl2Set{PRF_PingTimes}.word());
    const TConMsg m = prfLineFor(h, p);
    const TConMsgView v = m.view();
    const int S = 100;
    ASSERT_EQ(prfCount(m), S);
    EXPECT_EQ(v.u16(15), 27 + 2 * S + 10 + 1 + 2 * S);
    ASSERT_EQ(v.Length(), 15 + v.u16(15));

    const int r1 = 42 + 2 * S;
    EXPECT_EQ(v.u8(size_t(r1)), 1);
    EXPECT_EQ(v.u32(size_t(r1 + 1)), 5000u) << "the ping clock";
    EXPECT_EQ(v.u8(size_t(r1 + 9)), 0) << "no sync errors";
    const int r7 = r1 + 10;
    EXPECT_EQ(v.u8(size_t(r7)), 7);
    const int period = TSimHead::PingPeriodMs(p);
    EXPECT_EQ(period, 3) << "3.0 ms of range time";
    for (int k : {0, 1, 50, S - 1})
        EXPECT_EQ(v.u16(size_t(r7 + 1 + 2 * k)), k * period) << k;

    TConMsg copy = m;
    TProfileProcessor proc;
    ASSERT_TRUE(proc.Process(copy));
    proc.ParseRecords();
    EXPECT_TRUE(proc.Valid());
    EXPECT_NE(proc.Record(1), nullptr);
    EXPECT_NE(proc.Record(7), nullptr);

    // The clock runs on by the line's pings.
    EXPECT_EQ(h.PingClock(), 5000u + S * 3);
    EXPECT_EQ(prfNextLine(h).view().u32(size_t(r1 + 1)), 5300u);
}

TEST(SimProfilerHead, SyncErrorsAndMotorErrorAreScripted)
{
    TSimHead h = prfHead();
    const TSonarParamsRec p = prfBlock(0, 6399, 64, true);
    const TConMsg plain = prfLineFor(h, p);
    EXPECT_EQ(plain.view().u16(15), 27 + 200) << "no records without ping times or errors";

    // Sync-error bits alone bring the status record.
    for (uint8_t bits : {TSimHead::PingSyncError, TSimHead::SyncError, uint8_t(TSimHead::PingSyncError | TSimHead::SyncError)}) {
        h.SetSyncErrorBits(bits);
        TConMsg m = prfNextLine(h);
        EXPECT_EQ(m.view().u16(15), 27 + 200 + 10);
        EXPECT_EQ(m.view().u8(42 + 200), 1);
        EXPECT_EQ(m.view().u8(42 + 200 + 9), bits);
        TProfileProcessor proc;
        ASSERT_TRUE(proc.Process(m));
        proc.ParseRecords();
        ASSERT_TRUE(proc.Valid());
        ASSERT_NE(proc.Record(1), nullptr);
        EXPECT_EQ(proc.Record(1)[9], bits);
    }
    h.SetSyncErrorBits(0);
    EXPECT_EQ(prfNextLine(h).view().u16(15), 27 + 200);

    h.SetMotorError(true);
    EXPECT_EQ(prfNextLine(h).view().u8(TSimHead::ProfileAt::Status), TSimHead::ProfilerStatusMotorError);
    EXPECT_EQ(prfNextLine(h).view().u8(TSimHead::ProfileAt::Status), 0x22) << "bits 1 and 5, while set";
    h.SetMotorError(false);
    EXPECT_EQ(prfNextLine(h).view().u8(TSimHead::ProfileAt::Status), 0);
}
