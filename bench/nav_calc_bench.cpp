// The navigation calculation on one core. BM_NavUpdateFix: one USBL fix through UpdateFix as the
// positioning node runs it, on UTM (mode 2) with lever arms and a GPS position before each fix:
// a transponder moving at 0.5 m/s some 60 m off, fixes 1 s apart with 0.3 m of noise, so its
// filter solves every time. The counter "us_per_fix" is the time per fix; "passes" the filter's
// mean passes per solve.

#include "positioning/calc/quor_nav_calc_processor.h"
#include "sensors/merc_defs.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <random>

namespace {

void BM_NavUpdateFix(benchmark::State& state)
{
    TQUORNAVCalcProcessor calc;
    calc.Ellipsoid = MercDefs::DefaultEllipsoid;
    calc.SetLLtoEN(true);
    calc.SetIsUTM(true);
    calc.AntennaOffset.Pos.Grid = {1, 12, 8};
    TNAVGridAtt xdcr;
    xdcr.Grid = {0.5, -4, -3};
    calc.SetTransducerOffset(xdcr);
    calc.ObsSigma = {0.3, 0.3, 0.3, 0.1};
    TCompassRec compass;
    compass.Heading = 30;
    compass.Roll = 2;
    compass.Pitch = -1;
    calc.SetShipCompass(compass);

    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::array<std::array<double, 3>, 1024> jitter{};
    for (auto& j : jitter)
        j = {noise(rng), noise(rng), noise(rng)};

    TUSBLNavRec rec;
    rec.FixType = TUSBLNavRec::FixTypeUsbl;
    rec.PingID = 3;
    long k = 0, passes = 0, solves = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The ship drifts slowly; the transponder circles it 60 m off.
        const double t = 45000.0 + double(k) / 86400;
        const double a = double(k % 3600) * 2 * 3.141592653589793 / 3600;
        const auto& j = jitter[size_t(k) % jitter.size()];
        rec.PosLocal = {60 * std::sin(a) + j[0], 60 * std::cos(a) + j[1], -40 + j[2]};
        rec.SlantRange = std::sqrt(60 * 60 + 40 * 40);
        rec.PingTime = t;
        calc.SetShipTime(t);
        calc.SetAntennaPos({50.5 + double(k % 100) * 1e-6, -3.5, 0});
        calc.InputRec = rec;

        const auto t0 = std::chrono::steady_clock::now();
        calc.UpdateFix(calc.InputRec);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const TNavFiltLSQProcessor& f = calc.Filters[3];
        if (f.PrevTime() != 0) {   // not started again: it solved
            passes += f.PassCount();
            ++solves;
        }
        benchmark::DoNotOptimize(calc.FiltTargetCoord);
        ++k;
    }
    state.counters["us_per_fix"] = seconds / double(state.iterations()) * 1e6;
    state.counters["passes"] = solves ? double(passes) / double(solves) : 0.0;
    state.counters["solved"] = double(solves) / double(state.iterations());
}
BENCHMARK(BM_NavUpdateFix)->Unit(benchmark::kMicrosecond);

} // namespace
