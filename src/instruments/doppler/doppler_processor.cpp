/*
 * Turns one record of per-beam counts into beam velocities, quality figures and a display summary,
 * then solves them for one velocity vector and an altitude. UpdateParams stores the parameter
 * record and derives usable, vosScale, n and m, which AcceptanceFilter, BeamFrequency and
 * FreqToVelocity all read. SetBeamAngles and SetAttitude each rebuild br, the per-beam product
 * that SolveVelocity takes its beam directions from. AcceptanceFilter rewrites count set 2 in data
 * and keeps the result in prevData for the next record, so it belongs after SetData and before
 * ProcessBeams, whose vel2 TakeBeamVelocities then copies into solveInput.
 */
#include "instruments/doppler/doppler_processor.h"

#include "core/matrix_rot.h"

#include <Eigen/LU>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Hundredths of a degree to radians: 4500 of them give pi/4.
constexpr double DopplerProcessorCentiDegree = 0.01 * std::numbers::pi / 180;
// The largest int16 value, used as the cap for every summary field.
constexpr double DopplerProcessorMaxSummary = 32767;

double dopplerProcessorRound(double v)
{
    // Under the default rounding mode this rounds half to even: 2.5 gives 2 and 18.5 gives 18.
    return std::nearbyint(v);
}

} // namespace

TDopplerProcessor::TDopplerProcessor()
{
    SetBeamAngles({13500, 4500, -4500, -13500}, {-4500, -4500, -4500, -4500});
    SetAttitude(0, 0, 0);
    // The acceptance filter's limit on |Delta|: a change of at most 10 in Cur counts as small.
    t = 10;
}

void TDopplerProcessor::SetBeamAngles(const TBeamAngles& Azimuth, const TBeamAngles& Tilt)
{
    // The right factor acts on a vector first, so each beam turns by minus its azimuth about Z,
    // then minus its tilt about Y; azimuth 4500 and tilt -4500 give RotY(pi/4) * RotZ(-pi/4).
    for (size_t i = 0; i < BeamCount; ++i)
        b[i] = MatrixRotY(-Tilt[i] * DopplerProcessorCentiDegree) * MatrixRotZ(-Azimuth[i] * DopplerProcessorCentiDegree);
    updateBR();
}

void TDopplerProcessor::SetAttitude(double AngleX, double AngleY, double AngleZ)
{
    // On a vector the Z rotation acts first, then X, then Y.
    r = MatrixRotY(-AngleY) * MatrixRotX(-AngleX) * MatrixRotZ(-AngleZ);
    updateBR();
}

void TDopplerProcessor::updateBR()
{
    // Row 0 of each product is the direction SolveVelocity uses for that beam, so this must rerun
    // whenever b or r changes.
    for (size_t i = 0; i < BeamCount; ++i)
        br[i] = b[i] * r;
}

bool TDopplerProcessor::ParamsUsable(const TDopplerParams& P)
{
    // Below 100 Hz the filter's divisor (clock div 100) is 0; without F0 no shift has a meaning.
    return P.ClockFrequency() >= 100 && P.RefFrequency() > 0;
}

void TDopplerProcessor::UpdateParams(const TDopplerParams& P)
{
    params = P;
    SetBeamAngles(P.BeamAzimuths(), P.BeamTilts());
    usable = ParamsUsable(P);
    // mm/s to metres per microsecond of two-way echo: times 1e-3, times 1e-6, halved; 1500000 mm/s
    // gives 0.00075.
    vosScale = P.SoundVelocity() / 2e9;
    if (usable) {
        // 32-bit unsigned, as the head counts.
        n = uint32_t(uint32_t(P.CycleCount()) * P.NominalFrequency()) / (P.ClockFrequency() / 100);
        // Whole MHz of clock, truncated, times cycles: clock 4000000 and 50 cycles give 200, and
        // any clock below 1 MHz gives 0.
        m = uint32_t((P.ClockFrequency() / 1000000u) * uint32_t(P.CycleCount()));
    } else {
        n = 0;
        m = 0;
    }
}

double TDopplerProcessor::BeamFrequency(uint32_t Ticks, uint32_t Cycles, uint32_t Check) const
{
    // A check count below the cycle count marks the set invalid; returning F0 makes FreqToVelocity
    // give 0 for it.
    if (!usable || Cycles == 0 || Ticks == 0 || Check < Cycles)
        return params.RefFrequency();
    // Ticks per cycle divided into the clock: clock 4000000, 20000 ticks and 1000 cycles give 20
    // ticks per cycle, so 200000 Hz.
    return params.ClockFrequency() / (double(Ticks) / double(Cycles));
}

double TDopplerProcessor::FreqToVelocity(double F) const
{
    if (!usable)
        return 0;
    const double f0 = params.RefFrequency();
    // Halving for the two-way path and /1000 for mm give m/s: F0 200000, F 200100 and 1500000 mm/s
    // give 0.0005 * 750 = 0.375.
    return (F - f0) / f0 * params.SoundVelocity() / 2000;
}

double TDopplerProcessor::CountQuality(uint32_t Ticks, uint32_t Cycles, uint32_t Check)
{
    if (Cycles == 0 || Ticks == 0 || Check < Cycles)
        return InvalidQuality;
    // Each check count beyond the cycles adds 0.5: check = cycles + 4 gives 3; ProcessBeams
    // divides K by this, so larger is worse.
    if (Check > Cycles)
        return (Check - Cycles) * 0.5 + 1;
    return 1.0;
}

bool TDopplerProcessor::CalcShift(const TDopplerParams& P, uint32_t Ticks, uint32_t Cycles, double& ShiftHz,
                                  double& VelMmS)
{
    if (Cycles == 0 || Ticks == 0 || !ParamsUsable(P))
        return false;
    const double f0 = P.RefFrequency();
    ShiftHz = P.ClockFrequency() / (double(Ticks) / double(Cycles)) - f0;
    // mm/s times Hz over twice F0 stays in mm/s; the outputs are written only on success.
    VelMmS = P.SoundVelocity() * ShiftHz / (f0 * 2);
    return true;
}

void TDopplerProcessor::ResetBeam(int i)
{
    // Prev, Delta, W1 and W2 survive a reset, so the next Delta is still measured from the last
    // Cur.
    TBeamFilter& f = filter[size_t(i)];
    f.RejectCount = 0;
    f.W = 0;
    f.Smooth = 0;
    f.Cur = 0;
}

void TDopplerProcessor::AcceptanceFilter()
{
    // With unusable parameters the counts pass through unchanged, yet prevData is still updated
    // below.
    if (usable) {
        for (int i = 0; i < BeamCount; ++i) {
            TBeamFilter& f = filter[size_t(i)];
            const uint32_t dd = data.Ticks2(i), e = data.Cycles2(i), chk = data.Check2(i);
            if (dd > 0 && e > 0) {
                // dd * n wraps at 32 bits and the subtraction of m is unsigned, so a ratio below m
                // turns into a negative Cur; 20000 ticks, n 250, 1000 cycles and m 200 give 5000 -
                // 200 = 4800.
                f.Cur = int32_t(uint32_t(dd * n) / e - m);
                f.Delta = int32_t(uint32_t(f.Cur) - uint32_t(f.Prev));
                const int64_t absDelta = std::llabs(int64_t(f.Delta));
                const bool small = absDelta <= t;
                const bool equal = e == chk;
                // A check that differs from the cycles restarts the reject count, so this record
                // counts as the first reject in the branch below.
                if (!equal)
                    f.RejectCount = 0;
                // |Delta| 5 gives W1 = 1 / (1 + 1) = 0.5; W2 falls the same way with the
                // check-cycles gap, and W is 1 only when both are 0.
                f.W1 = 1 / (double(absDelta) * 0.2 + 1);
                f.W2 = 1 / (double(std::llabs(int64_t(chk) - int64_t(e))) * 0.2 + 1);
                f.W = f.W1 * f.W2;
                // Smooth moves toward Cur by the fraction W, so a jumpy or mismatched reading
                // pulls it only a little.
                f.Smooth = f.Smooth + (f.Cur - f.Smooth) * f.W;
                if (small && equal) {
                    f.RejectCount = 0;
                } else if (f.RejectCount > 3) {
                    ResetBeam(i);
                } else {
                    ++f.RejectCount;
                    if (prevData.Ticks2(i) > 0 && prevData.Cycles2(i) > 0) {
                        // Ticks = Smooth + m over Cycles = n is the same ratio that produced Cur =
                        // Ticks * n / Cycles - m, so BeamFrequency reads the smoothed value.
                        f.Cur = int32_t(dopplerProcessorRound(f.Smooth));
                        int64_t v = int64_t(f.Cur) + int64_t(m);
                        // A negative sum falls back to m, which stands for Cur 0.
                        if (v < 0)
                            v = m;
                        data.SetTicks2(i, uint32_t(v));
                        data.SetCycles2(i, n);
                        data.SetCheck2(i, n);
                    } else {
                        // Without a valid earlier set there is nothing to smooth from, so the beam
                        // restarts with the measured counts.
                        ResetBeam(i);
                    }
                }
                // After a replacement the next Delta is measured from the smoothed value, not from
                // the raw reading.
                f.Prev = f.Cur;
            } else if (f.RejectCount > 3) {
                ResetBeam(i);
                data.SetTicks2(i, 0);
                data.SetCycles2(i, 0);
                data.SetCheck2(i, 0);
                f.W = 0;
            } else {
                ++f.RejectCount;
                // Earlier rejects repeat the previous record's set 2 only if it had cycles and a
                // matching check; W 0 then makes its quality invalid in ProcessBeams.
                if (prevData.Cycles2(i) > 0 && prevData.Check2(i) == prevData.Cycles2(i)) {
                    data.SetTicks2(i, prevData.Ticks2(i));
                    data.SetCycles2(i, prevData.Cycles2(i));
                    data.SetCheck2(i, prevData.Check2(i));
                    f.W = 0;
                }
            }
        }
    }
    // prevData holds the filtered counts, so a repeated set can itself be repeated on the next
    // reject.
    prevData = data;
}

void TDopplerProcessor::ProcessBeams()
{
    for (int i = 0; i < BeamCount; ++i) {
        const size_t k = size_t(i);
        double v2 = FreqToVelocity(BeamFrequency(data.Ticks2(i), data.Cycles2(i), data.Check2(i)));
        if (std::fabs(v2) > MaxBeamVelocity)
            v2 = 0;
        vel2[k] = v2;
        // The 20 m/s limit keeps mm/s inside int16: at most 20000.
        summary.SetVel2(i, int16_t(dopplerProcessorRound(v2 * 1000)));

        const double w = filter[k].W;
        // W 0.5 gives sigma 2 and quality round(9.25 * 2) = 18; an invalid 10000 gives 92500,
        // capped at 32767.
        sigma2[k] = usable && w > 0 ? 1 / w : InvalidQuality;
        summary.SetQuality2(i, uint16_t(std::min(dopplerProcessorRound(K * sigma2[k]), DopplerProcessorMaxSummary)));

        double v1 = FreqToVelocity(BeamFrequency(data.Ticks1(i), data.Cycles1(i), data.Check1(i)));
        if (std::fabs(v1) > MaxBeamVelocity)
            v1 = 0;
        vel1[k] = v1;
        summary.SetVel1(i, int16_t(dopplerProcessorRound(v1 * 1000)));

        quality1[k] = usable ? CountQuality(data.Ticks1(i), data.Cycles1(i), data.Check1(i)) : InvalidQuality;
        // Quality 1 gives round(9.25) = 9 and the invalid 10000 gives 0, so here a higher summary
        // figure is better.
        const double q1 = dopplerProcessorRound(K / quality1[k]);
        summary.SetQuality1(i, q1 > DopplerProcessorMaxSummary ? 0 : uint16_t(q1));

        // Microseconds times mm/s are 1e-6 mm; halving for the two-way path and /10 for cm gives
        // /2e7: 10000 us at 1500000 mm/s is 750 cm.
        const double rangeCm = dopplerProcessorRound(double(data.EchoTime(i)) * params.SoundVelocity() / 2e7);
        summary.SetRange(i, std::fabs(rangeCm) > DopplerProcessorMaxSummary ? 0 : uint16_t(rangeCm));
    }
    summary.SetTimeByte(uint8_t(data.Time1() & 255));
}

void TDopplerProcessor::TakeBeamVelocities()
{
    solveInput = vel2;
}

bool TDopplerProcessor::SolveVelocity(bool Weighted, const TBeamValues& BeamVel, Eigen::Vector3d& Vel,
                                      const TBeamSigmas& Sigma) const
{
    // Vel is zero before any early return, as the false result promises.
    Vel.setZero();
    Eigen::Matrix4d w = Eigen::Matrix4d::Zero();
    Eigen::Matrix<double, 4, 3> a;
    Eigen::Vector4d bv;
    for (int i = 0; i < BeamCount; ++i) {
        // Sigma in summary units is scaled by 0.001 before squaring: 18 gives 0.018 and a weight
        // of about 3086.
        const double s = Sigma[size_t(i)] * 0.001;
        w(i, i) = Weighted ? 1 / (s * s) : 1;
        a.row(i) = br[size_t(i)].row(0);
        bv(i) = BeamVel[size_t(i)];
    }
    const Eigen::Matrix<double, 3, 4> atw = a.transpose() * w;
    const Eigen::Matrix3d atwa = atw * a;
    // A'WA is 3 by 3 and needs at least three independent beam directions with nonzero weight to
    // be inverted.
    const Eigen::FullPivLU<Eigen::Matrix3d> lu(atwa);
    if (!lu.isInvertible())
        return false;
    // The weighted normal equations, with the four beam readings as the observations.
    Vel = lu.inverse() * atw * bv;
    return true;
}

void TDopplerProcessor::CalcAltitude()
{
    MeanAltitude = 0;
    int count = 0;
    for (int j = 0; j < BeamCount; ++j) {
        const size_t k = size_t(j);
        // EchoTime is in two-way microseconds, so vosScale turns it straight into one-way metres.
        range[k] = data.EchoTime(j) * vosScale;
        // Fixed at 45 degrees, whatever the beams' tilt.
        sin45[k] = std::sin(-std::numbers::pi / 4);
        // The sine is fixed negative, so only beams with an echo are counted.
        if (sin45[k] < 0 && range[k] > 0) {
            // 7.5 m of range gives about 5.30 m of altitude.
            altitude[k] = range[k] * std::fabs(sin45[k]);
            MeanAltitude += altitude[k];
            ++count;
        } else {
            altitude[k] = 0;
        }
    }
    // With no echo on any beam the mean stays 0 instead of dividing by zero.
    if (count > 0)
        MeanAltitude /= count;
}

void TDopplerProcessor::ResetPosition(bool Reset)
{
    // Velocity and MeanAltitude keep their values even when resetting.
    if (!Reset)
        return;
    Position.setZero();
    vel2.fill(0);
    solveInput.fill(0);
}
