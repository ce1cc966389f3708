#pragma once

// The altimeter's history and filter: every altitude the head forwards while the "Altitude"
// panel shows is gated against the previous one, a rejected value may be held (the previous
// value repeated) a few times, and the newest values are averaged for the LED read-out and the
// chart. Pure: the window owns one history and draws what these functions give.

#include "core/date_time.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace Pellix {

struct TAltEntry {
    double Value = 0;     // metres
    TDateTime Time = 0;
};

constexpr int AltHistorySize = 21;
constexpr int AltNewest = AltHistorySize - 1;

struct TAltHistory {
    std::array<TAltEntry, AltHistorySize> Entries{};   // newest last
    double Average = 0;
    int HoldCount = 0;        // consecutive held values
    bool HaveValue = false;   // a value was taken since the history was cleared
    int Written = 0;          // entries written since cleared, at most AltHistorySize
};

void ClearAltHistory(TAltHistory& H);

// The filter's settings as stored: indexes into the tables below.
constexpr int GatingCount = 10, HoldCount = 6, AveragingCount = 4, LedColourCount = 6;
constexpr int DefaultGating = 1, DefaultHold = 0, DefaultAveraging = 3, DefaultLedColour = 0;

struct TAltSettings {
    int Gating = DefaultGating;         // 10 % .. 100 %
    int Hold = DefaultHold;             // 0 .. 5 samples
    int Averaging = DefaultAveraging;   // 5, 10, 15, 20 samples
    int LedColour = DefaultLedColour;   // see LedColours; any other index only hides or shows
    bool LedEnabled = true;
};

// Stored indexes outside their tables take the defaults, so none indexes past a table (and no
// average reaches outside the history). The LED colour is kept: an unknown one sets no colour.
TAltSettings CheckedAltSettings(const TAltSettings& Stored);
int StoredGating(int Stored);
int StoredHold(int Stored);
int StoredAveraging(int Stored);

// Table lookups; the index must be valid.
int GatingPercent(int Gating);
int HoldSamples(int Hold);
int AveragingSamples(int Averaging);

struct TAltFilterResult {
    bool Accepted = false;   // inside the gate
    bool Held = false;       // the previous value repeated
    int ChartMax = 0;        // an accepted value's axis maximum (10, 30 or 50); 0 leaves it
};

// One altitude through gate, hold and average (settings checked). A value that is not finite
// is dropped: the history stays as it was.
TAltFilterResult FilterAltitude(TAltHistory& H, double A, TDateTime Now, const TAltSettings& S);

// Average of the newest N entries, counting only entries written since the history was
// cleared (so a fresh history does not average in its empty slots); 0 before any.
void AverageAltitude(TAltHistory& H, int N);

// Axis maximum for an accepted altitude: 10 below 10, 30 below 30, else 50.
int AltChartMax(double A);

// The read-out: negative (or not a number) shows as 0; three decimals below 10, two below 100,
// else one.
QString FormatAltitude(double V);

struct TLedColours {
    QColor Active;
    QColor Inactive;
};
// The colours of an LED colour index, none for an index outside 0..5.
std::optional<TLedColours> LedColours(int Index);
QString LedColourName(int Index);

struct TAltChartPoint {
    int X;            // 1 .. N, oldest first
    double Current;   // an exact 0 drawn as 0.001
    double Average;
    QString Label;    // the entry's time, "hh:mm:ss"
};

// The chart's points: the newest N entries (N = the averaging count of S).
std::vector<TAltChartPoint> AltChartPoints(const TAltHistory& H, const TAltSettings& S);

}  // namespace Pellix
