#pragma once

// The line channel 1 sends on a click in the sonar picture:
//   "%M002D01220000" <button> "IP+" F(range) "+" F(bearing*10) "IP+" F(D) "+" F(B*10) CR LF
// F(x) is x rounded, at least five digits with leading zeros. The fixed start holds '%', so the
// line is only ever concatenated, never passed through a format.

#include "core/sonar_units.h"

#include <QString>

namespace Pellix {

enum class TReportButton { Left = 0, Right = 1, Middle = 2 };

struct TCursorReportInput {
    TReportButton Button = TReportButton::Left;
    double Range = 0;           // the picture's cursor range, tenths of the range unit
    double Bearing = 0;         // the picture's cursor bearing, degrees
    bool MarkersShown = false;  // markers A and B both shown
    TDblPair MarkerA{0, 0};
    TDblPair MarkerB{0, 0};
    int GrabbedMarker = -1;     // 0 A, 1 B was moved; otherwise the marker part is zero
};

QString ReportNumber(double X);   // F(x)
QString BuildCursorReport(const TCursorReportInput& In);

} // namespace Pellix
