#pragma once

// A seabed for a simulated scanning head to look at: a sloping, rippled bottom a few metres
// below the head, boulders that stand up from it and throw acoustic shadows, and a pipeline
// lying across it. The same seed always gives the same scene, and the same ping the same bytes.
// Every scene also holds the same few objects at known places, so that tests can predict their
// echoes: point targets in mid-water and a straight wall.

#include <array>
#include <cstdint>
#include <vector>

class TSeabedScene
{
public:
    explicit TSeabedScene(uint32_t seed = 1);

    // One ping of bins samples over rangeMetres: 8-bit samples, or two 4-bit samples per byte
    // (high nibble first) when eightBit is false; gain in per cent of full echo (50 = as is).
    // Returns the data bytes.
    std::vector<uint8_t> Ping(uint16_t bearing, int bins, double rangeMetres, uint8_t gain, bool eightBit) const;

    // A point target: bright at its slant range (metres) on the head bearings (steps) within
    // halfWidth of its own.
    struct Target
    {
        double range;
        uint16_t bearing, halfWidth;
    };
    static constexpr std::array<Target, 3> Targets = {{{7.5, 800, 40}, {15.0, 3200, 40}, {25.0, 5600, 40}}};
    // The wall: nearest (range metres) on its normal bearing, seen within halfWidth of it; a
    // bright face, nothing behind it.
    static constexpr Target Wall = {40.0, 1600, 800};
    static constexpr double EchoLevel = 230;   // of a target or the wall, at gain 50

    // Slant ranges of the targets that a ping at bearing crosses within rangeMetres, nearest
    // first.
    static std::vector<double> Echoes(uint16_t bearing, double rangeMetres);
    // Where the ray at bearing meets the wall; 0 when it misses it.
    static double WallRange(uint16_t bearing);

private:
    struct Boulder
    {
        double x, y, radius, height;
    };
    // Where the ray along a bearing meets things standing on the bottom: bright faces and the
    // shadows behind them, as ground distances.
    struct Span
    {
        double from, to;
        bool bright;
    };

    double altitude(double x, double y) const;   // head height above the bottom there
    std::vector<Span> spans(double sinB, double cosB) const;
    uint32_t noise(uint16_t bearing, int bin) const;

    uint32_t seed;
    double slopeX, slopeY;      // rise of the bottom per metre east and north
    double rippleX, rippleY;    // ripple wave vector, radians per metre
    double pipeNx, pipeNy, pipeOffset;   // pipeline: the line n . p = offset
    std::vector<Boulder> boulders;
};
