#pragma once

// What a vertical value scale draws, worked out without a widget: the minimum value at the top
// edge, the maximum at the bottom, ticks every step (long every ten steps, medium every five,
// short between) with labels where they fit, end labels, and an optional cursor. TVerticalScale
// (vertical_scale.h) paints this; the ROV and SB profiler panes show it.
//
// Metrics come from the font's point size s and its height in pixels; integer division
// truncates toward zero, Trunc toward zero.

#include <QString>

#include <cstdint>
#include <vector>

// The three values the scale shows and the rules that keep them consistent.
struct TVerticalScaleValues
{
    double MinValue = 0;
    double MaxValue = 100;
    double SpanValue = 100;   // MaxValue - MinValue

    // Each changes nothing when the new value would leave the range empty.
    void SetMinValue(double X);    // below MaxValue
    void SetMaxValue(double X);    // above MinValue
    void SetSpanValue(double X);   // above 0: MaxValue follows

    bool operator==(const TVerticalScaleValues&) const = default;
};

struct TVerticalScaleMetrics
{
    int Spacing;        // minimum tick spacing, at least 1
    int LongTick, MediumTick, ShortTick;
    int LabelLeft;
    int TriangleHalf, TriangleWidth;   // the cursor's triangle

    static TVerticalScaleMetrics ForFont(int PointSize);
};

struct TVerticalScaleTick
{
    int Y;
    int Length;
    int64_t Value;   // step x i
    bool Labelled;   // its label "Value" + suffix at (LabelLeft, Y - half font height)
};

struct TVerticalScaleLayout
{
    TVerticalScaleMetrics Metrics;
    int Fit;          // ticks that fit the height, at least 1
    int64_t N;        // ticks at the chosen step
    int64_t Step;
    int BandTop, BandBottom;   // labels only strictly between
    int LabelHalf;             // half the font height: labels are centred on their tick
    QString TopLabel, BottomLabel;
    int BottomLabelY;          // one text height above the bottom edge
    std::vector<TVerticalScaleTick> Ticks;
    bool CursorShown = false;
    int CursorY = 0;
};

// Values beyond this are drawn as this (whole numbers a scale can print).
constexpr double VerticalScaleLimit = 1e15;

// The layout of a scale of Height pixels in a font of PointSize points that is FontPixels high.
TVerticalScaleLayout LayoutVerticalScale(const TVerticalScaleValues& V, const QString& Suffix, int Height,
                                         int PointSize, int FontPixels, bool CursorOn, double CursorPos);
