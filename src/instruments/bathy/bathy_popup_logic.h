#pragma once

// What the bathy head's popups decide, without widgets: which typed values the spin edits take
// and what they store, what the source combos show and set, and the texts of the coefficient
// and diagnostics read-outs.

#include "core/device_defs.h"

#include <QString>
#include <QStringList>

#include <array>

class TBathyChain;
class TConBathy;
struct TBathyCoeffsRec;
struct TBathyData;

namespace BathyPopups {

// --- Bathy Setup ---------------------------------------------------------------------------------
// The source combos: 0 "Manual", 1 "Auto", -1 no choice shown. bmMean shows "Auto" for the
// density and no choice for the barometer and the sound velocity; bmNull shows "Auto".
int ModeIndex(TBathyMode Mode, bool Density);
// "Manual" sets bmManual, "Auto" bmMeasured; any other index sets nothing (false).
bool ModeOfIndex(int Index, TBathyMode& Mode);

constexpr double AlarmMinLow = 2, AlarmMinHigh = 3999, AlarmMaxLow = 3, AlarmMaxHigh = 4000;
// The alarm's "On" depth: inside its range and below the current "Off" depth; "Off" the other
// way round. True when stored.
bool SetAlarmMin(TConBathy& Con, double Value);
bool SetAlarmMax(TConBathy& Con, double Value);

// --- Bathy Offsets -------------------------------------------------------------------------------
constexpr double OffsetLow = -10, OffsetHigh = 10;   // m
constexpr int CyclesLow = 1000, CyclesHigh = 100000;
enum TOffset { ofDQZero, ofDQOffset, ofAltOffset };
// Metres inside -10..10 become whole millimetres (halves to even) through the controller's
// setter; outside, nothing. True when stored.
bool SetOffset(TConBathy& Con, TOffset Which, double Metres);
double OffsetMetres(const TConBathy& Con, TOffset Which);
enum TCycles { cyPress, cyTemp };
bool SetCycles(TConBathy& Con, TCycles Which, double Value);

// --- coefficient read-outs -----------------------------------------------------------------------
// A real number in the general format, up to 15 significant digits.
QString General(double Value);
// "Serial No.", "Y1", "Y2", "Y3", "D1", "D2", "C1", "C2", "C3", "U0", "T1" .. "T5".
constexpr std::array<const char*, 15> DQLabels = {"Serial No.", "Y1", "Y2", "Y3", "D1", "D2", "C1", "C2",
                                                  "C3", "U0", "T1", "T2", "T3", "T4", "T5"};
QStringList DQTexts(const TBathyCoeffsRec& Rec);
constexpr std::array<const char*, 6> CTLabels = {"Serial No.", "Tl", "Th", "K", "Cl", "Ch"};
QStringList CTTexts(const TBathyCoeffsRec& Rec);

// --- Bathy Diagnostics ---------------------------------------------------------------------------
enum TDiag {
    dgDQSN, dgDQ_FT, dgDQ_FP, dgDQ_NT, dgDQ_NP, dgDQ_CalcT, dgDQ_CalcP, dgCTSN, dgCT_Cond, dgCT_Temp, dgCT_Zero,
    dgCT_Full, dgCT_CalcC, dgCT_CalcT, dgEcho, dgIntTemp, dgDensity, dgAtmosPress, dgAltOffset, dgDQOffset,
    dgTime
};
constexpr int DiagCount = dgTime + 1;
constexpr std::array<const char*, DiagCount> DiagLabels = {
    "DQSN", "Temp", "Pressure", "Temp", "Pressure", "CALC", "CALC", "CTSN", "Cond", "Temp", "Zero",
    "Full", "CalcC", "CalcT", "Echo", "Int Temp", "Density", "Atmos P.", "Alt Offset", "DQ Offset", "Time"};
// The panels' texts from the last record and the chain: the calculated values stay empty while
// their inputs are invalid; an echo of all ones reads "N/A".
std::array<QString, DiagCount> DiagTexts(const TBathyData& Data, const TBathyChain& Chain);

} // namespace BathyPopups
