/*
 * Builds an application pane with no content of its own and a margin-free vertical layout that an
 * owned popup fills. It also finds the last such pane in an app list and registers the pane's
 * factory.
 */
#include "sonar/aco_zoom_dock_form.h"

#include "shell/app_list.h"

#include <QVBoxLayout>

TbaAcoZoomDockForm::TbaAcoZoomDockForm(const TAppFormArgs& Args)
    : TBasicAppForm(Args.Owner, Args.RegCtrl, Args.RegPath, Args.AppKey, Args.Replaying)
{
    setWindowTitle(QStringLiteral("AcoZoom Dock Form"));
    // The hosted popup fills the pane.
    auto* host = new QVBoxLayout(this);
    host->setContentsMargins(0, 0, 0, 0);
}

TbaAcoZoomDockForm* LastAcoZoomDock(const TAppList& Apps)
{
    TbaAcoZoomDockForm* found = nullptr;
    // The loop runs to the end, so a later match replaces an earlier one. A list with no such pane
    // gives null.
    for (int i = 0; i < Apps.Count(); ++i)
        if (auto* d = qobject_cast<TbaAcoZoomDockForm*>(Apps.GetApp(i)))
            found = d;
    return found;
}

void RegisterAcoZoomDockForm()
{
    SetAppFormClass(atAcoZoomDock, [](const TAppFormArgs& Args) { return new TbaAcoZoomDockForm(Args); });
}
