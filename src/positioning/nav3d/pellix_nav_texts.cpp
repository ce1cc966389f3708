#include "positioning/nav3d/pellix_nav_texts.h"

#include "positioning/quor_nav/nav_texts.h"

#include <QLatin1Char>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace PellixNavTexts {

namespace {

const QChar degree(0x00B0);

// A whole number with at least Width digits, zeros in front.
QString zeroPad(double Whole, int Width)
{
    return QLocale::c().toString(Whole, 'f', 0).rightJustified(Width, QLatin1Char('0'));
}

// Degrees and minutes to 0.0001 minute. The rounding comes first so that 59.99996 minutes
// reads as the next whole degree rather than "59" + ".0000".
QString degMinText(double Deg, double Min, int DegWidth)
{
    double units = std::round(Min * 10000);
    if (units >= 600000) {
        units -= 600000;
        Deg += 1;
    }
    const double whole = std::floor(units / 10000);
    return zeroPad(Deg, DegWidth) + degree + QLatin1Char(' ') + zeroPad(whole, 2) + QLatin1Char('.') +
           zeroPad(units - whole * 10000, 4) + QLatin1Char('\'');
}

// Degrees, whole minutes and seconds to 0.01 second, carried upwards the same way.
QString dmsText(double Deg, double Min, int DegWidth)
{
    double wholeMin = std::trunc(Min);
    double hundredths = std::round((Min - wholeMin) * 6000);
    if (hundredths >= 6000) {
        hundredths -= 6000;
        wholeMin += 1;
    }
    if (wholeMin >= 60) {
        wholeMin -= 60;
        Deg += 1;
    }
    const double sec = std::floor(hundredths / 100);
    return zeroPad(Deg, DegWidth) + degree + QLatin1Char(' ') + zeroPad(wholeMin, 2) + QStringLiteral("' ") +
           zeroPad(sec, 2) + QLatin1Char('.') + zeroPad(hundredths - sec * 100, 2) + QLatin1Char('"');
}

} // namespace

QString FormatLatLon(const TLatLonRec& Pos, bool Dms)
{
    if (!std::isfinite(Pos.Lat) || !std::isfinite(Pos.Lon))
        return {};
    TDmsPosRec d;
    LatLonToDms(d, Pos);
    const auto part = Dms ? dmsText : degMinText;
    return part(d.LatDeg, d.LatMin, 2) + QLatin1Char(' ') + QLatin1Char(d.LatSouth ? 'S' : 'N') +
           QStringLiteral("  ") + part(d.LonDeg, d.LonMin, 3) + QLatin1Char(' ') +
           QLatin1Char(d.LonWest ? 'W' : 'E');
}

float ShipBowLength(double Length, double Width, double BowAngle)
{
    const double result = std::min(QuorNavTexts::BowOfBeam(Width, BowAngle), Length);
    // A NaN in the job would otherwise reach the outline's every point.
    return std::isfinite(result) ? float(result) : 0.0f;
}

float MarkerSize(double MapScale, int Position)
{
    return float(MapScale * std::clamp(Position, MarkerSizeMin, MarkerSizeMax) * 0.001);
}

QString ChartScaleCaption(const QString& ChartName, double Scale)
{
    return QStringLiteral("Chart : \"") + ChartName + QStringLiteral("\" Scale  1:") +
           QLocale::c().toString(Scale, 'f', 0);
}

} // namespace PellixNavTexts
