/*
 * Registers the sonar form class, then the tools, the head popups, the plot popups and the
 * acoustic-zoom dock form.
 */
#include "sonar/register_sonar.h"

#include "sonar/aco_zoom_dock_form.h"
#include "sonar/sonar_form.h"
#include "sonar/sonar_head_popups.h"
#include "sonar/sonar_plot_popups.h"
#include "sonar/sonar_tools.h"

void RegisterSonar()
{
    TbaSonarForm::Register();
    RegisterSonarTools();
    RegisterSonarHeadPopups();
    RegisterSonarPlotPopups();
    RegisterAcoZoomDockForm();
}
