/*
 * Turns one click on the sonar picture into the text line that channel 1 sends. ReportNumber
 * rounds each number and pads it with zeros. BuildCursorReport joins the fixed start, the button
 * digit, the cursor's range and bearing, and the A-to-B distance and bearing when marker A or B
 * was grabbed.
 */
#include "pellix/channels/cursor_report.h"

#include <QLatin1String>

#include <algorithm>
#include <cmath>

namespace Pellix {

namespace {

const QLatin1String FixedStart("%M002D01220000");
const QLatin1String Ip("IP+");
// Beyond this a double no longer holds whole numbers; nothing a picture reports comes close.
constexpr double NumberLimit = 1e15;

} // namespace

QString ReportNumber(double X)
{
    if (!std::isfinite(X))
        X = 0;
    // A value that is not finite becomes 0, and the clamp keeps llround in range. Rounding goes
    // half away from zero, so 452.5 gives 453 and -12.6 gives -13.
    const long long n = std::llround(std::clamp(X, -NumberLimit, NumberLimit));
    // The sign comes off before padding so that it leads the zeros: -13 pads to "00013" and
    // returns as "-00013". A number of six or more digits is kept whole, so 123456 stays "123456".
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(5, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString BuildCursorReport(const TCursorReportInput& In)
{
    double distance = 0;
    double bearing = 0;
    // Only a grab of A or B fills the marker part. Any other grab, or markers that are not both
    // shown, leaves distance and bearing at 0.
    if (In.MarkersShown && (In.GrabbedMarker == 0 || In.GrabbedMarker == 1)) {
        TDblPair polar{0, 0};
        XYToPolar({In.MarkerB[0] - In.MarkerA[0], In.MarkerB[1] - In.MarkerA[1]}, polar);
        distance = polar[0];
        bearing = polar[1];
        if (In.GrabbedMarker == 0) {   // A moved: the bearing from B back to A
            // Reverses the bearing and keeps it below 360: 350 becomes 530, then 170.
            bearing += 180;
            if (bearing >= 360)
                bearing -= 360;
        }
    }
    QString s = FixedStart;
    // The enum's values give the digit: Left '0', Right '1', Middle '2'.
    s += QChar(char16_t(u'0' + int(In.Button)));
    // Bearings go out in tenths of a degree, so 45.25 is sent as 00453.
    s += Ip + ReportNumber(In.Range) + QLatin1Char('+') + ReportNumber(In.Bearing * 10);
    s += Ip + ReportNumber(distance) + QLatin1Char('+') + ReportNumber(bearing * 10);
    s += QLatin1String("\r\n");
    return s;
}

} // namespace Pellix
