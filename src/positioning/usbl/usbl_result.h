#pragma once

// TUSBLResult: what one run of the USBL signal processor found, and its 928-byte image in the
// navigation debug file. The image holds the fields in this order, little-endian: reals as
// f64, indexes and counts as i32, the solver's figures as f32, vectors as three f64; the rest
// up to 928 bytes is zero.

#include <array>
#include <cstddef>
#include <cstdint>

// Hydrophone k (1..3) against hydrophone 0.
struct TUSBLBaseline
{
    std::array<double, 3> Vector{};   // m, in the element frame
    double Angle = 0;                 // arrival angle to the baseline, rad
    double Phase = 0;                 // rad
    double C = 0, S = 0;              // correlation terms
    double PhaseDeg = 0;
    double Length = 0;                // m
    double Weight = 0;                // sqrt(sin Angle)

    friend bool operator==(const TUSBLBaseline&, const TUSBLBaseline&) = default;
};

struct TUSBLChannel
{
    int32_t Arrival = 0;        // sample index; -1 = none (0 in the empty result)
    double DetLevel = 0;        // envelope at the arrival
    int32_t PeakOfs = 0;        // largest envelope in the samples from the arrival
    double PeakLevel = 0;
    double CorrPeak = 0;        // largest I/Q magnitude near the first arrival
    int32_t CorrPeakIdx = 0;
    double NoiseMax = 0;        // largest envelope before the noise length
    int32_t NoiseIdx = 0;
    double SNR = 0;             // dB

    friend bool operator==(const TUSBLChannel&, const TUSBLChannel&) = default;
};

struct TUSBLDetection
{
    int32_t FirstArrival = 0;
    double FirstLevel = 0;
    double CorrPeak = 0;        // strongest over the channels
    int32_t CorrPeakIdx = 0;
    double NoiseMax = 0;        // largest over the channels
    int32_t NoiseIdx = 0;
    double SNR = 0;             // smallest positive over the channels
    double SpreadTime = 0;      // s
    std::array<TUSBLChannel, 4> Channels{};
    std::array<double, 4> RangeOffset{};   // m, each channel's arrival against the first

    friend bool operator==(const TUSBLDetection&, const TUSBLDetection&) = default;
};

struct TUSBLResult
{
    static constexpr int Size = 928;

    double PingTime = 0;
    uint8_t Valid = 0;                        // at least two channels detected
    double SlantRange = 0;                    // m
    std::array<double, 3> PosSolved{};        // x, y, z from the solver
    std::array<double, 3> PosMounted{};       // mounting rotation applied, stored (y, x, z)
    std::array<double, 3> PosLocal{};         // attitude rotation applied, stored (y, x, z)
    std::array<double, 3> Attitude{};         // roll, pitch, heading used, rad
    int32_t FirstArrival = 0;
    std::array<TUSBLBaseline, 3> Baselines{};
    TUSBLDetection Detection;
    double Threshold = 0;
    double RefLevel = 0;
    int32_t ChannelCount = 0;
    double Spread = 0;                        // m
    double Quality = 0;
    std::array<float, 3> LSQVar{};            // the solver's observation variances, x, y, z
    std::array<float, 3> PosStd{};            // the solver's standard deviations, x, y, z
    float CovXY = 0;
    float VOS = 0;

    void serialize(uint8_t* p) const;         // Size bytes
    std::array<uint8_t, Size> bytes() const;
    static TUSBLResult deserialize(const uint8_t* p);   // Size bytes

    friend bool operator==(const TUSBLResult&, const TUSBLResult&) = default;
};
