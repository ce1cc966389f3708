/*
 * Keeps the snail trail length in step between the popup's view, the chart world and the window
 * that opened the popup.
 */
#include "positioning/window_3d/popups/cn_chart_display_setup.h"

#include "positioning/window_3d/popups/cn_chart_display_host.h"
#include "scene/chart_3d_world/chart_world_model.h"

#include <algorithm>

TCNChartDisplaySetup::TCNChartDisplaySetup(TCNChartDisplayView& View, TCN_D3DWorldModel* World,
                                           TCNChartDisplayHost* Host, QObject* HostObject)
    : view(View), world(World), host(Host), hostObject(HostObject), guarded(HostObject != nullptr)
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
    // Out-of-range input is pulled to the nearest bound rather than refused: 5 becomes 10, 2000
    // becomes 1000.
    const int length = std::clamp(Points, CNChartDisplaySetup::MinSnailLength, CNChartDisplaySetup::MaxSnailLength);
    world->SetSnailLength(length);
    Refresh();
    // guarded is true only when a HostObject was given; the host is then skipped once that object
    // is gone and the QPointer reads null.
    if (host && !(guarded && !hostObject))
        host->ChartSnailLengthChanged(length);
}
