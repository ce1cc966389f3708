#pragma once

// The digital echosounder's fields of the user configuration: one receive and transmit channel in
// the digital sonar's 43-byte record, then the output, range, AGC and network settings. Widget
// free; the setup dialog shows and edits these fields.

#include "core/head_records.h"
#include "links/dialogs/channel_record.h"

#include <cstdint>

struct TEchosounderCfg {
    static constexpr int ChannelAt = 47;
    static constexpr int CfgLength = 123;   // the length word after a loaded file

    // Field limits of the dialog's edits.
    static constexpr int RangeMinM = 1, RangeMaxM = 300;
    static constexpr double VosMin = 1200, VosMax = 1700;

    TChannelRecord Channel;        // 47-89; the phase bytes (68-69) ride along unedited
    bool HalfDuplex = false;       // 90
    uint8_t CommsModeMain = 0;     // 91: RS232, RS485, ARCNET
    uint8_t CommsModeAux = 0;      // 92: RS232, RS485
    uint8_t OutputFormat = 0;      // 94
    bool FishFilter = false;       // 95
    bool MaxNoEcho = false;        // 96: report the maximum range when there is no echo
    uint16_t RangeDm = 0;          // 97-98, decimetres
    uint16_t LockoutMm = 0;        // 99-100
    uint8_t AgcSetpoint = 0;       // 101, dB
    uint8_t AgcMin = 0;            // 102, dB
    uint8_t AgcMax = 0;            // 103, dB
    uint8_t AgcGain = 0;           // 104, percent
    uint8_t AgcMinTxDuty = 0;      // 105
    bool AgcOn = false;            // 106
    bool AgcTxDutyOn = false;      // 107
    bool TvgOn = false;            // 108
    bool Interrogate = false;      // 109
    uint16_t RepeatRateMs = 0;     // 110-111
    uint32_t VosMmPerS = 0;        // 112-115
    bool Networked = false;        // 116
    uint8_t Address = 0;           // 117
    uint16_t AuxCommRateMs = 0;    // 118-119
    bool V4Mode = false;           // 120
    uint16_t RxDetectTimeoutUs = 0;   // 121-122

    void Load(const TUserCfg& Cfg);
    // Writes bytes 47-122 and clears byte 93; nothing else.
    void Store(TUserCfg& Cfg) const;

    static uint16_t RangeToDm(int Metres);          // metres x 10
    static int RangeToMetres(uint16_t Dm);          // the nearest metre within the edit's range
    static uint32_t VosToMm(double MetresPerS);     // round(m/s x 1000), within the edit's range
    static double VosToMetres(uint32_t MmPerS);

    // Subtype rules of the dialog.
    static bool HasFpga(uint8_t Subtype);
    static bool HasVoltage(uint8_t Subtype);
    static bool HasCommsMode(uint8_t Subtype);
};
