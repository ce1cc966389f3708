// The sector views, sector modes and resolution modes as Pellix's head logic applies them to the
// real head controller and picture.

#include "pellix/sector/sector_modes.h"
#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/sonar_head/pellix_sonar_head_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace PellixSonarHeadFixture;
using Pellix::TPellixSonarHead;

namespace {

// Drives the sector view, sector mode and resolution mode logic through a real TPellixSonarHead
// built by PellixHeadRig. Each test checks what reaches the sonar client (scan mode, width,
// direction, resolution, screen lock, bins per metre), the picture (display mode, sector limits,
// radius) and the recorded view's captions. The rig's start() builds the head before any sonar
// data, while startPinging() lets data arrive first, which is what allows Very Fast to lock the
// screen. Both take the stored sector index, sector mode and resolution code, in that order.
QString headDeg(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The index of a range scale in the rig's list.
void rangeTo(TConSonar& S, int Scale)
{
    // Sets each index in turn until its scale matches, so the range is left at that index; if none
    // matches, the last index tried stays set.
    for (int i = 0; i < S.RangeCount(); ++i) {
        S.RangeIdx()->SetValue(i);
        if (int(S.RangeScale()) == Scale)
            return;
    }
    // FAIL returns from this helper only, so the calling test goes on with whatever range was
    // left.
    FAIL() << "no range of scale " << Scale;
}

}  // namespace

TEST(SectorModes, FirstStartOnTheHeadIsFullCircleVeryFastUnlocked)
{
    PellixHeadRig rig;
    TPellixSonarHead& h = rig.start();
    TConSonar& s = h.SonClient();
    EXPECT_EQ(rig.view.SectorCaption, headDeg("360\xc2\xb0"));
    EXPECT_EQ(h.SectorIdx, 0);
    EXPECT_EQ(h.SectorMode, 3);
    EXPECT_EQ(rig.view.ResCaption, "Very Fast");
    EXPECT_EQ(h.ResIdx, Pellix::riVeryFast);
    // Before any data Very Fast is not allowed to lock, so resolution 0 runs unlocked.
    EXPECT_FALSE(h.VeryFastAllowed);
    EXPECT_EQ(s.GetResolution(), 0);
    EXPECT_FALSE(s.ScreenLock());
    EXPECT_EQ(s.ScanMode(), 4);
    EXPECT_EQ(s.GetScanWidth(), 360);
    EXPECT_EQ(rig.plot.DisplayMode(), TBasicSonPlot::dmCentre);
    EXPECT_FALSE(rig.plot.SectorOn());
    EXPECT_FALSE(rig.plot.DisplayMax());
}

TEST(SectorModes, VeryFastAtRangeThreeHundredLocksAndAtThreeHundredOneDoesNot)
{
    PellixHeadRig rig;
    // The stored range list puts scales 300 and 301 side by side, so rangeTo can reach both sides
    // of the lock threshold.
    rig.reg.WriteString(Pellix::SonarHeadKey, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,301,1000"));
    TPellixSonarHead& h = rig.startPinging();
    TConSonar& s = h.SonClient();
    ASSERT_TRUE(h.VeryFastAllowed) << "board type 1";

    struct Row {
        int Scale, BinsPerMetre, Resolution;
        bool Lock;
    };
    for (const Row& r : {Row{50, 30, 1, true}, Row{200, 15, 1, true}, Row{300, 10, 1, true}, Row{301, 10, 0, false},
                         Row{1000, 10, 0, false}}) {
        SCOPED_TRACE(r.Scale);
        rangeTo(s, r.Scale);
        // Setting the index alone does not re-plan; the head's range click applies the resolution
        // plan for the new scale.
        h.RangeClick();
        EXPECT_EQ(s.BinsPerMetre[0], r.BinsPerMetre);
        EXPECT_EQ(s.GetResolution(), r.Resolution);
        EXPECT_EQ(s.ScreenLock(), r.Lock);
    }
}

TEST(SectorModes, VeryFastDensityReachesTheHeadsBinsWhenUnlocked)
{
    // Before any data Very Fast runs unlocked at resolution 0: the bins come from the density.
    PellixHeadRig rig;
    TPellixSonarHead& h = rig.start();
    TConSonar& s = h.SonClient();
    struct Row {
        int Scale, BinsPerMetre;
    };
    for (const Row& r : {Row{50, 30}, Row{100, 25}, Row{200, 15}, Row{50, 30}}) {
        SCOPED_TRACE(r.Scale);
        rangeTo(s, r.Scale);
        h.RangeClick();
        ASSERT_EQ(s.BinsPerMetre[0], r.BinsPerMetre);
        ASSERT_FALSE(s.ScreenLock());
        // Bins follow density times scale over ten, e.g. 30 per metre at scale 50 gives 150,
        // within 2%; going back to 50 last shows the bins are not left over from scale 200.
        const double expected = r.BinsPerMetre * r.Scale / 10.0;
        EXPECT_NEAR(s.Params().Bins(), expected, expected * 0.02) << "bins of the new density, not the last one's";
    }
}

TEST(SectorModes, NinetyDegreesPointingAtZeroHasLimitsAroundTheStern)
{
    PellixHeadRig rig;
    // Stored view 3 (90°), mode 1 and resolution code 1, which maps to Normal.
    TPellixSonarHead& h = rig.startPinging({3, 1, 1});
    TConSonar& s = h.SonClient();
    EXPECT_EQ(rig.view.SectorCaption, headDeg("90\xc2\xb0"));
    EXPECT_EQ(rig.view.ResCaption, "Normal");
    EXPECT_EQ(s.GetResolution(), 3);
    EXPECT_EQ(s.ScanMode(), 1);
    EXPECT_EQ(s.GetScanWidth(), 90);
    EXPECT_EQ(s.GetScanDir(), 180);
    EXPECT_EQ(rig.plot.DisplayMode(), TBasicSonPlot::dmDown);
    EXPECT_TRUE(rig.plot.SectorOn());
    EXPECT_EQ(rig.plot.RadiusPct(), 75);

    // The shift comes from the low byte of the head's step for resolution 3, rounded from step ×
    // 0.9 / 16.
    const int step = s.Steps[3] & 0xFF;
    const int shift = int(std::lround(step * 0.9 / 16));
    // Mode 1 centres the sector on 0, so half of 90° (800) folds the left limit below zero to 6400
    // - 800.
    EXPECT_EQ(rig.plot.SectorLL(), 6400 - 800 + shift);
    EXPECT_EQ(rig.plot.SectorRL(), 800 + shift);
}

TEST(SectorModes, SixSectorAndThreeResolutionClicksOnTheHeadReturn)
{
    PellixHeadRig rig;
    TPellixSonarHead& h = rig.startPinging();
    TConSonar& s = h.SonClient();
    const auto state = [&] {
        return std::make_tuple(rig.view.SectorCaption, rig.view.ResCaption, int(s.ScanMode()), s.GetScanWidth(),
                               s.GetResolution(), s.ScreenLock(), int(rig.plot.DisplayMode()), rig.plot.SectorOn(),
                               rig.plot.DisplayMax());
    };
    // The resolution as the head's data allows it now.
    h.ApplyResMode();
    // The baseline is taken after the resolution is applied, so six sector clicks and then three
    // resolution clicks must each bring the whole snapshot back to it.
    const auto before = state();
    QStringList captions;
    for (int i = 0; i < 6; ++i) {
        h.SectorClick();
        captions << rig.view.SectorCaption;
    }
    // Starting from view 0, the first click shows 180° and the sixth wraps back to 360°.
    EXPECT_EQ(captions, QStringList({headDeg("180\xc2\xb0"), headDeg("135\xc2\xb0"), headDeg("90\xc2\xb0"), headDeg("90\xc2\xb0[Lrge]"),
                                     headDeg("45\xc2\xb0[Lrge]"), headDeg("360\xc2\xb0")}));
    EXPECT_EQ(state(), before);

    QStringList modes;
    for (int i = 0; i < 3; ++i) {
        h.ResClick();
        modes << rig.view.ResCaption;
    }
    EXPECT_EQ(modes, QStringList({"Normal", "Fast", "Very Fast"}));
    EXPECT_EQ(state(), before);

    // The popup's sector-direction button steps the mode down, 0 wrapping to 3.
    QList<int> dirs;
    for (int i = 0; i < 4; ++i) {
        h.SectorDirectionClick();
        dirs << h.SectorMode;
    }
    EXPECT_EQ(dirs, QList<int>({2, 1, 0, 3}));
}

TEST(SectorModes, ResModeRoundTripAndStoredIndexesChecked)
{
    for (const int res : {0, 1, 2}) {
        SCOPED_TRACE(res);
        PellixHeadRig rig;
        TPellixSonarHead& h = rig.start({2, 0, 0});
        // ResClick cycles through three modes, so this stops within three clicks.
        while (h.ResIdx != res)
            h.ResClick();
        const Pellix::TSonarHeadSettings saved = h.Settings();
        // Dropping the head makes start(saved) build a fresh one from the saved settings alone.
        rig.head.reset();
        TPellixSonarHead& again = rig.start(saved);
        EXPECT_EQ(again.ResIdx, res);
        EXPECT_EQ(again.SectorIdx, 2);
        EXPECT_EQ(again.SectorMode, 0);
    }

    // Out of their tables the stored values take their defaults; the picture's and head's
    // settings come out as on a first start.
    PellixHeadRig rig;
    // Index 9, mode -4 and code 7 all lie outside their tables.
    TPellixSonarHead& h = rig.start({9, -4, 7});
    EXPECT_EQ(h.SectorIdx, 0);
    EXPECT_EQ(h.SectorMode, 3);
    EXPECT_EQ(h.ResIdx, Pellix::riVeryFast);
    EXPECT_EQ(rig.view.SectorCaption, headDeg("360\xc2\xb0"));
    h.SetSectorMode(4);
    EXPECT_EQ(h.SectorMode, 3) << "the popup's mode is taken in 0..3 only";
    h.SectorIdx = 17;   // as a caller might leave it
    // An out-of-table index left on the head falls back to view 0 and its full-circle caption.
    h.ApplySectorMode(12);
    EXPECT_EQ(h.SectorIdx, 0);
    EXPECT_EQ(rig.view.SectorCaption, headDeg("360\xc2\xb0"));
}
