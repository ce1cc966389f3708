// The simulator's default scene with a 200 x 200-cell seabed, drawn into a 1024 x 768 frame and
// read back, as the world's render loop does each frame. Needs an OpenGL context (run under
// xvfb-run where there is no display); prints the renderer it ran on.

#include "bench_app.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "scene/simulator/d3d_world_model.h"
#include "scene/simulator/default_scene.h"
#include "shell/scene_prompt_route.h"
#include "widgets/shell_prompts.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Notices are kept, questions declined: a benchmark has nobody to answer.
class TKeptPrompts : public TShellPrompts
{
public:
    bool Ask(QWidget*, const QString&, TKind) override { return false; }
    void Tell(QWidget*, const QString& Text, TKind) override { told << Text; }
    bool AskText(QWidget*, const QString&, const QString&, QString&) override { return false; }
    bool AskFolder(QWidget*, const QString&, QString&) override { return false; }
    bool AskFileName(QWidget*, TFileMode, const QString&, const QString&, const QString&, QString&) override
    {
        return false;
    }
    QStringList told;
};

bool writeGrid(const QString& File, int Cells)
{
    QByteArray text = "ENZGRID,1,1\n";
    for (int i = 0; i <= Cells; ++i)
        for (int j = 0; j <= Cells; ++j)
            text += QLocale::c().toString(i).toLatin1() + ',' + QLocale::c().toString(j).toLatin1() + ','
                    + QLocale::c().toString(DefaultScene::SeabedHeight(i, j), 'f', 2).toLatin1() + '\n';
    QSaveFile f(File);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}

void BM_WorldRender(benchmark::State& state)
{
    ensureBenchApp();
    QTemporaryDir dir;
    const QString scenes = dir.filePath(QStringLiteral("Scenes")) + u'/';
    if (!dir.isValid() || !DefaultScene::WriteIfMissing(scenes)
        || !writeGrid(scenes + QStringLiteral("Media/seabed.ENZ"), 200)) {
        state.SkipWithError("cannot write the scene");
        return;
    }
    QFile::remove(scenes + QStringLiteral("Media/seabed.x"));
    TKeptPrompts prompts;
    InstallPrompts(&prompts);
    InstallScenePromptRoute();
    Registry::RegHive hive;
    TRegistryCtrl settings(nullptr, &hive);
    settings.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    {
        TD3DWorldModel world;
        world.SetRegistry(&settings);
        world.Loaded();
        world.SetIniFile(scenes + DefaultScene::Name());
        world.SetSurfaceSize(QSize(1024, 768));
        world.Initialize();
        world.RenderFrame(16);
        if (!world.Initialized() || !prompts.told.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("scene not loaded: ") + prompts.told.join(u' ')));
        } else if (world.LastFrame().isNull()) {
            state.SkipWithError(qPrintable(world.Notice()));
        } else {
            std::printf("GL_RENDERER: %s\n", qPrintable(world.RendererName()));
            state.SetLabel(world.RendererName().toStdString());
            for (auto _ : state)
                world.RenderFrame(16);
            state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        }
        world.SetRegistry(nullptr);
    }
    InstallPrompts(nullptr);
}

} // namespace

BENCHMARK(BM_WorldRender)->Unit(benchmark::kMillisecond)->UseRealTime();
