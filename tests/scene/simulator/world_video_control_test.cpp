// Video control commands on the real simulator world: the shipped scene loads by name from a
// message, headless, and the command walk reaches its vehicles, cameras, fog and particles.

#include "core/con_video_control.h"
#include "scene/mesh/model_visual.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/node_devices.h"
#include "scene/simulator/d3d_world_model.h"
#include "scene/simulator/default_scene.h"
#include "scene/simulator/world_video_control.h"

#include "scene/world_fixture.h"
#include "support/video_control_msg.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// The fixture builds on TWorldRig, whose settings, prompts and data folder come into being before
// these members. Then come the world, the adapter that points at it, and the control.
class VideoControl : public ::testing::Test, protected WorldTest::TWorldRig
{
protected:
    VideoControl()
    {
        world.SetRegistry(&settings);
        // A fixed clock and random source, so that every run of the world sees the same time and
        // numbers.
        world.SetClock([] { return qint64(1000); });
        world.SetRandom([] { return 0.5; });
        world.Loaded();
        // The control reaches the world only through the adapter, so every command in a message
        // goes through this chain.
        control.SetWorld(&adapter);
    }
    // Clears the control's pointer before the members are destroyed in reverse order: control,
    // then adapter, then world.
    ~VideoControl() override { control.SetWorld(nullptr); }

    // Hands the control the message's bytes, as if the message had arrived from outside.
    void write(const TConMsg& M) { control.Write(M.view()); }

    TD3DWorldModel world;
    // Declared after world, so the world already exists when the adapter takes its address.
    TWorldVideoControl adapter{&world};
    TConVideoControl control;
};

} // namespace

TEST_F(VideoControl, TheShippedSceneLoadsByNameAndTakesCommandsHeadless)
{
    using namespace TestSupport;
    // The node number carried by every message in this test.
    constexpr TNodes node = 243;
    // A refused name loads nothing and asks nothing.
    write(loadSimulationMsg(node, "../SimV4_3.ini"));
    EXPECT_FALSE(world.Initialized());
    EXPECT_TRUE(control.SimulationStatus().contains("../SimV4_3.ini")) << qPrintable(control.SimulationStatus());

    write(loadSimulationMsg(node, "SimV4_3.ini"));
    ASSERT_TRUE(world.Initialized()) << qPrintable(control.SimulationStatus());
    EXPECT_EQ(control.SimulationStatus(), "Scene loaded: SimV4_3.ini");
    EXPECT_TRUE(QFileInfo::exists(DefaultScene::Folder() + QStringLiteral("SimV4_3.ini")));
    EXPECT_TRUE(world.Visible);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(prompts.told.isEmpty()) << qPrintable(prompts.told.join(u'\n'));

    // ROV, an empty place, a ship: the empty place takes commands quietly.
    ASSERT_EQ(world.Mobiles.size(), 3u);
    // Mobile 0 is the ROV. Mobile 1 is the empty place, which PlaceBody(1, ...) reaches without
    // any complaint in prompts. Mobile 2 is the ship, chosen by SelectCamera(2, 0).
    TMobile& rov = *world.Mobiles[0];
    ASSERT_GE(rov.GetCameraCount(), 1);
    // All six commands travel in one message and are applied in a single write.
    write(TWorldCommandList()
              .PlaceBody(0, {10, -20, 30}, {0, 0, 1}, {0, 1, 0})
              .PlaceBody(1, {1, 1, 1}, {0, 0, 1}, {0, 1, 0})
              .PlaceCamera(0, 0, {0, 0.5f, 1}, {0, 0, 1}, {0, 1, 0}, 0.5f)
              .Fog(true, 10, 200, 0xFF102030u)
              .Particles(true, 40)
              .SelectCamera(2, 0)
              .Msg(node));
    WorldTest::ExpectNear(rov.Body->Position, {10, -20, 30});
    WorldTest::ExpectNear(rov.Cameras[0]->Position, {0, 0.5f, 1});
    EXPECT_FLOAT_EQ(rov.Cameras[0]->ViewField, 0.1f);   // 0.5 is beyond the camera's range
    EXPECT_TRUE(world.FogEnabled());
    EXPECT_FLOAT_EQ(world.FogEnd(), 200);
    EXPECT_EQ(world.FogColour(), 0xFF102030u);
    EXPECT_EQ(world.ParticleDensity(), 40);
    EXPECT_EQ(world.CurrentVehicle, 2);

    // Video again, then the scene once more.
    write(loadVideoMsg(node));
    // A video message takes the scene down, so loading it again must work from an unloaded world.
    EXPECT_FALSE(world.Initialized());
    EXPECT_FALSE(world.Visible);
    write(loadSimulationMsg(node, "SimV4_3.ini"));
    EXPECT_TRUE(world.Initialized());
}

TEST_F(VideoControl, EachCommandWakesAStillWorldAtOnce)
{
    using namespace TestSupport;
    constexpr TNodes node = 243;
    qint64 now = 1000;
    // The clock is captured by reference, so the test moves time forward itself through now.
    world.SetClock([&] { return now; });
    write(loadSimulationMsg(node, "SimV4_3.ini"));
    ASSERT_TRUE(world.Initialized()) << qPrintable(control.SimulationStatus());
    // Nothing moves by itself: no particles, no pings, no caption.
    world.SetParticlesEnabled(false);
    world.Tethered[0]->Transponder->PingVisual()->SetPingInterval(0);
    world.CaptionTime = 2000;
    WorldTest::TShownWorldView view;
    // A view that reports itself as shown, so idle renders are not skipped for lack of a surface.
    world.SetView(&view);
    // The timer's calls, as the event loop makes them, until the world rests.
    const auto rests = [&] {
        // Each step advances the clock by the time the timer asks for, then renders. The 200-call
        // cap turns a world that never rests into a failed assert instead of a hang.
        for (int calls = 0; calls < 200 && !world.Resting(); ++calls) {
            now += world.TimerDueMs();
            world.IdleRender();
        }
        return world.Resting();
    };
    const struct
    {
        const char* what;
        TWorldCommandList commands;
    } cases[] = {
        {"a body placed", TWorldCommandList().PlaceBody(0, {10, -20, 30}, {0, 0, 1}, {0, 1, 0})},
        {"a camera placed", TWorldCommandList().PlaceCamera(0, 0, {0, 0.5f, 1}, {0, 0, 1}, {0, 1, 0}, 0.05f)},
        {"a vehicle's light", TWorldCommandList().VehicleLight(0, 0, 0.3f)},
        {"the world's light", TWorldCommandList().WorldLight(0.7f)},
        {"fog", TWorldCommandList().Fog(true, 10, 200, 0xFF102030u)},
        {"particles", TWorldCommandList().Particles(false, 10)},
        {"a vehicle chosen", TWorldCommandList().SelectVehicle(0)},
        {"a camera chosen", TWorldCommandList().SelectCamera(0, 0)},
    };
    for (const auto& c : cases) {
        // Every case starts from rest, so only its one command can be the thing that wakes the
        // world.
        ASSERT_TRUE(rests()) << "before " << c.what;
        write(c.commands.Msg(node));
        EXPECT_FALSE(world.Resting()) << c.what;
        EXPECT_LE(world.TimerDueMs(), 16) << c.what;
    }
    // Detaches the local view before it goes out of scope, while the world lives on as a fixture
    // member.
    world.SetView(nullptr);
}
