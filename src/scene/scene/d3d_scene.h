#pragma once

// What a scene object needs of the world that holds it: the scene frame it hangs under, the render
// surface's own camera frame, the viewport, where textures are found, and the operator's
// messages. The simulator world and the chart world each provide one.

#include <QString>

#include <memory>

class TRmFrame;
class TRmSearchPath;
class TRmViewport;

// How a world's scene objects read and behave where the two worlds differ. The simulator takes
// the defaults; the chart world reads item tags, has orthographic cameras steered to set targets,
// short pings, and vehicles placed only by fixes (no speeds, targets or smoothing).
struct TSceneOptions
{
    // Field 1 of every item value is a whole number (the item's tag); otherwise it is skipped.
    bool ItemTags = false;
    // A camera value with more than 22 fields is orthographic when field 22 is above 0.
    bool OrthoCameras = false;
    // Cameras without a demand turn to their heading and pitch targets.
    bool CameraTargets = false;
    // A perspective camera's zoom keeps its field within 0.05..ZoomMax.
    float ZoomMax = 0.1f;
    // A ping grows 0.6 x step x size factor while its step is at most PingSteps.
    int PingSteps = 10;
    // Vehicles read SPEEDS, an ROV its TARGET keys, and both smooth their pose toward a demand.
    bool VehicleSpeeds = true;
    bool VehicleTargets = true;
    bool VehicleSmoothing = true;

    static TSceneOptions Simulator() { return {}; }
    static TSceneOptions ChartWorld()
    {
        TSceneOptions o;
        o.ItemTags = true;
        o.OrthoCameras = true;
        o.CameraTargets = true;
        o.ZoomMax = 1.0f;
        o.PingSteps = 5;
        o.VehicleSpeeds = false;
        o.VehicleTargets = false;
        o.VehicleSmoothing = false;
        return o;
    }
};

class TD3DScene
{
public:
    virtual ~TD3DScene() = default;

    virtual const std::shared_ptr<TRmFrame>& SceneFrame() const = 0;
    virtual const std::shared_ptr<TRmFrame>& CameraFrame() const = 0;
    virtual TRmViewport& Viewport() = 0;
    virtual const TRmSearchPath& SearchPath() const = 0;
    // Whether the retained-mode scene exists (between initialising and finalising the surface).
    virtual bool HasScene() const = 0;
    virtual void ShowMessage(const QString& Text) = 0;
    virtual const TSceneOptions& Options() const
    {
        static const TSceneOptions simulator;
        return simulator;
    }
};
