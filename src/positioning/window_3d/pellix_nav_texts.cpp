/*
 * Formats the 3-D window's texts and sizes: latitude/longitude read-outs in degrees with decimal
 * minutes or in degrees, minutes and seconds, the ship outline's bow length, marker sizes, and the
 * chart caption. The position helpers round through the shared routines, then split the result
 * into zero-padded whole and fractional digits.
 */
#include "positioning/window_3d/pellix_nav_texts.h"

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
    // The C locale keeps the digits the same whatever the user's locale.
    return QLocale::c().toString(Whole, 'f', 0).rightJustified(Width, QLatin1Char('0'));
}

// Degrees and minutes to 0.0001 minute.
QString degMinText(double Deg, double Min, int DegWidth)
{
    RoundDegMin(Deg, Min, 4);
    // Example: Min 12.34567 gives units 123457, whole 12, fraction 3457, so the text is
    // "12.3457'".
    const double units = std::round(Min * 10000);
    const double whole = std::floor(units / 10000);
    return zeroPad(Deg, DegWidth) + degree + QLatin1Char(' ') + zeroPad(whole, 2) + QLatin1Char('.') +
           zeroPad(units - whole * 10000, 4) + QLatin1Char('\'');
}

// Degrees, whole minutes and seconds to 0.01 second.
QString dmsText(double Deg, double Min, int DegWidth)
{
    double sec = 0;
    RoundDegMinSec(Deg, Min, sec, 2);
    // Example: sec 5.678 gives hundredths 568, whole 5, so the text is "05.68\"".
    const double hundredths = std::round(sec * 100);
    const double whole = std::floor(hundredths / 100);
    return zeroPad(Deg, DegWidth) + degree + QLatin1Char(' ') + zeroPad(Min, 2) + QStringLiteral("' ") +
           zeroPad(whole, 2) + QLatin1Char('.') + zeroPad(hundredths - whole * 100, 2) + QLatin1Char('"');
}

} // namespace

QString FormatLatLon(const TLatLonRec& Pos, bool Dms)
{
    // A non-finite coordinate gives an empty read-out.
    if (!std::isfinite(Pos.Lat) || !std::isfinite(Pos.Lon))
        return {};
    TDmsPosRec d;
    LatLonToDms(d, Pos);
    // Both helpers share one signature, so one pointer picks the format; latitude degrees get two
    // digits and longitude degrees get three.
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
    // Example: scale 500 and position 10, if inside the clamp range, give 500 × 10 × 0.001 = 5.
    return float(MapScale * std::clamp(Position, MarkerSizeMin, MarkerSizeMax) * 0.001);
}

QString ChartScaleCaption(const QString& ChartName, double Scale)
{
    return QStringLiteral("Chart : \"") + ChartName + QStringLiteral("\" Scale  1:") +
           QLocale::c().toString(Scale, 'f', 0);
}

} // namespace PellixNavTexts
