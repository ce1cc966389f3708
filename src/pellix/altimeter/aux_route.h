#pragma once

// What one aux record of the sonar head does in the single-sonar window, in order: the altitude
// read-out and the altitude filter, the repeat of the raw text on aux channel 1, the barometer
// and course read-outs, and the vehicle compass. Pure: the window carries out the route.

#include "sensors/sensor_records.h"

#include <QString>

#include <functional>

namespace Pellix {

// Timer ticks the tool-bar read-out stays after its last update.
constexpr int AuxHoldTicks = 10;

// Channel output types that repeat the head's aux text: "Sonar Aux" (0) and "Aux + Cursor" (2).
bool RepeatsAux(int OutputType);

struct TAuxRouteState {
    bool AltitudePanelVisible = false;
    bool Channel1Open = false;
    int Channel1Type = 0;
    bool SubCompassIsGlobal = false;
};

struct TAuxRoute {
    QString Readout;                 // the tool-bar read-out's caption (shown, held AuxHoldTicks); empty: none
    bool FilterAltitude = false;     // the altitude goes through the filter
    double Altitude = 0;
    bool RepeatOnChannel1 = false;   // the unchanged text goes out on channel 1
    bool FeedSubCompass = false;     // the text is parsed as the vehicle compass
};

// The barometer, course and compass steps run whether channel 1 is open or not: an unrelated
// output port must not silence them. PressureToDepth turns psi into metres; without it the
// barometer shows nothing.
TAuxRoute RouteAux(const TAuxDataRec& Rec, const TAuxRouteState& State,
                   const std::function<double(double)>& PressureToDepth);

}  // namespace Pellix
