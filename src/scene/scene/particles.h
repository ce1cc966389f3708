#pragma once

// Suspended matter around the current camera: small drifting sprites in a 4 x 2 x 4 box centred
// on the camera. They drift a little each frame and wrap to the far side of the box when the
// camera moves away, so the field always surrounds the viewer. Pictures "particle0.bmp" to
// "particle9.bmp" come through the scene's search path; particle k shows picture k mod 10.

#include "scene/rm/rm_maths.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TD3DScene;
class TRmFrame;
class TRmTexture;

struct TParticle
{
    std::shared_ptr<TRmFrame> Frame;
    float X = 0, Y = 0, Z = 0;
    float VX = 0, VY = 0, VZ = 0;   // world units per frame
    int Texture = 0;
};

class TParticleFactory
{
public:
    // Random: uniform in [0, 1); the process's generator when none is given.
    explicit TParticleFactory(TD3DScene* World, std::function<double()> Random = {});
    ~TParticleFactory();
    TParticleFactory(const TParticleFactory&) = delete;
    TParticleFactory& operator=(const TParticleFactory&) = delete;

    // Count new particles (none for 0 or less, or before the scene exists). A missing picture is
    // told once ("Unable to open texture file particle") and leaves the particles unshown.
    void CreateParticles(int Count);
    void ClearParticles();
    // One frame: each particle drifts, and wraps around the camera frame's position.
    void Animate(const TRmFrame& CameraFrame);

    const std::vector<TParticle>& Particles() const { return particles; }
    bool Ready() const { return ready; }

private:
    TD3DScene* world;
    std::function<double()> random;
    std::array<std::shared_ptr<TRmTexture>, 10> textures;
    std::vector<TParticle> particles;
    bool ready = false;
};
