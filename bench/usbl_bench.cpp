// The positioning hub's processing on one core. BM_UsblProcessRaw: one default raw block (four
// channels of 10,000 samples at 100 kHz, a 50 ms sweep from a target 78 m off, 20 dB) read,
// loaded and processed in clip mode, as the positioning node does for each reply; the counter
// "of_interval" is that time over the 500 ms ping interval. BM_ModemDecode: a modem reply of
// 92,500 samples (the navigation block and 82,500 modem samples) decoded to its four
// characters.

#include "positioning/modem/modem_rx_processor.h"
#include "positioning/usbl/quor_nav_raw_block.h"
#include "positioning/usbl/usbl_processor.h"
#include "positioning/usbl_synth.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

namespace {

QByteArray defaultBlock()
{
    UsblSynth::Ping p;
    p.Target = {30, -40, -60};
    const TUSBLArrayConfig cfg = DefaultUSBLArrayConfig();
    for (int h = 0; h < 4; ++h)
        p.Elements[size_t(h)] = USBLHydrophone(cfg, h);
    UsblSynth::BlockShape shape;
    shape.pingID = 0;
    shape.trigPos = uint32_t(std::llround(p.Start + (p.Target.norm() / 1475 + 0.001) * p.Fs)) + 2500;
    return UsblSynth::rawBlock(shape, UsblSynth::quantised(UsblSynth::make(p)));
}

void BM_UsblProcessRaw(benchmark::State& state)
{
    const QByteArray raw = defaultBlock();
    TUSBLProcessor proc;
    proc.SetClipMode(true);
    proc.SetBandF1(28000);
    proc.SetBandF2(20000);
    proc.SetVOS(1475);
    TUSBLResult r;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TQuorNavRawBlock block;
        block.Parse(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size()), 6);
        block.LoadInto(proc);
        const bool ok = proc.Process(int(block.SampleRate()), int(block.SampleCount()), block.RefPos(), 0, r);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok)
            state.SkipWithError("no fix");
        benchmark::DoNotOptimize(r);
    }
    const double perRun = seconds / double(state.iterations());
    state.counters["ms_per_run"] = perRun * 1000;
    state.counters["of_interval"] = perRun / 0.5;
}
BENCHMARK(BM_UsblProcessRaw)->Unit(benchmark::kMillisecond);

void BM_ModemDecode(benchmark::State& state)
{
    // A synchronisation up-sweep, then "abcd" least significant bit first, from sample 7500.
    const int n = 92500, start = 7500, L = 2500;
    std::vector<int> symbols{1};
    for (char c : QByteArray("abcd"))
        for (int b = 0; b < 8; ++b)
            symbols.push_back((uint8_t(c) >> b) & 1);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.02);
    TChan0Reals s(static_cast<size_t>(n));
    const double rate = 4000 / 0.025, pi = std::numbers::pi;
    for (int i = 0; i < n; ++i) {
        s[size_t(i)] = noise(rng);
        const int j = (i - start) / L;
        if (i >= start && j < int(symbols.size())) {
            const double t = double((i - start) % L) / 100000;
            s[size_t(i)] += 0.3 * (symbols[size_t(j)] ? std::sin(2 * pi * 20000 * t + pi * rate * t * t)
                                                      : std::sin(2 * pi * 24000 * t - pi * rate * t * t));
        }
    }
    TModemRxProcessor rx;
    QString text;
    for (auto _ : state) {
        if (!rx.Decode(s, 100000, text, start, 32) || text != QStringLiteral("abcd"))
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ModemDecode)->Unit(benchmark::kMillisecond);

} // namespace
