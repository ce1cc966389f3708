#pragma once

// Hand-made pings of a few bins for the toolPing filter, the detector and the interpolator, and
// recorders of what each emits.

#include "core/con_msg.h"
#include "support/head_line.h"

#include <cstdint>
#include <vector>

namespace SonarToolsFixture {

using TestSupport::Bytes;

// An 8-bit toolPing of a continuous scan: range 10.0 m, AD interval 107, the given step.
inline TestSupport::SonarLine line(int bearing, Bytes samples, int step = 16)
{
    TestSupport::SonarLine l;
    l.headType = 2;
    l.control = HeadData::CtlEightBit | 0x0002;
    l.range = 100;
    l.adInterval = 107;
    l.leftLimit = 0;
    l.rightLimit = 6399;
    l.step = uint8_t(step);
    l.bearing = uint16_t(bearing);
    l.samples = std::move(samples);
    return l;
}

inline TConMsg toolPing(int bearing, Bytes samples, int step = 16)
{
    return line(bearing, std::move(samples), step).build();
}

inline Bytes samplesOf(const TConMsgView& m)
{
    const int d = m.u16(HeadData::D);
    return Bytes(m.data() + HeadData::Samples, m.data() + HeadData::Samples + d);
}

inline Bytes bytesOf(const TConMsgView& m)
{
    return Bytes(m.data(), m.data() + m.Length());
}

} // namespace SonarToolsFixture
