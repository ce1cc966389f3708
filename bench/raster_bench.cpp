// The sonar's drawing load: radial rays of echo strips written under the ray rule.

#include "widgets/index_raster.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

void BM_RasterRays(benchmark::State& state)
{
    constexpr int Size = 1000, Rays = 1000, Length = 500;
    TIndexRaster raster(Size, Size);
    raster.Fill(5);
    std::vector<uint8_t> strip(Length + 1);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = uint8_t(6 + i % 121);
    std::vector<QPoint> ends(Rays);
    for (int r = 0; r < Rays; ++r) {
        const double a = 2 * std::numbers::pi * r / Rays;
        ends[size_t(r)] = QPoint(Size / 2 + int(std::lround(Length * std::cos(a))),
                                 Size / 2 + int(std::lround(Length * std::sin(a))));
    }
    int64_t pixels = 0;
    for (auto _ : state) {
        for (const QPoint& end : ends)
            DrawStripRay(raster, {Size / 2, Size / 2}, end, strip);
        benchmark::ClobberMemory();
        pixels += int64_t(Rays) * (Length + 1);
    }
    benchmark::DoNotOptimize(raster.Bits());
    state.SetItemsProcessed(pixels);
    // Seconds per pixel (shown with its SI prefix: "2n" is 2 ns), the figure to compare.
    state.counters["time_per_pixel"] =
        benchmark::Counter(double(pixels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RasterRays)->Unit(benchmark::kMillisecond);

} // namespace
