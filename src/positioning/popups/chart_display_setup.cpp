/*
 * Links the chart popup to its chart: each accepted click changes the chart's snail length or zoom
 * clamp, then Refresh shows the chart's values again.
 */
#include "positioning/popups/chart_display_setup.h"

#include "positioning/chart_2d/chart_view.h"

#include <algorithm>

TChartDisplaySetup::TChartDisplaySetup(TChartDisplayView& View, TChartView* Chart) : view(View), chart(Chart) {}

void TChartDisplaySetup::Refresh()
{
    if (!chart)
        return;
    view.ShowSnailPoints(chart->MaxNavPoints());
    view.ShowZoomClamp(chart->ClampZoom);
}

void TChartDisplaySetup::SnailPointsClicked(int Points, bool Ready)
{
    if (!Ready || !chart)
        return;
    // The popup's range bounds the request: 500 points becomes 200, and 3 becomes 10.
    chart->SetMaxNavPoints(std::clamp(Points, ChartDisplaySetup::MinSnailPoints, ChartDisplaySetup::MaxSnailPoints));
    Refresh();
}

void TChartDisplaySetup::ZoomClampClicked(bool On, bool Ready)
{
    if (!Ready || !chart)
        return;
    // Takes effect at the next zoom; the chart is not redrawn for it.
    chart->ClampZoom = On;
    Refresh();
}
