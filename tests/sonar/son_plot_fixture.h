#pragma once

// Small sonar pictures and hand-made pings for the picture tests. The plain picture is 21 x 21
// pixels: centre (10, 10), radius 8, no rings, cross, labels or bearing mark, so every pixel
// that is not background comes from a ray. Step 0 points down: its one ray runs down column
// 10 from row 9 (pixel 0) to row 17 (pixel 8).

#include "core/byte_order.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_widget.h"
#include "support/head_line.h"

#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <vector>

namespace SonarTest {

using TestSupport::Bytes;

inline void plainPicture(TBasicSonPlot& plot, int size = 21)
{
    plot.BearMarkOn = false;
    plot.SetRangeRingsOn(false);
    plot.SetRangeCrossOn(false);
    plot.SetRangeLabelsOn(false);
    plot.SetClientSize(size, size);
    plot.Loaded();
}

inline uint8_t pixel(const TBasicSonPlot& plot, int x, int y)
{
    return plot.Raster().Pixel(x, y);
}

// Pixel i of the ray of step 0 on the plain picture.
inline uint8_t downRay(const TBasicSonPlot& plot, int i)
{
    return pixel(plot, 10, 9 + i);
}

// Palette index of an 8-bit level with the level table of low 0 and span 255.
inline uint8_t level(int v)
{
    return v == 0 ? 6 : v >= 255 ? 126 : uint8_t(v * 121 / 255 + 6);
}

// An 8-bit ping of one step at head bearing Bearing, low 0 and span 255, 30 m.
inline TestSupport::SonarLine ping(uint16_t Bearing, Bytes Samples)
{
    TestSupport::SonarLine l;
    l.bearing = Bearing;
    l.step = 1;
    l.adLow = 0;
    l.adSpan = 255;
    l.samples = std::move(Samples);
    return l;
}

// A type-5 echo list holding Times, with Count as its echo count (Times' size when -1).
inline Bytes echoRecord(const std::vector<uint32_t>& Times, int Count = -1)
{
    Bytes r(91, 0);
    r[0] = 5;
    LE::put16(r.data() + 9, uint16_t(Count < 0 ? int(Times.size()) : Count));
    for (size_t k = 0; k < Times.size() && k < 20; ++k)
        LE::put32(r.data() + 11 + 4 * k, Times[k]);
    return r;
}

// Echo time (0.64 us ticks) of a range in metres at 1475 m/s.
inline uint32_t echoTicks(double Metres)
{
    return uint32_t(Metres / (1475.0 / 2000000 * 0.64) + 0.5);
}

struct RecordingView : TSonPlotView
{
    std::vector<QRect> areas;
    int invalidates = 0;
    QString hint;
    bool hintShown = false;
    int peak = -1, average = -1;

    void InvalidateArea(const QRect& R) override { areas.push_back(R); }
    void Invalidate() override { ++invalidates; }
    void ShowHint(const QString& Text, QPoint) override
    {
        hint = Text;
        hintShown = true;
    }
    void HideHint() override { hintShown = false; }
    void ShowPeak(int Peak, int Average) override
    {
        peak = Peak;
        average = Average;
    }
};

// A display window that keeps the region of each paint it gets, and all of them together.
class PaintRecordingDisplay : public TSonPlotWidget
{
public:
    std::vector<QRegion> painted;
    QRegion All() const
    {
        QRegion all;
        for (const QRegion& r : painted)
            all += r;
        return all;
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        painted.push_back(e->region());
        TSonPlotWidget::paintEvent(e);
    }
};

} // namespace SonarTest
