#pragma once

// What the ROV pane shows, through its form: the compass strip, the depth scale, the two LEDs,
// the thruster bars and demand grid, and the rear-camera box.

#include "instruments/rov/video_ray_command.h"
#include "shell/head_pane_view.h"

class TVideoRayView : public TAppPaneView
{
public:
    virtual void ShowCompass(double Heading) = 0;
    virtual VideoRay::TDepthScale& DepthScale() = 0;
    virtual void ShowRx(bool On) = 0;   // ledRx
    virtual void ToggleTx() = 0;        // ledTx inverts
    // Grid column 2, Row 1..6: thrust, yaw, depth demand, port, starboard, vertical.
    virtual void ShowDemand(int Row, int Value) = 0;
    // The bars show the demands negated (up is ahead).
    virtual void ShowThrusters(int Port, int Stbd, int Vert) = 0;
    virtual void ShowRearCamera(bool Checked) = 0;
};
