#include "shell/spin_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step { int ms, step; };

// Drives the state machine on a simulated clock for holdMs, returning every step taken.
std::vector<Step> hold(TSpinState& s, int holdMs, int button = 1)
{
    std::vector<Step> steps;
    int due = -1;   // when the timer fires next
    int interval = 0;
    const auto apply = [&](const TSpinAction& a, int now) {
        if (a.StopTimer)
            due = -1;
        if (a.StartTimer > 0) {
            interval = a.StartTimer;
            due = now + interval;
        }
        if (a.Spin)
            steps.push_back({now, s.Increment});
    };
    apply(s.Press(button), 0);
    for (int now = 1; now <= holdMs; ++now) {
        if (due == now) {
            due = now + interval;
            apply(s.TimerFired(), now);
        }
    }
    apply(s.Release(), holdMs);
    return steps;
}

} // namespace

TEST(ImagePanels, SpinRepeatsThenAccelerates)
{
    TSpinState s;
    s.Delay = 200;
    s.Speed = 100;
    s.Increment = 1;
    s.AccelDelay = 500;
    s.AccelIncrement = 5;
    const std::vector<Step> steps = hold(s, 1050);
    const std::vector<std::pair<int, int>> expected = {
        {0, 1}, {300, 1}, {400, 1}, {500, 1}, {600, 1}, {700, 5}, {800, 5}, {900, 5}, {1000, 5}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].ms, expected[i].first) << i;
        EXPECT_EQ(steps[i].step, expected[i].second) << i;
    }
    EXPECT_EQ(s.Increment, 1) << "the step returns on release";
    EXPECT_FALSE(s.Pressed());

    // and again from the start on the next press
    EXPECT_EQ(hold(s, 650).back().step, 1);
}

TEST(ImagePanels, SpinWithoutDelayOrSpeedNeverRepeats)
{
    for (auto [delay, speed] : {std::pair{0, 100}, std::pair{200, 0}}) {
        TSpinState s;
        s.Delay = delay;
        s.Speed = speed;
        EXPECT_EQ(hold(s, 2000).size(), 1u) << delay << " " << speed;
    }
}

TEST(ImagePanels, DraggingOntoTheOtherButtonReversesTheRepeats)
{
    TSpinState s;
    EXPECT_TRUE(s.Press(0).Spin);
    const TSpinAction again = s.Press(1);   // moved onto the right button while held
    EXPECT_FALSE(again.Spin);
    EXPECT_EQ(again.StartTimer, 0);
    s.TimerFired();   // end of the first delay
    const TSpinAction repeat = s.TimerFired();
    EXPECT_TRUE(repeat.Spin);
    EXPECT_EQ(repeat.Button, 1);
}
