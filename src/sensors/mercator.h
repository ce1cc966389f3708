#pragma once

// Positions as latitude and longitude or as grid coordinates: our own transverse Mercator
// series for UTM and the other grids of the ellipsoid table, and the text forms of positions,
// courses and speeds. The national grid lives in national_grid.h.

#include <QString>

#include <cstdint>

struct TLatLonRec
{
    double Lat = 0;      // degrees, south negative
    double Lon = 0;      // degrees, west negative
    double Height = 0;   // metres
};

struct TGridPosRec
{
    double Easting = 0;
    double Northing = 0;
    double Height = 0;
    char Band = 'N';
    int32_t Zone = 0;
};

struct TDmsPosRec
{
    double LatDeg = 0, LatMin = 0;
    uint8_t LatSouth = 0;
    double LonDeg = 0, LonMin = 0;
    uint8_t LonWest = 0;
    double Height = 0;
};

namespace Mercator {
// Latitude bands of 8°, band 1 = "C".
constexpr char BandLetters[] = "CDEFGHJKLMNPQRSTUVWX";
constexpr int BandCount = 20;
} // namespace Mercator

// Band and zone of a position. North of 84° is band "X"; south of 80° S, where UTM has no band,
// "C". Longitude 180 is zone 60.
void UtmZoneOf(char& Band, int& Zone, const TLatLonRec& Pos);

// Snyder's series (USGS Professional Paper 1395) with the constants of table entry Ellipsoid
// (an index outside the table means the default); the height passes through.
void LatLonToUtm(TGridPosRec& Grid, const TLatLonRec& Pos, uint8_t Ellipsoid);
void UtmToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid, uint8_t Ellipsoid);

void LatLonToDms(TDmsPosRec& Dms, const TLatLonRec& Pos);

// Whole degrees Deg and decimal minutes Min (as LatLonToDms splits them) rounded to what a text
// shows, before it is split into its fields, so that 59.9999996 minutes reads as the next whole
// degree and never as 60 minutes. RoundDegMin: Min to Decimals places. RoundDegMinSec: Min to
// whole minutes and Sec to Decimals places of a second, each carry passed on. Decimals 0..9.
void RoundDegMin(double& Deg, double& Min, int Decimals);
void RoundDegMinSec(double& Deg, double& Min, double& Sec, int Decimals);

QString FormatLat(const TDmsPosRec& Dms);        // 50°30.500"N
QString FormatLon(const TDmsPosRec& Dms);        // 000°12.000"W
QString FormatEasting(double E);                 // 166021.4E
QString FormatNorthing(double N);
QString FormatUtmZone(const TGridPosRec& Grid);  // 30U
QString FormatCourse(double Deg);                // 005°
QString FormatHeading(double Deg);
QString FormatKnots(double Speed);               // 3.5knt
