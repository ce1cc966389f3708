#pragma once

// The bathy head's measurement chain: quartz pressure, CT probe, salinity, sound velocity,
// density, the three source choices, depth and the depth alarm. Plain state and methods the
// bathy controller runs per data message; it owns the message codecs, the events and the
// sending, and this unit says which events are due.

#include "core/device_defs.h"

#include <cstdint>

class TBathyProfile;
class TConGlobals;

// The probe calibration (the 204-byte coefficient record, decoded).
struct TBathyCoeffs {
    uint32_t DQSerial = 0;
    double U0 = 0;
    double Y1 = 0, Y2 = 0, Y3 = 0;
    double C1 = 0, C2 = 0, C3 = 0;
    double D1 = 0, D2 = 0;
    double T1 = 0, T2 = 0, T3 = 0, T4 = 0, T5 = 0;
    double ClockHz = 0;
    uint32_t CTSerial = 0;
    double Tl = 0, Th = 0, Cl = 0, Ch = 0;
    double K = 0;            // shown only
    double TempSpan = 0, CondSpan = 0;
    double CountScale = 0;   // must be non-zero
};

// The fields of one data message the chain reads (the 70-byte data record, decoded).
struct TBathyCounts {
    uint32_t DQSerial = 0;
    uint32_t TempCounts = 0, PressCounts = 0;   // reference clock ticks over the cycles
    uint32_t TempCycles = 0, PressCycles = 0;
    uint32_t CTSerial = 0;
    uint16_t CondCounts = 0, CTTempCounts = 0, ZeroCounts = 0, FullCounts = 0;
    uint32_t Echo = 0xFFFFFFFFu;                // two-way, 0.2 µs ticks; all ones = none
    int16_t InternalTemp = 0;                   // raw
};

// What the chain reads from the global values.
struct TBathyGlobals {
    double VOS = 1500;               // m/s
    double Density = 1.025;          // g/cm³
    double ManualBarometer = 1013;   // mbar
    double Barometer = 1013;         // mbar, measured
    bool BarometerFresh = false;
    double Gravity = 9.80665;        // m/s²

    static TBathyGlobals From(const TConGlobals& Globals);
};

// The controller's settings the chain needs for one message.
struct TBathyChainSettings {
    TBathyMode DensityMode = bmNull, BarometerMode = bmNull, LocVOSMode = bmNull;
    int DQOffsetMm = 0, DQZeroMm = 0;
    bool DepthAlarmEnable = false;
    double DepthAlarmMin = 2, DepthAlarmMax = 10;
};

// Which events one message made due: the density source fires on every choice, the
// barometer and VOS sources only on a change; each source event also means "send info".
struct TBathyChainEvents {
    bool BarometerSource = false;
    bool VOSSource = false;
    bool DensitySource = false;
    bool DepthAlarm = false;
    bool ProfileRow = false;   // a profile row was added
};

class TBathyChain
{
public:
    // ValidMask bits.
    enum : uint32_t {
        vmPressure = 1, vmCT = 2, vmEcho = 4, vmInternalTemp = 8, vmVOS = 16, vmSalinity = 32
    };

    static constexpr double PsiPerBar = 14.5037681;
    static constexpr double PsiPerMbar = 0.0145037681;
    static constexpr double MaxEcho = 1400000;                 // ticks, exclusive
    static constexpr double InternalTempScale = 0.1220703125;  // °C per raw step
    static constexpr double ProfileStepPsi = 50;               // a profile row within this of the last

    // --- derived values, each group with its flag ---------------------------------------------
    double AbsolutePsi = 0;
    double DQTemperature = 0;
    double GaugePsi = 0;
    double GaugeBar = 0;
    bool PressureValid = false;

    double Conductivity = 0;   // mS/cm
    double Temperature = 0;    // °C, CT probe
    bool CTValid = false;

    double Salinity = 0;
    bool SalinityValid = false;

    double LocalVOS = 0;       // m/s
    bool VOSValid = false;

    double LocalDensity = 0;   // g/cm³; 1.0 when computed but out of range
    bool DensityValid = false;

    double Depth = 0;          // m, before the offsets
    double CorrectedDepth = 0; // m, depth - DQOffset + DQZero
    bool DepthComputed = false;   // describes the last message only

    double EchoValue = 0;      // ticks
    bool EchoValid = false;
    double InternalTemperature = 0;   // °C
    bool InternalTempValid = false;

    uint32_t ValidMask = 0;

    // --- the values in use and their sources (bmNull until first chosen) --------------------------
    double DensityInUse = 0;     // g/cm³
    double BarometerInUse = 0;   // mbar
    double VOSInUse = 0;         // m/s
    TBathyMode DensitySource = bmNull, BarometerSource = bmNull, VOSSource = bmNull;
    bool DepthAlarmOn = false;

    // Every derived value, flag, value in use and source back to zero (activation).
    void Reset();

    // One data message in order: barometer source, pressure, CT, salinity, VOS, density, the
    // profile row (when the previous absolute pressure was above 0 and the new one within 50 psi),
    // VOS source, density source, depth and alarm, echo, internal temperature.
    TBathyChainEvents Process(const TBathyCounts& Data, const TBathyCoeffs& Coeffs,
                              const TBathyChainSettings& Settings, const TBathyGlobals& Globals,
                              TBathyProfile& Profile);

    // The steps, for the mode setters and tests.
    void CalcDQPressure(const TBathyCounts& Data, const TBathyCoeffs& Coeffs);
    void CalcCT(const TBathyCounts& Data, const TBathyCoeffs& Coeffs);
    void CalcSalinity();
    void CalcSoundVelocity();
    void CalcDensity();
    void CalcEcho(const TBathyCounts& Data);
    void CalcInternalTemp(const TBathyCounts& Data);
    // True when the source event is due (and info must go to the peers).
    bool UpdateBarometerSource(TBathyMode Mode, const TBathyGlobals& Globals);
    bool UpdateVOSSource(TBathyMode Mode, const TBathyGlobals& Globals);
    bool UpdateDensitySource(TBathyMode Mode, const TBathyGlobals& Globals, const TBathyProfile& Profile);
    // A depth only from a valid pressure and a density in use above 0; else depth 0, not
    // computed, no alarm. True when the alarm fires.
    bool CalcDepth(const TBathyChainSettings& Settings, const TBathyGlobals& Globals);
    // The live row at Index from the current values (nothing without a valid local density).
    bool AddProfilePoint(TBathyProfile& Profile, int Index) const;

    // The profile row index of the current absolute pressure: rounded, halves to even.
    int ProfileIndex() const;
    // The record's "in use" fields: f32 density, mbar rounded.
    float DensityInUseF32() const { return static_cast<float>(DensityInUse); }
    uint32_t BarometerInUseMbar() const;
};
