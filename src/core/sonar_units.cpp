/*
 * Converts between head units, degrees, screen points and sound travel times. vos() reads the
 * speed of sound at every call, so range and bin-size results follow its current value. Integer
 * results go through roundTo, which clamps rather than overflowing.
 */
#include "core/sonar_units.h"

#include "core/sonar_environment.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double DegPerRad = 180.0 / std::numbers::pi;
constexpr double TicksPerUs = 1.5625, UsPerTick = 0.64;
constexpr int64_t StepsPerTurn = 6400;

double vos()
{
    return SoundSpeedSource().VOS();
}

// Rounded half to even and held inside the result type, so that no input is undefined.
template <class T>
T roundTo(double v)
{
    // NaN gives 0, and values beyond the type stick at its limits, so roundTo<uint32_t>(-3.7)
    // gives 0.
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(r);
}
} // namespace

int RoundInt(double V)
{
    return roundTo<int>(V);
}

double SampleToDb(int Value)
{
    return (Value - 217) * 5.0 / 14.0;
}

void SetDblPair(TDblPair& P, double First, double Second)
{
    P = {First, Second};
}

void XYToPolar(const TDblPair& XY, TDblPair& Polar)
{
    // atan2(x, y) measures clockwise from +Y: (1, 0) gives 90, while (-1, 0) gives -90, moved to
    // 270.
    double bearing = std::atan2(XY[0], XY[1]) * DegPerRad;
    if (bearing < 0)
        bearing += 360;
    Polar = {std::hypot(XY[0], XY[1]), bearing};
}

void PointToPolar(const QPoint& P, TDblPair& Polar)
{
    XYToPolar({double(P.x()), double(P.y())}, Polar);
}

void VectorToPolar(const QPoint& P1, const QPoint& P2, TDblPair& Polar)
{
    PointToPolar(P2 - P1, Polar);
}

void PolarToXY(const TDblPair& Polar, TDblPair& XY)
{
    const double b = Polar[1] / DegPerRad;
    XY = {Polar[0] * std::sin(b), Polar[0] * std::cos(b)};
}

void RoundDblPoint(const TDblPair& XY, QPoint& P)
{
    P = QPoint(roundTo<int>(XY[0]), roundTo<int>(XY[1]));
}

bool DblPointInRect(const TDblPair& XY, const TDblRect& R)
{
    auto between = [](double a, double b, double v) { return std::min(a, b) <= v && v <= std::max(a, b); };
    return between(R[0], R[2], XY[0]) && between(R[1], R[3], XY[1]);
}

int UsToAdTicks(uint32_t Us)
{
    // Example: 100 us is 156.25 ticks, rounded to 156.
    return roundTo<int>(Us * TicksPerUs);
}

uint32_t UsToAdTicks2(uint32_t Us)
{
    return roundTo<uint32_t>(Us * TicksPerUs * 2);
}

uint32_t AdTicksToUs(uint32_t Ticks)
{
    return roundTo<uint32_t>(Ticks * UsPerTick);
}

uint32_t BinSizeToAdInterval(double BinSize)
{
    return roundTo<uint32_t>(BinSize / vos() * 200000 * TicksPerUs);
}

double AdIntervalToBinSize(uint32_t AdInterval)
{
    // Example: 100 ticks at 1500 m/s give 100 * 1500 / 2000000 * 0.64 = 0.048 m.
    return AdInterval * vos() / 2000000 * UsPerTick;
}

uint32_t RangeToTimeMs(uint32_t Range)
{
    return roundTo<uint32_t>(Range / vos() * 200);
}

int RangeToTime100Us(uint32_t Range)
{
    return roundTo<int>(Range / vos() * 2000);
}

int StepsToDeg(int Steps)
{
    // Adding 3200 rounds halves up for positive steps: 6399 gives 360.4, truncated to 360 and
    // reduced to 0.
    const int64_t d = ((int64_t(Steps) * 360 + 3200) / StepsPerTurn) % 360;
    return int(d < 0 ? d + 360 : d);
}

double StepsToDegF(double Steps)
{
    const double d = Steps * 360 / double(StepsPerTurn);
    if (d > 360) {
        const double r = std::fmod(d, 360);
        return r == 0 ? 360 : r;
    }
    if (d < 0) {
        const double r = std::fmod(d, 360);
        // A negative exact multiple of 360, such as -6400 steps, gives 0, not 360.
        return r < 0 ? r + 360 : 0;
    }
    return d;
}

int DegToSteps(int Deg)
{
    // Truncates: 1 degree gives 17 steps, and -90 gives -1600, moved to 4800.
    const int64_t s = (int64_t(Deg) * StepsPerTurn / 360) % StepsPerTurn;
    return int(s < 0 ? s + StepsPerTurn : s);
}

int DegToStepsF(double Deg)
{
    // Rounds first, so 1.0 degree gives 18 steps.
    const int64_t s = roundTo<int64_t>(Deg * double(StepsPerTurn) / 360) % StepsPerTurn;
    return int(s < 0 ? s + StepsPerTurn : s);
}
