#include "scene/rm/rm_mesh.h"
#include "scene/terrain/d3d_dtm_input.h"

#include "scene/world_fixture.h"
#include "support/hive_test_util.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>

using WorldTest::ExpectNear;
using WorldTest::TSceneFolder;

namespace {

constexpr double NoData = TD3DENZRec::NoData;

// A grid record made by hand: Heights[i][j].
TD3DENZRec gridOf(const std::vector<std::vector<double>>& Heights, double Cell = 1)
{
    TD3DENZRec g;
    g.CountE = int(Heights.size()) - 1;
    g.CountN = int(Heights[0].size()) - 1;
    g.CellE = g.CellN = Cell;
    g.Cells = Heights;
    g.MinZ = -10;
    return g;
}

void setOlder(const QString& File, const QString& Than)
{
    ASSERT_TRUE(HiveTest::setModified(File, QFileInfo(Than).lastModified().addSecs(-60)));
}

} // namespace

TEST(TerrainGrid, GridLaidOverThePointsWithGapsFilledAlongRows)
{
    TSceneFolder folder;
    TD3DDTMInput input;
    TD3DENZRec g;
    // Three by two points of cell 10, in any order, blank lines between.
    ASSERT_TRUE(input.LoadGridOnly(folder.writeText(QStringLiteral("small.ENZ"),
                                                    QStringLiteral("ENZGRID,10,10\n20,10,-3\n\n0,0,-1\n10,0,-2\n"
                                                                   "   \n20,0,-3\n0,10,-1\n10,10,-2\n")),
                                   g));
    EXPECT_EQ(g.CountE, 2);
    EXPECT_EQ(g.CountN, 1);
    EXPECT_DOUBLE_EQ(g.Cells[1][1], -2);
    TRmMeshBuilder b;
    ASSERT_TRUE(input.BuildGridMesh(g, b));
    EXPECT_EQ(b.GetVertexCount(), 6);
    EXPECT_EQ(b.GetFaceCount(), 4);
    // Vertex k = i * (CountN + 1) + j in the grid's own frame.
    ExpectNear(b.Vertices()[3], {10, -2, 10});

    // A row of (none, none, 5, none, 7, none): row 1 sets the extents; a four-field point lies
    // outside them and is dropped; the last header counts.
    QString text = QStringLiteral("ENZGRID,9,9\nENZGRID,1,1\n0,2,5\n0,4,7\n");
    for (int j = 0; j <= 5; ++j)
        text += QStringLiteral("1,%1,0\n").arg(j);
    text += QStringLiteral("1,40,3,extra\n");
    ASSERT_TRUE(input.LoadGridOnly(folder.writeText(QStringLiteral("row.ENZ"), text), g));
    EXPECT_EQ(g.CountN, 5);
    EXPECT_EQ(g.Cells[0], (std::vector<double>{5, 5, 5, 5, 7, 7}));
    EXPECT_EQ(g.Cells[1], (std::vector<double>(6, 0)));
}

TEST(TerrainGrid, TrianglesOnlyWhereCornersHaveData)
{
    TD3DDTMInput input;
    struct
    {
        const char* what;
        std::vector<std::vector<double>> cells;
        std::vector<uint32_t> corners;   // of each triangle, in order
    } const cases[] = {
        // A = (0,0) k0, B = (0,1) k1, C = (1,0) k2, D = (1,1) k3.
        {"all four", {{0, 0}, {0, 0}}, {0, 1, 2, 1, 3, 2}},
        {"C missing", {{0, 0}, {NoData, 0}}, {0, 1, 3}},
        {"D missing", {{0, 0}, {0, NoData}}, {0, 1, 2}},
        {"A missing", {{NoData, 0}, {0, 0}}, {}},
    };
    for (const auto& c : cases) {
        TRmMeshBuilder b;
        ASSERT_TRUE(input.BuildGridMesh(gridOf(c.cells), b)) << c.what;
        std::vector<uint32_t> got;
        for (int f = 0; f < b.GetFaceCount(); ++f)
            for (const TRmFaceCorner& k : b.Face(f).Corners)
                got.push_back(k.Vertex);
        EXPECT_EQ(got, c.corners) << c.what;
    }
}

TEST(TerrainGrid, FaceColoursByShade)
{
    TD3DDTMInput input;
    const auto colourOf = [&](int shade, double z, double minZ) {
        TD3DENZRec g = gridOf({{z, z}, {z, z}});
        g.MinZ = minZ;
        TRmMeshBuilder b;
        EXPECT_TRUE(input.BuildGridMesh(g, b));
        TD3DDTMInput::ShadeFaces(b, g, shade);
        return b.Face(0).Colour;
    };
    EXPECT_EQ(colourOf(0, -5, -5), 0xFFFFFFFFu);   // white, and opaque
    const TRmColour grey = colourOf(128, -5, -5);
    EXPECT_NEAR(RmRed(grey), 0.502, 0.003);
    EXPECT_EQ(RmAlpha(grey), 1);
    // Depth shading: the deepest faces take the floor 0.03.
    const TRmColour deep = colourOf(-1, -20, -20);
    EXPECT_NEAR(RmRed(deep), 0.015, 0.003);
    EXPECT_NEAR(RmGreen(deep), 0.03, 0.003);
    EXPECT_NEAR(RmBlue(deep), 0.0075, 0.003);
    // Half way down: level 25 of 50.
    EXPECT_NEAR(RmGreen(colourOf(-1, -10, -20)), 0.5, 0.003);
    // A grid only just below the surface: faces far above or below its deepest point take the
    // top band and the floor, with no overflow of the band number.
    EXPECT_NEAR(RmGreen(colourOf(-1, 5, -1e-300)), 1, 0.003);
    EXPECT_NEAR(RmGreen(colourOf(-1, -5, -1e-300)), 0.03, 0.003);
    EXPECT_NEAR(RmGreen(colourOf(-1, 3e38, -1e-30)), 1, 0.003);
    // A grid whose deepest point is at or above the surface has only the top band (no division
    // by a zero depth).
    for (double minZ : {0.0, 3.0}) {
        const TRmColour top = colourOf(-1, minZ, minZ);
        EXPECT_NEAR(RmRed(top), 0.5, 0.003) << minZ;
        EXPECT_NEAR(RmGreen(top), 1, 0.003) << minZ;
        EXPECT_NEAR(RmBlue(top), 0.25, 0.003) << minZ;
    }
}

TEST(TerrainGrid, BadTextFailsThatLoadWithItsLineNamed)
{
    TSceneFolder folder;
    struct
    {
        const char* what;
        const char* text;
        const char* inError;
    } const cases[] = {
        {"short line", "ENZGRID,1,1\n0,0,1\n1,0\n", "line 3"},
        {"not a number", "ENZGRID,1,1\n0,0,1\n1,zero,1\n", "line 3"},
        {"not finite", "ENZGRID,1,1\n0,0,nan\n", "line 2"},
        {"short header", "ENZGRID,1\n0,0,1\n", "line 1"},
        {"no header", "0,0,1\n1,0,1\n", "cell sizes"},
        {"cell size 0", "ENZGRID,0,1\n0,0,1\n1,0,1\n", "cell sizes"},
        {"negative cell size", "ENZGRID,-1,1\n0,0,1\n1,0,1\n", "cell sizes"},
        {"no points", "ENZGRID,1,1\n", "no point"},
        {"too many points", "ENZGRID,0.001,0.001\n0,0,1\n100,100,1\n", "more than"},
        // Meshes hold floats: a number or an extent one cannot hold is refused, not made infinite.
        {"height beyond a float", "ENZGRID,1,1\n0,0,1\n1,0,-4e38\n", "line 3"},
        {"cell beyond a float", "ENZGRID,1e39,1\n0,0,1\n", "line 1"},
        {"extent beyond a float", "ENZGRID,1e38,1e38\n-2e38,0,1\n2e38,0,1\n", "wider than"},
        // Two corners far apart would be sixteen million empty points.
        {"sparse", "ENZGRID,1,1\n0,0,-5\n3999,3999,-9\n", "from only 2 point lines"},
    };
    for (const auto& c : cases) {
        TestSupport::LogCapture log;
        TD3DDTMInput input;
        TD3DENZRec g;
        const QString file = folder.writeText(QStringLiteral("bad.ENZ"), QString::fromLatin1(c.text));
        EXPECT_FALSE(input.LoadGridOnly(file, g)) << c.what;
        EXPECT_TRUE(input.Error().contains(QLatin1String(c.inError))) << c.what << ": " << qPrintable(input.Error());
        TRmMeshBuilder b;
        EXPECT_FALSE(input.LoadDtm(file, b, 0)) << c.what;
        EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("bad.x")))) << c.what;
    }
    TD3DDTMInput input;
    TD3DENZRec g;
    EXPECT_FALSE(input.LoadGridOnly(folder.path(QStringLiteral("missing.ENZ")), g));
}

TEST(TerrainGrid, CacheWrittenUsedAndRebuiltWhenTheGridIsNewer)
{
    TSceneFolder folder;
    const QString grid = folder.flatGrid(QStringLiteral("bed.ENZ"), 3, 3, 2, -7);
    const QString cache = folder.path(QStringLiteral("bed.x"));
    TD3DDTMInput input;
    TRmMeshBuilder first;
    ASSERT_TRUE(input.LoadDtm(grid, first, 0));
    EXPECT_FALSE(input.UsedCache());
    ASSERT_TRUE(QFileInfo::exists(cache));
    TRmMeshBuilder second;
    ASSERT_TRUE(input.LoadDtm(grid, second, 0));
    EXPECT_TRUE(input.UsedCache());
    EXPECT_EQ(second.GetFaceCount(), first.GetFaceCount());
    EXPECT_FLOAT_EQ(second.GetBox().Max.y, -7);

    // The grid edited after its cache: the mesh follows the grid.
    folder.flatGrid(QStringLiteral("bed.ENZ"), 3, 3, 2, -9);
    setOlder(cache, grid);
    TRmMeshBuilder third;
    ASSERT_TRUE(input.LoadDtm(grid, third, 0));
    EXPECT_FALSE(input.UsedCache());
    EXPECT_FLOAT_EQ(third.GetBox().Max.y, -9);

    // A damaged cache is built again from the grid.
    folder.write(QStringLiteral("bed.x"), "xof 0303txt 0032\nMesh {");
    TRmMeshBuilder fourth;
    ASSERT_TRUE(input.LoadDtm(grid, fourth, 0));
    EXPECT_FLOAT_EQ(fourth.GetBox().Max.y, -9);
}

TEST(TerrainGrid, LargeGridsNeedPointsToFillThem)
{
    // Up to SparsePoints points a grid loads however few lines fill it; beyond, it needs one
    // point line for every SparseRatio grid points.
    TSceneFolder folder;
    const auto corners = [&](int Side) {
        return folder.writeText(QStringLiteral("corners.ENZ"),
                                QStringLiteral("ENZGRID,1,1\n0,0,-5\n%1,%1,-9\n").arg(Side - 1));
    };
    TD3DDTMInput input;
    TD3DENZRec g;
    ASSERT_TRUE(input.LoadGridOnly(corners(256), g)) << qPrintable(input.Error());
    EXPECT_EQ(int64_t(g.CountE + 1) * (g.CountN + 1), TD3DDTMInput::SparsePoints);
    EXPECT_DOUBLE_EQ(g.Cells[0][0], -5);
    EXPECT_DOUBLE_EQ(g.Cells[255][255], -9);
    EXPECT_FALSE(input.LoadGridOnly(corners(257), g));

    // 300 x 300 points: every sixteenth row with its first PerRow points, and the far corner.
    // Whole rows are one line in sixteen points; five points fewer a row are too few.
    const auto rows = [&](int PerRow) {
        QByteArray text = "ENZGRID,1,1\n";
        for (int i = 0; i < 300; i += 16)
            for (int j = 0; j < PerRow; ++j)
                text += QByteArray::number(i) + ',' + QByteArray::number(j) + ",-3\n";
        return folder.write(QStringLiteral("rows.ENZ"), text + "299,299,-3\n");
    };
    ASSERT_TRUE(input.LoadGridOnly(rows(300), g)) << qPrintable(input.Error());
    EXPECT_EQ(g.CountE, 299);
    EXPECT_EQ(g.CountN, 299);
    EXPECT_FALSE(input.LoadGridOnly(rows(295), g));
    EXPECT_TRUE(input.Error().contains(QLatin1String("point lines"))) << qPrintable(input.Error());
}

TEST(TerrainGrid, SurfaceRectanglesAtTheSeaSurface)
{
    TSceneFolder folder;
    const QString srf = folder.writeText(QStringLiteral("sea.SRF"), QStringLiteral("; the surface\nSURFACE,0,100,0,50\nother,1\n"));
    TD3DDTMInput input;
    TRmMeshBuilder b;
    ASSERT_TRUE(input.LoadSurface(srf, b));
    ASSERT_EQ(b.GetFaceCount(), 1);
    const auto v = b.GetFaceVertices(0);
    ASSERT_EQ(v.size(), 4u);
    // Corners 3, 2, 1, 0 of (x1, z1), (x1, z2), (x2, z2), (x2, z1).
    ExpectNear(v[0], {100, 0, 0});
    ExpectNear(v[1], {100, 0, 50});
    ExpectNear(v[2], {0, 0, 50});
    ExpectNear(v[3], {0, 0, 0});
    EXPECT_EQ(b.Face(0).Colour, RmColourRGB(0.2f, 0.2f, 0.5f));
    // A short SURFACE line fails the load, one beyond a float too; a missing file as well.
    EXPECT_FALSE(input.LoadSurface(folder.writeText(QStringLiteral("short.SRF"), QStringLiteral("SURFACE,0,1,2\n")), b));
    EXPECT_FALSE(input.LoadSurface(folder.writeText(QStringLiteral("far.SRF"), QStringLiteral("SURFACE,0,1,2,1e39\n")), b));
    EXPECT_TRUE(input.Error().contains(QLatin1String("line 1"))) << qPrintable(input.Error());
    EXPECT_FALSE(input.LoadSurface(folder.path(QStringLiteral("none.SRF")), b));
}

TEST(TerrainGrid, HeightsInterpolatedAndNoSeabedWhereAPointHasNoData)
{
    // Row 2 has no data at all (gap filling leaves such a row as it is).
    TD3DENZRec g = gridOf({{0, 2, 4}, {2, 4, 6}, {NoData, NoData, NoData}}, 10);
    EXPECT_DOUBLE_EQ(*GridHeight(g, 5, 5), 2);        // bilinear
    EXPECT_DOUBLE_EQ(*GridHeight(g, 0, 15), 3);
    EXPECT_DOUBLE_EQ(*GridHeight(g, 10, 20), 6);      // last column: the corner itself
    EXPECT_DOUBLE_EQ(*GridHeight(g, 500, 5), 0);      // outside: 0
    EXPECT_FALSE(GridHeight(g, 15, 5));               // a corner without data is used
    EXPECT_FALSE(GridHeight(g, 20, 0));
    EXPECT_DOUBLE_EQ(*GridHeight(g, 10, 5), 3);       // the empty row's weight is 0 here
    // The mesh's box holds only vertices that faces use: no 99999 from the empty row.
    TD3DDTMInput input;
    TRmMeshBuilder b;
    ASSERT_TRUE(input.BuildGridMesh(g, b));
    EXPECT_FLOAT_EQ(b.GetBox().Max.y, 6);
    EXPECT_FLOAT_EQ(b.CreateMesh()->GetBox().Max.y, 6);
}
