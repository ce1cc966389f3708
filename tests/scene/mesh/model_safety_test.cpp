/*
 * Runs hostile model files through three layers, each of which must refuse them without harm. The
 * reader alone, from a file and from memory, must reject every case from HostileModels with its
 * reason and keep no faces or objects. A TVisual must throw EReadModelError naming the file while
 * the reason goes to the log. The chart world must still initialise with a damaged ship model,
 * report it once on the status line and later through the rig's prompts, and draw the other
 * vehicle.
 */
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/mesh/model_visual.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_draw_list.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"
#include "scene/simulator/default_scene.h"

#include "scene/mesh/hostile_models.h"
#include "scene/world_fixture.h"
#include "support/log_capture.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

// Each case on a data folder of its own.
class ModelSafety : public ::testing::Test, protected WorldTest::TWorldRig
{
};

} // namespace

TEST_F(ModelSafety, HostileFilesAreRefusedWithTheReasonAndAddNothing)
{
    const auto cases = XFileTest::HostileModels(QStringLiteral(TEST_DATA_DIR "/models"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // sample() returns empty bytes when a sample is missing from the folder; without this
        // check an empty file would pass as refused.
        ASSERT_FALSE(c.Bytes.isEmpty());
        TRmMeshBuilder b;
        QString why;
        EXPECT_FALSE(XMeshIO::Load(folder.write(QStringLiteral("hostile.x"), c.Bytes), b, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.Reason))) << qPrintable(why);
        // A refusal must leave the builder as it was, with no faces or vertices read before the
        // fault.
        EXPECT_EQ(b.GetFaceCount(), 0);
        EXPECT_EQ(b.GetVertexCount(), 0);
        XMeshIO::TXFile x;
        // The in-memory reader must refuse the same bytes without a file and hold no objects
        // afterwards.
        EXPECT_FALSE(x.Read(c.Bytes));
        EXPECT_EQ(x.ObjectCount(), 0);
    }
    // Within their bounds the same kinds load.
    using namespace XFileTest;
    // Sixty-four empty nested frames, the depth the refusal names, then the triangle's body
    // without its second header; and the compressed triangle with honest sizes.
    for (const QByteArray& bytes : {nestedFrames(64) + triangle("0,1,2").mid(Head.size()), Compressed(triangle("0,1,2"))}) {
        TRmMeshBuilder b;
        QString why;
        EXPECT_TRUE(XMeshIO::Load(folder.write(QStringLiteral("fine.x"), bytes), b, &why)) << qPrintable(why);
        EXPECT_EQ(b.GetFaceCount(), 1);
    }
}

TEST_F(ModelSafety, ARefusedModelIsNamedAndItsReasonLogged)
{
    WorldTest::TTestScene scene;
    // Both extensions go through the visual, which reports .x and .xmc failures as different kinds
    // of file.
    for (const char* name : {"hull.x", "hull.xmc"}) {
        SCOPED_TRACE(name);
        // A folder each: a hull.x beside hull.xmc is its cache, taken when not older.
        const WorldTest::TSceneFolder own;
        const QString file = own.write(QLatin1String(name), XFileTest::triangle("0,1,99999999"));
        TestSupport::LogCapture log;
        try {
            TVisual v(scene, file, scene.scene);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const EReadModelError& e) {
            EXPECT_TRUE(e.Message().contains(file)) << qPrintable(e.Message());
        }
        EXPECT_TRUE(log.warnings().join(u'\n').contains(QLatin1String("face 0 names vertex 99999999 of 3")))
            << qPrintable(log.warnings().join(u'\n'));
    }
    EXPECT_TRUE(scene.scene->Meshes().empty());
}

TEST_F(ModelSafety, TheChartWorldLoadsAndDrawsWithoutARefusedShipModel)
{
    // The operator's ship model is damaged; the chart world writes what else is missing.
    const QString media = DefaultScene::Folder() + QStringLiteral("Media/");
    QDir().mkpath(media);
    {
        QFile f(media + QStringLiteral("navship.x"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(XFileTest::triangle("0,1,99999999"));
    }
    TestSupport::LogCapture log;
    TCN_D3DWorldModel world;
    world.SetRegistry(&settings);
    world.Loaded();
    QStringList status;
    world.OnStatus = [&](const QString& Text) { status << Text; };
    world.Initialize();
    ASSERT_TRUE(world.Initialized());
    // On the status line naming the file, the reason in the log; told once after the load.
    ASSERT_EQ(status.size(), 1) << qPrintable(status.join(u'\n'));
    EXPECT_TRUE(status[0].contains(QLatin1String("navship.x"))) << qPrintable(status[0]);
    EXPECT_TRUE(log.warnings().join(u'\n').contains(QLatin1String("face 0 names vertex 99999999 of 3")));
    EXPECT_TRUE(prompts.told.isEmpty());
    // Telling waits for the event loop: nothing is told during Initialize, and pumping until
    // something is told must succeed with the same lines.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.told, status);

    // Observer, ship without its mesh, vehicle with its own.
    ASSERT_EQ(world.Mobiles.size(), 3u);
    ASSERT_TRUE(world.Mobiles[1] && world.Mobiles[1]->Body);
    EXPECT_FALSE(world.Mobiles[1]->Body->Visual);
    ASSERT_TRUE(world.Mobiles[2] && world.Mobiles[2]->Body && world.Mobiles[2]->Body->Visual);
    const std::shared_ptr<TRmMesh> rov = world.Mobiles[2]->Body->Visual->Mesh();
    ASSERT_TRUE(rov);
    // The vehicle's mesh is among the opaque items drawn in a 640 by 480 view, so the scene still
    // draws without the ship.
    const TRmDrawList list = RmDrawList(*world.SceneFrame(), world.Viewport(), 640, 480);
    EXPECT_TRUE(std::any_of(list.Opaque.begin(), list.Opaque.end(), [&](const TRmDrawItem& i) { return i.Mesh == rov; }));
    // Two frames and the shutdown must run while the ship's body holds no visual.
    world.RenderFrame(16);
    world.RenderFrame(16);
    world.Finalize();
}
