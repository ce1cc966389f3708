#pragma once

// The positioning window's status line, ping line and ping LED as a pure table of the node's
// state, and the read-out texts of one fix. The pane applies what these return.

#include <QString>

#include <cstdint>

namespace QuorNavStatus {

// LED colours the table names.
enum TLedColour : uint8_t { lcNone, lcRed, lcYellow, lcGreen, lcBlue };

struct TStatusIn
{
    bool Replaying = false;
    bool NodeAlive = false;
    bool UsblConnected = false;
    bool ResponderPresent = false;
    bool ResponderReady = false;   // the responder's head holds its user configuration
    bool TransponderMode = false;
    bool LostTimerRunning = false;
    bool ReplyLost = false;
    bool FixValid = false;
    bool AwaitingReply = false;
    int LastPingID = 0;
};

struct TStatusOut
{
    QString NavHub;   // lbl_NavHub
    QString HS4;      // lbl_HS4
    bool LedOn = false;
    TLedColour FalseColour = lcNone;   // lcNone: unchanged
    TLedColour BlinkColour = lcNone;   // lcNone: unchanged
    bool Blinking = false;
    // The blink timer of the newest fix marker: started, stopped, or left alone.
    enum TTimer : uint8_t { tmLeave, tmStart, tmStop } BlinkTimer = tmLeave;
};

TStatusOut UpdateNavStatus(const TStatusIn& In);

// "R0" for ping 0, else "T" and the ID.
QString PingName(int ID);

// Bar position: Round(20 log10(peak)) within Min..Max; a peak of 0 (or below) gives Min.
int SignalBar(double Peak, int Min = 0, int Max = 20);
// "SNR %1.1fdB"
QString SnrText(double Snr);
// The smallest positive of the channel SNRs; 0 when none is positive.
double SmallestPositive(const double* Values, int Count);

// "%3.0f°" with every blank a zero: 5.4 -> "005°", 359.6 -> "360°".
QString BearingText(double Degrees);
// "%1.1fm"
QString MetresText(double Value);
// "Dist: %1.1fm RMS %1.1fm"
QString DistText(double Slant, double Rms);
// "Rng R0" for ID < 1, else "Rng T" + ID.
QString RangeLabel(int ID);
// The rate panel's caption for rates below a second: "%1.1f Sec" of Rate x Scale; empty at or
// above 1000.
QString RateCaption(int Rate, double Scale = 0.001);

// A fix's local position (x, y, z): horizontal and slant distance, true bearing (radians,
// clockwise from +y, 0..2pi) and the bearing relative to Heading (degrees), radians 0..2pi.
struct TFixGeometry
{
    double Horizontal = 0, Slant = 0;
    double TrueBearing = 0, RelBearing = 0;
};
TFixGeometry FixGeometry(double X, double Y, double Z, double HeadingDeg);

} // namespace QuorNavStatus
