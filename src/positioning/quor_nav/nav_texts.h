#pragma once

// The positioning window's position texts (ship position grid, world positions of the tracked
// object, the chart cursor), the tracked-position headings, the heading correction of the job,
// the ship outline on the PPI and the north reference caption.

#include "positioning/records/nav_records.h"
#include "sensors/mercator.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace QuorNavTexts {

// C's "%W.Pf": the value with P decimals, blanks in front up to W characters.
QString PadFloat(double Value, int Width, int Decimals);
// "Airy" .. "WGS-84"; an index outside the table: "WGS-84".
QString EllipsoidName(int Index);

// A three-row grid: its column-1 heading, values and units.
struct TPosRows
{
    QString Heading;
    std::array<QString, 3> Values;
    std::array<QString, 3> Units;
};

// The ship position grid. GridMode (the job's LLtoEN): "%8.2f" of easting, northing and height
// with "E", "N"; the heading names the projection (2: "UTM zone 30U", 3: "OSGB_Airy",
// 4: "OSGB_WGS84", else empty). Otherwise latitude and longitude, with Dms as degrees, minutes
// and seconds, else degrees and decimal minutes; units the hemisphere letters; the heading the
// ellipsoid's name.
TPosRows ShipPositionRows(const TNAVCoord& Ship, bool GridMode, int ProjMode, bool Dms, int Ellipsoid);
// The tracked-position grid with world positions: the same layouts, "%3.3f" in grid mode.
TPosRows WorldPosRows(const TNAVCoord& Pos, bool GridMode, int ProjMode, bool Dms, int Ellipsoid);
// The chart cursor's latitude then longitude, each with its hemisphere letter.
QString FormatLatLon(const TLatLonRec& Pos, bool Dms);
// "%.3fE %1.3fN"
QString FormatGridCursor(double E, double N);

// The tracked-position grid's heading and units, and whether world positions are shown.
struct TTrackedPosIn
{
    bool AcoAttSensor = false;
    int Compass = 0;              // the job's compass type
    bool BoxEnabled = false;      // the type box is enabled
    bool WorldSelected = false;   // the box shows "World Position"
    bool HeadingValid = false;    // the global ship heading
    bool GPSValid = false;
    QString ShipPosHeading;       // the ship position grid's column-1 heading
};
struct TTrackedPosOut
{
    bool WorldPosition = false;
    QString Heading;
    QString UnitX, UnitY;
};
TTrackedPosOut TrackedPosType(const TTrackedPosIn& In);

// The job's heading correction by NorthSelect (1 grid, 2 less the variation, 3 plus it, 4 both),
// less CompassYaw without an attitude sensor, into 0 .. 360 by one step.
struct THeadingCorrection
{
    int NorthSelect = 0;
    double TrueToGridAngle = 0;
    double MagneticVariation = 0;
    bool AcoAttSensor = false;
    double CompassYaw = 0;
};
double CorrectHeading(double H, const THeadingCorrection& C);

// The PPI's ship outline, tenths of a metre.
struct TShipOutline
{
    int Length = 0, Width = 0, Bow = 0;
    int CentreX = 0, CentreY = 0;
};
// The bow's length in metres from the beam and the bow angle (kept within 20..170 degrees),
// before any limit by the vessel's length.
double BowOfBeam(double Beam, double BowAngle);
// Round(min(Length, Beam / 2 x tan(90 - a/2)) x 10), a of 160 or more taken as 170, below 20 as 20.
int BowLength(double Length, double Beam, double BowAngle);
TShipOutline ShipOutline(double Length, double Beam, double BowAngle, double XdcrX, double XdcrY);

// pan_SBL2's caption by NorthSelect; none for values outside 0..5.
std::optional<QString> NorthReference(int NorthSelect);

} // namespace QuorNavTexts
