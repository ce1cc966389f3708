/*
 * Exercises single model components, each read from one [V] section: cameras and their lights, the
 * spy camera that orbits a vehicle body, seabeds built from grid files, node devices (sonars,
 * transponders, SBL navigation) and the plain visual component's setters. Every read goes through
 * readFailure, so a test can check whether a given count of fields passes or fails. Cameras also
 * push their clipping and view field into scene.viewport, so tests check both the camera and the
 * viewport. Every key begins with the same 15 common fields, followed by the component's own
 * fields.
 */
#include "core/ini_file.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_light.h"
#include "scene/rm/rm_mesh.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"
#include "scene/scene/node_devices.h"
#include "scene/scene/seabed.h"

#include "scene/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using WorldTest::ExpectNear;
using WorldTest::TSceneFolder;
using WorldTest::TTestScene;

namespace {

// The 15 common fields of an item at the origin facing north.
const QString Common = QStringLiteral(",0,1,1,1,0,0,0,0,1,0,0,0,1,Cam");

// Reads Key from section V. Returns the EReadModelError message, or an empty string when ReadIni
// returns normally.
QString readFailure(TModelComponent& C, const TIniFile& Ini, const QString& Key)
{
    try {
        C.ReadIni(Ini, QStringLiteral("V"), Key);
    } catch (const EReadModelError& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(ModelComponents, CameraFieldsByCount)
{
    TSceneFolder folder;
    TTestScene scene;
    const TIniFile ini = folder.ini(QStringLiteral("c.ini"), {
        QStringLiteral("[V]"),
        QStringLiteral("C16=") + Common + QStringLiteral(",30"),
        QStringLiteral("C17=") + Common + QStringLiteral(",30,2"),
        QStringLiteral("C20=") + Common + QStringLiteral(",30,2,,0.3,0.7"),
        QStringLiteral("C21=") + Common + QStringLiteral(",30,2,,0.3,0.7,40"),
        QStringLiteral("C22=") + Common + QStringLiteral(",30,2,LAMP,0.3,0.7,40,-60"),
        QStringLiteral("LAMP=") + Common + QStringLiteral(",0.75,20,35")});
    TCamera c16(0, scene.scene, &scene, 0);
    // Sixteen fields: a turn rate alone is not enough.
    EXPECT_EQ(readFailure(c16, ini, QStringLiteral("C16")), QStringLiteral("Invalid .ini file. Could not read: V : C16"));

    TCamera c17(0, scene.scene, &scene, 0);
    // Seventeen fields set turn rate 30 and zoom rate 2, and the rest keep the defaults checked
    // below.
    EXPECT_TRUE(readFailure(c17, ini, QStringLiteral("C17")).isEmpty());
    EXPECT_NEAR(c17.TurnRate, RmRadians(30), 1e-6);
    EXPECT_FLOAT_EQ(c17.ZoomRate, 2);
    EXPECT_FALSE(c17.CameraLight);
    EXPECT_FLOAT_EQ(c17.FrontClip, 1);
    EXPECT_FLOAT_EQ(c17.PlaneHalf, 0.5f);
    EXPECT_FLOAT_EQ(c17.PitchMax, 0);
    // Reading applies its clipping to the viewport.
    EXPECT_FLOAT_EQ(scene.viewport.GetFront(), 1);
    EXPECT_FLOAT_EQ(scene.viewport.GetField(), 0.5f);

    // Twenty fields add front clip 0.3 and plane half 0.7. A 21st field alone sets no pitch limit,
    // so both limits stay 0.
    for (const char* key : {"C20", "C21"}) {
        TCamera c(0, scene.scene, &scene, 0);
        EXPECT_TRUE(readFailure(c, ini, QLatin1String(key)).isEmpty()) << key;
        EXPECT_FLOAT_EQ(c.FrontClip, 0.3f) << key;
        EXPECT_FLOAT_EQ(c.PlaneHalf, 0.7f) << key;
        EXPECT_FLOAT_EQ(c.PitchMax, 0) << key;
        EXPECT_FLOAT_EQ(c.PitchMin, 0) << key;
    }

    TCamera c22(0, scene.scene, &scene, 0);
    EXPECT_TRUE(readFailure(c22, ini, QStringLiteral("C22")).isEmpty());
    // Twenty-two fields give both pitch limits, read in degrees.
    EXPECT_NEAR(c22.PitchMax, RmRadians(40), 1e-6);
    EXPECT_NEAR(c22.PitchMin, RmRadians(-60), 1e-6);
    // LAMP, named in the 18th field, is read as this camera's light, with intensity 0.75, umbra 20
    // and penumbra 35 degrees.
    ASSERT_TRUE(c22.CameraLight);
    EXPECT_FLOAT_EQ(c22.CameraLight->Intensity, 0.75f);
    ASSERT_TRUE(c22.CameraLight->Light);
    EXPECT_NEAR(c22.CameraLight->Light->Umbra(), RmRadians(20), 1e-6);
    EXPECT_NEAR(c22.CameraLight->Light->Penumbra(), RmRadians(35), 1e-6);
    EXPECT_EQ(c22.CameraLight->Frame->Parent(), c22.Frame.get());   // the lamp rides on the camera
    c22.CameraLight->SetIntensity(0.25f);
    // The new intensity reaches the light's red component.
    EXPECT_FLOAT_EQ(c22.CameraLight->Light->Red(), 0.25f);
    // The viewport now holds the front clip of C22, the last camera read.
    EXPECT_FLOAT_EQ(scene.viewport.GetFront(), 0.3f);
}

TEST(ModelComponents, ViewFieldKeptWithinItsRange)
{
    TTestScene scene;
    TCamera c(0, scene.scene, &scene, 0);
    // Pairs of requested and kept values: anything below 0.05 rises to 0.05, and anything above
    // 0.1 falls to 0.1.
    const std::pair<float, float> cases[] = {{0.01f, 0.05f}, {0.05f, 0.05f}, {0.07f, 0.07f}, {0.1f, 0.1f}, {0.5f, 0.1f}};
    for (const auto& [set, kept] : cases) {
        c.SetViewField(set);
        EXPECT_FLOAT_EQ(c.ViewField, kept) << set;
        EXPECT_FLOAT_EQ(scene.viewport.GetField(), kept) << set;
    }
    c.SetViewField(NAN);
    // NaN is not kept; the field ends at the upper bound.
    EXPECT_FLOAT_EQ(c.ViewField, 0.1f);
    // Zooming adds to the viewport's field, within the same range.
    c.ZoomRate = 1;
    scene.viewport.SetField(0.08f);
    EXPECT_TRUE(c.Steer({0, 0, 0.01f}, 1000));
    // 0.08 + 0.01 × zoom rate 1 × 1 s = 0.09.
    EXPECT_NEAR(scene.viewport.GetField(), 0.09f, 1e-6);
    EXPECT_TRUE(c.Steer({0, 0, 1}, 1000));
    // 0.09 + 1 is cut back to the upper bound of 0.1.
    EXPECT_FLOAT_EQ(scene.viewport.GetField(), 0.1f);
    // No input means no change, and Steer reports false.
    EXPECT_FALSE(c.Steer({0, 0, 0}, 1000));
}

TEST(ModelComponents, CameraSteersFromWhereItPointsWithinItsPitchLimits)
{
    TSceneFolder folder;
    TTestScene scene;
    // EAST faces east, with turn rate 90, zoom 1, no light, front clip 1, plane half 0.5 and pitch
    // limits 28.6479 and 0 degrees. FREE stops after the zoom rate.
    const TIniFile ini = folder.ini(QStringLiteral("c.ini"), {
        QStringLiteral("[V]"), QStringLiteral("EAST=,0,1,1,1,0,0,0,1,0,0,0,0,1,East,90,1,,1,0.5,28.6479,0"),
        QStringLiteral("FREE=,0,1,1,1,0,0,0,0,1,0,0,0,1,Free,90,1")});
    TCamera east(0, scene.scene, &scene, 0);
    east.ReadIni(ini, QStringLiteral("V"), QStringLiteral("EAST"));
    EXPECT_NEAR(east.GetHeadingDeg(), 90, 1e-3);
    // A small pitch step leaves it facing east (it turns from where it points).
    ASSERT_TRUE(east.Steer({0, 0.01f, 0}, 100));
    EXPECT_GT(east.Direction.x, 0.99f);
    // Pitching up stops at the limit of 0.5 rad (28.6479 degrees).
    for (int k = 0; k < 20; ++k)
        east.Steer({0, 1, 0}, 100);
    EXPECT_NEAR(east.Pitch, 0.5f, 1e-4);
    EXPECT_NEAR(east.Direction.y, std::sin(0.5f), 1e-4);
    // A limit of 0 is no limit.
    TCamera free(0, scene.scene, &scene, 0);
    free.ReadIni(ini, QStringLiteral("V"), QStringLiteral("FREE"));
    // Ten steps of 9 degrees reach 90 degrees, with no limit to stop them.
    for (int k = 0; k < 10; ++k)
        free.Steer({0, 1, 0}, 100);
    EXPECT_NEAR(free.Pitch, RmRadians(90), 1e-3);
    // Turning by heading: 90 degrees a second for a second, from north.
    TCamera turn(0, scene.scene, &scene, 0);
    turn.ReadIni(ini, QStringLiteral("V"), QStringLiteral("FREE"));
    // A negative first input turns clockwise seen from above: north to east in one second at 90
    // degrees a second.
    ASSERT_TRUE(turn.Steer({-1, 0, 0}, 1000));
    EXPECT_NEAR(turn.GetHeadingDeg(), 90, 1e-3);
    ExpectNear(turn.Direction, {1, 0, 0});
    TD3DVector d, u;
    turn.Frame->GetOrientation(scene.scene.get(), d, u);
    // The frame is turned as well, not only the stored Direction.
    ExpectNear(d, {1, 0, 0});
}

TEST(ModelComponents, SpyCameraOrbitsItsVehicle)
{
    TTestScene scene;
    auto body = TRmFrame::Create(scene.scene);
    // The spy camera's frame hangs under the body, so its position is relative to the body.
    TSpyCamera spy(0, body, &scene, 0);
    spy.SetDefault();
    EXPECT_EQ(spy.Caption, QStringLiteral("Default Camera"));
    EXPECT_NEAR(spy.TurnRate, RmRadians(60), 1e-6);
    EXPECT_FLOAT_EQ(spy.Heading, 0);
    // One metre behind the body, looking at it.
    spy.SetPosition({0, 0, -1});
    spy.ZoomRate = 1;
    // Zooming out by 0.6 would leave 0.4, not above 0.5: it stays.
    EXPECT_FALSE(spy.Steer({0, 0, -0.6f}, 1000));
    ExpectNear(spy.Position, {0, 0, -1});
    // 1 - 0.3 = 0.7 stays above 0.5 and is taken.
    EXPECT_TRUE(spy.Steer({0, 0, -0.3f}, 1000));
    ExpectNear(spy.Position, {0, 0, -0.7f});
    // A quarter turn keeps the distance and looks at the body.
    spy.SetPosition({0, 0, -2});
    spy.TurnRate = RmRadians(90);
    // From (0,0,-2), a quarter turn about the body reaches (-2,0,0), and the camera then faces +x,
    // back toward the origin.
    ASSERT_TRUE(spy.Steer({1, 0, 0}, 1000));
    EXPECT_NEAR(RmLength(spy.Position), 2, 1e-4);
    ExpectNear(spy.Position, {-2, 0, 0});
    ExpectNear(spy.Direction, {1, 0, 0});
    EXPECT_NEAR(spy.GetHeadingDeg(), 90, 1e-3);
}

TEST(ModelComponents, SeabedFieldsAndVisibility)
{
    TSceneFolder folder;
    TTestScene scene;
    folder.flatGrid(QStringLiteral("bed.ENZ"), 2, 2, 5, -10);
    // Eighteen fields, ending in the grid file name.
    const QString common = QStringLiteral("bed.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Bed,x,y,bed.ENZ");
    const TIniFile ini = folder.ini(QStringLiteral("s.ini"), {
        QStringLiteral("[V]"), QStringLiteral("F17=bed.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Bed,x,y"),
        QStringLiteral("F18=") + common, QStringLiteral("SOLID=") + common + QStringLiteral(",no"),
        QStringLiteral("WIRE=") + common + QStringLiteral(",true"),
        QStringLiteral("HIDDEN=") + common + QStringLiteral(",TRUE,nope"),
        QStringLiteral("GEO=") + common + QStringLiteral(",FALSE,TRUE,50.5,-1.5,9"),
        QStringLiteral("NOGRID=bed.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Bed,x,y,gone.ENZ,FALSE")});
    TSeabed f17(0, scene.scene, &scene, 0);
    // Seventeen fields name no grid file, so the read fails before GridFile is set.
    EXPECT_EQ(readFailure(f17, ini, QStringLiteral("F17")), QStringLiteral("Invalid .ini file. No Seabed defined. V"));
    EXPECT_TRUE(f17.GridFile.isEmpty());
    TSeabed f18(0, scene.scene, &scene, 0);
    // Eighteen fields still fail, but only after GridFile has been set to the folder path plus the
    // name.
    EXPECT_EQ(readFailure(f18, ini, QStringLiteral("F18")), QStringLiteral("Invalid .ini file. Could not read: V : F18"));
    EXPECT_EQ(f18.GridFile, folder.folder() + QStringLiteral("bed.ENZ"));

    TSeabed solid(0, scene.scene, &scene, 0);
    // With a 19th field that is not true, the seabed is solid, shown and drawn.
    ASSERT_TRUE(readFailure(solid, ini, QStringLiteral("SOLID")).isEmpty());
    EXPECT_FALSE(solid.Wireframe);
    EXPECT_TRUE(solid.Shown);
    EXPECT_EQ(solid.Visual->Mesh()->GetGroupQuality(0), 137);
    EXPECT_EQ(solid.Grid.CountE, 2);
    EXPECT_TRUE(solid.Frame->TraversalOptions() & RmTraverse::Draw);

    TSeabed wire(0, scene.scene, &scene, 0);
    ASSERT_TRUE(readFailure(wire, ini, QStringLiteral("WIRE")).isEmpty());
    // Wireframe, given here as lower-case true, gives a different group quality from a solid
    // seabed.
    EXPECT_EQ(wire.Visual->Mesh()->GetGroupQuality(0), 64);

    TSeabed hidden(0, scene.scene, &scene, 0);
    // A 20th field that is not true hides the seabed.
    ASSERT_TRUE(readFailure(hidden, ini, QStringLiteral("HIDDEN")).isEmpty());
    EXPECT_FALSE(hidden.Shown);
    EXPECT_EQ(hidden.Frame->TraversalOptions(), RmTraverse::Pick);   // hit by picks, not drawn

    TSeabed geo(0, scene.scene, &scene, 0);
    ASSERT_TRUE(readFailure(geo, ini, QStringLiteral("GEO")).isEmpty());
    EXPECT_DOUBLE_EQ(geo.OriginGeo.Lat, 50.5);
    EXPECT_EQ(geo.Ellipsoid, 9);
    // Zone 30 is the UTM zone of longitude -1.5: floor((-1.5 + 180) / 6) + 1 = 30.
    EXPECT_EQ(geo.Origin.Zone, 30);
    EXPECT_DOUBLE_EQ(geo.Origin.Height, 0);

    TSeabed nogrid(0, scene.scene, &scene, 0);
    // A missing grid file fails with the .enz message and the file's full path.
    EXPECT_EQ(readFailure(nogrid, ini, QStringLiteral("NOGRID")),
              QStringLiteral("Invalid .enz file. Could not read file %1").arg(folder.folder() + QStringLiteral("gone.ENZ")));
}

TEST(ModelComponents, NodeDevicesTranspondersAndSbl)
{
    TSceneFolder folder;
    TTestScene scene;
    folder.picture(QStringLiteral("ping.bmp"), 8, qRgb(0, 200, 255), 1);
    folder.box(QStringLiteral("post.x"), {0, 0, 0}, {1, 1, 1});
    const TIniFile ini = folder.ini(QStringLiteral("n.ini"), {
        QStringLiteral("[V]"), QStringLiteral("N15=") + Common,
        QStringLiteral("N44=") + Common + QStringLiteral(",44"), QStringLiteral("N300=") + Common + QStringLiteral(",300"),
        QStringLiteral("NNEG=") + Common + QStringLiteral(",-1"), QStringLiteral("NHEX=") + Common + QStringLiteral(",$2C"),
        QStringLiteral("XBARE=") + Common + QStringLiteral(",91,1000,ping.bmp"),
        QStringLiteral("XSHORT=") + Common + QStringLiteral(",91,1000"),
        QStringLiteral("SBL=") + Common + QStringLiteral(",70,ITEMS,3"),
        QStringLiteral("SBLBAD=") + Common + QStringLiteral(",70,ITEMS,three"),
        QStringLiteral("[ITEMS]"), QStringLiteral("ITEMS=A,B"),
        QStringLiteral("A=post.x,0,1,1,1,5,0,0,0,1,0,0,0,1,A"), QStringLiteral("B=,0,1,1,1,-5,0,0,0,1,0,0,0,1,B")});
    TSonar s15(0, scene.scene, &scene, 0);
    // Fifteen fields leave no node number, so the read is refused.
    EXPECT_FALSE(readFailure(s15, ini, QStringLiteral("N15")).isEmpty());
    TSonar s44(0, scene.scene, &scene, 0);
    EXPECT_TRUE(readFailure(s44, ini, QStringLiteral("N44")).isEmpty());
    EXPECT_EQ(s44.Node, 44);
    // Beyond one byte is a typo: refused, not bound to node 44.
    for (const char* key : {"N300", "NNEG", "NHEX"}) {
        TSonar bad(0, scene.scene, &scene, 0);
        EXPECT_EQ(readFailure(bad, ini, QLatin1String(key)),
                  QStringLiteral("Invalid .ini file. Could not read: V : %1").arg(QLatin1String(key)))
            << key;
    }

    // Without a mesh a transponder has no visual: ticks, pings and the sonar copy do nothing.
    TTransponder bare(0, scene.scene, &scene, 0);
    // XBARE has node 91, ping interval 1000 and a bitmap, but its mesh field is empty.
    ASSERT_TRUE(readFailure(bare, ini, QStringLiteral("XBARE")).isEmpty());
    EXPECT_EQ(bare.Node, 91);
    EXPECT_EQ(bare.PingInterval, 1000);
    EXPECT_FALSE(bare.Visual);
    bare.Pinging = true;
    bare.Tick(5000);
    bare.UpdatePing();
    EXPECT_TRUE(bare.Pinging);
    auto sonar = TRmFrame::Create();
    bare.AttachToSonarScene(sonar);
    EXPECT_TRUE(sonar->Children().empty());
    TTransponder shortOne(0, scene.scene, &scene, 0);
    // Without the bitmap field the transponder is refused.
    EXPECT_FALSE(readFailure(shortOne, ini, QStringLiteral("XSHORT")).isEmpty());

    TSBLNavigation sbl(0, scene.scene, &scene, 0);
    // Node 70, then ITEMS as both the section and the key that lists the items, then setting 3.
    ASSERT_TRUE(readFailure(sbl, ini, QStringLiteral("SBL")).isEmpty());
    EXPECT_EQ(sbl.Node, 70);
    EXPECT_EQ(sbl.Setting, 3);
    // ITEMS=A,B names two keys, and each is read as an item under the SBL's frame.
    ASSERT_EQ(sbl.Items.size(), 2u);
    EXPECT_EQ(sbl.Items[0]->Frame->Parent(), sbl.Frame.get());
    // A names post.x as its mesh, so it gets a visual.
    EXPECT_TRUE(sbl.Items[0]->Visual);
    TSBLNavigation bad(0, scene.scene, &scene, 0);
    // A setting that is not a number is refused.
    EXPECT_FALSE(readFailure(bad, ini, QStringLiteral("SBLBAD")).isEmpty());
}

TEST(ModelComponents, SettersPlaceTheFrameAndItsSonarCopy)
{
    TSceneFolder folder;
    TTestScene scene;
    const TIniFile ini = folder.ini(QStringLiteral("m.ini"), {QStringLiteral("[V]"), QStringLiteral("ITEM=") + Common});
    auto parent = TRmFrame::Create(scene.scene);
    parent->SetPosition(nullptr, {100, 0, 0});
    // The parent sits at x = 100, so the item's world position is offset by it.
    TVisualComponent item(0, parent, &scene, 0);
    item.ReadIni(ini, QStringLiteral("V"), QStringLiteral("ITEM"));
    auto sonarScene = TRmFrame::Create();
    item.AttachToSonarScene(sonarScene);
    item.SetPosition({1, 2, 3});
    item.SetDirection({1, 0, 0});
    // 1,2,3 under a parent at x = 100 gives 101,2,3 in the world.
    ExpectNear(item.Frame->GetPosition(nullptr), {101, 2, 3});
    // The sonar copy takes the same local position in its own scene, without the parent's offset.
    ExpectNear(item.GetSonarFrame()->GetPosition(sonarScene.get()), {1, 2, 3});
    TD3DVector d, u;
    item.GetSonarFrame()->GetOrientation(sonarScene.get(), d, u);
    ExpectNear(d, {1, 0, 0});
    // A degenerate orientation changes nothing.
    item.SetUp({1, 0, 0});
    // An Up along the (1,0,0) direction cannot form an orientation, so Up stays +y.
    ExpectNear(item.Up, {0, 1, 0});
    // A matrix replaces the placement, which is read back.
    TRmMatrix m = RmRotation({0, 1, 0}, RmPi);
    m.SetPosition({5, 6, 7});
    item.SetTransform(m);
    ExpectNear(item.Position, {5, 6, 7});
    ExpectNear(item.Direction, {0, 0, -1});
    // The sonar copy follows the matrix too.
    ExpectNear(item.GetSonarFrame()->GetPosition(sonarScene.get()), {5, 6, 7});
}
