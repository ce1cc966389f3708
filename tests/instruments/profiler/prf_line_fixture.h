#pragma once

// Profiler lines and a small profiler picture for the picture's tests: a 64 x 64 picture with
// its origin in the middle and 100 mm a pixel, sound at 1500 m/s (a sample of 1000 us is
// 750 mm), and a view that records what the picture asks to repaint.

#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "instruments/profiler/prf_plot.h"
#include "sensors/con_globals.h"
#include "support/head_line.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace PrfLineFixture {

// A type-5 profile line of one head.
struct PrfLine
{
    TNodes tx = 20;
    std::vector<uint16_t> samples;
    uint16_t left = 0, right = 0;
    uint8_t step = 16;
    bool clockwise = true;
    bool tens = false;
    std::vector<int16_t> rolls;   // hundredths of a degree; a type-13 record when not empty

    TConMsg build() const
    {
        TestSupport::ProfileLine l;
        l.tx = tx;
        l.samples = samples;
        if (!rolls.empty()) {
            l.records.push_back(13);
            for (int16_t r : rolls) {
                l.records.push_back(uint8_t(uint16_t(r) & 0xFF));
                l.records.push_back(uint8_t(uint16_t(r) >> 8));
            }
        }
        TConMsg m = l.build();
        m.setU8(HeadData::Flags + PrfHeader::Flags,
                uint8_t((clockwise ? PrfHeader::Clockwise : 0) | (tens ? PrfHeader::Tens : 0)));
        m.setU16(HeadData::Flags + PrfHeader::LeftLimit, left);
        m.setU16(HeadData::Flags + PrfHeader::RightLimit, right);
        m.setU8(HeadData::Flags + PrfHeader::Step, step);
        return m;
    }
};

struct RecordingView : TPrfPlotView
{
    int full = 0;
    std::vector<QRect> areas;
    QString hint;
    bool hintShown = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    int zoomMoves = 0;

    void InvalidateArea(const QRect& R) override { areas.push_back(R); }
    void Invalidate() override { ++full; }
    void ShowHint(const QString& Text, QPoint) override
    {
        hint = Text;
        hintShown = true;
    }
    void HideHint() override { hintShown = false; }
    void SetMouseCursor(Qt::CursorShape Shape) override { cursor = Shape; }
    void ZoomGeometryChanged() override { ++zoomMoves; }
    void clear()
    {
        full = 0;
        areas.clear();
    }
};

// Heads 0..3 take the lines of nodes 20..23, all at (300, 200) mm, pixel (35, 34) in a 64 x 64
// picture, clear of the axes, unless a test moves them.
inline const TPrfHeadPos FixtureHeadPos{300, 200, 0, 0};

template <class Plot>
void setUpPicture(Plot& plot, TConGlobals& globals, int size = 64)
{
    globals.SetVOS(1500);
    plot.SetGlobals(&globals);
    plot.SetClientSize(size, size);
    plot.Loaded();
    plot.SetRangeScale(uint32_t(size / 2 - 20) * 100);   // 100 mm a pixel with the origin centred
    plot.SetPlotCentre(QPoint(0, 0));
    for (int k = 0; k < PlotHeadCount; ++k) {
        plot.SetHeadNode(k, TNodes(20 + k));
        plot.SetHeadPos(k, FixtureHeadPos);
    }
}

inline uint8_t pixel(TBasicPrfPlot& plot, int x, int y)
{
    return plot.Raster().Pixel(x, y);
}

// Pixels of index Index.
inline int countOf(TBasicPrfPlot& plot, uint8_t Index)
{
    int n = 0;
    const TIndexRaster& r = plot.Raster();
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            n += r.Pixel(x, y) == Index;
    return n;
}

} // namespace PrfLineFixture
