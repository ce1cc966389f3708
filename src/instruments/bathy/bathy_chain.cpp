/*
 * Turns one decoded bathy data message into calibrated pressure, CT readings, salinity, sound
 * velocity, density and depth. Each stage first clears its own outputs and flag, then fills them
 * only when its inputs are valid and its result lies in range. Later stages read the flags of
 * earlier ones, so Process runs them in a fixed order: the barometer in use before pressure, the
 * local values before the source choices that may pick them, and the density in use before depth.
 * Values stay in the chain between messages, while ValidMask is rebuilt for each message.
 */
#include "instruments/bathy/bathy_chain.h"

#include "instruments/bathy/bathy_profile.h"
#include "sensors/con_globals.h"
#include "sensors/seawater.h"

#include <cmath>

// A snapshot of the globals, so one message's chain steps all read the same values.
TBathyGlobals TBathyGlobals::From(const TConGlobals& Globals)
{
    TBathyGlobals g;
    g.VOS = Globals.VOS();
    g.Density = Globals.Density();
    g.ManualBarometer = Globals.ManualBarometer();
    g.Barometer = Globals.Barometer();
    g.BarometerFresh = Globals.BarometerFresh();
    g.Gravity = Globals.Gravity();
    return g;
}

// Assigning a default-constructed chain puts every field back to its in-class initialiser, so a
// field added later is reset without touching this method.
void TBathyChain::Reset()
{
    *this = TBathyChain();
}

void TBathyChain::CalcDQPressure(const TBathyCounts& Data, const TBathyCoeffs& Coeffs)
{
    AbsolutePsi = DQTemperature = GaugePsi = GaugeBar = 0;
    PressureValid = false;
    // A zero serial in the coefficients means no calibration is loaded. A serial that differs from
    // the message's means the coefficients belong to another sensor, so the pressure stays
    // invalid.
    if (Coeffs.DQSerial == 0 || Coeffs.DQSerial != Data.DQSerial)
        return;
    // Each period is counts over cycles times the clock in MHz. With ClockHz 20000000, TempCounts
    // 1000000 and TempCycles 1000, tauT = 1000000 / (1000 * 20) = 50.
    const double mhz = Coeffs.ClockHz / 1000000.0;
    const double tempDivisor = double(Data.TempCycles) * mhz;
    if (tempDivisor == 0)
        return;
    const double tauT = double(Data.TempCounts) / tempDivisor;
    const double pressDivisor = double(Data.PressCycles) * mhz;
    if (pressDivisor == 0)
        return;
    const double tauP = double(Data.PressCounts) / pressDivisor;
    if (tauP == 0)
        return;
    const double u = tauT - Coeffs.U0;
    const double c = Coeffs.C1 + Coeffs.C2 * u + Coeffs.C3 * u * u;
    const double d = Coeffs.D1 + Coeffs.D2 * u;
    const double t0 = Coeffs.T1 + u * (Coeffs.T2 + u * (Coeffs.T3 + u * (Coeffs.T4 + u * Coeffs.T5)));
    // t0 is the zero-pressure period at this temperature, so oneMinusX is 0 when tauP equals t0
    // and grows as the pressure period shortens.
    const double oneMinusX = 1.0 - t0 * t0 / (tauP * tauP);
    const double p = c * oneMinusX * (1.0 - d * oneMinusX);
    // The negated form also rejects NaN, because every comparison with NaN is false.
    if (!(0 < p && p < 10000))
        return;
    AbsolutePsi = p;
    // The gauge pressure subtracts the barometer in use, converted from mbar to psi. With 1013
    // mbar and p = 114.69, GaugePsi is about 100 and GaugeBar about 6.895. With no barometer
    // chosen yet, BarometerInUse is 0 and GaugePsi equals AbsolutePsi.
    GaugePsi = p - PsiPerMbar * BarometerInUse;
    GaugeBar = GaugePsi / PsiPerBar;
    DQTemperature = u * (Coeffs.Y1 + u * (Coeffs.Y2 + u * Coeffs.Y3));
    PressureValid = true;
    ValidMask |= vmPressure;
}

void TBathyChain::CalcCT(const TBathyCounts& Data, const TBathyCoeffs& Coeffs)
{
    Conductivity = Temperature = 0;
    CTValid = false;
    if (Coeffs.CTSerial == 0 || Coeffs.CTSerial != Data.CTSerial)
        return;
    // The zero and full reference counts must sit near their ends of the range. The later formulas
    // divide by their difference.
    if (!(Data.ZeroCounts < 200 && Data.FullCounts > 1700))
        return;
    const double z = Data.ZeroCounts, f = Data.FullCounts, k = Coeffs.CountScale;
    const double divisor = (f - z) * k;
    if (divisor == 0)
        return;
    // k appears in both the numerator and the divisor, so it cancels and only has to be non-zero.
    // With ZeroCounts 100, FullCounts 1800 and CondCounts 950, the fraction is (950 - 1800) / 1700
    // = -0.5, which gives Ch - 0.5 * CondSpan.
    const double cond = Coeffs.Ch + Coeffs.CondSpan * (double(Data.CondCounts) - f) * k / divisor;
    const double temp = Coeffs.Th + Coeffs.TempSpan * (double(Data.CTTempCounts) - f) * k / divisor;
    if (!(0 < cond && cond < 100 && -10 < temp && temp < 65))
        return;
    Conductivity = cond;
    Temperature = temp;
    CTValid = true;
    ValidMask |= vmCT;
}

void TBathyChain::CalcSalinity()
{
    Salinity = 0;
    SalinityValid = false;
    if (!PressureValid || !CTValid)
        return;
    double s = 0;
    // The conductivity goes in as a ratio to the standard, and the pressure goes in as decibars
    // (bar times 10).
    if (!Seawater::PracticalSalinity(Conductivity / Seawater::StandardConductivity, Temperature,
                                     GaugeBar * 10.0, s))
        return;
    if (!(0 < s && s < 100))
        return;
    Salinity = s;
    SalinityValid = true;
    ValidMask |= vmSalinity;
}

void TBathyChain::CalcSoundVelocity()
{
    LocalVOS = 0;
    VOSValid = false;
    // All three earlier stages must be valid for this message. A stale salinity never feeds the
    // sound speed, because CalcSalinity clears its flag first.
    if (!PressureValid || !CTValid || !SalinityValid)
        return;
    const double v = Seawater::SoundSpeed(Salinity, Temperature, GaugeBar);
    if (!(1400 < v && v < 1600))
        return;
    LocalVOS = v;
    VOSValid = true;
    ValidMask |= vmVOS;
}

void TBathyChain::CalcDensity()
{
    LocalDensity = 0;
    DensityValid = false;
    if (!PressureValid || !CTValid || !SalinityValid)
        return;
    // From here on, any failure leaves LocalDensity at 1.0 with DensityValid false.
    LocalDensity = 1.0;
    const double rho0 = Seawater::Density(Salinity, Temperature, 0);
    const double k = Seawater::SecantBulkModulus(Salinity, Temperature, GaugeBar);
    if (k == 0)
        return;
    // Compresses the surface density by the secant bulk modulus, rho = rho0 / (1 - p / K).
    // Dividing by 1000 turns the result into the g/cm³ of the 0.9 to 1.15 check below.
    const double compression = 1.0 - GaugeBar / k;
    if (compression == 0)
        return;
    const double rho = rho0 / compression / 1000.0;
    if (!(0.9 < rho && rho < 1.15))
        return;
    LocalDensity = rho;
    DensityValid = true;
}

void TBathyChain::CalcEcho(const TBathyCounts& Data)
{
    EchoValue = 0;
    EchoValid = false;
    // All ones marks a message with no echo. Anything at or above MaxEcho is also dropped.
    if (Data.Echo == 0xFFFFFFFFu || !(double(Data.Echo) < MaxEcho))
        return;
    EchoValue = double(Data.Echo);
    EchoValid = true;
    ValidMask |= vmEcho;
}

void TBathyChain::CalcInternalTemp(const TBathyCounts& Data)
{
    InternalTemperature = 0;
    InternalTempValid = false;
    // Raw steps are accepted from -799 to 1499 inclusive. A raw value of 200 gives 200 *
    // 0.1220703125 = 24.4140625 °C.
    if (!(-799 <= Data.InternalTemp && Data.InternalTemp <= 1499))
        return;
    InternalTemperature = Data.InternalTemp * InternalTempScale;
    InternalTempValid = true;
    ValidMask |= vmInternalTemp;
}

bool TBathyChain::UpdateBarometerSource(TBathyMode Mode, const TBathyGlobals& Globals)
{
    TBathyMode source;
    // Measured mode falls back to the manual barometer while the measured one is not fresh. Only a
    // change of source, not of value, returns true. Any other mode leaves the value in use
    // untouched.
    if (Mode == bmMeasured && Globals.BarometerFresh) {
        BarometerInUse = Globals.Barometer;
        source = bmMeasured;
    } else if (Mode == bmManual || Mode == bmMeasured) {
        BarometerInUse = Globals.ManualBarometer;
        source = bmManual;
    } else {
        return false;
    }
    if (source == BarometerSource)
        return false;
    BarometerSource = source;
    return true;
}

bool TBathyChain::UpdateVOSSource(TBathyMode Mode, const TBathyGlobals& Globals)
{
    TBathyMode source;
    // The sound speed is read after CalcSoundVelocity has run for this message, so VOSValid
    // describes the current data.
    if (Mode == bmMeasured && VOSValid) {
        VOSInUse = LocalVOS;
        source = bmMeasured;
    } else if (Mode == bmManual || Mode == bmMeasured) {
        VOSInUse = Globals.VOS;
        source = bmManual;
    } else {
        return false;
    }
    if (source == VOSSource)
        return false;
    VOSSource = source;
    return true;
}

bool TBathyChain::UpdateDensitySource(TBathyMode Mode, const TBathyGlobals& Globals,
                                      const TBathyProfile& Profile)
{
    if (Mode == bmNull)
        return false;
    // A mean of 0 means the profile has none at this pressure. In measured mode, a known profile
    // mean beats the local density, and the local density beats the manual one.
    const double mean = Profile.MeanDensityAt(AbsolutePsi);
    if (Mode == bmMeasured && DensityValid) {
        DensityInUse = mean != 0 ? mean : LocalDensity;
        DensitySource = bmMeasured;
    } else if ((Mode == bmMean || Mode == bmMeasured) && mean != 0) {
        DensityInUse = mean;
        DensitySource = bmMean;
    } else {
        DensityInUse = Globals.Density;
        DensitySource = bmManual;
    }
    // Unlike the other two sources, this returns true on every message whatever the source, unless
    // the mode is bmNull.
    return true;
}

bool TBathyChain::CalcDepth(const TBathyChainSettings& Settings, const TBathyGlobals& Globals)
{
    Depth = CorrectedDepth = 0;
    DepthComputed = false;
    DepthAlarmOn = false;
    // A failed pressure sensor or no density gives no depth at all, never the bare offsets.
    if (!PressureValid || !(DensityInUse > 0))
        return false;
    // Depth is gauge bar over density, scaled from standard to local gravity. A gravity of 0 or
    // less falls back to standard.
    const double gravity = Globals.Gravity > 0 ? Globals.Gravity : Seawater::StandardGravity;
    Depth = GaugeBar / DensityInUse * Seawater::MetresPerBar * (Seawater::StandardGravity / gravity);
    DepthComputed = true;
    // The offsets are in mm. With DQOffsetMm 250 and DQZeroMm 100, a Depth of 5 m gives a
    // CorrectedDepth of 4.85 m.
    CorrectedDepth = Depth - Settings.DQOffsetMm / 1000.0 + Settings.DQZeroMm / 1000.0;
    // The alarm is on for every message while the depth lies inside the inclusive band, not only
    // when it enters it. The defaults are 2 m to 10 m.
    if (Settings.DepthAlarmEnable && Settings.DepthAlarmMin <= CorrectedDepth
        && CorrectedDepth <= Settings.DepthAlarmMax)
        DepthAlarmOn = true;
    return DepthAlarmOn;
}

bool TBathyChain::AddProfilePoint(TBathyProfile& Profile, int Index) const
{
    TBathyLiveRow row;
    row.DensityValid = DensityValid;
    row.LocDens = LocalDensity;
    row.LocVOS = LocalVOS;
    row.GaugePsi = GaugePsi;
    row.Temperature = Temperature;
    row.Salinity = Salinity;
    row.AbsolutePsi = AbsolutePsi;
    return Profile.AddLivePoint(Index, row);
}

int TBathyChain::ProfileIndex() const
{
    // nearbyint rounds in the current rounding mode, nearest even by default, so 12.5 gives 12 and
    // 13.5 gives 14. Zero, negative and NaN give 0, and anything past MaxRow gives MaxRow + 1.
    const double r = std::nearbyint(AbsolutePsi);
    if (!(r > 0))
        return 0;
    return r > TBathyProfile::MaxRow ? TBathyProfile::MaxRow + 1 : int(r);
}

uint32_t TBathyChain::BarometerInUseMbar() const
{
    const double r = std::nearbyint(BarometerInUse);
    if (!(r > 0))
        return 0;
    // Rounds to whole mbar and saturates at the uint32 maximum, so 1013.4 becomes 1013.
    return r >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(r);
}

TBathyChainEvents TBathyChain::Process(const TBathyCounts& Data, const TBathyCoeffs& Coeffs,
                                       const TBathyChainSettings& Settings,
                                       const TBathyGlobals& Globals, TBathyProfile& Profile)
{
    TBathyChainEvents events;
    // The bits are collected afresh, so a stage that fails this message leaves its bit clear even
    // if it was set last time.
    ValidMask = 0;
    events.BarometerSource = UpdateBarometerSource(Settings.BarometerMode, Globals);
    // Taken before CalcDQPressure overwrites AbsolutePsi. A failed pressure sets it to 0, so the
    // message after a failure adds no row. A step from 120 to 165 psi (45 psi, within 50) adds a
    // row at index 165.
    const double previousPsi = AbsolutePsi;
    CalcDQPressure(Data, Coeffs);
    CalcCT(Data, Coeffs);
    CalcSalinity();
    CalcSoundVelocity();
    CalcDensity();
    if (previousPsi > 0 && std::fabs(AbsolutePsi - previousPsi) <= ProfileStepPsi)
        events.ProfileRow = AddProfilePoint(Profile, ProfileIndex());
    events.VOSSource = UpdateVOSSource(Settings.LocVOSMode, Globals);
    events.DensitySource = UpdateDensitySource(Settings.DensityMode, Globals, Profile);
    events.DepthAlarm = CalcDepth(Settings, Globals);
    CalcEcho(Data);
    CalcInternalTemp(Data);
    return events;
}
