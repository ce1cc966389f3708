/*
 * Checks that the chart world reads and drives scene components differently from the simulator.
 * Each test writes ini text or pictures into a TSceneFolder and builds components on a
 * TChartScene. Most tests then repeat the same input under a simulator scene to show that the
 * chart-only field is skipped or behaves otherwise. Cases cover item tags, orthographic cameras,
 * zoom clamping, attitude and heading targets, mesh show and hide, ping growth, and vehicle
 * speeds. variantReadFailure turns a failed read into its message text, so each case can be
 * compared as a string.
 */
#include "core/ini_file.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"
#include "scene/scene/node_devices.h"

#include "scene/chart_3d_world/chart_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using ChartTest::TChartScene;
using WorldTest::ExpectNear;
using WorldTest::TSceneFolder;
using WorldTest::TTestScene;

namespace {

// Returns the EReadModelError message, or an empty string when the read succeeds; any other
// exception type still escapes to the test.
QString variantReadFailure(TModelComponent& C, const TIniFile& Ini, const QString& Key)
{
    try {
        // Every ini in this file puts its entries under [V], so only the key changes between
        // cases.
        C.ReadIni(Ini, QStringLiteral("V"), Key);
    } catch (const EReadModelError& e) {
        return e.Message();
    }
    return {};
}

// Camera fields 15-21 after the common ones: turn rate, zoom rate, no light, clips, no limits.
const QString VariantCameraTail = QStringLiteral(",30,2,,1,0.5,0,0");

} // namespace

TEST(ChartSceneVariants, ItemTagsAreWholeNumbersInTheChartWorldOnly)
{
    TSceneFolder folder;
    folder.box(QStringLiteral("box.x"), {-1, -1, -1}, {1, 1, 1});
    // The second field holds the item tag: "7" reads as a whole number, while "-" and an empty
    // field must make the chart-world read fail.
    const TIniFile ini = folder.ini(QStringLiteral("t.ini"), {
        QStringLiteral("[MODEL]"), QStringLiteral("MEDIAFILEPATH=."),
        QStringLiteral("[V]"),
        QStringLiteral("TAGGED=box.x,7,1,1,1,0,0,0,0,1,0,0,0,1,Box"),
        QStringLiteral("DASH=box.x,-,1,1,1,0,0,0,0,1,0,0,0,1,Box"),
        QStringLiteral("EMPTY=,,1,1,1,0,0,0,0,1,0,0,0,1,Box")});
    TChartScene chart;
    TVisualComponent tagged(0, chart.scene, &chart, 0);
    EXPECT_TRUE(variantReadFailure(tagged, ini, QStringLiteral("TAGGED")).isEmpty());
    // The tag lands on both the component and the visual built for it.
    EXPECT_EQ(tagged.ItemTag, 7);
    ASSERT_TRUE(tagged.Visual);
    EXPECT_EQ(tagged.Visual->ItemTag, 7);
    for (const char* key : {"DASH", "EMPTY"}) {
        TVisualComponent bad(0, chart.scene, &chart, 0);
        EXPECT_EQ(variantReadFailure(bad, ini, QLatin1String(key)),
                  QStringLiteral("Invalid .ini file. Could not read: V : %1").arg(QLatin1String(key)));
        // A rejected tag leaves the component with no visual built.
        EXPECT_FALSE(bad.Visual) << key;
    }
    // The simulator skips the field.
    TTestScene simulator;
    TVisualComponent skipped(0, simulator.scene, &simulator, 0);
    // The same DASH entry reads without error here, and ItemTag keeps its default of 0.
    EXPECT_TRUE(variantReadFailure(skipped, ini, QStringLiteral("DASH")).isEmpty());
    EXPECT_EQ(skipped.ItemTag, 0);
}

TEST(ChartSceneVariants, OrthographicCamerasByField22)
{
    TSceneFolder folder;
    const QString common = QStringLiteral(",0,1,1,1,0,0,0,0,1,0,0,0,1,Cam");
    // The optional value after the tail switches orthographic mode: 1 turns it on, 0 or no value
    // leaves perspective, and text such as "yes" fails the read.
    const TIniFile ini = folder.ini(QStringLiteral("c.ini"), {
        QStringLiteral("[V]"),
        QStringLiteral("ORTHO=") + common + VariantCameraTail + QStringLiteral(",1"),
        QStringLiteral("ZERO=") + common + VariantCameraTail + QStringLiteral(",0"),
        QStringLiteral("C22=") + common + VariantCameraTail,
        QStringLiteral("BAD=") + common + VariantCameraTail + QStringLiteral(",yes")});
    TChartScene chart;
    TCamera ortho(0, chart.scene, &chart, 0);
    EXPECT_TRUE(variantReadFailure(ortho, ini, QStringLiteral("ORTHO")).isEmpty());
    EXPECT_TRUE(ortho.IsOrtho);
    ortho.ApplyViewField();
    // Once read as orthographic, the camera applies a field of 1000; SetOrthoField then replaces
    // it directly.
    EXPECT_FLOAT_EQ(chart.viewport.GetField(), 1000.0f);
    ortho.SetOrthoField(250);
    EXPECT_FLOAT_EQ(chart.viewport.GetField(), 250.0f);
    // Zoom demands leave an orthographic field alone.
    ortho.HeadingTarget = ortho.Heading;
    ortho.PitchTarget = ortho.Pitch;
    EXPECT_FALSE(ortho.Steer({0, 0, 1}, 1000));
    EXPECT_FLOAT_EQ(chart.viewport.GetField(), 250.0f);

    for (const char* key : {"ZERO", "C22"}) {
        TCamera c(0, chart.scene, &chart, 0);
        EXPECT_TRUE(variantReadFailure(c, ini, QLatin1String(key)).isEmpty()) << key;
        EXPECT_FALSE(c.IsOrtho) << key;
    }
    TCamera bad(0, chart.scene, &chart, 0);
    EXPECT_FALSE(variantReadFailure(bad, ini, QStringLiteral("BAD")).isEmpty());
    // The simulator has no orthographic cameras.
    TTestScene simulator;
    TCamera sim(0, simulator.scene, &simulator, 0);
    // The simulator accepts the ORTHO entry but leaves IsOrtho false.
    EXPECT_TRUE(variantReadFailure(sim, ini, QStringLiteral("ORTHO")).isEmpty());
    EXPECT_FALSE(sim.IsOrtho);
}

TEST(ChartSceneVariants, PerspectiveZoomClampsAtOneInTheChartWorld)
{
    struct TCase
    {
        bool Chart;
        float Field, Demand, Want;
    };
    // Chart cases: 0.7 plus a demand of 0.5 over 1000 ms would pass 1 and is held at 1.0; 0.3 plus
    // 0.2 reaches 0.5 untouched; 0.1 with -0.5 ends at 0.05. In the simulator, 0.07 with 0.5 ends
    // at 0.1 rather than the sum.
    const TCase cases[] = {{true, 0.7f, 0.5f, 1.0f}, {true, 0.3f, 0.2f, 0.5f}, {true, 0.1f, -0.5f, 0.05f},
                           {false, 0.07f, 0.5f, 0.1f}};
    for (const TCase& c : cases) {
        TChartScene scene;
        if (!c.Chart)
            scene.options = TSceneOptions::Simulator();
        TCamera cam(0, scene.scene, &scene, 0);
        cam.SetDefault();
        cam.ZoomRate = 1;
        scene.viewport.SetField(c.Field);
        EXPECT_TRUE(cam.Steer({0, 0, c.Demand}, 1000));
        EXPECT_NEAR(scene.viewport.GetField(), c.Want, 1e-6) << c.Field << " + " << c.Demand;
    }
}

TEST(ChartSceneVariants, AttitudeAndHeadingTargets)
{
    TChartScene scene;
    TModelComponent c(0, scene.scene, &scene, 0);
    c.Frame = TRmFrame::Create(scene.scene);
    // A heading of pi leaves Heading at 0 and faces the frame along -z with y up.
    c.SetAttitude(0, 0, RmPi);
    EXPECT_NEAR(c.Heading, 0, 1e-6);
    ExpectNear(c.Direction, {0, 0, -1});
    ExpectNear(c.Up, {0, 1, 0});
    // Half a turn on from there, then a quarter: the frame looks along x.
    c.SetAttitude(0, 0, RmPi / 2 + RmPi);
    TD3DVector d, u;
    c.Frame->GetOrientation(scene.scene.get(), d, u);
    ExpectNear(d, {1, 0, 0});
    // Roll turns the up vector about the forward axis.
    c.SetAttitude(RmPi / 2, 0, RmPi);
    c.Frame->GetOrientation(scene.scene.get(), d, u);
    ExpectNear(d, {0, 0, -1});
    // Only the size of u.x is checked, so either roll direction passes.
    EXPECT_NEAR(std::abs(u.x), 1, 1e-5);

    TCamera cam(0, scene.scene, &scene, 0);
    cam.SetDefault();
    cam.SetHeadingTarget(90);
    // 90 turns into -pi/2, so the target is stored in radians with the sign reversed.
    EXPECT_NEAR(cam.HeadingTarget, -RmPi / 2, 1e-6);
    // Without a demand the camera takes its targets.
    EXPECT_TRUE(cam.Steer({0, 0, 0}, 16));
    EXPECT_NEAR(cam.Heading, -RmPi / 2, 1e-6);
    EXPECT_FALSE(cam.Steer({0, 0, 0}, 16));
    // A demand wins over the targets.
    cam.TurnRate = 1;
    EXPECT_TRUE(cam.Steer({1, 0, 0}, 500));
    // A turn rate of 1 and a demand of 1 over 500 ms turn 0.5 from the target heading of -pi/2.
    EXPECT_NEAR(cam.Heading, -RmPi / 2 + 0.5f, 1e-5);

    // The simulator's cameras keep no targets.
    TTestScene sim;
    TCamera simCam(0, sim.scene, &sim, 0);
    simCam.SetDefault();
    simCam.SetHeadingTarget(90);
    EXPECT_FALSE(simCam.Steer({0, 0, 0}, 16));
    // The target is ignored, and the heading stays at the default of pi.
    EXPECT_NEAR(simCam.Heading, RmPi, 1e-6);
}

TEST(ChartSceneVariants, VisualsShowAndHideTheirMesh)
{
    TSceneFolder folder;
    TChartScene scene;
    const QString box = folder.box(QStringLiteral("box.x"), {-1, -1, -1}, {1, 1, 1});
    auto frame = TRmFrame::Create(scene.scene);
    TVisual v(scene, box, frame);
    EXPECT_TRUE(v.Shown());
    // Building the visual adds its mesh to the frame at once.
    EXPECT_EQ(frame->Meshes().size(), 1u);
    v.Hide();
    // A second Hide changes nothing.
    v.Hide();
    EXPECT_FALSE(v.Shown());
    EXPECT_TRUE(frame->Meshes().empty());
    EXPECT_FALSE(v.GetBox().Empty());   // the box stays with the mesh
    v.SetVisible(true);
    // Show after hiding puts back a single mesh, not a second copy.
    v.Show();
    EXPECT_EQ(frame->Meshes().size(), 1u);
    // Without a mesh nothing shows.
    TVisual none(scene, QString(), frame);
    none.Show();
    EXPECT_FALSE(none.Shown());
    EXPECT_EQ(frame->Meshes().size(), 1u);
}

TEST(ChartSceneVariants, PingsGrowFromPointSixToThreeOverFourFrames)
{
    TSceneFolder folder;
    TChartScene scene;
    const QString sprite = folder.picture(QStringLiteral("ping.bmp"), 16, qRgb(0, 255, 255), 2);
    auto frame = TRmFrame::Create(scene.scene);
    TPingingVisual v(scene, sprite, QString(), frame);
    // The defaults are five steps and a size factor of 1.
    EXPECT_EQ(v.PingSteps, 5);
    EXPECT_FLOAT_EQ(v.PingSizeFactor, 1.0f);
    v.SetPingInterval(1000);
    std::vector<float> sizes;
    for (int k = 0; k < 20; ++k) {
        // Each entry is the sprite width after a further 100 ms tick, or 0 while no decal is on
        // the frame.
        v.PingTick(100);
        sizes.push_back(frame->Decals().empty() ? 0.f : v.Sprite()->DecalWidth());
    }
    // Started at 1100 ms, then four steps to 3.0, gone on the fifth.
    const std::vector<float> want{0.6f, 1.2f, 1.8f, 2.4f, 3.0f, 0};
    // Entries 10 to 15 cover 1100 to 1600 ms: widths grow by 0.6 per tick up to 3.0, and the
    // sprite is gone on the sixth.
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(sizes[10 + k], want[k], 1e-5) << k;
    v.PingSizeFactor = 2;
    sizes.clear();
    for (int k = 0; k < 6; ++k) {
        v.PingTick(100);
        sizes.push_back(frame->Decals().empty() ? 0.f : v.Sprite()->DecalWidth());
    }
    // With a size factor of 2, the largest width in the next six ticks doubles to 6.0.
    EXPECT_NEAR(*std::max_element(sizes.begin(), sizes.end()), 6.0f, 1e-5);
}

TEST(ChartSceneVariants, VehiclesHaveNoSpeedsTargetsOrSmoothing)
{
    TSceneFolder folder;
    const TIniFile ini = folder.ini(QStringLiteral("v.ini"), {
        QStringLiteral("[MODEL]"), QStringLiteral("MEDIAFILEPATH=."), QStringLiteral("T1=,0,2,2,2,5,6,7,0,1,0,0,0,1,T"),
        QStringLiteral("[ROV]"), QStringLiteral("CLASS=ROV"),
        QStringLiteral("BODY=,0,1,1,1,10,20,-5,0,1,0,0,0,1,ROV,0"),
        QStringLiteral("SPEEDS=2,1,90"), QStringLiteral("TARGET1=T1"),
        QStringLiteral("[SHIP]"), QStringLiteral("CLASS=SHIP"),
        QStringLiteral("BODY=,0,1,1,1,0,0,0,0,1,0,0,0,1,Ship,0"), QStringLiteral("SPEEDS=3,0,10")});
    TChartScene chart;
    TRov rov(0, chart.scene, &chart);
    rov.ReadIni(ini, QStringLiteral("ROV"));
    EXPECT_FLOAT_EQ(rov.ForwardSpeed, 0);
    EXPECT_FLOAT_EQ(rov.TurnRate, 0);
    EXPECT_TRUE(rov.Targets.empty());
    // Rate demands do not move it; a fix does.
    EXPECT_FALSE(rov.Move({1, 1, 1, 0, 0}, 1000, nullptr));
    // The body's ini place 10,20,-5 comes back as {10,-5,20}, and rate demands leave it there.
    ExpectNear(rov.GetPosition(), {10, -5, 20});
    rov.SetPosition({1, 2, 3});
    ExpectNear(rov.Body->Position, {1, 2, 3});
    // SetDemand does not move the vehicle; only SetPosition places it.
    rov.SetDemand({100, 100, 0, 0, 0, 0});
    ExpectNear(rov.GetPosition(), {1, 2, 3});
    TShip ship(1, chart.scene, &chart);
    ship.ReadIni(ini, QStringLiteral("SHIP"));
    EXPECT_FLOAT_EQ(ship.ForwardSpeed, 0);

    // The simulator's vehicles read them.
    TTestScene sim;
    TRov simRov(0, sim.scene, &sim);
    simRov.ReadIni(ini, QStringLiteral("ROV"));
    // The simulator takes 2 from SPEEDS as ForwardSpeed and keeps the TARGET1 entry.
    EXPECT_FLOAT_EQ(simRov.ForwardSpeed, 2);
    EXPECT_EQ(simRov.Targets.size(), 1u);
}
