// Seabed text files as survey tools and editors leave them: the input is read both as an
// ENZGRID height grid (".ENZ") and as SURFACE rectangles (".SRF"). A grid that loads has the
// rows and columns its counts say, within the point limit and not far beyond the points the file
// gives; its mesh indexes only its own vertices; the seabed height anywhere on, off or beside it
// (and at places that are no numbers) is a finite height or "no seabed".

#include "fuzz_support.h"
#include "scene/rm/rm_mesh.h"
#include "scene/terrain/d3d_dtm_input.h"

#include <cmath>
#include <limits>

namespace {

void checkMesh(const TRmMeshBuilder& B)
{
    const size_t vertices = B.Vertices().size();
    for (int f = 0; f < B.GetFaceCount(); ++f)
        for (const TD3DVector& v : B.GetFaceVertices(f))
            FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    FUZZ_CHECK(size_t(B.GetVertexCount()) == vertices);
}

void checkHeight(const TD3DENZRec& Grid, double X, double Z)
{
    const std::optional<double> h = GridHeight(Grid, X, Z);
    FUZZ_CHECK(!h || std::isfinite(*h));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    const QString file = Fuzz::MemoryFile(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));

    TD3DDTMInput input;
    TD3DENZRec grid;
    if (input.LoadGridOnly(file, grid)) {
        FUZZ_CHECK(input.Error().isEmpty());
        FUZZ_CHECK(grid.CountE >= 0 && grid.CountN >= 0);
        const int64_t points = int64_t(grid.CountE + 1) * (grid.CountN + 1);
        FUZZ_CHECK(points <= TD3DDTMInput::MaxPoints);
        // Each point line takes at least six bytes ("0,0,0\n"): a grid far larger than the file
        // could fill is refused before it is made.
        FUZZ_CHECK(points <= TD3DDTMInput::SparsePoints || points <= TD3DDTMInput::SparseRatio * int64_t(size / 6 + 1));
        FUZZ_CHECK(grid.Cells.size() == size_t(grid.CountE) + 1);
        for (const auto& row : grid.Cells)
            FUZZ_CHECK(row.size() == size_t(grid.CountN) + 1);
        FUZZ_CHECK(grid.CellE > 0 && grid.CellN > 0 && std::isfinite(grid.CellE) && std::isfinite(grid.CellN));

        TRmMeshBuilder mesh;
        if (input.BuildGridMesh(grid, mesh)) {
            FUZZ_CHECK(int64_t(mesh.GetVertexCount()) == points);
            checkMesh(mesh);
            for (const int shade : {-1, 0, 128})
                TD3DDTMInput::ShadeFaces(mesh, grid, shade);
        }

        const double w = grid.CountE * grid.CellE, h = grid.CountN * grid.CellN;
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        const double xs[] = {0, w / 2, w, w - grid.CellE / 2, -grid.CellE / 2, w + grid.CellE, 1e300, -1e300, nan, inf};
        const double zs[] = {0, h / 2, h, h - grid.CellN / 2, -grid.CellN / 2, h + grid.CellN, 1e300, -1e300, nan, -inf};
        for (const double x : xs)
            for (const double z : zs)
                checkHeight(grid, x, z);
    } else {
        FUZZ_CHECK(!input.Error().isEmpty());
    }

    TRmMeshBuilder surface;
    if (input.LoadSurface(file, surface)) {
        FUZZ_CHECK(!input.UsedCache());
        checkMesh(surface);
    } else {
        FUZZ_CHECK(!input.Error().isEmpty());
    }
    return 0;
}
