/*
 * Holds a scroll bar's range, position and direction sign as plain numbers. SetBarRange sets the
 * sign that SetBarPos and GetBarPos multiply by, and all arithmetic runs in 64 bits and is clamped
 * back to int.
 */
#include "positioning/files/bar_range.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int clampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void SetBarRange(TBarRange& Bar, int Low, int High, bool Reversed)
{
    Bar.Tag = Reversed ? -1 : 1;
    // Low 0 and High 100 give 50..150, or -50..50 when Reversed.
    const int64_t h = High / 2;
    const int64_t lo = Reversed ? int64_t(Low) - h : int64_t(Low) + h;
    const int64_t hi = Reversed ? int64_t(High) - h : int64_t(High) + h;
    Bar.Min = clampInt(lo);
    Bar.Max = std::max(Bar.Min, clampInt(hi));
    Bar.Position = std::clamp(Bar.Position, Bar.Min, Bar.Max);
}

void SetBarPos(TBarRange& Bar, int Value)
{
    Bar.Position = std::clamp(clampInt(int64_t(Value) * Bar.Tag), std::min(Bar.Min, Bar.Max), std::max(Bar.Min, Bar.Max));
}

int GetBarPos(const TBarRange& Bar)
{
    return clampInt(int64_t(Bar.Position) * Bar.Tag);
}
