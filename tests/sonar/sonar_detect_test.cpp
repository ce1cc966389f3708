#include "sonar_tools_fixture.h"

#include "sonar/sonar_detect.h"
#include "sonar/sonar_filter.h"
#include "support/link_hook_capture.h"

#include <gtest/gtest.h>

using namespace SonarToolsFixture;

namespace {

struct TargetDetect : ::testing::Test
{
    TTargetList list;
    std::vector<TDetectInfo> reports;
    int changes = 0;

    void SetUp() override
    {
        list.OnDetect = [this](TTargetList*, const TDetectInfo& i) { reports.push_back(i); };
        list.OnChanged = [this](TTargetList*) { ++changes; };
    }
    // One analysed toolPing: its bearing, then its cells (bins of level 100), as the filter does.
    void cells(int bearing, const std::vector<int>& bins, int range = 100, int binCount = 100, double arc = 0.5)
    {
        list.NextBearing(bearing);
        for (int b : bins)
            if (!list.AddToTarget(b, 100))
                list.AddTarget(bearing, b, binCount, range, 100, arc);
    }
};

} // namespace

TEST_F(TargetDetect, ATargetIsReportedWhenItsCellsOutnumberTwiceItsBearings)
{
    for (int n : {6, 4}) {
        SCOPED_TRACE(n);
        reports.clear();
        std::vector<int> bins;
        for (int b = 20; b < 20 + n; ++b)
            bins.push_back(b);
        cells(3200, bins);   // one target of n cells
        cells(3216, {});   // continues: two bearings
        EXPECT_EQ(list.Count(), 1);
        EXPECT_TRUE(reports.empty());
        cells(3232, {});   // ends: reported when n div 2 > 2
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(reports.size(), n == 6 ? 1u : 0u);
    }
}

TEST_F(TargetDetect, OneStrongBinNeverReports)
{
    TSonarFilter f;
    std::vector<TDetectInfo> found;
    f.OnDetect = [&](TSonarFilter*, const TDetectInfo& i) { found.push_back(i); };
    f.SetDetectOn(true);
    Bytes strong(20, 0);
    strong[10] = 200;
    f.FilterPing(toolPing(100, strong));
    EXPECT_EQ(f.TargetCount(), 1);
    for (int k = 1; k < 4; ++k)
        f.FilterPing(toolPing(100 + 16 * k, Bytes(20, 0)));
    EXPECT_EQ(f.TargetCount(), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(TargetDetect, CellsJoinWithinFiveUnitsOfTheSpan)
{
    // Bins of 5.00 units: the next bin lies 5 beyond and joins. Bins of 5.01: it starts a target.
    cells(100, {10, 11}, 500, 100);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetTarget(0)->MaxBin, 11);
    list.Clear();
    cells(100, {10, 11}, 501, 100);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    cells(100, {10, 9}, 500, 100);   // 5 nearer joins too
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetTarget(0)->MinBin, 9);
}

TEST_F(TargetDetect, TheEarlierTargetTakesACellBothWouldTake)
{
    cells(100, {10, 20});   // two targets 10 units apart, spans overlapping at their margins
    ASSERT_EQ(list.Count(), 2);
    list.AddToTarget(15, 100);   // 5 from each
    EXPECT_EQ(list.GetTarget(0)->Cells.size(), 2u);
    EXPECT_EQ(list.GetTarget(1)->Cells.size(), 1u);
}

TEST_F(TargetDetect, AReportMeasuresTheTarget)
{
    cells(3200, {10, 11, 12, 13, 14, 15});
    cells(3216, {10, 11, 12, 13});
    cells(3232, {});
    cells(3248, {});
    ASSERT_EQ(reports.size(), 1u);
    const TDetectInfo& i = reports[0];
    // Runs: 6 cells from bin 10 (middle 13), 4 from bin 10 (middle 12); 0.5 across a bin, 1 along.
    EXPECT_DOUBLE_EQ(i.Width, 12.5);
    EXPECT_DOUBLE_EQ(i.Length, 6);
    EXPECT_DOUBLE_EQ(i.Area, 6.5 * 6 + 6 * 4);
    EXPECT_EQ(i.CellCount, 10);
    EXPECT_EQ(i.TotalLevel, 1000);
    EXPECT_EQ(i.MaxLevel, 100);
    EXPECT_DOUBLE_EQ(i.Density, 10 / (12.5 * 6));
    EXPECT_DOUBLE_EQ(i.PeakFill, 1000 / (100 * 12.5));
    EXPECT_DOUBLE_EQ(i.ScaleFill, 1000 / (12.5 * 255));
    EXPECT_DOUBLE_EQ(i.Aspect, 12.5 / 6);
    EXPECT_DOUBLE_EQ(i.ArcPerBin, 0.5);
    // Near straight up the screen: distances 11..16 along Y.
    EXPECT_NEAR(i.Y1, 11, 0.01);
    EXPECT_NEAR(i.Y2, 16, 0.01);
    EXPECT_LE(i.X1, i.X2);
    EXPECT_DOUBLE_EQ(i.CentreX, (i.X1 + i.X2) / 2);
    EXPECT_DOUBLE_EQ(i.CentreY, (i.Y1 + i.Y2) / 2);
}

TEST_F(TargetDetect, DegenerateTargetsAreDroppedWithoutReport)
{
    // Cells enough, but no width: a toolPing of step 0 has no arc.
    cells(3200, {10, 11, 12, 13, 14, 15}, 100, 100, 0.0);
    cells(3216, {10, 11, 12, 13}, 100, 100, 0.0);
    cells(3232, {});
    cells(3248, {});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(reports.empty());

    list.AddTarget(0, 5, 0, -3, 10, 1.0);   // no bins, no range: both count as 1
    EXPECT_EQ(list.GetTarget(0)->Bins, 1);
    EXPECT_EQ(list.GetTarget(0)->Range, 1);
}

TEST_F(TargetDetect, FilterReportsTargetsOnRawAndOnFilteredPings)
{
    TestSupport::LinkHookCapture hooks;
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered);
        TSonarFilter f;
        std::vector<TDetectInfo> found;
        int changed = 0;
        f.OnDetect = [&](TSonarFilter*, const TDetectInfo& i) { found.push_back(i); };
        f.OnChanged = [&](TSonarFilter*) { ++changed; };
        f.BeepOnDetect = true;
        f.SetDimensions(1);
        f.SetFilterOn(filtered);
        f.SetDetectOn(true);
        Bytes quiet(40, 5), echo(40, 5);
        for (int b = 20; b < 30; ++b)
            echo[size_t(b)] = 120;
        // Filtered, a bearing shows changes from its second pass: a quiet sweep first.
        const int first = filtered ? 0 : 1;
        for (int k = first; k < 2; ++k) {
            f.FilterPing(toolPing(1000, quiet, 16));
            f.FilterPing(toolPing(1016, quiet, 16));
            f.FilterPing(toolPing(1032, quiet, 16));
        }
        f.FilterPing(toolPing(1000, echo, 16));
        f.FilterPing(toolPing(1016, echo, 16));
        f.FilterPing(toolPing(1032, quiet, 16));
        f.FilterPing(toolPing(1048, quiet, 16));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].CellCount, 20);
        EXPECT_GT(changed, 0);
        f.Targets.AddTarget(0, 1, 10, 100, 50, 1.0);
        EXPECT_EQ(f.TargetCount(), 1);
        f.SetDetectOn(false);   // clears the targets
        EXPECT_EQ(f.TargetCount(), 0);
    }
    EXPECT_EQ(hooks.beeps.size(), 2u);
}
