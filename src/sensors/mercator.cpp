/*
 * Converts between latitude and longitude and transverse Mercator grid coordinates, and formats
 * the results as text. Both conversions build a TEllipsoid from the table index. They take the
 * central meridian and false northing either from the UTM zone or from the entry's own constants,
 * then apply the forward or inverse series. UtmZoneOf supplies the zone and band for the forward
 * series. For display, LatLonToDms splits the degrees, and the Format functions round through
 * RoundDegMin so a carry reaches the degrees before any digit is printed. All number text uses the
 * C locale, so the decimal sign is always a point.
 */
#include "sensors/mercator.h"

#include "sensors/merc_defs.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;
const QChar Degree(0x00B0);

// The working constants of one table entry.
struct TEllipsoid
{
    // rec refers into the static table, so it stays valid as long as the program runs. e2 is 1 -
    // b²/a², and ep2 is e2/(1 - e2).
    const TEllipsoidConstRec& rec;
    double a, e2, ep2;

    explicit TEllipsoid(uint8_t Index)
        : rec(MercDefs::Ellipsoid(Index)), a(rec.SemiMajorAxis),
          e2(1.0 - rec.SemiMinorAxis * rec.SemiMinorAxis / (rec.SemiMajorAxis * rec.SemiMajorAxis)),
          ep2(e2 / (1.0 - e2))
    {
    }
    bool zoned() const { return rec.UseZones != 0; }

    // Distance along the meridian from the equator to latitude phi (radians).
    double meridian(double phi) const
    {
        const double e4 = e2 * e2, e6 = e4 * e2;
        return a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi
                    - (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi)
                    + (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));
    }
    // For the zoned entries the origin latitude is 0, so this is 0 and northing counts from the
    // equator.
    double m0() const { return meridian(rec.OriginLatitude * DegToRad); }
};

// Floor of x / step, for the band and zone numbers; what is not a number counts as 0.
int cell(double x, double step)
{
    if (!std::isfinite(x))
        return 0;
    // Clamping before the int cast keeps a huge coordinate from overflowing; callers then clamp
    // again to the real band and zone range.
    return int(std::clamp(std::floor(x / step), -1000.0, 1000.0));
}

QString fixed(double v, int decimals) { return QLocale::c().toString(v, 'f', decimals); }

QString padded(double v, int width, int decimals)
{
    // The width also counts the point and the decimals: padded(5, 3, 0) is "005" and padded(7.25,
    // 2, 3) is "07.250".
    return QString("%1").arg(fixed(v, decimals), width + (decimals ? decimals + 1 : 0), u'0');
}

} // namespace

void UtmZoneOf(char& Band, int& Zone, const TLatLonRec& Pos)
{
    // Example: latitude 50.5 is cell 6, band 17, letter U. Longitude -0.2 is cell -1, zone 30.
    const int band = std::clamp(cell(Pos.Lat, 8) + 11, 1, Mercator::BandCount);
    Band = Mercator::BandLetters[band - 1];
    Zone = std::clamp(cell(Pos.Lon, 6) + 31, 1, 60);
}

void LatLonToUtm(TGridPosRec& Grid, const TLatLonRec& Pos, uint8_t Ellipsoid)
{
    const TEllipsoid el(Ellipsoid);
    UtmZoneOf(Grid.Band, Grid.Zone, Pos);
    // Zone 30 gives a central meridian of -3°. The hemisphere comes from the sign of the latitude,
    // not from the band.
    const double lon0 = el.zoned() ? 6.0 * Grid.Zone - 183 : el.rec.CentralMeridian;
    const double falseN = Pos.Lat < 0 ? el.rec.SouthFalseNorthing : el.rec.FalseNorthing;
    const double k0 = el.rec.ScaleFactor;

    const double phi = Pos.Lat * DegToRad;
    const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
    // N is the prime-vertical radius of curvature, T and C are the series' tangent and
    // eccentricity terms, and A is the longitude offset in radians scaled by cos(phi).
    const double N = el.a / std::sqrt(1 - el.e2 * s * s);
    const double T = t * t;
    const double C = el.ep2 * c * c;
    const double A = c * (Pos.Lon - lon0) * DegToRad;
    const double A2 = A * A;

    Grid.Easting = k0 * N * A
                       * (1 + (1 - T + C) * A2 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * el.ep2) * A2 * A2 / 120)
                   + el.rec.FalseEasting;
    Grid.Northing = k0
                        * (el.meridian(phi) - el.m0()
                           + N * t * A2
                                 * (0.5 + (5 - T + 9 * C + 4 * C * C) * A2 / 24
                                    + (61 - 58 * T + T * T + 600 * C - 330 * el.ep2) * A2 * A2 / 720))
                    + falseN;
    Grid.Height = Pos.Height;
}

void UtmToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid, uint8_t Ellipsoid)
{
    const TEllipsoid el(Ellipsoid);
    double lon0 = el.rec.CentralMeridian;
    double falseN = el.rec.FalseNorthing;
    if (el.zoned()) {
        // A zone above 60 is treated as zone 31, band T: central meridian 3° and the northern
        // false northing.
        const bool unknownZone = Grid.Zone > 60;
        const int zone = unknownZone ? 31 : Grid.Zone;
        const char band = unknownZone ? 'T' : Grid.Band;
        lon0 = 6.0 * zone - 183;
        // Bands C to M lie south of the equator and use the southern false northing.
        if (band < 'N')
            falseN = el.rec.SouthFalseNorthing;
    }
    const double k0 = el.rec.ScaleFactor;
    const double x = Grid.Easting - el.rec.FalseEasting;
    const double y = Grid.Northing - falseN;
    // M is the point's meridian distance. mu and phi1 give the footpoint latitude, whose meridian
    // distance is M, and the terms in D then correct it for the easting offset.
    const double M = el.m0() + y / k0;

    const double e2 = el.e2, e4 = e2 * e2, e6 = e4 * e2;
    const double mu = M / (el.a * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
    const double r = std::sqrt(1 - e2);
    const double e1 = (1 - r) / (1 + r);
    const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
    const double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu)
                        + (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu) + (151 * e1_3 / 96) * std::sin(6 * mu)
                        + (1097 * e1_4 / 512) * std::sin(8 * mu);

    const double s1 = std::sin(phi1), c1 = std::cos(phi1), t1 = std::tan(phi1);
    const double C1 = el.ep2 * c1 * c1;
    const double T1 = t1 * t1;
    const double w = 1 - e2 * s1 * s1;
    const double N1 = el.a / std::sqrt(w);
    const double R1 = el.a * (1 - e2) / (w * std::sqrt(w));
    const double D = x / (N1 * k0);
    const double D2 = D * D;

    const double phi = phi1
                       - (N1 * t1 / R1) * D2
                             * (0.5 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * el.ep2) * D2 / 24
                                + (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * el.ep2 - 3 * C1 * C1) * D2 * D2 / 720);
    const double lam = D
                       * (1 - (1 + 2 * T1 + C1) * D2 / 6
                          + (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * el.ep2 + 24 * T1 * T1) * D2 * D2 / 120)
                       / c1;
    Pos.Lat = phi / DegToRad;
    Pos.Lon = lon0 + lam / DegToRad;
    Pos.Height = Grid.Height;
}

void LatLonToDms(TDmsPosRec& Dms, const TLatLonRec& Pos)
{
    double whole = 0;
    // modf keeps the sign on both parts and fabs drops it, leaving the sign in the flag. Example:
    // -0.5 gives 0 degrees, 30 minutes, south.
    const double latFrac = std::modf(Pos.Lat, &whole);
    Dms.LatDeg = std::fabs(whole);
    Dms.LatMin = std::fabs(latFrac) * 60;
    Dms.LatSouth = Pos.Lat < 0;
    const double lonFrac = std::modf(Pos.Lon, &whole);
    Dms.LonDeg = std::fabs(whole);
    Dms.LonMin = std::fabs(lonFrac) * 60;
    Dms.LonWest = Pos.Lon < 0;
    Dms.Height = Pos.Height;
}

void RoundDegMin(double& Deg, double& Min, int Decimals)
{
    // Example with 3 decimals: 59.9996 minutes is 59999.6 thousandths, which rounds to 60000. The
    // minutes become 0 and Deg goes up by one.
    const double scale = std::pow(10.0, std::clamp(Decimals, 0, 9));
    double units = std::round(Min * scale);
    if (units >= 60 * scale) {
        units -= 60 * scale;
        Deg += 1;
    }
    Min = units / scale;
}

void RoundDegMinSec(double& Deg, double& Min, double& Sec, int Decimals)
{
    const double scale = std::pow(10.0, std::clamp(Decimals, 0, 9));
    double whole = std::floor(Min);
    // Seconds come from the fraction of a minute. Example: 12.5 minutes at 0 decimals gives 12
    // minutes and 30 seconds. A rounding up to 60 seconds carries into the minutes, and 60 minutes
    // carry into the degrees.
    double units = std::round((Min - whole) * 60 * scale);
    if (units >= 60 * scale) {
        units -= 60 * scale;
        whole += 1;
    }
    if (whole >= 60) {
        whole -= 60;
        Deg += 1;
    }
    Min = whole;
    Sec = units / scale;
}

QString FormatLat(const TDmsPosRec& Dms)
{
    double deg = Dms.LatDeg, min = Dms.LatMin;
    // Rounding works on copies, so Dms stays as LatLonToDms left it.
    RoundDegMin(deg, min, 3);
    return padded(deg, 2, 0) + Degree + padded(min, 2, 3) + u'"' + (Dms.LatSouth ? u'S' : u'N');
}

QString FormatLon(const TDmsPosRec& Dms)
{
    double deg = Dms.LonDeg, min = Dms.LonMin;
    RoundDegMin(deg, min, 3);
    // Longitude takes three degree digits, so 0° prints as 000.
    return padded(deg, 3, 0) + Degree + padded(min, 2, 3) + u'"' + (Dms.LonWest ? u'W' : u'E');
}

QString FormatEasting(double E)
{
    return fixed(E, 1) + u'E';
}

QString FormatNorthing(double N)
{
    return fixed(N, 1) + u'N';
}

QString FormatUtmZone(const TGridPosRec& Grid)
{
    return QString::number(Grid.Zone) + QLatin1Char(Grid.Band);
}

QString FormatCourse(double Deg)
{
    // nearbyint rounds ties to even in the default rounding mode, so 4.5 gives 004. %.3lld pads to
    // at least three digits. The clamp keeps the cast to long long in range.
    const double r = std::nearbyint(Deg);
    // NaN or infinity cannot be cast to an integer, so it is printed as fixed renders it.
    if (!std::isfinite(r))
        return fixed(r, 0) + Degree;
    return QString::asprintf("%.3lld", static_cast<long long>(std::clamp(r, -1e15, 1e15))) + Degree;
}

QString FormatHeading(double Deg)
{
    return FormatCourse(Deg);
}

QString FormatKnots(double Speed)
{
    return fixed(Speed, 1) + QStringLiteral("knt");
}
