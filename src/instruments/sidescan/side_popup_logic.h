#pragma once

// What the waterfall's popups compute, without widgets: the cursor's range read-out and when
// the manual annotation text may be entered.

#include "core/date_time.h"
#include "instruments/sidescan/side_plot.h"

#include <QString>

namespace SidePopupLogic {

// The range read-out: as two-way travel time in milliseconds (Range * 2000 / Vos) when
// AsMsecs, else in the unit of RangeUnit (0 "M", 1 "Ft", 2 "Fm", 3 "Yds"); by the absolute
// value "%.3f" below 10, "%.1f" from 100, else "%.2f", the unit text right after.
QString RangeText(double Range, int RangeUnit, bool AsMsecs, double Vos);
// The read-out's time, "dd-mmm-yyyy hh:mm:ss".
QString TimeText(TDateTime Time);
// The manual text box and "Annotate" are offered while either type is manual text.
bool ManualTextEnabled(TEventType Type1, TEventType Type2);

} // namespace SidePopupLogic
