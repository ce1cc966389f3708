/*
 * Turns a scale's minimum and maximum values, its pixel height and its font into a drawable
 * layout: end labels, a tick step, tick rows with lengths and label flags, and a cursor row. The
 * value setters keep MinValue below MaxValue, with SpanValue equal to their difference. ForFont
 * derives pixel metrics from the point size. LayoutVerticalScale uses those metrics to grow a
 * power-of-ten step until the tick count drops below what fits, then places each tick in
 * proportion between the top (minimum) and bottom (maximum).
 */
#include "widgets/vertical_scale_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double verticalScaleClamp(double v)
{
    // NaN passes through std::clamp unchanged, so it is mapped to 0 to keep the later trunc and
    // int64 conversions defined.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -VerticalScaleLimit, VerticalScaleLimit);
}

} // namespace

void TVerticalScaleValues::SetMinValue(double X)
{
    // The comparison is strict, so an equal value or NaN is rejected and the span stays positive.
    if (X < MaxValue) {
        MinValue = X;
        SpanValue = MaxValue - X;
    }
}

void TVerticalScaleValues::SetMaxValue(double X)
{
    if (X > MinValue) {
        MaxValue = X;
        SpanValue = X - MinValue;
    }
}

void TVerticalScaleValues::SetSpanValue(double X)
{
    if (X > 0) {
        SpanValue = X;
        MaxValue = MinValue + X;
    }
}

TVerticalScaleMetrics TVerticalScaleMetrics::ForFont(int PointSize)
{
    // Example with s = 12: Spacing 6, LongTick 18, MediumTick 9, ShortTick 4, LabelLeft 21,
    // TriangleHalf 7, TriangleWidth 14.
    const int s = std::abs(PointSize);
    TVerticalScaleMetrics m;
    // A font under 2 points would make the spacing 0 and every division by it fail.
    m.Spacing = std::max(1, s / 2);
    m.LongTick = 3 * s / 2;
    m.MediumTick = m.LongTick / 2;
    m.ShortTick = m.MediumTick / 2;
    m.LabelLeft = m.LongTick + s / 4;
    m.TriangleHalf = s / 2 + 1;
    m.TriangleWidth = 2 * m.TriangleHalf;
    return m;
}

TVerticalScaleLayout LayoutVerticalScale(const TVerticalScaleValues& V, const QString& Suffix, int Height,
                                         int PointSize, int FontPixels, bool CursorOn, double CursorPos)
{
    TVerticalScaleLayout L;
    L.Metrics = TVerticalScaleMetrics::ForFont(PointSize);
    const int h = std::max(Height, 0);
    const int textH = std::abs(FontPixels);
    const double mn = verticalScaleClamp(V.MinValue), mx = verticalScaleClamp(V.MaxValue);
    const double span = mx - mn;

    L.TopLabel = QString::number(int64_t(std::trunc(mn))) + Suffix;
    L.BottomLabel = QString::number(int64_t(std::trunc(mx))) + Suffix;
    L.BottomLabelY = h - textH;

    // At least one tick must fit, or a scale shorter than one spacing would divide for ever.
    L.Fit = std::max(1, h / L.Metrics.Spacing);
    L.N = span > 0 ? int64_t(std::trunc(span)) : 0;
    L.Step = 1;
    // Example: height 300 and spacing 6 give Fit 50, and a span of 1234 gives N 1234. One pass
    // gives N 123 and Step 10, a second gives N 12 and Step 100, and 12 < 50 stops the loop.
    if (L.N > L.Fit) {
        do {
            L.N /= 10;
            L.Step *= 10;
        } while (L.N >= L.Fit);
    }
    L.LabelHalf = textH / 2;
    // Tick labels are allowed only strictly inside this band, 1.5 text heights in from each edge:
    // textH 16 gives 24 and h - 24.
    L.BandTop = int(std::trunc(textH * 1.5));
    L.BandBottom = h - L.BandTop;

    if (span > 0) {
        const int64_t from = int64_t(std::trunc(mn / double(L.Step)));
        const int64_t to = int64_t(std::trunc(mx / double(L.Step)));
        for (int64_t i = from; i <= to; ++i) {
            const int64_t value = L.Step * i;
            // Example: mn 0, span 1234, h 300 and value 500 give 500 * 300 / 1234 = 121.55,
            // truncated to 121.
            const int y = int(std::trunc((double(value) - mn) * h / span));
            const bool inBand = y > L.BandTop && y < L.BandBottom;
            TVerticalScaleTick t{y, L.Metrics.ShortTick, value, false};
            // The C++ % operator gives 0 for negative multiples too. Medium and short ticks are
            // labelled only when the ticks are sparse. With N 12 and Fit 50, 12 < 25 and 12 < 12.5
            // hold, so every in-band tick is labelled.
            if (i % 10 == 0) {
                t.Length = L.Metrics.LongTick;
                t.Labelled = inBand;
            } else if (i % 5 == 0) {
                t.Length = L.Metrics.MediumTick;
                t.Labelled = inBand && L.N < L.Fit / 2;
            } else {
                t.Labelled = inBand && L.N < L.Fit / 4;
            }
            L.Ticks.push_back(t);
        }
    }

    // The range test uses the unclamped values, while the row is computed from the clamped cursor.
    if (CursorOn && span > 0 && V.MinValue <= CursorPos && CursorPos <= V.MaxValue) {
        L.CursorShown = true;
        L.CursorY = int(std::trunc(h * (verticalScaleClamp(CursorPos) - mn) / span));
    }
    return L;
}
