// One frame of the live sonar picture at radius 1000 pixels: 16 new pings (8-bit, 500 bins,
// 16 steps each) wait for the frame, which draws them and converts the area they changed to the
// screen's format, as the window's paint does. "pixels" is what the frame converted.

#include "bench_app.h"
#include "son_plot_setup.h"
#include "sonar/scan_utils.h"
#include "support/head_line.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The window's part of a frame: what the picture asks to show is converted for the screen.
class SonarFrameScreen : public TSonPlotView
{
public:
    explicit SonarFrameScreen(TSonPlot& p) : plot(p) {}
    void InvalidateArea(const QRect& R) override
    {
        benchmark::DoNotOptimize(plot.Bitmap().ScreenImage(R).constBits());
    }
    void Invalidate() override { InvalidateArea(QRect(0, 0, plot.Bitmap().Width(), plot.Bitmap().Height())); }
    void ShowHint(const QString&, QPoint) override {}
    void HideHint() override {}
    void ShowPeak(int, int) override {}

private:
    TSonPlot& plot;
};

void BM_SonarFrame(benchmark::State& state)
{
    ensureBenchApp();
    const int r = int(state.range(0));
    constexpr int PingsPerFrame = 16, Step = 16;
    TSonPlot plot;
    SonarFrameScreen screen(plot);
    loadSonarPicture(plot, r);
    plot.View = &screen;
    plot.Bitmap().ScreenImage(QRect(0, 0, plot.Bitmap().Width(), plot.Bitmap().Height()));
    const std::vector<TConMsg> pings = sonarSweep(Step);
    size_t next = 0;
    const int64_t converted = plot.Bitmap().ConvertedPixels();
    for (auto _ : state) {
        for (int i = 0; i < PingsPerFrame; ++i) {
            plot.AddPing(pings[next], true);
            next = (next + 1) % pings.size();
        }
        plot.DrawFrame();
    }
    plot.View = nullptr;
    state.SetItemsProcessed(state.iterations() * PingsPerFrame);
    state.counters["pixels"] = benchmark::Counter(double(plot.Bitmap().ConvertedPixels() - converted) / double(state.iterations()));
}
BENCHMARK(BM_SonarFrame)->Arg(1000)->ArgName("R")->Unit(benchmark::kMicrosecond);

} // namespace
