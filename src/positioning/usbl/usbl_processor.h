#pragma once

// TUSBLProcessor: one recorded ping of the four-hydrophone array in, a direction and a range
// out. Each channel is band-passed, clipped to one bit and matched against the transmitted
// sweep; the first channel to cross the threshold sets the arrival, where the complex
// correlation of each hydrophone against hydrophone 0 gives the phase across each baseline, so
// the direction cosines; the arrival time gives the slant range; the least-squares solver makes
// the position consistent, which the mounting and attitude rotations then turn.
//
// A run completes before Process returns: nothing here lets the event loop run, so a block
// that arrives meanwhile waits for the next turn of the loop and never meets a half-used sample
// matrix.

#include "core/device_defs.h"
#include "positioning/signal/sig_buffer.h"
#include "positioning/usbl/nav_lsq_processor.h"
#include "positioning/usbl/usbl_array.h"
#include "positioning/usbl/usbl_result.h"

#include <Eigen/Core>

#include <array>
#include <cmath>
#include <cstdint>

class TZProf;

class TUSBLProcessor
{
public:
    static constexpr double WaveVOS = 1605.0;        // speed for the wavelength across the baselines
    static constexpr int MaxReplicaLen = 1 << 20;    // beyond this a set-up is refused
    static constexpr int CorrHalfWindow = 10;        // correlation window: arrival - 10 .. + 9
    static constexpr double TwoWayTurnaround = 0.00267;   // s, a transponder's fixed delay

    TUSBLProcessor();
    ~TUSBLProcessor();
    TUSBLProcessor(const TUSBLProcessor&) = delete;
    TUSBLProcessor& operator=(const TUSBLProcessor&) = delete;

    // Each stores its value and rebuilds the filters (once a sample rate is known); the result
    // is false when the library is missing or refuses.
    bool SetBandF1(double F);
    bool SetBandF2(double F);
    bool SetPulseLen(double Seconds);
    bool SetVOS(double V);
    bool SetThresholdFactor(double X);
    void SetWindowed(bool B);
    void SetClipMode(bool B);
    bool GetClipMode() const { return clipMode; }
    void SetTwoWay(bool B) { twoWay = B; }
    bool TwoWay() const { return twoWay; }
    // Radians.
    void SetAttitude(double Heading, double Pitch, double Roll);
    void SetProfiler(TZProf* P) { profiler = P; }

    // The sample matrix (rows of channels 0..3, scaled to -1..1) and the modem array (channel 0
    // then the modem samples); the owner sizes and fills them.
    void SetSampleLength(int N);
    int GetSampleLength() const { return int(samples.size()); }
    void SetModemLength(int M);
    int GetModemLength() const { return int(modem.size()); }
    TChanReals& Samples() { return samples; }
    const TChanReals& Samples() const { return samples; }
    TChan0Reals& Modem() { return modem; }
    const TChan0Reals& Modem() const { return modem; }

    // The whole chain on the first N rows of the sample matrix. RefPos is the sample that stands
    // for the moment the ping left. On any failure Result is the empty (all-zero) result and the
    // answer false.
    bool Process(int SampleRate, int N, int64_t RefPos, double PingTime, TUSBLResult& Result);

    // Configuration and derived values.
    double BandF1() const { return bandF1; }
    double BandF2() const { return bandF2; }
    double PulseLen() const { return pulseLen; }
    double VOS() const { return vos; }
    double DelayMs() const { return delayMs; }
    double ThresholdFactor() const { return thresholdFactor; }
    double SampleRate() const { return sampleRate; }
    double Fc() const { return fc; }
    double SweepRate() const { return sweepRate; }
    int L() const { return repLen; }
    int K() const { return taps; }
    int Align() const { return align; }
    int NoiseLen() const { return noiseLen; }
    double Threshold() const { return threshold; }
    double RefLevel() const { return refLevel; }
    int FirstArrival() const { return work.FirstArrival; }
    // Baselines 1..3 of the last run (their weights feed the navigation's observation sigmas).
    const TUSBLBaseline& Baseline(int k) const { return work.Baselines.at(size_t(k - 1)); }
    const Eigen::Matrix3d& Mount() const { return mount; }
    const Eigen::Matrix3d& AttitudeRot() const { return attitudeRot; }

    // The error ellipse of the last solution (not in the result).
    double SigmaTotal() const { return sigmaTotal; }
    double EllAngle() const { return ellAngle; }
    double EllAngleDeg() const { return ellAngleDeg; }
    double EllAxis1() const { return ellAxis1; }
    double EllAxis2() const { return ellAxis2; }

    const TNavLSQProcessor& Solver() const { return solver; }

    // One baseline from its correlation terms: the phase, the direction cosine (held to
    // -1..1), the arrival angle and the weight, with the wavelength WaveVOS / Fc.
    static void SolveBaseline(TUSBLBaseline& B, double C, double S, double Fc);
    // A baseline's weight from its arrival angle (radians), as a run gives it and as a recorded
    // record's angles give it again.
    static double BaselineWeight(double Angle) { return std::sqrt(std::sin(Angle)); }

private:
    bool Configure(int N, int Fs);
    bool RebuildFilters();
    bool AllocateBuffers(int N);
    bool ProcessChannels(int64_t RefPos);
    bool ComputePosition();
    bool SolveLSQ(double R, double X0, double Y0, double Z0);
    void ComputeEllipse(const Eigen::MatrixXd& P);
    bool detectChannel(int Ch, int N);

    // Configuration.
    double vos = 1485.0;
    double bandF1 = 20000.0, bandF2 = 24000.0;
    double pulseLen = 0.05;
    double sampleRate = 0;
    double delayMs = 1.0;
    bool twoWay = false;
    bool windowed = true;
    bool clipMode = false;
    double thresholdFactor = 0.275;
    double angleSigma = 0.15;   // degrees
    double rangeSigma = 0.3;    // m
    bool dirty = true;

    // Derived.
    double fc = 0, sweepRate = 0;
    int repLen = 0, taps = 0, align = 0, noiseLen = 0;
    double refLevel = 0, threshold = 0;

    TUSBLArrayConfig arrayCfg;
    std::array<Eigen::Vector3d, 3> baselineVec;
    Eigen::Matrix3d mount;
    Eigen::Matrix3d attitudeRot = Eigen::Matrix3d::Identity();
    std::array<double, 3> attitudeAngles{};   // roll, pitch, heading

    // Filters.
    TSigReals repCosRev, repCosFwd, repSinFwd, repSignRev, bandTaps;
    bool filtersBuilt = false;
    // Work buffers, sized for bufN samples with the filters' repLen and taps.
    int bufN = 0, bufL = 0, bufK = 0;
    TSigReals input, clipped, matched, envelope;
    std::array<TSigReals, 4> bandPassed;   // N + K + L: the tail stays zero for late dot products

    TChanReals samples;
    TChan0Reals modem;

    TUSBLResult work;     // the run in progress
    double overallNoise = 0;
    int channelCount = 0;

    TNavLSQProcessor solver;
    double sigmaTotal = 0, ellAngle = 0, ellAngleDeg = 0, ellAxis1 = 0, ellAxis2 = 0;
    TZProf* profiler = nullptr;
};
