#pragma once

// The hidden 800 x 200 surface of the simulator's sonar scene: an orthographic viewport,
// initialised at once (nothing draws the sonar scene yet), firing OnInitialize when it is.

#include "scene/rm/rm_viewport.h"

#include <functional>

class TSonarSimulatorRenderDXDraw
{
public:
    TSonarSimulatorRenderDXDraw();

    void Initialize();
    void Finalize() { initialized = false; }
    bool Initialized() const { return initialized; }
    // A resize while initialised sets the orthographic projection again.
    void Resize(int W, int H);
    int Width() const { return width; }
    int Height() const { return height; }
    TRmViewport& Viewport() { return viewport; }

    bool Visible = false;
    std::function<void()> OnInitialize;

private:
    TRmViewport viewport;
    int width = 800, height = 200;
    bool initialized = false;
};
