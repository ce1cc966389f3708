// "NavWorld.ini", the chart world's scene, as an operator edits it in the data folder (the
// program writes it there when missing, with the ship and vehicle meshes it names). The world
// loads it as the 3-D positioning window does at every start, takes a chart, follows fixes of
// every vehicle with their trails and marks, and lays out its view, overlays and draw list.
//
// Whatever the file holds, nothing is asked of the operator and what the world could not take is
// told in one notice after the load; a loaded scene has a place for each vehicle it lists, its
// chart item is one of its items, and the view, trails, marks and overlays keep working at every
// scale and turn; the world finalises to nothing.

#include "core/ini_file.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "platform/reg_tree.h"
#include "positioning/files/map_scales.h"
#include "scene/chart_3d_view/chart_overlay_painter.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/chart_3d_world/snail_mark_manager.h"
#include "scene/rm/rm_draw_list.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/simulator/default_scene.h"
#include "world_fuzz.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace {

QString chartPicture()
{
    const QString file = QDir(WorldFuzz::Rig().dir.path()).filePath(QStringLiteral("chart.bmp"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    FUZZ_CHECK(image.save(file, "BMP"));
    return file;
}

void overlays(TCN_D3DWorldModel& World, QImage& Frame)
{
    World.GridOn = World.PPIOn = true;
    World.BuildGrid();
    World.UpdateGrid();
    World.UpdatePPI();
    QPainter p(&Frame);
    DrawChartOverlays(p, World.ViewGeometry, World.NorthUpGrid, World.ChartGrid, World.PPI, World.GridOn, World.PPIOn);
}

void exercise(TCN_D3DWorldModel& World, const QString& Chart)
{
    if (World.ChartComponent) {
        bool listed = false;
        for (const auto& item : World.ModelItems)
            listed = listed || item.get() == World.ChartComponent;
        FUZZ_CHECK(listed);
    }
    TNavMapInfo info;
    info.Name = QStringLiteral("Harbour");
    info.BmpFile = Chart;
    info.ChartWidth = 2000;
    info.ChartHeight = 1000;
    info.Origin.Easting = 500000;
    info.Origin.Northing = 6000000;
    info.Alpha = 1;
    World.SetMapInfo(info);
    World.SetSnailLength(12);

    QImage frame(160, 120, QImage::Format_RGB32);
    for (const int scale : {0, 9, 17}) {
        World.SetMapScale(MapScales::WorldScaleOf(scale));
        if (TCamera* camera = World.GetCurrentCamera())
            camera->SetOrthoField(float(World.GetViewField()));
        for (int i = 0; i < int(World.Mobiles.size()); ++i) {
            TMobile* m = World.Mobiles[size_t(i)].get();
            if (m && m->Body)
                m->SetPosition(m->GetPosition() + TD3DVector{float(3 * scale), 0, float(2 * i)});
            World.UpdateMobileTrack(i, true, i == 2, scale != 9, true);
        }
        if (World.SnailMarks)
            for (const TSnailMarkRec& mark : World.SnailMarks->Marks)
                if (mark.Marker)
                    mark.Marker->Tick(700);
        World.SetViewRotation(0.3 * scale);
        World.SetNorthUp(scale != 9);
        World.SetPPIRange(50.0 * (scale + 1));
        overlays(World, frame);
        World.MouseWheel(scale == 9 ? -120 : 120, QPoint(20, 30));
        World.RightButtonDown(QPoint(10, 10));
        World.MouseMove(QPoint(150, 100), Qt::NoModifier);
        World.RightButtonUp(QPoint(150, 100));
        RmDrawList(*World.SceneFrame(), World.Viewport(), 64, 48);
    }
    World.ZoomToRange(750);
    World.Resize(90, 300);
    overlays(World, frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorldFuzz::TRig& rig = WorldFuzz::Rig();
    static const QString scenes = [] {
        FUZZ_CHECK(NavWorldAssets::WriteSceneIfMissing(DefaultScene::Folder()));
        FUZZ_CHECK(NavWorldAssets::WriteMarksIfMissing(NavWorldAssets::MarksFolder()));
        return DefaultScene::Folder();
    }();
    static const QString chart = chartPicture();
    static const WorldFuzz::TFolderState sceneFiles(scenes), mediaFiles(scenes + QStringLiteral("Media"));

    const QString sceneFile = scenes + NavWorldAssets::SceneName();
    WorldFuzz::Put(sceneFile, QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));

    Registry::RegHive hive;
    TRegistryCtrl settings(nullptr, &hive);
    settings.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    {
        TCN_D3DWorldModel world;
        world.SetRegistry(&settings);
        world.SetClock([] { return qint64(1000); });
        world.SetDateTimeClock([] { return 45000.5; });
        world.Loaded();
        world.Resize(320, 240);
        world.SetPixelsPerInch(96);
        world.Initialize();
        FUZZ_CHECK(rig.prompts.asked.isEmpty() && rig.prompts.told.isEmpty());
        QCoreApplication::sendPostedEvents(&world);
        FUZZ_CHECK(rig.prompts.told.size() <= 1 && world.PendingMessages().isEmpty());
        FUZZ_CHECK(world.Initialized() == world.HasScene());
        if (world.Initialized()) {
            const TIniFile ini(sceneFile);
            const QStringList vehicles = SplitCommaText(ini.ReadString(QStringLiteral("MODEL"), QStringLiteral("VEHICLES"), QString()));
            FUZZ_CHECK(world.Mobiles.size() == size_t(vehicles.size()));
            exercise(world, chart);
        }
        world.Finalize();
        FUZZ_CHECK(!world.HasScene() && world.Mobiles.empty() && world.ModelItems.empty() && !world.ChartComponent
                   && !world.SnailMarks);
    }
    sceneFiles.Restore();
    mediaFiles.Restore();
    return 0;
}
