#pragma once

// TSonarPingRoad: the one road a scanning head's pings take to its picture, whichever host holds
// the head and the picture (the Sonar pane, the Tavix pane, Pellix's window). The controller
// parses each line once and hands the ping on with its OnPing event; the road takes that parse as
// it comes. The ping takes the ship's fix when the host gives a ship, goes through the filter
// (when the host has one and it filters or detects), then the interpolator (when on), then to the
// picture. The road owns the sonar tools it is built with and follows the head's range, units and
// bins; the acoustic zoom frame asks the head for its window through it.

#include "sonar/sonar_pane_tools.h"
#include "sonar/sonar_ping.h"

#include <functional>
#include <memory>

class QObject;
class QString;
class TRegistryCtrl;
class TConSonar;
class TSonPlot;

class TSonarPingRoad
{
public:
    // The tools come from SonarToolFactories(): the interpolator, the picture's popups and the
    // acoustic zoom always (when registered), the filter only WithFilter. Owner is handed to the
    // factories.
    TSonarPingRoad(TConSonar& Head, TSonPlot& Plot, QObject* Owner, bool WithFilter);
    ~TSonarPingRoad();
    TSonarPingRoad(const TSonarPingRoad&) = delete;
    TSonarPingRoad& operator=(const TSonarPingRoad&) = delete;

    // The fix each ping carries; none: the picture asks its own ship source.
    const TShipSource* Ship = nullptr;

    // One ping of the head's data as its OnPing event hands it (a bare line: the picture
    // parses a copy).
    void Ping(const TSonarPing& Ping);
    // The head's parameters changed: the picture's range and unit, the zoom frame's bins.
    void ApplyRangeAndBins();
    // The zoom frame moved or closed: the head gets the window, or the zoom ends.
    void PlotAcoZoom();
    // The interpolator fills at the head's finest step and bridges gaps up to its coarsest.
    void ApplyInterpolatorSteps();
    // The tools' settings under Key: the picture's popups, the acoustic zoom, the filter (where
    // the road has one), then the host's own (Between, in its order), then the interpolator. A
    // load ends with the zoom's form shown as the head can send.
    void LoadToolSettings(TRegistryCtrl& Reg, const QString& Key, const std::function<void()>& Between);
    void SaveToolSettings(TRegistryCtrl& Reg, const QString& Key, const std::function<void()>& Between);

    TSonarFilterTool* Filter() const { return filter.get(); }
    TSonarInterpolatorTool* Interpolator() const { return interpolator.get(); }
    TSonarPictureTool* PictureTool() const { return pictureTool.get(); }
    TSonarAcoZoomTool* AcoZoom() const { return acoZoom.get(); }

private:
    void afterFilter(const TSonarPing& Ping);
    void eachToolSettings(void (TSonarTool::*Op)(TRegistryCtrl*, const QString&), TRegistryCtrl& Reg,
                          const QString& Key, const std::function<void()>& Between);

    TConSonar& head;
    TSonPlot& plot;
    std::unique_ptr<TSonarFilterTool> filter;
    std::unique_ptr<TSonarInterpolatorTool> interpolator;
    std::unique_ptr<TSonarPictureTool> pictureTool;
    std::unique_ptr<TSonarAcoZoomTool> acoZoom;
};
