#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/particles.h"

#include "scene/world_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using WorldTest::TSceneFolder;
using WorldTest::TTestScene;

namespace {

struct TParticleScene
{
    TSceneFolder folder;
    TTestScene scene;

    explicit TParticleScene(int Missing = -1)
    {
        for (int k = 0; k < 10; ++k)
            if (k != Missing)
                folder.picture(QStringLiteral("media/particle%1.bmp").arg(k), 4, qRgb(200, 200, 200));
        scene.search.Add(folder.path(QStringLiteral("media")));
    }
};

} // namespace

TEST(Particles, CountsPicturesAndMissingPictures)
{
    TParticleScene s;
    TParticleFactory none(&s.scene, [] { return 0.5; });
    none.CreateParticles(0);
    none.CreateParticles(-3);
    EXPECT_TRUE(none.Particles().empty());
    EXPECT_TRUE(s.scene.camera->Children().empty());

    TParticleFactory field(&s.scene, [] { return 0.5; });
    field.CreateParticles(14);
    ASSERT_TRUE(field.Ready());
    ASSERT_EQ(field.Particles().size(), 14u);
    // Under the surface's camera frame; particle 13 shows "particle3.bmp", 0.015 units wide.
    const TParticle& p = field.Particles()[13];
    EXPECT_EQ(p.Frame->Parent(), s.scene.camera.get());
    EXPECT_EQ(p.Texture, 3);
    ASSERT_EQ(p.Frame->Decals().size(), 1u);
    EXPECT_EQ(p.Frame->Decals()[0]->Name(), QStringLiteral("particle3.bmp"));
    EXPECT_FLOAT_EQ(p.Frame->Decals()[0]->DecalWidth(), 0.015f);
    EXPECT_TRUE(p.Frame->Decals()[0]->DecalTransparency());
    field.ClearParticles();
    EXPECT_TRUE(s.scene.camera->Children().empty());

    // A missing picture is told once; the particles stay unshown and still.
    TParticleScene gap(3);
    TParticleFactory blind(&gap.scene, [] { return 0.5; });
    blind.CreateParticles(20);
    EXPECT_EQ(gap.scene.messages, QStringList{QStringLiteral("Unable to open texture file particle")});
    EXPECT_FALSE(blind.Ready());
    EXPECT_TRUE(gap.scene.camera->Children().empty());
    blind.Animate(*gap.scene.camera);
    EXPECT_FLOAT_EQ(blind.Particles()[0].Z, 0);
}

TEST(Particles, DriftAndWrapAroundTheCamera)
{
    TParticleScene s;
    // Every random number 0.5: each particle starts at the camera, drifting
    // (0.0012, -0.0003, 0.003) a frame.
    TParticleFactory field(&s.scene, [] { return 0.5; });
    field.CreateParticles(3);
    const auto& p = field.Particles()[0];
    EXPECT_FLOAT_EQ(p.VX, 0.0012f);
    EXPECT_FLOAT_EQ(p.VY, -0.0003f);
    EXPECT_FLOAT_EQ(p.VZ, 0.003f);
    for (int k = 0; k < 100; ++k)
        field.Animate(*s.scene.camera);
    EXPECT_NEAR(p.X, 0.12, 1e-4);
    EXPECT_NEAR(p.Y, -0.03, 1e-4);
    EXPECT_NEAR(p.Z, 0.3, 1e-4);
    // Past 2 m north of the camera a particle comes back on the south face.
    for (int k = 0; k < 600; ++k)
        field.Animate(*s.scene.camera);
    EXPECT_NEAR(p.Z, 2.1 - 4, 1e-3);
    EXPECT_NEAR(p.Frame->GetPosition(s.scene.scene.get()).z, p.Z, 1e-5);

    // The camera jumps 10 m east: the field catches up a box width (4 m) a frame.
    s.scene.camera->SetPosition(nullptr, {10, 0, 0});
    field.Animate(*s.scene.camera);
    EXPECT_NEAR(p.X, 0.8412 + 4, 1e-3);
    field.Animate(*s.scene.camera);
    field.Animate(*s.scene.camera);
    EXPECT_LT(std::fabs(p.X - 10), 2.f);
}

TEST(Particles, TheLargestFieldIsMadeAndClearedLeavingTheCamerasOtherFrames)
{
    // A density of 2^31 - 1 (a setting's or a message's) makes the largest field, and clearing it
    // lets go of its frames alone, whatever came under the camera before or after them.
    TParticleScene s;
    const auto before = TRmFrame::Create(s.scene.camera);
    TParticleFactory field(&s.scene, [] { return 0.5; });
    field.CreateParticles(std::numeric_limits<int>::max());
    ASSERT_EQ(field.Particles().size(), 100000u);
    const auto after = TRmFrame::Create(s.scene.camera);
    EXPECT_EQ(s.scene.camera->Children().size(), 100002u);
    field.ClearParticles();
    ASSERT_EQ(s.scene.camera->Children().size(), 2u);
    EXPECT_EQ(s.scene.camera->Children()[0], before);
    EXPECT_EQ(s.scene.camera->Children()[1], after);
    EXPECT_EQ(before->Parent(), s.scene.camera.get());
}
