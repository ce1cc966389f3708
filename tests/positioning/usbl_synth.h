#pragma once

// Pings for the processing tests, made from first principles: the transmitted linear-FM sweep
// reaching each hydrophone of the array as a plane wave from the target's direction, with
// Gaussian noise at a chosen signal-to-noise ratio.

#include "core/device_defs.h"

#include <Eigen/Core>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace UsblSynth {

struct Ping
{
    Eigen::Vector3d Target{0, 0, -100};   // in the element frame, m
    std::array<Eigen::Vector3d, 4> Elements{};
    double WaveVOS = 1605.0;   // across the array
    double F1 = 28000, F2 = 20000, PulseLen = 0.05;
    int Fs = 100000;
    int N = 10000;
    double Start = 3000;       // sample where the sweep reaches hydrophone 0
    double Amplitude = 0.3;
    double SnrDb = 20;
    uint32_t Seed = 1;
};

// The sweep's value t seconds after it began (0 outside it).
inline double sweep(const Ping& P, double t)
{
    if (t < 0 || t >= P.PulseLen)
        return 0;
    const double k = (P.F2 - P.F1) / P.PulseLen;
    return std::cos(2 * std::numbers::pi * P.F1 * t + std::numbers::pi * k * t * t);
}

// Rows of the four channels; a hydrophone nearer the target hears the sweep earlier.
inline TChanReals make(const Ping& P)
{
    const Eigen::Vector3d u = P.Target.normalized();
    std::mt19937 rng(P.Seed);
    const double sigma = P.Amplitude / std::sqrt(2.0) / std::pow(10.0, P.SnrDb / 20);
    std::normal_distribution<double> noise(0.0, sigma);
    TChanReals s(static_cast<size_t>(P.N));
    for (int ch = 0; ch < 4; ++ch) {
        const double lead = u.dot(P.Elements[size_t(ch)] - P.Elements[0]) / P.WaveVOS;
        const double t0 = P.Start / P.Fs - lead;
        for (int i = 0; i < P.N; ++i)
            s[size_t(i)][size_t(ch)] = P.Amplitude * sweep(P, double(i) / P.Fs - t0) + (P.SnrDb < 200 ? noise(rng) : 0.0);
    }
    return s;
}

} // namespace UsblSynth
