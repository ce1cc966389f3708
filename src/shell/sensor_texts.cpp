/*
 * Turns sensor records into the texts, LED states and stale flags that the GPS, compass and aux
 * device windows show. FormatFixed is a small printf-like formatter for a single %f, and the
 * compass and aux texts go through it. The GPS texts come from the position and course formatters.
 * A text is filled only when its record marks the value valid, so an empty optional leaves that
 * panel as it was.
 */
#include "shell/sensor_texts.h"

#include "core/head_records.h"   // TAttData, which the navigation values name
#include "sensors/environment_values.h"
#include "sensors/mercator.h"
#include "sensors/national_grid.h"
#include "sensors/navigation_values.h"
#include "sensors/sensor_records.h"

#include <algorithm>

namespace {

const QString sensorTextDegrees = QStringLiteral("%.1f\u00B0");

// Digits at i, advancing past them; -1 when there are none.
int sensorTextNumber(const QString& f, qsizetype& i)
{
    int n = -1;
    while (i < f.size() && f.at(i) >= QLatin1Char('0') && f.at(i) <= QLatin1Char('9')) {
        // The first digit lifts n from -1 to 0 before it is used. The cap of 64 keeps a long digit
        // run from overflowing: "12" gives 1 then 12, and "999" gives 64.
        n = std::min(std::max(n, 0) * 10 + (f.at(i).unicode() - '0'), 64);
        ++i;
    }
    return n;
}

} // namespace

namespace SensorTexts {

QString FormatFixed(const QString& Format, double Value)
{
    QString out;
    qsizetype i = 0;
    while (i < Format.size()) {
        const QChar c = Format.at(i++);
        // A lone '%' at the very end is copied as literal text.
        if (c != QLatin1Char('%') || i >= Format.size()) {
            out += c;
            continue;
        }
        if (Format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i;
        const int width = sensorTextNumber(Format, j);
        int precision = 2;
        if (j < Format.size() && Format.at(j) == QLatin1Char('.')) {
            ++j;
            // A '.' with no digits after it gives precision 0, so "%.f" of 3.7 formats as "4".
            precision = std::max(sensorTextNumber(Format, j), 0);
        }
        if (j >= Format.size() || Format.at(j) != QLatin1Char('f')) {
            out += c;   // not ours: copied as it stands
            continue;
        }
        // A positive width right-aligns with spaces, so "%6.1f" of 3.14 gives "   3.1". Every %f
        // spec in Format takes the same Value, and i resumes past the 'f'.
        out += QStringLiteral("%1").arg(Value, std::max(width, 0), 'f', precision);
        i = j + 1;
    }
    return out;
}

TGPSTexts GPSFixTexts(const TNavigationValues& Nav)
{
    TGPSTexts t;
    if (Nav.GPSPositionItem().Valid) {
        const TGPSSettings& s = Nav.GPSSettings();
        const TLatLonRec pos{Nav.GPSLatitude(), Nav.GPSLongitude(), Nav.GPSHeight()};
        // With LLtoEN set, the Lat and Lon panels carry easting and northing instead of degrees,
        // minutes and seconds.
        if (s.LLtoEN) {
            TGridPosRec grid;
            // The ellipsoid (UTM) or vertical datum (national grid) setting is clamped to 0..255
            // before narrowing it to a byte.
            if (s.IsUTM)
                LatLonToUtm(grid, pos, uint8_t(std::clamp(s.Ellipsoid, 0, 255)));
            else
                LatLonToOsgb(grid, pos, uint8_t(std::clamp(s.VertDatum, 0, 255)));
            t.Lat = FormatEasting(grid.Easting);
            t.Lon = FormatNorthing(grid.Northing);
            // Zone is set to an empty string rather than left unset, so the zone panel is cleared
            // whenever the position panels change.
            t.Zone = s.IsUTM ? FormatUtmZone(grid) : QString();
        } else {
            TDmsPosRec dms;
            LatLonToDms(dms, pos);
            t.Lat = FormatLat(dms);
            t.Lon = FormatLon(dms);
            t.Zone = QString();
        }
    }
    if (Nav.GPSCourseItem().Valid)
        t.Cog = FormatCourse(Nav.GPSCourse());
    if (Nav.GPSSpeedItem().Valid)
        t.Sog = FormatKnots(Nav.GPSSpeed());
    if (Nav.GPSHeadingItem().Valid)
        t.Heading = FormatHeading(Nav.GPSHeading());
    return t;
}

TLedState GPSLed(const TNavigationValues& Nav)
{
    // Always lit; only the colour tells whether the last GPS record carried any flags.
    return {true, Nav.GPSRecord().Flags != 0 ? Lime : Red};
}

TGPSStale GPSStale(const TNavigationValues& Nav)
{
    return {!Nav.GPSPositionItem().Valid, !Nav.GPSCourseItem().Valid, !Nav.GPSSpeedItem().Valid,
            !Nav.GPSHeadingItem().Valid};
}

TCompassTexts CompassTexts(const TCompassRec& Rec)
{
    TCompassTexts t;
    if (Rec.Flags & TCompassRec::HeadingBit)
        t.Heading = FormatFixed(sensorTextDegrees, Rec.Heading);
    if (Rec.Flags & TCompassRec::PitchBit)
        t.Pitch = FormatFixed(sensorTextDegrees, Rec.Pitch);
    if (Rec.Flags & TCompassRec::RollBit)
        t.Roll = FormatFixed(sensorTextDegrees, Rec.Roll);
    return t;
}

TLedState CompassLed(const TCompassRec& Rec)
{
    // Lit only when the record carries flags; the colour is always lime.
    return {Rec.Flags != 0, Lime};
}

std::optional<QString> AuxText(const TAuxDataRec& Rec, bool RawView, const TEnvironmentValues& Env)
{
    // The order of the checks sets the priority when several values are valid: altitude wins and
    // turns comes last.
    if (!RawView) {
        if (Rec.AltitudeValid)
            return FormatFixed(QStringLiteral("Altitude: %.2fm"), Rec.Altitude);
        if (Rec.HeadingValid)
            return FormatFixed(QStringLiteral("Heading: %.1f\u00B0"), Rec.Heading);
        if (Rec.PressureValid)
            return FormatFixed(QStringLiteral("Depth: %.2fm"), Env.PressureToDepth(Rec.Pressure));
        if (Rec.TurnsValid)
            return FormatFixed(QStringLiteral("Turns: %.2f"), Rec.Turns);   // a count: no unit
    }
    // Reached in the raw view or when no value is valid; an empty line gives nothing to show.
    if (!Rec.Text.isEmpty())
        return Rec.Text;
    return std::nullopt;
}

TLedState AuxLed(const TAuxDataRec& Rec)
{
    return {Rec.Flags != 0, Lime};
}

} // namespace SensorTexts
