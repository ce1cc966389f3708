#pragma once

// What the job setup popup decides without widgets: which pages a job shows, the new-job rules,
// the compass correction edits, the datum conversion, the vessel scroll bars and the vessel
// drawing as shapes.

#include "positioning/records/nav_job.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace JobSetup {

// The pages in their order in the popup.
enum TPage { pgJob, pgFixedPlatform, pgMobilePlatform, pgVehicle, pgAcoUSBL, pgChartSetup, PageCount };
std::array<bool, PageCount> PageVisibility(const TNavJobRec& Job);

// The information lines of a chart of the chart INI (PathCaption: the chart folder shown) and
// of a chart registered for the job.
QStringList ChartInfoLines(const TChart& Chart, const QString& PathCaption);
QStringList RegChartInfoLines(const TRegChartRec& Chart);

// A new job's name: not empty and not the placeholder "New".
bool NewJobNameAccepted(const QString& Name);
// A name the settings can keep as one key (no "\", no control characters, at most 255).
bool JobNameIsKeyName(const QString& Name);
// "NavV4\NavJobs\" + Name.
QString JobKeyOf(const QString& Name);

// ClearNavJob, then the vessel of a new job: 7.0 x 3.0 m, draught 0.5 m, bow 90 degrees.
void ClearJob(TNavJobRec& Job);

// Which of the variation and grid angle edits a north reference enables (none outside 0..5).
struct TCorrectionEdits
{
    bool Variation = false;
    bool GridAngle = false;
};
TCorrectionEdits CorrectionEdits(int NorthSelect);

// The label beside an angle: east for 0 and above.
QString AngleLabel(double Value);

// FromLatLon: the grid position (easting, northing, band, zone) from latitude and longitude, the
// grid height kept; otherwise latitude and longitude from the grid position, the height kept.
void ConvertDatum(TNAVCoord& Datum, bool FromLatLon, uint8_t Ellipsoid);
// A typed zone number: the band letter stays, or comes from the latitude when the grid has
// none, so the conversion back does not fall into the southern hemisphere.
void SetTypedZone(TNAVCoord& Datum, int Zone);

// The four vessel scroll bars (length, beam and draught in decimetres, bow in degrees).
struct TBarRange
{
    int Min;
    int Max;
};
constexpr std::array<TBarRange, 4> VesselBarRanges{{{10, 3000}, {10, 1000}, {1, 50}, {10, 170}}};
std::array<int, 4> VesselBarPositions(const TShipParamRec& Ship);
// Bar Tag (0..3) moved to Position (limited to its range); other tags do nothing.
void SetVesselBar(TShipParamRec& Ship, int Tag, int Position);
// The "Dimension" column of the vessel grid: length, beam, draught, bow angle.
std::array<QString, 4> VesselTexts(const TShipParamRec& Ship);

// What a vessel drawing shows: the ship, and with GPS the antenna and transducer (metres from
// the reference point, X starboard, Y forward).
struct TVesselDrawing
{
    bool Show = false;
    TShipParamRec Ship;
    bool HaveGPS = false;
    double AntennaX = 0, AntennaY = 0;
    double XdcrX = 0, XdcrY = 0;
};

struct TVesselShapes
{
    bool Drawn = false;                // false: a vessel under 0.1 m is not drawn
    std::array<QPoint, 5> Hull{};      // bow tip, then clockwise
    QPoint Centre;
    int CentreRadius = 10;
    bool Marks = false;                // the GPS and transducer marks
    QPoint Gps, Aco;
    int MarkRadius = 5;
    QPoint GpsText, AcoText;           // where their labels stand
};
// The vessel in a paint box of Width x Height pixels, bow up.
TVesselShapes VesselShapes(int Width, int Height, const TVesselDrawing& Drawing);

} // namespace JobSetup
