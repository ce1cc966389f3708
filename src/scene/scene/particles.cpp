/*
 * Keeps a field of sprite frames drifting through the scene around the camera. CreateParticles
 * draws each particle's start and drift from the random source, loads the ten pictures and hangs
 * one frame per particle under the scene's camera frame. Animate then moves every particle once
 * per call in scene coordinates. ClearParticles takes the frames and pictures away and clears
 * Ready.
 */
#include "scene/scene/particles.h"

#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/d3d_scene.h"

#include <QRandomGenerator>

#include <cmath>

TParticleFactory::TParticleFactory(TD3DScene* World, std::function<double()> Random)
    : world(World), random(std::move(Random))
{
    if (!random)
        random = [] { return QRandomGenerator::global()->generateDouble(); };
}

TParticleFactory::~TParticleFactory()
{
    ClearParticles();
}

void TParticleFactory::CreateParticles(int Count)
{
    if (!world || !world->HasScene() || Count <= 0)
        return;
    ClearParticles();
    // A count beyond reason is the setting's typo, not a wish for a billion frames.
    Count = std::min(Count, 100000);
    particles.resize(size_t(Count));
    for (TParticle& p : particles) {
        const auto r = [&] { return float(random()); };
        // Starts lie in a 4 x 2 x 4 box about the camera frame's origin: X and Z in [-2, 2), Y in
        // [-1, 1).
        p.X = 4 * r() - 2;
        p.Y = 2 * r() - 1;
        p.Z = 4 * r() - 2;
        // Drift per frame: X 0.0002 to 0.0022, Y -0.00005 to -0.00055 so each particle sinks, Z
        // 0.002 to 0.004.
        p.VX = 0.002f * r() + 0.0002f;
        p.VY = -0.0005f * r() - 0.00005f;
        p.VZ = 0.002f * r() + 0.002f;
    }
    for (size_t k = 0; k < textures.size(); ++k) {
        textures[k] = world->SearchPath().LoadTexture(QStringLiteral("particle%1.bmp").arg(k));
        // A missing picture leaves the particles without frames and Ready false, so Animate skips
        // them and ClearParticles has no frame to take out.
        if (!textures[k]) {
            world->ShowMessage(QStringLiteral("Unable to open texture file %1").arg(QStringLiteral("particle")));
            textures = {};
            return;
        }
        textures[k]->SetDecalScale(true);
        textures[k]->SetDecalSize(0.015f, 0.015f);
        textures[k]->SetDecalTransparency(true);
    }
    const std::shared_ptr<TRmFrame>& camera = world->CameraFrame();
    for (size_t k = 0; k < particles.size(); ++k) {
        TParticle& p = particles[k];
        p.Frame = TRmFrame::Create(camera);
        p.Frame->SetPosition(camera.get(), {p.X, p.Y, p.Z});
        p.Texture = int(k % 10);
        p.Frame->AddVisual(textures[size_t(p.Texture)]);
    }
    ready = true;
}

void TParticleFactory::ClearParticles()
{
    for (TParticle& p : particles)
        if (p.Frame) {
            // The visual is removed through its picture, so frames go before the pictures are
            // dropped below.
            p.Frame->DeleteVisual(textures[size_t(p.Texture)].get());
            if (p.Frame->Parent())
                p.Frame->Parent()->DeleteChild(p.Frame.get());
        }
    particles.clear();
    textures = {};
    ready = false;
}

void TParticleFactory::Animate(const TRmFrame& CameraFrame)
{
    if (particles.empty() || !ready || !world)
        return;
    const TRmFrame* scene = world->SceneFrame().get();
    const TD3DVector c = CameraFrame.GetPosition(scene);
    // A coordinate more than half from the centre moves one whole box width toward it: half 2,
    // centre 10 and v 7.5 give d 2.5, so v becomes 11.5.
    const auto wrap = [](float& v, float centre, float half) {
        const float d = centre - v;
        if (std::fabs(d) > half)
            v += d > 0 ? 2 * half : -2 * half;
    };
    for (TParticle& p : particles) {
        p.X += p.VX;
        p.Y += p.VY;
        p.Z += p.VZ;
        wrap(p.X, c.x, 2);
        wrap(p.Y, c.y, 1);
        wrap(p.Z, c.z, 2);
        p.Frame->SetPosition(scene, {p.X, p.Y, p.Z});
    }
}
