#pragma once

// Sidescan lines for the waterfall's and the panes' tests: a head-type-3 line of a few sample
// bytes, left (bearing 1600) or right (4800), 8- or 4-bit, with or without ping-pong, optional
// detections (type 5) and layback (type 10); and a view that records what the plot repaints.

#include "core/byte_order.h"
#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "instruments/sidescan/side_plot.h"
#include "support/head_line.h"

#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace SideLineFixture {

constexpr uint16_t LeftBearing = 1600, RightBearing = 4800;

// Days since the epoch of 14 Dec 2026 plus the time of day.
inline TDateTime dayTime(int h, int m, int s, int ms = 0)
{
    return 46370.0 + (((h * 60 + m) * 60 + s) * 1000 + ms) / MsPerDay;
}

struct SideLine
{
    bool right = true;            // bearing 4800, else 1600
    bool eightBit = true;         // adc8on
    bool pingPong = false;        // both channels shown
    bool interleaved = false;     // toggleadcmux
    uint16_t range = 100;         // tenths of the unit: 10 m
    uint8_t rangeUnit = 0;        // 0 m, 1 ft, 2 fm, 3 yd
    uint8_t adLow = 0, adSpan = 50;
    std::vector<uint8_t> samples = {60, 60, 60, 60};
    std::vector<uint32_t> detects;          // 0.64 us ticks; a type-5 record when not empty
    std::optional<float> layback;           // metres; a type-10 record when set
    TDateTime time = dayTime(12, 0, 1);
    TNodes tx = 30;
    uint16_t bearing = 0;                   // overrides right when not 0

    TConMsg build() const
    {
        TestSupport::SonarLine l;
        l.headType = 3;
        l.control = uint16_t((eightBit ? HeadData::CtlEightBit : 0) | (interleaved ? HeadData::CtlTwoChannels : 0)
                             | (pingPong ? HeadData::CtlSplit : 0) | (right && !pingPong ? HeadData::CtlSecondChannel : 0));
        l.range = uint16_t((range & HeadData::RangeValueMask) | (uint16_t(rangeUnit & 3) << HeadData::RangeUnitShift));
        l.bearing = bearing ? bearing : right ? RightBearing : LeftBearing;
        l.adLow = adLow;
        l.adSpan = adSpan;
        l.tx = tx;
        l.samples = samples;
        if (!detects.empty())
            TestSupport::append(l.records, TestSupport::detectionsRecord(detects));
        if (layback) {
            TestSupport::Bytes r(size_t(HeadData::RecordSize(10)), 0);
            r[0] = 10;
            LE::putF32(r.data() + 5, -*layback);
            TestSupport::append(l.records, r);
        }
        TConMsg m = l.build();
        m.setTime(time);
        return m;
    }
};

// Detection ticks for r metres at 1500 m/s: r = ticks * 1500 / 2000000 * 0.64.
inline uint32_t ticksFor(double metres)
{
    return uint32_t(metres * 2000000.0 / (1500.0 * 0.64) + 0.5);
}

struct RecordingView : TSidePlotView
{
    int full = 0;
    std::vector<QRect> areas;
    void InvalidateArea(const QRect& R) override { areas.push_back(R); }
    void Invalidate() override { ++full; }
    void clear()
    {
        full = 0;
        areas.clear();
    }
};

} // namespace SideLineFixture
