#pragma once

// The pace a picture draws at: one frame every 16 ms at most, and drawing takes at most a fifth
// of the time, so a slow frame puts the next one further off (never more than 200 ms for the
// cost alone; a picture with a slower rate of its own keeps that).

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace FramePace {

constexpr int64_t FrameMs = 16;   // the shortest time between two frames

inline int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds from NowNs until the next frame, after one that ended at LastEndNs and took
// LastCostNs; MinGapMs above FrameMs holds a picture to a slower rate of its own.
inline int WaitMs(int64_t LastEndNs, int64_t LastCostNs, int64_t NowNs, int64_t MinGapMs = FrameMs)
{
    constexpr int64_t MaxCostGap = 200'000'000;
    const int64_t gap = std::max(std::max(MinGapMs, FrameMs) * 1'000'000, std::min(4 * LastCostNs, MaxCostGap));
    return int(std::max<int64_t>(0, LastEndNs + gap - NowNs) / 1'000'000);
}

} // namespace FramePace
