#include "pellix/sector/sector_modes.h"

#include <gtest/gtest.h>

using namespace Pellix;

TEST(SectorModes, FirstStartIsFullCircleInModeThreeAtVeryFastUnlocked)
{
    const TSectorPlan S = PlanSector(DefaultSectorIdx, DefaultSectorMode);
    EXPECT_EQ(S.Caption, QString::fromUtf8("360\xc2\xb0"));
    EXPECT_EQ(S.DisplayMode, 4);
    EXPECT_EQ(S.ScanMode, 4);
    EXPECT_EQ(S.Width, 360);
    EXPECT_TRUE(S.SetDirection);
    EXPECT_EQ(S.Direction, 0);
    EXPECT_FALSE(S.DrawSector);
    EXPECT_FALSE(S.DisplayMax);

    const int Idx = ResIdxOfCode(DefaultResCode, riNormal);
    EXPECT_EQ(Idx, riVeryFast);
    const TResPlan R = PlanResolution(Idx, 300, false);
    EXPECT_EQ(R.Caption, "Very Fast");
    EXPECT_EQ(R.Resolution, 0);
    EXPECT_FALSE(R.ScreenLock);
}
