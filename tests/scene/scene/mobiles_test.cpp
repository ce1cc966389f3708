/*
 * Exercises the vehicle classes TRov, TShip and TTethered. Each test writes ini files and meshes
 * into a TSceneFolder, reads a vehicle section against a TTestScene, and checks the components,
 * node tables, speeds, survey settings and targets that result. Problems that do not stop a read
 * land in scene.messages, while fatal ones surface as EReadModelError. Later tests move and pose
 * the body over a TD3DENZRec grid, which holds it above the seabed, below the surface and inside
 * the grid. Ini positions are written East, North, Up, but body vectors read back as x = East, y =
 * Up, z = North.
 */
#include "core/ini_file.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_frame.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"
#include "scene/scene/node_devices.h"
#include "scene/scene/seabed.h"
#include "scene/terrain/d3d_dtm_input.h"

#include "scene/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using WorldTest::ExpectNear;
using WorldTest::TSceneFolder;
using WorldTest::TTestScene;

namespace {

// An item at (E, N, Up) facing north.
QString itemAt(float E, float N, float U, const QString& Rest = {})
{
    // The empty first field means no mesh, and the three %n slots take E, N and U. Rest appends
    // the component's own fields, such as a node number.
    return QStringLiteral(",0,1,1,1,%1,%2,%3,0,1,0,0,0,1,Item").arg(E).arg(N).arg(U) + Rest;
}

// Returns the message of an EReadModelError thrown by ReadIni, or an empty string when ReadIni
// returns. A problem that is only reported to scene.messages also gives an empty string, and other
// exceptions reach the test.
QString readFailure(TMobile& M, const TIniFile& Ini, const QString& Section)
{
    try {
        M.ReadIni(Ini, Section);
    } catch (const EReadModelError& e) {
        return e.Message();
    }
    return {};
}

// A flat grid of 10 x 10 cells of 10 m at height -50, whose row East = 100 has no data.
TD3DENZRec gridWithAnEmptyRow()
{
    TD3DENZRec g;
    g.CountE = g.CountN = 10;
    g.CellE = g.CellN = 10;
    g.MinE = g.MinN = 0;
    g.MaxE = g.MaxN = 100;
    // Eleven nodes per side: ten cells of 10 m, from 0 to 100, need indices 0 to 10.
    g.Cells.assign(11, std::vector<double>(11, -50));
    // Index 10 of the first dimension is East = 100, the grid's east edge, so a body clamped to
    // that edge has no seabed height under it.
    g.Cells[10].assign(11, TD3DENZRec::NoData);
    return g;
}

} // namespace

TEST(Mobiles, SectionKeysByTheKeywordTheyContain)
{
    TSceneFolder folder;
    TTestScene scene;
    const QStringList keys{QStringLiteral("CLASS=ROV"), QStringLiteral("BODY=") + itemAt(0, 0, -10),
        QStringLiteral("CAMERA1=") + itemAt(0, 1, 0, QStringLiteral(",30,1,CAMLIGHT1")),
        QStringLiteral("CAMLIGHT1=") + itemAt(0, 0, 0, QStringLiteral(",1,20,30")),
        QStringLiteral("HOMINGSONAR1=") + itemAt(0, 0, 0, QStringLiteral(",11")),
        QStringLiteral("SONAR1=") + itemAt(0, 0, 0, QStringLiteral(",2")),
        QStringLiteral("SUBPROF2=") + itemAt(0, 0, 0, QStringLiteral(",23")),
        QStringLiteral("PROFILER2=") + itemAt(0, 0, 0, QStringLiteral(",20")),
        QStringLiteral("SBLTRACK=") + itemAt(0, 0, 0, QStringLiteral(",70")),
        QStringLiteral("CAMERALIGHT=") + itemAt(0, 0, 0, QStringLiteral(",30,1")),
        QStringLiteral("SIDESCAN1=") + itemAt(0, 0, 0, QStringLiteral(",22")),
        QStringLiteral("DOPPLER1=") + itemAt(0, 0, 0, QStringLiteral(",70")),
        QStringLiteral("BATHY1=") + itemAt(0, 0, 0, QStringLiteral(",40")),
        QStringLiteral("XPDR1=") + itemAt(0, 0, 0, QStringLiteral(",91,0,")),
        QStringLiteral("XPDR2=") + itemAt(0, 0, 0, QStringLiteral(",91,0,")),
        QStringLiteral("COMPASS1=") + itemAt(0, 0, 0, QStringLiteral(",246")),
        QStringLiteral("SPYCAM1=") + itemAt(0, -5, 2, QStringLiteral(",30,1")),
        QStringLiteral("VEHLIGHT1=") + itemAt(0, 0, 0, QStringLiteral(",1,20,30")),
        QStringLiteral("SONARBAD=") + itemAt(0, 0, 0, QStringLiteral(",999")),
        QStringLiteral("ACOXDCR=") + itemAt(0, 0, 0, QStringLiteral(",90")), QStringLiteral("SPEEDS=2,1,45"),
        QStringLiteral("SOMETHING=else")};
    const TIniFile ini = folder.ini(QStringLiteral("v.ini"), QStringList{QStringLiteral("[ROV1]")} + keys);
    TRov rov(0, scene.scene, &scene);
    // SONARBAD is reported, not thrown, so the read still succeeds.
    ASSERT_TRUE(readFailure(rov, ini, QStringLiteral("ROV1")).isEmpty());
    EXPECT_EQ(rov.GetCameraCount(), 3);   // CAMERA1, CAMERALIGHT (a camera), SPYCAM1
    // Index 2 is SPYCAM1, which is built as a TSpyCamera rather than a plain camera.
    EXPECT_TRUE(dynamic_cast<TSpyCamera*>(rov.Cameras[2].get()));
    // CAMERA1's trailing CAMLIGHT1 names the key read as its CameraLight.
    EXPECT_TRUE(rov.Cameras[0]->CameraLight);
    EXPECT_EQ(rov.GetLightCount(), 1);
    EXPECT_EQ(rov.HomingSonars.size(), 1u);
    // HOMINGSONAR1 contains SONAR, yet it is counted only among the homing sonars.
    EXPECT_EQ(rov.Sonars.size(), 1u);   // SONARBAD was told and skipped
    EXPECT_EQ(rov.SBProfilers.size(), 1u);
    EXPECT_EQ(rov.Profilers.size(), 1u);
    EXPECT_EQ(rov.SideScans.size(), 1u);
    EXPECT_EQ(rov.Dopplers.size(), 1u);
    EXPECT_EQ(rov.Bathys.size(), 1u);
    EXPECT_EQ(rov.GetTransponderCount(), 2);
    ASSERT_TRUE(rov.Compass);
    // XPDR1 and XPDR2 share node 91, and the second has SubIndex 1.
    EXPECT_EQ(rov.Transponders[1]->SubIndex, 1);
    EXPECT_EQ(scene.messages, QStringList{QStringLiteral("Invalid .ini file. Could not read: ROV1 : SONARBAD")});
    // From SPEEDS=2,1,45, the first value becomes ForwardSpeed and the third, given in degrees,
    // becomes TurnRate in radians.
    EXPECT_FLOAT_EQ(rov.ForwardSpeed, 2);
    EXPECT_NEAR(rov.TurnRate, RmRadians(45), 1e-6);
    // BODY has no node field after its name, so no body node is made.
    EXPECT_FALSE(rov.BodyNode);
    // Components hang under the body.
    EXPECT_EQ(rov.Sonars[0]->Frame->Parent(), rov.Body->Frame.get());

    // Nodes: the later of two transponders on one node wins the table.
    TNodeTable table{};
    // Each device is stored at the index of its node number, so XPDR2 overwrites XPDR1 at 91.
    rov.FillNodeTable(table);
    EXPECT_EQ(table[91], rov.Transponders[1].get());
    EXPECT_EQ(table[246], rov.Compass.get());
    EXPECT_EQ(table[2], rov.Sonars[0].get());
    // ACOXDCR's node 90 gets no entry.
    EXPECT_EQ(table[90], nullptr);
    TNodeNumbers nodes{};
    // Used node numbers are set to themselves (23 from SUBPROF2), and unused ones such as 5 stay
    // 0.
    rov.ListNodeNumbers(nodes);
    EXPECT_EQ(nodes[23], 23);
    EXPECT_EQ(nodes[5], 0);

    // Index 5 is past the three cameras, so the lookup throws instead of returning null.
    EXPECT_THROW(rov.GetCamera(5), EPropertyReadError);
    try {
        rov.GetLight(1);
        FAIL();
    } catch (const EPropertyReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Lights out of range"));
    }
}

TEST(Mobiles, BodyNodeDefaultCameraAndSpeeds)
{
    TSceneFolder folder;
    TTestScene scene;
    const TIniFile ini = folder.ini(QStringLiteral("v.ini"), {
        // The first key is skipped, even a camera.
        QStringLiteral("[NOCLASS]"), QStringLiteral("CAMERA1=") + itemAt(0, 0, 0, QStringLiteral(",30,1")),
        QStringLiteral("BODY=") + itemAt(0, 0, -10, QStringLiteral(",12")), QStringLiteral("SPEEDS=1,2"),
        QStringLiteral("[ZERO]"), QStringLiteral("CLASS=ROV"), QStringLiteral("BODY=") + itemAt(0, 0, -10, QStringLiteral(",0")),
        QStringLiteral("[BADNODE]"), QStringLiteral("CLASS=ROV"), QStringLiteral("BODY=") + itemAt(0, 0, -10, QStringLiteral(",x")),
        QStringLiteral("[NOBODY]"), QStringLiteral("CLASS=ROV"),
        QStringLiteral("[BADSPEEDS]"), QStringLiteral("CLASS=SHIP"), QStringLiteral("BODY=") + itemAt(0, 0, -1),
        QStringLiteral("SPEEDS=1,fast,3"),
        QStringLiteral("[SURVEY]"), QStringLiteral("CLASS=ROV"), QStringLiteral("BODY=") + itemAt(0, 0, -1),
        QStringLiteral("AUTOSURVEY=1,2,3,4,5"),
        QStringLiteral("[TARGETS]"), QStringLiteral("CLASS=ROV"), QStringLiteral("BODY=") + itemAt(0, 0, -1),
        QStringLiteral("AUTOSURVEY=1,2,3,4,5,6,7,8,1,0.5,0"), QStringLiteral("TARGET1=WRECK"),
        QStringLiteral("[MODEL]"), QStringLiteral("WRECK=,0,4,1,1,30,40,-20")});
    TRov noClass(0, scene.scene, &scene);
    // With no CLASS line, CAMERA1 is the skipped first key, so the only camera is the default spy
    // camera.
    ASSERT_TRUE(readFailure(noClass, ini, QStringLiteral("NOCLASS")).isEmpty());
    ASSERT_EQ(noClass.GetCameraCount(), 1);
    EXPECT_EQ(noClass.GetCamera(0)->Caption, QStringLiteral("Default Camera"));
    EXPECT_TRUE(dynamic_cast<TSpyCamera*>(noClass.GetCamera(0)));
    ASSERT_TRUE(noClass.BodyNode);
    // The trailing ,12 on BODY becomes the body node, which points back at its mobile.
    EXPECT_EQ(noClass.BodyNode->Node, 12);
    EXPECT_EQ(noClass.BodyNode->Mobile, &noClass);
    EXPECT_FALSE(noClass.BodyNode->Visual);   // the body shows the mesh once
    EXPECT_FLOAT_EQ(noClass.ForwardSpeed, 0);   // fewer than three speeds: none

    TRov zero(0, scene.scene, &scene);
    ASSERT_TRUE(readFailure(zero, ini, QStringLiteral("ZERO")).isEmpty());
    // A body node of 0 means none.
    EXPECT_FALSE(zero.BodyNode);
    EXPECT_FLOAT_EQ(zero.ForwardSpeed, 10);   // the default speeds 10, 1, 90
    EXPECT_NEAR(zero.TurnRate, RmRadians(90), 1e-6);

    TRov badNode(0, scene.scene, &scene);
    // A node that does not parse fails the read, naming the section and the key.
    EXPECT_EQ(readFailure(badNode, ini, QStringLiteral("BADNODE")), QStringLiteral("Invalid .ini file. Could not read: BADNODE : BODY"));
    EXPECT_EQ(badNode.GetCameraCount(), 1);   // a camera in every case
    TRov noBody(0, scene.scene, &scene);
    // A section without BODY fails with the same message.
    EXPECT_EQ(readFailure(noBody, ini, QStringLiteral("NOBODY")), QStringLiteral("Invalid .ini file. Could not read: NOBODY : BODY"));
    EXPECT_EQ(noBody.GetCameraCount(), 1);
    TShip ship(0, scene.scene, &scene);
    // A non-numeric speed fails with a vehicle-level message, worded for an ROV even when a TShip
    // reads it.
    EXPECT_EQ(readFailure(ship, ini, QStringLiteral("BADSPEEDS")), QStringLiteral("Could not read ROV BADSPEEDS .ini file"));
    TRov survey(0, scene.scene, &scene);
    // Five AUTOSURVEY values are too few.
    EXPECT_EQ(readFailure(survey, ini, QStringLiteral("SURVEY")),
              QStringLiteral("Could not read auto survey of ROV SURVEY .ini file"));
    TRov targets(0, scene.scene, &scene);
    // Eleven AUTOSURVEY values are accepted, and TARGET1=WRECK is looked up in [MODEL].
    ASSERT_TRUE(readFailure(targets, ini, QStringLiteral("TARGETS")).isEmpty());
    EXPECT_TRUE(targets.AutoSurvey.On8);
    EXPECT_TRUE(targets.AutoSurvey.Value9Set);
    EXPECT_FALSE(targets.AutoSurvey.On10);
    ASSERT_EQ(targets.Targets.size(), 1u);
    // From WRECK=,0,4,1,1,30,40,-20, the third field (4) becomes Size and the sixth to eighth
    // become East, North and Up.
    EXPECT_FLOAT_EQ(targets.Targets[0].East, 30);
    EXPECT_FLOAT_EQ(targets.Targets[0].North, 40);
    EXPECT_FLOAT_EQ(targets.Targets[0].Up, -20);
    EXPECT_FLOAT_EQ(targets.Targets[0].Size, 4);
}

TEST(Mobiles, MoveStepsFollowTheSeabedAndStayOnTheGrid)
{
    TSceneFolder folder;
    TTestScene scene;
    // A box 1 m tall: its half-height of 0.5 sets the gaps to the seabed and to the surface below.
    folder.box(QStringLiteral("rov.x"), {-1, -0.5f, -1}, {1, 0.5f, 1});
    const TIniFile ini = folder.ini(QStringLiteral("v.ini"), {
        QStringLiteral("[ROV1]"), QStringLiteral("CLASS=ROV"),
        QStringLiteral("BODY=rov.x,0,1,1,1,50,50,-45,1,0,0,0,0,1,ROV"), QStringLiteral("SPEEDS=1,1,90")});
    TRov rov(0, scene.scene, &scene);
    ASSERT_TRUE(readFailure(rov, ini, QStringLiteral("ROV1")).isEmpty());
    const TD3DENZRec grid = gridWithAnEmptyRow();

    // Zero input changes nothing, and Move reports false.
    EXPECT_FALSE(rov.Move({0, 0, 0, 0, 0}, 1000, &grid));
    ExpectNear(rov.Body->Position, {50, -45, 50});

    // Down (heave is negated): 10 m in a second reaches the seabed, and stops above it.
    ASSERT_TRUE(rov.Move({0, 0, 10, 0, 0}, 1000, &grid));
    EXPECT_TRUE(rov.Grounded);
    EXPECT_FLOAT_EQ(rov.SeabedHeight, -50);
    // Traced: the -50 seabed, plus the 0.5 half-height, plus further gaps of 0.3 and 0.01, gives
    // -49.19.
    EXPECT_NEAR(rov.Body->Position.y, -50 + 0.5f + 0.3f + 0.01f, 1e-4);
    // Altitude is the height above the seabed: -49.19 - (-50) = 0.81.
    EXPECT_NEAR(rov.Altitude, 0.81f, 1e-4);
    // Up past the surface: the top of the body stays below it.
    ASSERT_TRUE(rov.Move({0, 0, -100, 0, 0}, 1000, &grid));
    EXPECT_FALSE(rov.Grounded);
    // The box's top, -0.5 + 0.5, reaches y = 0 and no higher.
    EXPECT_FLOAT_EQ(rov.Body->Position.y, -0.5f);

    // Facing east as read: forward (surge negated) goes east, not west, and stops at the edge.
    ASSERT_TRUE(rov.Move({0, -30, 0, 0, 0}, 1000, &grid));
    // A surge of -30 for one second moves 30 m east: 50 + 30 = 80.
    ExpectNear(rov.Body->Position, {80, -0.5f, 50});
    // A small yaw step turns it from east.
    ASSERT_TRUE(rov.Move({0.01f, 0, 0, 0, 0}, 100, &grid));
    EXPECT_GT(rov.Body->Direction.x, 0.99f);
    // Saved to show that the empty row leaves both values untouched.
    const float seabedBefore = rov.SeabedHeight, altitudeBefore = rov.Altitude;
    ASSERT_TRUE(rov.Move({0, -100, 30, 0, 0}, 1000, &grid));
    EXPECT_FLOAT_EQ(rov.Body->Position.x, 100);   // the grid's east edge: the empty row
    // Over the row without data there is no seabed: no clamp to 99999, height and altitude kept.
    EXPECT_FALSE(rov.Grounded);
    EXPECT_FLOAT_EQ(rov.SeabedHeight, seabedBefore);
    EXPECT_FLOAT_EQ(rov.Altitude, altitudeBefore);
    // The heave of 30 still moved the body down from -0.5.
    EXPECT_LT(rov.Body->Position.y, -0.5f);

    // Rolling turns the up vector about the direction.
    TRov roller(0, scene.scene, &scene);
    // A fresh ROV read from the same file, so the roll starts from the east-facing pose.
    ASSERT_TRUE(readFailure(roller, ini, QStringLiteral("ROV1")).isEmpty());
    // With nullptr there is no seabed and no grid bound, and a roll input of -1 for one second at
    // 90 degrees a second turns a quarter.
    ASSERT_TRUE(roller.Move({0, 0, 0, 0, -1}, 1000, nullptr));   // a quarter turn
    EXPECT_NEAR(roller.Roll, RmRadians(90), 1e-5);
    ExpectNear(roller.Body->Direction, {1, 0, 0}, 1e-4);
    // Up turns from +y to lie along z, perpendicular to the east direction.
    EXPECT_NEAR(std::fabs(roller.Body->Up.z), 1, 1e-4);
    TD3DVector d, u;
    roller.Body->Frame->GetOrientation(scene.scene.get(), d, u);
    // The frame itself carries the new Up, not only the stored field.
    ExpectNear(u, roller.Body->Up, 1e-4);
}

TEST(Mobiles, PoseAndSmoothing)
{
    TSceneFolder folder;
    TTestScene scene;
    folder.box(QStringLiteral("rov.x"), {-1, -0.5f, -1}, {1, 0.5f, 1});
    const TIniFile ini = folder.ini(QStringLiteral("v.ini"), {
        QStringLiteral("[ROV1]"), QStringLiteral("CLASS=ROV"), QStringLiteral("BODY=rov.x,0,1,1,1,0,0,-10,0,1,0,0,0,1,ROV")});
    TRov rov(0, scene.scene, &scene);
    ASSERT_TRUE(readFailure(rov, ini, QStringLiteral("ROV1")).isEmpty());
    const TD3DENZRec grid = gridWithAnEmptyRow();

    // Heading 90 degrees (east), below the seabed: raised onto it.
    rov.ApplyPose({20, 30, -60, 0, 0, RmRadians(90)}, &grid);
    ExpectNear(rov.Body->Direction, {1, 0, 0});
    // -50 + 0.5 half-height = -49.5; unlike Move, no further gap is added.
    ExpectNear(rov.Body->Position, {20, -49.5f, 30});
    EXPECT_FLOAT_EQ(rov.Altitude, 0.5f);
    // Over the empty row: no seabed, the pose kept (under the surface).
    rov.ApplyPose({100, 30, -60, 0, 0, 0}, &grid);
    EXPECT_FLOAT_EQ(rov.Body->Position.y, -60);
    EXPECT_FLOAT_EQ(rov.Altitude, 0.5f);
    // After a pose, moves turn from it.
    ASSERT_TRUE(rov.Move({0.001f, 0, 0, 0, 0}, 10, nullptr));
    EXPECT_GT(rov.Body->Direction.z, 0.99f);

    // One smoothing step with the ROV's gains: Up from 0 toward 10 is 0.2.
    rov.SetDemand({0, 0, 10, 0, 0, 0});
    // 0.2 = 0.02 × (10 - 0): each step moves the ROV's Up by 2% of the gap.
    EXPECT_DOUBLE_EQ(rov.Pose[2], 0.2);
    EXPECT_DOUBLE_EQ(rov.Pose[0], 0);
    TShip ship(1, scene.scene, &scene);
    ASSERT_TRUE(readFailure(ship, ini, QStringLiteral("ROV1")).isEmpty());
    ship.SetDemand({10, 0, 0, 0, 0, 1});
    // For the ship, 0.5 = 0.05 × 10 on East and 0.01 = 0.01 × 1 on the last axis, so its gains
    // differ from the ROV's and from axis to axis.
    EXPECT_DOUBLE_EQ(ship.Pose[0], 0.5);
    EXPECT_DOUBLE_EQ(ship.Pose[5], 0.01);
}

TEST(Mobiles, TetheredTransponderMooredAboveTheSeabed)
{
    TSceneFolder folder;
    TTestScene scene;
    // A flat grid of 4 x 4 cells of 25 m at height -40.
    folder.flatGrid(QStringLiteral("bed.ENZ"), 4, 4, 25, -40);
    folder.box(QStringLiteral("anchor.x"), {-0.5f, -0.3f, -0.5f}, {0.5f, 0.3f, 0.5f});
    const TIniFile ini = folder.ini(QStringLiteral("t.ini"), {
        QStringLiteral("[MODEL]"), QStringLiteral("SEABED=bed.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Bed,0,0,bed.ENZ,FALSE,nope"),
        QStringLiteral("[TXP]"), QStringLiteral("ITEMANCHOR=anchor.x,0,1,1,1,50,60,1.5,0,1,0,0,0,1,Anchor"),
        QStringLiteral("XPDR=,0,1,1,1,0,0,4,0,1,0,0,0,1,Xpdr,92,500,ping.bmp"),
        QStringLiteral("[FAR]"), QStringLiteral("ITEMANCHOR=anchor.x,0,1,1,1,500,500,1.5,0,1,0,0,0,1,Anchor"),
        QStringLiteral("XPDR=,0,1,1,1,0,0,4,0,1,0,0,0,1,Xpdr,92,500,ping.bmp")});
    // A hidden seabed is still found by the pick.
    TSeabed seabed(0, scene.scene, &scene, 0);
    // The seabed joins the scene, where the tethered reads below find it by ray pick.
    seabed.ReadIni(ini, QStringLiteral("MODEL"), QStringLiteral("SEABED"));
    TTethered t(0, scene.scene, &scene);
    t.ReadIni(ini, QStringLiteral("TXP"));
    // The anchor's Up of 1.5 is measured from the picked seabed: -40 + 1.5 = -38.5.
    ExpectNear(t.Body->Position, {50, -38.5f, 60});
    ASSERT_TRUE(t.Transponder);
    EXPECT_EQ(t.Transponder->Frame->Parent(), t.Body->Frame.get());
    ExpectNear(t.Transponder->Frame->GetPosition(nullptr), {50, -36, 60});   // 4 m above the seabed
    // The anchor's frame hangs directly under the scene root.
    EXPECT_EQ(t.Body->Frame->Parent(), scene.scene.get());
    EXPECT_TRUE(scene.messages.isEmpty());

    // Nothing below or above: told, and the file's place kept.
    TTethered far(1, scene.scene, &scene);
    // East 500, North 500 lies off the grid, so the pick finds nothing.
    far.ReadIni(ini, QStringLiteral("FAR"));
    EXPECT_EQ(scene.messages, QStringList{QStringLiteral("Ray Pick failed for tethered item FAR")});
    ExpectNear(far.Body->Position, {500, 1.5f, 500});
    // The transponder keeps its file offset, Up 4 read as y.
    ExpectNear(far.Transponder->Position, {0, 4, 0});
}
