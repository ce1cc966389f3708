#pragma once

// Geometry shared by the polar and waterfall pictures: screen pixels to plane coordinates and
// back, the ray end points of every bearing step, the bearing of a screen point, the echo level
// table and the black entries the marker layer needs. Nothing here keeps state.
//
// Bearing steps are 1/6400 of a turn counted on the screen from straight down, clockwise (1600
// left, 3200 up, 4800 right). Pixel offsets are relative to a centre, X right, Y down.

#include "core/sonar_units.h"
#include "widgets/v4_bitmap.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <vector>

constexpr int ScanSteps = 6400;

// Per bearing step, the outline pixels of a circle (or ellipse) whose direction rounds to that
// step. Large (6400 lists): owners keep it on the heap.
using TCirclePoints = std::array<std::vector<QPoint>, ScanSteps>;

// Echo level 0..255 to palette index 6..126.
using TLevelTable = std::array<uint8_t, 256>;

// R = (P - Origin) * Scale, Y negated when InvertY.
void ScreenToReal(QPoint P, QPoint Origin, bool InvertY, double Scale, TDblPair& R);
// P = Origin + Round(R / Scale), Y negated when InvertY.
void RealToScreen(const TDblPair& R, QPoint Origin, bool InvertY, double Scale, QPoint& P);
void IntPointToScreen(QPoint R, QPoint Origin, bool InvertY, double Scale, QPoint& P);

// Rebuilds Table for the ellipse of semi-axes Rx, Ry (negative taken as 0); afterwards no
// list is empty unless a radius is 0.
void MakeCirclePoints(int Rx, int Ry, TCirclePoints& Table);
void ClearCirclePoints(TCirclePoints& Table);

// Bearing step of P seen from Centre, 1..6400: straight down gives 6400, not 0.
int BearingOfPoint(QPoint Centre, QPoint P);

// Levels up to Low give 6, from Low + Span (at most 255) on 126, between them a linear ramp.
void MakeLevelTable(int Low, int Span, TLevelTable& Table);

// Pure black entries become (1, 1, 1), then entry 128 is made black: the marker layer's colour
// is then the only black in the picture. Flags bytes are kept.
void ReservePaletteBlack128(TPaletteEntries& Pal);
// The same with entries 8 and 16 (the profiler picture's marker and overlay bits).
void ReservePaletteBlack8And16(TPaletteEntries& Pal);
