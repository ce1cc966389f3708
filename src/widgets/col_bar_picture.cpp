/*
 * Draws the colour bar into an index raster using only the levels it is given, with no state of
 * its own. The scale fills every row except the meter's two columns, and then redraws the meter
 * over them.
 */
#include "widgets/col_bar_picture.h"

#include <algorithm>

namespace {

void fillRow(TIndexRaster& r, int y, int x0, int x1, uint8_t index)   // columns x0..x1
{
    // Clips to the raster, so callers can pass rows and columns that lie off the bar.
    if (y < 0 || y >= r.Height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, r.Width() - 1);
    if (x0 <= x1)
        std::fill(r.Row(y) + x0, r.Row(y) + x1 + 1, index);
}

} // namespace

int ColBarLevelY(int Height, int Level)
{
    // Level 255 maps to row 0, and level 0 maps to Height, one row past the bottom.
    return Height * (255 - Level) / 255;
}

void DrawColBarScale(TIndexRaster& Raster, const TColBarLevels& L)
{
    const int h = Raster.Height(), w = Raster.Width();
    const int spanPixels = L.Span * h / 255;
    if (spanPixels < 1)
        return;
    const int baseY = ColBarLevelY(h, L.Base);
    const int topY = baseY - spanPixels;
    // Two columns stay free for the meter.
    const int x0 = L.MeterOnLeft ? 2 : 0, x1 = L.MeterOnLeft ? w - 1 : w - 3;
    for (int y = 0; y < h; ++y) {
        uint8_t index = 5;
        if (y >= baseY - 1 && y <= baseY)
            index = 126;
        else if (y >= topY && y <= baseY)
            index = uint8_t((baseY - y) * 121 / spanPixels + 6);
        fillRow(Raster, y, x0, x1, index);
    }
    DrawColBarMeter(Raster, L);
}

void DrawColBarMeter(TIndexRaster& Raster, const TColBarLevels& L)
{
    const int h = Raster.Height();
    const int x = L.MeterOnLeft ? 1 : Raster.Width() - 1;
    const int average = ColBarLevelY(h, L.Average), peak = ColBarLevelY(h, L.Peak), hold = ColBarLevelY(h, L.Hold);
    for (int y = 0; y < h; ++y)
        fillRow(Raster, y, x - 1, x, y >= average ? 2 : y >= peak ? 3 : 5);
    // The hold mark is three rows deep, starting at the hold level's row.
    for (int y = hold; y <= hold + 2; ++y)
        fillRow(Raster, y, x - 1, x, 3);
}
