#pragma once

// TChartDisplaySetup: what the chart's "Chart " popup does, apart from its widgets: the length of
// the chart's two snail trails and its zoom clamp. A new length empties both trails. Whatever
// shows goes through TChartDisplayView.

class TChartView;

namespace ChartDisplaySetup {

// The snail length the popup offers, and its design value.
constexpr int MinSnailPoints = 10, MaxSnailPoints = 200, DesignSnailPoints = 100;

} // namespace ChartDisplaySetup

class TChartDisplayView
{
public:
    virtual ~TChartDisplayView() = default;
    virtual void ShowSnailPoints(int Points) = 0;
    virtual void ShowZoomClamp(bool On) = 0;
};

class TChartDisplaySetup
{
public:
    // Chart may be none: nothing shows or changes.
    TChartDisplaySetup(TChartDisplayView& View, TChartView* Chart);

    // The chart's values to the view.
    void Refresh();
    // The operator's changes, taken only once the popup is ready; the length limited to the
    // popup's range.
    void SnailPointsClicked(int Points, bool Ready);
    void ZoomClampClicked(bool On, bool Ready);

private:
    TChartDisplayView& view;
    TChartView* chart;
};
