/*
 * Fills the shared Pellix popup slots with the openers for Sonar Setup, Port Setup and Altimeter
 * Options; the lambdas adapt ShowPortSetup and RunAltOptions to the slots' call shapes.
 */
#include "pellix/register_pellix.h"

#include "pellix/altimeter/alt_options_form.h"
#include "pellix/port_setup/system_setup_form.h"
#include "pellix/window/pellix_popups.h"
#include "pellix/window/sonar_setup_form.h"

void RegisterPellix()
{
    Pellix::TPellixPopupClasses& c = Pellix::PellixPopupClasses();
    c.SonarSetup = OpenPopupOf<Pellix::TfrmOEMSonarSetup>;
    c.PortSetup = [](Pellix::TChannelManager& Channels, QWidget* Parent) { return Pellix::ShowPortSetup(Channels, Parent); };
    c.AltOptions = [](Pellix::TAltimeter& Altimeter, QWidget* Parent) { Pellix::RunAltOptions(Altimeter, Parent); };
}
