/*
 * Copies a pod's last record, its channel volts, scaled auxiliary values and pressure into a plain
 * TInput. It then turns that input into the diagnostics texts, so the formatting needs no widgets
 * or live controller.
 */
#include "instruments/pod/tavix_diag_logic.h"

namespace TavixDiag {

TInput TInput::From(const TConTavix& Pod)
{
    TInput in;
    in.Data = Pod.Data();
    for (int i = 0; i < 4; ++i) {
        in.AdcVolts[size_t(i)] = Pod.AdcVolts(i);
        in.V55[size_t(i)] = Pod.V55Value(i);
    }
    in.Psi = Pod.Psi();
    return in;
}

TTexts ShowValues(const TInput& In, bool InVolts)
{
    TTexts t;
    // The four named counts are placed in channel order, so index i matches both the AdcVolts
    // index and the panel row.
    const std::array<uint16_t, 4> raw = {In.Data.Adc0, In.Data.Adc1, In.Data.Adc2, In.Data.Adc3};
    for (size_t i = 0; i < 4; ++i) {
        if (InVolts) {
            t.Adc[i] = QString::asprintf("%.3f", In.AdcVolts[i]);
            t.V55[i] = QString::asprintf("%.3f", In.V55[i]);
        } else {
            t.Adc[i] = QString::number(unsigned(raw[i]));
            t.V55[i] = QString::number(unsigned(In.Data.V55Adc[i]));
        }
    }
    t.Psi = QString::asprintf("%.0f", In.Psi);
    return t;
}

} // namespace TavixDiag
