#pragma once

// What a scene object needs of the world that holds it: the scene frame it hangs under, the render
// surface's own camera frame, the viewport, where textures are found, and the operator's
// messages. The simulator world and the chart world each provide one.

#include <QString>

#include <memory>

class TRmFrame;
class TRmSearchPath;
class TRmViewport;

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
};
