/*
 * Holds the widget-free parts of the picture popups: the rotation wrap and the pipe tracker
 * read-out state.
 */
#include "instruments/profiler_picture_popup_logic.h"

#include "sensors/sensor_records.h"

namespace PrfPopupLogic {

double WrapRotation(double Degrees)
{
    // Only the exact ends flip; 179.5 or 181 pass through unchanged.
    if (Degrees == 180)
        return -180;
    if (Degrees == -180)
        return 180;
    return Degrees;
}

void TPipeReadout::Record(const TPipetrackerRec& Rec, double PipeXOffset, double PipeYOffset)
{
    // Lateral takes the pipe's X offset, vertical and altitude its Y offset, burial none: lateral
    // 1.234 with X offset 0.5 shows "1.73m".
    const struct { uint8_t bit; double value; } panels[PanelCount] = {
        {TPipetrackerRec::LateralBit, Rec.Lateral + PipeXOffset},
        {TPipetrackerRec::VerticalBit, Rec.Vertical + PipeYOffset},
        {TPipetrackerRec::AltitudeBit, Rec.Altitude + PipeYOffset},
        {TPipetrackerRec::BurialBit, Rec.Burial},
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i] = Rec.Flags & panels[i].bit ? QString::asprintf("%.2fm", panels[i].value) : QStringLiteral("N/A");
        freshness[i].Refresh();
    }
    // The colour tests Flags as a whole, so set bits outside the four panel bits also light it
    // lime.
    ledColour = Rec.Flags ? SensorTexts::Lime : SensorTexts::Red;
    ledOn = true;
}

void TPipeReadout::Tick()
{
    ledOn = false;
    for (auto& f : freshness)
        f.Tick();
}

} // namespace PrfPopupLogic
