/*
 * Holds the pure dock rules that the Qt part relies on. ArrangeDocks turns both panels' stored
 * values into an ordered list of steps: floating panels first, and a panel docked to the other
 * placed after it. RecordDocks turns what the window shows back into stored values. The small
 * helpers convert between stored docking types, Qt dock areas, split orientation and split order,
 * and serve both directions.
 */
#include "pellix/docks/dock_rules.h"

namespace Pellix {

bool ValidDockType(int Type)
{
    // Valid types are 0 to 5, from dtNone to dtBottom.
    return Type >= 0 && Type < DockTypeCount;
}

Qt::DockWidgetArea DockAreaOf(int Type)
{
    // dtNone, dtClient and any out-of-range value land at the bottom.
    switch (Type) {
    case dtLeft:
        return Qt::LeftDockWidgetArea;
    case dtTop:
        return Qt::TopDockWidgetArea;
    case dtRight:
        return Qt::RightDockWidgetArea;
    default:
        return Qt::BottomDockWidgetArea;
    }
}

TDockType DockTypeOfArea(Qt::DockWidgetArea Area)
{
    switch (Area) {
    case Qt::LeftDockWidgetArea:
        return dtLeft;
    case Qt::TopDockWidgetArea:
        return dtTop;
    case Qt::RightDockWidgetArea:
        return dtRight;
    // NoDockWidgetArea and any other area map to dtBottom.
    default:
        return dtBottom;
    }
}

Qt::Orientation SplitOrientationOf(int Type)
{
    return Type == dtLeft || Type == dtRight ? Qt::Horizontal : Qt::Vertical;
}

bool DockedBefore(int Type)
{
    return Type == dtLeft || Type == dtTop;
}

namespace {

// Type and Bounds always come from the panel's stored values; Target defaults to the dock site.
TDockStep PlanStep(TDockPanel Panel, TDockAction Action, const TDockPanelSettings& S, TDockTarget Target = dgSite)
{
    TDockStep s;
    s.Panel = Panel;
    s.Action = Action;
    s.Target = Target;
    s.Type = S.DockType;
    s.Bounds = S.Posn;
    return s;
}

TDockTarget SiteOrPicture(const QString& DockTo)
{
    // Any name other than the picture panel's, including unknown ones, means the dock site.
    return DockTo == PicturePanelName ? dgPicture : dgSite;
}

} // namespace

TDockPlan ArrangeDocks(const TDockPanelSettings& Altitude, const TDockPanelSettings& Video)
{
    TDockPlan plan;
    if (Altitude.Float)
        plan.push_back(PlanStep(dpAltitude, daFloat, Altitude));
    if (Video.Float)
        plan.push_back(PlanStep(dpVideo, daFloat, Video));
    // With both panels floating there is nothing to dock.
    if (Altitude.Float && Video.Float)
        return plan;

    // A docked video panel aimed at the altitude panel waits until that panel has been placed.
    const bool videoWaits = !Video.Float && Video.DockTo == AltitudePanelName;
    if (!Video.Float && !videoWaits)
        plan.push_back(PlanStep(dpVideo, daDock, Video, SiteOrPicture(Video.DockTo)));

    if (!Altitude.Float) {
        // With altitude docked to video and video docked to altitude, videoWaits holds. Altitude
        // is left floating at its size, then video docks to it, and the Qt part sends video to its
        // own area because altitude floats. If video goes to the picture instead, it docks there
        // first and altitude docks beside it.
        if (Altitude.DockTo == VideoPanelName)
            plan.push_back(videoWaits ? PlanStep(dpAltitude, daLeaveUndocked, Altitude)
                                      : PlanStep(dpAltitude, daDock, Altitude, dgPanel));
        else
            plan.push_back(PlanStep(dpAltitude, daDock, Altitude, SiteOrPicture(Altitude.DockTo)));
    }

    if (videoWaits)
        plan.push_back(PlanStep(dpVideo, daDock, Video, dgPanel));
    return plan;
}

namespace {

QRect DockedPosn(const QRect& Geometry)
{
    // Docked positions keep only the size, placed at 0, 0.
    return QRect(0, 0, Geometry.width(), Geometry.height());
}

// Which side of Other the panel at Own lies on.
TDockType SideOf(const QRect& Own, const QRect& Other)
{
    // Horizontal separation is checked first, and rectangles that overlap in both directions count
    // as top. For example, Own's left at 300, past Other's right at 199, gives right.
    if (Own.left() > Other.right())
        return dtRight;
    if (Own.right() < Other.left())
        return dtLeft;
    if (Own.top() > Other.bottom())
        return dtBottom;
    return dtTop;
}

} // namespace

void RecordDocks(const TDockFacts& Altitude, const TDockFacts& Video, bool Tabbed,
                 TDockPanelSettings& AltitudeOut, TDockPanelSettings& VideoOut)
{
    AltitudeOut.Float = Altitude.Floating;
    VideoOut.Float = Video.Floating;
    // A floating altitude panel keeps its DockType and DockTo untouched.
    if (Altitude.Floating) {
        AltitudeOut.Posn = Altitude.Geometry;
    } else {
        AltitudeOut.Posn = DockedPosn(Altitude.Geometry);
        AltitudeOut.DockType = DockTypeOfArea(Altitude.Area);
        // A docked altitude panel is always recorded against the dock site, never against the
        // video panel.
        AltitudeOut.DockTo = DockSiteName;
    }
    if (Video.Floating) {
        VideoOut.Posn = Video.Geometry;
        return;
    }
    VideoOut.Posn = DockedPosn(Video.Geometry);
    // When altitude is docked in the same area, video is recorded against it, and being tabbed
    // wins over the side found from geometry.
    if (!Altitude.Floating && Altitude.Area == Video.Area) {
        VideoOut.DockTo = AltitudePanelName;
        VideoOut.DockType = Tabbed ? dtClient : SideOf(Video.Geometry, Altitude.Geometry);
    } else {
        VideoOut.DockTo = DockSiteName;
        VideoOut.DockType = DockTypeOfArea(Video.Area);
    }
}

}  // namespace Pellix
