/*
 * Turns one four-channel capture into a slant range and a direction. ProcessScopeRecord rebuilds
 * the replica, filter and work buffers when the record length or sample rate changes or an earlier
 * build failed. DetectScope then runs channel on each channel, sets one threshold from all their
 * noise, picks an arrival sample and measures phase against channel 0 there. Results gather in the
 * member work, which is copied out only on success; Fix reduces it to the rotated position and a
 * validity flag.
 */
#include "positioning/scope/scope_processing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

TScopeProcessing::TScopeProcessing() : arrayCfg(DefaultUSBLArrayConfig()), mount(USBLMountRotation()) {}

double TScopeProcessing::BaselineAngle(double C, double S, double Fc, double* Cosine)
{
    // arg(Z0 * conj(Zk)) with Z = I + jQ: the carrier's phase across the baseline.
    const double phaseDeg = std::atan2(S, C) * 180 / std::numbers::pi;
    // Phase in cycles times the wavelength VOS / Fc is the path difference, and over the baseline
    // it is the cosine. Example: Fc 22000 gives a 0.0675 m wavelength; a phase of -90 degrees is
    // 0.25 cycles, or 0.016875 m, which gives a cosine of 0.511 and an angle of about 1.034 rad.
    double d = VOS / Fc * (phaseDeg / -360) / BaselineLength;
    if (!(d >= -1.0))
        d = -1.0;
    if (d > 1.0)
        d = 1.0;
    if (Cosine)
        *Cosine = d;
    return std::acos(d);
}

bool TScopeProcessing::RebuildScopeFilters()
{
    const TSignalLib& lib = SignalLib();
    // Cleared first, so any early return leaves the processor unbuilt and the next record tries
    // again.
    built = false;
    if (!lib.Available)
        return false;
    if (repLen < 1 || repLen > MaxReplicaLen || taps < 1 || recordLen < 1)
        return false;
    const int N = recordLen, L = repLen, K = taps;
    // The band-passed channel gets N + K - 1 values and each correlation N + K + L - 1, so every
    // buffer holds one more than its convolution writes.
    if (input.Allocate(lib, N) != SigNoErr || repCosRev.Allocate(lib, L) != SigNoErr ||
        repSinRev.Allocate(lib, L) != SigNoErr || bandTaps.Allocate(lib, K) != SigNoErr ||
        corrI.Allocate(lib, N + K + L) != SigNoErr || corrQ.Allocate(lib, N + K + L) != SigNoErr)
        return false;
    for (int ch = 0; ch < 4; ++ch) {
        if (bandPassed[size_t(ch)].Allocate(lib, N + K) != SigNoErr ||
            alignedI[size_t(ch)].Allocate(lib, N) != SigNoErr || alignedQ[size_t(ch)].Allocate(lib, N) != SigNoErr ||
            magnitude[size_t(ch)].Allocate(lib, N) != SigNoErr)
            return false;
    }
    fc = (bandF1 + bandF2) / 2;
    // With the defaults, 20 to 24 kHz give fc 22000 Hz and a sweep of 80000 Hz/s over the 0.05 s
    // pulse.
    sweepRate = (bandF2 - bandF1) / pulseLen;
    // Samples at the record start counted as noise; at 96000 Hz and 1.5 ms this is round(96000 *
    // 1.5 / 1500) = 96.
    noiseLen = int(std::round(double(sampleRate) * delayMs / 1500));
    // The band-pass delays a pulse by (K - 1) / 2 samples and the correlation ends L - 1 after
    // its start: a pulse that starts at sample s peaks at s.
    align = (K - 1) / 2 + L - 1;
    replicaBits.assign(size_t(L + 63) / 64, 0);
    for (int i = 0; i < L; ++i) {
        const double t = double(i) / L * pulseLen;
        const double phi = 2 * std::numbers::pi * bandF1 * t + std::numbers::pi * sweepRate * t * t;
        repCosRev[size_t(i)] = std::cos(phi);
        repSinRev[size_t(i)] = -std::sin(phi);
        if (-std::sin(phi) > 0)
            replicaBits[size_t(i) / 64] |= uint64_t(1) << (i % 64);
    }
    if (windowed) {
        if (lib.WinBlackmanStd64f_I(repCosRev.data(), L) != SigNoErr ||
            lib.WinBlackmanStd64f_I(repSinRev.data(), L) != SigNoErr)
            return false;
    }
    if (lib.Flip64f_I(repCosRev.data(), L) != SigNoErr || lib.Flip64f_I(repSinRev.data(), L) != SigNoErr)
        return false;
    // The generator refuses a high edge above 0.5, so a sample rate under twice the upper band
    // edge leaves the filters unbuilt.
    const double lo = std::min(bandF1, bandF2) / sampleRate, hi = std::max(bandF1, bandF2) / sampleRate;
    if (lib.FIRGenBandpass64f(lo, hi, bandTaps.data(), K, SigWinHamming, 1) != SigNoErr)
        return false;
    built = true;
    return true;
}

bool TScopeProcessing::ProcessScopeRecord(const TChanReals& Samples, int N, int Fs, TScopeResult& Result)
{
    Result = TScopeResult{};
    if (!SignalLib().Available || N < 1 || N > MaxRecord || size_t(N) > Samples.size() || Fs <= 0)
        return false;
    // A change of length or rate, a failed earlier build or the initial dirty flag forces a
    // rebuild. The replica spans the pulse, so 96000 Hz * 0.05 s gives 4800 samples, and the
    // filter gets a fifth of that, 960 taps.
    if (N != recordLen || Fs != sampleRate || dirty || !built) {
        recordLen = N;
        sampleRate = Fs;
        const double l = std::round(Fs * pulseLen);
        repLen = l >= 1 && l <= MaxReplicaLen ? int(l) : 0;
        taps = int(std::round(repLen * 0.2));
        dirty = false;
        if (!RebuildScopeFilters()) {
            dirty = true;
            return false;
        }
    }
    if (!DetectScope(Samples))
        return false;
    // The direct position from the direction cosines, turned into the array frame.
    const double R = work.SlantRange;
    const Eigen::Vector3d raw(R * std::cos(work.Baselines[1].Angle), R * std::cos(work.Baselines[2].Angle),
                              R * std::cos(work.Baselines[0].Angle));
    const Eigen::Vector3d rotated = mount * raw;
    work.Raw = {raw.x(), raw.y(), raw.z()};
    work.Rotated = {rotated.y(), rotated.x(), -rotated.z()};
    work.Valid = work.ChannelCount > 1 ? 1 : 0;
    Result = work;
    return true;
}

TScopeFix TScopeProcessing::Fix(const TChanReals& Samples, int N, int Fs)
{
    TScopeResult r;
    // On failure r has been reset to zeros, so the fix is not valid and its position is the
    // origin.
    ProcessScopeRecord(Samples, N, Fs, r);
    TScopeFix fix;
    fix.Valid = r.Valid != 0;
    fix.Pos = r.Rotated;
    return fix;
}

// Bits of the band-passed channel against the replica's sign bits at every lag: how far the
// count of differing bits strays from half the replica.
void TScopeProcessing::signCorrelation(int Ch)
{
    const int N = recordLen, L = repLen, K = taps;
    const TSigReals& bp = bandPassed[size_t(Ch)];
    const int bits = N + K;
    // One word beyond the rounded-up count, so that reading word q + w + 1 at the last lag stays
    // inside.
    signBits.assign(size_t(bits + 127) / 64, 0);   // one spare word for the shifted reads
    for (int k = 0; k < bits; ++k)
        if (bp[size_t(k)] > 0)
            signBits[size_t(k) / 64] |= uint64_t(1) << (k % 64);
    TScopeChannel& c = work.Channels[size_t(Ch)];
    // Half the replica length is the count expected by chance, and the limit is a tenth of that: L
    // 4800 gives 2400 and 240.
    const int limit = int(std::lround(0.1 * (L / 2)));
    const size_t words = replicaBits.size();
    const uint64_t lastMask = L % 64 ? (uint64_t(1) << (L % 64)) - 1 : ~uint64_t(0);
    bool found = false;
    for (int lag = 0; lag < bits - L; ++lag) {
        const size_t q = size_t(lag) / 64;
        const int r = lag % 64;
        int differ = 0;
        for (size_t w = 0; w < words; ++w) {
            uint64_t window = signBits[q + w] >> r;
            if (r)
                window |= signBits[q + w + 1] << (64 - r);
            uint64_t x = window ^ replicaBits[w];
            if (w == words - 1)
                x &= lastMask;
            differ += std::popcount(x);
        }
        const int dev = std::abs(differ - L / 2);
        if (dev > c.SignDev) {
            c.SignDev = dev;
            c.SignDevLag = lag;
        }
        if (!found && dev > limit) {
            c.SignLag = lag;
            found = true;
        }
    }
}

bool TScopeProcessing::channel(const TChanReals& Samples, int Ch)
{
    const TSignalLib& lib = SignalLib();
    const int N = recordLen, L = repLen, K = taps;
    for (int i = 0; i < N; ++i)
        input[size_t(i)] = Samples[size_t(i)][size_t(Ch)];
    TSigReals& bp = bandPassed[size_t(Ch)];
    if (lib.Conv64f(bandTaps.data(), K, input.data(), N, bp.data()) != SigNoErr)
        return false;
    signCorrelation(Ch);
    if (lib.Conv64f(repCosRev.data(), L, bp.data(), N + K, corrI.data()) != SigNoErr ||
        lib.Conv64f(repSinRev.data(), L, bp.data(), N + K, corrQ.data()) != SigNoErr)
        return false;
    TSigReals& I = alignedI[size_t(Ch)];
    TSigReals& Q = alignedQ[size_t(Ch)];
    TSigReals& mag = magnitude[size_t(Ch)];
    // Skipping align samples removes the filter delay and the correlation length, so index k of
    // the aligned arrays is a pulse starting at sample k; K 960 and L 4800 give 479 + 4799 = 5278.
    std::copy(corrI.data() + align, corrI.data() + align + N, I.data());
    std::copy(corrQ.data() + align, corrQ.data() + align + N, Q.data());
    std::copy(I.data(), I.data() + N, mag.data());
    if (lib.Mul64f_I(I.data(), mag.data(), N) != SigNoErr)
        return false;
    std::copy(Q.data(), Q.data() + N, corrQ.data());   // Q squared, in the spent correlation buffer
    if (lib.Mul64f_I(Q.data(), corrQ.data(), N) != SigNoErr)
        return false;
    for (int k = 0; k < N; ++k)
        mag[size_t(k)] += corrQ[size_t(k)];
    if (lib.Sqrt64f_I(mag.data(), N) != SigNoErr)
        return false;
    TScopeChannel& c = work.Channels[size_t(Ch)];
    int at = 0;
    if (lib.MaxIndx64f(mag.data(), N, &c.PeakValue, &at) != SigNoErr)
        return false;
    c.PeakIdx = at;
    if (noiseLen >= 1 && noiseLen <= N) {
        if (lib.MaxIndx64f(mag.data(), noiseLen, &c.NoiseMax, &at) != SigNoErr)
            return false;
        c.NoiseIdx = at;
        overallNoise = std::max(overallNoise, c.NoiseMax);
    }
    return true;
}

bool TScopeProcessing::DetectScope(const TChanReals& Samples)
{
    const int N = recordLen;
    work = TScopeResult{};
    overallNoise = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (!channel(Samples, ch))
            return false;
    // One threshold serves all channels, from the loudest noise of any. With no usable noise span
    // it is 0, and the first sample of each channel passes.
    threshold = 4 * overallNoise;
    work.Threshold = threshold;

    int detected = 0, agreeing = 0;
    int firstPeak = -1, firstLocal = -1;
    for (int ch = 0; ch < 4; ++ch) {
        TScopeChannel& c = work.Channels[size_t(ch)];
        const TSigReals& mag = magnitude[size_t(ch)];
        c.PeakRatio = threshold > 0 ? c.PeakValue / threshold : 0;
        c.SNR = overallNoise > 0 && c.PeakValue > 0 ? 20 * std::log10(c.PeakValue / overallNoise) : 0;
        int t = -1;
        for (int k = 0; k < N - TailGuard; ++k) {
            if (mag[size_t(k)] >= threshold) {
                t = k;
                break;
            }
        }
        if (t < 0)
            continue;
        // Climb to the first sample that falls below the largest so far: the one before it is
        // the first local maximum.
        double best = mag[size_t(t)];
        // A channel whose magnitude keeps rising for all ClimbSpan samples has no local maximum
        // and is not counted.
        for (int j = t + 1; j <= t + ClimbSpan; ++j) {
            if (mag[size_t(j)] < best) {
                c.LocalMax = best;
                c.LocalMaxIdx = j - 1;
                ++detected;
                if (firstLocal < 0 || j - 1 < firstLocal)
                    firstLocal = j - 1;
                if (c.PeakIdx == j - 1) {
                    ++agreeing;
                    if (firstPeak < 0 || c.PeakIdx < firstPeak)
                        firstPeak = c.PeakIdx;
                }
                break;
            }
            best = mag[size_t(j)];
        }
    }
    work.ChannelCount = detected;
    if (detected == 0)
        return false;
    // When two or more channels have a first local maximum that is also their global peak, the
    // earliest such peak is the arrival; otherwise the earliest local maximum is. For example,
    // agreeing peaks at 9700 and 9650 give 9650.
    const int a = agreeing >= 2 ? firstPeak : firstLocal;
    work.FirstArrival = a;

    const TSigReals& I0 = alignedI[0];
    const TSigReals& Q0 = alignedQ[0];
    for (int k = 1; k <= 3; ++k) {
        const double ik = alignedI[size_t(k)][size_t(a)], qk = alignedQ[size_t(k)][size_t(a)];
        TUSBLBaseline& b = work.Baselines[size_t(k - 1)];
        const Eigen::Vector3d v = USBLHydrophone(arrayCfg, k) - USBLHydrophone(arrayCfg, 0);
        b.Vector = {v.x(), v.y(), v.z()};
        b.Length = BaselineLength;
        // Channel 0 is the reference for all three baselines, and the length stays the fixed
        // constant rather than the vector's norm.
        b.C = I0[size_t(a)] * ik + Q0[size_t(a)] * qk;
        b.S = Q0[size_t(a)] * ik - I0[size_t(a)] * qk;
        b.Phase = std::atan2(b.S, b.C);
        b.PhaseDeg = b.Phase * 180 / std::numbers::pi;
        b.Angle = BaselineAngle(b.C, b.S, fc);
    }
    // The delay comes off the arrival time: arrival 9600 at 96000 Hz gives 0.1 - 0.0015 = 0.0985 s
    // and 146.27 m.
    const double t = double(a) / sampleRate - delayMs / 1000;
    work.SlantRange = t * VOS;
    return true;
}
