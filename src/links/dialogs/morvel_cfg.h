#pragma once

// The surface hub's part of the board-user block (head type 15, subtypes 13, 19 and 27): port
// modes, front panel, ARCNET level and, on the USBL hub (subtype 19), the daughter board's
// transmitter, attitude sensor, receivers and transducer positions. Widget-free: the dialog
// loads and stores through it.

#include "core/head_records.h"

#include <array>
#include <cstdint>

struct TMorvelCfg {
    static constexpr int PortAModeAt = 47, PortBModeAt = 48, PortCModeAt = 49, PortDModeAt = 50, AvrAuxModeAt = 51,
                         BrightnessAt = 52, ArcnetLevelAt = 53, DaughterFittedAt = 54, LedsOnAt = 69,
                         DaughterSubtypeAt = 70, HasTransmitAt = 71, AttSensorAt = 72, ReceiversAt = 73,
                         XdcrsAt = 74;
    static constexpr int XdcrCount = 5, AxisCount = 3, ReceiverCount = 4;
    static constexpr uint8_t UsblSubtype = 19, ZruSubtype = 27;
    static constexpr int LoadLength = 90;   // the length word after a successful Load Cfg

    // List indexes as stored; the dialog keeps a value its list does not hold.
    uint8_t PortAMode = 0, PortBMode = 0, PortCMode = 0, PortDMode = 0, AvrAuxMode = 0;
    uint8_t Brightness = 1;
    bool ArcnetTtl = false;        // stored 0; "Normal Analog" is stored 1
    bool DaughterFitted = false;   // shown only
    bool LedsOn = false;
    uint8_t DaughterSubtype = 0;   // shown only, as its board name
    bool HasTransmit = false;
    uint8_t AttSensor = 0;
    std::array<bool, ReceiverCount> Receivers{};   // "Rx0".."Rx3": bits 1..4
    std::array<std::array<float, AxisCount>, XdcrCount> Xdcrs{};   // X, Y, Z of each transducer

    uint8_t Subtype = 0;   // byte 46: which part is stored

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;   // 47-53 and 69; for subtype 19 also 71-133

    bool HasDaughterBoard() const { return Subtype == UsblSubtype; }
    static uint8_t ReceiverBits(const std::array<bool, ReceiverCount>& Rx);
    static int XdcrAt(int Xdcr, int Axis) { return XdcrsAt + 4 * (AxisCount * Xdcr + Axis); }
};
