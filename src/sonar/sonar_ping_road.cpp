/*
 * Builds the sonar tools from the registered factories and chains their callbacks into one road. A
 * ping takes the host's ship fix, passes through the filter when it filters or detects, then
 * through the interpolator when it is on, and finally reaches the plot. The filter's output
 * re-enters the road at afterFilter, while the interpolator's output goes straight to the plot.
 * Range, bins, the zoom window and the interpolator steps follow the head. Settings are loaded and
 * saved in a fixed tool order around the host's own.
 */
#include "sonar/sonar_ping_road.h"

#include "sonar/con_sonar.h"
#include "sonar/son_plot.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

TSonarPingRoad::TSonarPingRoad(TConSonar& Head, TSonPlot& Plot, QObject* Owner, bool WithFilter)
    : head(Head), plot(Plot)
{
    const TSonarToolFactories& tools = SonarToolFactories();
    if (WithFilter && tools.Filter)
        filter = tools.Filter(Owner);
    if (tools.Interpolator)
        interpolator = tools.Interpolator(Owner);
    if (tools.Picture)
        pictureTool = tools.Picture(plot);
    if (tools.AcoZoom)
        acoZoom = tools.AcoZoom(plot);
    // The filter's DoPaint flag is dropped; its output still has to pass the interpolator.
    if (filter)
        filter->OnFilter = [this](const TSonarPing& p, bool) { afterFilter(p); };
    if (interpolator)
        interpolator->OnInterpolate = [this](const TSonarPing& p, bool DoPaint) { plot.AddPing(p, DoPaint, false); };
    if (acoZoom)
        acoZoom->OnAcoZoom = [this] { PlotAcoZoom(); };
}

TSonarPingRoad::~TSonarPingRoad()
{
    // The zoom settings (and a popup still open) may outlive the tool.
    if (acoZoom)
        acoZoom->OnAcoZoom = nullptr;
}

void TSonarPingRoad::Ping(const TSonarPing& Ping)
{
    // A copy, so the fix is set without touching the caller's ping.
    TSonarPing ping = Ping;
    if (Ship)
        ping.Ship = Ship->Fix();
    // A filter with both filtering and detection off is skipped, as if absent.
    if (filter && (filter->FilterOn() || filter->DetectOn()))
        filter->FilterPing(ping);
    else
        afterFilter(ping);
}

void TSonarPingRoad::afterFilter(const TSonarPing& Ping)
{
    if (interpolator && interpolator->InterpolateOn())
        interpolator->Interpolate(Ping);
    else
        plot.AddPing(Ping, true, false);
}

void TSonarPingRoad::ApplyRangeAndBins()
{
    plot.SetRangeUnit(head.Units());
    // The range scale is truncated to whole units.
    plot.SetRange(int(head.RangeScale()));
    // An unchanged count would ask the head for the same zoom window again.
    const int bins = head.Params().Bins();
    if (acoZoom && acoZoom->Bins() != bins)
        acoZoom->SetBins(bins);
}

void TSonarPingRoad::PlotAcoZoom()
{
    if (acoZoom && acoZoom->FormVisible(QStringLiteral("AcoZoomFormEnable"))) {
        TAcoZoomRequest z = acoZoom->ZoomRequest();
        constexpr size_t ZoomFactorAt = 8;   // after the sector and bin words
        // The magnifier zoom is rounded to an integer: 3.4 sends 3, and 2.5 sends 2 under the
        // default round-to-even mode. Without a picture tool the factor is 1.
        z[ZoomFactorAt] = uint8_t(std::nearbyint(pictureTool ? pictureTool->MagnifierZoom() : 1.0));
        head.SendZoomParams(z);
    } else {
        // Reached with no zoom tool or with its form hidden, so the head stops zooming.
        head.SendAcoZoomOff();
    }
}

void TSonarPingRoad::ApplyInterpolatorSteps()
{
    if (interpolator)
        interpolator->SetSteps(head.Steps[3] & 0xFF, head.Steps[0] & 0xFF);
}

void TSonarPingRoad::LoadToolSettings(TRegistryCtrl& Reg, const QString& Key, const std::function<void()>& Between)
{
    eachToolSettings(&TSonarTool::LoadSettings, Reg, Key, Between);
    if (acoZoom)
        acoZoom->ShowForm(head.CanSend());
}

void TSonarPingRoad::SaveToolSettings(TRegistryCtrl& Reg, const QString& Key, const std::function<void()>& Between)
{
    eachToolSettings(&TSonarTool::SaveSettings, Reg, Key, Between);
}

void TSonarPingRoad::eachToolSettings(void (TSonarTool::*Op)(TRegistryCtrl*, const QString&), TRegistryCtrl& Reg,
                                      const QString& Key, const std::function<void()>& Between)
{
    // Absent tools are skipped; the order is picture, acoustic zoom, filter.
    const std::array<TSonarTool*, 3> first{pictureTool.get(), acoZoom.get(), filter.get()};
    for (TSonarTool* t : first)
        if (t)
            (t->*Op)(&Reg, Key);
    // Between runs even when no tool exists, and the interpolator always comes after it.
    Between();
    if (interpolator)
        (interpolator.get()->*Op)(&Reg, Key);
}
