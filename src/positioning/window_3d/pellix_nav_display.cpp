/*
 * Forwards the display's setters to the chart world model, changing units only for the node range
 * (decimetres to metres). Most calls pass straight through, while SetGridOn and SetPPIOn write the
 * world's flags directly. ShowBody and ShowSeabed first check that the target object and its
 * visual exist, so a bad index or an unloaded body or seabed changes nothing.
 */
#include "positioning/window_3d/pellix_nav_display.h"

#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/mesh/model_visual.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/seabed.h"

void TPellixNavDisplay::SetRange(int Decimetres)
{
    // Divides in double, so 2500 dm gives 250.0 m and 25 dm gives 2.5 m rather than 2.
    // RangeChanged runs only after the world already holds the new range.
    SetPPIRange(Decimetres / 10.0);
    if (RangeChanged)
        RangeChanged();
}

void TPellixNavDisplay::SetShipOn(bool On)
{
    world.SetShipOutlineOn(On);
}

void TPellixNavDisplay::Initialize()
{
    world.Initialize();
}

void TPellixNavDisplay::SetPixelsPerInch(double PPI)
{
    world.SetPixelsPerInch(PPI);
}

void TPellixNavDisplay::SetSnailLength(int Length)
{
    world.SetSnailLength(Length);
}

void TPellixNavDisplay::SetCalcProcessor(TQUORNAVCalcProcessor* Processor)
{
    world.SetCalcProcessor(Processor);
}

void TPellixNavDisplay::SetFogColour(uint32_t Colour)
{
    world.SetFogColour(Colour);
}

void TPellixNavDisplay::SetChartVisible(bool On)
{
    world.SetChartVisible(On);
}

void TPellixNavDisplay::SetGridOn(bool On)
{
    world.GridOn = On;
}

void TPellixNavDisplay::SetPPIOn(bool On)
{
    world.PPIOn = On;
}

void TPellixNavDisplay::SetMapInfo(const TNavMapInfo& Info)
{
    world.SetMapInfo(Info);
}

void TPellixNavDisplay::SetMapScale(double Scale)
{
    world.SetMapScale(Scale);
}

void TPellixNavDisplay::SetPPIRange(double Metres)
{
    world.SetPPIRange(Metres);
}

void TPellixNavDisplay::ZoomToRange(double Metres)
{
    world.ZoomToRange(Metres);
}

void TPellixNavDisplay::ShowBody(int Mobile, bool On)
{
    if (Mobile >= 0 && size_t(Mobile) < world.Mobiles.size() && world.Mobiles[size_t(Mobile)] &&
        world.Mobiles[size_t(Mobile)]->Body)
        world.Mobiles[size_t(Mobile)]->Body->SetVisible(On);
}

void TPellixNavDisplay::ShowSeabed(bool On)
{
    if (world.Seabed && world.Seabed->Visual)
        world.Seabed->Visual->SetVisible(On);
}
