#pragma once

// A vehicle's six-axis pose (East, North, Up, roll, pitch, heading; angles in radians) and the
// smoothing that moves it one step toward a target per call, whatever the time between calls.

#include <array>
#include <vector>

using TVec6 = std::array<double, 6>;

TVec6 AddVec6(const TVec6& A, const TVec6& B);
TVec6 SubVec6(const TVec6& A, const TVec6& B);
TVec6 MulVec6(const TVec6& A, const TVec6& B);

struct TSmoothRec
{
    double Time = 0;   // date-time of the last step
    TVec6 Current{};
    TVec6 Gain{};
};

// The auto-survey settings of an ROV, read and kept (nothing uses them yet), and the smoothing
// records of the ROV and the ship.
struct TAutoSurveyRec
{
    std::array<float, 8> Values{};
    bool On8 = false;
    float Value9 = 0;
    bool Value9Set = false;
    bool On10 = false;
    TSmoothRec Rov;
    TSmoothRec Ship;
    std::vector<TVec6> Unused;
};

void InitSmoothing(const TVec6& Current, const TVec6& Gain, TSmoothRec& Rec);
// Current += Gain * (Target - Current), element by element.
void SmoothStep(const TVec6& Target, TSmoothRec& Rec);

namespace VehicleGains {
constexpr TVec6 Rov{0.1, 0.1, 0.02, 0.1, 0.1, 0.1};
constexpr TVec6 Ship{0.05, 0.05, 0.05, 0.01, 0.01, 0.01};
} // namespace VehicleGains
