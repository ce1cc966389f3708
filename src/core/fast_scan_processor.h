#pragma once

// Rebuilds ordinary head-data lines (mtHeadData) from the header / data pair that fast-scanning
// heads send (mtScanHeader once, then one mtScanData per line).

#include "core/con_msg.h"
#include "core/sonar_processor.h"

#include <array>
#include <cstdint>

class TFastScanProcessor
{
public:
    static constexpr int HeaderBytes = HeadData::Samples - HeadData::Flags;   // message offsets 18..45
    static constexpr int MinHeaderLength = HeadData::Samples;

    // Keeps the settings part of an mtScanHeader message; a message too short to hold it
    // leaves the processor without a header.
    void SetHeader(const TConMsgView& Msg);
    // Rebuilds a head-data line from a complete mtScanData message; the result is BuildOk.
    bool Build(const TConMsgView& Msg);
    // The rebuilt line, valid until the next Build.
    TConMsgView GetMsg() const { return buf.view(); }

    bool HasHeader() const { return hasHeader; }
    bool BuildOk() const { return buildOk; }
    // Zero samples put before the data (from the kept header).
    uint16_t ZeroSamples() const;

private:
    std::array<uint8_t, HeaderBytes> header{};
    bool hasHeader = false;
    bool buildOk = false;
    TConMsg buf;
};
