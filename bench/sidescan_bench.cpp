// The waterfall's load: 2000-byte sidescan lines through AddLine into a 1000 x 800 plot, each
// resampled, marked (grid and three detections), painted ScrollFactor times and scrolled.
// Scroll down with two channels (a left and a right line make a row), with one, and scroll
// left; 8- and 4-bit samples; ScrollFactor 1 and 3. Items are AddLine calls; "rows" counts the
// scrolls among them. The ring, the strip and the line copy are the plot's own and reused.

#include "core/byte_order.h"
#include "instruments/sidescan/side_plot.h"
#include "support/head_line.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

TConMsg sidescanBenchLine(bool Right, bool PingPong, bool EightBit, int Shift)
{
    TestSupport::SonarLine l;
    l.headType = 3;
    l.control = uint16_t((EightBit ? HeadData::CtlEightBit : 0) | (PingPong ? HeadData::CtlSplit : 0));
    l.range = 500;   // 50 m
    l.bearing = Right ? 4800 : 1600;
    l.adLow = 10;
    l.adSpan = 120;
    l.samples.resize(2000);
    for (size_t i = 0; i < l.samples.size(); ++i)
        l.samples[i] = uint8_t((i * 7 + size_t(Shift) * 13) ^ (i >> 3));
    TestSupport::Bytes det(size_t(HeadData::RecordSize(5)), 0);
    det[0] = 5;
    LE::put16(det.data() + HeadData::Type5Valid, 3);
    for (int k = 0; k < 3; ++k)   // about 10, 20 and 30 m
        LE::put32(det.data() + HeadData::Type5Interval + 4 * k, uint32_t(20833 * (k + 1)));
    l.records = det;
    return l.build();
}

// Arg 0: 0 scroll down, two channels; 1 scroll down, one channel; 2 scroll left (two channels).
// Arg 1: bits (8 or 4). Arg 2: ScrollFactor.
void BM_SidescanAddLine(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const bool eightBit = state.range(1) == 8;
    const int factor = int(state.range(2));
    const bool twoChannels = mode != 1;
    TSidePlot plot;
    plot.SetScrollMode(mode == 2 ? spsmScrollLeft : spsmScrollDown);
    plot.SetGridOn(true);
    plot.SetScrollFactor(factor);
    plot.SetClientSize(1000, 800);
    int rows = 0;
    plot.OnScroll = [&rows](TSidePlot*) { ++rows; };
    std::array<TConMsg, 4> lines;
    for (int k = 0; k < 4; ++k)   // left, right, left, right: every pair differs from the last
        lines[size_t(k)] = sidescanBenchLine(twoChannels ? (k & 1) != 0 : true, twoChannels, eightBit, k);
    size_t next = 0;
    for (auto _ : state) {
        plot.AddLine(lines[next]);
        next = (next + 1) & 3;
    }
    benchmark::DoNotOptimize(plot.Raster().Bits());
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SidescanAddLine)
    ->ArgNames({"mode", "bits", "factor"})
    ->ArgsProduct({{0, 1, 2}, {8, 4}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
