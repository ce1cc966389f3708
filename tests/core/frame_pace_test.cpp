/*
 * Tests FramePace::WaitMs, the wait before the next frame. Per the table, the wait is the largest
 * of three values: the 16 ms pace, four times the last frame's cost capped at 200 ms, and a
 * picture's own minimum gap. The time already passed since the frame ended is then taken off, and
 * the result never goes below zero.
 */
#include "core/frame_pace.h"

#include <gtest/gtest.h>

namespace {

// Times passed to WaitMs are scaled by Ms, a million per millisecond.
constexpr int64_t Ms = 1'000'000;

} // namespace

TEST(FramePace, TheNextFrameWaitsForTheLongestOfThePaceTheCostAndAPicturesOwnRate)
{
    const struct
    {
        const char* what;
        int64_t costMs, sinceMs, minGapMs;
        int waitMs;
    } cases[] = {
        {"a cheap frame at the pace", 1, 0, FramePace::FrameMs, 16},
        {"the pace over", 1, 16, FramePace::FrameMs, 0},
        {"a slow frame: four times its cost", 10, 0, FramePace::FrameMs, 40},
        {"however slow, the cost alone waits 200 ms at most", 500, 0, FramePace::FrameMs, 200},
        {"5 frames a second", 1, 50, 200, 150},
        {"a rate of its own longer than the cost's limit", 500, 0, 1000, 1000},
        {"a slow frame outlasts the rate", 40, 0, 100, 160},
        {"no rate faster than the pace", 1, 0, 5, 16},
    };
    const int64_t end = 1000 * Ms;
    for (const auto& c : cases)
        EXPECT_EQ(FramePace::WaitMs(end, c.costMs * Ms, end + c.sinceMs * Ms, c.minGapMs), c.waitMs) << c.what;
    // Without a rate of its own, the pace alone.
    EXPECT_EQ(FramePace::WaitMs(end, 2 * Ms, end + 6 * Ms), 10);
}
