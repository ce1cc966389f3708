#pragma once

// What the profile picture's popups compute, without widgets: the wrap of a rotation edit, the
// pipe tracker read-out with its holds, and the marker read-out texts.

#include "shell/sensor_texts.h"

#include <QString>

#include <array>

class TPrfPlot;
struct TPipetrackerRec;

namespace PrfPopupLogic {

// A rotation edit runs -180..180: reaching one end turns into the other (180 -> -180,
// -180 -> 180) before the value is applied.
double WrapRotation(double Degrees);

// The Pipetracker popup's four panels (lateral, vertical, altitude, burial) and its LED.
class TPipeReadout
{
public:
    enum : int { prLat, prVer, prAlt, prBur, PanelCount };

    // A new record: each panel shows its value ("%.2fm") or "N/A" where its flag is clear,
    // every panel is fresh again, and the LED lights lime when any flag is set, else red.
    void Record(const TPipetrackerRec& Rec, double PipeXOffset, double PipeYOffset);
    // A second without records: the LED goes off and a panel not refreshed for 3 ticks greys.
    void Tick();

    const QString& Text(int Panel) const { return texts[size_t(Panel)]; }
    bool Grey(int Panel) const { return freshness[size_t(Panel)].Stale(); }
    bool LedOn() const { return ledOn; }
    const QColor& LedColour() const { return ledColour; }

private:
    std::array<QString, PanelCount> texts{};
    std::array<SensorTexts::TFreshness, PanelCount> freshness{};
    bool ledOn = false;
    QColor ledColour = SensorTexts::Red;
};

// The Markers popup: X and Y of markers A and B in display units and B - A, in the format the
// picture's scale asks for; "n/a" for a hidden marker (and for the difference unless both
// show). Shows the line A-B exactly when both markers show.
enum : int { mtAX, mtAY, mtBX, mtBY, mtDX, mtDY, MarkerTextCount };
std::array<QString, MarkerTextCount> MarkerTexts(TPrfPlot& Plot);
// A marker's button went Down or up: the marker shows or hides; a hidden marker and its end
// of the line A-B go back to (0, 0).
void SetMarkerShown(TPrfPlot& Plot, int Marker, bool Down);

} // namespace PrfPopupLogic
