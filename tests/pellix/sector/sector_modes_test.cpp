/*
 * Checks the pure planning functions behind the sector and resolution buttons, each called with
 * explicit values and no shared state. It covers what each view index and mode plan (caption,
 * width, display and scan modes, direction, drawing flags) and how sector limits come from a
 * centre in 6400 units per turn plus a step shift. It also covers how the Very Fast plan's bins
 * and lock follow the range, how the buttons cycle and wrap, and how stored codes and indexes
 * round-trip or fall back to their defaults.
 */
#include "pellix/sector/sector_modes.h"

#include <gtest/gtest.h>

#include <set>

using namespace Pellix;

namespace {

// Builds captions from UTF-8 so the degree sign compares equal to PlanSector's.
QString Deg(const char* Text)
{
    return QString::fromUtf8(Text);
}

}  // namespace

TEST(SectorModes, FirstStartIsFullCircleInModeThreeAtVeryFastUnlocked)
{
    const TSectorPlan S = PlanSector(DefaultSectorIdx, DefaultSectorMode);
    EXPECT_EQ(S.Caption, Deg("360\xc2\xb0"));
    EXPECT_EQ(S.DisplayMode, 4);
    EXPECT_EQ(S.ScanMode, 4);
    EXPECT_EQ(S.Width, 360);
    EXPECT_TRUE(S.SetDirection);
    EXPECT_EQ(S.Direction, 0);
    EXPECT_FALSE(S.DrawSector);
    EXPECT_FALSE(S.DisplayMax);

    // The default code is a known one, so the current index passed (Normal) is ignored and Very
    // Fast comes out.
    const int Idx = ResIdxOfCode(DefaultResCode, riNormal);
    EXPECT_EQ(Idx, riVeryFast);
    // With Very Fast not allowed, range 300 gives resolution 0 unlocked, as before any head data.
    const TResPlan R = PlanResolution(Idx, 300, false);
    EXPECT_EQ(R.Caption, "Very Fast");
    EXPECT_EQ(R.Resolution, 0);
    EXPECT_FALSE(R.ScreenLock);
}

TEST(SectorModes, ModesPointTheSectorAndTheFullCircleKeepsItsOwnModes)
{
    struct Row {
        int Mode, Direction, DisplayMode, ScanMode, Centre;
    };
    // Each centre is the direction turned by half a circle in 6400 units per turn: mode 2 points
    // at 90°, 90 + 180 = 270°, and 270 × 6400 / 360 = 4800.
    for (const Row& R : {Row{0, 270, 2, 2, 1600}, Row{1, 180, 1, 1, 0}, Row{2, 90, 0, 0, 4800}, Row{3, 0, 3, 3, 3200}}) {
        SCOPED_TRACE(R.Mode);
        const TSectorDirection D = SectorDirection(R.Mode);
        EXPECT_EQ(D.Direction, R.Direction);
        EXPECT_EQ(D.DisplayMode, R.DisplayMode);
        EXPECT_EQ(D.ScanMode, R.ScanMode);
        EXPECT_EQ(D.Centre, R.Centre);

        // View 0 keeps display and scan mode 4 whatever the mode, yet still takes the mode's
        // direction; a narrow view such as 3 takes the mode's own display and scan modes.
        const TSectorPlan Full = PlanSector(0, R.Mode);
        EXPECT_EQ(Full.DisplayMode, 4);
        EXPECT_EQ(Full.ScanMode, 4);
        EXPECT_EQ(Full.Direction, R.Direction);
        const TSectorPlan Narrow = PlanSector(3, R.Mode);
        EXPECT_EQ(Narrow.DisplayMode, R.DisplayMode);
        EXPECT_EQ(Narrow.ScanMode, R.ScanMode);
        EXPECT_EQ(Narrow.Direction, R.Direction);
    }
}

TEST(SectorModes, EachViewSetsWidthCaptionSectorRadiusAndDisplayMax)
{
    struct Row {
        int Idx;
        const char* Caption;
        int Width;
        bool Draw, Direction, Radius75, DisplayMax;
    };
    // Only views 2 to 5 draw a sector and set limits, 180° sets no direction, and the two [Lrge]
    // views show the maximum display instead of the 75% radius.
    const Row Rows[] = {
        {0, "360\xc2\xb0", 360, false, true, false, false},
        {1, "180\xc2\xb0", 180, false, false, true, false},
        {2, "135\xc2\xb0", 135, true, true, true, false},
        {3, "90\xc2\xb0", 90, true, true, true, false},
        {4, "90\xc2\xb0[Lrge]", 90, true, true, false, true},
        {5, "45\xc2\xb0[Lrge]", 45, true, true, false, true},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Idx);
        const TSectorPlan P = PlanSector(R.Idx, 2);
        EXPECT_EQ(P.Caption, Deg(R.Caption));
        EXPECT_EQ(P.Width, R.Width);
        EXPECT_EQ(P.DrawSector, R.Draw);
        EXPECT_EQ(P.SetLimits, R.Draw);
        EXPECT_EQ(P.SetDirection, R.Direction);
        EXPECT_EQ(P.Radius75, R.Radius75);
        EXPECT_EQ(P.DisplayMax, R.DisplayMax);
    }
}

TEST(SectorModes, SectorLimitsAreCentreMinusAndPlusHalfWidthShiftedByTheStep)
{
    // S = Round(Step * 0.9 / 16), halves to even (80 gives 4.5).
    struct StepRow {
        int Step, S;
    };
    // 128 gives 7.2 and so 7, and 8 gives 0.45 and so 0.
    for (const StepRow& R : {StepRow{0, 0}, StepRow{8, 0}, StepRow{16, 1}, StepRow{32, 2}, StepRow{64, 4}, StepRow{80, 4},
                             StepRow{128, 7}}) {
        SCOPED_TRACE(R.Step);
        EXPECT_EQ(SectorStepShift(R.Step), R.S);
        // A 90° sector pointing at 0° straddles north: its left limit folds to 6400 - 800.
        const TSectorLimits L = SectorLimits(90, 1, R.Step);
        EXPECT_EQ(L.Left, 5600 + R.S);
        EXPECT_EQ(L.Right, 800 + R.S);
    }
    // The half width is half the angle in 6400 units per turn: 45° gives 22.5 × 6400 / 360 = 400.
    EXPECT_EQ(SectorHalfWidth(45), 400);
    EXPECT_EQ(SectorHalfWidth(90), 800);
    EXPECT_EQ(SectorHalfWidth(135), 1200);
    // Mode 0 centres on 1600, so 1600 ± 400 gives 1200 and 2000, each shifted by 1 for step 16.
    const TSectorLimits East = SectorLimits(45, 0, 16);
    EXPECT_EQ(East.Left, 1201);
    EXPECT_EQ(East.Right, 2001);
    // Mode 2 centres on 4800; ± 1200 gives 3600 and 6000, with no shift at step 0.
    const TSectorLimits West = SectorLimits(135, 2, 0);
    EXPECT_EQ(West.Left, 3600);
    EXPECT_EQ(West.Right, 6000);
}

TEST(SectorModes, VeryFastBinsAndLockFollowTheRange)
{
    struct Row {
        int R;
        bool Allowed;
        int Bins, Resolution;
        bool Lock;
    };
    // With Very Fast allowed, resolution 1 and the lock hold up to range 300 inclusive, while bins
    // per metre drop 40, 30, 25, 15, 10 as the range reaches 50, 100, 200 and 300; the not-allowed
    // rows keep those bins but give resolution 0 unlocked.
    const Row Rows[] = {
        {0, true, 40, 1, true},     {49, true, 40, 1, true},    {50, true, 30, 1, true},
        {99, true, 30, 1, true},    {100, true, 25, 1, true},   {199, true, 25, 1, true},
        {200, true, 15, 1, true},   {299, true, 15, 1, true},   {300, true, 10, 1, true},
        {301, true, 10, 0, false},  {1000, true, 10, 0, false}, {300, false, 10, 0, false},
        {10, false, 40, 0, false},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << "R " << R.R << " allowed " << R.Allowed);
        const TResPlan P = PlanResolution(riVeryFast, R.R, R.Allowed);
        EXPECT_TRUE(P.SetBinsPerMetre);
        EXPECT_EQ(P.BinsPerMetre, R.Bins);
        EXPECT_EQ(P.Resolution, R.Resolution);
        EXPECT_EQ(P.ScreenLock, R.Lock);
        EXPECT_EQ(P.Caption, "Very Fast");
    }
    // Normal and Fast lock at a fixed resolution (3 and 2) at this range and set no bins per
    // metre.
    const TResPlan Normal = PlanResolution(riNormal, 301, false);
    EXPECT_EQ(Normal.Caption, "Normal");
    EXPECT_EQ(Normal.Resolution, 3);
    EXPECT_TRUE(Normal.ScreenLock);
    EXPECT_FALSE(Normal.SetBinsPerMetre);
    const TResPlan Fast = PlanResolution(riFast, 301, false);
    EXPECT_EQ(Fast.Caption, "Fast");
    EXPECT_EQ(Fast.Resolution, 2);
    EXPECT_TRUE(Fast.ScreenLock);
    EXPECT_FALSE(Fast.SetBinsPerMetre);
}

TEST(SectorModes, ButtonsCycleBackAfterSixAndThreeClicks)
{
    int Idx = 0;
    std::set<QString> Seen;
    // Six clicks from view 0 show six distinct captions and end back at 0.
    for (int i = 0; i < SectorViewCount; ++i) {
        Idx = NextSectorIdx(Idx);
        Seen.insert(PlanSector(Idx, 3).Caption);
    }
    EXPECT_EQ(Idx, 0);
    EXPECT_EQ(Seen.size(), 6u);

    for (int Start : {riNormal, riFast, riVeryFast}) {
        int Res = Start;
        std::set<QString> Captions;
        // Each starting mode returns to itself after ResIdxCount clicks, passing all three
        // captions on the way.
        for (int i = 0; i < ResIdxCount; ++i) {
            Res = NextResIdx(Res);
            Captions.insert(ResCaption(Res));
        }
        EXPECT_EQ(Res, Start);
        EXPECT_EQ(Captions.size(), 3u);
    }
    EXPECT_EQ(NextResIdx(riNormal), riFast);
    EXPECT_EQ(NextResIdx(riFast), riVeryFast);
    // The popup's direction button steps down and wraps to 3.
    EXPECT_EQ(PreviousSectorMode(3), 2);
    EXPECT_EQ(PreviousSectorMode(0), 3);
}

TEST(SectorModes, ResModeCodeRoundTripsAndUnknownCodesKeepTheMode)
{
    // Codes do not follow the index order: Very Fast is stored as code 0.
    EXPECT_EQ(ResCodeOf(riVeryFast), 0);
    EXPECT_EQ(ResCodeOf(riNormal), 1);
    EXPECT_EQ(ResCodeOf(riFast), 2);
    for (int Idx : {riNormal, riFast, riVeryFast}) {
        for (int Current : {riNormal, riFast, riVeryFast})
            EXPECT_EQ(ResIdxOfCode(ResCodeOf(Idx), Current), Idx);
    }
    // Codes outside 0..2 keep the current mode instead of resetting it.
    for (int Code : {-1, 3, 99})
        for (int Current : {riNormal, riFast, riVeryFast})
            EXPECT_EQ(ResIdxOfCode(Code, Current), Current);
}

TEST(SectorModes, StoredIndexesOutsideTheTablesTakeTheirDefaults)
{
    for (int Bad : {-1, 6, 1000}) {
        // Out-of-range view indexes fall back to 0, the full circle, both when stored and when
        // planned directly.
        EXPECT_EQ(StoredSectorIdx(Bad), 0);
        EXPECT_EQ(PlanSector(Bad, 3).Caption, Deg("360\xc2\xb0"));
    }
    for (int Bad : {-1, 4, 1000}) {
        EXPECT_EQ(StoredSectorMode(Bad), 3);
        EXPECT_EQ(PlanSector(3, Bad).DisplayMode, 3);
        // A bad mode is taken as 3, centre 3200, so the 90° left limit is 3200 - 800.
        EXPECT_EQ(SectorLimits(90, Bad, 0).Left, 2400);
    }
    for (int Good = 0; Good < SectorViewCount; ++Good)
        EXPECT_EQ(StoredSectorIdx(Good), Good);
    for (int Good = 0; Good < SectorModeCount; ++Good)
        EXPECT_EQ(StoredSectorMode(Good), Good);
}
