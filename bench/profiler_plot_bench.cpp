// The profiler picture's load: one 800-sample line through AddProfile into a 1000 x 1000
// picture, replacing the previous line of the same head (its dots erased, the new ones drawn,
// nothing else redrawn). Raw, 800 points a line; interpolated, filled to the store's 6401
// points. Two lines alternate so every line moves every dot; the line buffer, the parser and
// the stores are the picture's own, so a line allocates nothing.

#include "instruments/profiler/prf_plot.h"
#include "support/head_line.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

TConMsg profilerBenchLine(int Step, int Shift)
{
    TestSupport::ProfileLine l;
    l.tx = 20;
    l.samples.resize(HeadData::MaxProfileSamples);
    for (size_t i = 0; i < l.samples.size(); ++i)   // about 22 m, within the fill limit sample to sample
        l.samples[i] = uint16_t(30000 + (i * 37 + size_t(Shift)) % 50);
    TConMsg m = l.build();
    m.setU8(HeadData::Flags + PrfHeader::Flags, PrfHeader::Clockwise);
    m.setU8(HeadData::Flags + PrfHeader::Step, uint8_t(Step));
    return m;
}

void BM_ProfilerAddProfile(benchmark::State& state)
{
    const bool interpolate = state.range(0) != 0;
    TPrfPlot plot;
    plot.SetClientSize(1000, 1000);
    plot.Loaded();
    plot.SetRangeScale(30000);
    plot.SetPlotCentre(QPoint(0, 0));
    plot.SetHeadNode(phPriMaster, 20);
    plot.InterpolateOn = interpolate;
    // Raw: 8 steps a sample make a turn of 800 points; filled: 255 steps a sample, cut at 6401.
    const int step = interpolate ? 255 : 8;
    const std::array<TConMsg, 2> lines = {profilerBenchLine(step, 0), profilerBenchLine(step, 25)};
    size_t next = 0;
    for (auto _ : state) {
        plot.AddProfile(lines[next]);
        next ^= 1;
    }
    benchmark::DoNotOptimize(plot.Raster().Bits());
    state.SetItemsProcessed(state.iterations());
    state.counters["points"] = double(plot.HeadStore(phPriMaster).Count());
}
BENCHMARK(BM_ProfilerAddProfile)->Arg(0)->Arg(1)->ArgName("interpolated")->Unit(benchmark::kMicrosecond);

} // namespace
