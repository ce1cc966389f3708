// The chart world's pictures as the 3-D positioning window reads them: a job's chart list from
// the settings file, each chart's picture, and the trail and mark pictures in the data folder
// (an operator may replace them). Input: one byte (bits 0-2: which of the six trail and mark
// pictures the second run replaces, 6 and 7 none), a 16-bit length and that many bytes of
// picture, written as "chart.bmp", "chart.png", "chart.jpg" and "chart.tif" in the charts
// folder, a 16-bit length and that many bytes of trail or mark picture, then REGEDIT4 text: the
// job's chart list, where "%CHARTS%" stands for the charts folder.
//
// Whatever the files hold, the scene loads with its trails and marks; every chart listed is shown
// as the window shows one (scales, zoom, view, overlays), a texture taken is within the texture
// limit and the display record knows its size, and fixes move marks and trails.

#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/files/chart_registry.h"
#include "positioning/files/map_scales.h"
#include "scene/chart_3d_view/chart_overlay_painter.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/chart_3d_world/snail_mark_manager.h"
#include "scene/rm/rm_draw_list.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/simulator/default_scene.h"
#include "world_fuzz.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

const QString JobKey = QStringLiteral("NavV4\\NavJobs\\Harbour Survey");

// The window's choice of a chart, as its pane makes it.
TNavMapInfo mapInfo(const TRegChartRec& R)
{
    TNavMapInfo info;
    info.Name = R.Name;
    info.BmpFile = R.BmpPath;
    info.ChartWidth = R.SizeX;
    info.ChartHeight = R.SizeY;
    info.Ellipsoid = R.Ellipsoid;
    info.Geog = R.Geog;
    info.Origin = R.Origin;
    info.Alpha = 0.8f;
    return info;
}

void showChart(TCN_D3DWorldModel& World, const TRegChartRec& R, int Scale)
{
    World.SetMapInfo(mapInfo(R));
    TBMPChartVisual* chart = World.Chart();
    FUZZ_CHECK(chart);
    if (const auto& texture = chart->Texture()) {
        const QImage& image = texture->Image();
        FUZZ_CHECK(!image.isNull());
        FUZZ_CHECK(image.width() <= TBMPChartVisual::MaxTextureSide && image.height() <= TBMPChartVisual::MaxTextureSide);
        FUZZ_CHECK(chart->DisplayInfo().MapInfo.ImageWidth == image.width()
                   && chart->DisplayInfo().MapInfo.ImageHeight == image.height());
    }
    if (chart->HasMesh())
        FUZZ_CHECK(chart->DisplayInfo().Loaded && chart->Texture());
    World.SetMapScale(MapScales::WorldScaleOf(Scale));
    if (TCamera* camera = World.GetCurrentCamera())
        camera->SetOrthoField(float(World.GetViewField()));
    World.ZoomToRange(100.0 * (Scale + 1));
    World.SetMapAlpha(0.5f);
    World.UpdateViewBounds();
    World.GridOn = World.PPIOn = true;
    World.BuildGrid();
    World.UpdateGrid();
    World.SetPPIRange(300);
    World.UpdatePPI();
    QImage frame(120, 90, QImage::Format_RGB32);
    QPainter p(&frame);
    DrawChartOverlays(p, World.ViewGeometry, World.NorthUpGrid, World.ChartGrid, World.PPI, World.GridOn, World.PPIOn);
    p.end();
    const TRmBox box = World.ChartComponent->Visual->GetBox();
    (void)box;
    RmDrawList(*World.SceneFrame(), World.Viewport(), 48, 32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorldFuzz::TRig& rig = WorldFuzz::Rig();
    static const QString scenes = [] {
        FUZZ_CHECK(NavWorldAssets::WriteSceneIfMissing(DefaultScene::Folder()));
        return DefaultScene::Folder();
    }();
    static const QString charts = QDir(rig.dir.path()).filePath(QStringLiteral("charts"));
    static const QString marks = NavWorldAssets::MarksFolder();
    static const WorldFuzz::TFolderState mediaFiles(scenes + QStringLiteral("Media"));

    Fuzz::Input in(data, size);
    const int mark = in.u8() & 7;
    const QByteArrayView picture = in.chunk();
    for (const char* suffix : {"bmp", "png", "jpg", "tif"})
        WorldFuzz::Put(QDir(charts).filePath(QStringLiteral("chart.%1").arg(QLatin1String(suffix))), picture);
    const QByteArrayView markPicture = in.chunk();
    const QStringList markNames = NavWorldAssets::MarkPictures();
    // The rest go back to the shipped pictures: the world writes what is missing.
    for (const QString& name : markNames)
        QFile::remove(QDir(marks).filePath(name));
    if (mark < markNames.size())
        WorldFuzz::Put(QDir(marks).filePath(markNames[mark]), markPicture);
    QByteArray listText = in.rest().toByteArray();
    listText.replace("%CHARTS%", charts.toLatin1());

    Registry::RegHive hive;
    TRegistryCtrl settings(nullptr, &hive);
    settings.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    ImportRegEdit4(QString(), Fuzz::MemoryFile(listText), settings.RootKey(), false, &hive);
    TRegCharts list;
    QStringList names, status;
    ReadChartRegistry(settings.RootKey(), ChartsKeyOf(settings.RegPath(), JobKey), list, names, &status, &hive);
    FUZZ_CHECK(names.size() == int(list.Charts.size()));
    {
        TCN_D3DWorldModel world;
        world.SetRegistry(&settings);
        world.SetClock([] { return qint64(1000); });
        world.SetDateTimeClock([] { return 45000.5; });
        world.Loaded();
        // The list's settings file may name another scene; the one shipped is wanted here.
        world.IniFilePath = scenes;
        world.IniFileName = NavWorldAssets::SceneName();
        world.Resize(400, 300);
        world.SetPixelsPerInch(96);
        world.Initialize();
        FUZZ_CHECK(world.Initialized() && world.Chart() && world.Mobiles.size() == 3);
        FUZZ_CHECK(rig.prompts.asked.isEmpty());
        FUZZ_CHECK(world.SnailMarks && world.SnailMarks->Count() == 2);

        // A list of thousands is the settings file's damage; the window shows one chart at a time.
        const size_t shown = std::min<size_t>(list.Charts.size(), 6);
        for (size_t c = 0; c < shown; ++c) {
            showChart(world, list.Charts[c], int(c * 3 % 18));
            for (int i = 1; i < 3; ++i) {
                world.Mobiles[size_t(i)]->SetPosition({float(40 * c), 0, float(25 * i)});
                world.UpdateMobileTrack(i, true, false, true, true);
            }
            for (const TSnailMarkRec& m : world.SnailMarks->Marks)
                if (m.Marker)
                    m.Marker->Tick(900);
        }
        // The same chart again, as the window's list does when it is chosen once more.
        if (shown > 0)
            showChart(world, list.Charts[0], 5);
        world.Finalize();
    }
    mediaFiles.Restore();
    return 0;
}
