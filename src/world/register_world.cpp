/*
 * Registers the world library's three pane form classes, one Register call each.
 */
#include "world/register_world.h"

#include "world/pellix_nav/pellix_nav_form.h"
#include "world/rov/video_ray_form.h"
#include "world/video_sim/video3d_sim_form.h"

void RegisterWorld()
{
    TbaPellixNavForm::Register();
    TbaVideoRayForm::Register();
    TbaVideo3DSimForm::Register();
}
