// Video control commands: scene loads, the switch back to live video and the world command
// walk, driven through a recording world and video tool.

#include "core/con_video_control.h"
#include "support/pump.h"
#include "support/recording_video_world.h"
#include "support/scripted_prompts.h"
#include "support/test_msg.h"
#include "support/video_control_msg.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace VideoControlTest {

using TestSupport::TRecordingVideoTool;
using TestSupport::TRecordingVideoWorld;
using TestSupport::TWorldCommandList;

// Node handed to every message builder in this file, so each delivered message carries the same
// node.
constexpr TNodes ControlNode = 242;

// The world and tool are declared before the control, so they are built before it and destroyed
// after it, and the pointers handed to it stay valid for its whole life.
struct ControlRig
{
    TRecordingVideoWorld world;
    TRecordingVideoTool tool;
    TConVideoControl control;
    int simulationEvents = 0, videoEvents = 0;

    // With WithWorld false the control gets only the tool, which is how the no-world test reaches
    // the path where a scene cannot be loaded.
    explicit ControlRig(bool WithWorld = true)
    {
        if (WithWorld)
            control.SetWorld(&world);
        control.SetVideoTool(&tool);
        // The handlers capture this, so each rig counts only its own control's load events.
        control.OnLoadSimulation = [this](TConVideoControl*) { ++simulationEvents; };
        control.OnLoadVideo = [this](TConVideoControl*) { ++videoEvents; };
    }
    void write(const TConMsg& M) { control.Write(M.view()); }
};

// Runs the events queued so far: a notice queued before this call has been told once it returns.
void drainQueued()
{
    bool reached = false;
    // Posting with Qt::QueuedConnection puts the lambda behind the events already posted on this
    // thread, so by the time it runs any notice queued earlier has been dispatched.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
    // An ASSERT inside a helper returns only from the helper, so a timeout marks the test failed
    // while the caller keeps running.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return reached; }));
}

// Pins the support builders to fixed bytes, so the later tests, which build every message through
// them, deliver exactly these bytes; a change to a builder fails here first.
TEST(VideoControl, BuilderMakesTheBytesAPeerSends)
{
    EXPECT_EQ(TestSupport::hexOf(TestSupport::loadSimulationMsg(ControlNode, "SimV4_3.ini").view()),
              "1B 00 00 00 00 00 00 00 00 00 FF F2 44 80 FF 01 53 69 6D 56 34 5F 33 2E 69 6E 69");
    EXPECT_EQ(TestSupport::hexOf(TestSupport::loadVideoMsg(ControlNode).view()),
              "10 00 00 00 00 00 00 00 00 00 FF F2 44 80 FF 02");
    // Commands are appended in call order; by default Msg wraps them with the node and ends the
    // list with a 0 code, the last byte expected below, and Msg(..., false) leaves that code off.
    const TConMsg list = TWorldCommandList()
                             .SelectVehicle(1)
                             .SelectCamera(0, 2)
                             .Fog(true, 1.0f, 10.0f, 0x80112233u)
                             .Particles(false, 300)
                             .Msg(ControlNode);
    // The list message is checked in two parts: its first 16 bytes, then everything from offset 16
    // to the end.
    EXPECT_EQ(TestSupport::hexOf(list.view(), 0, 16), "33 00 00 00 00 00 00 00 00 00 FF F2 44 80 FF 03");
    EXPECT_EQ(TestSupport::hexOf(list.view(), 16),
              "06 01 00 00 00 "
              "05 00 00 00 00 02 00 00 00 "
              "07 01 00 00 80 3F 00 00 20 41 33 22 11 80 "
              "08 00 2C 01 00 00 "
              "00");
}


// One load scenario: an optional scene started directly on the world, the messages written in
// order, then the exact world and tool calls, the scene left and how often each load event fired.
struct LoadCase
{
    const char* name;
    QString runningScene;   // empty: the world starts without a scene
    std::vector<TConMsg> messages;
    QStringList worldCalls, toolCalls;
    QString sceneAfter;
    int simulationEvents, videoEvents;
};

TEST(VideoControl, LoadsSwitchBetweenSceneAndVideo)
{
    using namespace TestSupport;
    // In these cases each scene load stops and hides the tool and fires the simulation event, but
    // reaches the world only when no scene runs. A video request finalizes a running world and
    // shows the tool, so a following load finds the world empty and loads B.ini. A 16-byte message
    // and sub-types 0, 4 and 255 do nothing.
    const std::vector<LoadCase> cases{
        {"a load of exactly 16 bytes changes nothing", {}, {videoControlMsg(ControlNode, 1)}, {}, {}, {}, 0, 0},
        {"a scene loads into a world without one",
         {},
         {loadSimulationMsg(ControlNode, "A.ini")},
         {"LoadScene A.ini"},
         {"Stop", "Visible 0"},
         "A.ini",
         1,
         0},
        {"a load while a scene runs keeps it and still tells",
         "A.ini",
         {loadSimulationMsg(ControlNode, "B.ini")},
         {},
         {"Stop", "Visible 0"},
         "A.ini",
         1,
         0},
        {"video then another scene switches scenes",
         "A.ini",
         {loadVideoMsg(ControlNode), loadSimulationMsg(ControlNode, "B.ini")},
         {"Visible 0", "Finalize", "LoadScene B.ini"},
         {"Visible 1", "RenderPreview", "Run", "Stop", "Visible 0"},
         "B.ini",
         1,
         1},
        {"video without a scene only shows the tool",
         {},
         {loadVideoMsg(ControlNode)},
         {},
         {"Visible 1", "RenderPreview", "Run"},
         {},
         0,
         1},
        {"unknown sub-types change nothing",
         "A.ini",
         {videoControlMsg(ControlNode, 0, "x"), videoControlMsg(ControlNode, 4, "B.ini"),
          videoControlMsg(ControlNode, 255)},
         {},
         {},
         "A.ini",
         0,
         0},
    };
    // A fresh rig per case, so recorded calls and counters never carry over.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRig rig;
        // Start brings the scene up directly, and the expected world calls do not include it, so
        // only calls made through the control are checked.
        if (!c.runningScene.isEmpty())
            rig.world.Start(c.runningScene);
        for (const TConMsg& m : c.messages)
            rig.write(m);
        // QStringList equality compares element by element, so the order of the recorded calls
        // matters as much as their presence.
        EXPECT_EQ(rig.world.calls, c.worldCalls);
        EXPECT_EQ(rig.tool.calls, c.toolCalls);
        EXPECT_EQ(rig.world.scene, c.sceneAfter);
        EXPECT_EQ(rig.simulationEvents, c.simulationEvents);
        EXPECT_EQ(rig.videoEvents, c.videoEvents);
    }
}

struct WalkCase
{
    const char* name;
    TConMsg msg;
    QStringList calls;
};

TEST(VideoControl, CommandWalkRunsCheckedCommandsAndStopsWhereTheListEnds)
{
    using namespace TestSupport;
    // Three different vectors, so the recorded text shows which argument reached which place.
    const TVideoVec p{1, 2, 3}, d{0, 0, 1}, u{0, 1, 0};
    // Vehicle 0 has 2 cameras and 1 light, vehicle 1 has 3 and 2.
    const std::vector<WalkCase> cases{
        {"vehicle 1, then vehicle 0 and its camera 2",
         TWorldCommandList().SelectVehicle(1).SelectCamera(0, 2).Msg(ControlNode),
         {"Vehicle 1", "Vehicle 0", "Camera 2"}},
        {"a vehicle index equal to the count skips only its command",
         TWorldCommandList().PlaceBody(2, p, d, u).PlaceBody(1, p, d, u).Msg(ControlNode),
         {"PlaceBody 1 (1,2,3) (0,0,1) (0,1,0)"}},
        {"a camera's place, then its field as sent",
         TWorldCommandList().PlaceCamera(1, 2, p, d, u, 0.5f).Msg(ControlNode),
         {"PlaceCamera 1 2 (1,2,3) (0,0,1) (0,1,0)", "ViewField 1 2 0.5"}},
        {"camera, light and vehicle indexes out of range skip their commands",
         TWorldCommandList()
             .PlaceCamera(0, 2, p, d, u, 0.1f)
             .PlaceCamera(-1, 0, p, d, u, 0.1f)
             .VehicleLight(0, 1, 0.5f)
             .VehicleLight(1, -1, 0.5f)
             .VehicleLight(1, 1, 0.25f)
             .SelectVehicle(7)
             .SelectVehicle(-1)
             .Msg(ControlNode),
         {"VehicleLight 1 1 0.25"}},
        {"an invalid vehicle still selects the camera",
         TWorldCommandList().SelectCamera(5, 1).Msg(ControlNode),
         {"Camera 1"}},
        {"light, fog and particles in the world's order",
         TWorldCommandList().WorldLight(0.75f).Fog(false, 2, 20, 0xFF003040u).Particles(true, 50).Msg(ControlNode),
         {"WorldLight 0.75", "FogRange 2 20", "FogColour ff003040", "Fog 0", "ParticleDensity 50", "Particles 1"}},
        {"code 0 ends the list",
         TWorldCommandList().SelectVehicle(1).Raw(QByteArray(1, 0)).SelectVehicle(0).Msg(ControlNode),
         {"Vehicle 1"}},
        {"a code above 8 ends the walk",
         TWorldCommandList().SelectVehicle(1).Raw(bytesOf({9, 0, 0, 0, 0})).SelectVehicle(0).Msg(ControlNode),
         {"Vehicle 1"}},
        {"a list without its end runs to the last whole command",
         TWorldCommandList().SelectVehicle(1).WorldLight(0.5f).Msg(ControlNode, false),
         {"Vehicle 1", "WorldLight 0.5"}},
        {"a command cut by the end of the message is not run",
         TWorldCommandList().SelectVehicle(1).Raw(bytesOf({1, 0, 0, 0, 0, 0, 0, 0x80, 0x3F})).Msg(ControlNode, false),
         {"Vehicle 1"}},
        {"a list of nothing", TWorldCommandList().Msg(ControlNode, false), {}},
    };
    // Every case starts A.ini because the walk acts only while a scene runs, as the idle rig below
    // shows. With the counts above, PlaceBody(2, ...) is skipped since only vehicles 0 and 1
    // exist, VehicleLight(0, 1, ...) is skipped since vehicle 0 has one light, and VehicleLight(1,
    // 1, 0.25) runs since vehicle 1 has two.
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRig rig;
        rig.world.Start("A.ini");
        rig.write(c.msg);
        EXPECT_EQ(rig.world.calls, c.calls);
        // The world's outOfRange count must stay 0 even in cases that send indexes past the
        // counts, so those commands never reach the world.
        EXPECT_EQ(rig.world.outOfRange, 0);
        EXPECT_TRUE(rig.tool.calls.isEmpty());
    }

    // Without a scene the list does nothing.
    ControlRig idle;
    // No scene was started, so the list that records calls above records nothing here.
    idle.write(TWorldCommandList().SelectVehicle(1).WorldLight(0.5f).Msg(ControlNode));
    EXPECT_TRUE(idle.world.calls.isEmpty());
}

// Without a world a scene load still stops and hides the tool and fires the simulation event
// during Write, but the failure notice is only queued and is told once the event loop runs.
TEST(VideoControl, NoWorldIsToldAfterTheDelivery)
{
    TestSupport::TScriptedPrompts prompts;
    ControlRig rig(false);
    rig.write(TestSupport::loadSimulationMsg(ControlNode, "Dive.ini"));
    // Nothing is told while the delivery runs.
    EXPECT_TRUE(prompts.told.isEmpty());
    EXPECT_EQ(rig.tool.calls, QStringList({"Stop", "Visible 0"}));
    EXPECT_EQ(rig.simulationEvents, 1);
    // Runs the event loop until the queued notice arrives, failing if it never does.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.told, QStringList{"Cannot load Simulation: Dive.ini"});
    // The status keeps the same text, so it can be read back after the notice has gone.
    EXPECT_EQ(rig.control.SimulationStatus(), "Cannot load Simulation: Dive.ini");

    // A flood of requests in one delivery leaves one notice waiting.
    prompts.told.clear();
    // Fifty writes before the loop runs must leave exactly one entry in told, so a notice already
    // waiting is not queued again.
    for (int i = 0; i < 50; ++i)
        rig.write(TestSupport::loadSimulationMsg(ControlNode, "Dive.ini"));
    drainQueued();
    EXPECT_EQ(prompts.told, QStringList{"Cannot load Simulation: Dive.ini"});
}

// Refused names and a throwing load both leave the world unloaded, record the name in the status
// and neither tell nor ask anything, yet each attempt fires the simulation event: two refusals
// give 2 and the throwing load 3.
TEST(VideoControl, RefusedOrFailedLoadsLoadNothingAndAskNothing)
{
    TestSupport::TScriptedPrompts prompts;
    ControlRig rig;
    rig.world.Refused = {"../x.ini", QStringLiteral("a\x01.ini")};
    for (const QByteArray& name : {QByteArray("../x.ini"), QByteArray("a\x01.ini")}) {
        SCOPED_TRACE(name.toStdString());
        rig.write(TestSupport::loadSimulationMsg(ControlNode, name));
        EXPECT_FALSE(rig.world.Initialized());
        EXPECT_TRUE(rig.control.SimulationStatus().contains(QString::fromLatin1(name)));
    }
    drainQueued();
    EXPECT_TRUE(prompts.told.isEmpty());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(rig.simulationEvents, 2);

    // A world whose load throws: the status names the file and Write returns.
    struct ThrowingWorld : TRecordingVideoWorld
    {
        // Throws out of LoadScene, so Write itself has to catch it for EXPECT_NO_THROW to pass.
        bool LoadScene(const QString&, QString&) override { throw std::runtime_error("bad mesh"); }
    } throwing;
    // The throwing world replaces the recording one on the same rig, so the event count carries on
    // from 2.
    rig.control.SetWorld(&throwing);
    EXPECT_NO_THROW(rig.write(TestSupport::loadSimulationMsg(ControlNode, "Broken.ini")));
    EXPECT_TRUE(rig.control.SimulationStatus().contains("Broken.ini"));
    EXPECT_TRUE(rig.control.SimulationStatus().contains("bad mesh"));
    EXPECT_EQ(rig.simulationEvents, 3);
}

} // namespace VideoControlTest
