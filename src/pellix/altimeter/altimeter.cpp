/*
 * Ties the altitude filter to the panel and aux read-out views. HeadAux routes each aux text from
 * the head through RouteAux: an altitude goes through UpdateAltitude into the filter history, and
 * the text may be repeated on channel 1, shown on the read-out for AuxHoldTicks ticks, or fed to
 * the sub compass. A settings change or a new altitude redraws the chart and re-applies the LED
 * colour and visibility, and Tick counts down the read-out's hold.
 */
#include "pellix/altimeter/altimeter.h"

#include "pellix/altimeter/aux_route.h"
#include "sensors/environment_values.h"
#include "sensors/navigation_values.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Pellix {

// The axis top is the filter's ChartMax unless a point rises above it; then it is the next
// multiple of 10 above the highest point. With ChartMax 30 and a highest point of 37.2,
// floor(3.72) * 10 + 10 gives 40. A highest point of exactly 40 gives 50.
double AltAxisMaximum(int ChartMax, const std::vector<TAltChartPoint>& Points)
{
    double highest = 0;
    for (const TAltChartPoint& P : Points)
        highest = std::max({highest, P.Current, P.Average});
    double top = ChartMax;
    if (highest > top)
        top = std::floor(highest / 10) * 10 + 10;
    return top;
}

TAltimeter::TAltimeter(TAltitudePanelView& Panel, TAuxReadoutView& Readout, TEnvironmentValues& Environment,
                       TNavigationValues& Navigation, TClock Now)
    : panel(Panel), readout(Readout), environment(Environment), navigation(Navigation), now(std::move(Now))
{
}

void TAltimeter::LoadAltSettings(const TAltSettings& Stored)
{
    // Loading stored settings also clears the history, which SetSettings does not.
    settings = CheckedAltSettings(Stored);
    ClearAltHistory(history);
    applyLedColour();
    redrawAltChart();
}

void TAltimeter::SetSettings(const TAltSettings& Value)
{
    settings = CheckedAltSettings(Value);
    RefreshAltDisplay();
}

void TAltimeter::HeadAux(const QString& Text, const TAuxDataRec& Rec, TDateTime Time)
{
    TAuxDataRec values;
    // Rec's fields are used only when it carries this same text. Otherwise a default record
    // holding just the text is routed.
    if (Rec.Text == Text)
        values = Rec;
    values.Text = Text;

    TAuxRouteState state;
    state.AltitudePanelVisible = panelVisible;
    // With no Channel1Type callback, or when it returns no type, channel 1 counts as closed with
    // type 0.
    const std::optional<int> type = Channel1Type ? Channel1Type() : std::nullopt;
    state.Channel1Open = type.has_value();
    state.Channel1Type = type.value_or(0);
    state.SubCompassIsGlobal = SubCompassIsGlobal;
    const TAuxRoute route =
        RouteAux(values, state, [this](double Psi) { return environment.PressureToDepth(Psi); });

    if (route.FilterAltitude)
        UpdateAltitude(route.Altitude);
    if (route.RepeatOnChannel1 && SendOnChannel1)
        SendOnChannel1(Text);
    if (!route.Readout.isEmpty()) {
        readout.ShowAuxReadout(route.Readout);
        // Each shown read-out restarts the countdown that Tick uses to hide it.
        auxHold = AuxHoldTicks;
    }
    if (route.FeedSubCompass) {
        compass.ProcessSentence(Text, Time);
        navigation.SetSubCompass(compass.Rec);
    }
}

void TAltimeter::UpdateAltitude(double Altitude)
{
    const TAltFilterResult r = FilterAltitude(history, Altitude, now ? now() : TDateTime(), settings);
    // A ChartMax of 0, from a held or forced value, keeps the previous axis maximum.
    if (r.ChartMax)
        chartMax = r.ChartMax;
    // The LED shows the filtered average, not the raw altitude, and an empty text while it is
    // disabled.
    panel.ShowLedText(settings.LedEnabled ? FormatAltitude(history.Average) : QString());
    RefreshAltDisplay();
}

void TAltimeter::RefreshAltDisplay()
{
    // The chart is redrawn only once a value has been taken since clearing, but the LED colour and
    // visibility are always re-applied.
    if (history.HaveValue)
        redrawAltChart();
    applyLedColour();
}

void TAltimeter::Tick()
{
    // With no hold pending, nothing happens. Otherwise the read-out is hidden on the tick that
    // brings the count to 0, and only then.
    if (auxHold <= 0)
        return;
    if (--auxHold == 0)
        readout.HideAuxReadout();
}

void TAltimeter::redrawAltChart()
{
    const std::vector<TAltChartPoint> points = AltChartPoints(history, settings);
    panel.SetAltAxisMaximum(AltAxisMaximum(chartMax, points));
    panel.ShowAltChart(points);
}

void TAltimeter::applyLedColour()
{
    // An unknown colour index leaves the panel's LED colours unchanged, but visibility is still
    // set.
    if (const std::optional<TLedColours> c = LedColours(settings.LedColour))
        panel.SetLedColours(*c);
    panel.SetLedVisible(settings.LedEnabled);
}

}  // namespace Pellix
