#pragma once

// The user configuration of the generic transponders (head type 15, subtypes 17 and 18): three
// receivers (DDS, LUT 0, LUT 1) in the first 29 bytes of the digital channel record, a
// transmitter, each receiver's timing and the pinger. Only the bytes named here are written.

#include "core/head_records.h"
#include "links/dialogs/channel_record.h"
#include "links/dialogs/transponder_cfg.h"

#include <array>
#include <cstdint>

struct TGenTransponderCfg {
    static constexpr int Receivers = 3;   // DDS, LUT 0, LUT 1
    static constexpr int RxRecordSize = 29;
    static constexpr std::array<int, Receivers> RxRecordAt{61, 90, 119};
    static constexpr std::array<int, Receivers> TimingAt{148, 165, 182};
    static constexpr int TxModeAt = 201;
    static constexpr int Modes = 3;       // "DDS", "LUT0", "LUT1"
    static constexpr int LoadLength = 220;

    uint8_t Subtype = 0;                  // byte 46: the voltage is kept only for 5 and 6
    std::array<TChannelRecord, Receivers> Rx{};
    uint32_t TxFStart = 0;
    uint32_t TxFEnd = 0;
    uint32_t TxPulseLen = 0;              // us
    uint8_t TxDuty = 0;                   // n/16
    uint8_t TxVoltage = 0;                // list index
    std::array<TTransponderTiming, Receivers> Timing{};
    uint32_t TxPulseInterval = 0;         // us between pulse starts (DDS)
    uint8_t NTxPulses = 0;                // DDS
    bool RxGain1 = false;
    bool RxGain2 = false;
    uint8_t TxMode = 0;                   // outside the list loads as 0 (DDS)
    bool InhibitMk1 = false;
    bool Mk1OverWrite = false;
    bool SendStatusOnPing = false;
    bool InhibitRx = false;
    bool HalfDuplex = false;
    bool DebugTestMode = false;
    bool DebugShowInfo = false;
    bool EnablePinger = false;
    uint32_t PingerTMOTime = 0;           // us without triggers before pinging
    uint32_t PingerIntervalTime = 0;      // us between pings
    uint16_t StartupDelay = 0;            // s

    static bool HasVoltage(uint8_t Subtype) { return Subtype == 5 || Subtype == 6; }
    // The look-up-table modes are off on every load: the stored mode becomes DDS.
    static void LutModesOff(TUserCfg& Cfg) { Cfg.Bytes[TxModeAt] = 0; }

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;
};
