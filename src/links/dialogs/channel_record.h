#pragma once

// The 43-byte receive and transmit channel record of the digital sonar family, which the
// echosounder, positioning and transponder blocks reuse (whole or its first bytes), with the
// receive-filter arithmetic the dialogs show beside it.

#include <QString>

#include <cstdint>

class TConHead;

struct TChannelRecord {
    static constexpr int Size = 43;

    uint32_t RxFStart = 0;        // Hz
    uint32_t RxFEnd = 0;          // Hz
    uint32_t RxFiltLen = 0;       // microseconds
    uint32_t SampleRate = 0;      // Hz, from the filter calculation
    uint16_t RxFiltAlpha = 0;     // alpha shading x 10000
    uint16_t TvgSlope = 0;        // percent
    uint8_t MacBlocks = 0;
    uint8_t PhaseLimit = 0;
    uint8_t PhaseScaler = 0;
    uint8_t RssiOffset = 0;
    uint8_t RxThreshold = 0;      // dB, 0 = detects off
    uint16_t RxDetectWidth = 0;   // microseconds
    int16_t RxDetectOffset = 0;   // microseconds
    uint32_t TxFStart = 0;        // Hz; the high frequency in the PSBP layout
    // Bytes 33-36 hold either the end frequency (DDS) or the four low-frequency values (PSBP).
    uint32_t TxFEnd = 0;
    uint8_t PsbpLFStart = 0;
    uint8_t PsbpLFEnd = 0;
    uint8_t PsbpLFInc = 0;
    uint8_t PsbpLFLen = 0;
    uint32_t TxPulseLen = 0;      // microseconds
    uint8_t TxDuty = 0;           // n/16
    uint8_t TxVoltage = 0;        // voltage list index

    // The fields that lie wholly within the first Count bytes; the others stay 0.
    static TChannelRecord Load(const uint8_t* p, int Count = Size);
    // Writes the fields that lie wholly within the first Count bytes, bytes 33-36 in the PSBP
    // or the DDS layout.
    void Store(uint8_t* p, bool Psbp, int Count = Size) const;
};

// Receive band and filter length that a PSBP transmitter implies. Not valid with a start or
// end divisor of 0 or a high frequency of 0: there is no defined frequency then.
struct TPsbpReceive {
    bool Valid = false;
    uint32_t RxFStart = 0;
    uint32_t RxFEnd = 0;
    uint32_t RxFiltLen = 0;   // microseconds
};
TPsbpReceive PsbpReceive(uint32_t HighFreq, uint8_t StartDiv, uint8_t EndDiv, uint8_t Inc, uint8_t Len);

// The receive filter a head builds for a filter length, as the dialogs show it. With no MAC
// blocks the head gives a sample rate of 0: the entry is then invalid, with no MAC time.
struct TRxFilterResult {
    bool Valid = false;
    uint32_t Rate = 0;   // samples per second, stored in the record
    uint32_t Taps = 0;
    uint16_t Divider = 0;
    QString RateText;     // "235294 Hz", or "Invalid"
    QString TapsText;     // "423"
    QString MacTimeText;  // "1,797.75 us"
};
TRxFilterResult RxFilter(const TConHead& Head, uint8_t Blocks, uint32_t FiltLenUs);
