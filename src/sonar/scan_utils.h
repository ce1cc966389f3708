#pragma once

// Geometry shared by the polar and waterfall pictures: screen pixels to and from plane
// co-ordinates, the circle of ray ends per bearing step, the bearing of a screen point, the
// echo level table and the marker layer's black. Nothing here keeps state.
//
// Bearing steps on the screen: 0 straight down from the centre, 1600 left, 3200 up, 4800
// right (clockwise). Pixel offsets: X right, Y down.

#include "core/sonar_units.h"
#include "shell/v4_bitmap.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <vector>

constexpr int ScanSteps = 6400;

// Outline pixels of a circle (or ellipse) round the centre, listed under the step their
// direction rounds to. After MakeCirclePoints no list is empty (radii of at least 1).
using TCirclePoints = std::array<std::vector<QPoint>, ScanSteps>;

// Echo level 0..255 to palette index 6..126.
using TLevelTable = std::array<uint8_t, 256>;

// Rounded to the nearest integer, halves to even, held inside int.
int RoundInt(double V);

// R = (P - Origin) * Scale, Y negated when InvertY.
void ScreenToReal(QPoint P, QPoint Origin, bool InvertY, double Scale, TDblPair& R);
// P = Origin + Round(R / Scale), Y negated when InvertY.
void RealToScreen(const TDblPair& R, QPoint Origin, bool InvertY, double Scale, QPoint& P);
void IntPointToScreen(QPoint R, QPoint Origin, bool InvertY, double Scale, QPoint& P);

void MakeCirclePoints(int Rx, int Ry, TCirclePoints& Table);
void ClearCirclePoints(TCirclePoints& Table);

// 1..6400: straight down from Centre gives 6400, not 0.
int BearingOfPoint(QPoint Centre, QPoint P);

void MakeLevelTable(int Low, int Span, TLevelTable& Table);

// Pure black becomes (1, 1, 1) everywhere, then entry 128 (the marker layer) is pure black.
void ReservePaletteBlack128(TPaletteEntries& Pal);
// The same with entries 8 and 16 black (the profiler picture's marker bits).
void ReservePaletteBlack8And16(TPaletteEntries& Pal);
