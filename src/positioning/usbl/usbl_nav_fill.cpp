/*
 * Turns a processor result into a navigation record, including the position error estimate the
 * record carries.
 */
#include "positioning/usbl/usbl_nav_fill.h"

#include <algorithm>
#include <numbers>

float UsblErrEst(double Spread, double SlantRange, double Quality)
{
    const float base = float(Spread + 0.1 + 0.0025 * SlantRange);
    // Quality is squared and floored at 0.0625, so below 0.25 the direction term stops growing; at
    // quality 0.5 it is four times its value at quality 1.
    const float direction = float(SlantRange * 0.011693705988362008 / std::max(Quality * Quality, 0.0625));
    return base + direction;
}

TUSBLNavRec NavRecFromResult(const TUSBLResult& Result, uint16_t PingID, double PingTime)
{
    TUSBLNavRec r;
    r.PingID = PingID;
    r.PingTime = PingTime;
    if (!Result.Valid)
        return r;
    constexpr double Deg = 180 / std::numbers::pi;
    r.FixType = TUSBLNavRec::FixTypeUsbl;
    r.Angle1 = float(Result.Baselines[0].Angle);
    r.Angle2 = float(Result.Baselines[1].Angle);
    r.Angle3 = float(Result.Baselines[2].Angle);
    r.ErrEst = UsblErrEst(Result.Spread, Result.SlantRange, Result.Quality);
    r.Quality = float(Result.Quality);
    r.Spread = float(Result.Spread);
    r.LSQVar = Result.LSQVar;
    // The result holds attitude as roll, pitch and heading in radians, and the record takes
    // degrees.
    r.Roll = Result.Attitude[0] * Deg;
    r.Pitch = Result.Attitude[1] * Deg;
    r.Heading = Result.Attitude[2] * Deg;
    r.PosArray = Result.PosMounted;
    r.PosStd = Result.PosStd;
    r.CovXY = Result.CovXY;
    r.NavVOS = Result.VOS;
    r.SlantRange = Result.SlantRange;
    r.PosLocal = Result.PosLocal;
    return r;
}
