#pragma once

// The map scales the chart windows offer: the 2-D chart's 17 (index 0..16) and the 3-D chart
// world's 18, which add 1:200,000. Texts as the scale boxes show them, denominators beside.

#include <QStringList>

#include <array>

namespace MapScales {

inline constexpr std::array<double, 17> ChartScales{25,    50,    100,    250,    500,     1000,     2000,      2500, 5000,
                                                    10000, 20000, 25000,  50000,  100000,  500000,   1000000, 10000000};
inline constexpr std::array<double, 18> WorldScales{25,    50,    100,    250,    500,    1000,    2000,     2500,    5000,
                                                    10000, 20000, 25000,  50000,  100000, 200000,  500000,   1000000, 10000000};

// "1:25" ... "1:100,000" ...
const QStringList& ChartScaleTexts();
const QStringList& WorldScaleTexts();

// The denominator of a 3-D list index; 0 outside the list.
double WorldScaleOf(int Index);

} // namespace MapScales
