// The USBL processor on pings made from the array's geometry: the values it derives, where a
// fix lands for targets all round the array, the arrival time's range, the edges of detection,
// a run that completes without the event loop, a failed run's record, the missing library, and
// the raw block it is fed from.

#include "core/byte_order.h"
#include "core/matrix_rot.h"
#include "positioning/recorders/z_prof.h"
#include "positioning/signal/signal_lib.h"
#include "positioning/usbl/quor_nav_raw_block.h"
#include "positioning/usbl/usbl_nav_fill.h"
#include "positioning/usbl/usbl_processor.h"
#include "positioning/usbl_synth.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace {

constexpr double Pi = std::numbers::pi;

UsblSynth::Ping hubPing(const Eigen::Vector3d& target, uint32_t seed = 1)
{
    UsblSynth::Ping p;
    p.Target = target;
    const TUSBLArrayConfig cfg = DefaultUSBLArrayConfig();
    for (int h = 0; h < 4; ++h)
        p.Elements[size_t(h)] = USBLHydrophone(cfg, h);
    p.Seed = seed;
    return p;
}

// The processor as the positioning node sets it up: its band 28 -> 20 kHz, clip mode.
struct HubProcessor
{
    TUSBLProcessor proc;
    HubProcessor(double vos = 1475)
    {
        proc.SetClipMode(true);
        proc.SetBandF1(28000);
        proc.SetBandF2(20000);
        proc.SetPulseLen(0.05);
        proc.SetVOS(vos);
    }
    void load(const TChanReals& s)
    {
        proc.SetSampleLength(int(s.size()));
        proc.Samples() = s;
    }
    // The reference sample for which the arrival at hydrophone 0 means the target's range.
    int64_t refPos(const UsblSynth::Ping& p) const
    {
        const double R = p.Target.norm();
        const double e = proc.TwoWay() ? 2 * R / proc.VOS() - TUSBLProcessor::TwoWayTurnaround
                                       : R / proc.VOS() + proc.DelayMs() / 1000;
        return int64_t(std::llround(p.Start + e * p.Fs));
    }
    bool run(const UsblSynth::Ping& p, TUSBLResult& r, double pingTime = 45000.25)
    {
        load(UsblSynth::make(p));
        return proc.Process(p.Fs, p.N, refPos(p), pingTime, r);
    }
};

// The library's table patched for one test, restored after it.
struct PatchedLib
{
    TSignalLib saved = SignalLib();
    ~PatchedLib() { SignalLib() = saved; }
};

double distance(const std::array<double, 3>& a, const Eigen::Vector3d& b)
{
    return (Eigen::Vector3d(a[0], a[1], a[2]) - b).norm();
}

} // namespace

TEST(UsblProcessor, DerivedValuesAt100kHz)
{
    HubProcessor h;
    TUSBLResult r;
    ASSERT_TRUE(h.run(hubPing({10, 20, -100}), r));
    const TUSBLProcessor& p = h.proc;
    EXPECT_EQ(p.L(), 5000);
    EXPECT_EQ(p.K(), 52);
    EXPECT_EQ(p.Align(), 5026);
    EXPECT_EQ(p.NoiseLen(), 67);
    EXPECT_EQ(p.Fc(), 24000);
    EXPECT_EQ(p.SweepRate(), -160000);
    EXPECT_EQ(p.RefLevel(), 5000);
    EXPECT_EQ(p.Threshold(), 1375);
    EXPECT_EQ(r.Threshold, 1375);
    EXPECT_EQ(r.RefLevel, 5000);

    // Without clipping the reference level follows the replica's window.
    struct Case { bool windowed; double ref; };
    for (const Case c : {Case{true, 0.4 * 5000}, Case{false, 0.707 * 5000}}) {
        TUSBLProcessor q;
        q.SetWindowed(c.windowed);
        q.SetSampleLength(1000);
        q.Process(100000, 1000, 0, 0, r);
        EXPECT_DOUBLE_EQ(q.RefLevel(), c.ref) << "windowed " << c.windowed;
        EXPECT_DOUBLE_EQ(q.Threshold(), c.ref * 0.275);
    }
}

TEST(UsblProcessor, BaselinePhaseGivesTheDirectionCosine)
{
    // The phase across a 30 mm baseline that stands for a direction cosine d: PhaseDeg =
    // -360 d |b| Fc / WaveVOS, and C, S = cos, sin of it. At 24 kHz the phase stays within a
    // half turn up to d = 1.11; at 20 kHz up to 1.34, where a cosine past +-1 is held at the limit.
    const double len = 0.03;
    struct Case { double d; double fc; double angle; };
    const Case cases[] = {{0.5, 24000, std::acos(0.5)}, {-0.3, 24000, std::acos(-0.3)}, {0.0, 24000, Pi / 2},
                          {-0.95, 24000, std::acos(-0.95)}, {1.2, 20000, 0.0}, {-1.3, 20000, Pi}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const double phase = -2 * Pi * c.d * len * c.fc / TUSBLProcessor::WaveVOS;
        ASSERT_LT(std::fabs(phase), Pi);
        TUSBLBaseline b;
        b.Length = len;
        TUSBLProcessor::SolveBaseline(b, std::cos(phase) * 1e4, std::sin(phase) * 1e4, c.fc);
        EXPECT_NEAR(b.Phase, phase, 1e-12);
        EXPECT_NEAR(b.Angle, c.angle, 1e-9);
        EXPECT_NEAR(b.Weight, std::sqrt(std::sin(c.angle)), 1e-6);
    }
}

TEST(UsblProcessor, AFixLandsWhereTheTransponderIs)
{
    // Targets in the element frame all round the array; the record stores (y, x, z).
    struct Case { Eigen::Vector3d p; bool twoWay; };
    const Case cases[] = {
        {{0, 0, -100}, false},       // on the array's axis, below
        {{30, -40, -60}, false},     // off axis
        {{-60, 5, -20}, true},       // across
        {{8, 6, -10}, true},         // close
        {{400, 700, -500}, false},   // far
        {{-3, 30, 12}, true},        // above the array's plane
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.transpose() << (c.twoWay ? " two-way" : " one-way"));
        HubProcessor h;
        h.proc.SetTwoWay(c.twoWay);
        TUSBLResult r;
        ASSERT_TRUE(h.run(hubPing(c.p, seed++), r));
        const double R = c.p.norm();
        const Eigen::Vector3d stored(c.p.y(), c.p.x(), c.p.z());
        EXPECT_EQ(r.Valid, 1);
        EXPECT_EQ(r.ChannelCount, 4);
        EXPECT_GT(r.Quality, 0.95);
        EXPECT_NEAR(r.SlantRange, R, 0.3);
        EXPECT_LT(distance(r.PosMounted, stored), 0.01 * R + 0.3) << r.PosMounted[0] << " " << r.PosMounted[1] << " "
                                                                  << r.PosMounted[2];
        EXPECT_EQ(r.PosLocal, r.PosMounted) << "no attitude";
        EXPECT_EQ(r.PingTime, 45000.25);
        EXPECT_FLOAT_EQ(r.VOS, 1475.0f);
        EXPECT_GT(r.Detection.SNR, 10.0);
        EXPECT_LT(r.Detection.SNR, 1e9);
        EXPECT_LT(r.Spread, 0.3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::cos(r.Baselines[size_t(k)].Angle),
                        c.p.normalized().dot(Eigen::Vector3d(r.Baselines[size_t(k)].Vector[0], r.Baselines[size_t(k)].Vector[1],
                                                             r.Baselines[size_t(k)].Vector[2]).normalized()),
                        0.02)
                << "baseline " << k + 1;
        const TUSBLNavRec rec = NavRecFromResult(r, 3, r.PingTime);
        EXPECT_EQ(rec.FixType, TUSBLNavRec::FixTypeUsbl);
        EXPECT_EQ(rec.PosArray, r.PosMounted);
    }
}

TEST(UsblProcessor, AttitudeTurnsTheLocalPosition)
{
    const Eigen::Vector3d p(30, -40, -60);
    HubProcessor h;
    TUSBLResult level, turned;
    ASSERT_TRUE(h.run(hubPing(p), level));
    h.proc.SetAttitude(Pi / 2, 0, 0);
    ASSERT_TRUE(h.run(hubPing(p), turned));
    EXPECT_EQ(turned.PosMounted, level.PosMounted);
    const Eigen::Vector3d m(level.PosMounted[1], level.PosMounted[0], level.PosMounted[2]);
    const Eigen::Vector3d expect = MatrixRotZ(Pi / 2) * m;
    EXPECT_NEAR(turned.PosLocal[0], expect.y(), 1e-9);
    EXPECT_NEAR(turned.PosLocal[1], expect.x(), 1e-9);
    EXPECT_NEAR(turned.PosLocal[2], expect.z(), 1e-9);
    EXPECT_NEAR(turned.PosLocal[0], p.x(), 0.01 * p.norm() + 0.3) << "a quarter turn brings x onto y";
    EXPECT_EQ(turned.Attitude, (std::array<double, 3>{0, 0, Pi / 2}));
    const TUSBLNavRec rec = NavRecFromResult(turned, 0, 1.0);
    EXPECT_DOUBLE_EQ(rec.Heading, 90.0);
}

TEST(UsblProcessor, TheArrivalTimeGivesTheRange)
{
    // e = (RefPos - arrival) / Fs of 0.1 s at 1500 m/s: 77.0025 m for a transponder's round
    // trip, 148.5 m one-way after the 1 ms reply delay.
    HubProcessor h(1500);
    TUSBLResult r;
    const UsblSynth::Ping ping = hubPing({20, -10, -50});
    ASSERT_TRUE(h.run(ping, r));
    const int64_t ref = r.FirstArrival + 10000;
    for (bool twoWay : {true, false}) {
        h.proc.SetTwoWay(twoWay);
        ASSERT_TRUE(h.proc.Process(ping.Fs, ping.N, ref, 0, r));
        EXPECT_NEAR(r.SlantRange, twoWay ? 77.0025 : 148.5, 1e-9);
    }
}

TEST(UsblProcessor, FewerThanTwoChannelsGiveTheEmptyResult)
{
    // The sweep on channel 0 alone; the others carry the same noise and nothing else.
    HubProcessor h;
    const UsblSynth::Ping p = hubPing({0, 0, -80});
    TChanReals s = UsblSynth::make(p);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 0.3 / std::sqrt(2.0) / 10);
    for (size_t i = 0; i < s.size(); ++i)
        for (int ch = 1; ch < 4; ++ch)
            s[i][size_t(ch)] = noise(rng);
    h.load(s);
    TUSBLResult r;
    r.Valid = 1;
    EXPECT_FALSE(h.proc.Process(p.Fs, p.N, h.refPos(p), 1.0, r));
    EXPECT_EQ(r.bytes(), TUSBLResult().bytes()) << "all zero";
}

namespace {

// The matched filter's output made to order: per channel, a single value of 2000 (above the
// clip threshold of 1375) where the envelope should cross, or nothing.
struct ShapedMatch
{
    static inline std::array<int, 4> arrival{};
    static inline int calls = 0;
    static inline int N = 0;
    static inline int (*realConv)(const double*, int, const double*, int, double*) = nullptr;
    static int conv(const double* a, int la, const double* b, int lb, double* dst)
    {
        const int st = realConv(a, la, b, lb, dst);
        if (la != 5000)
            return st;   // the band-pass
        const int ch = calls++ % 4;
        std::fill(dst, dst + la + lb - 1, 0.0);
        if (arrival[size_t(ch)] >= 0)
            for (int k = arrival[size_t(ch)]; k < N; ++k)
                dst[k + 5026] = 2000 + k;   // rising from the arrival on
        return st;
    }
};

} // namespace

TEST(UsblProcessor, ArrivalsAtTheEndOfTheRecord)
{
    PatchedLib patch;
    ShapedMatch::realConv = SignalLib().Conv64f;
    SignalLib().Conv64f = ShapedMatch::conv;
    HubProcessor h;
    const UsblSynth::Ping p = hubPing({0, 0, -100});
    ShapedMatch::N = p.N;
    h.load(UsblSynth::make(p));
    TUSBLResult r;

    // Within the last 8 samples the peak search shortens to the samples left before the end.
    ShapedMatch::arrival = {p.N - 5, p.N - 3, -1, -1};
    ShapedMatch::calls = 0;
    ASSERT_TRUE(h.proc.Process(p.Fs, p.N, p.N + 100, 0, r));
    EXPECT_EQ(r.ChannelCount, 2);
    EXPECT_EQ(r.FirstArrival, p.N - 5);
    EXPECT_EQ(r.Detection.Channels[0].PeakOfs, 3) << "four samples searched, the last the largest";
    EXPECT_EQ(r.Detection.Channels[0].PeakLevel, 2000 + p.N - 2);
    EXPECT_EQ(r.Detection.Channels[1].PeakOfs, 1);
    EXPECT_EQ(r.Detection.Channels[2].Arrival, -1);
    EXPECT_NEAR(r.Spread, 2.0 / p.Fs * 1475, 1e-9);

    // At the last sample there is nothing left to search: the run fails.
    ShapedMatch::arrival = {p.N - 1, p.N - 3, -1, -1};
    ShapedMatch::calls = 0;
    EXPECT_FALSE(h.proc.Process(p.Fs, p.N, p.N + 100, 0, r));
    EXPECT_EQ(r.bytes(), TUSBLResult().bytes());
}

TEST(UsblProcessor, ARunCompletesWithoutTheEventLoop)
{
    // A block arriving mid-run must wait for the next turn of the loop: nothing queued runs
    // before Process returns.
    HubProcessor h;
    const UsblSynth::Ping p = hubPing({30, -40, -60});
    h.load(UsblSynth::make(p));
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    TUSBLResult r;
    ASSERT_TRUE(h.proc.Process(p.Fs, p.N, h.refPos(p), 0, r));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran) << "the queued call was there to run";
}

TEST(UsblProcessor, AProfilerTimesTheRunAndItsChannels)
{
    HubProcessor h;
    TZProf prof;
    h.proc.SetProfiler(&prof);
    TUSBLResult r;
    ASSERT_TRUE(h.run(hubPing({5, 5, -40}), r));
    EXPECT_EQ(prof.Slot(1).Runs, 1);
    EXPECT_EQ(prof.Slot(2).Runs, 1);
    EXPECT_FALSE(prof.Slot(1).Running);
    EXPECT_GE(prof.Slot(1).LastNs, prof.Slot(2).LastNs);
}

TEST(UsblProcessor, WithoutTheLibraryOrOnItsErrorsNothingIsComputed)
{
    PatchedLib patch;
    HubProcessor h;
    const UsblSynth::Ping p = hubPing({30, -40, -60});
    h.load(UsblSynth::make(p));
    TUSBLResult r;
    ASSERT_TRUE(h.proc.Process(p.Fs, p.N, h.refPos(p), 0, r));

    SignalLib() = TSignalLib{};
    EXPECT_FALSE(h.proc.SetThresholdFactor(0.3));
    EXPECT_FALSE(h.proc.Process(p.Fs, p.N, h.refPos(p), 0, r));
    EXPECT_EQ(r.bytes(), TUSBLResult().bytes());

    SignalLib() = patch.saved;
    SignalLib().DotProd64f = [](const double*, const double*, int, double*) { return int(SigSizeErr); };
    EXPECT_FALSE(h.proc.Process(p.Fs, p.N, h.refPos(p), 0, r)) << "an error status ends the run";
    EXPECT_EQ(r.bytes(), TUSBLResult().bytes());

    SignalLib() = patch.saved;
    EXPECT_TRUE(h.proc.Process(p.Fs, p.N, h.refPos(p), 0, r)) << "and the next run is whole again";
    EXPECT_FALSE(h.proc.Process(0, p.N, 0, 0, r)) << "no sample rate";
    EXPECT_FALSE(h.proc.Process(p.Fs, p.N + 1, 0, 0, r)) << "more samples than the matrix holds";
}

TEST(UsblProcessor, AFailedRunSendsNoFixNotThePreviousOne)
{
    HubProcessor h;
    TUSBLResult good;
    ASSERT_TRUE(h.run(hubPing({30, -40, -60}), good));
    const TUSBLNavRec fix = NavRecFromResult(good, 3, 45000.5);
    EXPECT_EQ(fix.FixType, 30);
    EXPECT_FLOAT_EQ(fix.Angle2, float(good.Baselines[1].Angle));
    EXPECT_FLOAT_EQ(fix.Angle3, float(good.Baselines[2].Angle));
    EXPECT_FLOAT_EQ(fix.Angle1, float(good.Baselines[0].Angle));
    EXPECT_EQ(fix.ErrEst, UsblErrEst(good.Spread, good.SlantRange, good.Quality));
    EXPECT_EQ(fix.SlantRange, good.SlantRange);
    EXPECT_EQ(fix.PosLocal, good.PosLocal);
    EXPECT_EQ(fix.LSQVar, good.LSQVar);
    EXPECT_EQ(fix.PosStd, good.PosStd);
    EXPECT_GT(fix.PosStd[0], 0.0f);
    EXPECT_EQ(fix.NavVOS, 1475.0f);

    // The next block's run fails: its record says so, under its own ID and time.
    TUSBLResult failed;
    EXPECT_FALSE(h.proc.Process(100000, 10, 0, 0, failed));
    const TUSBLNavRec none = NavRecFromResult(failed, 5, 45000.75);
    TUSBLNavRec expect;
    expect.PingID = 5;
    expect.PingTime = 45000.75;
    EXPECT_EQ(none.bytes(), expect.bytes()) << "FixType 0, every processor field zero";

    // The position error estimate: the spread, a floor and a share of the range, and the
    // direction's share, whose quality floors at 0.25.
    EXPECT_NEAR(UsblErrEst(0, 100, 1.0), 1.5194, 5e-5);
    EXPECT_NEAR(UsblErrEst(0, 100, 0.2), 19.0599, 5e-5);
    EXPECT_EQ(UsblErrEst(0, 100, 0.2), UsblErrEst(0, 100, 0.25));
}

TEST(UsblProcessor, TheErrorEllipseFollowsTheCovariance)
{
    HubProcessor h;
    TUSBLResult r;
    ASSERT_TRUE(h.run(hubPing({30, -40, -60}), r));
    const Eigen::MatrixXd& P = h.proc.Solver().ParamCovariance();
    const Eigen::Matrix2d xy = P.topLeftCorner(2, 2);
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> eig(xy);
    const double big = std::sqrt(eig.eigenvalues()[1]), small = std::sqrt(eig.eigenvalues()[0]);
    EXPECT_NEAR(h.proc.EllAxis1(), big, 1e-9 * big) << "the major axis";
    EXPECT_NEAR(h.proc.EllAxis2(), small, 1e-9 * big);
    EXPECT_NEAR(h.proc.SigmaTotal(), std::sqrt(P.trace()), 1e-12);
    EXPECT_FLOAT_EQ(r.CovXY, float(P(1, 0)));
    EXPECT_FLOAT_EQ(r.PosStd[2], float(std::sqrt(P(2, 2))));
}

TEST(UsblProcessor, ResultImageIsGolden)
{
    TUSBLResult r;
    r.PingTime = 45000.5;
    r.Valid = 1;
    r.SlantRange = 77.0025;
    r.PosSolved = {1, 2, 3};
    r.PosMounted = {4, 5, 6};
    r.PosLocal = {7, 8, 9};
    r.Attitude = {0.1, 0.2, 0.3};
    r.FirstArrival = 4321;
    for (int k = 0; k < 3; ++k) {
        TUSBLBaseline& b = r.Baselines[size_t(k)];
        b.Vector = {0.01 * k, -0.02, 0.03};
        b.Angle = 1.0 + k;
        b.Phase = -0.5;
        b.C = 10;
        b.S = -20;
        b.PhaseDeg = -28.6;
        b.Length = 0.03;
        b.Weight = 0.9;
    }
    TUSBLDetection& d = r.Detection;
    d.FirstArrival = 4321;
    d.FirstLevel = 1400;
    d.CorrPeak = 900.5;
    d.CorrPeakIdx = 4325;
    d.NoiseMax = 120;
    d.NoiseIdx = 12;
    d.SNR = 24.5;
    d.SpreadTime = 2e-5;
    for (int c = 0; c < 4; ++c) {
        TUSBLChannel& ch = d.Channels[size_t(c)];
        ch = {4321 + c, 1400.0 + c, c, 2000.0 + c, 900.0 + c, 4325 + c, 100.0 + c, c, 20.0 + c};
        d.RangeOffset[size_t(c)] = 0.01 * c;
    }
    r.Threshold = 1375;
    r.RefLevel = 5000;
    r.ChannelCount = 4;
    r.Spread = 0.0295;
    r.Quality = 0.99;
    r.LSQVar = {0.25f, 0.5f, 0.75f};
    r.PosStd = {0.5f, 0.7f, 0.9f};
    r.CovXY = -0.125f;
    r.VOS = 1475.0f;

    const auto b = r.bytes();
    // The layout at a glance: where the fields fall, and the zeros after the last.
    EXPECT_EQ(LE::getF64(b.data()), 45000.5);
    EXPECT_EQ(b[8], 1);
    EXPECT_EQ(LE::getF64(b.data() + 9), 77.0025);
    EXPECT_EQ(LE::getF64(b.data() + 41), 4.0) << "PosMounted";
    EXPECT_EQ(LE::getI32(b.data() + 113), 4321) << "FirstArrival";
    EXPECT_EQ(LE::getF64(b.data() + 117 + 24), 1.0) << "baseline 1's angle";
    EXPECT_EQ(LE::getI32(b.data() + 357), 4321) << "the detection block";
    EXPECT_EQ(LE::getF64(b.data() + 665), 1375.0) << "Threshold";
    EXPECT_EQ(LE::getI32(b.data() + 681), 4);
    EXPECT_EQ(LE::getF32(b.data() + 701), 0.25f) << "LSQVar";
    EXPECT_EQ(LE::getF32(b.data() + 737), 1475.0f) << "VOS, the last field";
    for (int i = 741; i < TUSBLResult::Size; ++i)
        ASSERT_EQ(b[size_t(i)], 0) << "padding at " << i;
    EXPECT_EQ(TUSBLResult::deserialize(b.data()), r);

    QFile golden(QStringLiteral(TEST_DATA_DIR "/usbl_result.bin"));
    if (qEnvironmentVariable("VELKOR_WRITE_GOLDEN") == QLatin1String("1")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(reinterpret_cast<const char*>(b.data()), b.size());
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray g = golden.readAll();
    ASSERT_EQ(g.size(), TUSBLResult::Size);
    EXPECT_EQ(std::memcmp(g.constData(), b.data(), b.size()), 0);
}
