/*
 * Turns the four hydrophone channels of one ping into arrivals, baseline angles, a slant range and
 * a position. The setters store signal parameters and either rebuild the replica and band-pass
 * filters or mark them dirty. Process calls Configure to rebuild for the block's rate and size the
 * buffers, then ProcessChannels to detect each channel and derive angles and range, then
 * ComputePosition to refine the position by least squares and rotate it. Each step writes into the
 * member work, which is copied out only when all of them succeed; the samples must be loaded
 * through SetSampleLength and Samples first.
 */
#include "positioning/usbl/usbl_processor.h"

#include "core/matrix_rot.h"
#include "positioning/recorders/z_prof.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int SlotProcess = 1, SlotChannels = 2;
constexpr int PeakSearch = 8;   // samples from the arrival searched for the peak
// A correlation value at or beyond this rejects the run, and so does NaN, because the negated
// compare is true for both.
constexpr double FiniteLimit = 1e100;

// Magnitude held to 1e-6 .. 1e6, sign kept; zero stays zero.
double limited(double x)
{
    // Keeps the phase products away from underflow and overflow: 3e-9 becomes 1e-6 and -2e7
    // becomes -1e6.
    if (x == 0)
        return 0;
    const double m = std::clamp(std::fabs(x), 1e-6, 1e6);
    return x < 0 ? -m : m;
}

// Stops a profiler slot on every way out of a scope.
struct SlotGuard
{
    TZProf* prof;
    int slot;
    // Starting the slot here and stopping it in the destructor closes it on every early return.
    SlotGuard(TZProf* p, int s) : prof(p), slot(s) { ProfileSlot(prof, slot, true); }
    ~SlotGuard() { ProfileSlot(prof, slot, false); }
};

} // namespace

TUSBLProcessor::TUSBLProcessor() : arrayCfg(DefaultUSBLArrayConfig()), mount(USBLMountRotation())
{
    const Eigen::Vector3d h0 = USBLHydrophone(arrayCfg, 0);
    for (int k = 0; k < 3; ++k) {
        // Baseline k runs from hydrophone 0 to hydrophone k+1, and its length scales the path
        // difference in SolveBaseline.
        baselineVec[size_t(k)] = USBLHydrophone(arrayCfg, k + 1) - h0;
        TUSBLBaseline& b = work.Baselines[size_t(k)];
        b.Vector = {baselineVec[size_t(k)].x(), baselineVec[size_t(k)].y(), baselineVec[size_t(k)].z()};
        b.Length = baselineVec[size_t(k)].norm();
    }
    // Three coordinate observations and the range, all from the array's centre.
    solver.Setup(4, {rtX, rtY, rtZ});
    // This order fixes the indices that SolveLSQ uses: 0 to 2 are the x, y and z observations and
    // 3 is the range; the sigma 1.0 is replaced on every run.
    const uint8_t types[4] = {otX, otY, otZ, otRange};
    for (int i = 0; i < 4; ++i)
        solver.AddStation(QString::number(i), i, 1.0, {0, 0, 0}, types[i]);
}

TUSBLProcessor::~TUSBLProcessor() = default;

bool TUSBLProcessor::SetBandF1(double F)
{
    bandF1 = F;
    // False when the library is missing, a replica or tap length falls outside 1..MaxReplicaLen,
    // or a library call fails; before the first block it only marks the filters dirty.
    return RebuildFilters();
}

bool TUSBLProcessor::SetBandF2(double F)
{
    bandF2 = F;
    return RebuildFilters();
}

bool TUSBLProcessor::SetPulseLen(double Seconds)
{
    pulseLen = Seconds;
    return RebuildFilters();
}

bool TUSBLProcessor::SetVOS(double V)
{
    vos = V;
    return RebuildFilters();
}

bool TUSBLProcessor::SetThresholdFactor(double X)
{
    thresholdFactor = X;
    return RebuildFilters();
}

void TUSBLProcessor::SetWindowed(bool B)
{
    windowed = B;
    // Only marks the filters dirty, and Configure rebuilds them before the next run.
    dirty = true;
}

void TUSBLProcessor::SetClipMode(bool B)
{
    clipMode = B;
    dirty = true;
}

void TUSBLProcessor::SetAttitude(double Heading, double Pitch, double Roll)
{
    // Index 0 is roll, as the navigation record reads it; the rotation applies negated roll, then
    // negated pitch, then heading.
    attitudeAngles = {Roll, Pitch, Heading};
    attitudeRot = MatrixRotZ(Heading) * MatrixRotY(-Pitch) * MatrixRotX(-Roll);
}

void TUSBLProcessor::SetSampleLength(int N)
{
    samples.assign(size_t(std::max(0, N)), {0.0, 0.0, 0.0, 0.0});
}

void TUSBLProcessor::SetModemLength(int M)
{
    modem.assign(size_t(std::max(0, M)), 0.0);
}

bool TUSBLProcessor::RebuildFilters()
{
    const TSignalLib& lib = SignalLib();
    if (!lib.Available)
        return false;
    if (sampleRate <= 0) {
        // Nothing to build before the first block; the first run builds.
        dirty = true;
        return true;
    }
    // Cleared first so that any failure below leaves the filters unbuilt and Configure tries again
    // on the next run.
    filtersBuilt = false;
    fc = (bandF1 + bandF2) / 2;
    sweepRate = (bandF2 - bandF1) / pulseLen;
    const double l = std::round(sampleRate * pulseLen);
    // At 48000 Hz with a 0.01 s pulse, l is 480 and k is 25, so align is 12 + 480 = 492.
    const double k = std::round(sampleRate / 1920);
    if (!(l >= 1 && l <= MaxReplicaLen && k >= 1 && k <= MaxReplicaLen))
        return false;
    repLen = int(l);
    taps = int(k);
    align = taps / 2 + repLen;
    noiseLen = int(std::round(sampleRate * delayMs / 1500));
    // The reference level is the replica length times a factor for clipped, windowed or plain
    // correlation; the arrival threshold is thresholdFactor times that level.
    refLevel = repLen * (clipMode ? 1.0 : (windowed ? 0.4 : 0.707));
    threshold = refLevel * thresholdFactor;

    for (TSigReals* b : {&repCosRev, &repCosFwd, &repSinFwd, &repSignRev})
        if (b->Allocate(lib, repLen) != SigNoErr)
            return false;
    if (bandTaps.Allocate(lib, taps) != SigNoErr)
        return false;
    for (int i = 0; i < repLen; ++i) {
        const double t = double(i) / repLen * pulseLen;
        // The sweep phase is 2π f1 t + π r t², with r in Hz per second; the sign replica takes the
        // cosine's sign before any window is applied.
        const double phi = 2 * std::numbers::pi * bandF1 * t + std::numbers::pi * sweepRate * t * t;
        const double c = std::cos(phi), s = -std::sin(phi);
        repCosRev[size_t(i)] = repCosFwd[size_t(i)] = c;
        repSinFwd[size_t(i)] = s;
        repSignRev[size_t(i)] = c > 0 ? 1.0 : -1.0;
    }
    // The sign replica is never windowed, so the clipped correlation keeps whole-number sums.
    if (windowed) {
        for (TSigReals* b : {&repCosRev, &repCosFwd, &repSinFwd})
            if (lib.WinBlackmanStd64f_I(b->data(), repLen) != SigNoErr)
                return false;
    }
    // Reversing these copies turns convolution into correlation with the sweep, which makes them
    // the matched filter.
    if (lib.Flip64f_I(repCosRev.data(), repLen) != SigNoErr || lib.Flip64f_I(repSignRev.data(), repLen) != SigNoErr)
        return false;
    // The edges are normalised by the sample rate and put in order, so bandF1 may lie above
    // bandF2.
    const double lo = std::min(bandF1, bandF2) / sampleRate, hi = std::max(bandF1, bandF2) / sampleRate;
    if (lib.FIRGenBandpass64f(lo, hi, bandTaps.data(), taps, SigWinHamming, 1) != SigNoErr)
        return false;
    filtersBuilt = true;
    dirty = false;
    return true;
}

bool TUSBLProcessor::AllocateBuffers(int N)
{
    const TSignalLib& lib = SignalLib();
    // The sizes are zeroed first and recorded only after every allocation succeeds, so a failed
    // allocation is retried on the next Configure.
    bufN = bufL = bufK = 0;
    if (input.Allocate(lib, N) != SigNoErr || clipped.Allocate(lib, N + taps) != SigNoErr ||
        matched.Allocate(lib, N + repLen + taps) != SigNoErr || envelope.Allocate(lib, N) != SigNoErr)
        return false;
    for (TSigReals& b : bandPassed)
        if (b.Allocate(lib, N + taps + repLen) != SigNoErr)
            return false;
    bufN = N;
    bufL = repLen;
    bufK = taps;
    return true;
}

bool TUSBLProcessor::Configure(int N, int Fs)
{
    // Filters are rebuilt only on a new rate, a dirty flag or unbuilt filters; buffers are remade
    // whenever N, the replica length or the tap count differs from what they were sized for.
    if (Fs != sampleRate || dirty || !filtersBuilt) {
        sampleRate = Fs;
        if (!RebuildFilters()) {
            dirty = true;
            return false;
        }
    }
    if (N != bufN || repLen != bufL || taps != bufK)
        return AllocateBuffers(N);
    return true;
}

bool TUSBLProcessor::Process(int SampleRate, int N, int64_t RefPos, double PingTime, TUSBLResult& Result)
{
    SlotGuard slot(profiler, SlotProcess);
    // Emptied first, so a failed run hands back Valid 0, which NavRecFromResult turns into a
    // record without a fix.
    Result = TUSBLResult{};
    work.FirstArrival = 0;
    if (SampleRate <= 0 || N < 1 || size_t(N) > samples.size())
        return false;
    if (!Configure(N, SampleRate) || !ProcessChannels(RefPos) || !ComputePosition())
        return false;
    work.PingTime = PingTime;
    Result = work;
    return true;
}

// Band-pass, clip, matched filter and envelope of one channel; its arrival, peak and noise.
bool TUSBLProcessor::detectChannel(int Ch, int N)
{
    const TSignalLib& lib = SignalLib();
    for (int i = 0; i < N; ++i)
        input[size_t(i)] = samples[size_t(i)][size_t(Ch)];
    TSigReals& bp = bandPassed[size_t(Ch)];
    if (lib.Conv64f(bandTaps.data(), taps, input.data(), N, bp.data()) != SigNoErr)
        return false;
    // Hard clipping to plus or minus one; a zero sample becomes -1.
    for (int k = 0; k < N + taps; ++k)
        clipped[size_t(k)] = bp[size_t(k)] > 0 ? 1.0 : -1.0;
    const TSigReals& replica = clipMode ? repSignRev : repCosRev;
    if (lib.Conv64f(replica.data(), repLen, clipped.data(), N + taps, matched.data()) != SigNoErr)
        return false;
    if (clipMode) {
        // Sums of +-1 products are whole numbers; the FFT leaves rounding to take off, so the
        // threshold compare is exact.
        for (int k = 0; k < N + taps + repLen - 1; ++k)
            matched[size_t(k)] = std::round(matched[size_t(k)]);
    }
    // Reading from align skips the band-pass delay of taps / 2 and the replica length; squaring
    // and then taking the root leaves the magnitude.
    std::copy(matched.data() + align, matched.data() + align + N, envelope.data());
    if (lib.Mul64f_I(envelope.data(), envelope.data(), N) != SigNoErr || lib.Sqrt64f_I(envelope.data(), N) != SigNoErr)
        return false;

    TUSBLChannel& c = work.Detection.Channels[size_t(Ch)];
    c = TUSBLChannel{};
    c.Arrival = -1;
    // The arrival is the first envelope sample above the threshold; -1 means there is none.
    for (int k = 0; k < N; ++k) {
        if (envelope[size_t(k)] > threshold) {
            c.Arrival = k;
            break;
        }
    }
    // An arrival at sample 0 counts toward channelCount but gets no peak search.
    if (c.Arrival >= 0) {
        ++channelCount;
        c.DetLevel = envelope[size_t(c.Arrival)];
    }
    if (c.Arrival > 0) {
        // Near the end the search shrinks: with N 1000, an arrival at 995 searches 4 samples, and
        // one at 999 searches none, which fails the run.
        const int span = c.Arrival > N - (PeakSearch + 1) ? N - c.Arrival - 1 : PeakSearch;
        if (span < 1)
            return false;   // an arrival at the last sample leaves nothing to search
        int at = 0;
        if (lib.MaxIndx64f(envelope.data() + c.Arrival, span, &c.PeakLevel, &at) != SigNoErr)
            return false;
        c.PeakOfs = at;
    }
    // Noise comes only from a window that ends before the arrival, so a channel with arrival 0 or
    // -1 skips it; overallNoise keeps the largest value over all channels.
    if (noiseLen >= 1 && noiseLen < c.Arrival) {
        int at = 0;
        if (lib.MaxIndx64f(envelope.data(), noiseLen, &c.NoiseMax, &at) != SigNoErr)
            return false;
        c.NoiseIdx = at;
        if (c.NoiseMax > overallNoise) {
            overallNoise = c.NoiseMax;
            work.Detection.NoiseMax = c.NoiseMax;
            work.Detection.NoiseIdx = at;
        }
    }
    return true;
}

bool TUSBLProcessor::ProcessChannels(int64_t RefPos)
{
    const TSignalLib& lib = SignalLib();
    if (!lib.Available || bufN < 1 || !filtersBuilt)
        return false;
    SlotGuard slot(profiler, SlotChannels);
    const int N = bufN;
    TUSBLDetection& det = work.Detection;
    det = TUSBLDetection{};
    overallNoise = 0;
    channelCount = 0;
    work.Valid = 0;
    work.ChannelCount = 0;

    for (int ch = 0; ch < 4; ++ch)
        if (!detectChannel(ch, N))
            return false;
    // At least two channels need an arrival, counting arrivals at sample 0.
    if (channelCount < 2)
        return false;

    // The first arrival; the lowest channel wins a tie.
    int p = -1, last = -1;
    for (const TUSBLChannel& c : det.Channels) {
        // Arrivals at 0 or -1 are never picked as first; last only feeds the spread.
        if (c.Arrival > 0 && (p < 0 || c.Arrival < p))
            p = c.Arrival;
        last = std::max(last, int(c.Arrival));
    }
    if (p < 0)
        return false;
    det.FirstArrival = p;
    for (const TUSBLChannel& c : det.Channels)
        if (c.Arrival == p) {
            det.FirstLevel = c.DetLevel;
            break;
        }

    // The complex correlation near the arrival, as dot products of the sweep with the
    // band-passed channel (the matched filter's output read where it aligns).
    const int lo = std::max(0, p - CorrHalfWindow), hi = std::min(N - 1, p + CorrHalfWindow - 1);
    // The window reaches CorrHalfWindow samples either side of the arrival, clipped to the block;
    // lead is 13 with 25 taps.
    const int lead = taps / 2 + 1;
    std::array<double, 4> I{}, Q{};
    for (int ch = 0; ch < 4; ++ch) {
        const double* bp = bandPassed[size_t(ch)].data();
        TUSBLChannel& c = det.Channels[size_t(ch)];
        for (int k = lo; k <= hi; ++k) {
            double i = 0, q = 0;
            if (lib.DotProd64f(repCosFwd.data(), bp + k + lead, repLen, &i) != SigNoErr ||
                lib.DotProd64f(repSinFwd.data(), bp + k + lead, repLen, &q) != SigNoErr)
                return false;
            i = limited(i);
            q = limited(q);
            const double mag = std::sqrt(i * i + q * q);
            // The window's first sample always seeds the peak, so each channel reports an index.
            if (k == lo || mag > c.CorrPeak) {
                c.CorrPeak = mag;
                c.CorrPeakIdx = k;
            }
        }
        if (c.CorrPeak > det.CorrPeak) {
            det.CorrPeak = c.CorrPeak;
            det.CorrPeakIdx = c.CorrPeakIdx;
        }
        // At the arrival itself the phase takes the values as they are, not held.
        if (lib.DotProd64f(repCosFwd.data(), bp + p + lead, repLen, &I[size_t(ch)]) != SigNoErr ||
            lib.DotProd64f(repSinFwd.data(), bp + p + lead, repLen, &Q[size_t(ch)]) != SigNoErr)
            return false;
    }

    det.SNR = 1e9;
    for (TUSBLChannel& c : det.Channels) {
        // Channel SNR is in dB against the loudest noise of any channel: a peak of 100 over noise
        // of 10 is 20 dB; det.SNR keeps the smallest positive value, or stays 1e9 when there is
        // none.
        c.SNR = (c.PeakLevel != 0 && overallNoise != 0) ? 20 * std::log10(c.PeakLevel / overallNoise) : 0;
        if (c.SNR > 0 && c.SNR < det.SNR)
            det.SNR = c.SNR;
    }

    for (int k = 1; k <= 3; ++k) {
        // Channel 0 is the phase reference for all three baselines, and one non-finite value
        // rejects the whole run.
        for (double x : {I[0], Q[0], I[size_t(k)], Q[size_t(k)]}) {
            if (!(std::fabs(x) < FiniteLimit)) {
                work.Valid = 0;
                return false;
            }
        }
        const double C = I[0] * I[size_t(k)] + Q[0] * Q[size_t(k)];
        const double S = I[size_t(k)] * Q[0] - I[0] * Q[size_t(k)];
        SolveBaseline(work.Baselines[size_t(k - 1)], C, S, fc);
    }

    // The gap from the first arrival to RefPos, in seconds: 4800 samples at 48000 Hz is 0.1 s,
    // which gives 150 m one-way with no delay and vos 1500; the two-way case adds the turnaround
    // and halves the sum.
    const double e = double(RefPos - p) / sampleRate;
    const double travel = twoWay ? (e + TwoWayTurnaround) * 0.5 : e - delayMs / 1000;
    work.SlantRange = travel * vos;

    work.FirstArrival = p;
    work.ChannelCount = channelCount;
    work.Valid = channelCount > 1 ? 1 : 0;
    work.Threshold = threshold;
    work.RefLevel = refLevel;
    work.VOS = float(vos);
    for (int ch = 0; ch < 4; ++ch)
        det.RangeOffset[size_t(ch)] = (det.Channels[size_t(ch)].Arrival - p) / sampleRate * vos;
    det.SpreadTime = (last - p) / sampleRate;
    work.Spread = det.SpreadTime * vos;

    if (work.Valid) {
        double sum = 0;
        for (const TUSBLBaseline& b : work.Baselines)
            sum += std::cos(b.Angle) * std::cos(b.Angle);
        // The squares of three consistent direction cosines sum to 1; sums of 0.81 and 1.21 both
        // give quality 0.9.
        work.Quality = 1 - std::fabs(std::sqrt(sum) - 1);
    } else {
        work.Quality = 0;
    }
    return true;
}

void TUSBLProcessor::SolveBaseline(TUSBLBaseline& B, double C, double S, double Fc)
{
    B.C = C;
    B.S = S;
    // arg(Z0 * conj(Zk)) with Z = I + jQ: the carrier's phase across the baseline.
    B.Phase = std::atan2(S, C);
    B.PhaseDeg = B.Phase * 180 / std::numbers::pi;
    // The path difference over the baseline length is the cosine of the angle: with a 0.06 m
    // wavelength, -90° is a quarter wave of 0.015 m, which over 0.03 m gives 0.5 and an angle of
    // 60°.
    double d = (WaveVOS / Fc) * (B.PhaseDeg / -360) / B.Length;
    // Clamping keeps acos defined, and NaN becomes -1, an angle of pi.
    if (!(d >= -1.0))
        d = -1.0;
    if (d > 1.0)
        d = 1.0;
    B.Angle = std::acos(d);
    B.Weight = BaselineWeight(B.Angle);
}

bool TUSBLProcessor::ComputePosition()
{
    const double R = work.SlantRange;
    // Baselines 2, 3 and 1 give x, y and z, the column order of the mount rotation.
    const double x0 = R * std::cos(work.Baselines[1].Angle);
    const double y0 = R * std::cos(work.Baselines[2].Angle);
    const double z0 = R * std::cos(work.Baselines[0].Angle);
    work.LSQVar = {};
    work.PosStd = {};
    work.CovXY = 0;
    Eigen::Vector3d solved(x0, y0, z0);
    // When the solver is skipped or fails, the direct estimate is kept and the variances,
    // deviations and CovXY stay zero.
    if (SolveLSQ(R, x0, y0, z0)) {
        ComputeEllipse(solver.ParamCovariance());
        const auto& s = solver.Solution();
        solved = {s[0], s[1], s[2]};
        const Eigen::MatrixXd& oc = solver.ObsCovariance();
        for (int i = 0; i < 3; ++i)
            work.LSQVar[size_t(i)] = float(oc(i, i));
    }
    work.PosSolved = {solved.x(), solved.y(), solved.z()};
    const Eigen::Vector3d mounted = mount * solved;
    const Eigen::Vector3d local = attitudeRot * mounted;
    // x and y are swapped in these stored positions, while PosSolved keeps the solver's order.
    work.PosMounted = {mounted.y(), mounted.x(), mounted.z()};
    work.PosLocal = {local.y(), local.x(), local.z()};
    work.Attitude = attitudeAngles;
    return true;
}

bool TUSBLProcessor::SolveLSQ(double R, double X0, double Y0, double Z0)
{
    const double w1 = work.Baselines[0].Weight, w2 = work.Baselines[1].Weight, w3 = work.Baselines[2].Weight;
    const double q = work.Quality;
    // A zero w2, w3 or quality would divide by zero in its sigma, so the solver is skipped.
    if (w2 == 0 || w3 == 0 || q == 0)
        return false;
    solver.SetRotations(mount, attitudeRot);
    // The angle sigma in degrees becomes a lateral distance at range R: 1° at 100 m is 1.745 m,
    // which weight 0.5 and quality 0.9 widen to 3.88 m.
    const double angle = R * angleSigma * std::numbers::pi / 180;
    solver.SetSigma(0, angle / (w2 * q));
    solver.SetSigma(1, angle / (w3 * q));
    solver.SetSigma(2, angle / (w1 * q));
    solver.SetSigma(3, rangeSigma + work.Spread);
    solver.SetObservation(0, X0);
    solver.SetObservation(1, Y0);
    solver.SetObservation(2, Z0);
    solver.SetObservation(3, R);
    solver.SetInitial(X0, Y0, Z0);
    return solver.Solve();
}

void TUSBLProcessor::ComputeEllipse(const Eigen::MatrixXd& P)
{
    const double p11 = P(0, 0), p22 = P(1, 1), p33 = P(2, 2), p21 = P(1, 0);
    // Only positive variances get a deviation, and the others keep the zero that ComputePosition
    // set; sigmaTotal keeps its last value when the trace is not positive.
    for (int i = 0; i < 3; ++i)
        if (P(i, i) > 0)
            work.PosStd[size_t(i)] = float(std::sqrt(P(i, i)));
    work.CovXY = float(p21);
    if (p11 + p22 + p33 > 0)
        sigmaTotal = std::sqrt(p11 + p22 + p33);
    // The major axis of the x-y covariance, as a bearing from the y axis: where the spread
    // f(a)^2 = P22 cos^2 a + P11 sin^2 a + 2 sin a cos a P21 is largest, tan 2a = 2 P21 / (P22 - P11).
    auto spread = [&](double a) {
        const double v = p22 * std::cos(a) * std::cos(a) + p11 * std::sin(a) * std::sin(a) +
                         2 * std::sin(a) * std::cos(a) * p21;
        return std::sqrt(std::max(0.0, v));
    };
    // With P11 4, P22 1 and P21 0, theta is pi/2, so axis 1 is 2 along x and axis 2 is 1.
    const double theta = 0.5 * std::atan2(2 * p21, p22 - p11);
    ellAngle = theta;
    ellAngleDeg = theta * 180 / std::numbers::pi;
    ellAxis1 = spread(theta);
    ellAxis2 = spread(theta + std::numbers::pi / 2);
}
