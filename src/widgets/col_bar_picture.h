#pragma once

// The colour bar's picture on a palette raster: the part of the echo range (base and span,
// 0..255) that is mapped onto the colour scale, and a two-column level meter beside it.
// Indexes: 2 average level, 3 peak level and peak-hold mark, 5 background, 6..127 the scale,
// 126 its two bottom rows.

#include "widgets/index_raster.h"

struct TColBarLevels
{
    int Base = 0, Span = 255;
    int Peak = 0, Average = 0, Hold = 0;
    bool MeterOnLeft = false;
};

// Row of level L (0..255) on a bar Height rows high: the top row is 255.
int ColBarLevelY(int Height, int Level);

// Scale and meter; nothing at all when the span covers less than one row.
void DrawColBarScale(TIndexRaster& Raster, const TColBarLevels& L);
void DrawColBarMeter(TIndexRaster& Raster, const TColBarLevels& L);
