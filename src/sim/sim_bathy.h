#pragma once

// What a simulated bathy head measures and counts: a scripted dive (depth over time; barometer,
// conductivity and temperature by depth; the seabed under it), its calibration as the head keeps
// it in its user configuration (image type 2: float64 quartz coefficients; image type 4:
// float32), and the counts its sensors give, found by running the console's formulas backwards:
// the quartz pressure as a quadratic in (1 - x), the CT probe's linear calibration between its
// zero and full-scale references, the altimeter echo as 2 * altitude / v in ticks of 0.2 us.
// Pure functions of their inputs, so tests predict every byte a head sends.

#include "core/head_records.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace SimBathy {

constexpr double PsiPerBar = 14.5037681;
constexpr double PsiPerMbar = 0.0145037681;
constexpr double EchoTickSeconds = 0.2e-6;
constexpr uint32_t NoEcho = 0xFFFFFFFF;
constexpr double InternalTempStep = 0.1220703125;   // degC per raw count

// Payload offsets of the data record and of the parameter block.
struct DataAt
{
    static constexpr int DqSerNo = 4, TempCounts = 8, PressCounts = 12, TempCycles = 16, PressCycles = 20,
                         CtSerNo = 24, Cond = 28, CtTemp = 30, Zero = 32, Full = 34, Echo = 44, Internal = 48,
                         HeadTime = 66;
};
struct ParamsAt
{
    static constexpr int DqSerNo = 0, TempN = 4, PressN = 8, CtSerNo = 12, Density = 26, Mbar = 30;
};
constexpr int DataSize = 70;
constexpr int ParamsSize = 42;

// A piecewise-linear table of (x, y), x ascending: held flat beyond both ends; 0 when empty.
double Interpolate(const std::vector<std::pair<double, double>>& Table, double X);

} // namespace SimBathy

// The dive the head is on. Depth runs over the seconds of the dive (one sample period per data
// message); with Repeat the dive starts over after its last point.
struct TSimBathyDive
{
    std::vector<std::pair<double, double>> Depth;          // (s, m)
    bool Repeat = true;
    double SamplePeriod = 0.25;                            // s of the dive per data message
    double BarometerMbar = 1000;
    double Gravity = 9.80665;                              // m/s2
    std::vector<std::pair<double, double>> Conductivity;   // (m, mS/cm)
    std::vector<std::pair<double, double>> Temperature;    // (m, degC)
    double SeabedDepth = 75;                               // m: altitude = seabed - depth
    double MaxAltitude = 150;                              // m: no echo above, nor on the seabed
    double InternalWarmth = 8;                             // degC the electronics run above the water

    // Down from 1 m to 60 m in a minute and up again, over a 75 m seabed, in water that cools and
    // freshens with depth (salinity near 35).
    static TSimBathyDive Default();
    double Duration() const { return Depth.empty() ? 0 : Depth.back().first; }
};

// The water around the head at one moment, as the console's formulas see it: gauge pressure
// from the depth through the water's own density (depth = gauge bar / density * 10.19734607 *
// 9.80665 / g), salinity, sound speed and density from the CT values at that pressure.
struct TSimBathyWater
{
    double Seconds = 0;
    double Depth = 0;            // m
    double GaugeBar = 0;
    double AbsolutePsi = 0;      // gauge plus the barometer
    double Conductivity = 0;     // mS/cm
    double Temperature = 0;      // degC
    double Salinity = 0;
    double SoundSpeed = 0;       // m/s
    double Density = 0;          // g/cm3
    double Altitude = 0;         // m
    bool Echo = false;           // the altimeter hears the seabed
};
TSimBathyWater SimBathyWaterAt(const TSimBathyDive& Dive, double Seconds);

// The probe calibration a bathy head carries in its configuration.
struct TSimBathyCal
{
    uint32_t DqSerNo = 0;
    std::array<double, 14> Dq{};   // U0, Y1, Y2, Y3, C1, C2, C3, D1, D2, T1 .. T5
    double ClockHz = 0;
    uint32_t CtSerNo = 0;
    std::array<double, 5> Ct{};    // TL, TH, CL, CH, K
    double CountScale = 0;
    uint16_t ZeroCounts = 100, FullCounts = 65000;   // the CT probe's reference counts

    enum { U0, Y1, Y2, Y3, C1, C2, C3, D1, D2, T1, T2, T3, T4, T5 };
    enum { TL, TH, CL, CH, K };
    // U0 5, Y1 100, C1 -20000, D1 0.02, T1 30 (the rest 0), 10 MHz; CT -5..35 degC, 0..70 mS/cm.
    static TSimBathyCal Default();

    // The configuration bytes of image type 2 or 4 (46..249), laid out as the node
    // configuration dialog stores them; other types are left as they are.
    void Store(TUserCfg& Cfg, int ImageType) const;
    // Read back as the console takes them (type 4's float32 coefficients widened); the
    // reference counts are not part of the configuration and stay as they are.
    void Load(const TUserCfg& Cfg, int ImageType);
};

// The counts of one data message.
struct TSimBathyCounts
{
    uint32_t TempCounts = 0, PressCounts = 0, TempCycles = 0, PressCycles = 0;
    uint16_t Cond = 0, CtTemp = 0, Zero = 0, Full = 0;
    uint32_t Echo = SimBathy::NoEcho;
    int16_t Internal = 0;
};
// What the sensors count in Water with the cycles of the head's parameter block: the quartz
// temperature follows the water's. Zero where the calibration cannot give the value.
TSimBathyCounts SimBathyCountsFor(const TSimBathyCal& Cal, const TSimBathyWater& Water, uint32_t TempCycles,
                                  uint32_t PressCycles, double InternalWarmth);
