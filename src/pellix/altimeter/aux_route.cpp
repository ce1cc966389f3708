#include "pellix/altimeter/aux_route.h"

#include <QLocale>

namespace Pellix {

namespace {

QString Fixed(double V, int Decimals)
{
    return QLocale::c().toString(V, 'f', Decimals);
}

}  // namespace

bool RepeatsAux(int OutputType)
{
    return OutputType == 0 || OutputType == 2;
}

TAuxRoute RouteAux(const TAuxDataRec& Rec, const TAuxRouteState& State,
                   const std::function<double(double)>& PressureToDepth)
{
    TAuxRoute R;
    if (Rec.AltitudeValid) {
        R.Readout = Fixed(Rec.Altitude, 3) + QLatin1Char('m');
        if (State.AltitudePanelVisible) {
            R.FilterAltitude = true;
            R.Altitude = Rec.Altitude;
        }
    }
    R.RepeatOnChannel1 = State.Channel1Open && RepeatsAux(State.Channel1Type);
    if (Rec.PressureValid && PressureToDepth)
        R.Readout = Fixed(PressureToDepth(Rec.Pressure), 2) + QLatin1Char('m');
    if (Rec.HeadingValid)
        R.Readout = Fixed(Rec.Heading, 1) + QString::fromUtf8("\xc2\xb0");
    R.FeedSubCompass = State.SubCompassIsGlobal;
    return R;
}

}  // namespace Pellix
