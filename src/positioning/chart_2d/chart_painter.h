#pragma once

// The 2-D chart drawn with QPainter onto any paint device (the control's back image, a QImage in
// a test): the chart bitmap stretched over the view, the grid with its labels, the two trails
// fading from the background, the extra points, the new features and the reference feature sets.
// Face is the control's colour (the palette's button colour).

#include "positioning/records/nav_point.h"

#include <QColor>

class QPainter;
class TChartView;

// What the back image holds: the face, and the chart's part in view when it is loaded and shown.
void PaintChartBack(QPainter& Painter, const TChartView& View, const QColor& Face);
// What is drawn over the back image while a chart is loaded: grid, trails, points.
void PaintChartOverlay(QPainter& Painter, const TChartView& View, const QColor& Face);
// The whole picture: the back, then the overlay.
void PaintChartView(QPainter& Painter, const TChartView& View, const QColor& Face);

// A colour of a point set or pen; a system colour is the face for the button face, else black.
QColor ChartColour(TColor Colour, const QColor& Face);
