/*
 * Element-wise arithmetic on six-axis vectors and the smoothing built on it. Each step stamps the
 * local time in the record but does not use it.
 */
#include "scene/scene/vehicle_control.h"

#include "core/date_time.h"
#include "core/time_now.h"

TVec6 AddVec6(const TVec6& A, const TVec6& B)
{
    TVec6 r;
    for (size_t i = 0; i < 6; ++i)
        r[i] = A[i] + B[i];
    return r;
}

TVec6 SubVec6(const TVec6& A, const TVec6& B)
{
    TVec6 r;
    for (size_t i = 0; i < 6; ++i)
        r[i] = A[i] - B[i];
    return r;
}

TVec6 MulVec6(const TVec6& A, const TVec6& B)
{
    TVec6 r;
    for (size_t i = 0; i < 6; ++i)
        r[i] = A[i] * B[i];
    return r;
}

void InitSmoothing(const TVec6& Current, const TVec6& Gain, TSmoothRec& Rec)
{
    Rec.Time = DateTimeToDouble(LocalNow());
    Rec.Current = Current;
    Rec.Gain = Gain;
}

void SmoothStep(const TVec6& Target, TSmoothRec& Rec)
{
    Rec.Time = DateTimeToDouble(LocalNow());
    // With gain 0.1, current 0 and target 10, one step gives 1 and the next gives 1.9.
    Rec.Current = AddVec6(Rec.Current, MulVec6(Rec.Gain, SubVec6(Target, Rec.Current)));
}
