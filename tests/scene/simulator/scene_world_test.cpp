#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "scene/gl/gl_renderer.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_viewport.h"
#include "scene/scene/model_component.h"
#include "scene/scene/node_devices.h"
#include "scene/scene/particles.h"
#include "scene/scene/seabed.h"
#include "scene/simulator/d3d_world_model.h"
#include "scene/simulator/d3d_world_widget.h"
#include "scene/simulator/default_scene.h"
#include "scene/simulator/sonar_simulator_surface.h"

#include "scene/world_fixture.h"
#include "support/hive_test_util.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

class SceneWorld : public ::testing::Test, protected WorldTest::TWorldRig
{
protected:
    // A world on the test's settings with its clock and random numbers in the test's hands.
    TD3DWorldModel& world()
    {
        if (!w) {
            w = std::make_unique<TD3DWorldModel>();
            w->SetRegistry(&settings);
            w->SetClock([this] { return now; });
            w->SetRandom([] { return 0.5; });
            w->Loaded();
        }
        return *w;
    }

    // A scene file of the test's own, with a flat seabed grid in its media folder.
    QString scene(const QStringList& Lines)
    {
        folder.flatGrid(QStringLiteral("Media/bed.ENZ"), 4, 4, 10, -30);
        return folder.scene(QStringLiteral("test.ini"), QStringList{QStringLiteral("[MODEL]"),
                                                                    QStringLiteral("MEDIAFILEPATH=Media\\")} + Lines);
    }

    static QString seabedLine(const QString& Key = QStringLiteral("SEABED"))
    {
        return Key + QStringLiteral("=bed.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Bed,0,0,bed.ENZ,FALSE,TRUE");
    }

    // The world's timer calls over Ms of the test's clock, each when the world armed it, as the
    // event loop would make them; After runs after each call.
    void runFor(qint64 Ms, const std::function<void()>& After = {})
    {
        const qint64 end = now + Ms;
        for (qint64 calls = 0;; ++calls) {
            const int due = world().TimerDueMs();
            ASSERT_GE(due, 0) << "the timer does not run";
            if (now + due > end)
                break;
            ASSERT_LT(calls, Ms + 10) << "the timer calls again without any time passing";
            now += due;
            world().IdleRender();
            if (After)
                After();
        }
        now = end;
    }

    qint64 now = 1000;
    std::unique_ptr<TD3DWorldModel> w;
};

// A view that is always shown, its screen at the refresh rate the test sets.
struct TShownView : TD3DWorldView
{
    bool Shown() const override { return true; }
    QSize SurfaceSize() const override { return {64, 48}; }
    double RefreshRate() const override { return refresh; }
    void ShowFrame(const QImage&) override { ++frames; }
    void ShowNotice(const QString&) override {}
    double refresh = 0;
    int frames = 0;
};

} // namespace

TEST_F(SceneWorld, TheShippedSceneLoadsHeadless)
{
    int inits = 0;
    world().OnWorldInit = [&](TD3DWorldModel* sender) {
        ++inits;
        EXPECT_EQ(sender, w.get());
        EXPECT_TRUE(sender->Initialized());
    };
    EXPECT_EQ(world().IniFilePath, DefaultScene::Folder());
    EXPECT_EQ(world().IniFileName, QStringLiteral("SimV4_3.ini"));
    world().Initialize();
    ASSERT_TRUE(world().Initialized()) << qPrintable(world().PendingMessages().join(u'\n'));
    EXPECT_TRUE(world().PendingMessages().isEmpty()) << qPrintable(world().PendingMessages().join(u'\n'));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(QFileInfo::exists(DefaultScene::Folder() + QStringLiteral("SimV4_3.ini")));
    EXPECT_EQ(TD3DWorldModel::RenderingWorld(), w.get());

    // The seabed and its grid.
    ASSERT_TRUE(world().Seabed);
    ASSERT_EQ(world().SeabedGrid, &world().Seabed->Grid);
    EXPECT_EQ(world().SeabedGrid->CountE, 40);
    EXPECT_EQ(world().Seabed->Ellipsoid, 9);
    ASSERT_TRUE(world().SonarSeabed);
    EXPECT_EQ(world().SonarSeabed->Frame->Root(), world().SonarScene.get());
    // ROV, an empty place, a ship; the empty place keeps the ship's index.
    ASSERT_EQ(world().Mobiles.size(), 3u);
    EXPECT_TRUE(dynamic_cast<TRov*>(world().Mobiles[0].get()));
    EXPECT_EQ(world().Mobiles[1], nullptr);
    ASSERT_TRUE(dynamic_cast<TShip*>(world().Mobiles[2].get()));
    EXPECT_EQ(world().Mobiles[2]->Index, 2);
    // Both vehicles name node 2: the first keeps it. The ship's GPS is the ship's.
    TMobile& rov = *world().Mobiles[0];
    ASSERT_EQ(rov.Sonars.size(), 1u);
    EXPECT_EQ(world().NodeDevices[2], rov.Sonars[0].get());
    EXPECT_EQ(world().NodeDevices[245], static_cast<TShip*>(world().Mobiles[2].get())->GPS.get());
    EXPECT_EQ(world().NodeDevices[40], rov.Bathys[0].get());
    // Acoustic sonars get the sonar surface and scene.
    EXPECT_EQ(rov.Sonars[0]->SonarSurface, world().SonarSurface.get());
    EXPECT_EQ(rov.Sonars[0]->SonarScene, world().SonarScene);
    EXPECT_EQ(world().SonarSurface->Width(), 800);
    EXPECT_EQ(world().SonarSurface->Height(), 200);
    EXPECT_EQ(world().SonarSurface->Viewport().Projection(), TRmProjection::Orthographic);
    EXPECT_FALSE(world().SonarSurface->Visible);
    // The tethered transponder stands on the seabed.
    ASSERT_EQ(world().Tethered.size(), 1u);
    const TTethered& t = *world().Tethered[0];
    EXPECT_NEAR(t.Body->Position.y, DefaultScene::SeabedHeight(108, 96) + 0.3, 0.2);
    EXPECT_TRUE(t.Transponder->Visual);
    // The current vehicle's camera is on the viewport; the particles surround it.
    EXPECT_EQ(world().Viewport().Camera(), rov.Cameras[0]->Frame);
    ASSERT_TRUE(world().Particles);
    EXPECT_TRUE(world().Particles->Ready());
    EXPECT_EQ(world().Particles->Particles().size(), 20u);
    // Fog on, black, 100 to 500.
    EXPECT_TRUE(world().SceneFrame()->GetSceneFogEnable());
    EXPECT_FLOAT_EQ(world().SceneFrame()->SceneFog().End, 500);
    EXPECT_EQ(world().SceneFrame()->SceneBackground(), 0u);

    world().Finalize();
    EXPECT_FALSE(world().Initialized());
    EXPECT_EQ(TD3DWorldModel::RenderingWorld(), nullptr);
    EXPECT_TRUE(world().Mobiles.empty());
    EXPECT_EQ(world().NodeDevices[2], nullptr);
    // A later initialisation loads the scene again.
    world().Initialize();
    EXPECT_TRUE(world().Initialized());
    EXPECT_EQ(inits, 2);
}

TEST_F(SceneWorld, SettersClampVehicleAndCamera)
{
    world().Initialize();
    ASSERT_TRUE(world().Initialized());
    world().SetVehicle(99);
    EXPECT_EQ(world().CurrentVehicle, 2);
    world().SetVehicle(-5);
    EXPECT_EQ(world().CurrentVehicle, 0);
    TMobile& rov = *world().GetCurrentMobile();
    ASSERT_EQ(rov.GetCameraCount(), 2);
    world().CaptionTime = 5000;
    world().SetCamera(7);
    EXPECT_EQ(rov.CameraIndex, 1);
    EXPECT_EQ(world().CaptionTime, 0);
    EXPECT_EQ(world().Viewport().Camera(), rov.Cameras[1]->Frame);
    // The caption shows for 2000 ms of frames.
    for (int k = 0; k < 25; ++k)
        world().RenderFrame(100);
    EXPECT_EQ(world().CaptionTime, 2000);
    // The empty place: no current vehicle; a camera change only restarts the caption.
    world().SetVehicle(1);
    EXPECT_EQ(world().GetCurrentMobile(), nullptr);
    world().CaptionTime = 3000;
    world().SetCamera(0);
    EXPECT_EQ(world().CaptionTime, 0);
    EXPECT_EQ(rov.CameraIndex, 1);
}

TEST_F(SceneWorld, RenderSceneOffDrawsNoFrameAndFiresNoTick)
{
    std::vector<int> ticks;
    world().OnTick = [&](TD3DWorldModel*, int lag) { ticks.push_back(lag); };
    world().Initialize();
    ASSERT_TRUE(world().Initialized());
    world().SetRenderScene(false);
    now += 40;
    EXPECT_TRUE(world().IdleRender());
    EXPECT_TRUE(ticks.empty());
    world().SetRenderScene(true);
    now += 40;
    EXPECT_FALSE(world().IdleRender());
    EXPECT_EQ(ticks, (std::vector<int>{80}));   // the time since the last pass
    now += 16;
    world().IdleRender();
    EXPECT_EQ(ticks.back(), 16);
    // Not initialised: nothing.
    world().Finalize();
    EXPECT_TRUE(world().IdleRender());
    EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(SceneWorld, FogAndLightRules)
{
    world().Initialize();
    ASSERT_TRUE(world().Initialized());
    TRmFrame& scene = *world().SceneFrame();
    world().SetFogEnabled(false);
    world().SetFogColour(0x00336699);
    EXPECT_EQ(scene.SceneFog().Colour, 0x00336699u);
    EXPECT_EQ(scene.SceneBackground(), 0u);   // fog off: the background stays black
    world().SetFogEnabled(true);
    EXPECT_EQ(scene.SceneBackground(), 0x00336699u);
    world().SetFogColour(0x00112233);
    EXPECT_EQ(scene.SceneBackground(), 0x00112233u);
    world().SetFogRange(20, 80);
    EXPECT_FLOAT_EQ(scene.SceneFog().Start, 20);
    EXPECT_FLOAT_EQ(scene.SceneFog().End, 80);
    EXPECT_FLOAT_EQ(scene.SceneFog().Density, 0.5f);
    world().SetFogEnabled(false);
    EXPECT_EQ(scene.SceneBackground(), 0u);
    world().SetLightIntensity(0.7f);
    EXPECT_FLOAT_EQ(world().LightIntensity(), 0.7f);
    // Particles: a new density only while they are on.
    world().SetParticleDensity(5);
    EXPECT_EQ(world().Particles->Particles().size(), 5u);
    world().SetParticlesEnabled(false);
    EXPECT_TRUE(world().Particles->Particles().empty());
    world().SetParticleDensity(8);
    EXPECT_TRUE(world().Particles->Particles().empty());
    world().SetParticlesEnabled(true);
    EXPECT_EQ(world().Particles->Particles().size(), 8u);
}

TEST_F(SceneWorld, SettingsRoundTripAndTheirGoldenExport)
{
    world().SetLightIntensity(0.25f);
    world().SetFogColour(0x00204060);
    world().SetFogEnabled(false);
    world().SetFogRange(50, 400);
    world().SetParticleDensity(35);
    world().SetParticlesEnabled(true);
    world().SetIniFile(QStringLiteral("/srv/scenes/Harbour.ini"));
    world().SaveSettings();
    const QString file = dir.filePath(QStringLiteral("simulator.reg"));
    ASSERT_TRUE(ExportRegEdit4(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Brantel\\Velkor\\Simulator"), file, &hive));
    EXPECT_EQ(QString::fromLatin1(HiveTest::readBytes(file)),
              QString::fromLatin1(HiveTest::readBytes(QStringLiteral(TEST_DATA_DIR "/simulator_settings.reg"))));

    TD3DWorldModel other;
    other.SetRegistry(&settings);
    other.LoadSettings();
    EXPECT_FLOAT_EQ(other.LightIntensity(), 0.25f);
    EXPECT_EQ(other.FogColour(), 0x00204060u);
    EXPECT_FALSE(other.FogEnabled());
    EXPECT_FLOAT_EQ(other.FogStart(), 50);
    EXPECT_FLOAT_EQ(other.FogEnd(), 400);
    EXPECT_EQ(other.ParticleDensity(), 35);
    EXPECT_EQ(other.GetIniFile(), QStringLiteral("/srv/scenes/Harbour.ini"));
    other.SetRegistry(nullptr);

    // Without a settings store nothing is read: particles 20 and on, the rest zero or empty.
    TestSupport::LogCapture log;
    TD3DWorldModel bare;
    bare.LoadSettings();
    EXPECT_TRUE(log.has(QStringLiteral("SimWorld: Registry obj is nil")));
    EXPECT_EQ(bare.ParticleDensity(), 20);
    EXPECT_TRUE(bare.ParticlesEnabled());
    EXPECT_FALSE(bare.FogEnabled());
    EXPECT_FLOAT_EQ(bare.LightIntensity(), 0);
    EXPECT_TRUE(bare.IniFilePath.isEmpty());
}

// The question and the notice come after the call that initialises (it may run inside a paint),
// once however often it was called.
TEST_F(SceneWorld, AMissingSceneAsksForOneAndLoadsNothing)
{
    world().SetIniFile(folder.path(QStringLiteral("nowhere/none.ini")));
    world().Initialize();
    world().Initialize();
    EXPECT_FALSE(world().Initialized());
    EXPECT_TRUE(prompts.filters.isEmpty());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.filters, QStringList{QStringLiteral("Ini Files (*.ini)")});
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Invalid ini file.")});
    // A file chosen is the scene of the next initialisation.
    const QString chosen = scene({seabedLine(), QStringLiteral("MODELITEMS=SEABED")});
    prompts.fileNames.push_back(chosen);
    world().SetIniFile(folder.path(QStringLiteral("nowhere/none.ini")));
    world().Initialize();
    EXPECT_FALSE(world().Initialized());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return world().GetIniFile() == chosen; })) << qPrintable(world().GetIniFile());
    world().Initialize();
    EXPECT_TRUE(world().Initialized());

    // Binary, empty of sections: told once, nothing loaded, no question.
    TestSupport::pumpPending();
    prompts.told.clear();
    prompts.asked.clear();
    for (const QByteArray& bytes : {QByteArray("\x00\x01\x02[MODEL]\r\n", 12), QByteArray("no sections here\r\n")}) {
        world().SetIniFile(folder.write(QStringLiteral("odd.ini"), bytes));
        world().Initialize();
        EXPECT_FALSE(world().Initialized());
    }
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Invalid ini file.")});
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(SceneWorld, BadItemsAreToldAndTheNextLoads)
{
    folder.box(QStringLiteral("Media/rov.x"), {-1, -0.5f, -1}, {1, 0.5f, 1});
    const QString file = scene({QStringLiteral("MODELITEMS=ROCK,seabed,BROKEN"), seabedLine(QStringLiteral("seabed")),
        QStringLiteral("ROCK=,0,1,1,1,5,5,-29,0,1,0,0,0,1,Rock"), QStringLiteral("BROKEN=,0,1,1"),
        QStringLiteral("VEHICLES=BAD,SUB,GOOD"), QStringLiteral("[BAD]"), QStringLiteral("CLASS=rov"),
        QStringLiteral("BODY=gone.x,0,1,1,1,0,0,-5,0,1,0,0,0,1,Bad"), QStringLiteral("SONAR1=,0,1,1,1,0,0,0,0,1,0,0,0,1,S,7"),
        QStringLiteral("[SUB]"), QStringLiteral("CLASS=SUB"), QStringLiteral("[GOOD]"), QStringLiteral("CLASS=ROV"),
        QStringLiteral("BODY=rov.x,0,1,1,1,20,20,-10,0,1,0,0,0,1,Good"),
        QStringLiteral("SONAR1=,0,1,1,1,0,0,0,0,1,0,0,0,1,S,7")});
    world().SetParticlesEnabled(false);
    world().SetIniFile(file);
    QStringList status;
    world().OnStatus = [&](const QString& Text) { status << Text; };
    world().Initialize();
    ASSERT_TRUE(world().Initialized());
    // Each on the status line as it came; the operator is told of them all once, after the load.
    const QStringList refused{QStringLiteral("Invalid .ini file. Could not read: MODEL : BROKEN"),
                              QStringLiteral("Unable to load X file '%1' ").arg(folder.path(QStringLiteral("Media/gone.x"))),
                              QStringLiteral("Invalid .ini file. Could not read: MODEL : SONARSEABED")};
    EXPECT_EQ(status, refused);
    EXPECT_TRUE(prompts.told.isEmpty());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.told, QStringList{refused.join(u'\n')});
    // "seabed" in lower case is the seabed; the rock loaded; the broken item is not kept.
    ASSERT_TRUE(world().SeabedGrid);
    ASSERT_EQ(world().ModelItems.size(), 1u);
    EXPECT_EQ(world().ModelItems[0]->Caption, QStringLiteral("Rock"));
    // The failed vehicle keeps its place, its nodes not registered; SUB makes none.
    ASSERT_EQ(world().Mobiles.size(), 3u);
    EXPECT_TRUE(world().Mobiles[0]);
    EXPECT_EQ(world().Mobiles[1], nullptr);
    ASSERT_TRUE(world().Mobiles[2]);
    EXPECT_EQ(world().NodeDevices[7], world().Mobiles[2]->Sonars[0].get());
    EXPECT_EQ(world().Mobiles[0]->GetCameraCount(), 1);   // still a camera

    // No seabed at all: told with the scene file's name; the scene still loads.
    prompts.told.clear();
    world().SetIniFile(folder.scene(QStringLiteral("bare.ini"), {QStringLiteral("[MODEL]"), QStringLiteral("MODELITEMS="),
                                                                  QStringLiteral("MEDIAFILEPATH=Media"),
                                                                  seabedLine(QStringLiteral("SONARSEABED"))}));
    world().Initialize();
    EXPECT_TRUE(world().Initialized());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Invalid .ini file. No Seabed defined. %1").arg(world().GetIniFile())});
    world().RenderFrame(16);   // no vehicles: nothing to follow, nothing breaks
}

TEST_F(SceneWorld, SceneNamesFromMessagesLoadOnlyPlainIniFilesOfTheScenesFolder)
{
    const QString scenes = DefaultScene::Folder();
    QDir().mkpath(scenes + QStringLiteral("dir.ini"));
    QFile::link(folder.write(QStringLiteral("elsewhere.ini"), "[MODEL]\r\n"), scenes + QStringLiteral("link.ini"));
    DefaultScene::WriteIfMissing(scenes);
    folder.write(QStringLiteral("outside.ini"), "[MODEL]\r\n");
    const QString refused[] = {
        QString(), QStringLiteral("../outside.ini"), QStringLiteral("..\\outside.ini"), folder.path(QStringLiteral("outside.ini")),
        QStringLiteral("Media/x.ini"), QStringLiteral("SimV4_3.txt"), QStringLiteral("Sim\x01V4_3.ini"),
        QStringLiteral("..ini"), QStringLiteral("missing.ini"), QStringLiteral("dir.ini"), QStringLiteral("link.ini"),
        QString(300, u'a') + QStringLiteral(".ini")};
    for (const QString& name : refused) {
        QString status;
        EXPECT_FALSE(world().LoadNamedScene(name, status)) << qPrintable(name);
        EXPECT_FALSE(world().Initialized()) << qPrintable(name);
        EXPECT_TRUE(status.startsWith(QStringLiteral("Scene refused: "))) << qPrintable(status);
        EXPECT_FALSE(status.contains(u'\x01'));
    }
    EXPECT_TRUE(prompts.asked.isEmpty());   // no dialog for a name from a message
    EXPECT_TRUE(prompts.told.isEmpty());
    QString status;
    EXPECT_TRUE(world().LoadNamedScene(QStringLiteral("SimV4_3.ini"), status)) << qPrintable(status);
    EXPECT_TRUE(world().Initialized());
    EXPECT_EQ(status, QStringLiteral("Scene loaded: SimV4_3.ini"));
}

TEST_F(SceneWorld, TheDefaultSceneIsWrittenOnlyWhereItBelongs)
{
    // An operator's scene folder gets no scene of ours: the question is asked instead.
    world().SetIniFile(folder.path(QStringLiteral("mine/SimV4_3.ini")));
    world().Initialize();
    EXPECT_FALSE(world().Initialized());
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("mine/SimV4_3.ini"))));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.filters.isEmpty(); }));
    EXPECT_EQ(prompts.filters.size(), 1);
    // Media the operator changed stay as they are when the scene is written again.
    const QString media = DefaultScene::Folder() + QStringLiteral("Media/");
    folder.write(QStringLiteral("keep.x"), "mine");
    QDir().mkpath(media);
    QFile::copy(folder.path(QStringLiteral("keep.x")), media + QStringLiteral("rov.x"));
    ASSERT_TRUE(DefaultScene::WriteIfMissing(DefaultScene::Folder()));
    EXPECT_EQ(HiveTest::readBytes(media + QStringLiteral("rov.x")), QByteArray("mine"));
}

TEST_F(SceneWorld, TheLastWorldInitialisedRendersUntilAnyFinalises)
{
    world().Initialize();
    TD3DWorldModel second;
    second.SetRegistry(&settings);
    second.Loaded();
    second.Initialize();
    ASSERT_TRUE(second.Initialized());
    EXPECT_EQ(TD3DWorldModel::RenderingWorld(), &second);
    std::vector<int> ticks;
    world().OnTick = [&](TD3DWorldModel*, int) { ticks.push_back(1); };
    EXPECT_TRUE(world().IdleRender());   // not the rendering world
    EXPECT_TRUE(ticks.empty());
    world().Finalize();
    EXPECT_EQ(TD3DWorldModel::RenderingWorld(), nullptr);
    EXPECT_TRUE(second.IdleRender());
    second.SetRegistry(nullptr);
}

TEST_F(SceneWorld, AWorldRestsOnlyWhenNothingInItMovesByItself)
{
    WorldTest::TShownWorldView view;
    world().Initialize();   // the default scene: particles and a tethered transponder that pings
    ASSERT_TRUE(world().Initialized());
    world().SetView(&view);
    world().CaptionTime = 2000;
    std::vector<int> lags;
    world().OnTick = [&](TD3DWorldModel*, int Lag) { lags.push_back(Lag); };
    const auto passes = [&](int Count) {
        for (int k = 0; k < Count; ++k) {
            now += 16;
            world().IdleRender();
        }
    };
    passes(30);
    EXPECT_FALSE(world().Resting());
    world().SetParticlesEnabled(false);
    passes(30);
    EXPECT_FALSE(world().Resting()) << "the transponder still pings";
    world().Tethered[0]->Transponder->PingVisual()->SetPingInterval(0);
    passes(30);
    ASSERT_TRUE(world().Resting());
    // Resting, the world is not stepped; woken, its next pass steps one pass's time.
    lags.clear();
    passes(10);
    EXPECT_TRUE(lags.empty());
    world().Wake();
    passes(1);
    EXPECT_EQ(lags, (std::vector<int>{16}));
    world().SetView(nullptr);
}

TEST_F(SceneWorld, TheWidgetSaysWhyWithoutAContextWhileTheWorldTicks)
{
    TGlRenderer probe;
    if (probe.Open())
        GTEST_SKIP() << "this machine has an OpenGL context: the notice shows only without one";
    TD3DWorldWidget widget;
    widget.resize(320, 200);
    widget.World().SetRegistry(&settings);
    widget.World().Loaded();
    widget.World().Initialize();
    ASSERT_TRUE(widget.World().Initialized());
    int ticks = 0;
    widget.World().OnTick = [&](TD3DWorldModel*, int) { ++ticks; };
    TPingingVisual* ping = widget.World().Tethered[0]->Transponder->PingVisual();
    ASSERT_TRUE(ping);
    for (int k = 0; k < 15; ++k)
        widget.World().RenderFrame(100);
    EXPECT_EQ(ticks, 15);
    EXPECT_GT(ping->PingStepNo(), 0);   // the transponder pings without pictures
    EXPECT_TRUE(widget.World().LastFrame().isNull());
    EXPECT_TRUE(widget.World().Notice().contains(QLatin1String("no OpenGL context"))) << qPrintable(widget.World().Notice());
    const QImage shown = widget.grab().toImage();
    int light = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < shown.width(); ++x)
            light += qGray(shown.pixel(x, y)) > 128;
    EXPECT_GT(light, 20);   // the line of text
    EXPECT_EQ(qGray(shown.pixel(300, 190)), 0);
    widget.World().SetRegistry(nullptr);
}

TEST_F(SceneWorld, AWorldThatMovesByItselfPassesAtItsFrameRateAndMovesAsFastAtAny)
{
    const struct
    {
        int rate;
        double screen;
        int gapMs;
    } cases[] = {{0, 0, 16}, {5, 0, 200}, {30, 0, 34}, {0, 20, 50}, {30, 20, 50}, {5, 60, 200}, {0, 60, 17}};
    TShownView view;
    std::optional<TD3DVector> drifted;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " frames a second on a " << c.screen << " Hz screen");
        w.reset();
        view.refresh = c.screen;
        world().Initialize();   // the default scene: its particles drift on every pass
        ASSERT_TRUE(world().Initialized());
        world().CaptionTime = 2000;
        world().SetView(&view);
        world().SetFrameRate(c.rate);
        EXPECT_EQ(world().FrameGapMs(), c.gapMs);
        int passes = 0;
        world().OnTick = [&](TD3DWorldModel*, int) { ++passes; };
        runFor(2000);
        EXPECT_NEAR(passes, 2000 / c.gapMs, 1);
        EXPECT_FALSE(world().Resting());
        // A pass at the same moment at every rate: the particles have drifted as far.
        world().Wake();
        world().IdleRender();
        const TParticle& p = world().Particles->Particles().front();
        const TD3DVector at{p.X, p.Y, p.Z};
        if (drifted)
            WorldTest::ExpectNear(at, *drifted);
        else
            drifted = at;
        world().SetView(nullptr);
    }
}

TEST_F(SceneWorld, AWorldWaitsForItsNextTimedChangeWithoutPasses)
{
    TShownView view;
    world().Initialize();
    ASSERT_TRUE(world().Initialized());
    world().CaptionTime = 2000;
    world().SetParticlesEnabled(false);   // the tethered transponder alone moves: a ping a second
    world().SetView(&view);
    const TPingingVisual& ping = *world().Tethered[0]->Transponder->PingVisual();
    ASSERT_EQ(ping.PingInterval(), 1000);
    int passes = 0, starts = 0, last = 0;
    world().OnTick = [&](TD3DWorldModel*, int) { ++passes; };
    runFor(5000, [&] {
        starts += ping.PingStepNo() == 1 && last != 1 ? 1 : 0;
        last = ping.PingStepNo();
    });
    // A ping starts once more than its interval has passed (every 63 steps of 16 ms), as when the
    // world passes every 16 ms; between pings nothing passes.
    EXPECT_EQ(starts, 4);
    EXPECT_LE(passes, 4 * 11 + 3) << "a pass to start each ping, 9 to grow it, 1 to end it";
    EXPECT_FALSE(world().Resting());
    // Switched off, the wait ends at the next look, and the world rests.
    world().Tethered[0]->Transponder->PingVisual()->SetPingInterval(0);
    runFor(1500);
    EXPECT_TRUE(world().Resting());
    passes = 0;
    int calls = 0;
    runFor(2000, [&] { ++calls; });
    EXPECT_EQ(passes, 0);
    EXPECT_LE(calls, 10) << "resting, it looks five times a second";
    world().SetView(nullptr);
}

TEST(GlRender, TheSimulatorWorldDrawsAMovingSceneAtItsFrameRateAndAStillOneOnce)
{
    WorldTest::TWorldRig rig;
    TGlRenderer probe;
    if (QString why; !probe.Open(&why)) {
        if (qEnvironmentVariable("VELKOR_REQUIRE_GL") == QLatin1String("1"))
            FAIL() << "no OpenGL context: " << qPrintable(why);
        GTEST_SKIP() << qPrintable(TGlRenderer::NoContextText());
    }
    qint64 now = 1000;
    TD3DWorldModel world;
    world.SetRegistry(&rig.settings);
    world.SetClock([&] { return now; });
    world.SetRandom([] { return 0.5; });
    world.Loaded();
    world.Initialize();
    ASSERT_TRUE(world.Initialized());
    world.CaptionTime = 2000;
    TShownView view;
    world.SetView(&view);
    world.SetFrameRate(5);
    const auto runFor = [&](qint64 Ms) {
        for (const qint64 end = now + Ms; now + world.TimerDueMs() <= end;) {
            now += world.TimerDueMs();
            world.IdleRender();
        }
    };
    // Particles drift: a frame every 200 ms.
    runFor(2000);
    EXPECT_NEAR(view.frames, 10, 1);
    // Still (no particles, no pings): the picture without them once, then nothing.
    world.SetParticlesEnabled(false);
    world.Tethered[0]->Transponder->PingVisual()->SetPingInterval(0);
    const int moving = view.frames;
    runFor(3000);
    EXPECT_EQ(view.frames, moving + 1);
    EXPECT_TRUE(world.Resting());
    // A change from outside: drawn once.
    world.SetLightIntensity(0.9f);
    world.Wake();
    runFor(1000);
    EXPECT_EQ(view.frames, moving + 2);
    world.SetView(nullptr);
    world.SetRegistry(nullptr);
}
