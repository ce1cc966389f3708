/*
 * Holds the setup popup's widget-free decisions as stateless free functions over the records
 * passed in: which tabs a job shows, chart information lines, new-job name rules, which correction
 * edits a north reference enables, datum conversion, vessel scroll bars and the vessel drawing as
 * plain shapes. Nothing is kept between calls, so callers may use them in any order and the widget
 * code only copies their results onto controls. VesselBarPositions and SetVesselBar convert
 * between metres and bar units in both directions, and VesselShapes draws from the same vessel
 * record those two maintain.
 */
#include "positioning/job_setup/job_setup_rules.h"

#include "positioning/files/chart_registry.h"
#include "positioning/jobs/nav_job_store.h"
#include "sensors/merc_defs.h"
#include "sensors/mercator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace JobSetup {

std::array<bool, PageCount> PageVisibility(const TNavJobRec& Job)
{
    // Exactly one of the fixed and mobile pages is shown, chosen by whether PlatformType is 0. The
    // job and chart pages always show. The vehicle page shows for any nonzero VehicleType, and the
    // USBL page only for AcoType 1, so an AcoType of 2 hides it as well.
    std::array<bool, PageCount> v{};
    v[pgJob] = true;
    v[pgFixedPlatform] = Job.Platform.PlatformType == 0;
    v[pgMobilePlatform] = Job.Platform.PlatformType != 0;
    v[pgVehicle] = Job.Vehicle.VehicleType != 0;
    v[pgAcoUSBL] = Job.AcoNav.AcoType == 1;
    v[pgChartSetup] = true;
    return v;
}

namespace {

// The shared tail of both chart info lists. Magnitudes are printed with five decimals and a
// hemisphere letter taken from the sign: Lat -33.5 gives "33.50000 S", and 0 counts as N or E. A
// zero band prints as a blank.
QStringList geogLines(const TLatLonRec& Geog, uint8_t Ellipsoid, const TGridPosRec& Origin)
{
    return {QString::asprintf("Geog Origin : %1.5f %s  %1.5f %s", std::fabs(Geog.Lat), Geog.Lat >= 0 ? "N" : "S",
                              std::fabs(Geog.Lon), Geog.Lon >= 0 ? "E" : "W"),
            QString::asprintf("Ellipsoid   : %s", MercDefs::EllipsoidNames[size_t(NavEllipsoid(Ellipsoid))]),
            QString::asprintf("Zone        : Meridian %d Parallel %c ", Origin.Zone, Origin.Band ? Origin.Band : ' ')};
}

} // namespace

QStringList ChartInfoLines(const TChart& Chart, const QString& PathCaption)
{
    QStringList l{QStringLiteral("ChartName   : ") + Chart.Name, QStringLiteral("File Path   : ") + PathCaption,
                  QStringLiteral("FileName    : ") + Chart.FileName,
                  QString::asprintf("Grid Origin : %1.1f E,  %1.1f N", Chart.Origin.Easting, Chart.Origin.Northing),
                  QString::asprintf("Size Metres : X= %1.1f, Y=%1.1f", Chart.SizeX, Chart.SizeY)};
    return l + geogLines(Chart.Geog, Chart.Ellipsoid, Chart.Origin);
}

QStringList RegChartInfoLines(const TRegChartRec& Chart)
{
    // Backslashes become slashes so that one lastIndexOf splits either style. "maps\a.bmp" gives
    // the path "maps/", trailing slash kept, and the file "a.bmp". With no slash, cut is -1, so
    // the path is empty and mid(0) returns the whole name.
    const QString bmp = QString(Chart.BmpPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int cut = bmp.lastIndexOf(QLatin1Char('/'));
    QStringList l{QStringLiteral("Chart Name   : ") + Chart.Name,
                  QStringLiteral("Chart Path   : ") + (cut >= 0 ? bmp.left(cut + 1) : QString()),
                  QStringLiteral("Chart File   : ") + bmp.mid(cut + 1),
                  QString::asprintf("Chart Origin : %1.1f E,  %1.1f N", Chart.Origin.Easting, Chart.Origin.Northing),
                  QString::asprintf("Chart Metres : X= %1.1f, Y=%1.1f", Chart.SizeX, Chart.SizeY)};
    return l + geogLines(Chart.Geog, Chart.Ellipsoid, Chart.Origin);
}

bool NewJobNameAccepted(const QString& Name)
{
    // The comparison is case-sensitive and untrimmed, so "new" and "New " are both accepted.
    return !Name.isEmpty() && Name != QLatin1String("New");
}

bool JobNameIsKeyName(const QString& Name)
{
    // The same rule as a chart's sub-key.
    return IsChartKeyName(Name);
}

QString JobKeyOf(const QString& Name)
{
    return QStringLiteral("NavV4\\NavJobs\\") + Name;
}

void ClearJob(TNavJobRec& Job)
{
    // ClearNavJob runs first so that the vessel defaults set below are not reset by it. The chart
    // INI name is emptied after them.
    ClearNavJob(Job);
    Job.Platform.Ship.VesselLength = 7.0;
    Job.Platform.Ship.VesselBeam = 3.0;
    Job.Platform.Ship.VesselDraught = 0.5;
    Job.Platform.Ship.VesselBowAngle = 90.0;
    Job.Charts.ChartIni.clear();
}

TCorrectionEdits CorrectionEdits(int NorthSelect)
{
    // The result is {Variation, GridAngle}: 1 enables only the grid angle, 2 and 3 only the
    // variation, and 4 both. 0, 5 and any other value enable neither.
    switch (NorthSelect) {
    case 1: return {false, true};
    case 2:
    case 3: return {true, false};
    case 4: return {true, true};
    default: return {false, false};
    }
}

QString AngleLabel(double Value)
{
    return Value >= 0 ? QStringLiteral("°East (+ve)") : QStringLiteral("°West (-ve)");
}

void ConvertDatum(TNAVCoord& Datum, bool FromLatLon, uint8_t Ellipsoid)
{
    TGridPosRec& grid = Datum.Grid.Grid;
    // The height of the side being overwritten is saved and written back after the conversion.
    // Whatever the converter puts in that height field, the height the operator typed there stays.
    if (FromLatLon) {
        const double height = grid.Height;
        LatLonToUtm(grid, Datum.Geog, Ellipsoid);
        grid.Height = height;
    } else {
        const double height = Datum.Geog.Height;
        UtmToLatLon(Datum.Geog, grid, Ellipsoid);
        Datum.Geog.Height = height;
    }
}

void SetTypedZone(TNAVCoord& Datum, int Zone)
{
    TGridPosRec& grid = Datum.Grid.Grid;
    // The zone is always taken as typed. Only a band that is 0 or not in BandLetters is replaced,
    // by UtmZoneOf working from the current latitude and longitude. The zone UtmZoneOf computes
    // goes to a local and is dropped, so it cannot replace the typed one.
    grid.Zone = Zone;
    // The Band != 0 test is needed because strchr also finds the string's terminating null when
    // searching for a 0 character.
    const bool hasBand = grid.Band != 0 && std::strchr(Mercator::BandLetters, grid.Band) != nullptr;
    if (!hasBand) {
        int zone = 0;
        UtmZoneOf(grid.Band, zone, Datum.Geog);
    }
}

std::array<int, 4> VesselBarPositions(const TShipParamRec& Ship)
{
    // Length, beam and draught become rounded decimetres, and the bow angle stays in degrees: 7.0
    // m gives 70 and 0.5 m gives 5. No limit is applied here, so values outside VesselBarRanges
    // come back unchanged.
    return {int(std::lround(Ship.VesselLength * 10)), int(std::lround(Ship.VesselBeam * 10)),
            int(std::lround(Ship.VesselDraught * 10)), int(std::lround(Ship.VesselBowAngle))};
}

void SetVesselBar(TShipParamRec& Ship, int Tag, int Position)
{
    // Tags outside 0..3 are ignored. Otherwise Position is clamped to that bar's range, so a
    // length position of 5 becomes 10 and is stored as 1.0 m.
    if (Tag < 0 || Tag > 3)
        return;
    const TBarRange r = VesselBarRanges[size_t(Tag)];
    const int p = std::clamp(Position, r.Min, r.Max);
    switch (Tag) {
    case 0: Ship.VesselLength = p / 10.0; break;
    case 1: Ship.VesselBeam = p / 10.0; break;
    case 2: Ship.VesselDraught = p / 10.0; break;
    default: Ship.VesselBowAngle = p; break;
    }
}

std::array<QString, 4> VesselTexts(const TShipParamRec& Ship)
{
    return {QString::asprintf("%1.1fm", Ship.VesselLength), QString::asprintf("%1.1fm", Ship.VesselBeam),
            QString::asprintf("%1.1fm", Ship.VesselDraught),
            QString::asprintf("%1.0f", Ship.VesselBowAngle) + QStringLiteral("°")};
}

TVesselShapes VesselShapes(int Width, int Height, const TVesselDrawing& Drawing)
{
    TVesselShapes s;
    const TShipParamRec& v = Drawing.Ship;
    // A length or beam under 0.1 m, a NaN or an empty box fails this test, and the shapes come
    // back with Drawn false.
    if (!(v.VesselLength >= 0.1 && v.VesselBeam >= 0.1) || Width <= 0 || Height <= 0)
        return s;
    // The hull fills 80% of the height, starting 10% down, and is scaled from the length. Example:
    // a 200x300 box with a 7.0 x 3.0 m vessel and a 90° bow gives h 240, top 30 and half-width w
    // 51. With tan 45° = 1, the bow depth b is also 51. The hull points are then (100,30),
    // (151,81), (151,270), (49,270) and (49,81).
    const int h = Height * 8 / 10;
    const double scale = h / v.VesselLength;
    const int cx = Width / 2, cy = Height / 2, top = Height / 10;
    // The bow angle is kept within 10..170 degrees so the tangent stays finite. b is capped at h
    // so a sharp bow never runs past the stern.
    const double a = std::clamp(v.VesselBowAngle, 10.0, 170.0);
    const int w = int(std::lround(h * v.VesselBeam / v.VesselLength / 2));
    const double half = (90.0 - a / 2) * std::numbers::pi / 180.0;
    const int b = int(std::min<long>(std::lround(std::tan(half) * w), h));
    s.Drawn = true;
    s.Hull = {QPoint(cx, top), QPoint(cx + w, top + b), QPoint(cx + w, top + h), QPoint(cx - w, top + h),
              QPoint(cx - w, top + b)};
    s.Centre = QPoint(cx, cy);
    if (Drawing.HaveGPS) {
        s.Marks = true;
        // Offsets scale by h / length about the box centre, with Y negated because screen y grows
        // downward. In the example above, an antenna at (1, 2) m lands at (134, 81).
        s.Gps = QPoint(cx + int(std::lround(scale * Drawing.AntennaX)), cy - int(std::lround(scale * Drawing.AntennaY)));
        s.Aco = QPoint(cx + int(std::lround(scale * Drawing.XdcrX)), cy - int(std::lround(scale * Drawing.XdcrY)));
        // The labels stand 17 pixels above the centres of their marks.
        s.GpsText = s.Gps - QPoint(0, 17);
        s.AcoText = s.Aco - QPoint(0, 17);
    }
    return s;
}

} // namespace JobSetup
