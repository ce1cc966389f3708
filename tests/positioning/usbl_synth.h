#pragma once

// Pings for the processing tests and benchmarks, made from first principles: the transmitted
// linear-FM sweep reaching each hydrophone of the array as a plane wave from the target's
// direction, with Gaussian noise at a chosen signal-to-noise ratio; and the raw data block a
// hub would send them in.

#include "core/byte_order.h"
#include "core/device_defs.h"
#include "positioning/usbl/quor_nav_raw_block.h"

#include <QByteArray>

#include <Eigen/Core>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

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

struct BlockShape
{
    int revision = 6;
    uint16_t pingID = 3;
    uint32_t trigPos = 0;
    uint32_t sampleRate = 100000;
    int64_t sampleCount = -1;   // as the samples given unless set
    uint32_t dataPostTrigLen = 0;
};

// A block as the hub sends it, its parameters at the hub's defaults: the header of the
// revision, the four channels, the modem samples.
inline QByteArray rawBlock(const BlockShape& b, const std::vector<std::array<int16_t, 4>>& s, const std::vector<int16_t>& modem = {})
{
    const int hdr = TQuorNavRawBlock::HeaderSize(b.revision);
    const bool old = b.revision <= 4;
    QByteArray out(hdr, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    uint8_t* params = p + 4;
    LE::putF32(params, 1475.0f);
    LE::put32(params + 23, 50000);             // PulseLen
    LE::put32(params + 27, b.sampleRate);
    LE::put32(params + 31, 10000);             // WindowLen
    LE::put32(params + 35, 2500);              // PostTrigLen
    LE::put16(params + 41, b.pingID);
    if (!old)
        LE::put32(params + 91, b.dataPostTrigLen);
    const int after = 4 + (old ? 91 : 95);
    LE::put32(p + after, b.trigPos);
    LE::put32(p + after + 4, uint32_t(b.sampleCount >= 0 ? b.sampleCount : int64_t(s.size())));
    LE::put16(p + after + 8, 0xBEEF);
    if (b.revision >= 6)
        LE::put32(p + after + 10, 0xCAFEF00D);
    for (int ch = 0; ch < 4; ++ch)
        for (const auto& row : s)
            LE::append16(out, uint16_t(row[size_t(ch)]));
    for (int16_t m : modem)
        LE::append16(out, uint16_t(m));
    LE::put32(reinterpret_cast<uint8_t*>(out.data()), uint32_t(out.size()));
    return out;
}

// Samples as the hub's 16-bit values.
inline std::vector<std::array<int16_t, 4>> quantised(const TChanReals& s)
{
    std::vector<std::array<int16_t, 4>> q(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        for (int ch = 0; ch < 4; ++ch)
            q[i][size_t(ch)] = int16_t(std::lround(std::clamp(s[i][size_t(ch)], -1.0, 32767.0 / 32768) * 32768));
    return q;
}

} // namespace UsblSynth
