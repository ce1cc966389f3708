#pragma once

// The interface card's part of the board-user block (head types 0 and 6): serial LAN and aux
// port settings and, on the PCI card, the ARCNET register and the comms speed. The serial
// controller's registers (bytes 68-72) follow from the serial LAN mode. Widget-free: the dialog
// loads and stores through it.

#include "core/head_records.h"

#include <array>
#include <cstdint>
#include <optional>

struct TQelmCfg {
    static constexpr int ApcrAt = 46, AutoBaudAt = 47, AuxNodeAt = 48, Aux1SecAt = 49, EnableBaroAt = 50,
                         CommsSpeedAt = 52, SpeedSwitchAt = 54, LoBaudAt = 56, HiBaudAt = 58, LoParityAt = 60,
                         HiParityAt = 62, LoDataAt = 64, HiDataAt = 66, SerialRegsAt = 68, SerialLanAt = 73;
    // The ARCNET sensitivity of each speed, in the comms settings.
    static constexpr int LoSensAt = 16, HiSensAt = 18;
    static constexpr uint8_t TtlBit = 0x04;
    static constexpr int SerialLanModes = 5;
    // The card's own node, and the split card's in a junction box.
    static constexpr TNodes CardNode = 255, SplitQelmNode = 254;

    bool Ttl = false;           // "TTL" rather than "Normal Analog"
    bool AutoBaud = false;
    uint8_t AuxNode = 0;
    bool Aux1Sec = false;
    bool EnableBaro = false;
    bool HiSpeed = false;       // byte 52 is 1
    bool SpeedSwitch = false;   // shown only
    // List indexes as stored; the dialog keeps a value its list does not hold.
    uint8_t LoBaud = 0, HiBaud = 0, LoParity = 0, HiParity = 0, LoData = 0, HiData = 0;
    uint8_t SerialLan = 0;

    void Load(const TUserCfg& Cfg);
    // Every field, byte 46 from the chosen speed's sensitivity and 68-72 from the serial LAN mode.
    void Store(TUserCfg& Cfg) const;

    // The card's ARCNET register: the sensitivity index (two bits) and the TTL bit.
    static uint8_t Apcr(uint8_t Sensitivity, bool Ttl);

    // PRMR1, PRMR2, PTMR1, PTMR2, PTMR3 of a serial LAN mode; none outside 0..4.
    using TSerialRegs = std::array<uint8_t, 5>;
    static std::optional<TSerialRegs> SerialRegs(uint8_t SerialLanMode);
};
