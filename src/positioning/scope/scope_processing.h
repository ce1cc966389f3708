#pragma once

// TScopeProcessing: the simpler USBL processing the oscilloscope node runs on each capture. Per
// channel: band-pass, a one-bit sign correlation against the sweep, and the complex
// correlation's magnitude; a threshold of four times the noise at the start of the record; the
// first local maximum above it as each channel's arrival; the phase across three 33 mm
// baselines at the arrival gives a direct direction-cosine position (no least squares, no
// attitude) which the mounting rotation turns into the array frame.
//
// One object holds the state a program's scope node works on; a run completes before the call
// returns.

#include "core/device_defs.h"
#include "links/con_quor_nav_scope_hs4.h"
#include "positioning/signal/sig_buffer.h"
#include "positioning/usbl/usbl_array.h"
#include "positioning/usbl/usbl_result.h"

#include <Eigen/Core>

#include <array>
#include <cstdint>
#include <vector>

struct TScopeChannel
{
    double PeakValue = 0;      // global magnitude peak over the record
    int32_t PeakIdx = 0;
    double LocalMax = 0;       // first local maximum above the threshold
    int32_t LocalMaxIdx = 0;
    int32_t SignLag = 0;       // first lag whose sign-correlation deviation passes its limit
    int32_t SignDev = 0;       // the largest deviation
    int32_t SignDevLag = 0;
    double NoiseMax = 0;
    int32_t NoiseIdx = 0;
    double PeakRatio = 0;      // global peak over the threshold
    double SNR = 0;            // dB, global peak over the overall noise

    friend bool operator==(const TScopeChannel&, const TScopeChannel&) = default;
};

struct TScopeResult
{
    uint8_t Valid = 0;                      // more than one channel detected
    double SlantRange = 0;                  // m
    std::array<double, 3> Raw{};            // x, y, z from the direction cosines
    std::array<double, 3> Rotated{};        // mounting rotation applied, stored (y, x, -z)
    int32_t FirstArrival = 0;
    std::array<TUSBLBaseline, 3> Baselines{};
    std::array<TScopeChannel, 4> Channels{};
    double Threshold = 0;
    int32_t ChannelCount = 0;

    friend bool operator==(const TScopeResult&, const TScopeResult&) = default;
};

class TScopeProcessing
{
public:
    static constexpr double VOS = 1485.0;           // m/s, fixed
    static constexpr double BaselineLength = 0.033; // m, fixed in the direction cosines
    static constexpr int MaxRecord = 524289;        // what one scope channel holds
    static constexpr int MaxReplicaLen = 1 << 20;
    static constexpr int TailGuard = 101;           // an arrival needs this many samples after it
    static constexpr int ClimbSpan = 99;

    TScopeProcessing();
    TScopeProcessing(const TScopeProcessing&) = delete;
    TScopeProcessing& operator=(const TScopeProcessing&) = delete;

    // Result is all zero unless the capture gave at least one detected channel; false then.
    bool ProcessScopeRecord(const TChanReals& Samples, int N, int Fs, TScopeResult& Result);
    // What the scope node sends: the rotated position, and whether it is a fix.
    TScopeFix Fix(const TChanReals& Samples, int N, int Fs);

    int N() const { return recordLen; }
    int L() const { return repLen; }
    int K() const { return taps; }
    int NoiseLen() const { return noiseLen; }
    double Fc() const { return fc; }
    double DelayMs() const { return delayMs; }

    // The direction cosine of a baseline from its correlation terms, held to -1..1, and the
    // arrival angle from it.
    static double BaselineAngle(double C, double S, double Fc, double* Cosine = nullptr);

private:
    bool RebuildScopeFilters();
    bool DetectScope(const TChanReals& Samples);
    bool channel(const TChanReals& Samples, int Ch);
    void signCorrelation(int Ch);

    // State, with the defaults a program starts with.
    int recordLen = 8000;
    int sampleRate = 0;
    int repLen = 1024;
    int taps = 50;
    double bandF1 = 20000.0, bandF2 = 24000.0;
    double pulseLen = 0.05;
    double delayMs = 1.5;
    double threshold = 20.0;
    bool windowed = true;
    bool dirty = true;
    double fc = 0, sweepRate = 0;
    int noiseLen = 0;
    int align = 0;
    bool built = false;

    TUSBLArrayConfig arrayCfg;
    Eigen::Matrix3d mount;

    TSigReals input, repCosRev, repSinRev, bandTaps, corrI, corrQ;
    std::array<TSigReals, 4> bandPassed, alignedI, alignedQ, magnitude;
    std::vector<uint64_t> signBits, replicaBits;   // one bit per sample, packed

    TScopeResult work;
    double overallNoise = 0;
};
