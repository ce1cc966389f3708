#include "velkor/velkor_forms.h"

#include "instruments/register_instruments.h"
#include "media/register_media.h"
#include "positioning/register_positioning.h"
#include "shell/blank_dock_form.h"
#include "shell/sidebar_form.h"
#include "shell/tools/sensor_windows.h"
#include "sonar/register_sonar.h"

void RegisterVelkorForms()
{
    RegisterMedia();
    RegisterSonar();
    RegisterInstruments();
    RegisterPositioning();
    RegisterSensorWindows();
    // The blank dock pane and the sidebar it hosts.
    TbaBlankDockForm::Register();
    TfrmSidebar::Register();
}
