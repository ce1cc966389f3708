#include "positioning/node/quor_nav_calc.h"

void TQuorNavPassCalc::UpdateFix(const TUSBLNavRec& Rec)
{
    TNAVCoord c;
    c.IdCode = Rec.PingID;
    c.Time = Rec.PingTime;
    c.Grid.Grid.Easting = Rec.PosLocal[0];
    c.Grid.Grid.Northing = Rec.PosLocal[1];
    c.Grid.Grid.Height = Rec.PosLocal[2];
    RawTargetCoord = FiltTargetCoord = c;
    RawShipRelCoord = FiltShipRelCoord = c;
}
