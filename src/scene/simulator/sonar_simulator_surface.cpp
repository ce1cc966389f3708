/*
 * Keeps the sonar viewport matched to the surface size. Initialize sets the orthographic
 * projection and fires OnInitialize; Resize sets that projection again only once initialised.
 */
#include "scene/simulator/sonar_simulator_surface.h"

TSonarSimulatorRenderDXDraw::TSonarSimulatorRenderDXDraw()
{
    viewport.ForceUpdate(0, 0, width, height);
}

void TSonarSimulatorRenderDXDraw::Initialize()
{
    viewport.SetProjection(TRmProjection::Orthographic);
    initialized = true;
    if (OnInitialize)
        OnInitialize();
}

void TSonarSimulatorRenderDXDraw::Resize(int W, int H)
{
    width = W;
    height = H;
    viewport.ForceUpdate(0, 0, W, H);
    if (initialized)
        viewport.SetProjection(TRmProjection::Orthographic);
}
