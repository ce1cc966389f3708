// The sonar picture's two loads: one ping drawn as it arrives (a sweep of 8-bit pings of 500
// bins, the step given; a bare line, or as its controller parsed it), and the full redraw of a
// picture holding a ping on every one of the 6400 bearing steps. Radius 500 and 1000 pixels;
// the picture has no window, so the figures are the drawing itself.

#include "son_plot_setup.h"
#include "sonar/scan_utils.h"
#include "support/head_line.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Ray pixels of one ping of Step steps, averaged over the turn.
double pixelsPerPing(int R, int Step)
{
    auto circle = std::make_unique<TCirclePoints>();
    MakeCirclePoints(R, R, *circle);
    double total = 0;
    for (const auto& list : *circle)
        for (QPoint p : list)
            total += std::max(std::abs(p.x()), std::abs(p.y())) + 1;
    return total * Step / ScanSteps;
}

// Draws one ping after another around the sweep, each as `Ping` hands it to the picture.
template <class Ping>
void drawSweep(benchmark::State& state, TSonPlot& plot, const std::vector<Ping>& pings, int r, int step)
{
    size_t next = 0;
    for (auto _ : state) {
        plot.AddPing(pings[next], false);
        next = (next + 1) % pings.size();
    }
    benchmark::DoNotOptimize(plot.Raster().Bits());
    state.SetItemsProcessed(state.iterations());
    state.counters["pixels"] = benchmark::Counter(pixelsPerPing(r, step) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// Each ping as the console's road hands it on: parsed once by the head controller, so the
// picture only draws it.
void BM_SonarAddPing(benchmark::State& state)
{
    const int r = int(state.range(0)), step = int(state.range(1));
    TSonPlot plot;
    plot.DrawAtFrames = false;   // the drawing of each ping, not the frames'
    loadSonarPicture(plot, r);
    std::vector<TConMsg> lines = sonarSweep(step);
    std::vector<TSonarPing> pings;
    TSonarProcessor parser;
    for (TConMsg& l : lines) {
        parser.Process(l);
        parser.ParseRecords();
        pings.emplace_back(l.view(), parser);
    }
    drawSweep(state, plot, pings, r, step);
}
BENCHMARK(BM_SonarAddPing)->ArgsProduct({{500, 1000}, {16, 1}})->ArgNames({"R", "step"})->Unit(benchmark::kMicrosecond);

// As above with bare lines, which the picture parses itself (replayed zoom lines, tests).
void BM_SonarAddLine(benchmark::State& state)
{
    const int r = int(state.range(0)), step = int(state.range(1));
    TSonPlot plot;
    plot.DrawAtFrames = false;
    loadSonarPicture(plot, r);
    drawSweep(state, plot, sonarSweep(step), r, step);
}
BENCHMARK(BM_SonarAddLine)->ArgsProduct({{500, 1000}, {16, 1}})->ArgNames({"R", "step"})->Unit(benchmark::kMicrosecond);

void BM_SonarRebuild(benchmark::State& state)
{
    const int r = int(state.range(0));
    TSonPlot plot;
    loadSonarPicture(plot, r);
    for (const TConMsg& ping : sonarSweep(1))
        plot.AddPing(ping, false);
    for (auto _ : state)
        plot.Rebuild(true);
    benchmark::DoNotOptimize(plot.Raster().Bits());
    state.counters["pixels"] = benchmark::Counter(pixelsPerPing(r, ScanSteps) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SonarRebuild)->Arg(500)->Arg(1000)->ArgName("R")->Unit(benchmark::kMillisecond);

} // namespace
