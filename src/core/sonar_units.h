#pragma once

// Conversions between the heads' units and the screen's: bearings in 1/6400 of a turn and
// degrees (clockwise from north, the +Y axis), sampling ticks of 0.64 us and microseconds, and
// ranges and bin sizes through the current speed of sound (SoundSpeedSource(), read at
// each call). Rounding is to the nearest integer, halves to even; integer division
// truncates toward zero and mod keeps the dividend's sign.

#include <QPoint>

#include <array>
#include <cstdint>

// (X, Y) or (Range, Bearing in degrees).
using TDblPair = std::array<double, 2>;
// X1, Y1, X2, Y2.
using TDblRect = std::array<double, 4>;

// Nearest whole number, halves to even, held inside int (NaN gives 0).
int RoundInt(double V);
double SampleToDb(int Value);
void SetDblPair(TDblPair& P, double First, double Second);
void XYToPolar(const TDblPair& XY, TDblPair& Polar);
void PointToPolar(const QPoint& P, TDblPair& Polar);
void VectorToPolar(const QPoint& P1, const QPoint& P2, TDblPair& Polar);
void PolarToXY(const TDblPair& Polar, TDblPair& XY);
void RoundDblPoint(const TDblPair& XY, QPoint& P);
// Each coordinate between its two bounds, in either order, bounds included.
bool DblPointInRect(const TDblPair& XY, const TDblRect& R);

int UsToAdTicks(uint32_t Us);
uint32_t UsToAdTicks2(uint32_t Us);
uint32_t AdTicksToUs(uint32_t Ticks);
// Sampling interval in ticks for a bin size in decimetres (two-way travel).
uint32_t BinSizeToAdInterval(double BinSize);
// Metres per bin of a sampling interval in ticks.
double AdIntervalToBinSize(uint32_t AdInterval);
// Two-way travel time of a range in decimetres, in ms and in units of 100 us.
uint32_t RangeToTimeMs(uint32_t Range);
int RangeToTime100Us(uint32_t Range);

int StepsToDeg(int Steps);           // nearest whole degree, 0..359
double StepsToDegF(double Steps);    // 0..360 (exactly 360 stays)
int DegToSteps(int Deg);             // 0..6399
int DegToStepsF(double Deg);         // 0..6399
