#pragma once

// What a simulated four-beam Doppler log counts: a generic device (image type 15) whose
// configuration holds subtype 8 at byte 46 and its 85-byte parameter record behind it. For a
// velocity v (x north, y east, z down, m/s) each beam's radial speed is b = d . v with d the
// beam's unit direction (cos t cos a, cos t sin a, -sin t) from the record's tilt t and azimuth
// a; the echo comes back at F = F0 (1 + 2b/c); the counter gives Ticks = Round(Cycles * clock /
// F) for the record's cycle count (Check = Cycles, both count sets alike); the bottom echo
// time is that of the slant range at 45 degrees over the altitude. Pure functions, so tests
// predict every byte the log sends.

#include <array>
#include <cstdint>

namespace SimDoppler {

constexpr int ImageType = 15;
constexpr uint8_t Subtype = 8;
constexpr int ParamsSize = 85;
constexpr int DataSize = 136;
constexpr int CfgParamsAt = 46;   // the record inside the configuration

// Record offsets the log reads.
struct ParamsAt
{
    static constexpr int NominalFrequency = 1, RefFrequency = 30, BeamAzimuth = 45, BeamTilt = 53, CycleCount = 67,
                         SoundVelocity = 77, ClockFrequency = 81;
};
// Data offsets (four u32 per group, beams 0..3).
struct DataAt
{
    static constexpr int Ticks1 = 0, Cycles1 = 16, Check1 = 32, Ticks2 = 48, Cycles2 = 64, Check2 = 80,
                         EchoTime = 96, Time1 = 124, Time2 = 128, Time3 = 132;
};

using TParams = std::array<uint8_t, ParamsSize>;
using TData = std::array<uint8_t, DataSize>;

// The record a log starts with: subtype 8, 1 MHz nominal and reference, beams at azimuths -45,
// 45, 135, -135 degrees tilted -45, 400 cycles, 1500 m/s, a 100 MHz clock; the head's own
// bytes zero.
TParams DefaultParams();

} // namespace SimDoppler

// How the log moves: velocity in its beam axes, height over the seabed, and the clock its
// records carry (Time1 of record n is StartMs + (n + 1) * StepMs, ms of day).
struct TSimDopplerMotion
{
    double Vx = 0.5, Vy = 0.2, Vz = 0;   // m/s
    double Altitude = 10;                // m
    uint32_t StartMs = 0;
    uint32_t StepMs = 200;
};

// Record n of a log with parameter record Params moving as Motion. A beam whose echo frequency
// would be 0 or less, or a record without clock or reference frequency, counts nothing (zero
// ticks, cycles and check).
SimDoppler::TData SimDopplerRecord(const SimDoppler::TParams& Params, const TSimDopplerMotion& Motion, int n);
