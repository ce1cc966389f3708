#pragma once

// TModemRxProcessor: decodes the hub's slow acoustic modem. A transponder answers a modem
// command with linear-FM symbols, an up-sweep for a 1 and a down-sweep for a 0, which the hub
// records on channel 0 after its normal data. After band-passing, each symbol is told by the
// larger of the two matched filters' peaks in a short window where it is expected; the
// measured start of each symbol sets where the next is looked for. The first symbol only
// synchronises; then bytes follow, least significant bit first, of which the first four are
// the text.
//
// A decode completes before Decode returns; nothing here runs the event loop.

#include "core/device_defs.h"
#include "positioning/signal/sig_buffer.h"

#include <QString>

#include <array>
#include <cstdint>

class TZProf;

struct TModemRxConfig
{
    double F1 = 20000.0;         // Hz
    double F2 = 24000.0;         // Hz
    double SymbolLen = 0.025;    // s
    double SampleRate = 100000.0;

    static constexpr int Size = 32;   // four f64
    std::array<uint8_t, Size> bytes() const;
};

class TModemRxProcessor
{
public:
    static constexpr int SizeBlockSize = 84;   // ten i32 and 44 bytes of buffer references
    static constexpr int MaxSymbolLen = 1 << 20;
    static constexpr int MaxSamples = 1 << 24;

    TModemRxProcessor();
    TModemRxProcessor(const TModemRxProcessor&) = delete;
    TModemRxProcessor& operator=(const TModemRxProcessor&) = delete;

    // Text := the decoded text (always four characters) or empty: without the library, without
    // samples, with StartPos <= 0, or when the record is too short or a step fails. StartPos is
    // the sample where the synchronisation symbol starts.
    bool Decode(const TChan0Reals& Samples, int SampleRate, QString& Text, int StartPos, int Bits);

    // Sizes of the last decode: samples, samples per symbol, taps, window start, end and length,
    // alignment, search window, half window, last status, then the buffer references (zeros).
    std::array<uint8_t, SizeBlockSize> SizeBlock() const;
    const TModemRxConfig& Config() const { return cfg; }

    int N() const { return count; }
    int L() const { return symLen; }
    int K() const { return taps; }
    int Align() const { return align; }
    int W() const { return window; }
    int HalfW() const { return halfW; }
    int LastStatus() const { return lastStatus; }
    int FirstBit() const { return firstBit; }
    const std::array<uint8_t, 4>& Bytes() const { return decoded; }
    void SetProfiler(TZProf* P) { profiler = P; }

    // Whether a record of N samples holds Bits symbols after the synchronisation symbol.
    bool LongEnough(int N, int Bits, int Fs) const;

private:
    bool Rebuild();
    bool Configure(int N, int Bits, int Fs);
    bool fail(int Status);

    TModemRxConfig cfg;
    double fc = 0, rate = 0;
    int symLen = 0, taps = 0, align = 0, window = 0, halfW = 0;
    int count = 0;     // samples the buffers hold
    int lastStatus = SigNoErr;
    int firstBit = 0;
    std::array<uint8_t, 4> decoded{};
    bool built = false;

    TSigReals up, down, bandTaps;          // replicas time-reversed for convolution
    TSigReals input, bandPassed, upOut, downOut;
    TZProf* profiler = nullptr;
};
