#pragma once

// The Doppler log's fields of the board-user block (generic subtypes 7 and 8), without widgets.
// One transmit frequency serves transmitter and receiver: storing it writes the receive start
// and end and the transmit start and end alike.

#include "core/head_records.h"

#include <array>
#include <cstdint>

struct TDopplerCfg {
    static constexpr int LoadLength = 50;   // what a loaded file's length word becomes
    static constexpr int Transducers = 4;

    uint32_t RxFiltLen = 0;        // us
    double RxFiltAlpha = 0;        // 0..1, stored x 10000
    uint16_t RxTvgSlope = 0;       // percent
    uint8_t RssiOffset = 0;        // dB
    uint8_t RxThreshold = 0;       // dB, 0 = detects off
    uint16_t RxDetectWidth = 0;    // us
    uint32_t TxF = 0;              // Hz
    uint32_t TxPulseLen = 0;       // us
    uint8_t TxDuty = 0;            // n/16
    uint8_t RxGain = 0;
    std::array<int16_t, Transducers> Azimuth{};
    std::array<int16_t, Transducers> Decln{};
    uint16_t Lockout = 0;            // us
    uint16_t DetectorBandwidth = 0;  // kHz
    uint16_t BottomDelay = 0;        // us
    uint16_t AcquisitionTime = 0;    // us
    uint16_t PingInterval = 0;       // ms
    uint16_t ScanTime = 0;           // ms
    uint16_t SampleTime = 0;         // us
    uint8_t AuxOutputRate = 0;       // pings
    bool GroundTrack = false;
    bool WaterTrack = false;
    bool AutoRange = false;
    bool AuxPortOP = false;
    bool AutoRun = false;
    uint32_t SoundSpeed = 0;       // mm/s
    uint32_t DopClock = 0;         // Hz

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;

    // The mode byte from the five flags; the other bits are always clear.
    uint8_t ModeBits() const;
    void SetModeBits(uint8_t Bits);
};
