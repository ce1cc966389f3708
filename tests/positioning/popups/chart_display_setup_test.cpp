// The "Chart " popup's logic on a recording view over a chart view: what it shows, when a change
// counts, and the snail length's limits.

#include "positioning/chart_2d/chart_rig.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/popups/chart_display_setup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every ShowSnailPoints and ShowZoomClamp call in order, so a test can check both the
// values shown and how many refreshes happened.
class TRecordingChartDisplayView : public TChartDisplayView
{
public:
    std::vector<int> Points;
    std::vector<bool> Clamps;
    void ShowSnailPoints(int P) override { Points.push_back(P); }
    void ShowZoomClamp(bool On) override { Clamps.push_back(On); }
};

// A setup bound to a chart view that has a 100 by 100 chart loaded, a snail length of 100 and 30
// points in each trail.
struct ChartDisplayRig
{
    ChartTest::ChartRig charts;
    TChartView chart{ChartTest::DpiFor1m};
    TRecordingChartDisplayView view;
    TChartDisplaySetup setup{view, &chart};

    ChartDisplayRig()
    {
        charts.addChart(QStringLiteral("Harbour"), ChartTest::pixelCoded(100, 100), 100, 100, 0, 0);
        chart.ChartRoot = &charts.store;
        chart.ChartKey = ChartTest::ChartKey;
        chart.SetClientSize(200, 200);
        EXPECT_TRUE(chart.LoadChart(QStringLiteral("Harbour")));
        chart.SetMaxNavPoints(100);
        // Both snail indices 0 and 1 get every point, so a test can see that a length change
        // empties both trails and not just the first.
        for (int i = 0; i < 30; ++i)
            for (uint8_t snail : {uint8_t(0), uint8_t(1)}) {
                TNAVSnailPt pt;
                pt.SnailIndex = snail;
                pt.Point.Grid.Easting = i;
                pt.Point.Grid.Northing = i;
                chart.AddSnailPoint(pt);
            }
    }
};

TEST(PositioningPopups, ChartDisplaySnailLengthEmptiesBothTrailsWithinLimits)
{
    struct Case
    {
        int Asked, Taken;
    };
    // Asked lengths from 10 to 200 are taken as they are, 5 and 0 rise to 10, and 500 falls to
    // 200; each case builds a fresh rig because the change empties the trails.
    for (const Case& c : {Case{50, 50}, Case{10, 10}, Case{200, 200}, Case{5, 10}, Case{0, 10}, Case{500, 200}}) {
        ChartDisplayRig r;
        ASSERT_EQ(r.chart.Snails[1].Count, 30);
        r.setup.SnailPointsClicked(c.Asked, true);
        EXPECT_EQ(r.chart.MaxNavPoints(), c.Taken) << c.Asked;
        for (const TNavSnailRec& s : r.chart.Snails) {
            EXPECT_EQ(s.Count, 0) << c.Asked;
            EXPECT_EQ(s.Capacity, c.Taken) << c.Asked;
        }
        // The view is refreshed exactly once, and with the length that was taken rather than the
        // one asked for.
        EXPECT_EQ(r.view.Points, std::vector<int>{c.Taken}) << "refreshed after the change";
    }
}

TEST(PositioningPopups, ChartDisplayRefreshesAndWaitsUntilReady)
{
    ChartDisplayRig r;
    r.chart.ClampZoom = false;
    // Refresh shows the chart's current state: its snail length of 100 and the clamp that was just
    // turned off.
    r.setup.Refresh();
    EXPECT_EQ(r.view.Points, std::vector<int>{100});
    EXPECT_EQ(r.view.Clamps, std::vector<bool>{false});

    // With the last argument false, neither click reaches the chart: the length stays 100, the
    // trail keeps its 30 points and the clamp stays off.
    r.setup.SnailPointsClicked(40, false);
    r.setup.ZoomClampClicked(true, false);
    EXPECT_EQ(r.chart.MaxNavPoints(), 100);
    EXPECT_EQ(r.chart.Snails[0].Count, 30);
    EXPECT_FALSE(r.chart.ClampZoom);

    r.setup.ZoomClampClicked(true, true);
    EXPECT_TRUE(r.chart.ClampZoom);
    EXPECT_EQ(r.view.Clamps.back(), true);
    EXPECT_EQ(r.chart.Snails[0].Count, 30) << "the clamp leaves the trails";

    TRecordingChartDisplayView v;
    // With no chart, Refresh and a click show nothing and leave the view untouched.
    TChartDisplaySetup none(v, nullptr);
    none.Refresh();
    none.SnailPointsClicked(50, true);
    EXPECT_TRUE(v.Points.empty());
}

} // namespace
