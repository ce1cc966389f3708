#pragma once

// The PPI mark around the ship as point lists: range rings at the ship's screen position, a
// heading cross with an arrowhead, and the ship's outline to scale turned to its heading. The
// host gives the ship's world position, heading, ring range and outline; the world updates the
// screen values after every view change.

#include "scene/chart_3d_view/chart_view_geometry.h"
#include "scene/rm/rm_maths.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <utility>
#include <vector>

// The ship's outline as the host hands it over; the drawing reads On, Centre x and y, Length,
// Width, Bow and Colour.
struct TPPIShipOutline
{
    bool On = false;
    int32_t Reserved = 0;
    TD3DVector Centre;       // metres from the ring centre: across, along the ship, up
    TD3DVector Antenna;
    TD3DVector Transducer;
    float Length = 0;        // metres overall
    float Width = 0;         // beam
    float Bow = 0;           // length of the bow taper
    QColor Colour{Qt::blue};
};

struct TPPIRec
{
    double Range = 0;        // metres: the outer ring's radius
    double MapScale = 0;     // the chart's scale at the last update
    TD3DVector Position;     // world position of the ring centre
    double Heading = 0;      // degrees clockwise from up
    int ScreenX = 0, ScreenY = 0;
    int RadiusPixels = 0;
    int RingCount = 0;
    bool RingsOn = false;
    bool CrossOn = false;
    TPPIShipOutline ShipOutline;
};

// A finite position or heading changes the record; anything else is ignored (false).
bool SetPPIPosition(TPPIRec& PPI, const TD3DVector& Pos);
bool SetPPIHeading(TPPIRec& PPI, double Heading);
// The range, and with a chart component its radius in pixels; a range that is not finite or is
// negative changes nothing (false).
bool SetPPIRange(TPPIRec& PPI, double Range, const TChartViewGeometry& View);
// Screen values after a view change, only with a chart component and a map scale (false
// otherwise, the record unchanged).
bool UpdatePPI(TPPIRec& PPI, const TChartViewGeometry& View);

// The drawing as lists: rings (bounding squares, corners inclusive), the two
// cross lines, the arrowhead's open polyline, and the closed outline.
struct TPPIFigure
{
    std::vector<QRect> Rings;
    std::vector<std::pair<QPoint, QPoint>> CrossLines;
    std::vector<QPoint> Arrowhead;
    std::vector<QPoint> Outline;   // P0 ... P4, P0; empty when not shown
};
TPPIFigure PPIFigure(const TPPIRec& PPI);
