/*
 * Turns navigation values into the positioning window's display texts and derives a few display
 * numbers: the ship outline in tenths of a metre, the corrected heading and the north reference
 * caption. The private helpers build a three-row grid from a TNAVCoord. In grid mode the rows are
 * easting, northing and height. Otherwise LatLonToDms splits the position into degrees and
 * minutes, which are printed either with seconds or as decimal minutes. ShipPositionRows and
 * WorldPosRows share that builder and differ only in the width and decimals of grid values. Every
 * number goes through PadFloat, so the decimal point is always '.' whatever the user's locale.
 */
#include "positioning/quor_nav/nav_texts.h"

#include "sensors/merc_defs.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace QuorNavTexts {

namespace {

const QChar degree(0x00B0);
const QString quote = QStringLiteral("\"");
const QString prime = QStringLiteral("'");

// Builds degrees, minutes and seconds, with seconds at two decimals, from the values
// RoundDegMinSec leaves in Deg, DecMin and s. DegWidth is 2 for latitude and 3 for longitude, so 5
// degrees of longitude starts with "  5°".
QString dmsText(double Deg, double DecMin, int DegWidth)
{
    double s = 0;
    RoundDegMinSec(Deg, DecMin, s, 2);
    return PadFloat(Deg, DegWidth, 0) + degree + QLatin1Char(' ') + PadFloat(DecMin, 2, 0) + prime + QLatin1Char(' ') +
           PadFloat(s, 2, 2) + quote;
}

QString degMinText(double Deg, double DecMin, int DegWidth)
{
    // Minutes keep four decimals here, against whole minutes in dmsText.
    RoundDegMin(Deg, DecMin, 4);
    return PadFloat(Deg, DegWidth, 0) + degree + QLatin1Char(' ') + PadFloat(DecMin, 2, 4) + prime;
}

QString latLetter(const TDmsPosRec& D)
{
    return D.LatSouth ? QStringLiteral("S") : QStringLiteral("N");
}

QString lonLetter(const TDmsPosRec& D)
{
    return D.LonWest ? QStringLiteral("W") : QStringLiteral("E");
}

// Mode 2 appends the zone number and band letter, for example zone 30 with band 'U' gives "UTM
// zone 30U". Unknown modes give an empty heading.
QString projHeading(const TGridPosRec& G, int ProjMode)
{
    switch (ProjMode) {
    case 2:
        return QStringLiteral("UTM zone ") + QString::number(G.Zone) + QLatin1Char(G.Band);
    case 3:
        return QStringLiteral("OSGB_Airy");
    case 4:
        return QStringLiteral("OSGB_WGS84");
    default:
        return {};
    }
}

// GridWidth and GridDecimals apply only to the grid branch; the geographic branch always prints
// height as width 8 with 2 decimals.
TPosRows rows(const TNAVCoord& Pos, bool GridMode, int ProjMode, bool Dms, int Ellipsoid, int GridWidth,
              int GridDecimals)
{
    TPosRows r;
    if (GridMode) {
        const TGridPosRec& g = Pos.Grid.Grid;
        r.Values = {PadFloat(g.Easting, GridWidth, GridDecimals), PadFloat(g.Northing, GridWidth, GridDecimals),
                    PadFloat(g.Height, GridWidth, GridDecimals)};
        r.Units = {QStringLiteral("E"), QStringLiteral("N"), QString()};
        r.Heading = projHeading(g, ProjMode);
        return r;
    }
    TDmsPosRec d;
    LatLonToDms(d, Pos.Geog);
    if (Dms)
        r.Values = {dmsText(d.LatDeg, d.LatMin, 2), QStringLiteral("  ") + dmsText(d.LonDeg, d.LonMin, 3), {}};
    else
        r.Values = {degMinText(d.LatDeg, d.LatMin, 2), degMinText(d.LonDeg, d.LonMin, 3), {}};
    r.Values[2] = PadFloat(Pos.Geog.Height, 8, 2);
    r.Units = {latLetter(d), lonLetter(d), QString()};
    r.Heading = EllipsoidName(Ellipsoid);
    return r;
}

} // namespace

QString PadFloat(double Value, int Width, int Decimals)
{
    // Uses the C locale so the decimal separator is always '.'. A result longer than Width is
    // returned whole, never cut; PadFloat(3.14159, 8, 2) gives "    3.14".
    QString s = QLocale::c().toString(Value, 'f', Decimals);
    if (s.size() < Width)
        s.prepend(QString(Width - s.size(), QLatin1Char(' ')));
    return s;
}

QString EllipsoidName(int Index)
{
    // Negative or too large indexes fall back to the default entry rather than reading outside the
    // name table.
    if (Index < 0 || Index >= MercDefs::EllipsoidCount)
        Index = MercDefs::DefaultEllipsoid;
    return QString::fromUtf8(MercDefs::EllipsoidNames[size_t(Index)]);
}

TPosRows ShipPositionRows(const TNAVCoord& Ship, bool GridMode, int ProjMode, bool Dms, int Ellipsoid)
{
    return rows(Ship, GridMode, ProjMode, Dms, Ellipsoid, 8, 2);
}

TPosRows WorldPosRows(const TNAVCoord& Pos, bool GridMode, int ProjMode, bool Dms, int Ellipsoid)
{
    return rows(Pos, GridMode, ProjMode, Dms, Ellipsoid, 3, 3);
}

QString FormatLatLon(const TLatLonRec& Pos, bool Dms)
{
    TDmsPosRec d;
    LatLonToDms(d, Pos);
    if (Dms)
        return dmsText(d.LatDeg, d.LatMin, 2) + QLatin1Char(' ') + latLetter(d) + QStringLiteral("  ") +
               dmsText(d.LonDeg, d.LonMin, 3) + QLatin1Char(' ') + lonLetter(d);
    return degMinText(d.LatDeg, d.LatMin, 2) + QLatin1Char(' ') + latLetter(d) + QStringLiteral("  ") +
           degMinText(d.LonDeg, d.LonMin, 3) + QLatin1Char(' ') + lonLetter(d);
}

QString FormatGridCursor(double E, double N)
{
    // No padding, three decimals each: E 1.5 and N 2 give "1.500E 2.000N".
    return QLocale::c().toString(E, 'f', 3) + QStringLiteral("E ") + QLocale::c().toString(N, 'f', 3) +
           QLatin1Char('N');
}

TTrackedPosOut TrackedPosType(const TTrackedPosIn& In)
{
    TTrackedPosOut o;
    // World positions need an attitude sensor or a compass type above 1, plus an enabled type box
    // set to "World Position".
    o.WorldPosition = (In.AcoAttSensor || In.Compass > 1) && In.BoxEnabled && In.WorldSelected;
    if (!In.WorldSelected) {
        o.Heading = QStringLiteral("Transducer Relative");
        o.UnitX = QStringLiteral("X");
        o.UnitY = QStringLiteral("Y");
    } else if (In.HeadingValid) {
        // With a valid heading the heading comes from the ship position grid when GPS is valid
        // (projection or ellipsoid name); without GPS it is "Datum OffSet".
        o.Heading = In.GPSValid ? In.ShipPosHeading : QStringLiteral("Datum OffSet");
        o.UnitX = QStringLiteral("E");
        o.UnitY = QStringLiteral("N");
    } else {
        o.Heading = QStringLiteral("Datum Relative");
        o.UnitX = QStringLiteral("X");
        o.UnitY = QStringLiteral("Y");
    }
    return o;
}

double CorrectHeading(double H, const THeadingCorrection& C)
{
    // NorthSelect 0 and values above 4 leave H unchanged apart from the yaw step. Example: case 4
    // with H 350, variation 15 and grid angle 5 gives 370, which the wrap below turns into 10.
    switch (C.NorthSelect) {
    case 1:
        H += C.TrueToGridAngle;
        break;
    case 2:
        H -= C.MagneticVariation;
        break;
    case 3:
        H += C.MagneticVariation;
        break;
    case 4:
        H += C.MagneticVariation + C.TrueToGridAngle;
        break;
    default:
        break;
    }
    if (!C.AcoAttSensor)
        H -= C.CompassYaw;
    // Each bound is corrected by a single 360 step, so only results within one turn either side
    // come back into 0..360.
    if (H < 0)
        H += 360;
    if (H >= 360)
        H -= 360;
    return H;
}

double BowOfBeam(double Beam, double BowAngle)
{
    // Angles of 160 or more become 170, and angles below 20 become 20.
    double a = BowAngle;
    if (a >= 160)
        a = 170;
    else if (a < 20)
        a = 20;
    // Half the beam times tan(90 - a/2): beam 10 at 90 degrees gives 5 * tan(45°) = 5 m; at 20
    // degrees it gives 5 * tan(80°) ≈ 28.4 m.
    return Beam / 2 * std::tan((90 - a / 2) * std::numbers::pi / 180);
}

int BowLength(double Length, double Beam, double BowAngle)
{
    // Limited by the vessel length and scaled to tenths: length 20, beam 10, angle 90 gives
    // min(20, 5) * 10 = 50.
    return int(std::lround(std::min(Length, BowOfBeam(Beam, BowAngle)) * 10));
}

TShipOutline ShipOutline(double Length, double Beam, double BowAngle, double XdcrX, double XdcrY)
{
    TShipOutline o;
    o.Length = int(std::lround(Length * 10));
    o.Width = int(std::lround(Beam * 10));
    o.Bow = BowLength(Length, Beam, BowAngle);
    // The transducer X offset is negated for the outline centre, while Y keeps its sign; both are
    // in tenths.
    o.CentreX = -int(std::lround(XdcrX * 10));
    o.CentreY = int(std::lround(XdcrY * 10));
    return o;
}

std::optional<QString> NorthReference(int NorthSelect)
{
    // Values 0..5 pair up so that 1/4, 2/5 and 0/3 give the same caption; any other value gives no
    // caption.
    switch (NorthSelect) {
    case 1:
    case 4:
        return QStringLiteral("Ship Grid N");
    case 2:
    case 5:
        return QStringLiteral("Ship Mag N");
    case 0:
    case 3:
        return QStringLiteral("Ship True N");
    default:
        return std::nullopt;
    }
}

} // namespace QuorNavTexts
