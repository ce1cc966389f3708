/*
 * Builds a seabed from a seed and turns it into ping bytes. The constructor draws the slope,
 * ripple, pipeline and 14 boulders from one splitmix64 stream. Ping walks its bins: for each it
 * finds where the slant ray lands, shades the bottom by grazing angle and ripple, overrides that
 * with boulder and pipe faces or shadows, then the fixed wall and targets, and adds per-bin noise
 * before applying gain. Echoes and WallRange depend only on the constant Targets and Wall, so
 * tests can call them without a scene.
 */
#include "sim/seabed_scene.h"

#include "core/sys_utils.h"

#include <algorithm>
#include <cmath>

namespace {

// The head's height over the bottom at the origin; altitude adds the slope to it.
constexpr double HeadHeight = 4.0;   // metres above the bottom below the head
constexpr double Pi = 3.14159265358979323846;

// splitmix64: a small, good generator, the same on every platform.
struct Rng
{
    uint64_t s;
    uint64_t next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and scales them by 2^-53, so the result lies in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * (1.0 / 9007199254740992.0); }
};

} // namespace

// The order of the draws fixes the scene: inserting a draw shifts every later one and changes
// every scene for a given seed.
TSeabedScene::TSeabedScene(uint32_t seed_) : seed(seed_)
{
    Rng rng{seed};
    const double slopeDir = rng.uniform(0, 2 * Pi);
    slopeX = 0.04 * std::sin(slopeDir);
    slopeY = 0.04 * std::cos(slopeDir);
    const double rippleDir = rng.uniform(0, 2 * Pi);
    const double rippleK = 2 * Pi / rng.uniform(1.0, 2.0);
    rippleX = rippleK * std::sin(rippleDir);
    rippleY = rippleK * std::cos(rippleDir);
    const double pipeDir = rng.uniform(0, 2 * Pi);
    pipeNx = std::sin(pipeDir);
    pipeNy = std::cos(pipeDir);
    pipeOffset = rng.uniform(8.0, 20.0);
    for (int i = 0; i < 14; ++i) {
        const double a = rng.uniform(0, 2 * Pi);
        const double d = rng.uniform(5.0, 40.0);
        const double radius = rng.uniform(0.4, 1.2);
        boulders.push_back({d * std::sin(a), d * std::cos(a), radius, radius * rng.uniform(0.6, 1.2)});
    }
}

// The floor of 0.3 m keeps the later divisions by h away from zero. With a slope of 0.04, the
// bottom at 100 m downhill would give 4 - 4 = 0, so 0.3 is returned.
double TSeabedScene::altitude(double x, double y) const
{
    return std::max(0.3, HeadHeight + slopeX * x + slopeY * y);
}

// along is the distance along the ray and across is the distance off it. The face runs from the
// boulder's front edge to its centre. The shadow runs past the far edge by height * along / (h -
// height), by similar triangles.
std::vector<TSeabedScene::Span> TSeabedScene::spans(double sinB, double cosB) const
{
    std::vector<Span> out;
    for (const Boulder& b : boulders) {
        const double along = b.x * sinB + b.y * cosB;
        const double across = std::fabs(b.x * cosB - b.y * sinB);
        if (along <= 0 || across >= b.radius)
            continue;
        const double half = std::sqrt(b.radius * b.radius - across * across);
        const double h = altitude(b.x, b.y);
        out.push_back({along - half, along, true});
        out.push_back({along, along + half + b.height * along / std::max(h - b.height, 0.3), false});
    }
    // The cosine between the pipe's normal and the ray; the ray meets the line n . p = offset at t
    // = offset / facing, only when it heads towards it.
    const double facing = pipeNx * sinB + pipeNy * cosB;
    if (facing > 1e-6) {
        const double t = pipeOffset / facing;
        const double h = altitude(t * sinB, t * cosB);
        out.push_back({t - 0.3, t + 0.1, true});
        out.push_back({t + 0.1, t + 0.35 + 0.5 * t / h, false});
    }
    return out;
}

// Bearings are in 6400 steps a turn: bearing 820 lies within 40 of 800, so 7.5 is returned once
// rangeMetres is at least 7.5.
std::vector<double> TSeabedScene::Echoes(uint16_t bearing, double rangeMetres)
{
    std::vector<double> out;
    for (const Target& t : Targets)
        if (CyclicDistance(bearing, t.bearing, 6400) <= t.halfWidth && t.range <= rangeMetres)
            out.push_back(t.range);
    std::sort(out.begin(), out.end());
    return out;
}

double TSeabedScene::WallRange(uint16_t bearing)
{
    const int off = CyclicDistance(bearing, Wall.bearing, 6400);
    // An offset of 800 steps is 45 degrees, giving 40 / cos 45 = about 56.6 m.
    return off <= Wall.halfWidth ? Wall.range / std::cos(off * 2 * Pi / 6400.0) : 0;
}

uint32_t TSeabedScene::noise(uint16_t bearing, int bin) const
{
    // Keyed on seed, bearing and bin so that a repeated ping gives the same bytes.
    Rng rng{(uint64_t(seed) << 32) ^ (uint64_t(bearing) << 16) ^ uint64_t(uint32_t(bin))};
    return uint32_t(rng.next() >> 59);   // 0..31
}

std::vector<uint8_t> TSeabedScene::Ping(uint16_t bearing, int bins, double rangeMetres, uint8_t gain, bool eightBit) const
{
    bins = std::max(bins, 0);
    const double b = (bearing % 6400) * 2 * Pi / 6400.0;
    const double sinB = std::sin(b), cosB = std::cos(b);
    const std::vector<Span> across = spans(sinB, cosB);
    const std::vector<double> targets = Echoes(bearing, rangeMetres);
    const double wall = WallRange(bearing);
    // A target or the wall is at least one bin thick, however coarse the bins.
    const double thick = bins > 0 ? std::max(0.15, 0.5 * rangeMetres / bins) : 0;

    std::vector<uint8_t> samples(size_t(bins), 0);
    for (int i = 0; i < bins; ++i) {
        const double r = (i + 0.5) * rangeMetres / bins;
        double level;
        double h = HeadHeight;
        if (r <= h) {
            level = 6;   // water column before the first bottom return
        } else {
            double g = 0;
            // Three rounds of ground distance then altitude settle the landing point on a slope.
            for (int k = 0; k < 3; ++k) {   // the bottom slopes: settle on where the ray lands
                g = std::sqrt(std::max(r * r - h * h, 0.0));
                h = altitude(g * sinB, g * cosB);
            }
            if (r <= h) {
                level = 6;
            } else {
                const double grazing = h / r;
                const double ripple = 0.75 + 0.25 * std::sin(rippleX * g * sinB + rippleY * g * cosB);
                level = (40 + 140 * grazing) * ripple;
                for (const Span& s : across)
                    if (g >= s.from && g < s.to) {
                        level = s.bright ? 230 : 3;
                        if (s.bright)
                            break;   // a face in front hides the shadow of one behind it
                    }
            }
        }
        // The wall is applied after the bottom, so everything past it reads 3; targets come after
        // it and still show.
        if (wall > 0 && r >= wall - thick)
            level = r <= wall + thick ? EchoLevel : 3;
        for (const double t : targets)
            if (std::fabs(r - t) <= thick)
                level = EchoLevel;
        // Subtracting 16 centres the 0..31 noise on zero. For example, level 230 plus noise 16 at
        // gain 100 gives 460, which is clamped to 255.
        const double v = (level + double(noise(bearing, i)) - 16) * gain / 50.0;
        samples[size_t(i)] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
    if (eightBit)
        return samples;
    // Five bins make three bytes, and the last byte's low nibble stays 0.
    std::vector<uint8_t> packed(size_t((bins + 1) / 2), 0);
    for (int i = 0; i < bins; ++i)
        packed[size_t(i / 2)] |= uint8_t((samples[size_t(i)] >> 4) << (i % 2 == 0 ? 4 : 0));
    return packed;
}
