/*
 * Computes the picture popups' read-outs without widgets. It wraps the ±180 rotation endpoints,
 * fills the pipetracker panels and their freshness, and formats marker positions from the
 * picture's marker manager. Record fills the pipe read-out from each record and Tick turns the LED
 * off between records. MarkerTexts also switches the line between the markers on or off, and
 * SetMarkerShown clears a hidden marker's geometry.
 */
#include "instruments/profiler/profiler_picture_popup_logic.h"

#include "instruments/profiler/prf_plot.h"
#include "sensors/sensor_records.h"
#include "sonar/marker_manager.h"

namespace PrfPopupLogic {

double WrapRotation(double Degrees)
{
    // Only the exact endpoints swap: 180 gives -180, while 179.9 is left unchanged.
    if (Degrees == 180)
        return -180;
    if (Degrees == -180)
        return 180;
    return Degrees;
}

void TPipeReadout::Record(const TPipetrackerRec& Rec, double PipeXOffset, double PipeYOffset)
{
    // Lateral takes the X offset, Vertical and Altitude both take the Y offset, and Burial takes
    // none.
    const struct { uint8_t bit; double value; } panels[PanelCount] = {
        {TPipetrackerRec::LateralBit, Rec.Lateral + PipeXOffset},
        {TPipetrackerRec::VerticalBit, Rec.Vertical + PipeYOffset},
        {TPipetrackerRec::AltitudeBit, Rec.Altitude + PipeYOffset},
        {TPipetrackerRec::BurialBit, Rec.Burial},
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        // A panel shows its value to two decimals only when its flag bit is set, so Lateral 1.234
        // plus an offset of 0.5 gives "1.73m". Its freshness restarts either way.
        texts[i] = Rec.Flags & panels[i].bit ? QString::asprintf("%.2fm", panels[i].value) : QStringLiteral("N/A");
        freshness[i].Refresh();
    }
    // The LED is lime when any flag bit is set and red when none is.
    ledColour = Rec.Flags ? SensorTexts::Lime : SensorTexts::Red;
    ledOn = true;
}

void TPipeReadout::Tick()
{
    ledOn = false;
    for (auto& f : freshness)
        f.Tick();
}

std::array<QString, MarkerTextCount> MarkerTexts(TPrfPlot& Plot)
{
    TMarkerManager& m = Plot.Markers();
    const bool onA = m.GetMarkerOn(TPrfPlot::MarkerA), onB = m.GetMarkerOn(TPrfPlot::MarkerB);
    const TDblPair a = m.GetMarkerPos(TPrfPlot::MarkerA), b = m.GetMarkerPos(TPrfPlot::MarkerB);
    const QString na = QStringLiteral("n/a");
    std::array<QString, MarkerTextCount> t;
    t[mtAX] = onA ? Plot.FormatUnits(a[0]) : na;
    t[mtAY] = onA ? Plot.FormatUnits(a[1]) : na;
    t[mtBX] = onB ? Plot.FormatUnits(b[0]) : na;
    t[mtBY] = onB ? Plot.FormatUnits(b[1]) : na;
    // Differences run B minus A.
    t[mtDX] = onA && onB ? Plot.FormatUnits(b[0] - a[0]) : na;
    t[mtDY] = onA && onB ? Plot.FormatUnits(b[1] - a[1]) : na;
    // Reading the texts also switches the line on only while both markers are on.
    m.SetMarkerOn(TPrfPlot::MarkerLine, onA && onB);
    return t;
}

void SetMarkerShown(TPrfPlot& Plot, int Marker, bool Down)
{
    TMarkerManager& m = Plot.Markers();
    m.SetMarkerOn(Marker, Down);
    if (Down)
        return;
    // The line goes first, so it is never drawn to a marker that has gone.
    m.SetMarkerOn(TPrfPlot::MarkerLine, false);
    m.SetMarkerPos(Marker, {0, 0});
    // Hiding A clears the line's position, and hiding B clears its size.
    if (Marker == TPrfPlot::MarkerA)
        m.SetMarkerPos(TPrfPlot::MarkerLine, {0, 0});
    else
        m.SetMarkerSize(TPrfPlot::MarkerLine, {0, 0});
}

} // namespace PrfPopupLogic
