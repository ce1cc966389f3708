#pragma once

// What a simulated Tavix pod keeps and sends: its calibration as the pod carries it in its user
// configuration (doubles at 46..190), a scripted state (pressure, temperature, the two further
// channels, the auxiliary bytes, attitude with a heading that turns at a set rate, CP, a wall
// gauge reading or an echo count) and the 36-byte data record that state gives, found by running
// the console's decoding backwards. Pure functions of their inputs, so tests predict every byte
// a pod sends.

#include "core/head_records.h"

#include <array>
#include <cstdint>

namespace SimTavix {

constexpr int ImageType = 8;
constexpr int ParamsSize = 7;    // the payload of the parameter message
constexpr int RecordSize = 36;   // the payload of the data message
constexpr int AdcFullScale = 4096;
constexpr int CpFullScale = 32768;
constexpr int AttSteps = 6400;   // attitude steps per turn

// Parameter bytes (payload offsets of the parameter message, and the order the pod keeps them).
struct ParamAt
{
    static constexpr int Cam1Enable = 0, Cam2Enable = 1, LineSelect = 2, Pan = 3, Tilt = 4, Focus = 5, CpRef = 6;
};
// Record offsets (payload offsets of the data message).
struct DataAt
{
    static constexpr int Adc0 = 4, Adc1 = 6, Adc2 = 8, Adc3 = 10, V55 = 12, AttValid = 16, CpValid = 17, Pitch = 18,
                         Roll = 20, Heading = 22, CpAdc = 25, CygnusValid = 27, CygnusStatus = 28,
                         WallThickness = 29, EchoValid = 31, EchoCount = 32;
};
// Configuration offsets of the calibration doubles.
struct CfgAt
{
    static constexpr int PsiScale = 46, PsiOffset = 54, RollOffset = 62, PitchOffset = 70, HeadingOffset = 78,
                         CO2Vref = 86, PTVref = 94, CPVref = 102, CPGain = 110, TGain = 118, TZero = 126,
                         ScaleV55 = 134, OffsetV55 = 166;   // four doubles each
};

} // namespace SimTavix

// The calibration a pod carries in its configuration.
struct TSimTavixCal
{
    double PsiScale = 0, PsiOffset = 0;                 // psi per volt; volts at 0 psi
    double RollOffset = 0, PitchOffset = 0, HeadingOffset = 0;
    double CO2Vref = 0, PTVref = 0;                     // reference volts of channels 2-3 and 0-1
    double CPVref = 0, CPGain = 0;
    double TGain = 0, TZero = 0;                        // degC per volt; volts at 0 degC
    std::array<double, 4> ScaleV55{}, OffsetV55{};

    // Chosen so that decoding gives round numbers: channels 0-3 read 1 mV a count (4.096 V
    // references), 100 psi and 100 degC a volt above 0.5 V (0.1 psi and 0.1 degC a count), CP
    // 0.1 mV a count (1.6384 V, gain 2); auxiliary channels 0..3 read byte * (1, 0.1, 0.5, 2) +
    // (0, 0.5, -10, 1). The attitude offsets are not 0, though a console does not apply them.
    static TSimTavixCal Default();

    // Written into, and read back from, the configuration bytes 46..197; the rest is kept.
    void Store(TUserCfg& Cfg) const;
    void Load(const TUserCfg& Cfg);
};

// What the pod measures. Pressure and temperature become the counts that decode to them
// (clamped to 0..0xFFFF: a pressure beyond the sensor reads full scale); attitude in degrees is
// rounded to steps and sent signed, in -180..180. The heading of data message n (from 0) is
// Heading + n * HeadingRate, so a positive rate turns clockwise through north. Whole multiples
// of 0.05625 deg (one step: 9, 2.25, 1.125 ...) go over unchanged.
struct TSimTavixState
{
    double Psi = 14.7;
    double Temperature = 20;       // degC
    uint16_t Adc2 = 1000, Adc3 = 2000;
    std::array<uint8_t, 4> V55 = {100, 235, 200, 50};   // default calibration: 100, 24, 90, 101
    bool AttValid = true;
    double Pitch = 2.25, Roll = -1.125;
    double Heading = 342, HeadingRate = 9;   // 342, 351, 0, 9 ...
    bool CpValid = true;
    int16_t CpAdc = -9000;         // -0.9 V with the default calibration
    // The wall gauge: present (CygnusValid), its status byte (bit 0: reading not valid), mm.
    bool GaugeValid = true;
    uint8_t GaugeStatus = 0;
    uint16_t WallThickness = 125;
    bool EchoValid = false;
    uint32_t EchoCount = 10000;
};

// Counts and steps as the pod sends them.
uint16_t SimTavixPsiCounts(const TSimTavixCal& Cal, double Psi);
uint16_t SimTavixTempCounts(const TSimTavixCal& Cal, double DegC);
int16_t SimTavixSteps(double Degrees);   // folded into -180..180 first
double SimTavixHeadingAt(const TSimTavixState& State, int Sample);

// The record of data message Sample (from 0).
std::array<uint8_t, SimTavix::RecordSize> SimTavixRecord(const TSimTavixCal& Cal, const TSimTavixState& State,
                                                         int Sample);
