#pragma once

// What the GPS, compass and aux device windows show, without widgets: the value texts, which of
// an aux line's values is shown, the LED state and the freshness countdown of a value panel.

#include <QColor>
#include <QString>

#include <optional>

class TEnvironmentValues;
class TNavigationValues;
struct TAuxDataRec;
struct TCompassRec;

namespace SensorTexts {

inline const QColor Lime{0, 255, 0};
inline const QColor Red{255, 0, 0};
inline const QColor Grey{128, 128, 128};

// Format is literal text with one "%[width][.precision]f" and "%%" for a percent sign; the
// precision is 2 when not given. Anything else is copied as it stands.
QString FormatFixed(const QString& Format, double Value);

// A value panel's freshness: a write sets 3; each tick counts down, and a tick that finds 0
// greys the value, so an unrefreshed value greys on the fourth tick and stays shown.
class TFreshness
{
public:
    static constexpr int Ticks = 3;
    void Refresh()
    {
        left = Ticks;
        stale = false;
    }
    // True when the value is to be greyed.
    bool Tick()
    {
        if (left == 0)
            stale = true;
        else
            --left;
        return stale;
    }
    int Left() const { return left; }
    bool Stale() const { return stale; }

private:
    int left = 0;
    bool stale = false;
};

// The receive LED after new data.
struct TLedState {
    bool Lit = false;
    QColor Colour;
};

// --- GPS ------------------------------------------------------------------------------------
// The texts a fix brings; an empty optional leaves that panel as it is.
struct TGPSTexts {
    std::optional<QString> Lat, Lon, Zone;   // all three or none
    std::optional<QString> Cog, Sog, Heading;
};
TGPSTexts GPSFixTexts(const TNavigationValues& Nav);
// Lit, lime when the record of the last sentence carries flags, else red.
TLedState GPSLed(const TNavigationValues& Nav);
// Which panels a stale report greys: the position panels, course, speed, heading.
struct TGPSStale {
    bool Position = false, Cog = false, Sog = false, Heading = false;
};
TGPSStale GPSStale(const TNavigationValues& Nav);

// --- compass --------------------------------------------------------------------------------
struct TCompassTexts {
    std::optional<QString> Heading, Pitch, Roll;
};
TCompassTexts CompassTexts(const TCompassRec& Rec);
// Lime, lit when the record carries flags.
TLedState CompassLed(const TCompassRec& Rec);

// --- aux device -----------------------------------------------------------------------------
// Without the raw view the first value of the line that applies (altitude, heading, depth from
// the pressure, turns), else the line itself; with it the line. Empty optional: nothing to show.
std::optional<QString> AuxText(const TAuxDataRec& Rec, bool RawView, const TEnvironmentValues& Env);
TLedState AuxLed(const TAuxDataRec& Rec);

} // namespace SensorTexts
