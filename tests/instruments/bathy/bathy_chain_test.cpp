/*
 * Tests TBathyChain, which turns a head's raw counts and calibration coefficients into quartz
 * pressure and temperature, CT conductivity and temperature, salinity, sound velocity, density,
 * echo, internal temperature and depth. Each Calc step checks its result against a range, and on
 * failure it clears its outputs and its ValidMask bit. Later steps depend on earlier ones:
 * salinity needs a valid pressure and CT, and sound velocity and density need salinity. Process
 * runs the whole chain for one message with settings, globals and a TBathyProfile. It picks the
 * barometer, sound velocity and density in use, adds profile rows, and reports what changed as
 * TBathyChainEvents. Each case varies one field of the worked probe, and expectGateAt checks a
 * range edge down to adjacent doubles.
 */
#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/bathy_profile.h"
#include "sensors/seawater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace bathy_chain_test {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The worked quartz case: 20 MHz, U0 5, Y1 100, C1 -20000, D1 0.02, T1 30, the rest 0, and a CT
// probe whose values are plain linear in its counts.
TBathyCoeffs workedCoeffs()
{
    TBathyCoeffs c;
    c.DQSerial = 1234;
    c.ClockHz = 20e6;
    c.U0 = 5;
    c.Y1 = 100;
    c.C1 = -20000;
    c.D1 = 0.02;
    c.T1 = 30;
    c.CTSerial = 77;
    c.Ch = 60;
    c.CondSpan = 60;
    c.Th = 30;
    c.TempSpan = 30;
    c.CountScale = 0.001220703125;
    return c;
}

TBathyCounts workedCounts()
{
    TBathyCounts d;
    d.DQSerial = 1234;
    // These counts give the 10 °C quartz temperature, and the pressure counts below give 1405.06
    // psi absolute, both checked in WorkedQuartzCase.
    d.TempCounts = 4080000;
    d.TempCycles = 40000;
    d.PressCounts = 5800000;
    d.PressCycles = 10000;
    d.CTSerial = 77;
    d.ZeroCounts = 100;
    d.FullCounts = 1800;
    d.CondCounts = 1316;     // 42.918 mS/cm
    d.CTTempCounts = 1000;   // 15.882 °C
    d.Echo = 50000;
    d.InternalTemp = 200;
    return d;
}

// Coefficients that give an absolute pressure of exactly Psi (x = 0, D = 0).
TBathyCoeffs flatPressure(double Psi)
{
    TBathyCoeffs c = workedCoeffs();
    c.C1 = Psi;
    c.D1 = 0;
    c.T1 = 0;
    return c;
}

// The measured barometer of 990 is not fresh, so a chain keeps the manual value until a test sets
// BarometerFresh, as SourceEvents does.
TBathyGlobals globalsAt(double ManualMbar)
{
    TBathyGlobals g;
    g.ManualBarometer = ManualMbar;
    g.Barometer = 990;
    g.BarometerFresh = false;
    g.VOS = 1480;
    g.Density = 1.03;
    g.Gravity = Seawater::StandardGravity;
    return g;
}

TBathyChainSettings measuredEverything()
{
    TBathyChainSettings s;
    s.DensityMode = s.BarometerMode = s.LocVOSMode = bmMeasured;
    return s;
}

// One change to the worked counts or coefficients and whether the result stays valid.
struct GateCase {
    const char* what;
    std::function<void(TBathyCounts&, TBathyCoeffs&)> change;
    bool valid;
};

// Adjacent doubles lo < hi with Valid(lo) != Valid(hi), found by bisection: the gate is tested
// at the last representable step before the limit and the first at or past it.
void expectGateAt(double Lo, double Hi, const std::function<bool(double)>& Valid,
                  const std::function<double(double)>& Value, double Limit)
{
    // The two starting points must fall on opposite sides of the gate, or the bisection below has
    // nothing to find.
    const bool loValid = Valid(Lo);
    ASSERT_NE(loValid, Valid(Hi));
    // The loop narrows until Lo and Hi are neighbouring doubles, so the gate is pinned to one
    // representable step.
    while (std::nextafter(Lo, Hi) < Hi) {
        const double mid = Lo + (Hi - Lo) / 2;
        // Near adjacency the midpoint can round onto an endpoint, and without this guard the loop
        // would never end.
        if (mid <= Lo || mid >= Hi)
            break;
        (Valid(mid) == loValid ? Lo : Hi) = mid;
    }
    // The valid side lies strictly inside the limit, the other at it or beyond.
    const double inside = loValid ? Lo : Hi, outside = loValid ? Hi : Lo;
    // The valid side must differ from the limit, which proves the range is open at that edge. The
    // tolerance is relative: for a limit of 1600 it is 1.6e-6.
    EXPECT_NE(Value(inside), Limit);
    EXPECT_NEAR(Value(inside), Limit, 1e-9 * std::max(1.0, std::fabs(Limit)));
    EXPECT_NEAR(Value(outside), Limit, 1e-9 * std::max(1.0, std::fabs(Limit)));
}


TEST(BathyChain, WorkedQuartzCase)
{
    TBathyChain chain;
    // At 1000 mbar the gauge pressure is the absolute pressure less 14.5037681 psi. GaugeBar is
    // GaugePsi over the same factor: (1405.060 - 14.504) / 14.5037681 ≈ 95.8755.
    chain.BarometerInUse = 1000;
    chain.CalcDQPressure(workedCounts(), workedCoeffs());
    ASSERT_TRUE(chain.PressureValid);
    EXPECT_EQ(chain.ValidMask, TBathyChain::vmPressure);
    EXPECT_NEAR(chain.DQTemperature, 10.0, 1e-9);
    EXPECT_NEAR(chain.AbsolutePsi, 1405.060, 0.5e-3);
    EXPECT_NEAR(chain.GaugePsi, chain.AbsolutePsi - 14.5037681, 1e-9);
    EXPECT_NEAR(chain.GaugeBar, 95.8755, 0.5e-4);
}

TEST(BathyChain, QuartzGates)
{
    const GateCase cases[] = {
        {"as worked", [](TBathyCounts&, TBathyCoeffs&) {}, true},
        {"foreign serial", [](TBathyCounts& d, TBathyCoeffs&) { d.DQSerial = 4321; }, false},
        {"no coefficients", [](TBathyCounts& d, TBathyCoeffs& c) { c.DQSerial = d.DQSerial = 0; }, false},
        {"zero clock", [](TBathyCounts&, TBathyCoeffs& c) { c.ClockHz = 0; }, false},
        {"NaN clock", [](TBathyCounts&, TBathyCoeffs& c) { c.ClockHz = NaN; }, false},
        {"zero temperature cycles", [](TBathyCounts& d, TBathyCoeffs&) { d.TempCycles = 0; }, false},
        {"zero pressure cycles", [](TBathyCounts& d, TBathyCoeffs&) { d.PressCycles = 0; }, false},
        {"zero pressure period", [](TBathyCounts& d, TBathyCoeffs&) { d.PressCounts = 0; }, false},
        {"NaN coefficient", [](TBathyCounts&, TBathyCoeffs& c) { c.C1 = NaN; }, false},
        {"P just below 10000", [](TBathyCounts&, TBathyCoeffs& c) { c = flatPressure(9999.999); }, true},
        {"P = 10000", [](TBathyCounts&, TBathyCoeffs& c) { c = flatPressure(10000); }, false},
        {"P = 0", [](TBathyCounts&, TBathyCoeffs& c) { c = flatPressure(0); }, false},
        {"P below 0", [](TBathyCounts&, TBathyCoeffs& c) { c = flatPressure(-5); }, false},
    };
    for (const GateCase& k : cases) {
        SCOPED_TRACE(k.what);
        TBathyCounts d = workedCounts();
        TBathyCoeffs c = workedCoeffs();
        k.change(d, c);
        TBathyChain chain;
        chain.BarometerInUse = 1000;
        // AbsolutePsi is also preset to a non-zero value, so each failing case proves that
        // CalcDQPressure zeroes all four outputs rather than leaving them.
        chain.PressureValid = true;   // a previous message's flag must not survive
        chain.AbsolutePsi = 77;
        chain.CalcDQPressure(d, c);
        EXPECT_EQ(chain.PressureValid, k.valid);
        // Only the pressure bit may be set, because CalcDQPressure starts from a fresh chain and
        // touches no other flag.
        EXPECT_EQ(chain.ValidMask, k.valid ? TBathyChain::vmPressure : 0u);
        if (!k.valid) {
            EXPECT_EQ(chain.AbsolutePsi, 0.0);
            EXPECT_EQ(chain.GaugePsi, 0.0);
            EXPECT_EQ(chain.GaugeBar, 0.0);
            EXPECT_EQ(chain.DQTemperature, 0.0);
        }
    }
}

TEST(BathyChain, CTGates)
{
    // The cases show a valid CT needs ZeroCounts below 200, FullCounts above 1700, a finite
    // non-zero CountScale, matching serials, a conductivity of at least 0, and a temperature no
    // higher than 65.
    const GateCase cases[] = {
        {"as worked", [](TBathyCounts&, TBathyCoeffs&) {}, true},
        {"zero reference 199", [](TBathyCounts& d, TBathyCoeffs&) { d.ZeroCounts = 199; }, true},
        {"zero reference 200", [](TBathyCounts& d, TBathyCoeffs&) { d.ZeroCounts = 200; }, false},
        {"full scale 1701", [](TBathyCounts& d, TBathyCoeffs&) { d.FullCounts = 1701; }, true},
        {"full scale 1700", [](TBathyCounts& d, TBathyCoeffs&) { d.FullCounts = 1700; }, false},
        {"zero count scale", [](TBathyCounts&, TBathyCoeffs& c) { c.CountScale = 0; }, false},
        {"NaN count scale", [](TBathyCounts&, TBathyCoeffs& c) { c.CountScale = NaN; }, false},
        {"foreign CT serial", [](TBathyCounts& d, TBathyCoeffs&) { d.CTSerial = 78; }, false},
        {"no CT coefficients", [](TBathyCounts& d, TBathyCoeffs& c) { c.CTSerial = d.CTSerial = 0; }, false},
        {"conductivity below 0", [](TBathyCounts& d, TBathyCoeffs&) { d.CondCounts = 0; }, false},
        {"temperature above 65", [](TBathyCounts& d, TBathyCoeffs& c) { c.Th = 70; d.CTTempCounts = 1800; }, false},
    };
    for (const GateCase& k : cases) {
        SCOPED_TRACE(k.what);
        TBathyCounts d = workedCounts();
        TBathyCoeffs c = workedCoeffs();
        k.change(d, c);
        TBathyChain chain;
        chain.CalcCT(d, c);
        EXPECT_EQ(chain.CTValid, k.valid);
        EXPECT_EQ(chain.ValidMask, k.valid ? TBathyChain::vmCT : 0u);
        if (!k.valid) {
            EXPECT_EQ(chain.Conductivity, 0.0);
            EXPECT_EQ(chain.Temperature, 0.0);
        }
    }
    TBathyChain chain;
    chain.CalcCT(workedCounts(), workedCoeffs());
    // The values are linear between the reference counts: Ch + span × (counts − full) / (full −
    // zero). For the worked case, 60 + 60 × (1316 − 1800) / 1700 = 42.918.
    EXPECT_NEAR(chain.Conductivity, 60 + 60 * (1316.0 - 1800) / 1700, 1e-12);
    EXPECT_NEAR(chain.Temperature, 30 + 30 * (1000.0 - 1800) / 1700, 1e-12);
}

// Salinity, sound velocity and density take the published functions and keep only results
// strictly inside their ranges; each range is tested at its edge.
TEST(BathyChain, FormulaGates)
{
    TBathyChain chain;
    // The helper resets the flags and the mask, then runs the three steps in order, since sound
    // velocity and density read the salinity just computed.
    const auto at = [&chain](double Conductivity, double Temperature, double GaugeBar) {
        chain.PressureValid = chain.CTValid = true;
        chain.Conductivity = Conductivity;
        chain.Temperature = Temperature;
        chain.GaugeBar = GaugeBar;
        chain.ValidMask = 0;
        chain.CalcSalinity();
        chain.CalcSoundVelocity();
        chain.CalcDensity();
    };

    // The conductivity 42.914 is used below as the ratio reference, so at 15 °C and 0 bar the
    // ratio is 1 and the salinity is 35.
    at(42.914, 15, 0);
    EXPECT_NEAR(chain.Salinity, 35.0, 0.5e-3);
    EXPECT_TRUE(chain.SalinityValid);
    EXPECT_NEAR(chain.LocalVOS, Seawater::SoundSpeed(chain.Salinity, 15, 0), 1e-9);
    EXPECT_NEAR(chain.LocalDensity, Seawater::Density(chain.Salinity, 15, 0) / 1000, 1e-12);
    // A valid density adds no bit to ValidMask; only salinity and sound velocity do.
    EXPECT_EQ(chain.ValidMask, TBathyChain::vmSalinity | TBathyChain::vmVOS);
    EXPECT_TRUE(chain.DensityValid);

    // The density at pressure: ρ0 / (1 - P/K) with ρ0 at P = 0.
    at(42.914, 5, 300);
    const double s = chain.Salinity;
    // The chain keeps density divided by 1000, so seawater reads about 1.03 rather than 1030.
    const double rho = Seawater::Density(s, 5, 0) / (1 - 300 / Seawater::SecantBulkModulus(s, 5, 300)) / 1000;
    EXPECT_NEAR(chain.LocalDensity, rho, 1e-12);
    EXPECT_NEAR(chain.LocalDensity, Seawater::Density(s, 5, 300) / 1000, 1e-9);

    // S = 0: cold, nearly fresh water crosses it; S = 100: very salty water.
    expectGateAt(0.0, 1.0, [&](double c) { at(c, -5, 0); return chain.SalinityValid; },
                 [&](double c) { double v = 0; Seawater::PracticalSalinity(c / 42.914, -5, 0, v); return v; }, 0);
    expectGateAt(40, 400, [&](double c) { at(c, 20, 0); return chain.SalinityValid; },
                 [&](double c) { double v = 0; Seawater::PracticalSalinity(c / 42.914, 20, 0, v); return v; }, 100);
    // A negative conductivity fails salinity. The later steps then also fail, and LocalDensity is
    // left at 0 rather than the 1.0 an out-of-range density gives.
    at(-1.0, 20, 0);   // no salinity: no sound velocity, no density
    EXPECT_FALSE(chain.SalinityValid);
    EXPECT_FALSE(chain.VOSValid);
    EXPECT_FALSE(chain.DensityValid);
    EXPECT_EQ(chain.LocalDensity, 0.0);

    // Sound velocity 1400 and 1600 (the salty water at 0 °C and 1 bar is about 1450 m/s).
    const auto soundSpeed = [&](double p) { at(42.914, 0, p); return Seawater::SoundSpeed(chain.Salinity, 0, p); };
    // Pressures down to -1000 bar lower the speed at 0 °C from about 1450 to below 1400 m/s, so
    // the lower edge lies in that interval.
    expectGateAt(-1000, 0, [&](double p) { at(42.914, 0, p); return chain.VOSValid; }, soundSpeed, 1400);
    expectGateAt(0, 2000, [&](double p) { at(42.914, 0, p); return chain.VOSValid; }, soundSpeed, 1600);

    // Density 0.9 and 1.15, reached through the pressure at S 35, 15 °C; outside them 1.0 and
    // invalid.
    const auto densityAt = [&](double p) {
        // Only the inputs CalcDensity reads are set here; salinity is forced valid so that the
        // pressure alone moves the result.
        chain.PressureValid = chain.CTValid = chain.SalinityValid = true;
        chain.Salinity = 35;
        chain.Temperature = 15;
        chain.GaugeBar = p;
        chain.CalcDensity();
        return chain.DensityValid;
    };
    const auto density = [](double p) {
        return Seawater::Density(35, 15, 0) / (1 - p / Seawater::SecantBulkModulus(35, 15, p)) / 1000;
    };
    expectGateAt(-2500, 0, densityAt, density, 0.9);
    expectGateAt(0, 8000, densityAt, density, 1.15);
    // At 8000 bar the density is past 1.15. The chain marks it invalid but leaves LocalDensity at
    // 1.0, not 0.
    EXPECT_FALSE(densityAt(8000));
    EXPECT_EQ(chain.LocalDensity, 1.0);

    // Without a valid pressure or CT nothing is computed.
    chain.PressureValid = false;
    chain.CalcSalinity();
    chain.CalcDensity();
    EXPECT_FALSE(chain.SalinityValid);
    EXPECT_EQ(chain.LocalDensity, 0.0);
}

TEST(BathyChain, EchoAndInternalTemperature)
{
    struct Case {
        uint32_t echo;
        int16_t raw;
        bool echoValid, tempValid;
    };
    // Echo is valid below 1,400,000. The raw internal temperature is valid from -799 to 1499 and
    // is scaled by 0.1220703125, so the worked raw 200 reads 24.4140625.
    const Case cases[] = {
        {0, 0, true, true},
        {1399999, -799, true, true},
        {1400000, -800, false, false},
        {0xFFFFFFFFu, 1499, false, true},
        {0xFFFFFFFEu, 1500, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.echo);
        TBathyCounts d;
        d.Echo = k.echo;
        d.InternalTemp = k.raw;
        TBathyChain chain;
        chain.CalcEcho(d);
        chain.CalcInternalTemp(d);
        EXPECT_EQ(chain.EchoValid, k.echoValid);
        EXPECT_EQ(chain.EchoValue, k.echoValid ? double(k.echo) : 0.0);
        EXPECT_EQ(chain.InternalTempValid, k.tempValid);
        EXPECT_EQ(chain.InternalTemperature, k.tempValid ? k.raw * 0.1220703125 : 0.0);
        EXPECT_EQ(chain.ValidMask, (k.echoValid ? TBathyChain::vmEcho : 0u) | (k.tempValid ? TBathyChain::vmInternalTemp : 0u));
    }
}

// 160 psi at 1013 mbar is 10.01862 bar, 99.6715 m at ρ 1.025 and standard gravity; the depth
// scales with the standard over the local gravity.
TEST(BathyChain, DepthFromGaugePressure)
{
    TBathyProfile profile;
    TBathyChainSettings settings;
    settings.BarometerMode = bmManual;
    settings.DensityMode = bmManual;
    TBathyGlobals globals = globalsAt(1013);
    globals.Density = 1.025;
    TBathyChain chain;
    // The example works out as (160 − 1.013 × 14.5037681) / 14.5037681 = 10.01862 bar, and
    // 10.01862 × 10.19734607 / 1.025 = 99.6715 m.
    chain.Process(workedCounts(), flatPressure(160), settings, globals, profile);
    EXPECT_NEAR(chain.GaugeBar, 10.01862, 0.5e-5);
    ASSERT_TRUE(chain.DepthComputed);
    EXPECT_NEAR(chain.Depth, 99.6715, 0.5e-4);

    globals.Gravity = 9.81;
    // The offset is subtracted and the zero added, in metres: 250 mm and 1000 mm move the depth by
    // −0.25 and +1.0.
    settings.DQOffsetMm = 250;
    settings.DQZeroMm = 1000;
    chain.Process(workedCounts(), flatPressure(160), settings, globals, profile);
    EXPECT_NEAR(chain.Depth, 99.6715 * 9.80665 / 9.81, 0.5e-4);
    EXPECT_NEAR(chain.CorrectedDepth, chain.Depth - 0.25 + 1.0, 1e-12);
}

// A failed quartz sensor or no density in use gives no depth: not the bare offsets, not a
// depth left from the message before, and no alarm.
TEST(BathyChain, NoDepthFromNothing)
{
    TBathyProfile profile;
    TBathyChainSettings settings = measuredEverything();
    // A 5 m zero would give a non-zero corrected depth even from no pressure, so the zeros checked
    // below prove the offsets are not applied alone.
    settings.DQZeroMm = 5000;
    settings.DepthAlarmEnable = true;
    settings.DepthAlarmMin = 0;
    settings.DepthAlarmMax = 1000;
    const TBathyGlobals globals = globalsAt(1000);
    TBathyChain chain;
    // The worked pressure gives a depth well inside the 0 to 1000 alarm band, so the first message
    // raises the alarm that the failed one must then clear.
    TBathyChainEvents ev = chain.Process(workedCounts(), workedCoeffs(), settings, globals, profile);
    ASSERT_TRUE(chain.DepthComputed);
    EXPECT_TRUE(ev.DepthAlarm);

    TBathyCounts foreign = workedCounts();
    foreign.DQSerial = 999;
    ev = chain.Process(foreign, workedCoeffs(), settings, globals, profile);
    EXPECT_FALSE(chain.PressureValid);
    EXPECT_FALSE(chain.DepthComputed);
    EXPECT_EQ(chain.Depth, 0.0);
    EXPECT_EQ(chain.CorrectedDepth, 0.0);
    EXPECT_FALSE(ev.DepthAlarm);
    EXPECT_FALSE(chain.DepthAlarmOn);

    // bmNull after activation: nothing in use, so no depth either.
    TBathyChain fresh;
    // With the density mode at bmNull and no earlier source, DensityInUse stays 0, so depth cannot
    // be computed even from a valid pressure.
    settings.DensityMode = bmNull;
    ev = fresh.Process(workedCounts(), workedCoeffs(), settings, globals, profile);
    EXPECT_TRUE(fresh.PressureValid);
    EXPECT_EQ(fresh.DensityInUse, 0.0);
    EXPECT_FALSE(fresh.DepthComputed);
    EXPECT_EQ(fresh.Depth, 0.0);
    EXPECT_FALSE(ev.DepthAlarm);
    EXPECT_FALSE(ev.DensitySource);
}

TEST(BathyChain, AlarmBandIsInclusive)
{
    TBathyChain chain;
    chain.PressureValid = true;
    chain.GaugeBar = 1.5;
    chain.DensityInUse = 1.0;
    TBathyChainSettings s;
    s.DQOffsetMm = 300;
    s.DQZeroMm = 100;
    const TBathyGlobals g = globalsAt(1000);
    // The depth is 1.5 bar × 10.19734607 at density 1.0, minus the 0.3 m offset, plus the 0.1 m
    // zero.
    const double corrected = 1.5 * 10.19734607 - 0.3 + 0.1;

    struct Case {
        const char* what;
        bool enable;
        double min, max;
        bool alarm;
    };
    const Case cases[] = {
        {"inside", true, 2, 20, true},
        {"at the minimum", true, corrected, 20, true},
        {"at the maximum", true, 2, corrected, true},
        {"above the band", true, 2, std::nextafter(corrected, 0.0), false},
        {"below the band", true, std::nextafter(corrected, 100.0), 20, false},
        {"disabled", false, 2, 20, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        s.DepthAlarmEnable = k.enable;
        s.DepthAlarmMin = k.min;
        s.DepthAlarmMax = k.max;
        // CalcDepth reports the alarm state and stores it in DepthAlarmOn. CorrectedDepth is
        // computed whether or not the alarm is enabled.
        EXPECT_EQ(chain.CalcDepth(s, g), k.alarm);
        EXPECT_EQ(chain.DepthAlarmOn, k.alarm);
        EXPECT_EQ(chain.CorrectedDepth, corrected);
    }
}

// The density source fires on every message; the barometer and VOS sources only on a change.
TEST(BathyChain, SourceEvents)
{
    TBathyProfile profile;
    const TBathyChainSettings settings = measuredEverything();
    TBathyGlobals globals = globalsAt(1000);
    TBathyChain chain;

    TBathyChainEvents ev = chain.Process(workedCounts(), workedCoeffs(), settings, globals, profile);
    EXPECT_TRUE(ev.BarometerSource);
    EXPECT_EQ(chain.BarometerSource, bmManual);
    EXPECT_EQ(chain.BarometerInUse, 1000.0);
    EXPECT_TRUE(ev.VOSSource);
    EXPECT_EQ(chain.VOSSource, bmMeasured);
    EXPECT_EQ(chain.VOSInUse, chain.LocalVOS);
    EXPECT_TRUE(ev.DensitySource);
    // The profile is empty: the local density itself.
    EXPECT_EQ(chain.DensitySource, bmMeasured);
    EXPECT_EQ(chain.DensityInUse, chain.LocalDensity);
    EXPECT_FALSE(ev.ProfileRow);   // no pressure before this message
    // The value 63 is the six lowest bits, all set when every check passes on the worked message.
    EXPECT_EQ(chain.ValidMask, 63u);

    // The previous message left 1405.06 psi, which is within 50 psi, so this one writes a profile
    // row at the rounded value 1405.
    ev = chain.Process(workedCounts(), workedCoeffs(), settings, globals, profile);
    EXPECT_FALSE(ev.BarometerSource);
    EXPECT_FALSE(ev.VOSSource);
    EXPECT_TRUE(ev.DensitySource);
    EXPECT_TRUE(ev.ProfileRow);
    EXPECT_EQ(profile.Top(), 1405);
    // Now from the profile's mean at the row of the pressure.
    EXPECT_EQ(chain.DensityInUse, profile.Value(TBathyProfile::pcMeanDens, 1405));

    // A fresh barometer switches the source to the measured 990 mbar and fires an event. Unchanged
    // messages before this fired none.
    globals.BarometerFresh = true;
    ev = chain.Process(workedCounts(), workedCoeffs(), settings, globals, profile);
    EXPECT_TRUE(ev.BarometerSource);
    EXPECT_EQ(chain.BarometerSource, bmMeasured);
    EXPECT_EQ(chain.BarometerInUse, 990.0);
    EXPECT_EQ(chain.BarometerInUseMbar(), 990u);

    TBathyCounts noCT = workedCounts();
    // The CT serial no longer matches the coefficients' 77, so CT, salinity and local sound
    // velocity fail. The sound velocity falls back to the manual 1480, and the density to the
    // profile's mean.
    noCT.CTSerial = 5;
    ev = chain.Process(noCT, workedCoeffs(), settings, globals, profile);
    EXPECT_FALSE(ev.BarometerSource);
    EXPECT_TRUE(ev.VOSSource);
    EXPECT_EQ(chain.VOSSource, bmManual);
    EXPECT_EQ(chain.VOSInUse, 1480.0);
    EXPECT_TRUE(ev.DensitySource);
    EXPECT_EQ(chain.DensitySource, bmMean);   // no local density: the profile's mean

    TBathyProfile empty;
    // With an empty profile the mean is unavailable, so bmMean falls back to the manual density
    // 1.03 and reports a change.
    EXPECT_TRUE(chain.UpdateDensitySource(bmMean, globals, empty));
    EXPECT_EQ(chain.DensitySource, bmManual);
    EXPECT_EQ(chain.DensityInUse, 1.03);

    // bmNull changes nothing and fires nothing.
    TBathyChainSettings none;
    // Default settings carry bmNull for all three modes, so the sources chosen earlier stay in
    // force.
    ev = chain.Process(workedCounts(), workedCoeffs(), none, globals, profile);
    EXPECT_FALSE(ev.BarometerSource || ev.VOSSource || ev.DensitySource);
    EXPECT_EQ(chain.BarometerSource, bmMeasured);
    EXPECT_EQ(chain.VOSSource, bmManual);
    EXPECT_EQ(chain.DensityInUse, 1.03);

    // Reset returns the sources, values in use, mask and validity flags to their empty state.
    chain.Reset();
    EXPECT_EQ(chain.DensitySource, bmNull);
    EXPECT_EQ(chain.DensityInUse, 0.0);
    EXPECT_EQ(chain.ValidMask, 0u);
    EXPECT_FALSE(chain.PressureValid);
}

// A profile row only within 50 psi of the previous pressure, at the rounded pressure.
TEST(BathyChain, ProfileRowsFollowThePressure)
{
    TBathyProfile profile;
    const TBathyChainSettings settings = measuredEverything();
    const TBathyGlobals globals = globalsAt(1000);
    TBathyChain chain;
    const auto dive = [&](double psi) {
        return chain.Process(workedCounts(), flatPressure(psi), settings, globals, profile).ProfileRow;
    };
    // The first message has no previous pressure to compare with, so it writes no row.
    EXPECT_FALSE(dive(100));
    EXPECT_TRUE(dive(110.5));    // halves to even: row 110
    EXPECT_EQ(profile.Top(), 110);
    // The comparison is with the last message's pressure, even when that message wrote no row.
    // Here 161 − 110.5 = 50.5 is rejected, but 211 − 161 = 50 is accepted.
    EXPECT_FALSE(dive(161));     // more than 50 psi
    EXPECT_TRUE(dive(211));      // exactly 50
    EXPECT_EQ(profile.Top(), 211);
    // The pressure column holds gauge psi, the row's absolute pressure less the 1000 mbar
    // barometer.
    EXPECT_NEAR(profile.Value(TBathyProfile::pcPressure, 211), 211 - 14.5037681, 1e-9);
}

} // namespace bathy_chain_test
