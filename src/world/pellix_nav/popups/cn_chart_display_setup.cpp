/*
 * Keeps the popup's trail-length control in step with the chart world. Refresh shows the world's
 * length, and a click made once the popup is ready is clamped to the allowed range, applied, and
 * then shown back.
 */
#include "world/pellix_nav/popups/cn_chart_display_setup.h"

#include "world/chart_world/chart_world_model.h"

#include <algorithm>

TCNChartDisplaySetup::TCNChartDisplaySetup(TCNChartDisplayView& View, TCN_D3DWorldModel* World)
    : view(View), world(World)
{
}

void TCNChartDisplaySetup::Refresh()
{
    if (world)
        view.ShowSnailPoints(world->SnailLength());
}

void TCNChartDisplaySetup::SnailPointsClicked(int Points, bool Ready)
{
    if (!Ready || !world)
        return;
    world->SetSnailLength(std::clamp(Points, CNChartDisplaySetup::MinSnailLength, CNChartDisplaySetup::MaxSnailLength));
    Refresh();
}
