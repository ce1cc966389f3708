/*
 * Works out, from one aux record and the window's state, which steps the window takes; it carries
 * out none of them itself.
 */
#include "pellix/altimeter/aux_route.h"

#include "sensors/aux_processor.h"

namespace Pellix {

bool RepeatsAux(int OutputType)
{
    return OutputType == 0 || OutputType == 2;
}

TAuxRoute RouteAux(const TAuxDataRec& Rec, const TAuxRouteState& State,
                   const std::function<double(double)>& PressureToDepth)
{
    TAuxRoute R;
    R.Readout = AuxReadout(Rec, PressureToDepth);
    // The altitude is filtered only when the record carries a valid one and the panel shows.
    if (Rec.AltitudeValid && State.AltitudePanelVisible) {
        R.FilterAltitude = true;
        R.Altitude = Rec.Altitude;
    }
    R.RepeatOnChannel1 = State.Channel1Open && RepeatsAux(State.Channel1Type);
    R.FeedSubCompass = State.SubCompassIsGlobal;
    return R;
}

}  // namespace Pellix
