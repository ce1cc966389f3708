/*
 * Turns terrain text files into meshes. ParseEnzGrid reads an ENZGRID file of east, north, height
 * points in two passes: one for cell sizes and bounds, one snapping each point to its nearest
 * node. BuildGridMesh and ShadeFaces then make a coloured triangle mesh. LoadDtm saves the result
 * as a .x cache beside the source, and LoadDtm and LoadSurface reuse a cache not older than its
 * source. Failures go through fail, which keeps the reason in error and logs it.
 */
#include "scene/terrain/d3d_dtm_input.h"

#include "core/sys_utils.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_files.h"
#include "scene/rm/rm_mesh.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <functional>

Q_LOGGING_CATEGORY(lcTerrain, "velkor.world.terrain", QtWarningMsg)

namespace {

// Minima start at +Unset and maxima at -Unset, so the first point replaces both.
constexpr double Unset = 10000000.0;

bool toNumber(const QString& s, double& v)
{
    bool ok = false;
    v = QLocale::c().toDouble(s, &ok);
    // Infinities, NaN and values larger than MaxValue are refused, keeping later sums and int
    // casts in range.
    return ok && std::isfinite(v) && std::fabs(v) <= TD3DDTMInput::MaxValue;
}

// Reads FileName line by line, skipping blank lines; Line gets the fields and the line number.
// False, with Why, when the file cannot be opened, a line is too long, or Line says stop.
bool forEachLine(const QString& FileName, QString& Why,
                 const std::function<bool(const QStringList&, int, QString&)>& Line)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Why = QStringLiteral("cannot open %1: %2").arg(FileName, f.errorString());
        return false;
    }
    int number = 0;
    // One buffer for every line: a line is read into it, not into a fresh allocation each time.
    QByteArray buffer(int(TD3DDTMInput::MaxLine), Qt::Uninitialized);
    while (!f.atEnd()) {
        // readLine stores at most size - 1 bytes, so reaching MaxLine - 1 without a newline,
        // before the end of the file, means the line was cut off.
        const qint64 got = f.readLine(buffer.data(), buffer.size());
        ++number;
        if (got < 0) {
            Why = QStringLiteral("%1 line %2: %3").arg(FileName).arg(number).arg(f.errorString());
            return false;
        }
        if (got >= TD3DDTMInput::MaxLine - 1 && buffer[got - 1] != '\n' && !f.atEnd()) {
            Why = QStringLiteral("%1 line %2: longer than %3 characters").arg(FileName).arg(number).arg(TD3DDTMInput::MaxLine);
            return false;
        }
        const QString text = QString::fromLatin1(buffer.constData(), got).trimmed();
        if (text.isEmpty())
            continue;
        if (!Line(SplitCommaText(text), number, Why)) {
            Why = QStringLiteral("%1 line %2: %3").arg(FileName).arg(number).arg(Why);
            return false;
        }
    }
    return true;
}

int roundEven(double v)
{
    // In the default rounding mode halves go to even: 2.5 gives 2, 3.5 gives 4.
    return int(std::nearbyint(v));
}

} // namespace

// X and Z are measured from the grid's first node. Inside a cell the height is blended from its
// corners; on the far edge rows it is node (i, j). It is 0 outside the grid or for an unusable
// grid, and nullopt only when a needed node holds NoData.
std::optional<double> GridHeight(const TD3DENZRec& Grid, double X, double Z)
{
    if (Grid.CellE == 0 || Grid.CellN == 0 || Grid.Cells.empty() || !std::isfinite(X) || !std::isfinite(Z))
        return 0.0;
    const double u = X / Grid.CellE, v = Z / Grid.CellN;
    if (std::fabs(u) > 1e9 || std::fabs(v) > 1e9)
        return 0.0;
    const int i = int(std::trunc(u)), j = int(std::trunc(v));
    if (i >= 0 && i < Grid.CountE && j >= 0 && j < Grid.CountN) {
        const double fu = u - i, fv = v - j;
        // For u = 2.25, v = 3.5 the cell is (2, 3), with weights 0.375, 0.125, 0.375, 0.125.
        const double w[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
        const int di[4] = {0, 1, 0, 1}, dj[4] = {0, 0, 1, 1};
        double h = 0;
        for (int k = 0; k < 4; ++k) {
            // A corner with no weight is skipped, so a point on a cell edge needs no data at a
            // node it never reaches.
            if (w[k] == 0)
                continue;
            if (!Grid.HasData(i + di[k], j + dj[k]))
                return std::nullopt;
            h += w[k] * Grid.Cells[size_t(i + di[k])][size_t(j + dj[k])];
        }
        return h;
    }
    if (i >= 0 && i <= Grid.CountE && j >= 0 && j <= Grid.CountN) {
        if (!Grid.HasData(i, j))
            return std::nullopt;
        return Grid.Cells[size_t(i)][size_t(j)];
    }
    return 0.0;
}

// Returning false lets each failing path end with return fail(...).
bool TD3DDTMInput::fail(const QString& Why)
{
    error = Why;
    qCWarning(lcTerrain).noquote() << Why;
    return false;
}

bool TD3DDTMInput::cacheFresh(const QString& Source) const
{
    // With the source gone, any cache file counts as fresh; equal times count as fresh too.
    const QFileInfo cache(cacheName), source(Source);
    if (!cache.isFile())
        return false;
    // A source edited after its cache was written wins.
    return !source.exists() || cache.lastModified() >= source.lastModified();
}

bool TD3DDTMInput::ParseEnzGrid(const QString& FileName, TD3DENZRec& Grid)
{
    Grid = TD3DENZRec();
    Grid.MinE = Grid.MinN = Grid.MinZ = Unset;
    Grid.MaxE = Grid.MaxN = Grid.MaxZ = -Unset;
    bool header = false, points = false;
    int64_t pointLines = 0;
    QString why;
    const auto isHeader = [](const QStringList& f) { return !f.isEmpty() && f[0] == QLatin1String("ENZGRID"); };
    const auto read = [](const QStringList& f, int count, double* out, QString& why) {
        if (f.size() < count) {
            why = QStringLiteral("%1 fields, %2 needed").arg(f.size()).arg(count);
            return false;
        }
        for (int k = 0; k < count; ++k)
            if (!toNumber(f[k], out[k])) {
                why = QStringLiteral("\"%1\" is not a number").arg(f[k]);
                return false;
            }
        return true;
    };
    // The ENZGRID line sets CellE and CellN, and a later one overrides it. Every other line needs
    // three leading numbers, and all count in pointLines, but only lines of exactly three fields
    // widen the bounds.
    const bool pass1 = forEachLine(FileName, why, [&](const QStringList& f, int, QString& why) {
        double v[3];
        if (isHeader(f)) {
            QStringList sizes = f.mid(1);
            if (!read(sizes, 2, v, why))
                return false;
            Grid.CellE = v[0];
            Grid.CellN = v[1];
            header = true;
            return true;
        }
        if (!read(f, 3, v, why))
            return false;
        ++pointLines;
        if (f.size() == 3) {
            points = true;
            Grid.MinE = std::min(Grid.MinE, v[0]);
            Grid.MaxE = std::max(Grid.MaxE, v[0]);
            Grid.MinN = std::min(Grid.MinN, v[1]);
            Grid.MaxN = std::max(Grid.MaxN, v[1]);
            Grid.MinZ = std::min(Grid.MinZ, v[2]);
            Grid.MaxZ = std::max(Grid.MaxZ, v[2]);
        }
        return true;
    });
    if (!pass1)
        return fail(why);
    if (!header || !(Grid.CellE > 0) || !(Grid.CellN > 0))
        return fail(QStringLiteral("%1: no ENZGRID line with cell sizes above 0").arg(FileName));
    if (!points)
        return fail(QStringLiteral("%1: no point of three fields").arg(FileName));
    if (Grid.MaxE - Grid.MinE > MaxValue || Grid.MaxN - Grid.MinN > MaxValue)
        return fail(QStringLiteral("%1: a grid wider than %2").arg(FileName).arg(MaxValue));
    // The default scene's grid, 0 to 200 at 5, gives 40 each and 41 * 41 = 1681 nodes. This is
    // done in double so a huge grid cannot overflow before the check.
    const double countE = std::nearbyint((Grid.MaxE - Grid.MinE) / Grid.CellE);
    const double countN = std::nearbyint((Grid.MaxN - Grid.MinN) / Grid.CellN);
    const double gridPoints = (countE + 1) * (countN + 1);
    if (!std::isfinite(countE) || !std::isfinite(countN) || gridPoints > double(MaxPoints))
        return fail(QStringLiteral("%1: a grid of more than %2 points").arg(FileName).arg(MaxPoints));
    // Fails only when the node count is above both SparsePoints and SparseRatio times pointLines.
    if (gridPoints > double(SparsePoints) && gridPoints > double(SparseRatio * pointLines))
        return fail(QStringLiteral("%1: a grid of %2 points from only %3 point lines")
                        .arg(FileName).arg(int64_t(gridPoints)).arg(pointLines));
    Grid.CountE = int(countE);
    Grid.CountN = int(countN);
    Grid.Cells.assign(size_t(Grid.CountE) + 1, std::vector<double>(size_t(Grid.CountN) + 1, TD3DENZRec::NoData));

    const bool pass2 = forEachLine(FileName, why, [&](const QStringList& f, int, QString& why) {
        if (isHeader(f))
            return true;
        double v[3];
        if (!read(f, 3, v, why))
            return false;
        // Points more than half a cell outside the grid are skipped; the tolerance keeps one at
        // exactly -0.5.
        const double u = (v[0] - Grid.MinE) / Grid.CellE, w = (v[1] - Grid.MinN) / Grid.CellN;
        if (!(u > -0.5 - 1e-9 && u < Grid.CountE + 0.5 && w > -0.5 - 1e-9 && w < Grid.CountN + 0.5))
            return true;
        // A later point at the same node replaces an earlier one.
        const int i = roundEven(u), j = roundEven(w);
        if (i >= 0 && i <= Grid.CountE && j >= 0 && j <= Grid.CountN)
            Grid.Cells[size_t(i)][size_t(j)] = v[2];
        return true;
    });
    if (!pass2)
        return fail(why);

    // Within each row of fixed east index, nodes before the first height take that height, and
    // each later gap takes the last height before it. A row with no height stays NoData.
    for (auto& row : Grid.Cells) {
        double last = TD3DENZRec::NoData;
        for (double h : row)
            if (h != TD3DENZRec::NoData) {
                last = h;
                break;
            }
        for (double& h : row) {
            if (h == TD3DENZRec::NoData)
                h = last;
            else
                last = h;
        }
    }
    return true;
}

bool TD3DDTMInput::BuildGridMesh(const TD3DENZRec& Grid, TRmMeshBuilder& Builder)
{
    const int ce = Grid.CountE, cn = Grid.CountN;
    // The node count is taken in 64 bits before the MaxPoints check.
    if (int64_t(ce + 1) * (cn + 1) > MaxPoints || Grid.Cells.size() != size_t(ce) + 1)
        return false;
    const auto at = [&](int i, int j) { return Grid.Cells[size_t(i)][size_t(j)]; };
    // Uses the central difference when both neighbours have data, else a one-sided difference to
    // the one that has it, else flat.
    const auto slope = [&](bool aData, double ha, bool bData, double hb, double centre, double spacing) {
        if (aData && bData)
            return (ha - hb) / (2 * spacing);
        if (bData)
            return (centre - hb) / spacing;
        if (aData)
            return (ha - centre) / spacing;
        return 0.0;
    };
    std::vector<TD3DVector> vertices, normals;
    vertices.reserve(size_t(ce + 1) * size_t(cn + 1));
    normals.reserve(vertices.capacity());
    std::vector<uint32_t> faces;
    // At most two triangles of seven words per cell, plus the closing 0.
    faces.reserve(size_t(ce) * size_t(cn) * 14 + 1);
    // Matches the east-major push order below; each node's normal has the same index.
    const auto k = [&](int i, int j) { return uint32_t(i * (cn + 1) + j); };
    const auto tri = [&](uint32_t a, uint32_t b, uint32_t c) { faces.insert(faces.end(), {3, a, a, b, b, c, c}); };
    for (int i = 0; i <= ce; ++i)
        for (int j = 0; j <= cn; ++j) {
            vertices.push_back({float(i * Grid.CellE), float(at(i, j)), float(j * Grid.CellN)});
            TD3DVector n{0, 1, 0};
            // Interior nodes with data get (-dh/dx, 1, -dh/dz) normalised. Heights rising 1 per 5
            // m eastwards give n.x = -0.2 before normalising. Edge nodes keep straight up.
            if (i > 0 && i < ce && j > 0 && j < cn && Grid.HasData(i, j)) {
                n.x = float(slope(Grid.HasData(i - 1, j), at(i - 1, j), Grid.HasData(i + 1, j), at(i + 1, j), at(i, j),
                                  Grid.CellE));
                n.z = float(slope(Grid.HasData(i, j - 1), at(i, j - 1), Grid.HasData(i, j + 1), at(i, j + 1), at(i, j),
                                  Grid.CellN));
                RmNormalize(n);
            }
            normals.push_back(n);
            if (i < ce && j < cn) {
                const bool a = Grid.HasData(i, j), b = Grid.HasData(i, j + 1), c = Grid.HasData(i + 1, j),
                           d = Grid.HasData(i + 1, j + 1);
                // Corners: a (i, j), b (i, j+1), c (i+1, j), d (i+1, j+1). With a, b and c the
                // cell gets a-b-c, plus b-d-c if d has data. With c missing, a-b-d alone. Any
                // other gap leaves the cell open.
                if (a && b && c) {
                    tri(k(i, j), k(i, j + 1), k(i + 1, j));
                    if (d)
                        tri(k(i, j + 1), k(i + 1, j + 1), k(i + 1, j));
                } else if (a && b && d) {
                    tri(k(i, j), k(i, j + 1), k(i + 1, j + 1));
                }
            }
        }
    faces.push_back(0);
    return Builder.AddFaces(vertices, normals, faces.data(), faces.size());
}

void TD3DDTMInput::ShadeFaces(TRmMeshBuilder& Builder, const TD3DENZRec& Grid, int Shade)
{
    // Shade -1 colours by depth, 1 to 255 gives that grey, and any other value gives white.
    if (Shade == -1) {
        for (int f = 0; f < Builder.GetFaceCount(); ++f) {
            const auto v = Builder.GetFaceVertices(f);
            double s = 1;
            // A grid whose deepest point is at or above the surface has one band: the top one.
            if (Grid.MinZ < 0 && v.size() >= 3) {
                const double mean = (double(v[0].y) + v[1].y + v[2].y) / 3;
                // Far beyond the deepest band already: a shallow grid's tiny MinZ must not
                // overflow the band number.
                const int level = roundEven(std::clamp(mean * 50 / Grid.MinZ, -1e6, 1e6));
                // With MinZ = -30, a face at mean -15 is band 25 with shade 0.5, coloured (0.25,
                // 0.5, 0.125). The deepest faces floor at 0.03.
                s = std::max(1 - level / 50.0, 0.03);
            }
            Builder.SetFaceColorRGB(f, float(s / 2), float(s), float(s / 4));
        }
    } else if (Shade >= 1 && Shade <= 255) {
        const float s = float(Shade) / 255.f;
        for (int f = 0; f < Builder.GetFaceCount(); ++f)
            Builder.SetFaceColorRGB(f, s, s, s);
    } else {
        // White terrain, opaque whatever the alpha of the white the files name.
        Builder.SetColor(0xFFFFFFFF);
    }
}

bool TD3DDTMInput::LoadGridOnly(const QString& FileName, TD3DENZRec& Grid)
{
    // Cleared first, so error and usedCache describe only this call.
    error.clear();
    usedCache = false;
    if (!QFileInfo(FileName).isFile())
        return fail(QStringLiteral("no grid file %1").arg(FileName));
    return ParseEnzGrid(FileName, Grid);
}

bool TD3DDTMInput::LoadDtm(const QString& FileName, TRmMeshBuilder& Builder, int Shade)
{
    error.clear();
    usedCache = false;
    cacheName = RmFiles::ChangeExtension(FileName, QStringLiteral(".x"));
    if (cacheFresh(FileName)) {
        TRmMeshBuilder cached;
        QString why;
        // An empty cached mesh counts as unreadable, and the grid is parsed again.
        if (XMeshIO::Load(cacheName, cached, &why) && !cached.Empty()) {
            Builder = std::move(cached);
            usedCache = true;
            return true;
        }
        qCWarning(lcTerrain).noquote() << "cache" << cacheName << "unreadable (" << why << "): built again";
        if (!QFileInfo(FileName).isFile())
            return fail(QStringLiteral("cache %1 unreadable and no grid file %2").arg(cacheName, FileName));
    }
    if (!QFileInfo(FileName).isFile())
        return fail(QStringLiteral("no grid file %1").arg(FileName));
    TRmMeshBuilder built;
    {
        TD3DENZRec grid;
        if (!ParseEnzGrid(FileName, grid))
            return false;
        if (!BuildGridMesh(grid, built))
            return fail(QStringLiteral("%1: no mesh from the grid").arg(FileName));
        ShadeFaces(built, grid, Shade);
    }
    QString why;
    // An unwritten cache only costs a rebuild next time; the load still succeeds.
    if (!XMeshIO::Save(built, cacheName, &why))
        qCWarning(lcTerrain).noquote() << "terrain cache" << cacheName << "not written:" << why;
    Builder = std::move(built);
    return true;
}

bool TD3DDTMInput::LoadSurface(const QString& FileName, TRmMeshBuilder& Builder)
{
    error.clear();
    usedCache = false;
    cacheName = RmFiles::ChangeExtension(FileName, QStringLiteral(".x"));
    if (cacheFresh(FileName)) {
        TRmMeshBuilder cached;
        if (XMeshIO::Load(cacheName, cached) && !cached.Empty()) {
            Builder = std::move(cached);
            usedCache = true;
            return true;
        }
        qCWarning(lcTerrain).noquote() << "cache" << cacheName << "unreadable: read again";
    }
    TRmMeshBuilder built;
    QString why;
    const bool ok = forEachLine(FileName, why, [&](const QStringList& f, int, QString& why) {
        // Each SURFACE line gives x1, x2, z1, z2 and adds one flat quad at height 0.
        if (f.isEmpty() || f[0] != QLatin1String("SURFACE"))
            return true;
        double v[4];
        if (f.size() < 5) {
            why = QStringLiteral("%1 fields, 5 needed").arg(f.size());
            return false;
        }
        for (int k = 0; k < 4; ++k)
            if (!toNumber(f[k + 1], v[k])) {
                why = QStringLiteral("\"%1\" is not a number").arg(f[k + 1]);
                return false;
            }
        const float x1 = float(v[0]), x2 = float(v[1]), z1 = float(v[2]), z2 = float(v[3]);
        const std::vector<TD3DVector> vertices{{x1, 0, z1}, {x1, 0, z2}, {x2, 0, z2}, {x2, 0, z1}};
        const std::vector<TD3DVector> normals(4, TD3DVector{0, 1, 0});
        // Corners are listed in the reverse of the vertex order, each with its own normal index.
        const uint32_t face[] = {4, 3, 3, 2, 2, 1, 1, 0, 0, 0};
        built.AddFaces(vertices, normals, face, std::size(face));
        return true;
    });
    if (!ok)
        return fail(why);
    // A file with no SURFACE lines still succeeds with an empty mesh.
    built.SetColorRGB(0.2f, 0.2f, 0.5f);
    Builder = std::move(built);
    return true;
}
