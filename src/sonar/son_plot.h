#pragma once

// The sonar display: the polar picture fed with raw head-data messages. It parses each ping,
// stores it under its screen step and draws it, clears what lies outside a changed scan
// sector, keeps the ping's level statistics and a turn counter, and handles the pointer:
// markers A to H with their joining lines, a rubber band with its hint, and the cursor report
// that outside programs receive.

#include "core/con_msg.h"
#include "core/sonar_params.h"
#include "core/sonar_processor.h"
#include "sonar/basic_son_plot.h"
#include "sonar/sonar_ping.h"
#include "sonar/marker_manager.h"

#include <functional>
#include <memory>

class TSonPlot;
class TSonPlotSettings;
using TPeakEvent = std::function<void(TSonPlot* Sender, int Peak, int Avg)>;
using TCursorReportEvent = std::function<void(TBasicSonPlot* Sender, const TCursorReport& Rpt)>;

class TSonPlot : public TBasicSonPlot
{
    Q_OBJECT
    Q_PROPERTY(bool AutoMoveMarkers MEMBER AutoMoveMarkers)
    Q_PROPERTY(bool AutoRubberBand MEMBER AutoRubberBand)

public:
    // Markers of the display: A..H, the lines A-B, C-D, E-F, G-H, and the rubber band.
    static constexpr int MarkerCount = 8, FirstLine = 8, BandMarker = 12;
    static constexpr uint8_t MarkerColour = 128;

    explicit TSonPlot(QObject* owner = nullptr);
    ~TSonPlot() override;

    // Draws one ping as its controller parsed it, copying its samples once into the ping's
    // slot; DoPaint repaints what it touched at once, else that waits for a later ping that
    // paints. AcoZoom takes the samples of its acoustic zoom record. A ping without a fix takes
    // the Ship source's; a bare line is parsed here first (a copy: the parser works in place).
    void AddPing(const TSonarPing& Ping, bool DoPaint, bool AcoZoom = false);
    void AddPing(const TConMsgView& Msg, bool DoPaint, bool AcoZoom = false);
    void AddAcoZoomPing(const TSonarPing& Ping, bool DoPaint) { AddPing(Ping, DoPaint, true); }
    void AddAcoZoomPing(const TConMsgView& Msg, bool DoPaint) { AddPing(Msg, DoPaint, true); }
    // Outside a sector scan whose limits changed, the stored pings are freed (and painted out).
    void SetScanLimits(int LL, int RL, bool Erase, bool Continuous);
    void CursorReport(TCursorReport& Rpt);

    void Rebuild(bool Full) override;
    void Loaded() override;   // the magnifier's too
    void Layout() override;   // the magnifier follows the display's size
    void MouseMove(int X, int Y) override;
    void MouseDown(Qt::MouseButton Button, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, int X, int Y) override;

    TMarkerManager& Markers() { return *markers; }
    // The holder of the display's settings, magnifier and acoustic zoom while it lives: pings
    // redraw the magnifier and feed the zoom picture, cursor moves drag either.
    TSonPlotSettings* Settings() const { return settings; }
    void SetSettings(TSonPlotSettings* Value) { settings = Value; }
    bool AutoMoveMarkers = true;
    bool AutoRubberBand = true;
    int Grabbed() const { return grabbed; }
    bool BandActive() const { return bandActive; }
    bool Continuous() const { return continuous; }
    QString BandHintText() const;

    TPeakEvent OnPeak;
    TCursorReportEvent OnCursorReport;

private:
    void cursorMoved();
    bool zoomDragging() const;   // the magnifier's point or the acoustic zoom frame
    void calcPeak(const uint8_t* Samples, int Count, bool EightBit);
    void bandPolar(double& Length, double& Bearing) const;

    std::unique_ptr<TMarkerManager> markers;
    TSonPlotSettings* settings = nullptr;
    bool bandActive = false;
    int grabbed = -1;
    TSonarProcessor parser;
    TConMsg line;   // a bare line being parsed: the parser works in place
    int lastLL = 0, lastRL = 0;
    bool continuous = false;
};
