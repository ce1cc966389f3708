#pragma once

// The texts of the pod's diagnostics popup, without widgets: per channel 0..3 the raw count or
// its volts, and beside it the auxiliary byte or its scaled value; the pressure in psi.

#include "instruments/pod/con_tavix.h"

#include <QString>

#include <array>

namespace TavixDiag {

struct TInput {
    TTavixData Data;
    std::array<double, 4> AdcVolts{};
    std::array<double, 4> V55{};
    double Psi = 0;

    static TInput From(const TConTavix& Pod);
};

struct TTexts {
    std::array<QString, 4> Adc;   // first column: "Adc0".."Adc3"
    std::array<QString, 4> V55;   // second column
    QString Psi;
};

// In volts: "%.3f" of the volts and of the scaled auxiliary values; otherwise the raw counts
// and bytes as unsigned numbers. Psi always "%.0f".
TTexts ShowValues(const TInput& In, bool InVolts);

} // namespace TavixDiag
