#include "sim/sidescan_scene.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SidescanScenePi = 3.14159265358979323846;
constexpr double SidescanSceneTick = 0.64e-6;   // seconds

// splitmix64, as the other scenes draw their numbers: the same on every platform.
struct SidescanSceneRng
{
    uint64_t s;
    uint64_t next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * (1.0 / 9007199254740992.0); }
};

// Along-track distance between two positions on the repeating track.
double sidescanSceneAlongGap(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, TSidescanScene::RepeatLength - d);
}

uint8_t sidescanSceneByte(double level, uint8_t gain)
{
    return uint8_t(std::clamp(level * gain / 50.0, 0.0, 255.0));
}

std::vector<uint8_t> sidescanSceneScaled(const std::vector<double>& levels, uint8_t gain)
{
    std::vector<uint8_t> out(levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        out[i] = sidescanSceneByte(levels[i], gain);
    return out;
}

// The grain of every bin of one ping and channel (0..31), the numbers grain() draws bin by bin,
// drawn for the whole line in one pass.
void sidescanSceneGrains(uint32_t seed, int ping, int channel, uint8_t* out, int bins)
{
    const uint64_t base = (uint64_t(seed) << 40) ^ (uint64_t(uint32_t(ping)) << 13) ^ (uint64_t(channel) << 12);
    for (int i = 0; i < bins; ++i) {
        uint64_t z = (base ^ uint64_t(uint32_t(i))) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        out[i] = uint8_t((z ^ (z >> 31)) >> 59);
    }
}

} // namespace

TSidescanScene::TSidescanScene(uint32_t seed_) : seed(seed_)
{
    SidescanSceneRng rng{uint64_t(seed) * 0x9E3779B97F4A7C15ull + 11};
    altPhase1 = rng.uniform(0, 2 * SidescanScenePi);
    altPhase2 = rng.uniform(0, 2 * SidescanScenePi);
    rippleK = 2 * SidescanScenePi / rng.uniform(1.5, 3.0);
    rippleAngle = rng.uniform(0, SidescanScenePi);
    for (int k = 0; k < Layers; ++k) {
        layerBase[k] = 1.0 + 1.6 * k + rng.uniform(0, 0.6);
        layerPhase[k] = rng.uniform(0, 2 * SidescanScenePi);
    }
    // Targets spread along the track, alternately to port and starboard, all within 40 m.
    for (int i = 0; i < 8; ++i) {
        const double along = (i + rng.uniform(0.2, 0.8)) * RepeatLength / 8;
        const double across = (i % 2 == 0 ? -1 : 1) * rng.uniform(8.0, 40.0);
        const double radius = rng.uniform(0.6, 1.5);
        targets.push_back({along, across, radius, radius * rng.uniform(0.8, 1.5)});
    }
}

double TSidescanScene::Along(int ping)
{
    return std::fmod(std::max(ping, 0) * PingSpacing, RepeatLength);
}

double TSidescanScene::Altitude(int ping) const
{
    // Two swells whose periods divide the repeat length, so the track joins up.
    const double a = Along(ping) * 2 * SidescanScenePi / RepeatLength;
    return 8.0 + 2.5 * std::sin(a + altPhase1) + 1.0 * std::sin(5 * a + altPhase2);
}

uint32_t TSidescanScene::Ticks(double metres)
{
    return uint32_t(std::nearbyint(std::max(metres, 0.0) * 2 / SoundSpeed / SidescanSceneTick));
}

std::vector<double> TSidescanScene::TargetRanges(int ping, int side, double rangeMetres) const
{
    const double along = Along(ping);
    const double h = Altitude(ping);
    std::vector<double> out;
    for (const Target& t : targets) {
        if ((t.across < 0) != (side == 0) || sidescanSceneAlongGap(along, t.along) > t.radius)
            continue;
        const double near = std::fabs(t.across) - t.radius;
        const double r = std::sqrt(near * near + (h - t.height) * (h - t.height));
        if (r <= rangeMetres)
            out.push_back(r);
    }
    std::sort(out.begin(), out.end());
    return out;
}

double TSidescanScene::grain(int ping, int channel, int bin) const
{
    SidescanSceneRng rng{(uint64_t(seed) << 40) ^ (uint64_t(uint32_t(ping)) << 13) ^ (uint64_t(channel) << 12) ^
                         uint64_t(uint32_t(bin))};
    return double(rng.next() >> 59);   // 0..31
}

std::vector<uint8_t> TSidescanScene::Side(int ping, int side, int bins, double rangeMetres, uint8_t gain) const
{
    bins = std::max(bins, 0);
    const double along = Along(ping);
    const double h = Altitude(ping);
    const double thick = bins > 0 ? std::max(0.1, 0.5 * rangeMetres / bins) : 0;
    const double cosR = std::cos(rippleAngle), sinR = std::sin(rippleAngle);

    // What stands on the seabed across this ping: bright faces and the shadows behind them,
    // as ground ranges from the track.
    struct Span
    {
        double from, to;
        bool bright;
    };
    std::vector<Span> spans;
    for (const Target& t : targets) {
        const double gap = sidescanSceneAlongGap(along, t.along);
        if ((t.across < 0) != (side == 0) || gap > t.radius)
            continue;
        const double half = std::sqrt(t.radius * t.radius - gap * gap);
        const double centre = std::fabs(t.across);
        const double shadow = h > t.height ? t.height * centre / (h - t.height) : 1e9;
        spans.push_back({centre - half, centre, true});
        spans.push_back({centre, centre + half + shadow, false});
    }

    std::vector<double> levels(static_cast<size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        const double r = (i + 0.5) * rangeMetres / bins;
        double level;
        if (r < h - thick) {
            level = WaterLevel + grain(ping, side, i) / 4;
        } else if (r <= h + thick) {
            level = 200;   // the first bottom return below the fish
        } else {
            const double g = std::sqrt(r * r - h * h);
            const double across = side == 0 ? -g : g;
            const double ripple = 0.75 + 0.25 * std::sin(rippleK * (along * cosR + across * sinR));
            level = (30 + 150 * h / r) * ripple + grain(ping, side, i) - 16;
            for (const Span& s : spans)
                if (g >= s.from && g < s.to) {
                    level = s.bright ? TargetLevel : 2;
                    if (s.bright)
                        break;   // a face in front hides the shadow of one behind it
                }
        }
        levels[size_t(i)] = level;
    }
    return sidescanSceneScaled(levels, gain);
}

double TSidescanScene::LayerDepth(int ping, int k) const
{
    k = std::clamp(k, 0, Layers - 1);
    const double a = Along(ping) * 2 * SidescanScenePi / RepeatLength;
    return layerBase[k] + 0.4 * (k + 1) * std::sin((k + 2) * a + layerPhase[k]);
}

std::vector<uint8_t> TSidescanScene::Down(int ping, bool lowFrequency, int bins, double rangeMetres, uint8_t gain) const
{
    bins = std::max(bins, 0);
    const double h = Altitude(ping);
    const double thick = bins > 0 ? std::max(0.05, 0.5 * rangeMetres / bins) : 0;
    const int channel = lowFrequency ? 0 : 1;
    // The line is made at once: its grain in one pass, then each bin's level straight into its
    // byte, in the bytes' own vector.
    std::vector<uint8_t> out(static_cast<size_t>(bins));
    sidescanSceneGrains(seed, ping, channel, out.data(), bins);
    // The layers move with the ping only, so their depths are worked out once a line.
    double layer[Layers];
    for (int k = 0; k < Layers; ++k)
        layer[k] = LayerDepth(ping, k);
    // Past this depth below the seabed the HF tail is under a millionth of a level: it cannot
    // change a byte, so its exp is not worth taking.
    constexpr double HfTailEnd = 4.0;
    // The decay below the seabed is carried from bin to bin by one factor instead of an exp a
    // bin. The product drifts from the exp by far less than Slack; where that could still
    // tip a byte (a level within Slack of a step) the exp is taken, so the bytes stay the same.
    const double fall = lowFrequency ? 8 : 0.2, peak = lowFrequency ? 60 : 120;
    const double step = bins > 0 ? std::exp(-(rangeMetres / bins) / fall) : 0;
    constexpr double Slack = 1e-8;
    double tail = -1;   // peak * exp(-below / fall) of the previous bin; -1: none yet
    for (int i = 0; i < bins; ++i) {
        const double grain = out[size_t(i)];
        const double r = (i + 0.5) * rangeMetres / bins;
        double level;
        if (r < h - thick) {
            level = WaterLevel + grain / 4;
        } else if (r <= h + thick) {
            level = lowFrequency ? 220 : 240;
        } else {
            const double below = r - h;
            // HF dies out within a metre of the seabed; LF goes on into the sediment and its layers.
            const double g = grain / 2;
            double onLayer = 0;   // the brightest layer this bin lies on, if any
            if (lowFrequency)
                for (int k = 0; k < Layers; ++k)
                    if (std::fabs(below - layer[k]) <= thick)
                        onLayer = std::max(onLayer, 180.0 - 30 * k);
            const auto levelOf = [&](double decay) {
                double v = decay + g;
                return onLayer > 0 ? std::max(v, onLayer) : v;
            };
            if (!lowFrequency && below >= HfTailEnd) {
                tail = -1;
                level = levelOf(0);
            } else {
                tail = tail < 0 ? peak * std::exp(-below / fall) : tail * step;
                level = levelOf(tail);
                if (sidescanSceneByte(levelOf(tail * (1 - Slack)), gain) !=
                    sidescanSceneByte(levelOf(tail * (1 + Slack)), gain)) {
                    tail = peak * std::exp(-below / fall);
                    level = levelOf(tail);
                }
            }
        }
        out[size_t(i)] = sidescanSceneByte(level, gain);
    }
    return out;
}
