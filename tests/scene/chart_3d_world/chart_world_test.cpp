#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/chart_3d_world/snail_mark_manager.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/simulator/default_scene.h"

#include "scene/chart_3d_world/chart_fixture.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>

using ChartTest::QuadrantChart;

namespace {

class ChartWorld : public ::testing::Test, protected WorldTest::TWorldRig
{
protected:
    TCN_D3DWorldModel& world()
    {
        if (!w) {
            w = std::make_unique<TCN_D3DWorldModel>();
            w->SetRegistry(&settings);
            w->SetClock([this] { return now; });
            w->SetDateTimeClock([this] { return double(now) / 86400000.0; });
            w->Loaded();
        }
        return *w;
    }

    // A scene of the test's own in its folder.
    void loadScene(const QStringList& Lines)
    {
        world().SetIniFile(folder.scene(QStringLiteral("nav.ini"),
                                        QStringList{QStringLiteral("[MODEL]"), QStringLiteral("MEDIAFILEPATH=.")} + Lines));
        world().Initialize();
    }

    // An observer, a ship and a vehicle, with the given classes and body captions, and a chart.
    void loadVehicles(const QStringList& Classes, const QStringList& Captions,
                      const QString& ChartLine = QStringLiteral("BMPCHART=,1,1,1,1,0,0,0,0,1,0,0,0,1,Chart"))
    {
        QStringList lines{QStringLiteral("MODELITEMS=BMPCHART"), ChartLine, QStringLiteral("VEHICLES=V0,V1,V2")};
        for (int i = 0; i < 3; ++i) {
            lines << QStringLiteral("[V%1]").arg(i) << QStringLiteral("CLASS=%1").arg(Classes[i])
                  << QStringLiteral("BODY=,0,1,1,1,%1,0,0,0,1,0,0,0,1,%2,0").arg(i * 10).arg(Captions[i])
                  << QStringLiteral("CAMERA1=,0,1,1,1,0,0,0,0,0,-1,0,1,0,\"View %1\",0,0,,1,0.5,0,0,1").arg(i);
        }
        loadScene(lines);
    }

    static TNavMapInfo chartInfo(const QString& File, double W = 2000, double H = 1000)
    {
        return ChartTest::MapInfo(QStringLiteral("Harbour"), File, W, H);
    }

    qint64 now = 1000;
    std::unique_ptr<TCN_D3DWorldModel> w;
};

} // namespace

TEST_F(ChartWorld, TheDefaultSceneAndPicturesAreWrittenAndLoadHeadless)
{
    int inits = 0;
    world().OnWorldInit = [&](TD3DWorldModel* sender) {
        ++inits;
        EXPECT_EQ(sender, w.get());
    };
    EXPECT_EQ(world().IniFilePath, DefaultScene::Folder());
    EXPECT_EQ(world().IniFileName, QStringLiteral("NavWorld.ini"));
    world().Initialize();
    ASSERT_TRUE(world().Initialized()) << qPrintable(world().PendingMessages().join(u'\n'));
    EXPECT_TRUE(world().PendingMessages().isEmpty()) << qPrintable(world().PendingMessages().join(u'\n'));
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(QFileInfo::exists(DefaultScene::Folder() + QStringLiteral("NavWorld.ini")));
    for (const QString& picture : NavWorldAssets::MarkPictures())
        EXPECT_TRUE(QFileInfo::exists(NavWorldAssets::MarksFolder() + picture)) << qPrintable(picture);

    // Observer, ship, vehicle; no particles, no sonar scene.
    ASSERT_EQ(world().Mobiles.size(), 3u);
    EXPECT_TRUE(dynamic_cast<TRov*>(world().Mobiles[0].get()));
    EXPECT_TRUE(dynamic_cast<TShip*>(world().Mobiles[1].get()));
    EXPECT_TRUE(dynamic_cast<TRov*>(world().Mobiles[2].get()));
    EXPECT_FALSE(world().Particles);
    EXPECT_FALSE(world().SonarSurface);
    ASSERT_TRUE(world().ChartComponent);
    ASSERT_TRUE(world().Chart());
    EXPECT_EQ(world().Chart()->ItemTag, 1);
    // The view: the observer's orthographic camera looking straight down, north up.
    TCamera* camera = world().GetCurrentCamera();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->IsOrtho);
    EXPECT_EQ(world().Viewport().Camera(), camera->Frame);
    EXPECT_EQ(world().Viewport().Projection(), TRmProjection::Orthographic);
    TD3DVector d, u;
    camera->Frame->GetOrientation(nullptr, d, u);
    WorldTest::ExpectNear(d, {0, -1, 0});
    WorldTest::ExpectNear(u, {0, 0, 1});
    // Turning the observer turns the view.
    world().Mobiles[0]->Body->SetAttitude(0, 0, RmPi - RmPi / 2);
    camera->Frame->GetOrientation(nullptr, d, u);
    WorldTest::ExpectNear(d, {0, -1, 0});
    EXPECT_NEAR(std::abs(u.x), 1, 1e-5);
    // The view centre starts on the observer.
    WorldTest::ExpectNear(world().ViewCentrePos(), world().Mobiles[0]->Body->Position);

    // Trails and marks for the ship (green, "X1") and the vehicle (red, "0"), none for the observer.
    ASSERT_TRUE(world().SnailMarks);
    ASSERT_EQ(world().SnailMarks->Count(), 2);
    EXPECT_FALSE(world().Mobiles[0]->SnailTrail);
    EXPECT_EQ(world().Mobiles[0]->MarkIndex, -1);
    EXPECT_EQ(world().Mobiles[1]->MarkIndex, 0);
    EXPECT_EQ(world().Mobiles[2]->MarkIndex, 1);
    const TSnailMarkSettings& ship = world().SnailMarks->Marks[0].Settings;
    EXPECT_EQ(ship.Suffix, QStringLiteral("X1"));
    EXPECT_EQ(ship.RedPicture, NavWorldAssets::MarksFolder() + QStringLiteral("PosPing64_RedX1.BMP"));
    EXPECT_EQ(world().Mobiles[1]->SnailTrail->TexturePath, NavWorldAssets::MarksFolder() + QStringLiteral("Snail32_Grn.Bmp"));
    EXPECT_EQ(world().Mobiles[1]->SnailTrail->PointCount(), 25);
    EXPECT_TRUE(world().SnailMarks->Marks[1].Marker->RedDecal);

    world().Finalize();
    EXPECT_FALSE(world().SnailMarks);
    EXPECT_FALSE(world().ChartComponent);
    world().Initialize();
    EXPECT_EQ(inits, 2);
}

TEST_F(ChartWorld, ClassesAndCaptionsChooseVehiclesTrailsAndMarks)
{
    world().SetSnailLength(6);
    loadVehicles({QStringLiteral("observer"), QStringLiteral("Ship"), QStringLiteral("boat")},
                 {QStringLiteral("Observer"), QStringLiteral("ship"), QStringLiteral("Vehicle")});
    ASSERT_TRUE(world().Initialized());
    EXPECT_TRUE(dynamic_cast<TRov*>(world().Mobiles[0].get()));
    EXPECT_TRUE(dynamic_cast<TShip*>(world().Mobiles[1].get()));
    EXPECT_EQ(world().Mobiles[2], nullptr);
    // "ship" in lower case is not the ship's caption: red trail, "0" marks.
    ASSERT_EQ(world().SnailMarks->Count(), 1);
    EXPECT_EQ(world().SnailMarks->Marks[0].Settings.Suffix, QStringLiteral("0"));
    EXPECT_TRUE(world().Mobiles[1]->SnailTrail->TexturePath.endsWith(QLatin1String("Snail32_Red.Bmp")));
    // The length set before the scene loaded built the trail.
    EXPECT_EQ(world().Mobiles[1]->SnailTrail->PointCount(), 6);
    // The view is the first camera of the observer.
    EXPECT_EQ(world().GetCurrentCamera()->Caption, QStringLiteral("View 0"));
    // A fix for an empty place or beyond the list changes nothing.
    world().UpdateMobileTrack(2, true, true, true, true);
    world().UpdateMobileTrack(9, true, true, true, true);
}

TEST_F(ChartWorld, TrailLengthsFollowTheSettingOnceLoadedAndGrowFromNothing)
{
    world().SetSnailLength(0);
    loadVehicles({QStringLiteral("OBSERVER"), QStringLiteral("SHIP"), QStringLiteral("ROV")},
                 {QStringLiteral("Observer"), QStringLiteral("Ship"), QStringLiteral("Vehicle")});
    TSnailFactory& trail = *world().Mobiles[2]->SnailTrail;
    EXPECT_EQ(trail.PointCount(), 0);
    world().SetSnailLength(12);
    EXPECT_EQ(trail.PointCount(), 12);
    EXPECT_TRUE(world().PendingMessages().isEmpty()) << qPrintable(world().PendingMessages().join(u'|'));
    // A fix at the vehicle's place: the mark pings, the trail takes its first point.
    world().Mobiles[2]->SetPosition({0.2f, -15, 0.3f});
    now = 86400000 / 2;
    world().UpdateMobileTrack(2, false, false, true, true);
    const TSnailMarkRec& mark = world().SnailMarks->Marks[1];
    EXPECT_DOUBLE_EQ(mark.Time, 0.5);
    EXPECT_EQ(mark.Marker->State, TMarkerVisual::msPinged);
    EXPECT_TRUE(trail.Points[0].Valid);
    // The frames tick the marks.
    world().RenderFrame(16);
    EXPECT_EQ(mark.Marker->State, TMarkerVisual::msRed);
    EXPECT_FALSE(mark.Marker->Frame->Decals().empty());
}

TEST_F(ChartWorld, BadScenesLoadWhatTheyCan)
{
    // Field 1 of the chart's value is not a whole number: the item fails, the rest loads.
    loadVehicles({QStringLiteral("OBSERVER"), QStringLiteral("SHIP"), QStringLiteral("ROV")},
                 {QStringLiteral("Observer"), QStringLiteral("Ship"), QStringLiteral("Vehicle")},
                 QStringLiteral("BMPCHART=,-,1,1,1,0,0,0,0,1,0,0,0,1,Chart"));
    ASSERT_TRUE(world().Initialized());
    EXPECT_EQ(world().PendingMessages(), QStringList{QStringLiteral("Invalid .ini file. Could not read: MODEL : BMPCHART")});
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Invalid .ini file. Could not read: MODEL : BMPCHART")});
    EXPECT_FALSE(world().ChartComponent);
    // Without a chart the chart operations do nothing and the getters give 0.
    TNavDisplayInfo info;
    info.MapScale = 77;
    world().SetPixelsPerInch(96);
    world().SetMapInfo(chartInfo(QuadrantChart(folder, QStringLiteral("c.bmp"))));
    world().SetMapScale(1000);
    world().ZoomToRange(100);
    world().SetChartVisible(false);
    world().GetNavDisplayInfo(info);
    EXPECT_EQ(info.MapScale, 77);
    EXPECT_EQ(world().GetMapScale(), 0);
    EXPECT_EQ(world().GetViewField(), 0);
    EXPECT_EQ(world().ChartOriginE, 0);
    world().RenderFrame(16);

    // One mobile, no chart, a camera without the orthographic field: loads, perspective.
    prompts.told.clear();
    loadScene({QStringLiteral("VEHICLES=V0"), QStringLiteral("[V0]"), QStringLiteral("CLASS=ROV"),
               QStringLiteral("BODY=,0,1,1,1,0,0,0,0,1,0,0,0,1,Solo,0")});
    ASSERT_TRUE(world().Initialized());
    EXPECT_TRUE(world().PendingMessages().isEmpty()) << qPrintable(world().PendingMessages().join(u'|'));   // no seabed is fine here
    EXPECT_EQ(world().Viewport().Projection(), TRmProjection::Perspective);
    EXPECT_FLOAT_EQ(world().Viewport().GetField(), 0.5f);
    world().UpdateMobileTrack(1, true, true, true, true);
    world().UpdateMobileTrack(2, true, true, true, true);
    world().RenderFrame(16);
}

TEST_F(ChartWorld, TheCaptionShowsOnlyInTheFirstTwoSecondsOfRendering)
{
    world().Initialize();
    ASSERT_TRUE(world().Initialized());
    int sum = 0;
    for (int k = 0; k < 100; ++k) {
        world().RenderFrame(100);
        sum += 100;
        EXPECT_EQ(world().CaptionTime, std::min(sum, 2000)) << k;
    }
    // A new scene does not bring it back.
    world().Finalize();
    world().Initialize();
    world().RenderFrame(100);
    EXPECT_EQ(world().CaptionTime, 2000);
}

TEST_F(ChartWorld, SettingsUnderNavWorld)
{
    world().SetLightIntensity(0.8f);
    world().SetFogColour(0xFFA5C9EF);
    world().SetFogEnabled(false);
    world().SetFogRange(20, 30);
    world().SetIniFile(QStringLiteral("/srv/scenes/Charts.ini"));
    world().SaveSettings();
    // The colour as four bytes, little-endian.
    uint8_t bytes[4] = {};
    EXPECT_EQ(settings.ReadBinary(QStringLiteral("NAVWORLD"), QStringLiteral("FogColour"), bytes, 4), 4);
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[3], 0xFF);
    w.reset();
    // Written again at destruction, and nothing under the simulator's key.
    EXPECT_FALSE(settings.KeyExists(QString(), QStringLiteral("Simulator")));

    TCN_D3DWorldModel other;
    other.SetRegistry(&settings);
    other.Loaded();
    EXPECT_FLOAT_EQ(other.LightIntensity(), 0.8f);
    EXPECT_EQ(other.FogColour(), 0xFFA5C9EFu);
    EXPECT_FALSE(other.FogEnabled());
    EXPECT_FLOAT_EQ(other.FogStart(), 20);
    EXPECT_FLOAT_EQ(other.FogEnd(), 30);
    EXPECT_EQ(other.GetIniFile(), QStringLiteral("/srv/scenes/Charts.ini"));
    other.SetRegistry(nullptr);

    // Defaults of a fresh store; without a store nothing is read.
    Registry::RegHive freshHive;
    TRegistryCtrl fresh{nullptr, &freshHive};
    fresh.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    TCN_D3DWorldModel first;
    first.SetRegistry(&fresh);
    first.Loaded();
    EXPECT_FLOAT_EQ(first.LightIntensity(), 0.2f);
    EXPECT_EQ(first.FogColour(), 0u);
    EXPECT_TRUE(first.FogEnabled());
    EXPECT_FLOAT_EQ(first.FogStart(), 10000);
    EXPECT_FLOAT_EQ(first.FogEnd(), 10001);
    EXPECT_EQ(first.IniFileName, QStringLiteral("NavWorld.ini"));
    first.SetRegistry(nullptr);
    TestSupport::LogCapture log;
    TCN_D3DWorldModel bare;
    bare.Loaded();
    EXPECT_TRUE(log.has(QStringLiteral("NavWorld: Registry obj is nil")));
}

namespace {

// How many of a trail's points hold a place.
int trailPlacesOf(const TSnailFactory& T)
{
    return int(std::count_if(T.Points.begin(), T.Points.end(), [](const TNav3DSnailPoint& p) { return p.Valid; }));
}

// The chart's mesh: its one group's vertices.
const std::vector<TRmMeshVertex>& chartVertices(const TBMPChartVisual& Chart)
{
    return Chart.Mesh()->Group(0).Vertices;
}

// The texture coordinates of the vertex at (X, Z).
std::pair<float, float> uvAt(const TBMPChartVisual& Chart, float X, float Z)
{
    for (const TRmMeshVertex& v : chartVertices(Chart))
        if (std::abs(v.Position.x - X) < 1e-3f && std::abs(v.Position.z - Z) < 1e-3f)
            return {v.U, v.V};
    ADD_FAILURE() << "no vertex at " << X << "," << Z;
    return {-1, -1};
}

} // namespace

TEST_F(ChartWorld, TheChartLiesFlatNorthUpFromItsSouthWestCorner)
{
    world().Initialize();
    world().Resize(800, 400);
    world().SetPixelsPerInch(96);
    const QString bmp = QuadrantChart(folder, QStringLiteral("charts/harbour.bmp"));
    world().SetMapInfo(chartInfo(bmp));
    TBMPChartVisual& chart = *world().Chart();
    ASSERT_TRUE(chart.HasMesh());
    EXPECT_TRUE(chart.Shown());
    EXPECT_EQ(world().ChartComponent->Frame->Meshes().size(), 1u);
    // 2000 m east, 1000 m north of the item's origin, in the y = 0 plane.
    const TRmBox box = chart.GetBox();
    WorldTest::ExpectNear(box.Min, {0, 0, 0});
    WorldTest::ExpectNear(box.Max, {2000, 0, 1000});
    // The picture's top-left corner at the north-west, unmirrored.
    const auto nw = uvAt(chart, 0, 1000), se = uvAt(chart, 2000, 0);
    EXPECT_NEAR(nw.first, 0, 1e-5);
    EXPECT_NEAR(nw.second, 0, 1e-5);
    EXPECT_NEAR(se.first, 1, 1e-5);
    EXPECT_NEAR(se.second, 1, 1e-5);
    EXPECT_EQ(chart.Mesh()->Group(0).Texture, chart.Texture());
    EXPECT_EQ(chart.Mesh()->Group(0).Colour, 0xFFFFFFFFu);
    // The picture's own size replaces the record's.
    TNavDisplayInfo info;
    world().GetNavDisplayInfo(info);
    EXPECT_TRUE(info.Loaded);
    EXPECT_EQ(info.MapInfo.ImageWidth, 64);
    EXPECT_EQ(info.MapInfo.ImageHeight, 32);
    EXPECT_DOUBLE_EQ(info.HalfExtent, 1000);
    EXPECT_DOUBLE_EQ(world().ChartOriginE, 500000);
    EXPECT_DOUBLE_EQ(world().ChartOriginN, 6000000);
    // 1:1000 at 96 pixels an inch, whatever the chart.
    world().SetMapScale(1000);
    world().GetNavDisplayInfo(info);
    EXPECT_NEAR(info.MetresPerPixel, 0.264583, 1e-6);
    EXPECT_DOUBLE_EQ(world().GetMapScale(), 1000);
    world().ZoomToRange(500);
    world().GetNavDisplayInfo(info);
    EXPECT_NEAR(info.MetresPerPixel, 2.5, 1e-9);
    EXPECT_NEAR(world().GetViewField(), 1000, 1e-6);

    // Opacity: the mesh again, the same texture, alpha in the high byte.
    const auto texture = chart.Texture();
    world().SetMapAlpha(0.5f);
    EXPECT_EQ(chart.Texture(), texture);
    EXPECT_EQ(chart.Mesh()->Group(0).Colour, 0x7FFFFFFFu);
    EXPECT_EQ(world().ChartComponent->Frame->Meshes().size(), 1u);
    // Hidden and shown again.
    world().SetChartVisible(false);
    EXPECT_TRUE(world().ChartComponent->Frame->Meshes().empty());
    world().SetChartVisible(true);
    EXPECT_EQ(world().ChartComponent->Frame->Meshes().size(), 1u);

    // The scale list holds exactly the 18 texts.
    QStandardItemModel list;
    list.appendRow(new QStandardItem(QStringLiteral("old")));
    world().SetScaleComboBox(&list);
    ASSERT_EQ(list.rowCount(), 18);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("1:25"));
    EXPECT_EQ(list.item(9)->text(), QStringLiteral("1:10000"));
    EXPECT_EQ(list.item(17)->text(), QStringLiteral("1:10,000,000"));
}

TEST_F(ChartWorld, TheSameBitmapWithANewSizeOrPlaceIsTakenAndOnlyAlphaIsNot)
{
    world().Initialize();
    world().Resize(800, 400);
    world().SetPixelsPerInch(96);
    const QString bmp = QuadrantChart(folder, QStringLiteral("harbour.bmp"));
    world().SetMapInfo(chartInfo(bmp));
    TBMPChartVisual& chart = *world().Chart();
    const auto texture = chart.Texture();
    const auto mesh = chart.Mesh();

    // Only another alpha (or nothing new): nothing changes.
    TNavMapInfo same = chartInfo(bmp);
    same.Alpha = 0.25f;
    same.Name = QStringLiteral("Renamed");
    world().SetMapInfo(same);
    EXPECT_EQ(chart.Mesh(), mesh);
    TNavDisplayInfo info;
    world().GetNavDisplayInfo(info);
    EXPECT_FLOAT_EQ(info.MapInfo.Alpha, 1);
    EXPECT_EQ(info.MapInfo.Name, QStringLiteral("Harbour"));

    // A corrected size and origin: the chart follows the world's new origin, same texture.
    TNavMapInfo corrected = chartInfo(bmp, 3000, 1500);
    corrected.Origin.Easting = 500100;
    corrected.Alpha = 0.25f;
    world().SetMapInfo(corrected);
    EXPECT_DOUBLE_EQ(world().ChartOriginE, 500100);
    EXPECT_NE(chart.Mesh(), mesh);
    EXPECT_EQ(chart.Texture(), texture);
    WorldTest::ExpectNear(chart.GetBox().Max, {3000, 0, 1500});
    world().GetNavDisplayInfo(info);
    EXPECT_DOUBLE_EQ(info.MapInfo.Origin.Easting, 500100);
    EXPECT_DOUBLE_EQ(info.HalfExtent, 1500);
    EXPECT_EQ(info.MapInfo.ImageWidth, 64);
    EXPECT_FLOAT_EQ(info.MapInfo.Alpha, 1);   // opacity changes only through its own setter
    EXPECT_EQ(world().ChartComponent->Frame->Meshes().size(), 1u);

    // A width of 0: "NoMap", still loaded, nothing shown.
    world().SetMapInfo(chartInfo(QuadrantChart(folder, QStringLiteral("other.bmp")), 0, 1000));
    world().GetNavDisplayInfo(info);
    EXPECT_EQ(info.MapInfo.Name, QStringLiteral("NoMap"));
    EXPECT_TRUE(info.Loaded);
    EXPECT_FALSE(chart.HasMesh());
    EXPECT_TRUE(world().ChartComponent->Frame->Meshes().empty());
    // ZoomToRange without a mesh does nothing.
    world().SetMapScale(1000);
    const double scale = world().GetMapScale();
    world().ZoomToRange(10);
    EXPECT_DOUBLE_EQ(world().GetMapScale(), scale);
    // The same file with its width corrected: the chart shows.
    world().SetMapInfo(chartInfo(folder.path(QStringLiteral("other.bmp")), 1000, 1000));
    EXPECT_TRUE(chart.HasMesh());
    EXPECT_EQ(world().ChartComponent->Frame->Meshes().size(), 1u);
    world().GetNavDisplayInfo(info);
    EXPECT_EQ(info.MapInfo.ImageWidth, 64);
}

TEST_F(ChartWorld, MissingBrokenAndHugeChartPictures)
{
    world().Initialize();
    world().Resize(800, 400);
    world().SetPixelsPerInch(96);
    TBMPChartVisual& chart = *world().Chart();
    TNavDisplayInfo info;

    world().SetMapInfo(chartInfo(folder.path(QStringLiteral("none.bmp"))));
    world().GetNavDisplayInfo(info);
    EXPECT_FALSE(info.Loaded);
    EXPECT_FALSE(chart.HasMesh());

    TestSupport::LogCapture log;
    world().SetMapInfo(chartInfo(folder.write(QStringLiteral("text.bmp"), "not a picture at all")));
    EXPECT_FALSE(chart.HasMesh());
    EXPECT_TRUE(world().ChartComponent->Frame->Meshes().empty());

    // Wider than the texture limit: read scaled down to fit, told in the log, drawn full size.
    QImage wide(TBMPChartVisual::MaxTextureSide + 100, 4, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QString wideFile = folder.path(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(wideFile, "PNG"));
    world().SetMapInfo(chartInfo(wideFile, 8000, 4));
    ASSERT_TRUE(chart.HasMesh());
    EXPECT_EQ(chart.Texture()->Image().width(), TBMPChartVisual::MaxTextureSide);
    EXPECT_EQ(log.warnings().filter(QStringLiteral("read scaled down")).size(), 1) << qPrintable(log.lines().join(u'|'));
    WorldTest::ExpectNear(chart.GetBox().Max, {8000, 0, 4});

    // A chart whose picture has gone since: the last chart's picture goes too, rather than lie
    // under the new chart's origin.
    world().SetMapInfo(chartInfo(folder.path(QStringLiteral("gone.bmp"))));
    world().GetNavDisplayInfo(info);
    EXPECT_FALSE(info.Loaded);
    EXPECT_FALSE(chart.HasMesh());
    EXPECT_FALSE(chart.Texture());
    EXPECT_TRUE(world().ChartComponent->Frame->Meshes().empty());
}

namespace {

// The host's re-centring: the view's centre and origin from the view centre's world point.
void recentre(TCN_D3DWorldModel& W)
{
    TNavDisplayInfo info;
    W.GetNavDisplayInfo(info);
    const TChartGridPos c = W.WorldToGrid(W.ViewCentrePos());
    W.ViewGeometry.ViewCentreE = c.E;
    W.ViewGeometry.ViewCentreN = c.N;
    W.ViewGeometry.ViewOriginE = c.E - info.HalfViewWidth;
    W.ViewGeometry.ViewOriginN = c.N - info.HalfViewHeight;
    W.UpdateViewBounds();
}

} // namespace

TEST_F(ChartWorld, FixesFollowTheVehicleOutOfTheInnerViewAndReportTheNewCentre)
{
    loadVehicles({QStringLiteral("OBSERVER"), QStringLiteral("SHIP"), QStringLiteral("ROV")},
                 {QStringLiteral("Observer"), QStringLiteral("Ship"), QStringLiteral("Vehicle")});
    world().Resize(800, 400);
    world().SetPixelsPerInch(96);
    world().SetMapInfo(chartInfo(QuadrantChart(folder, QStringLiteral("c.bmp"))));
    world().SetMapScale(1000);   // 0.264583 m a pixel: the view is 211.7 x 105.8 m
    world().Mobiles[0]->SetPosition({100, 500, 100});
    world().SetViewCentre(world().Mobiles[0]->GetPosition());
    recentre(world());
    std::vector<TNAVGeogGrid> reported;
    world().OnNewPos = [&](TCN_D3DWorldModel*, const TNAVGeogGrid& Pos) { reported.push_back(Pos); };

    TMobile& vehicle = *world().Mobiles[2];
    // Inside the inner part: no move, but the mark and trail are kept.
    vehicle.SetPosition({120, -30, 110});
    world().UpdateMobileTrack(2, true, false, true, true);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(world().SnailMarks->Marks[1].Marker->State, TMarkerVisual::msPinged);
    // Out of it: the view centre moves to the vehicle at the observer's height, and the centre is
    // reported in grid metres from the chart's origin.
    vehicle.SetPosition({195, -30, 110});
    world().UpdateMobileTrack(2, true, false, true, true);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_DOUBLE_EQ(reported[0].Grid.Easting, 500000 + 195);
    EXPECT_DOUBLE_EQ(reported[0].Grid.Northing, 6000000 + 110);
    EXPECT_EQ(reported[0].Geog.Lat, 0);
    WorldTest::ExpectNear(world().ViewCentrePos(), {195, 500, 110});
    // Locked: every fix re-centres; not following: never, though the mark still moves.
    recentre(world());
    world().UpdateMobileTrack(2, true, true, true, false);
    EXPECT_EQ(reported.size(), 2u);
    vehicle.SetPosition({900, -30, 900});
    world().UpdateMobileTrack(2, false, true, false, true);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_FLOAT_EQ(world().SnailMarks->Marks[1].Position.x, 900);
    EXPECT_EQ(world().SnailMarks->Marks[1].Marker->State, TMarkerVisual::msHide);
    EXPECT_EQ(trailPlacesOf(*vehicle.SnailTrail), 3);
}

TEST_F(ChartWorld, TheMouseMovesTheViewOnlyOverALoadedChart)
{
    world().Initialize();
    world().Resize(800, 400);
    int cursors = 0, zoomIn = 0, zoomOut = 0;
    std::vector<TNAVGeogGrid> moved;
    world().OnNavCursor = [&](TCN_D3DWorldModel*, const TNAVGeogGrid&, Qt::KeyboardModifiers, bool Click) {
        ++cursors;
        EXPECT_FALSE(Click);
    };
    world().OnNewPos = [&](TCN_D3DWorldModel*, const TNAVGeogGrid& Pos) { moved.push_back(Pos); };
    world().OnScaleZoomIn = [&](TCN_D3DWorldModel*) { ++zoomIn; };
    world().OnScaleZoomOut = [&](TCN_D3DWorldModel*) { ++zoomOut; };
    // No chart yet: moves and drags report nothing.
    world().RightButtonDown({100, 100});
    world().MouseMove({150, 120}, Qt::NoModifier);
    EXPECT_EQ(cursors, 0);
    EXPECT_TRUE(moved.empty());
    world().RightButtonUp({150, 120});

    world().SetPixelsPerInch(96);
    world().SetMapInfo(chartInfo(QuadrantChart(folder, QStringLiteral("c.bmp"))));
    world().SetMapScale(1000);
    world().MouseMove({400, 200}, Qt::ShiftModifier);
    EXPECT_EQ(cursors, 1);
    // A wheel delta of 0 zooms out; a step in moves the centre under the cursor first.
    EXPECT_EQ(world().MouseWheel(0, {10, 10}), QPoint(400, 200));
    EXPECT_EQ(zoomOut, 1);
    EXPECT_TRUE(moved.empty());
    world().MouseWheel(120, {500, 200});
    EXPECT_EQ(zoomIn, 1);
    ASSERT_EQ(moved.size(), 1u);
}

TEST_F(ChartWorld, TheOperatorsSceneAndPicturesAreKept)
{
    const QString scenes = DefaultScene::Folder();
    QDir().mkpath(scenes);
    QFile mine(scenes + QStringLiteral("NavWorld.ini"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("[MODEL]\r\nMODELITEMS=BMPCHART\r\nBMPCHART=,1,1,1,1,0,0,0,0,1,0,0,0,1,Mine\r\n");
    mine.close();
    const QString marks = NavWorldAssets::MarksFolder();
    QDir().mkpath(marks);
    QFile red(marks + QStringLiteral("PosPing64_Red0.BMP"));
    ASSERT_TRUE(red.open(QIODevice::WriteOnly));
    red.write("kept");
    red.close();

    world().Initialize();
    ASSERT_TRUE(world().Initialized());
    EXPECT_TRUE(world().Mobiles.empty());
    EXPECT_EQ(world().ChartComponent->Caption, QStringLiteral("Mine"));
    EXPECT_FALSE(QFileInfo::exists(scenes + QStringLiteral("Media/navship.x")));
    EXPECT_EQ(QFileInfo(marks + QStringLiteral("PosPing64_Red0.BMP")).size(), 4);
    EXPECT_TRUE(QFileInfo::exists(marks + QStringLiteral("Snail32_Grn.Bmp")));
}
