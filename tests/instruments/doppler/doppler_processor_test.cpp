// The Doppler processor: counts to frequencies, beam velocities and quality figures on the
// default record; the weighted least-squares solve on the beam geometry (with and without
// attitude); the acceptance filter's replacement run; the altitude; and parameters it cannot
// use (no clock, a clock below 100 Hz, no reference frequency), where every beam is invalid and
// nothing divides by zero.

#include "instruments/doppler/doppler_processor.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace DopplerProcessorTest {

using Beams = TDopplerProcessor::TBeamValues;
using Sigmas = TDopplerProcessor::TBeamSigmas;

TDopplerProcessor defaultProcessor()
{
    TDopplerProcessor p;
    p.UpdateParams(TDopplerParams::Default());
    return p;
}

// Both count sets of every beam alike.
TDopplerData countsData(uint32_t ticks, uint32_t cycles, uint32_t check, uint32_t echo = 0)
{
    TDopplerData d;
    for (int i = 0; i < 4; ++i) {
        d.SetTicks1(i, ticks);
        d.SetCycles1(i, cycles);
        d.SetCheck1(i, check);
        d.SetTicks2(i, ticks);
        d.SetCycles2(i, cycles);
        d.SetCheck2(i, check);
        d.SetEchoTime(i, echo);
    }
    return d;
}

// A beam's unit direction written out: (cos t cos a, cos t sin a, -sin t), degrees.
Eigen::Vector3d beamDir(double tiltDeg, double azDeg)
{
    const double t = tiltDeg * std::numbers::pi / 180, a = azDeg * std::numbers::pi / 180;
    return {std::cos(t) * std::cos(a), std::cos(t) * std::sin(a), -std::sin(t)};
}

TEST(DopplerProcessor, DefaultRecordFields)
{
    const TDopplerParams p = TDopplerParams::Default();
    EXPECT_EQ(p.Subtype(), 8);
    EXPECT_EQ(p.NominalFrequency(), 1000000u);
    EXPECT_EQ(p.RefFrequency(), 1000000u);
    EXPECT_EQ(p.BeamAzimuths(), (TDopplerProcessor::TBeamAngles{-4500, 4500, 13500, -13500}));
    EXPECT_EQ(p.BeamTilts(), (TDopplerProcessor::TBeamAngles{-4500, -4500, -4500, -4500}));
    EXPECT_EQ(p.CycleCount(), 400);
    EXPECT_EQ(p.SoundVelocity(), 1500000u);
    EXPECT_EQ(p.ClockFrequency(), 100000000u);
    const TDopplerProcessor proc = defaultProcessor();
    EXPECT_EQ(proc.N(), 400u);
    EXPECT_EQ(proc.M(), 40000u);
    EXPECT_DOUBLE_EQ(proc.VosScale(), 0.00075);
}

TEST(DopplerProcessor, CountsToVelocityQualityAndSummary)
{
    struct Case
    {
        const char* Name;
        uint32_t Ticks, Cycles, Check;
        double Freq, Vel;
        int16_t SummaryVel;
        double Quality1;
        uint16_t SummaryQ1;
    };
    const Case cases[] = {
        {"at rest", 40000, 400, 400, 1000000, 0, 0, 1, 9},
        {"0.75 m/s", 39960, 400, 400, 1001001.001, 0.750750750751, 751, 1, 9},
        {"check above cycles", 40000, 400, 404, 1000000, 0, 0, 3, 3},
        {"check below cycles", 39960, 400, 399, 1000000, 0, 0, 10000, 0},
        {"no cycles", 39960, 0, 0, 1000000, 0, 0, 10000, 0},
        {"no ticks", 0, 400, 400, 1000000, 0, 0, 10000, 0},
        {"beyond 20 m/s", 38000, 400, 400, 1052631.58, 0, 0, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDopplerProcessor p = defaultProcessor();
        EXPECT_NEAR(p.BeamFrequency(c.Ticks, c.Cycles, c.Check), c.Freq, 0.01);
        p.SetData(countsData(c.Ticks, c.Cycles, c.Check));
        p.ProcessBeams();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(p.Vel2()[size_t(i)], c.Vel, 1e-11);
            EXPECT_NEAR(p.Vel1()[size_t(i)], c.Vel, 1e-11);
            EXPECT_EQ(p.BeamSummary().Vel2(i), c.SummaryVel);
            EXPECT_EQ(p.BeamSummary().Vel1(i), c.SummaryVel);
            EXPECT_DOUBLE_EQ(p.Quality1()[size_t(i)], c.Quality1);
            EXPECT_EQ(p.BeamSummary().Quality1(i), c.SummaryQ1);
            // The filter has not run: every weight is 0.
            EXPECT_EQ(p.Sigma2()[size_t(i)], 10000);
            EXPECT_EQ(p.BeamSummary().Quality2(i), 32767);
        }
    }
    // Negative shifts keep their sign through the summary's 16 bits.
    TDopplerProcessor p = defaultProcessor();
    p.SetData(countsData(40040, 400, 400));
    p.ProcessBeams();
    EXPECT_NEAR(p.Vel2()[0], -0.74925, 1e-5);
    EXPECT_EQ(p.BeamSummary().Vel2(0), -749);
}

TEST(DopplerProcessor, RangeAltitudeAndTimeByte)
{
    TDopplerProcessor p = defaultProcessor();
    TDopplerData d = countsData(40000, 400, 400, 18856);
    d.SetTime1(0x01234567);
    p.SetData(d);
    p.ProcessBeams();
    p.CalcAltitude();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.BeamSummary().Range(i), 1414);
        EXPECT_NEAR(p.Range()[size_t(i)], 14.142, 1e-9);
        EXPECT_NEAR(p.Altitude()[size_t(i)], 10.0, 1e-3);
        EXPECT_EQ(p.BeamSummary().Spare(i), 0);
    }
    EXPECT_NEAR(p.MeanAltitude, 10.0, 1e-3);
    EXPECT_EQ(p.BeamSummary().TimeByte(), 0x67);

    // Beams without an echo leave the mean to the others; none at all gives 0.
    d.SetEchoTime(1, 0);
    d.SetEchoTime(3, 0);
    d.SetEchoTime(2, 2 * 18856);
    p.SetData(d);
    p.CalcAltitude();
    EXPECT_NEAR(p.MeanAltitude, 15.0, 1e-3);
    EXPECT_EQ(p.Altitude()[1], 0);
    p.SetData(countsData(40000, 400, 400, 0));
    p.CalcAltitude();
    EXPECT_EQ(p.MeanAltitude, 0);

    // A range that does not fit the summary's 16 bits reads 0.
    p.SetData(countsData(40000, 400, 400, 500000));
    p.ProcessBeams();
    EXPECT_EQ(p.BeamSummary().Range(0), 0);
}

TEST(DopplerProcessor, SolveRecoversTheVelocityWithAndWithoutAttitude)
{
    const Eigen::Vector3d v(1, 0.5, 0.2);
    struct Case
    {
        const char* Name;
        double X, Y, Z;   // attitude, radians
        bool Weighted;
        Sigmas Sigma;
    };
    const Case cases[] = {
        {"level, unweighted", 0, 0, 0, false, {0, 0, 0, 0}},
        {"level, weighted", 0, 0, 0, true, {9, 20, 300, 32767}},
        {"pitched and turned", 0.1, -0.05, 0.3, false, {0, 0, 0, 0}},
        {"pitched and turned, weighted", -0.2, 0.15, -1.0, true, {9, 9, 50, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDopplerProcessor p = defaultProcessor();
        p.SetAttitude(c.X, c.Y, c.Z);
        // R = RotY(-y) RotX(-x) RotZ(-z), built apart from the processor.
        const Eigen::Matrix3d r = (Eigen::AngleAxisd(-c.Y, Eigen::Vector3d::UnitY())
                                   * Eigen::AngleAxisd(-c.X, Eigen::Vector3d::UnitX())
                                   * Eigen::AngleAxisd(-c.Z, Eigen::Vector3d::UnitZ()))
                                      .toRotationMatrix();
        const double az[4] = {-45, 45, 135, -135};
        Beams b{};
        for (int i = 0; i < 4; ++i)
            b[size_t(i)] = beamDir(-45, az[i]).dot(r * v);
        Eigen::Vector3d got(9, 9, 9);
        ASSERT_TRUE(p.SolveVelocity(c.Weighted, b, got, c.Sigma));
        EXPECT_TRUE(got.isApprox(v, 1e-9)) << got.transpose();
    }
}

TEST(DopplerProcessor, WeightsFavourTheSteadierBeams)
{
    // Three beams fix the vector; a fourth that is 1 m/s off and weighs almost nothing barely
    // moves the weighted solve, while the unweighted one shares the error out.
    TDopplerProcessor p = defaultProcessor();
    const Eigen::Vector3d v(0.3, -0.4, 0.1);
    const double az[4] = {-45, 45, 135, -135};
    Beams b{};
    for (int i = 0; i < 4; ++i)
        b[size_t(i)] = beamDir(-45, az[i]).dot(v);
    b[3] += 1;
    Eigen::Vector3d weighted, plain;
    ASSERT_TRUE(p.SolveVelocity(true, b, weighted, {9, 9, 9, 32767}));
    ASSERT_TRUE(p.SolveVelocity(false, b, plain, {9, 9, 9, 32767}));
    EXPECT_LT((weighted - v).norm(), 1e-4);
    EXPECT_GT((plain - v).norm(), 0.1);
}

TEST(DopplerProcessor, EqualBeamsAreVerticalAndOneAngleIsSingular)
{
    TDopplerProcessor p = defaultProcessor();
    Eigen::Vector3d got;
    ASSERT_TRUE(p.SolveVelocity(false, {0.5, 0.5, 0.5, 0.5}, got, {}));
    EXPECT_NEAR(got.x(), 0, 1e-12);
    EXPECT_NEAR(got.y(), 0, 1e-12);
    EXPECT_NEAR(got.z(), std::sqrt(2.0) * 0.5, 1e-12);

    // All four beams the same way: no solve, a zero vector.
    TDopplerParams same = TDopplerParams::Default();
    for (int i = 0; i < 4; ++i)
        same.SetBeamAzimuth(i, 4500);
    p.UpdateParams(same);
    got = Eigen::Vector3d(1, 2, 3);
    EXPECT_FALSE(p.SolveVelocity(true, {0.1, 0.2, 0.3, 0.4}, got, {9, 9, 9, 9}));
    EXPECT_EQ(got, Eigen::Vector3d::Zero());
}

// A jump of 100 ticks on every beam: replaced from the smoothed history four times in a row,
// the fifth time passed through with the beam's filter cleared.
TEST(DopplerProcessor, FilterReplacesAJumpFourTimesThenResets)
{
    TDopplerProcessor p = defaultProcessor();
    std::vector<uint32_t> sent;
    std::vector<int> rejects;
    const uint32_t in[] = {40000, 40100, 40100, 40100, 40100, 40100};
    for (uint32_t ticks : in) {
        p.SetData(countsData(ticks, 400, 400));
        p.AcceptanceFilter();
        sent.push_back(p.Data().Ticks2(0));
        rejects.push_back(p.Filter(0).RejectCount);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(p.Data().Ticks2(i), p.Data().Ticks2(0));
        EXPECT_EQ(p.Data().Cycles2(0), 400u);
        EXPECT_EQ(p.Data().Check2(0), 400u);
        EXPECT_EQ(p.Data().Ticks1(0), ticks);   // set 1 is never touched
    }
    EXPECT_EQ(sent, (std::vector<uint32_t>{40000, 40005, 40010, 40014, 40019, 40100}));
    EXPECT_EQ(rejects, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(p.Filter(0).W, 0);
    EXPECT_EQ(p.Filter(0).Smooth, 0);
    EXPECT_EQ(p.Filter(0).Cur, 0);
    EXPECT_EQ(p.PrevData(), p.Data());

    // A steady run after a good record gives full weight: sigma 1, quality Round(9.25) = 9.
    TDopplerProcessor q = defaultProcessor();
    for (int k = 0; k < 3; ++k) {
        q.SetData(countsData(40000, 400, 400));
        q.AcceptanceFilter();
    }
    q.ProcessBeams();
    EXPECT_EQ(q.Sigma2()[0], 1);
    EXPECT_EQ(q.BeamSummary().Quality2(0), 9);
}

TEST(DopplerProcessor, FilterBridgesMissingCountsFourTimes)
{
    TDopplerProcessor p = defaultProcessor();
    p.SetData(countsData(40000, 400, 400));
    p.AcceptanceFilter();
    std::vector<uint32_t> ticks;
    for (int k = 0; k < 5; ++k) {
        p.SetData(countsData(0, 0, 0));
        p.AcceptanceFilter();
        ticks.push_back(p.Data().Ticks2(2));
        EXPECT_EQ(p.Filter(2).W, 0);
    }
    EXPECT_EQ(ticks, (std::vector<uint32_t>{40000, 40000, 40000, 40000, 0}));
    EXPECT_EQ(p.Data().Cycles2(2), 0u);
    EXPECT_EQ(p.Filter(2).RejectCount, 0);
}

TEST(DopplerProcessor, FilterKeepsThirtyTwoBitArithmetic)
{
    // 65535 cycles of 1 MHz overflow 32 bits: N wraps as the head's does.
    TDopplerParams pr = TDopplerParams::Default();
    pr.SetCycleCount(65535);
    TDopplerProcessor p;
    p.UpdateParams(pr);
    EXPECT_EQ(p.N(), 1110u);   // (65535e6 mod 2^32) div 1e6
    EXPECT_EQ(p.M(), 100u * 65535u);
    // Ticks below M make the step negative through the unsigned subtraction (and, with no
    // history to replace it from, clear the beam).
    p.SetData(countsData(100, 65535, 65535));
    p.AcceptanceFilter();
    EXPECT_EQ(p.Filter(0).Delta, 1 - 6553500);
    EXPECT_EQ(p.Filter(0).Cur, 0);
}

TEST(DopplerProcessor, UnusableParametersMakeEveryBeamInvalid)
{
    struct Case
    {
        const char* Name;
        uint32_t Clock, F0;
    };
    const Case cases[] = {{"no clock", 0, 1000000}, {"clock of 99 Hz", 99, 1000000}, {"no reference", 100000000, 0},
                          {"neither", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDopplerParams pr = TDopplerParams::Default();
        pr.SetClockFrequency(c.Clock);
        pr.SetRefFrequency(c.F0);
        TDopplerProcessor p;
        p.UpdateParams(pr);
        EXPECT_FALSE(p.ParamsUsable());
        EXPECT_EQ(p.N(), 0u);
        EXPECT_EQ(p.M(), 0u);
        for (int k = 0; k < 6; ++k) {
            const TDopplerData d = countsData(k % 2 ? 39960 : 40100, 400, k == 3 ? 404 : 400, 18856);
            p.SetData(d);
            p.AcceptanceFilter();
            EXPECT_EQ(p.Data(), d);   // unfiltered
            p.ProcessBeams();
            p.TakeBeamVelocities();
            Eigen::Vector3d v;
            EXPECT_TRUE(p.SolveVelocity(true, p.SolveInput(), v, p.BeamSummary().Quality2s()));
            EXPECT_EQ(v, Eigen::Vector3d::Zero());
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(p.BeamFrequency(d.Ticks2(i), 400, 400), double(c.F0));
                EXPECT_EQ(p.Vel2()[size_t(i)], 0);
                EXPECT_EQ(p.Vel1()[size_t(i)], 0);
                EXPECT_EQ(p.Quality1()[size_t(i)], 10000);
                EXPECT_EQ(p.Sigma2()[size_t(i)], 10000);
                EXPECT_EQ(p.BeamSummary().Vel2(i), 0);
                EXPECT_EQ(p.BeamSummary().Quality2(i), 32767);
                EXPECT_EQ(p.BeamSummary().Quality1(i), 0);
            }
        }
        double shift = 7, vel = 7;
        EXPECT_FALSE(TDopplerProcessor::CalcShift(pr, 39960, 400, shift, vel));
        EXPECT_EQ(shift, 7);
    }
    // Parameters never given are all zero: the same.
    TDopplerProcessor fresh;
    EXPECT_FALSE(fresh.ParamsUsable());
    fresh.SetData(countsData(39960, 400, 400));
    fresh.AcceptanceFilter();
    fresh.ProcessBeams();
    EXPECT_EQ(fresh.Vel2()[0], 0);
    // The smallest usable clock.
    TDopplerParams lowest = TDopplerParams::Default();
    lowest.SetClockFrequency(100);
    EXPECT_TRUE(TDopplerProcessor::ParamsUsable(lowest));
}

TEST(DopplerProcessor, CalculatedShiftOfACountSet)
{
    const TDopplerParams pr = TDopplerParams::Default();
    double shift = 0, vel = 0;
    ASSERT_TRUE(TDopplerProcessor::CalcShift(pr, 39960, 400, shift, vel));
    EXPECT_NEAR(shift, 1001.001, 1e-3);
    EXPECT_NEAR(vel, 750.75, 1e-3);   // mm/s
    // No ticks or no cycles: nothing to show.
    EXPECT_FALSE(TDopplerProcessor::CalcShift(pr, 0, 400, shift, vel));
    EXPECT_FALSE(TDopplerProcessor::CalcShift(pr, 39960, 0, shift, vel));
}

TEST(DopplerProcessor, ResetPositionClearsTrackAndBeamVelocities)
{
    TDopplerProcessor p = defaultProcessor();
    p.SetData(countsData(39960, 400, 400));
    p.ProcessBeams();
    p.TakeBeamVelocities();
    p.Position = Eigen::Vector3d(1, 2, 3);
    p.ResetPosition(false);
    EXPECT_EQ(p.Position, Eigen::Vector3d(1, 2, 3));
    EXPECT_NE(p.SolveInput()[0], 0);
    p.ResetPosition(true);
    EXPECT_EQ(p.Position, Eigen::Vector3d::Zero());
    EXPECT_EQ(p.SolveInput(), Beams{});
    EXPECT_EQ(p.Vel2(), Beams{});
    EXPECT_NE(p.Vel1()[0], 0);
}

} // namespace DopplerProcessorTest
