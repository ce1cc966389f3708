/*
 * Passes the pane's range and ship-outline calls on to the chart world's PPI overlay.
 */
#include "world/pellix_nav/pellix_nav_display.h"

#include "world/chart_world/chart_world_model.h"

void TPellixNavDisplay::SetRange(int Decimetres)
{
    world.SetPPIRange(Decimetres / 10.0);
}

void TPellixNavDisplay::SetShipOn(bool On)
{
    world.SetShipOutlineOn(On);
}
