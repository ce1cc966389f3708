/*
 * Formats the waterfall cursor's range and time read-outs, and decides when manual annotation text
 * is allowed. Each function stands alone and keeps no state between calls.
 */
#include "instruments/sidescan/side_popup_logic.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace SidePopupLogic {

QString RangeText(double Range, int RangeUnit, bool AsMsecs, double Vos)
{
    static constexpr std::array<double, 4> Factors = {1.0, 3.2808399, 0.54680669, 1.0936130};
    static constexpr std::array<const char*, 4> Units = {"M", "Ft", "Fm", "Yds"};
    double v = 0;
    QString unit;
    if (AsMsecs) {
        // No sound velocity: no time to show.
        v = Vos > 0 ? Range * 1000 * 2 / Vos : 0;
        unit = QStringLiteral("ms");
    } else {
        // Only the low two bits choose the unit, so any RangeUnit indexes both tables safely. For
        // example, 6 & 3 = 2 picks "Fm".
        const int u = RangeUnit & 3;
        v = Range * Factors[size_t(u)];
        unit = QLatin1String(Units[size_t(u)]);
    }
    const double a = std::fabs(v);
    // For example, Range 75 with Vos 1500 gives 75 * 2000 / 1500 = 100. That is not below 100, so
    // one decimal is used: "100.0ms".
    const int decimals = a < 10 ? 3 : (a >= 100 ? 1 : 2);
    return QLocale::c().toString(v, 'f', decimals) + unit;
}

QString TimeText(TDateTime Time)
{
    return QLocale::c().toString(DoubleToDateTime(Time), QStringLiteral("dd-MMM-yyyy hh:mm:ss"));
}

bool ManualTextEnabled(TEventType Type1, TEventType Type2)
{
    return Type1 == etTxtManual || Type2 == etTxtManual;
}

} // namespace SidePopupLogic
