#pragma once

// TAltimeter: the single-sonar window's altimeter, apart from its widgets. Each aux line of the
// sonar head updates the tool-bar read-out (hidden ten ticks after its last update), runs the
// altitude through the filter while the "Altitude" panel shows, and draws the filter's history
// and average on the panel's chart and LED; the raw line is repeated on aux channel 1, the
// barometer turned into a depth through the environment, and the line parsed as the vehicle
// compass when that is asked for. What shows goes through the two views.

#include "pellix/altimeter/alt_filter.h"
#include "sensors/compass_processor.h"
#include "sensors/sensor_records.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TEnvironmentValues;
class TNavigationValues;

namespace Pellix {

// The "Altitude" panel: its chart and its LED.
class TAltitudePanelView
{
public:
    virtual ~TAltitudePanelView() = default;
    // Both series cleared and drawn again from these points.
    virtual void ShowAltChart(const std::vector<TAltChartPoint>& Points) = 0;
    // The top of both vertical axes (the bottom is 0).
    virtual void SetAltAxisMaximum(double Maximum) = 0;
    // Empty: the LED shows nothing.
    virtual void ShowLedText(const QString& Text) = 0;
    virtual void SetLedColours(const TLedColours& Colours) = 0;
    virtual void SetLedVisible(bool Visible) = 0;
};

// The tool-bar read-out of the head's aux values.
class TAuxReadoutView
{
public:
    virtual ~TAuxReadoutView() = default;
    virtual void ShowAuxReadout(const QString& Text) = 0;
    virtual void HideAuxReadout() = 0;
};

// The chart's vertical scale: the maximum the last accepted altitude set (10, 30 or 50), raised
// to the next multiple of 10 above the highest point drawn, so no point leaves the chart.
double AltAxisMaximum(int ChartMax, const std::vector<TAltChartPoint>& Points);

class TAltimeter
{
public:
    using TClock = std::function<TDateTime()>;

    TAltimeter(TAltitudePanelView& Panel, TAuxReadoutView& Readout, TEnvironmentValues& Environment,
               TNavigationValues& Navigation, TClock Now);

    // --- settings ("Settings": gating, hold, averaging, LED) -------------------------------------
    // Indexes outside their tables take their defaults; the history is cleared, the LED coloured
    // and the chart drawn again.
    void LoadAltSettings(const TAltSettings& Stored);
    const TAltSettings& Settings() const { return settings; }
    // A change from the options dialog: stored (checked as above) and the display refreshed.
    void SetSettings(const TAltSettings& Value);

    // The window's "SubCompassIsGlobal": aux lines become the vehicle compass.
    bool SubCompassIsGlobal = false;

    // --- aux channel 1, the channel manager's --------------------------------------------------
    // The output type while channel 1 is open; none while it is closed (or there is no manager).
    std::function<std::optional<int>()> Channel1Type;
    // Sends a text on channel 1 as it stands.
    std::function<void(const QString& Text)> SendOnChannel1;

    // --- the "Altitude" panel ------------------------------------------------------------------
    // Altitudes are filtered only while it shows; those arriving while it is hidden are dropped.
    void SetPanelVisible(bool Visible) { panelVisible = Visible; }
    bool PanelVisible() const { return panelVisible; }

    // --- events --------------------------------------------------------------------------------
    // The head's aux line Text with the aux processor's record and the message's time. A record
    // of another line (the processor refused this one) brings no values: the line is still
    // repeated and parsed as the compass.
    void HeadAux(const QString& Text, const TAuxDataRec& Rec, TDateTime Time);
    // One altitude through the filter, the LED and the chart.
    void UpdateAltitude(double Altitude);
    // The chart drawn again once a value was taken; the LED's colours and visibility.
    void RefreshAltDisplay();
    // One timer tick: the tool-bar read-out hides at the tenth after its last update.
    void Tick();

    const TAltHistory& History() const { return history; }
    int ChartMax() const { return chartMax; }
    int AuxHold() const { return auxHold; }

private:
    void redrawAltChart();
    void applyLedColour();

    TAltitudePanelView& panel;
    TAuxReadoutView& readout;
    TEnvironmentValues& environment;
    TNavigationValues& navigation;
    TClock now;
    TAltSettings settings;
    TAltHistory history;
    TCompassProcessor compass;
    int chartMax = 10;
    int auxHold = 0;
    bool panelVisible = false;
};

}  // namespace Pellix
