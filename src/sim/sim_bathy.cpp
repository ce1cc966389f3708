#include "sim/sim_bathy.h"

#include "core/byte_order.h"
#include "sensors/seawater.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounded to the nearest count and held inside the field's range.
template <class T> T simBathyCount(double V)
{
    if (!std::isfinite(V))
        return 0;
    const double r = std::nearbyint(V);
    return T(std::clamp(r, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
}

// Salinity of the water at a gauge pressure, 0 where the ratio gives none.
double simBathySalinity(double C, double T, double GaugeBar)
{
    double S = 0;
    if (!Seawater::PracticalSalinity(C / Seawater::StandardConductivity, T, GaugeBar * 10, S))
        return 0;
    return S;
}

// The quartz's U for a temperature: the cubic Y1 U + Y2 U^2 + Y3 U^3 solved by Newton's method
// from the linear guess.
double simBathyQuartzU(const TSimBathyCal& c, double Temp)
{
    const double y1 = c.Dq[TSimBathyCal::Y1], y2 = c.Dq[TSimBathyCal::Y2], y3 = c.Dq[TSimBathyCal::Y3];
    if (y1 == 0)
        return 0;
    double u = Temp / y1;
    for (int i = 0; i < 30; ++i) {
        const double f = y1 * u + y2 * u * u + y3 * u * u * u - Temp;
        const double d = y1 + 2 * y2 * u + 3 * y3 * u * u;
        if (d == 0)
            break;
        const double next = u - f / d;
        if (next == u)
            break;
        u = next;
    }
    return u;
}

// The 1 - x that gives absolute pressure P from P = C y (1 - D y): the root of the quadratic
// nearer 0, in the form that keeps its digits when D y is small.
double simBathyOneMinusX(double C, double D, double P)
{
    if (C == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (D == 0)
        return P / C;
    const double disc = C * C - 4 * C * D * P;
    if (disc < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return 2 * P / (C + std::copysign(std::sqrt(disc), C));
}

} // namespace

double SimBathy::Interpolate(const std::vector<std::pair<double, double>>& Table, double X)
{
    if (Table.empty())
        return 0;
    if (X <= Table.front().first)
        return Table.front().second;
    for (size_t i = 1; i < Table.size(); ++i) {
        const auto& [x1, y1] = Table[i];
        if (X <= x1) {
            const auto& [x0, y0] = Table[i - 1];
            return x1 == x0 ? y1 : y0 + (y1 - y0) * (X - x0) / (x1 - x0);
        }
    }
    return Table.back().second;
}

TSimBathyDive TSimBathyDive::Default()
{
    TSimBathyDive d;
    d.Depth = {{0, 1}, {60, 60}, {120, 1}};
    d.Temperature = {{0, 15}, {20, 14}, {50, 6}, {200, 4}};
    d.Conductivity = {{0, 42.9}, {20, 42.1}, {50, 34.6}, {200, 33.1}};
    return d;
}

TSimBathyWater SimBathyWaterAt(const TSimBathyDive& Dive, double Seconds)
{
    TSimBathyWater w;
    w.Seconds = Seconds;
    const double span = Dive.Duration();
    const double t = Dive.Repeat && span > 0 ? std::fmod(std::max(Seconds, 0.0), span) : Seconds;
    w.Depth = std::max(0.0, SimBathy::Interpolate(Dive.Depth, t));
    w.Conductivity = SimBathy::Interpolate(Dive.Conductivity, w.Depth);
    w.Temperature = SimBathy::Interpolate(Dive.Temperature, w.Depth);

    // depth = bar / density * MetresPerBar * g0 / g, with the density at that pressure: a few
    // rounds settle it (the density moves by parts in a thousand).
    const double g = Dive.Gravity > 0 ? Dive.Gravity : Seawater::StandardGravity;
    double density = 1.025;
    for (int i = 0; i < 8; ++i) {
        w.GaugeBar = w.Depth * density / Seawater::MetresPerBar * g / Seawater::StandardGravity;
        w.Salinity = simBathySalinity(w.Conductivity, w.Temperature, w.GaugeBar);
        density = Seawater::Density(w.Salinity, w.Temperature, w.GaugeBar) / 1000;
        if (!(density > 0.9 && density < 1.15))
            density = 1.0;
    }
    w.Density = density;
    w.GaugeBar = w.Depth * density / Seawater::MetresPerBar * g / Seawater::StandardGravity;
    w.AbsolutePsi = w.GaugeBar * SimBathy::PsiPerBar + SimBathy::PsiPerMbar * Dive.BarometerMbar;
    w.SoundSpeed = Seawater::SoundSpeed(w.Salinity, w.Temperature, w.GaugeBar);
    w.Altitude = Dive.SeabedDepth - w.Depth;
    w.Echo = w.Altitude > 0 && w.Altitude <= Dive.MaxAltitude && w.SoundSpeed > 0;
    return w;
}

TSimBathyCal TSimBathyCal::Default()
{
    TSimBathyCal c;
    c.DqSerNo = 74211;
    c.Dq[U0] = 5;
    c.Dq[Y1] = 100;
    c.Dq[C1] = -20000;
    c.Dq[D1] = 0.02;
    c.Dq[T1] = 30;
    c.ClockHz = 10e6;
    c.CtSerNo = 2917;
    c.Ct = {-5, 35, 0, 70, 1};
    c.CountScale = 0.001220703125;
    return c;
}

void TSimBathyCal::Store(TUserCfg& Cfg, int ImageType) const
{
    uint8_t* b = Cfg.Bytes.data();
    const double tSpan = Ct[TH] - Ct[TL], cSpan = Ct[CH] - Ct[CL];
    if (ImageType == 2) {
        LE::put32(b + 46, DqSerNo);
        for (size_t i = 0; i < Dq.size(); ++i)
            LE::putF64(b + 50 + 8 * i, Dq[i]);
        LE::putF64(b + 162, ClockHz);
        LE::put32(b + 170, CtSerNo);
        for (size_t i = 0; i < Ct.size(); ++i)
            LE::putF64(b + 174 + 8 * i, Ct[i]);
        LE::putF64(b + 214, tSpan);
        LE::putF64(b + 222, cSpan);
        LE::putF64(b + 230, CountScale);
        std::fill_n(b + 238, 12, uint8_t(0));
    } else if (ImageType == 4) {
        LE::put32(b + 46, DqSerNo);
        for (size_t i = 0; i < Dq.size(); ++i)
            LE::putF32(b + 50 + 4 * i, float(Dq[i]));
        LE::put32(b + 106, uint32_t(std::nearbyint(ClockHz)));
        LE::put32(b + 110, CtSerNo);
        for (size_t i = 0; i < Ct.size(); ++i)
            LE::putF64(b + 114 + 8 * i, Ct[i]);
        LE::putF64(b + 154, tSpan);
        LE::putF64(b + 162, cSpan);
        LE::putF64(b + 170, CountScale);
        std::fill_n(b + 178, 14, uint8_t(0));   // extra words, stand-alone output off
        // The stand-alone output's block: the parameter block's defaults.
        LE::put32(b + 192, 40000);
        LE::put32(b + 196, 10000);
        std::fill_n(b + 200, 4, uint8_t(0));
        LE::putF32(b + 206, 1.047f);
        LE::put32(b + 210, 1000);
        std::fill_n(b + 214, 13, uint8_t(0));
        b[228] = 0;
    }
}

void TSimBathyCal::Load(const TUserCfg& Cfg, int ImageType)
{
    const uint8_t* b = Cfg.Bytes.data();
    if (ImageType == 2) {
        DqSerNo = LE::get32(b + 46);
        for (size_t i = 0; i < Dq.size(); ++i)
            Dq[i] = LE::getF64(b + 50 + 8 * i);
        ClockHz = LE::getF64(b + 162);
        CtSerNo = LE::get32(b + 170);
        for (size_t i = 0; i < Ct.size(); ++i)
            Ct[i] = LE::getF64(b + 174 + 8 * i);
        CountScale = LE::getF64(b + 230);
    } else if (ImageType == 4) {
        DqSerNo = LE::get32(b + 46);
        for (size_t i = 0; i < Dq.size(); ++i)
            Dq[i] = double(LE::getF32(b + 50 + 4 * i));
        ClockHz = LE::get32(b + 106);
        CtSerNo = LE::get32(b + 110);
        for (size_t i = 0; i < Ct.size(); ++i)
            Ct[i] = LE::getF64(b + 114 + 8 * i);
        CountScale = LE::getF64(b + 170);
    }
}

TSimBathyCounts SimBathyCountsFor(const TSimBathyCal& Cal, const TSimBathyWater& Water, uint32_t TempCycles,
                                  uint32_t PressCycles, double InternalWarmth)
{
    using C = TSimBathyCal;
    TSimBathyCounts n;
    n.TempCycles = TempCycles;
    n.PressCycles = PressCycles;

    // Quartz: tauT = U + U0 for the water's temperature; tauP = T0 / sqrt(x) with 1 - x from
    // the pressure. Counts are clock ticks over the cycles: tau * cycles * MHz.
    const double mhz = Cal.ClockHz / 1e6;
    const double u = simBathyQuartzU(Cal, Water.Temperature);
    const double tauT = u + Cal.Dq[C::U0];
    const double c = Cal.Dq[C::C1] + Cal.Dq[C::C2] * u + Cal.Dq[C::C3] * u * u;
    const double d = Cal.Dq[C::D1] + Cal.Dq[C::D2] * u;
    const double t0 = Cal.Dq[C::T1] + Cal.Dq[C::T2] * u + Cal.Dq[C::T3] * u * u + Cal.Dq[C::T4] * u * u * u +
                      Cal.Dq[C::T5] * u * u * u * u;
    const double x = 1 - simBathyOneMinusX(c, d, Water.AbsolutePsi);
    n.TempCounts = tauT > 0 ? simBathyCount<uint32_t>(tauT * TempCycles * mhz) : 0;
    n.PressCounts = x > 0 ? simBathyCount<uint32_t>(t0 / std::sqrt(x) * PressCycles * mhz) : 0;

    // CT: value = high + span (counts - F) / (F - Z), so counts = F + (value - high)(F - Z) / span.
    n.Zero = Cal.ZeroCounts;
    n.Full = Cal.FullCounts;
    const double fz = double(Cal.FullCounts) - double(Cal.ZeroCounts);
    const double cSpan = Cal.Ct[C::CH] - Cal.Ct[C::CL], tSpan = Cal.Ct[C::TH] - Cal.Ct[C::TL];
    if (cSpan != 0)
        n.Cond = simBathyCount<uint16_t>(Cal.FullCounts + (Water.Conductivity - Cal.Ct[C::CH]) * fz / cSpan);
    if (tSpan != 0)
        n.CtTemp = simBathyCount<uint16_t>(Cal.FullCounts + (Water.Temperature - Cal.Ct[C::TH]) * fz / tSpan);

    // Altimeter: the two-way time to the seabed at the water's sound speed.
    if (Water.Echo)
        n.Echo = simBathyCount<uint32_t>(2 * Water.Altitude / Water.SoundSpeed / SimBathy::EchoTickSeconds);
    n.Internal = simBathyCount<int16_t>((Water.Temperature + InternalWarmth) / SimBathy::InternalTempStep);
    return n;
}
