#pragma once

// The chart world's 2-D overlays drawn with a QPainter over the rendered frame: the PPI, the
// north-up grid lines and the chart grid's ticks and labels, from the point lists of
// ppi_overlay.h and chart_grid.h. The world decides nothing here but hands over its switches.

#include "scene/chart_3d_view/chart_grid.h"
#include "scene/chart_3d_view/chart_view_geometry.h"
#include "scene/chart_3d_view/ppi_overlay.h"

#include <QFont>
#include <QString>

class QPainter;

// Which overlays a frame gets. The chart grid works at any rotation, so it follows "Grid On" in
// the ship's-head-up view as well; the north-up lines only in the north-up view.
struct TChartOverlaySteps
{
    bool PPI = false;
    bool NorthUpGrid = false;
    bool GridTicks = false;

    bool Any() const { return PPI || NorthUpGrid || GridTicks; }
};
TChartOverlaySteps ChartOverlaySteps(bool GridOn, bool PPIOn, bool NorthUp);

// The overlays' face at a height in pixels.
QFont ChartOverlayFont(int PixelHeight);
// Text whose top-left corner is at (X, Y), turned counter-clockwise by Escapement tenths of a
// degree about that corner, in the painter's pen colour.
void DrawRotatedText(QPainter& P, int X, int Y, const QString& Text, int Height, int Escapement);

// Each draws only with a loaded chart and a map scale; the chart grid also needs a line point.
void DrawPPI(QPainter& P, const TPPIRec& PPI, const TChartViewGeometry& View);
void DrawNorthUpGrid(QPainter& P, const TNorthUpGridRec& NorthUp, const TChartViewGeometry& View);
void DrawGridTicks(QPainter& P, TCNGridRec& Grid, const TChartViewGeometry& View);

// One frame's overlays in order (PPI, north-up lines, chart grid) as the switches and the view's
// north-up flag select them; true when any step ran.
bool DrawChartOverlays(QPainter& P, const TChartViewGeometry& View, const TNorthUpGridRec& NorthUp, TCNGridRec& Grid,
                       const TPPIRec& PPI, bool GridOn, bool PPIOn);
