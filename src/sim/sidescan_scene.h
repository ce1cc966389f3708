#pragma once

// What simulated sidescan and sub-bottom heads look at: a towfish moving along a seabed, one ping
// further each line. Across the track it sees clear water down to its altitude, then a rippled,
// grainy seabed whose brightness falls off with the grazing angle, and targets lying on it that
// throw shadows away from the fish; looking down, a sub-bottom head sees the seabed and, on its
// low frequency, sediment layers below it. The scene repeats every RepeatLength metres along the
// track, so a head left running keeps meeting its targets.
//
// Everything is a pure function of the seed and the ping index: the same ping gives the same
// bytes, and a test predicts the bottom (Altitude, BottomTicks) without a head.

#include <cstdint>
#include <vector>

class TSidescanScene
{
public:
    static constexpr double PingSpacing = 0.2;     // metres along the track between pings
    static constexpr double RepeatLength = 80.0;   // metres
    static constexpr double SoundSpeed = 1475;     // m/s, as the simulated heads time their echoes
    static constexpr int Layers = 3;               // sub-bottom reflectors
    static constexpr double WaterLevel = 6;        // raw level of the clear water column, at gain 50
    static constexpr double TargetLevel = 230;     // raw level of a target's face, at gain 50

    explicit TSidescanScene(uint32_t seed = 1);
    uint32_t Seed() const { return seed; }

    // Along-track position of ping n (metres, wrapped into the repeat length).
    static double Along(int ping);
    // Height of the fish above the seabed at ping n, metres (between 4 and 12).
    double Altitude(int ping) const;
    // Two-way travel time of a slant range, in ticks of 0.64 us at SoundSpeed.
    static uint32_t Ticks(double metres);
    uint32_t BottomTicks(int ping) const { return Ticks(Altitude(ping)); }

    // An object on the seabed: centre along the track and across it (metres; negative = port,
    // channel 0), radius and height.
    struct Target
    {
        double along, across, radius, height;
    };
    const std::vector<Target>& Targets() const { return targets; }
    // Slant ranges to the near faces of the targets ping n crosses on one side (0 port,
    // 1 starboard) within rangeMetres, nearest first.
    std::vector<double> TargetRanges(int ping, int side, double rangeMetres) const;

    // One side's samples of ping n: bins raw levels (0..255) over rangeMetres, gain in per cent
    // of full echo (50 = as is).
    std::vector<uint8_t> Side(int ping, int side, int bins, double rangeMetres, uint8_t gain) const;

    // Depth of sub-bottom layer k below the seabed at ping n, metres (k = 0 shallowest).
    double LayerDepth(int ping, int k) const;
    // Looking down: the seabed at the altitude; with lowFrequency the layers below it too.
    std::vector<uint8_t> Down(int ping, bool lowFrequency, int bins, double rangeMetres, uint8_t gain) const;

private:
    double grain(int ping, int channel, int bin) const;   // 0..31

    uint32_t seed;
    double altPhase1, altPhase2;
    double rippleK, rippleAngle;
    double layerBase[Layers], layerPhase[Layers];
    std::vector<Target> targets;
};
