/*
 * Pure helpers over a fixed 21-entry history. FilterAltitude shifts the window one slot, writes
 * the newest entry as accepted, held or forced, bumps Written and recomputes the average through
 * AverageAltitude. AltChartPoints later reads the same newest entries for the chart. Stored
 * setting indexes fall back to their defaults before each table lookup. The LED table maps colour
 * indexes to names and to active and inactive colours.
 */
#include "pellix/altimeter/alt_filter.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace Pellix {

namespace {

struct TLedRow {
    const char* Name;
    QRgb Active;
    QRgb Inactive;
};

// Row order is the index order used by the settings and the options list.
constexpr std::array<TLedRow, LedColourCount> LedRows{{
    {"White", 0xFFFFFF, 0x808080},
    {"Cyan", 0x00FFFF, 0x008080},
    {"Yellow", 0xFFFF00, 0x808000},
    {"Green", 0x00FF00, 0x008000},
    {"Fuchsia", 0xFF00FF, 0x800080},
    {"Red", 0xFF0000, 0x800000},
}};

int InRangeOr(int Value, int Count, int Default)
{
    return Value >= 0 && Value < Count ? Value : Default;
}

QString TimeLabel(TDateTime T)
{
    QDate D;
    int Ms = 0;
    if (!DecodeDateTime(T, D, Ms))
        return {};
    return QTime::fromMSecsSinceStartOfDay(Ms).toString(QStringLiteral("hh:mm:ss"));
}

double Drawn(double V)
{
    return V == 0 ? 0.001 : V;
}

}  // namespace

void ClearAltHistory(TAltHistory& H)
{
    H = TAltHistory{};
}

int StoredGating(int Stored)
{
    return InRangeOr(Stored, GatingCount, DefaultGating);
}

int StoredHold(int Stored)
{
    return InRangeOr(Stored, HoldCount, DefaultHold);
}

int StoredAveraging(int Stored)
{
    return InRangeOr(Stored, AveragingCount, DefaultAveraging);
}

TAltSettings CheckedAltSettings(const TAltSettings& Stored)
{
    TAltSettings S = Stored;
    S.Gating = StoredGating(S.Gating);
    S.Hold = StoredHold(S.Hold);
    S.Averaging = StoredAveraging(S.Averaging);
    return S;
}

int GatingPercent(int Gating)
{
    // Index 0..9 gives 10..100 %; for example, the default index 1 gives 20 %.
    return (StoredGating(Gating) + 1) * 10;
}

int HoldSamples(int Hold)
{
    return StoredHold(Hold);
}

int AveragingSamples(int Averaging)
{
    // Index 0..3 gives 5, 10, 15 or 20 samples. The largest, 20, still fits inside the 21-entry
    // history.
    return (StoredAveraging(Averaging) + 1) * 5;
}

int AltChartMax(double A)
{
    if (A < 10)
        return 10;
    if (A < 30)
        return 30;
    return 50;
}

TAltFilterResult FilterAltitude(TAltHistory& H, double A, TDateTime Now, const TAltSettings& Stored)
{
    TAltFilterResult R;
    if (!std::isfinite(A))
        return R;
    const TAltSettings S = CheckedAltSettings(Stored);
    // Drops the oldest entry and moves each of the others one slot earlier. After the shift, slot
    // AltNewest - 1 holds the previous newest value, which becomes Previous.
    std::copy(H.Entries.begin() + 1, H.Entries.end(), H.Entries.begin());
    const double Previous = H.Entries[AltNewest - 1].Value;
    const double P = GatingPercent(S.Gating) / 100.0;
    TAltEntry& Newest = H.Entries[AltNewest];
    // The gate is exclusive. With Previous 10 and gating 20 %, only 8 < A < 12 is accepted. A zero
    // altitude is never accepted, and neither is any value while Previous is 0, as on a fresh
    // history.
    if (A != 0 && Previous * (1 - P) < A && A < Previous * (1 + P)) {
        Newest = {A, Now};
        H.HoldCount = 0;
        R.Accepted = true;
        R.ChartMax = AltChartMax(A);
    } else if (H.HaveValue && H.HoldCount < HoldSamples(S.Hold)) {
        Newest = {Previous, Now};
        ++H.HoldCount;
        R.Held = true;
    } else {
        Newest = {A, Now};
        H.HoldCount = 0;
        H.HaveValue = true;
    }
    H.Written = std::min(H.Written + 1, AltHistorySize);
    AverageAltitude(H, AveragingSamples(S.Averaging));
    return R;
}

void AverageAltitude(TAltHistory& H, int N)
{
    // Averages over at most the entries written since clearing. After 3 writes with N = 20, only
    // the 3 newest entries are averaged.
    N = std::clamp(std::min(N, H.Written), 0, AltHistorySize);
    if (N == 0) {
        H.Average = 0;
        return;
    }
    double Sum = 0;
    for (int i = AltHistorySize - N; i < AltHistorySize; ++i)
        Sum += H.Entries[static_cast<size_t>(i)].Value;
    H.Average = Sum / N;
}

QString FormatAltitude(double V)
{
    // !(V > 0) also catches NaN, which fails every comparison.
    if (!(V > 0))
        V = 0;
    // For example, 9.5 shows as "9.500", 42.25 as "42.25" and 123.4 as "123.4". The C locale keeps
    // the decimal point a dot.
    const int Decimals = V < 10 ? 3 : V < 100 ? 2 : 1;
    return QLocale::c().toString(V, 'f', Decimals);
}

std::optional<TLedColours> LedColours(int Index)
{
    if (Index < 0 || Index >= LedColourCount)
        return std::nullopt;
    const TLedRow& Row = LedRows[static_cast<size_t>(Index)];
    return TLedColours{QColor::fromRgb(Row.Active), QColor::fromRgb(Row.Inactive)};
}

QString LedColourName(int Index)
{
    if (Index < 0 || Index >= LedColourCount)
        return {};
    return QString::fromLatin1(LedRows[static_cast<size_t>(Index)].Name);
}

std::vector<TAltChartPoint> AltChartPoints(const TAltHistory& H, const TAltSettings& S)
{
    const int N = AveragingSamples(S.Averaging);
    std::vector<TAltChartPoint> Points;
    Points.reserve(static_cast<size_t>(N));
    for (int i = 1; i <= N; ++i) {
        // Reads slots AltHistorySize - N .. AltNewest; for N = 5 these are slots 16..20. Unlike
        // AverageAltitude, it does not stop at Written, so slots not yet written since clearing
        // are included.
        const TAltEntry& E = H.Entries[static_cast<size_t>(AltHistorySize - N + i - 1)];
        Points.push_back({i, Drawn(E.Value), Drawn(H.Average), TimeLabel(E.Time)});
    }
    return Points;
}

}  // namespace Pellix
