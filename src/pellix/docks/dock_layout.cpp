/*
 * Carries out dock plans on a QMainWindow and reads the docks back into stored values.
 * ApplyDockSettings sets visibility, gets a plan from ArrangeDocks and runs each step through
 * FloatAt or DockStep. ReadDockSettings gathers TDockFacts for each panel, plus whether the two
 * share a tab group, and hands them to RecordDocks. AddDockPanels is meant to run first, though
 * each step also puts back a dock the window does not hold.
 */
#include "pellix/docks/dock_layout.h"

#include <QDockWidget>
#include <QList>
#include <QMainWindow>

namespace Pellix {

namespace {

// A dock the window does not hold reports NoDockWidgetArea.
bool InWindow(QMainWindow& Window, QDockWidget& Dock)
{
    return Window.dockWidgetArea(&Dock) != Qt::NoDockWidgetArea;
}

// Later floating, splitting or tabbing acts on docks the window holds, so a missing dock is put
// back at the bottom first.
void EnsureInWindow(QMainWindow& Window, QDockWidget& Dock)
{
    if (!InWindow(Window, Dock))
        Window.addDockWidget(Qt::BottomDockWidgetArea, &Dock);
}

void FloatAt(QMainWindow& Window, QDockWidget& Dock, const QRect& Bounds, bool KeepPosition)
{
    EnsureInWindow(Window, Dock);
    Dock.setFloating(true);
    // daFloat restores the stored position. daLeaveUndocked takes only the size and stays wherever
    // the dock floats.
    if (KeepPosition)
        Dock.setGeometry(Bounds);
    else
        Dock.resize(Bounds.size());
}

void DockBesidePanel(QMainWindow& Window, QDockWidget& Dock, QDockWidget& Other, int Type)
{
    // A floating panel holds no others here: the panel goes to its own area instead.
    if (Other.isFloating() || !InWindow(Window, Other)) {
        Window.addDockWidget(DockAreaOf(Type), &Dock);
        return;
    }
    if (Type == dtClient) {
        // Client means tabbed with the other panel, in whatever area that panel is in.
        Window.tabifyDockWidget(&Other, &Dock);
        return;
    }
    // Left and right split side by side; top and bottom split one above the other.
    const Qt::Orientation orientation = SplitOrientationOf(Type);
    if (DockedBefore(Type)) {
        // The dock first joins the other's area, and passing it first puts it left of or above the
        // other. For example, dtTop gives a vertical split with Dock above Other.
        Window.addDockWidget(Window.dockWidgetArea(&Other), &Dock);
        Window.splitDockWidget(&Dock, &Other, orientation);
    } else {
        // Right and bottom put the dock after the other, to its right or below it.
        Window.splitDockWidget(&Other, &Dock, orientation);
    }
}

void DockStep(QMainWindow& Window, QDockWidget& Dock, QDockWidget& Other, const TDockStep& Step)
{
    EnsureInWindow(Window, Dock);
    // A panel left floating from before is unfloated, so the docking below applies to it.
    Dock.setFloating(false);
    if (Step.Target == dgPanel)
        DockBesidePanel(Window, Dock, Other, Step.Type);
    else
        Window.addDockWidget(DockAreaOf(Step.Type), &Dock);
    // Docked, only the size is kept; the layout places it.
    const QList<QDockWidget*> docks{&Dock};
    // A zero width or height leaves that direction to the layout.
    if (Step.Bounds.width() > 0)
        Window.resizeDocks(docks, {Step.Bounds.width()}, Qt::Horizontal);
    if (Step.Bounds.height() > 0)
        Window.resizeDocks(docks, {Step.Bounds.height()}, Qt::Vertical);
}

TDockFacts FactsOf(QMainWindow& Window, QDockWidget& Dock)
{
    TDockFacts f;
    // A dock outside the window counts as floating, so its geometry is recorded rather than an
    // area.
    f.Floating = Dock.isFloating() || !InWindow(Window, Dock);
    f.Geometry = Dock.geometry();
    f.Area = f.Floating ? Qt::NoDockWidgetArea : Window.dockWidgetArea(&Dock);
    return f;
}

} // namespace

// The object names are the ones the rules use as dock targets.
void AddDockPanels(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video)
{
    Altitude.setObjectName(AltitudePanelName);
    Video.setObjectName(VideoPanelName);
    for (QDockWidget* dock : {&Altitude, &Video}) {
        dock->hide();
        Window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    }
}

void ApplyDockPlan(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video, const TDockPlan& Plan)
{
    for (const TDockStep& step : Plan) {
        // The step's panel is the one moved; the other panel is the one that dgPanel docks beside.
        QDockWidget& dock = step.Panel == dpAltitude ? Altitude : Video;
        QDockWidget& other = step.Panel == dpAltitude ? Video : Altitude;
        switch (step.Action) {
        case daFloat:
            FloatAt(Window, dock, step.Bounds, true);
            break;
        case daLeaveUndocked:
            FloatAt(Window, dock, step.Bounds, false);
            break;
        case daDock:
            DockStep(Window, dock, other, step);
            break;
        }
    }
}

void ApplyDockSettings(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video,
                       const TDockPanelSettings& AltitudeSettings, const TDockPanelSettings& VideoSettings)
{
    // Visibility is set before the plan, and the plan places hidden panels too.
    Altitude.setVisible(AltitudeSettings.On);
    Video.setVisible(VideoSettings.On);
    ApplyDockPlan(Window, Altitude, Video, ArrangeDocks(AltitudeSettings, VideoSettings));
}

void ReadDockSettings(QMainWindow& Window, QDockWidget& Altitude, QDockWidget& Video,
                      TDockPanelSettings& AltitudeSettings, TDockPanelSettings& VideoSettings)
{
    AltitudeSettings.On = !Altitude.isHidden();
    VideoSettings.On = !Video.isHidden();
    // The panels count as tabbed only when the video panel is in the altitude panel's tab group.
    const bool tabbed = Window.tabifiedDockWidgets(&Altitude).contains(&Video);
    RecordDocks(FactsOf(Window, Altitude), FactsOf(Window, Video), tabbed, AltitudeSettings, VideoSettings);
}

}  // namespace Pellix
