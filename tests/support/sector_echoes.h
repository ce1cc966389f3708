#pragma once

// Where a polar picture's echoes lie against the sector the head scanned: every drawn pixel away
// from the centre, and those of them outside the sector's limits (give or take Slack steps).

#include "sonar/son_plot.h"
#include "widgets/v4_bitmap.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TestSupport {

// The bearing of a pixel of the picture in head steps (0 down, 1600 left, 3200 up).
inline int PictureStepOf(QPoint P, QPoint Centre)
{
    const double x = P.x() - Centre.x(), y = P.y() - (Centre.y() - 1);
    return int(std::lround(std::atan2(x, -y) * 3200 / M_PI + 3200)) % 6400;
}

inline bool InsideSector(int Step, int LL, int RL, int Slack)
{
    const auto dist = [](int a, int b) { return std::min((a - b + 6400) % 6400, (b - a + 6400) % 6400); };
    const int width = (RL - LL + 6400) % 6400;
    return (Step - LL + 6400) % 6400 <= width || dist(Step, LL) <= Slack || dist(Step, RL) <= Slack;
}

struct TSectorEchoes {
    int Echoes = 0;
    int Stray = 0;
};

inline TSectorEchoes CountSectorEchoes(TSonPlot& Plot, int LL, int RL, int Slack)
{
    TSectorEchoes r;
    TV4Bitmap& bmp = Plot.Bitmap();
    const QPoint c = Plot.Centre();
    const int rotation = int(std::lround(Plot.GetTotalRotation() * 6400 / 360));
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const uint8_t v = bmp.GetBits()[y * bmp.BytesPerLine() + x] & 0x7F;
            // Next to the centre a pixel's bearing says little.
            if (v < 6 || std::hypot(x - c.x(), y - c.y()) < 6)
                continue;
            ++r.Echoes;
            const int step = (PictureStepOf({x, y}, c) - rotation + 6400) % 6400;
            r.Stray += !InsideSector(step, LL, RL, Slack);
        }
    return r;
}

} // namespace TestSupport
