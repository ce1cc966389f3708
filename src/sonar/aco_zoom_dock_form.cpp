#include "sonar/aco_zoom_dock_form.h"

TbaAcoZoomDockForm::TbaAcoZoomDockForm(const TAppFormArgs& Args)
    : TBasicAppForm(Args.Owner, Args.RegCtrl, Args.RegPath, Args.AppKey, Args.Replaying)
{
    setWindowTitle(QStringLiteral("AcoZoom Dock Form"));
}

void RegisterAcoZoomDockForm()
{
    SetAppFormClass(atAcoZoomDock, [](const TAppFormArgs& Args) { return new TbaAcoZoomDockForm(Args); });
}
