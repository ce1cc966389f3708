#pragma once

// TDopplerProcessor: turns a four-beam Doppler log's counts into beam velocities and quality
// figures, cleans count set 2 with an acceptance filter, solves the beam velocities for one
// velocity vector by weighted least squares over the beam geometry, and works out the altitude
// from the bottom echo times. The owner integrates Velocity into Position.
//
// Per record, in this order: SetData; AcceptanceFilter (when filtering); ProcessBeams;
// TakeBeamVelocities; SolveVelocity(True, SolveInput(), Velocity, summary set-2 qualities);
// integrate; CalcAltitude.
//
// Parameters that cannot be used (a clock below 100 Hz, which makes the filter's divisor 0, or
// a reference frequency of 0) make every beam invalid: frequency F0, 0 m/s, quality 10000,
// N = M = 0 and the counts left unfiltered. Nothing non-finite reaches a summary field.

#include "instruments/doppler/doppler_records.h"

#include <Eigen/Core>

#include <array>
#include <cstdint>

class TDopplerProcessor
{
public:
    static constexpr int BeamCount = DopplerMsg::BeamCount;
    using TBeamValues = std::array<double, BeamCount>;
    using TBeamAngles = std::array<int16_t, BeamCount>;   // hundredths of a degree
    using TBeamSigmas = std::array<uint16_t, BeamCount>;

    static constexpr double K = 9.25;                 // summary quality scale
    static constexpr double MaxBeamVelocity = 20;     // m/s; beyond it a beam reads 0
    static constexpr double InvalidQuality = 10000;

    // The acceptance filter's state of one beam.
    struct TBeamFilter {
        int32_t Prev = 0, Cur = 0, Delta = 0;
        uint8_t RejectCount = 0;
        double W1 = 0, W2 = 0, W = 0, Smooth = 0;
    };

    // Azimuths 13500, 4500, -4500, -13500, tilts -4500, no attitude; Params zero.
    TDopplerProcessor();

    void SetBeamAngles(const TBeamAngles& Azimuth, const TBeamAngles& Tilt);
    // Params, beam angles, VosScale, N and M from the record.
    void UpdateParams(const TDopplerParams& P);
    // Radians: R := RotY(-y) RotX(-x) RotZ(-z).
    void SetAttitude(double AngleX, double AngleY, double AngleZ);

    void SetData(const TDopplerData& D) { data = D; }
    void AcceptanceFilter();   // rewrites set 2 of Data
    void ProcessBeams();       // beam velocities, qualities, the summary
    void TakeBeamVelocities(); // SolveInput := Vel2
    // Vel := (A'WA)^-1 A'W BeamVel, A the beams' unit directions (after the attitude), W the
    // diagonal 1 / (Sigma * 0.001)^2 when Weighted, else 1. False with Vel zero when A'WA has
    // no inverse.
    bool SolveVelocity(bool Weighted, const TBeamValues& BeamVel, Eigen::Vector3d& Vel, const TBeamSigmas& Sigma) const;
    void CalcAltitude();
    // With Reset: Position zero, Vel2 and SolveInput zero.
    void ResetPosition(bool Reset);
    void ResetBeam(int i);

    // Frequency of a count set: Clock / (Ticks / Cycles), F0 when the set is not valid (no
    // cycles, no ticks, check below cycles) or the parameters cannot be used.
    double BeamFrequency(uint32_t Ticks, uint32_t Cycles, uint32_t Check) const;
    // (F - F0) / F0 * SoundVelocity / 2000 m/s; 0 when the parameters cannot be used.
    double FreqToVelocity(double F) const;
    static double CountQuality(uint32_t Ticks, uint32_t Cycles, uint32_t Check);
    // The pane's calculated read-out of one count set: the shift from F0 (Hz) and the radial
    // velocity (mm/s). False, touching neither, when there are no cycles or no ticks, or the
    // parameters cannot be used.
    static bool CalcShift(const TDopplerParams& P, uint32_t Ticks, uint32_t Cycles, double& ShiftHz, double& VelMmS);
    // A clock of at least 100 Hz and a reference frequency above 0.
    static bool ParamsUsable(const TDopplerParams& P);
    bool ParamsUsable() const { return usable; }

    // --- state -----------------------------------------------------------------------------
    const TDopplerParams& Params() const { return params; }
    const TDopplerData& Data() const { return data; }
    const TDopplerData& PrevData() const { return prevData; }
    double VosScale() const { return vosScale; }   // m per microsecond of two-way echo
    uint32_t N() const { return n; }
    uint32_t M() const { return m; }
    int32_t T() const { return t; }
    const Eigen::Matrix3d& B(int i) const { return b[size_t(i)]; }
    const Eigen::Matrix3d& BR(int i) const { return br[size_t(i)]; }
    const Eigen::Matrix3d& R() const { return r; }
    const TBeamFilter& Filter(int i) const { return filter[size_t(i)]; }
    const TBeamSummary& BeamSummary() const { return summary; }

    const TBeamValues& Vel2() const { return vel2; }
    const TBeamValues& Sigma2() const { return sigma2; }
    const TBeamValues& Vel1() const { return vel1; }
    const TBeamValues& Quality1() const { return quality1; }
    const TBeamValues& SolveInput() const { return solveInput; }
    const TBeamValues& Range() const { return range; }      // m
    const TBeamValues& Sin45() const { return sin45; }
    const TBeamValues& Altitude() const { return altitude; } // m

    Eigen::Vector3d Velocity = Eigen::Vector3d::Zero();   // m/s, the last solve
    Eigen::Vector3d Position = Eigen::Vector3d::Zero();   // m, the owner's integral
    double MeanAltitude = 0;                              // m

private:
    void updateBR();

    TDopplerParams params;
    TDopplerData data;
    TDopplerData prevData;
    bool usable = false;
    double vosScale = 0;
    uint32_t n = 0, m = 0;
    int32_t t = 10;
    std::array<Eigen::Matrix3d, BeamCount> b;
    std::array<Eigen::Matrix3d, BeamCount> br;
    Eigen::Matrix3d r = Eigen::Matrix3d::Identity();
    std::array<TBeamFilter, BeamCount> filter{};
    TBeamSummary summary;
    TBeamValues vel2{}, sigma2{}, vel1{}, quality1{}, solveInput{}, range{}, sin45{}, altitude{};
};
