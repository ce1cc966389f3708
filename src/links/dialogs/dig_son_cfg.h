#pragma once

// The digital sonar heads' fields in the board-user block (head type 15, subtypes 1, 2, 3, 5, 6,
// 15, 25, 30): two channel records, the scanning axes, the comms modes and the ADC gains. The
// dialog's groups depend on the subtype; the sets below say which.

#include "core/head_records.h"
#include "links/dialogs/channel_record.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>

namespace DigSonCfg {

constexpr int Chan1At = 47, Chan2At = 90;
constexpr int HalfDuplexAt = 133, HasMotorAt = 134, PanGainAt = 135, TiltGainAt = 136;
constexpr int PanAxisAt = 137, TiltAxisAt = 145;
constexpr int CommsMainAt = 153, CommsAuxAt = 154, TxDriveAt = 155, AuxRateAt = 156;
constexpr int DualFilterAt = 158, Adc1At = 159, Adc2At = 160;
constexpr int CfgLength = 161;          // what Load Cfg sets
constexpr int MaxAxisGain = 200;
constexpr int CommsRs485 = 1;
constexpr int DrivePsbp = 2;

// Which groups of the dialog a subtype has.
enum TSubtypeSet {
    ssSecondChannel,   // page "Chan 2"; the channel 2 record is loaded and stored
    ssVoltage,         // transmit voltage shown and enabled
    ssPhase,           // the "Phase" groups
    ssNoHalfDuplex,    // "Half Duplex" hidden
    ssCommsModes,      // "Comms Mode" enabled
    ssArcnet,          // "ARCNET" offered as a comms mode
    ssAdcDualFilter,   // the "ADC" groups; channel 2's filter length follows channel 1 under Dual Filter
    ssDriveChoice,     // "Tx Drive" enabled
    ssPsbpOnly,        // the PSBP transmitter always
    ssCount
};
bool InSet(TSubtypeSet Set, uint8_t Subtype);

// PSBP transmitter: always for the PSBP-only subtype, or by the drive choice where there is one.
bool PsbpMode(uint8_t Subtype, int TxDrive);

// The MAC blocks each channel filters with: its own under Dual Filter, else both the sum.
// The stored counts stay as they are.
std::pair<uint8_t, uint8_t> MacBlocks(bool DualFilter, uint8_t Stored1, uint8_t Stored2);

// "Half Duplex": checked when the main mode is RS485 or the stored flag is set; it may be
// changed only while the main mode is not RS485.
struct THalfDuplex {
    bool Checked;
    bool Enabled;
};
THalfDuplex HalfDuplexRule(int CommsModeMain, bool Stored);

const QStringList& VoltageItems();   // "Off" .. "20V"
const QStringList& AdcGainItems();
QStringList CommsModeItems(uint8_t Subtype);
const QStringList& TxDriveItems();

// A stored voltage index past the list shows (and stores) as the last item.
int VoltageIndex(uint8_t Stored);

struct TAxis {
    uint8_t Gain = 0;
    uint16_t SpR = 0, Spd = 0, LL = 0, RL = 0;
};

// The stored axis gain: any whole number, clamped to 0..200.
uint8_t AxisGain(int64_t Entered);

struct TDigSonCfg {
    uint8_t Subtype = 0;
    std::array<TChannelRecord, 2> Chan{};
    bool HalfDuplex = false;
    bool HasMotor = false;
    std::array<TAxis, 2> Axis{};   // pan, tilt
    uint8_t CommsModeMain = 0, CommsModeAux = 0;
    uint8_t TxDrive = 0;
    uint16_t AuxRate = 0;
    bool DualFilter = false;
    std::array<uint8_t, 2> AdcGain{};

    bool SecondChannel() const { return InSet(ssSecondChannel, Subtype); }
    bool Psbp() const { return PsbpMode(Subtype, TxDrive); }

    void Load(const TUserCfg& Cfg);
    // Channel 2 only where the subtype has it; its transmitter bytes keep their layout.
    void Store(TUserCfg& Cfg) const;
};

} // namespace DigSonCfg
