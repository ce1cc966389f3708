#pragma once

// The user configuration of the V4 transponders (head types 10 and 11): five receiver
// configurations (the DDS and four look-up tables), each with its own timing, and one
// transmitter. Only the bytes named here are written; the rest of the block stays as loaded.

#include "core/head_records.h"

#include <QString>

#include <array>
#include <cstdint>

struct TTransponderRxCfg {
    uint32_t RxFStart = 0;        // Hz
    uint32_t RxFEnd = 0;          // Hz
    double Bandwidth = 0;         // Hz; kept in the block as the filter length 1e6 / bandwidth us
    uint32_t SampleRate = 0;      // Hz; rewritten from the bandwidth on store
    uint16_t RxFiltAlpha = 0;     // alpha shading x 10000
    uint16_t RxThreshold = 0;     // 0 = detects off
    uint16_t RxDetectWidth = 0;   // us
};

// A receiver's timing, three 32-bit words in the block; the generic transponders keep the same.
struct TTransponderTiming {
    uint32_t TurnAroundTime = 0;    // us
    uint32_t LockoutTime = 0;       // us
    uint32_t ResponderTMOTime = 0;  // us

    static TTransponderTiming Load(const uint8_t* At);
    void Store(uint8_t* At) const;
};

struct TTransponderCfg {
    static constexpr int Receivers = 5;   // DDS, LUT 0 .. LUT 3
    static constexpr int RxRecordAt = 46, RxRecordSize = 22, TimingAt = 156, TimingSize = 12;
    static constexpr int LoadLength = 249;

    std::array<TTransponderRxCfg, Receivers> Rx{};
    std::array<TTransponderTiming, Receivers> Timing{};
    uint32_t TxFStart = 0;
    uint32_t TxFEnd = 0;
    uint32_t TxPulseLen = 0;        // us
    uint32_t TxPulseInterval = 0;   // us between pulse starts
    uint8_t NTxPulses = 0;
    uint8_t TxVoltage = 0;          // list index
    uint8_t TxDuty = 0;             // n/16
    bool RxGain1 = false;           // 32 dB when set
    bool RxGain2 = false;
    int16_t RxADCOffset = 0;
    uint8_t TxMode = 0;             // 0 DDS, 1..4 LUT0..LUT3
    bool InhibitMk1 = false;
    bool Mk1OverWrite = false;
    bool SendStatusOnPing = false;
    bool InhibitRx = false;
    bool HalfDuplex = false;
    bool DebugTestMode = false;
    bool DebugShowInfo = false;
    uint16_t StartupDelay = 0;      // s

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;

    // Filter length in us of a bandwidth in Hz, and back; 0 stands for "none" both ways.
    static uint32_t FilterLength(double Bandwidth);
    static double BandwidthOf(uint32_t FilterLength);
};

// What the receive page shows for a bandwidth: the divider's rate ("%d Hz"), taps ("%d") and
// the taps' time ("%n us"). No bandwidth shows nothing (Valid false, empty texts).
struct TTransponderRxDisplay {
    bool Valid = false;
    uint32_t Rate = 0;
    uint32_t Taps = 0;
    QString RateText, TapsText, TimeText;
};
TTransponderRxDisplay TransponderRxDisplay(double Bandwidth);
