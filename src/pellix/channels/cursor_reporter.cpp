/*
 * Decides when a mouse press or release on the sonar picture sends a cursor report, and sends it
 * on aux channel 1. TSonPlotCursorPicture reads the cursor and markers from a TSonPlot, while
 * TCursorReporter reads only through TCursorPicture. MouseDown stores the marker under the cursor
 * in grabbed and reports at once when there is none. MouseUp reports only when that press grabbed
 * a marker, then clears grabbed. reporting gates both on the channel manager's aux output type and
 * on the per-button switches.
 */
#include "pellix/channels/cursor_reporter.h"

#include "pellix/channels/channel_manager.h"
#include "pellix/channels/channels_log.h"
#include "sonar/marker_manager.h"
#include "sonar/son_plot.h"

namespace Pellix {

namespace {

constexpr int MarkerA = 0, MarkerB = 1;
constexpr int ReportChannel = 1;

} // namespace

int TSonPlotCursorPicture::MarkerAtCursor() const
{
    return plot.Markers().MarkerAt(plot.CursorXY());
}

double TSonPlotCursorPicture::CursorRange() const
{
    return plot.CursorRange();
}

double TSonPlotCursorPicture::CursorBearing() const
{
    return plot.CursorBearing();
}

bool TSonPlotCursorPicture::MarkersShown() const
{
    // Both A and B must be on; a single shown marker gives no marker part.
    return plot.Markers().GetMarkerOn(MarkerA) && plot.Markers().GetMarkerOn(MarkerB);
}

TDblPair TSonPlotCursorPicture::MarkerPos(int Index) const
{
    return plot.Markers().GetMarkerPos(Index);
}

TCursorReporter::TCursorReporter(TChannelManager& Channels, const TCursorPicture& Picture)
    : channels(Channels), picture(Picture)
{
}

// Any aux type other than the two cursor types returns false before the button is looked at. Which
// is written only for left, middle and right.
bool TCursorReporter::reporting(Qt::MouseButton Button, TReportButton& Which) const
{
    const int type = channels.AuxType();
    if (type != atCursor && type != atAuxCursor)
        return false;
    switch (Button) {
    case Qt::LeftButton:
        Which = TReportButton::Left;
        return CursorLeftOn;
    case Qt::MiddleButton:
        Which = TReportButton::Middle;
        return CursorMiddleOn;
    case Qt::RightButton:
        Which = TReportButton::Right;
        return CursorRightOn;
    default:
        return false;
    }
}

QString TCursorReporter::Report(TReportButton Button) const
{
    TCursorReportInput in;
    in.Button = Button;
    in.Range = picture.CursorRange();
    in.Bearing = picture.CursorBearing();
    in.MarkersShown = picture.MarkersShown();
    // Marker positions are read only when both markers show; otherwise they stay at their zero
    // defaults.
    if (in.MarkersShown) {
        in.MarkerA = picture.MarkerPos(MarkerA);
        in.MarkerB = picture.MarkerPos(MarkerB);
    }
    // BuildCursorReport uses this to choose the marker part, so it must be set before building. On
    // a press over empty picture it is -1.
    in.GrabbedMarker = grabbed;
    return BuildCursorReport(in);
}

void TCursorReporter::send(const QString& Report)
{
    // The report is an argument, never the format: its fixed start holds '%'.
    qCDebug(lcPellixChannels, "Cursor = %s", qPrintable(Report.trimmed()));
    channels.SendAsync(ReportChannel, Report);
}

void TCursorReporter::MouseDown(Qt::MouseButton Button)
{
    TReportButton which{};
    if (!reporting(Button, which))
        return;
    // Set on every reporting press, so a press on empty picture also clears any grab left from
    // before.
    grabbed = picture.MarkerAtCursor();
    if (grabbed < 0)
        send(Report(which));
}

void TCursorReporter::MouseUp(Qt::MouseButton Button)
{
    TReportButton which{};
    if (!reporting(Button, which))
        return;
    // The release reports after the marker was dropped, so distance and bearing describe where it
    // ended. A marker other than A or B still reports, with zeros in the marker part.
    if (grabbed >= 0)
        send(Report(which));
    // Whether or not the channel took it: a later release without a press reports nothing.
    grabbed = -1;
}

} // namespace Pellix
