#include "shell/vusk_panel_hold.h"

#include <gtest/gtest.h>

#include <vector>

// The panel goes only after the hold has run down on ticks not held; a key while shown restarts
// the hold and does not show the panel twice.
TEST(VuskPanelHold, ShowsOnceAndGoesWhenTheHoldRunsOut)
{
    TVuskPanelHold hold(3);
    std::vector<bool> told;
    hold.OnShow = [&](bool Show) { told.push_back(Show); };

    hold.Tick(false);
    EXPECT_TRUE(told.empty()) << "a hidden panel stays hidden";

    hold.Show();
    hold.Tick(false);
    hold.Tick(true);   // held: the mouse over the head controls or the panel
    EXPECT_EQ(hold.Hold(), 2);
    hold.Show();
    EXPECT_EQ(hold.Hold(), 3) << "a key restarts the hold";
    hold.Tick(false);
    hold.Tick(false);
    EXPECT_TRUE(hold.Shown());
    hold.Tick(false);
    EXPECT_FALSE(hold.Shown());
    EXPECT_EQ(hold.Hold(), 0);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}
