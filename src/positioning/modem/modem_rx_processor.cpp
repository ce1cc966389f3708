/*
 * Decodes a run of bits from one audio record with two chirp matched filters. Rebuild makes
 * time-reversed up and down sweeps between F1 and F2 plus a bandpass filter, all from the
 * configuration; Configure rebuilds when the sample rate changes and resizes the work buffers when
 * the record length changes. Decode bandpasses the record, correlates it with both sweeps, and
 * reads each bit from whichever correlation peaks higher near the symbol's expected start,
 * re-anchoring the timing at every peak. Results stay in decoded and firstBit, and SizeBlock
 * reports the sizes and the last status.
 */
#include "positioning/modem/modem_rx_processor.h"

#include "core/byte_order.h"
#include "positioning/recorders/z_prof.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int SlotDecode = 3;
constexpr int MaxBits = 32;   // what a modem text command carries

} // namespace

// Four little-endian doubles at offsets 0, 8, 16 and 24: F1, F2, SymbolLen and SampleRate.
std::array<uint8_t, TModemRxConfig::Size> TModemRxConfig::bytes() const
{
    std::array<uint8_t, Size> b{};
    LE::putF64(b.data(), F1);
    LE::putF64(b.data() + 8, F2);
    LE::putF64(b.data() + 16, SymbolLen);
    LE::putF64(b.data() + 24, SampleRate);
    return b;
}

TModemRxProcessor::TModemRxProcessor()
{
    Rebuild();
}

bool TModemRxProcessor::fail(int Status)
{
    lastStatus = Status;
    return false;
}

// At 48000 Hz with a 0.01 s symbol, symLen is 480, taps is 25, align is 12 + 480 = 492, window is
// 72 and halfW is -36.
bool TModemRxProcessor::Rebuild()
{
    const TSignalLib& lib = SignalLib();
    // Cleared first, so a failure at any step leaves the processor unbuilt until a later Rebuild
    // succeeds.
    built = false;
    if (!lib.Available || cfg.SampleRate <= 0 || cfg.SymbolLen <= 0)
        return false;
    fc = (cfg.F1 + cfg.F2) / 2;
    rate = (cfg.F2 - cfg.F1) / cfg.SymbolLen;
    const double l = std::round(cfg.SampleRate * cfg.SymbolLen);
    // The negated form also rejects a NaN length.
    if (!(l >= 1 && l <= MaxSymbolLen))
        return false;
    symLen = int(l);
    taps = int(std::round(cfg.SampleRate / 1920));
    align = taps / 2 + symLen;
    window = int(std::round(cfg.SampleRate * 0.0015));
    halfW = -(window / 2);
    int st = up.Allocate(lib, symLen);
    if (st == SigNoErr)
        st = down.Allocate(lib, symLen);
    if (st == SigNoErr)
        st = bandTaps.Allocate(lib, std::max(taps, 1));
    if (st != SigNoErr)
        return fail(st);
    // The phase 2πFt ± πrt² gives an instantaneous frequency of F ± rt, so over one symbol the up
    // sweep runs from F1 to F2 and the down sweep from F2 to F1.
    for (int i = 0; i < symLen; ++i) {
        const double t = double(i) / symLen * cfg.SymbolLen;
        up[size_t(i)] = std::sin(2 * std::numbers::pi * cfg.F1 * t + std::numbers::pi * rate * t * t);
        down[size_t(i)] = std::sin(2 * std::numbers::pi * cfg.F2 * t - std::numbers::pi * rate * t * t);
    }
    // Time-reversing the sweeps makes the convolutions in Decode act as correlations.
    st = lib.Flip64f_I(up.data(), symLen);
    if (st == SigNoErr)
        st = lib.Flip64f_I(down.data(), symLen);
    if (st == SigNoErr) {
        // The band edges are normalised by the sample rate and ordered, so a configuration with F1
        // above F2 still works.
        const double lo = std::min(cfg.F1, cfg.F2) / cfg.SampleRate, hi = std::max(cfg.F1, cfg.F2) / cfg.SampleRate;
        st = lib.FIRGenBandpass64f(lo, hi, bandTaps.data(), taps, SigWinHamming, 1);
    }
    if (st != SigNoErr)
        return fail(st);
    built = true;
    // Forces Configure to reallocate, since symLen and taps may have changed.
    count = 0;   // the work buffers follow the new sizes
    return true;
}

bool TModemRxProcessor::LongEnough(int N, int Bits, int Fs) const
{
    // N / Fs - the synchronisation symbol > Bits symbols, counted in samples so that a record
    // of exactly that length fails whatever the rounding.
    const double need = double(Fs) * (0.025 + Bits * cfg.SymbolLen);
    // At 48000 Hz, a 0.01 s symbol and 8 bits, need is 48000 × 0.105 = 5040, so N must be at least
    // 5041.
    return double(N) > need + 1e-6;
}

bool TModemRxProcessor::Configure(int N, int Bits, int Fs)
{
    if (Fs <= 0)
        return false;
    if (Fs != cfg.SampleRate || !built) {
        cfg.SampleRate = Fs;
        if (!Rebuild())
            return false;
    }
    if (!LongEnough(N, Bits, Fs))
        return false;
    // The buffers are sized to hold full convolution outputs, and count is set only after all four
    // allocations succeed, so a failed allocation makes the next call retry.
    if (N != count) {
        const TSignalLib& lib = SignalLib();
        count = 0;
        int st = input.Allocate(lib, N);
        if (st == SigNoErr)
            st = bandPassed.Allocate(lib, N + taps);
        if (st == SigNoErr)
            st = upOut.Allocate(lib, N + symLen + taps);
        if (st == SigNoErr)
            st = downOut.Allocate(lib, N + symLen + taps);
        if (st != SigNoErr)
            return fail(st);
        count = N;
    }
    return true;
}

bool TModemRxProcessor::Decode(const TChan0Reals& Samples, int SampleRate, QString& Text, int StartPos, int Bits)
{
    Text.clear();
    const TSignalLib& lib = SignalLib();
    if (!lib.Available || Samples.empty() || StartPos <= 0 || Bits < 1 || Bits > MaxBits)
        return false;
    if (Samples.size() > size_t(MaxSamples))
        return false;
    // The work runs inside a lambda so that the closing profiler call below runs after every early
    // return.
    ProfileSlot(profiler, SlotDecode, true);
    const bool ok = [&] {
        const int N = int(Samples.size());
        if (!Configure(N, Bits, SampleRate))
            return false;
        std::copy(Samples.begin(), Samples.end(), input.data());
        int st = lib.Conv64f(bandTaps.data(), taps, input.data(), N, bandPassed.data());
        if (st == SigNoErr)
            st = lib.Conv64f(up.data(), symLen, bandPassed.data(), N + taps, upOut.data());
        if (st == SigNoErr)
            st = lib.Conv64f(down.data(), symLen, bandPassed.data(), N + taps, downOut.data());
        lastStatus = st;
        if (st != SigNoErr)
            return false;
        const int outLen = N + symLen + taps;
        // The comparison uses magnitudes, so a negative correlation lobe counts as a peak as well.
        for (int k = 0; k < outLen; ++k) {
            upOut[size_t(k)] = std::fabs(upOut[size_t(k)]);
            downOut[size_t(k)] = std::fabs(downOut[size_t(k)]);
        }
        // One symbol at its expected start a: the larger peak in the window where a symbol
        // starting there peaks; its place is the symbol's measured start.
        auto symbol = [&](int64_t& a, int& bit) {
            // With a = 1000, symLen 480 and halfW -36, the window covers samples 1444 to 1515.
            const int64_t lo = a + halfW + symLen;
            if (lo < 0 || lo + window > outLen)
                return false;   // the record ends before the symbol
            double mu = 0, md = 0;
            int iu = 0, id = 0;
            lastStatus = lib.MaxIndx64f(upOut.data() + lo, window, &mu, &iu);
            if (lastStatus == SigNoErr)
                lastStatus = lib.MaxIndx64f(downOut.data() + lo, window, &md, &id);
            if (lastStatus != SigNoErr)
                return false;
            bit = mu > md ? 1 : 0;
            // The next expected start is the winning peak's place, so timing drift is absorbed
            // symbol by symbol instead of adding up.
            a = a + halfW + (bit ? iu : id) + symLen;
            return true;
        };
        int64_t a = StartPos;
        int bit = 0;
        if (!symbol(a, bit))
            return false;
        // The first symbol is kept apart in firstBit; the bytes start with the next symbol.
        firstBit = bit;
        std::array<uint8_t, 4> bytes{};
        // Bits is rounded up to whole bytes: 1 to 8 bits give 1 byte, 9 give 2, 32 give 4. All 8
        // symbols of the last byte are read, least significant bit first.
        const int byteCount = (Bits - 1) / 8 + 1;
        for (int b = 0; b < byteCount; ++b) {
            uint8_t v = 0;
            for (int i = 0; i < 8; ++i) {
                if (!symbol(a, bit))
                    return false;
                if (bit)
                    v = uint8_t(v | (1u << i));
            }
            if (b < 4)
                bytes[size_t(b)] = v;
        }
        // decoded changes only when every symbol has been read.
        decoded = bytes;
        return true;
    }();
    ProfileSlot(profiler, SlotDecode, false);
    if (!ok)
        return false;
    // Text is always four Latin-1 characters, including zero bytes past byteCount.
    Text = QString::fromLatin1(reinterpret_cast<const char*>(decoded.data()), 4);
    return true;
}

std::array<uint8_t, TModemRxProcessor::SizeBlockSize> TModemRxProcessor::SizeBlock() const
{
    std::array<uint8_t, SizeBlockSize> b{};
    // Ten little-endian 32-bit fields: count appears in the first, fifth and sixth places, and the
    // fourth is always 0.
    const int32_t v[10] = {count, symLen, taps, 0, count, count, align, window, halfW, lastStatus};
    for (int i = 0; i < 10; ++i)
        LE::put32(b.data() + 4 * i, uint32_t(v[i]));
    return b;
}
