/*
 * Builds the simulated Doppler log's default parameter record and each data record from it.
 * SimDopplerRecord reads the reference frequency, clock, cycle count, sound speed and beam angles
 * back out of the record bytes, so a record the console sends in place of the default changes the
 * counts as it would on the log. Each of the four beams gets its Doppler-shifted echo frequency, a
 * tick count over the fixed cycle count, and the slant-range echo time. The three time words share
 * one millisecond-of-day value.
 */
#include "sim/sim_doppler.h"

#include "core/byte_order.h"
#include "core/matrix_rot.h"

#include <cmath>
#include <numbers>

namespace {

// Record angles are in hundredths of a degree, so -4500 times this is -pi/4 radians.
constexpr double SimDopplerCentiDegree = 0.01 * std::numbers::pi / 180;
constexpr uint32_t SimDopplerMsPerDay = 86400000;

} // namespace

SimDoppler::TParams SimDoppler::DefaultParams()
{
    TParams p{};
    p[0] = Subtype;
    LE::put32(p.data() + ParamsAt::NominalFrequency, 1000000);
    LE::put32(p.data() + ParamsAt::RefFrequency, 1000000);
    const int16_t azimuth[4] = {-4500, 4500, 13500, -13500};
    for (int i = 0; i < 4; ++i) {
        LE::put16(p.data() + ParamsAt::BeamAzimuth + 2 * i, uint16_t(azimuth[i]));
        LE::put16(p.data() + ParamsAt::BeamTilt + 2 * i, uint16_t(int16_t(-4500)));
    }
    LE::put16(p.data() + ParamsAt::CycleCount, 400);
    LE::put32(p.data() + ParamsAt::SoundVelocity, 1500000);
    LE::put32(p.data() + ParamsAt::ClockFrequency, 100000000);
    return p;
}

SimDoppler::TData SimDopplerRecord(const SimDoppler::TParams& Params, const TSimDopplerMotion& Motion, int n)
{
    using namespace SimDoppler;
    TData d{};
    const uint8_t* p = Params.data();
    const double f0 = LE::get32(p + ParamsAt::RefFrequency);
    const double clock = LE::get32(p + ParamsAt::ClockFrequency);
    const uint32_t cycles = LE::get16(p + ParamsAt::CycleCount);
    const double c = LE::get32(p + ParamsAt::SoundVelocity) / 1000.0;   // m/s
    const Eigen::Vector3d v(Motion.Vx, Motion.Vy, Motion.Vz);
    // Without a reference frequency, clock or sound speed no beam counts: f stays 0, and the
    // ticks, cycles and check words stay zero.
    const bool counts = f0 > 0 && clock > 0 && c > 0;

    for (int i = 0; i < 4; ++i) {
        const double tilt = LE::getI16(p + ParamsAt::BeamTilt + 2 * i) * SimDopplerCentiDegree;
        const double azimuth = LE::getI16(p + ParamsAt::BeamAzimuth + 2 * i) * SimDopplerCentiDegree;
        // The beam's unit direction: the first row of RotY(-t) RotZ(-a).
        const Eigen::Vector3d dir = (MatrixRotY(-tilt) * MatrixRotZ(-azimuth)).row(0).transpose();
        const double f = counts ? f0 * (1 + 2 * dir.dot(v) / c) : 0;
        uint32_t ticks = 0, cyc = 0;
        if (f > 0) {
            // Worked: 400 cycles at a 100 MHz clock over an unshifted 1 MHz echo give 40000 ticks.
            // A tick count outside the u32 range leaves the beam at zero ticks and zero cycles.
            const double t = std::nearbyint(cycles * clock / f);
            if (t > 0 && t < 4294967296.0) {
                ticks = uint32_t(t);
                cyc = cycles;
            }
        }
        for (int at : {DataAt::Ticks1, DataAt::Ticks2})
            LE::put32(d.data() + at + 4 * i, ticks);
        for (int at : {DataAt::Cycles1, DataAt::Check1, DataAt::Cycles2, DataAt::Check2})
            LE::put32(d.data() + at + 4 * i, cyc);
        // Two-way time of the 45-degree slant range, in microseconds.
        double echo = 0;
        // With the defaults, 10 m altitude at 1500 m/s gives 2 * 10 * 1.41421 / 1500 s, which
        // rounds to 18856 us.
        if (c > 0 && Motion.Altitude > 0)
            echo = std::nearbyint(2 * Motion.Altitude * std::numbers::sqrt2 / c * 1e6);
        LE::put32(d.data() + DataAt::EchoTime + 4 * i, echo > 0 && echo < 4294967296.0 ? uint32_t(echo) : 0);
    }
    // The sum is taken in 64 bits and wraps at a day: with StartMs 0 and StepMs 200, record 0
    // carries 200 and record 431999 carries 0.
    const uint32_t time = uint32_t((uint64_t(Motion.StartMs) + uint64_t(n + 1) * Motion.StepMs) % SimDopplerMsPerDay);
    LE::put32(d.data() + DataAt::Time1, time);
    LE::put32(d.data() + DataAt::Time2, time);
    LE::put32(d.data() + DataAt::Time3, time);
    return d;
}
