#pragma once

// The chart world's easting/northing grid as point lists. The chart grid works at any view
// rotation: it finds where each grid line crosses the edges of the turned view, where its label
// goes and which way the label reads, and keeps the crossings for the small crosses drawn with
// ticks on. The north-up grid is straight lines across the whole view, for the north-up view
// only. Lines are spaced 1/10 of the map scale's denominator in metres (1:1000: 100 m).

#include "scene/chart_3d_view/chart_view_geometry.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// One view corner: grid position and screen point.
struct TCNGridCorner
{
    double E = 0, N = 0, Height = 0;
    double X = 0, Y = 0;
};

// Corners in this order.
enum TCNGridCornerIndex
{
    gcBottomLeft,
    gcTopLeft,
    gcTopRight,
    gcBottomRight
};
using TCNGridCorners = std::array<TCNGridCorner, 4>;

struct TCNGridCross
{
    double E = 0, N = 0;
    double X = 0, Y = 0;   // rounded screen point
};
using TCNGridCrossArray = std::vector<std::vector<TCNGridCross>>;

// An edge of the view on the screen: its start, the point of the line nearest the screen origin
// and its unit direction.
struct TCNGridBoundary
{
    bool Valid = false;
    double StartX = 0, StartY = 0;
    double NearX = 0, NearY = 0;
    double DirX = 0, DirY = 0;
};

// Edge codes.
enum TCNGridEdge : uint8_t
{
    geLeft,
    geTop,
    geRight,
    geBottom
};

// Line kinds: 0 a line of constant northing, 1 a line of constant easting.
enum TCNGridKind : uint8_t
{
    gkNorthing,
    gkEasting
};

// A grid line that crosses the view, with its two edge points.
struct TCNGridLinePoint
{
    QString Label;
    uint8_t Kind = gkNorthing;
    QPoint LabelEnd;
    uint8_t LabelEdge = geLeft;
    QPoint OtherEnd;
    uint8_t OtherEdge = geLeft;
    uint8_t LabelPos = 0;
    QPoint Offset;          // unrotated
    QPoint RotatedOffset;
};

struct TCNGridRec
{
    // Settings.
    QColor PenColour{0, 128, 0};
    int FontSize = 12;
    QColor FontColour{0, 128, 0};
    int TickLength = 10;
    bool TicksOn = true;
    // View.
    double Rotation = 0, SinR = 0, CosR = 1, SinNegR = 0, CosNegR = 1;
    double MapScale = 0;
    double LineDivisor = 10.0;
    double Spacing = 0;
    double MetresPerPixel = 0;
    double PixelsPerMetre = 0;
    TCNGridCorners Corners;
    // Centre.
    double CentreE = 0, CentreN = 0, CentreX = 0, CentreY = 0;
    // Extent.
    double MinE = 0, MinN = 0, MaxE = 0, MaxN = 0;
    int RowCount = 0, ColCount = 0;
    TCNGridCrossArray Crosses;   // RowCount rows of ColCount
    std::array<TCNGridBoundary, 4> Boundaries;   // by edge code
    std::vector<TCNGridLinePoint> LinePoints;
    // Label directions: escapements in tenths of a degree, counter-clockwise.
    uint8_t Quadrant = 1;
    int EscapementE = 0, EscapementN = 0;
    bool Done[4][2] = {};
    QPoint Offsets[4][2];
    double SinE = 0, CosE = 1, SinN = 0, CosN = 1;
    std::array<QPoint, 2> Ticks;   // by kind
};

// The settings the world gives at creation (the font colour stays green).
void SetGridSettings(TCNGridRec& Grid, bool TicksOn, int FontSize, const QColor& PenColour, int TickLength);
// The grid of a view with the given corners. A view too large for its spacing (or numbers that
// are not finite) builds an empty grid rather than an unbounded one.
void BuildChartGrid(TCNGridRec& Grid, const TCNGridCorners& Corners, double Rotation, double MapScale,
                    double LineDivisor, double MetresPerPixel);
void ClearChartGrid(TCNGridRec& Grid);
// The label offset of line point Index for labels TextWidth pixels wide, worked out once per
// (edge of the label end, kind) until the next build.
void LabelOffset(TCNGridRec& Grid, int TextWidth, int Index);
// The view's four corners from the geometry: screen corners and their grid positions.
TCNGridCorners ViewCorners(const TChartViewGeometry& View);

// The north-up grid.
struct TNorthUpGridRec
{
    double CentreE = 0, CentreN = 0;
    double ViewWidth = 0, ViewHeight = 0;   // metres
    double OriginE = 0, OriginN = 0;
    double MapScale = 0;
    double Spacing = 0;
    double LineDivisor = 10.0;
    double FirstE = 0, FirstN = 0;
    QColor LabelColour{Qt::black};
    int LabelFontSize = 12;
};

// One straight north-up line with its label.
struct TNorthUpLine
{
    QPoint From, To;
    QString Label;
    QPoint LabelAt;
    int Escapement = 0;
};

// The world's grid update after a scale or rotation change (only with a chart component and a
// map scale): the north-up record from the view, then the chart grid. False when nothing was
// done.
bool UpdateGrid(TNorthUpGridRec& NorthUp, TCNGridRec& Grid, const TChartViewGeometry& View);
// The chart grid of the view as it stands (after the view centre moved).
void BuildGrid(TCNGridRec& Grid, const TChartViewGeometry& View);
// The north-up lines, eastings first; empty without a loaded chart or a map scale.
std::vector<TNorthUpLine> NorthUpGridLines(const TNorthUpGridRec& NorthUp, const TChartViewGeometry& View);
