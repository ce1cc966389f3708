// The mesh reader on each hostile file of the ModelSafety tests, from memory: every one is
// refused in time linear in its size, far inside the 2 s a refused model may take. And the
// meshes the console loads on a fresh data folder: the simulator scene's five models, the chart
// world's ship and vehicle, and the seabed's terrain cache.

#include "bench_app.h"

#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/mesh/hostile_models.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_mesh.h"
#include "scene/simulator/default_scene.h"
#include "scene/terrain/d3d_dtm_input.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

const std::vector<XFileTest::THostileModel>& hostile()
{
    static const auto cases = XFileTest::HostileModels(QStringLiteral(VELKOR_MODEL_SAMPLES));
    return cases;
}

void BM_ModelSafety(benchmark::State& state)
{
    const XFileTest::THostileModel& c = hostile()[size_t(state.range(0))];
    state.SetLabel(c.Name);
    for (auto _ : state) {
        XMeshIO::TXFile x;
        QString why;
        if (x.Read(c.Bytes, &why) || why.isEmpty()) {
            state.SkipWithError("not refused");
            break;
        }
        benchmark::DoNotOptimize(why);
    }
    state.SetBytesProcessed(state.iterations() * c.Bytes.size());
}
BENCHMARK(BM_ModelSafety)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (size_t i = 0; i < hostile().size(); ++i)
            b->Arg(int64_t(i));
    })
    ->Unit(benchmark::kMicrosecond);

void BM_ShippedMeshes(benchmark::State& state)
{
    ensureBenchApp();
    QTemporaryDir dir;
    const QString sim = dir.filePath(QStringLiteral("sim")), nav = dir.filePath(QStringLiteral("nav"));
    TD3DDTMInput terrain;
    TRmMeshBuilder seabed;
    if (!DefaultScene::WriteIfMissing(sim) || !NavWorldAssets::WriteSceneIfMissing(nav)
        || !terrain.LoadDtm(sim + QStringLiteral("/Media/seabed.ENZ"), seabed, -1)) {
        state.SkipWithError("cannot write the meshes");
        return;
    }
    QStringList files;
    for (const QString& folder : {sim, nav})
        for (const QString& name : QDir(folder + QStringLiteral("/Media")).entryList({QStringLiteral("*.x")}, QDir::Files))
            files << folder + QStringLiteral("/Media/") + name;
    qint64 faces = 0;
    for (auto _ : state) {
        faces = 0;
        for (const QString& file : files) {
            TRmMeshBuilder b;
            if (!XMeshIO::Load(file, b)) {
                state.SkipWithError(qPrintable(file));
                return;
            }
            faces += b.GetFaceCount();
        }
    }
    state.counters["files"] = double(files.size());
    state.counters["faces"] = double(faces);
}
BENCHMARK(BM_ShippedMeshes)->Unit(benchmark::kMillisecond);

} // namespace
