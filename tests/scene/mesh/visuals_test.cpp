/*
 * Tests TVisual, which loads a model into a mesh on a scene frame and throws EReadModelError when
 * it cannot. The kind of file follows its extension: .x; .xmc, converted and cached as an .x
 * beside it, which is reused while it is not older than the source; and .ENZ or .SRF surfaces.
 * Further tests cover wireframe quality on every group, a sonar frame sharing the mesh, and the
 * pinging sprite's growth and timing. The visual takes its mesh out of the frames when it is
 * destroyed.
 */
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/model_errors.h"

#include "scene/world_fixture.h"
#include "support/hive_test_util.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using WorldTest::TSceneFolder;
using WorldTest::TTestScene;

namespace {

// Returns the load error's message, or "<loaded>" when the constructor did not throw; either way
// the visual is destroyed at the end of the try block, and other exceptions pass on.
QString loadError(TTestScene& Scene, const QString& File)
{
    try {
        TVisual v(Scene, File, Scene.scene);
    } catch (const EReadModelError& e) {
        return e.Message();
    }
    return QStringLiteral("<loaded>");
}

} // namespace

TEST(Visuals, ExtensionsCountOnlyAsSpelled)
{
    TSceneFolder folder;
    TTestScene scene;
    // Upper-case XMC is not taken as an .xmc: no conversion runs, so no hull.x cache appears, and
    // the visual holds an empty mesh with a warning instead of throwing.
    const QString upper = folder.box(QStringLiteral("hull.XMC"), {0, 0, 0}, {1, 1, 1});
    TestSupport::LogCapture log;
    TVisual v(scene, upper, scene.scene);
    ASSERT_TRUE(v.Mesh());
    EXPECT_EQ(v.Mesh()->GetGroupCount(), 0);   // an empty mesh
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("hull.x"))));
    EXPECT_TRUE(log.warnings().join(u'\n').contains(QLatin1String("hull.XMC")));
    // Named in another case than on disk, the file is still found.
    folder.box(QStringLiteral("Media/Rov.x"), {0, 0, 0}, {1, 2, 1});
    // The path differs in case from Media/Rov.x on disk; a box top of 2 shows that this file was
    // the one loaded.
    TVisual found(scene, folder.path(QStringLiteral("media/rov.x")), scene.scene);
    EXPECT_FLOAT_EQ(found.GetBox().Max.y, 2);
}

TEST(Visuals, LoadFailuresAreModelReadErrorsNamingTheFile)
{
    TSceneFolder folder;
    TTestScene scene;
    TestSupport::LogCapture log;
    const QString missing = folder.path(QStringLiteral("gone.x"));
    // Each message ends with a space after the quoted path, and its kind follows the extension: X,
    // XMC, or DTM for .ENZ and .SRF in upper case.
    EXPECT_EQ(loadError(scene, missing), QStringLiteral("Unable to load X file '%1' ").arg(missing));
    const QString corrupt = folder.write(QStringLiteral("bad.x"), "xof 0303txt 0032\nMesh { 3; 1;2");
    EXPECT_EQ(loadError(scene, corrupt), QStringLiteral("Unable to load X file '%1' ").arg(corrupt));
    // Not beside bad.x: that would be its cache, and count as fresh when written in the same tick.
    const QString xmc = folder.write(QStringLiteral("worse.xmc"), "not a mesh file at all, none at all");
    EXPECT_EQ(loadError(scene, xmc), QStringLiteral("Unable to load XMC file '%1' ").arg(xmc));
    const QString enz = folder.path(QStringLiteral("none.ENZ"));
    EXPECT_EQ(loadError(scene, enz), QStringLiteral("Unable to load DTM file '%1' ").arg(enz));
    const QString srf = folder.path(QStringLiteral("none.SRF"));
    EXPECT_EQ(loadError(scene, srf), QStringLiteral("Unable to load DTM file '%1' ").arg(srf));
    EXPECT_TRUE(scene.scene->Meshes().empty());
}

TEST(Visuals, ACacheThatCannotBeWrittenStillShowsTheMesh)
{
    TSceneFolder folder;
    TTestScene scene;
    // This one-line surface file is enough to give a mesh of one group.
    const QString srf = folder.writeText(QStringLiteral("sea.SRF"), QStringLiteral("SURFACE,0,10,0,10\n"));
    // Where the cache would go stands a folder: nothing can be written there.
    QDir().mkpath(folder.path(QStringLiteral("sea.x")));
    TestSupport::LogCapture log;
    TVisual v(scene, srf, scene.scene);
    ASSERT_TRUE(v.Mesh());
    EXPECT_EQ(v.Mesh()->GetGroupCount(), 1);
    EXPECT_EQ(scene.scene->Meshes().size(), 1u);
    // The failed write is only a warning; the mesh is still shown.
    EXPECT_TRUE(log.warnings().join(u'\n').contains(QLatin1String("not written")));
}

TEST(Visuals, AnXmcIsReadFromItsCacheUntilTheSourceIsNewer)
{
    const QDateTime source(QDate(2001, 1, 5), QTime(12, 0), Qt::UTC);
    const struct
    {
        const char* what;
        // Offset of the cache's modification time from the source's, in milliseconds; equal times
        // count as fresh.
        qint64 cacheAfterMs;
        bool used;
    } cases[] = {
        {"written together", 0, true},
        {"cache newer", 60000, true},
        {"source newer by a second", -1000, false},
        {"source edited a minute later", -60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSceneFolder folder;
        TTestScene scene;
        // The source box reaches 1 and the cache box 2, so the loaded box's top on x tells which
        // file was read.
        const QString xmc = folder.box(QStringLiteral("hull.xmc"), {0, 0, 0}, {1, 1, 1});
        const QString cache = folder.box(QStringLiteral("hull.x"), {0, 0, 0}, {2, 2, 2});
        // Times are set outright so the cases do not depend on when the files were written.
        ASSERT_TRUE(HiveTest::setModified(xmc, source));
        ASSERT_TRUE(HiveTest::setModified(cache, source.addMSecs(c.cacheAfterMs)));
        const QByteArray cached = HiveTest::readBytes(cache);
        {
            TVisual v(scene, xmc, scene.scene);
            EXPECT_EQ(v.FileName(), c.used ? cache : xmc);
            EXPECT_FLOAT_EQ(v.GetBox().Max.x, c.used ? 2 : 1);
        }
        if (c.used) {
            // A fresh cache is read as it is: its bytes and time stay unchanged, so nothing was
            // rewritten.
            EXPECT_EQ(HiveTest::readBytes(cache), cached);
            EXPECT_EQ(QFileInfo(cache).lastModified(), source.addMSecs(c.cacheAfterMs));
            continue;
        }
        // Converted again: the cache now holds the source's mesh, and the next load takes it.
        EXPECT_GT(QFileInfo(cache).lastModified(), source);
        TVisual again(scene, xmc, scene.scene);
        EXPECT_EQ(again.FileName(), cache);
        EXPECT_FLOAT_EQ(again.GetBox().Max.x, 1);
    }
}

TEST(Visuals, WireframeSetsEveryGroup)
{
    TSceneFolder folder;
    TTestScene scene;
    // Four colours: four groups.
    TRmMeshBuilder b;
    const std::vector<TD3DVector> v{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    const std::vector<TD3DVector> n{{0, 1, 0}};
    // Each face is its corner count followed by vertex and normal index pairs, and a 0 ends the
    // list: faces (0,1,2), (0,2,3), (1,2,3), (0,1,3), all with normal 0.
    const uint32_t words[] = {3, 0, 0, 1, 0, 2, 0, 3, 0, 0, 2, 0, 3, 0, 3, 1, 0, 2, 0, 3, 0,
                              3, 0, 0, 1, 0, 3, 0, 0};
    ASSERT_TRUE(b.AddFaces(v, n, words, std::size(words)));
    for (int f = 0; f < 4; ++f)
        b.SetFaceColor(f, 0xFF000000u | uint32_t(0x40 * (f + 1)));
    const QString file = folder.path(QStringLiteral("four.x"));
    // Saved, then loaded back through the visual, so the groups are the ones the reader builds
    // from the colours.
    ASSERT_TRUE(XMeshIO::Save(b, file));
    TVisual visual(scene, file, scene.scene);
    ASSERT_EQ(visual.Mesh()->GetGroupCount(), 4);
    // Switching wireframe on and off must set the quality on every group, not only the first; 64
    // and 137 are the values expected for the two states.
    visual.SetWireframe(true);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(visual.Mesh()->GetGroupQuality(g), 64) << g;
    visual.SetWireframe(false);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(visual.Mesh()->GetGroupQuality(g), 137) << g;
}

TEST(Visuals, SonarCopyShowsTheSameMeshAndGoesWithTheVisual)
{
    TSceneFolder folder;
    TTestScene scene;
    auto sonarScene = TRmFrame::Create();
    const QString file = folder.box(QStringLiteral("rock.x"), {0, 0, 0}, {1, 1, 1});
    {
        TVisual v(scene, file, scene.scene);
        // The sonar frame is a child of the sonar scene and holds the visual's own mesh object,
        // not a copy.
        v.AttachToSonarScene(sonarScene);
        ASSERT_TRUE(v.GetSonarFrame());
        EXPECT_EQ(v.GetSonarFrame()->Parent(), sonarScene.get());
        ASSERT_EQ(v.GetSonarFrame()->Meshes().size(), 1u);
        EXPECT_EQ(v.GetSonarFrame()->Meshes()[0], v.Mesh());
    }
    // After the visual is gone, the mesh has left both scenes, while the sonar child frame stays
    // behind, empty.
    EXPECT_TRUE(scene.scene->Meshes().empty());
    ASSERT_EQ(sonarScene->Children().size(), 1u);
    EXPECT_TRUE(sonarScene->Children()[0]->Meshes().empty());
}

TEST(Visuals, PingsGrowForNineFramesAtTheirInterval)
{
    TSceneFolder folder;
    TTestScene scene;
    const QString sprite = folder.picture(QStringLiteral("ping.bmp"), 16, qRgb(0, 255, 255), 2);
    auto frame = TRmFrame::Create(scene.scene);
    TPingingVisual v(scene, sprite, QString(), frame);
    ASSERT_TRUE(v.HasSprite());
    EXPECT_EQ(v.Sprite()->DecalOriginX(), 8);
    EXPECT_TRUE(v.Sprite()->DecalTransparency());
    v.SetPingInterval(1000);
    // Frames every 100 ms: at 1100 ms the interval has passed and the sprite shows.
    std::vector<float> sizes;   // after each frame: the sprite's size, 0 when not shown
    // After tick k the clock stands at 100k ms, so sizes[i] is the state at 100(i+1) ms.
    for (int k = 1; k <= 32; ++k) {
        v.PingTick(100);
        sizes.push_back(frame->Decals().empty() ? 0.f : v.Sprite()->DecalWidth());
    }
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(sizes[size_t(k)], 0) << k;
    // The first ping starts at 1100 ms, sizes[10], and grows by 0.6 a frame to 6.0 at sizes[19].
    for (int step = 1; step <= 10; ++step)
        EXPECT_NEAR(sizes[size_t(9 + step)], 0.6 * step, 1e-5) << step;
    EXPECT_EQ(sizes[20], 0);   // gone on the tenth frame after it started
    // The next ping once the interval has passed again since the last one started.
    EXPECT_NEAR(sizes[21], 0.6, 1e-5);
    // The second ping starts at 2200 ms, sizes[21], 1100 ms after the first; it reaches 6.0 at
    // sizes[30] and is gone at sizes[31], the last frame.
    EXPECT_NEAR(sizes[30], 6.0, 1e-5);
    EXPECT_EQ(sizes[31], 0);
    EXPECT_FALSE(v.PingStep());   // none runs

    // Interval 0 never pings; a missing picture neither (and says nothing).
    TPingingVisual never(scene, sprite, QString(), frame);
    never.SetPingInterval(0);
    for (int k = 0; k < 30; ++k)
        never.PingTick(100);
    EXPECT_EQ(never.PingStepNo(), 0);
    TPingingVisual blind(scene, folder.path(QStringLiteral("nothing.bmp")), QString(), frame);
    blind.SetPingInterval(100);
    for (int k = 0; k < 30; ++k)
        blind.PingTick(100);
    EXPECT_FALSE(blind.HasSprite());
    EXPECT_EQ(blind.PingStepNo(), 0);
    // Neither the zero interval nor the missing picture puts a message on the scene.
    EXPECT_TRUE(scene.messages.isEmpty());
}
