// Scene files of the simulator world as operators edit them, with the world's settings as the
// settings file holds them. Input: a 16-bit length, that many bytes of REGEDIT4 text (the
// "Simulator" key), then the scene file. The scene goes into the scenes folder beside the shipped
// one, whose meshes, seabed grid and pictures it may name, and loads through the entry scene
// names from node messages take (the media folder also holds "surface.SRF", two rectangles).
//
// Whatever the files hold, the load says what happened; a scene that loads has a place for every
// vehicle it lists, each vehicle there a body and a camera, and the seabed grid is the seabed's;
// what it could not take is told in one notice after the load, never during it;
// every vehicle and camera can be chosen, stepped, moved over the seabed and laid out for
// drawing; and the world finalises to nothing.

#include "core/ini_file.h"
#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "platform/reg_tree.h"
#include "scene/rm/rm_draw_list.h"
#include "scene/rm/rm_frame.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/particles.h"
#include "scene/scene/seabed.h"
#include "scene/simulator/d3d_world_model.h"
#include "scene/simulator/default_scene.h"
#include "scene/terrain/d3d_dtm_input.h"
#include "world_fuzz.h"

#include <QCoreApplication>

#include <cmath>

namespace {

void exercise(TD3DWorldModel& World)
{
    if (World.Seabed)
        FUZZ_CHECK(World.SeabedGrid == &World.Seabed->Grid);
    else
        FUZZ_CHECK(World.SeabedGrid == nullptr);
    const TD3DENZRec* grid = World.SeabedGrid;
    for (int i = 0; i < int(World.Mobiles.size()); ++i) {
        World.SetVehicle(i);
        TMobile* m = World.Mobiles[size_t(i)].get();
        FUZZ_CHECK(World.GetCurrentMobile() == m);
        if (!m)
            continue;
        FUZZ_CHECK(m->Body && m->GetCameraCount() >= 1);
        for (int c = 0; c < m->GetCameraCount(); ++c) {
            World.SetCamera(c);
            FUZZ_CHECK(m->CameraIndex == c);
            m->GetCamera(c)->Steer({1, -1, 1}, 40);
        }
        m->Move({1, 1, 1, 1, 1}, 40, grid);
        if (auto* active = dynamic_cast<TActive*>(m)) {
            active->SetDemand({10, 20, -5, 0.1, 0.2, 0.3});
            active->FollowPose(grid);
            active->Tick(40);
            active->StepPings();
        }
        if (grid) {
            const std::optional<double> h = GridHeight(*grid, m->GetPosition().x, m->GetPosition().z);
            FUZZ_CHECK(!h || std::isfinite(*h));
        }
    }
    if (TMobile* m = World.GetCurrentMobile(); m && World.Particles)
        World.Particles->Animate(*m->GetCamera(m->CameraIndex)->Frame);
    for (const auto& t : World.Tethered)
        t->Tick(1200);
    RmDrawList(*World.SceneFrame(), World.Viewport(), 64, 48);
    if (World.SonarScene)
        RmDrawList(*World.SonarScene, World.Viewport(), 32, 32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorldFuzz::TRig& rig = WorldFuzz::Rig();
    static const QString scenes = [] {
        FUZZ_CHECK(DefaultScene::WriteIfMissing(DefaultScene::Folder()));
        // Beside the shipped media, a surface file a scene may name as an item's mesh.
        WorldFuzz::Put(DefaultScene::Folder() + QStringLiteral("Media/surface.SRF"),
                       "SURFACE,0,100,0,50\r\nSURFACE,-10,10,-10,10\r\n");
        return DefaultScene::Folder();
    }();
    static const WorldFuzz::TFolderState sceneFiles(scenes), mediaFiles(scenes + QStringLiteral("Media"));

    Fuzz::Input in(data, size);
    const QByteArrayView settingsText = in.chunk();
    const QString sceneFile = scenes + QStringLiteral("fuzz.ini");
    WorldFuzz::Put(sceneFile, in.rest());

    Registry::RegHive hive;
    TRegistryCtrl settings(nullptr, &hive);
    settings.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    ImportRegEdit4(QString(), Fuzz::MemoryFile(settingsText), settings.RootKey(), false, &hive);
    {
        TD3DWorldModel world;
        world.SetRegistry(&settings);
        world.SetClock([] { return qint64(1000); });
        world.SetRandom([] { return 0.25; });
        world.Loaded();
        // The settings may name any folder; the scene is looked for where the input put it.
        world.IniFilePath = scenes;

        QString status;
        const bool loaded = world.LoadNamedScene(QStringLiteral("fuzz.ini"), status);
        FUZZ_CHECK(!status.isEmpty());
        FUZZ_CHECK(loaded == world.Initialized() && loaded == world.HasScene());
        FUZZ_CHECK(rig.prompts.asked.isEmpty());
        // What the scene could not take reaches the operator once, after the load.
        FUZZ_CHECK(rig.prompts.told.isEmpty());
        QCoreApplication::sendPostedEvents(&world);
        FUZZ_CHECK(rig.prompts.told.size() <= 1 && world.PendingMessages().isEmpty());
        if (loaded) {
            const TIniFile ini(sceneFile);
            const QStringList vehicles = SplitCommaText(ini.ReadString(QStringLiteral("MODEL"), QStringLiteral("VEHICLES"), QString()));
            FUZZ_CHECK(world.Mobiles.size() == size_t(vehicles.size()));
            exercise(world);
        } else {
            FUZZ_CHECK(world.Mobiles.empty() && world.ModelItems.empty() && !world.Seabed);
        }
        world.Finalize();
        FUZZ_CHECK(!world.Initialized() && !world.HasScene() && world.Mobiles.empty() && world.ModelItems.empty()
                   && world.Tethered.empty() && !world.Seabed && !world.SeabedGrid && !world.Particles);
        FUZZ_CHECK(TD3DWorldModel::RenderingWorld() == nullptr);
    }
    sceneFiles.Restore();
    mediaFiles.Restore();
    return 0;
}
