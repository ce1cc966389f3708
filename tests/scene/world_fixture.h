#pragma once

// Small worlds for the scene tests: a scene object host with a frame tree, a viewport and a
// search path that records the operator's messages, and a temporary folder the tests write
// scene files, grids, meshes and pictures into.

#include "core/ini_file.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/rm/rm_viewport.h"
#include "scene/scene/d3d_scene.h"
#include "scene/simulator/d3d_world_model.h"

#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace WorldTest {

// A scene host: a root scene frame with the surface's camera frame under it.
class TTestScene : public TD3DScene
{
public:
    TTestScene() : scene(TRmFrame::Create()), camera(TRmFrame::Create(scene)) { viewport.SetCamera(camera); }

    const std::shared_ptr<TRmFrame>& SceneFrame() const override { return scene; }
    const std::shared_ptr<TRmFrame>& CameraFrame() const override { return camera; }
    TRmViewport& Viewport() override { return viewport; }
    const TRmSearchPath& SearchPath() const override { return search; }
    bool HasScene() const override { return true; }
    void ShowMessage(const QString& Text) override { messages << Text; }

    std::shared_ptr<TRmFrame> scene, camera;
    TRmViewport viewport;
    TRmSearchPath search;
    QStringList messages;
};

// A temporary folder with writers for the files scenes name.
class TSceneFolder
{
public:
    TSceneFolder() { EXPECT_TRUE(dir.isValid()); }

    QString path(const QString& Name) const { return dir.filePath(Name); }
    QString folder() const { return dir.path() + u'/'; }

    QString write(const QString& Name, const QByteArray& Bytes) const
    {
        const QString p = path(Name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(p);
        f.write(Bytes);
        return p;
    }
    QString writeText(const QString& Name, const QString& Text) const { return write(Name, Text.toLatin1()); }

    // A scene file; lines joined with CR LF.
    QString scene(const QString& Name, const QStringList& Lines) const
    {
        return writeText(Name, Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    TIniFile ini(const QString& Name, const QStringList& Lines) const { return TIniFile(scene(Name, Lines)); }

    // A flat ENZ grid: (CountE + 1) x (CountN + 1) points of cell Size at height Z.
    QString flatGrid(const QString& Name, int CountE, int CountN, double Size, double Z) const
    {
        QString text = QStringLiteral("ENZGRID,%1,%1\n").arg(Size);
        for (int i = 0; i <= CountE; ++i)
            for (int j = 0; j <= CountN; ++j)
                text += QStringLiteral("%1,%2,%3\n").arg(i * Size).arg(j * Size).arg(Z);
        return writeText(Name, text);
    }

    // A box mesh as a ".x" file.
    QString box(const QString& Name, const TD3DVector& Min, const TD3DVector& Max, TRmColour Colour = 0xFFFFFFFF) const
    {
        TRmMeshBuilder b;
        const std::vector<TD3DVector> v{{Min.x, Min.y, Min.z}, {Max.x, Min.y, Min.z}, {Max.x, Max.y, Min.z},
                                        {Min.x, Max.y, Min.z}, {Min.x, Min.y, Max.z}, {Max.x, Min.y, Max.z},
                                        {Max.x, Max.y, Max.z}, {Min.x, Max.y, Max.z}};
        const std::vector<TD3DVector> n{{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        const uint32_t words[] = {4, 3, 0, 7, 0, 6, 0, 2, 0,   4, 0, 1, 1, 1, 5, 1, 4, 1,   4, 1, 2, 2, 2, 6, 2, 5, 2,
                                  4, 0, 3, 4, 3, 7, 3, 3, 3,   4, 4, 4, 5, 4, 6, 4, 7, 4,   4, 0, 5, 3, 5, 2, 5, 1, 5, 0};
        b.AddFaces(v, n, words, std::size(words));
        b.SetColor(Colour);
        const QString p = path(Name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(XMeshIO::Save(b, p));
        return p;
    }

    // A picture: a Colour square with a black border of Border pixels.
    QString picture(const QString& Name, int Size, QRgb Colour, int Border = 0) const
    {
        QImage image(Size, Size, QImage::Format_RGB32);
        image.fill(Qt::black);
        for (int y = Border; y < Size - Border; ++y)
            for (int x = Border; x < Size - Border; ++x)
                image.setPixel(x, y, Colour);
        const QString p = path(Name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(image.save(p, "BMP"));
        return p;
    }

    QTemporaryDir dir;
};

// What a whole world stands on: a data folder of its own (the default scene and pictures go
// there), a scene folder, the settings store and the operator's prompts. A world made on it is
// declared after it, so it goes first.
struct TWorldRig
{
    TWorldRig()
    {
        EXPECT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        settings.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    }

    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    TSceneFolder folder;
    Registry::RegHive hive;
    TRegistryCtrl settings{nullptr, &hive};
    TestSupport::TScriptedShellPrompts prompts;
};

// A view that is shown and takes whatever frames and notices it is given.
struct TShownWorldView : TD3DWorldView
{
    bool Shown() const override { return true; }
    QSize SurfaceSize() const override { return {64, 48}; }
    void ShowFrame(const QImage&) override {}
    void ShowNotice(const QString&) override {}
};

inline void ExpectNear(const TD3DVector& a, const TD3DVector& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace WorldTest
