#include "sim/profiler_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double ProfilerScenePi = 3.14159265358979323846;
constexpr double ProfilerSceneFar = 1e9;   // the bed runs on this far either side

// splitmix64, as the seabed scene draws its numbers: the same on every platform.
struct ProfilerSceneRng
{
    uint64_t s;
    double uniform(double lo, double hi)
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return lo + (hi - lo) * double(z >> 11) * (1.0 / 9007199254740992.0);
    }
};

// Distance along the ray (ox, oy) + t (dx, dy) to the segment a-b; infinity when it misses.
double profilerSceneSegmentHit(double ox, double oy, double dx, double dy, double ax, double ay, double bx, double by)
{
    const double ex = bx - ax, ey = by - ay;
    const double den = dx * ey - dy * ex;
    if (std::fabs(den) < 1e-12)
        return std::numeric_limits<double>::infinity();   // parallel
    const double wx = ax - ox, wy = ay - oy;
    const double t = (wx * ey - wy * ex) / den;
    const double s = (wx * dy - wy * dx) / den;
    if (t <= 0 || s < 0 || s > 1)
        return std::numeric_limits<double>::infinity();
    return t;
}

} // namespace

TProfilerScene TProfilerScene::Seeded(uint32_t Seed)
{
    ProfilerSceneRng rng{uint64_t(Seed) * 0x2545F4914F6CDD1Dull + 7};
    TProfilerScene s;
    s.TrenchCentre = rng.uniform(-800, -400);
    s.TrenchTopHalfWidth = rng.uniform(200, 300);
    s.TrenchFloorHalfWidth = rng.uniform(60, 120);
    s.TrenchDepth = rng.uniform(150, 300);
    s.PipeX = rng.uniform(300, 700);
    s.PipeDiameter = rng.uniform(200, 300);
    return s;
}

double TProfilerScene::RangeAt(double X, double Y, double Bearing) const
{
    const double a = Bearing * 2 * ProfilerScenePi / 6400.0;
    const double dx = -std::sin(a), dy = -std::cos(a);

    // The bed as a line of points from far left to far right, down through the trench.
    const double top = TrenchTopHalfWidth, floor = TrenchFloorHalfWidth;
    const double low = BedDepth + TrenchDepth;
    const std::array<std::array<double, 2>, 6> bed = {{{-ProfilerSceneFar, BedDepth},
                                                       {TrenchCentre - top, BedDepth},
                                                       {TrenchCentre - floor, low},
                                                       {TrenchCentre + floor, low},
                                                       {TrenchCentre + top, BedDepth},
                                                       {ProfilerSceneFar, BedDepth}}};
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < bed.size(); ++i)
        best = std::min(best, profilerSceneSegmentHit(X, Y, dx, dy, bed[i][0], bed[i][1], bed[i + 1][0], bed[i + 1][1]));

    // The pipe: the nearer root of |O + t d - C| = R in front of the head.
    const double r = PipeDiameter / 2;
    const double wx = X - PipeX, wy = Y - PipeCentreY();
    const double b = wx * dx + wy * dy;
    const double c = wx * wx + wy * wy - r * r;
    const double disc = b * b - c;
    if (r > 0 && disc >= 0) {
        const double root = std::sqrt(disc);
        const double t = -b - root > 0 ? -b - root : -b + root;
        if (t > 0)
            best = std::min(best, t);
    }
    return std::isfinite(best) ? best : 0;
}
