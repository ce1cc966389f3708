// The oscilloscope node's processing on captures made from its array: 33 mm baselines along the
// mounting's axes, 1485 m/s, a 20 -> 24 kHz sweep at 78125 Hz, the reply 1.5 ms late.

#include "positioning/scope/scope_processing.h"
#include "positioning/signal/signal_lib.h"
#include "positioning/usbl_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

UsblSynth::Ping scopePing(const Eigen::Vector3d& target, uint32_t seed = 1)
{
    UsblSynth::Ping p;
    p.Target = target;
    p.WaveVOS = TScopeProcessing::VOS;
    p.F1 = 20000;
    p.F2 = 24000;
    p.Fs = 78125;
    p.N = 12000;
    p.Start = (target.norm() / TScopeProcessing::VOS + 0.0015) * p.Fs;
    p.Seed = seed;
    // Hydrophone k on the mounting's column for baseline k: 2, 3 and 1 are its columns 1, 2, 3.
    const Eigen::Matrix3d m = USBLMountRotation();
    p.Elements = {Eigen::Vector3d::Zero(), TScopeProcessing::BaselineLength * m.col(2),
                  TScopeProcessing::BaselineLength * m.col(0), TScopeProcessing::BaselineLength * m.col(1)};
    return p;
}

} // namespace

TEST(ScopeFix, DerivedValuesAt78125Hz)
{
    TScopeProcessing s;
    TScopeResult r;
    const UsblSynth::Ping p = scopePing({10, 10, -50});
    ASSERT_TRUE(s.ProcessScopeRecord(UsblSynth::make(p), p.N, p.Fs, r));
    EXPECT_EQ(s.L(), 3906);
    EXPECT_EQ(s.K(), 781);
    EXPECT_EQ(s.NoiseLen(), 78);
    EXPECT_EQ(s.Fc(), 22000);
    EXPECT_EQ(s.N(), p.N);
}

TEST(ScopeFix, AFixLandsWhereTheTransponderIs)
{
    // The record stores (y, x, -z) of the array frame.
    const Eigen::Vector3d targets[] = {{0, 0, -60}, {30, -40, -60}, {-50, 20, -15}, {15, 25, -100}};
    uint32_t seed = 21;
    TScopeProcessing s;
    for (const Eigen::Vector3d& t : targets) {
        SCOPED_TRACE(testing::Message() << t.transpose());
        const UsblSynth::Ping p = scopePing(t, seed++);
        TScopeResult r;
        ASSERT_TRUE(s.ProcessScopeRecord(UsblSynth::make(p), p.N, p.Fs, r));
        const double R = t.norm();
        EXPECT_EQ(r.Valid, 1);
        EXPECT_EQ(r.ChannelCount, 4);
        EXPECT_NEAR(r.SlantRange, R, 0.3);
        const Eigen::Vector3d got(r.Rotated[0], r.Rotated[1], r.Rotated[2]);
        EXPECT_LT((got - Eigen::Vector3d(t.y(), t.x(), -t.z())).norm(), 0.01 * R + 0.3) << got.transpose();

        const TScopeFix fix = s.Fix(UsblSynth::make(p), p.N, p.Fs);
        EXPECT_TRUE(fix.Valid);
        EXPECT_EQ(fix.Pos, r.Rotated);
    }
}

TEST(ScopeFix, ADirectionCosinePastOneIsHeld)
{
    // The phase across 33 mm that stands for a cosine d; at 15 kHz it stays within a half turn
    // up to d = 1.5, so a cosine of 1.4 can come out of a measured phase and is held at 1.
    for (double d : {1.4, -1.4, 0.6}) {
        const double phase = -2 * std::numbers::pi * d * TScopeProcessing::BaselineLength * 15000 / TScopeProcessing::VOS;
        double cosine = 0;
        const double angle = TScopeProcessing::BaselineAngle(std::cos(phase), std::sin(phase), 15000, &cosine);
        EXPECT_NEAR(cosine, std::clamp(d, -1.0, 1.0), 1e-9) << d;
        EXPECT_NEAR(angle, std::acos(std::clamp(d, -1.0, 1.0)), 1e-7) << d;
    }
}

TEST(ScopeFix, NoiseAloneGivesNoFix)
{
    TChanReals s(12000);
    std::mt19937 rng(9);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (auto& row : s)
        for (double& v : row)
            v = noise(rng);
    TScopeProcessing proc;
    TScopeResult r;
    r.Valid = 1;
    EXPECT_FALSE(proc.ProcessScopeRecord(s, int(s.size()), 78125, r));
    EXPECT_EQ(r, TScopeResult());
    const TScopeFix fix = proc.Fix(s, int(s.size()), 78125);
    EXPECT_FALSE(fix.Valid);
    EXPECT_EQ(fix.Pos, (std::array<double, 3>{}));
}

TEST(ScopeFix, BadCallsAndAMissingLibraryGiveTheEmptyResult)
{
    const UsblSynth::Ping p = scopePing({10, -10, -40});
    const TChanReals s = UsblSynth::make(p);
    TScopeProcessing proc;
    TScopeResult r;
    EXPECT_FALSE(proc.ProcessScopeRecord(s, p.N + 1, p.Fs, r)) << "more samples than given";
    EXPECT_FALSE(proc.ProcessScopeRecord(s, p.N, 0, r));
    EXPECT_FALSE(proc.ProcessScopeRecord(s, 0, p.Fs, r));

    const TSignalLib saved = SignalLib();
    SignalLib() = TSignalLib{};
    EXPECT_FALSE(proc.ProcessScopeRecord(s, p.N, p.Fs, r));
    EXPECT_EQ(r, TScopeResult());
    SignalLib() = saved;
    EXPECT_TRUE(proc.ProcessScopeRecord(s, p.N, p.Fs, r)) << "the library back, the next capture works";
    EXPECT_EQ(r.Valid, 1);
}
