#pragma once

// TbaAcoZoomDockForm: an application pane with nothing of its own: a Sonar pane's acoustic
// zoom popup, given it as its owner, fills it.

#include "shell/app_form_classes.h"

class TAppList;

class TbaAcoZoomDockForm : public TBasicAppForm
{
    Q_OBJECT
public:
    explicit TbaAcoZoomDockForm(const TAppFormArgs& Args);
};

// The last such pane of the open application, or none.
TbaAcoZoomDockForm* LastAcoZoomDock(const TAppList& Apps);

// Puts the pane in the form-class table as the acoustic zoom dock.
void RegisterAcoZoomDockForm();
