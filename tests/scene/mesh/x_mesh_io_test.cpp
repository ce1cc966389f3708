#include "scene/mesh/model_visual.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"

#include "scene/mesh/x_file_writers.h"
#include "scene/world_fixture.h"
#include "support/hive_test_util.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

using WorldTest::ExpectNear;
using WorldTest::TSceneFolder;

namespace {

// One triangle (1, 2, 3), (4, 5, 6), (7, 8, 9) with the normal (0, 0, 1) at each corner, red at
// half opacity; texture coordinates (0, 0), (1, 0), (0, 1).
const char TextTriangle[] = R"(xof 0303txt 0032
Mesh {
 3;
 1.0;2.0;3.0;,
 4.0;5.0;6.0;,
 7.0;8.0;9.0;;
 1;
 3;0,1,2;;
 MeshNormals {
  1;
  0.0;0.0;1.0;;
  1;
  3;0,0,0;;
 }
 MeshMaterialList {
  1;
  1;
  0;;
  Material {
   1.0;0.0;0.0;0.5;;
   0.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
  }
 }
 MeshTextureCoords {
  3;
  0.0;0.0;,
  1.0;0.0;,
  0.0;1.0;;
 }
}
)";

// The same triangle in the binary form, its decimals 32 or 64 bits.
QByteArray binaryTriangle(bool Doubles = false)
{
    XFileTest::TBinaryX x(Doubles);
    x.name("Mesh").open().ints({3}).floats({1, 2, 3, 4, 5, 6, 7, 8, 9}).ints({1, 3, 0, 1, 2});
    x.name("MeshNormals").open().ints({1}).floats({0, 0, 1}).ints({1, 3, 0, 0, 0}).close();
    x.name("MeshMaterialList").open().ints({1, 1, 0});
    x.name("Material").open().floats({1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0}).close();
    x.close();
    x.name("MeshTextureCoords").open().ints({3}).floats({0, 0, 1, 0, 0, 1}).close();
    x.close();
    return x.bytes;
}

void expectTriangle(const TRmMeshBuilder& b, bool uvs)
{
    ASSERT_EQ(b.GetFaceCount(), 1);
    const auto corners = b.GetFaceVertices(0);
    ASSERT_EQ(corners.size(), 3u);
    // Positions with z as written, corners in the file's order.
    ExpectNear(corners[0], {1, 2, 3});
    ExpectNear(corners[1], {4, 5, 6});
    ExpectNear(corners[2], {7, 8, 9});
    for (const TRmFaceCorner& c : b.Face(0).Corners)
        ExpectNear(b.Normals()[c.Normal], {0, 0, 1});
    EXPECT_EQ(b.Face(0).Colour, 0x80FF0000u);
    if (uvs) {
        const uint32_t v1 = b.Face(0).Corners[1].Vertex, v2 = b.Face(0).Corners[2].Vertex;
        EXPECT_FLOAT_EQ(b.U(int(v1)), 1);
        EXPECT_FLOAT_EQ(b.V(int(v1)), 0);
        EXPECT_FLOAT_EQ(b.V(int(v2)), 1);
    }
}

// A mesh of two faces in two colours (the second half transparent), normals per corner.
TRmMeshBuilder twoColourMesh()
{
    TRmMeshBuilder b;
    const std::vector<TD3DVector> v{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}};
    const std::vector<TD3DVector> n{{0, 1, 0}, {0, 0, -1}, {0.6f, 0, -0.8f}};
    const uint32_t words[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 3, 0, 1, 3, 2, 4, 1, 0};
    b.AddFaces(v, n, words, std::size(words));
    b.SetFaceColor(0, 0xFF336699);
    b.SetFaceColor(1, 0x80FF8000);
    b.SetTextureCoordinates(2, 1, 1);
    return b;
}

// Faces, corners, positions, normals, texture coordinates and colours alike.
void expectSameFaces(const TRmMeshBuilder& a, const TRmMeshBuilder& b)
{
    ASSERT_EQ(a.GetFaceCount(), b.GetFaceCount());
    for (int f = 0; f < a.GetFaceCount(); ++f) {
        ASSERT_EQ(a.Face(f).Corners.size(), b.Face(f).Corners.size()) << f;
        EXPECT_EQ(a.Face(f).Colour, b.Face(f).Colour) << f;
        for (size_t k = 0; k < a.Face(f).Corners.size(); ++k) {
            const TRmFaceCorner ca = a.Face(f).Corners[k], cb = b.Face(f).Corners[k];
            ExpectNear(a.Vertices()[ca.Vertex], b.Vertices()[cb.Vertex], 0);
            ExpectNear(a.Normals()[ca.Normal], b.Normals()[cb.Normal], 0);
            EXPECT_EQ(a.U(int(ca.Vertex)), b.U(int(cb.Vertex)));
            EXPECT_EQ(a.V(int(ca.Vertex)), b.V(int(cb.Vertex)));
        }
    }
}

// A text mesh of Count triangles in a strip, each corner with its own texture coordinates:
// large enough to take several compressed blocks.
QByteArray textStrip(int Count)
{
    QByteArray v, uv, f;
    for (int i = 0; i < Count + 2; ++i) {
        v += QByteArray::number(i * 0.25, 'f', 6) + ';' + QByteArray::number(i % 2) + ".5;" + QByteArray::number(-i) + ".0;"
             + (i + 1 < Count + 2 ? ",\n" : ";\n");
        uv += QByteArray::number(i % 7 / 7.0, 'f', 6) + ';' + QByteArray::number(i % 3 / 3.0, 'f', 6) + ';'
              + (i + 1 < Count + 2 ? ",\n" : ";\n");
    }
    for (int i = 0; i < Count; ++i)
        f += "3;" + QByteArray::number(i) + ',' + QByteArray::number(i + 1) + ',' + QByteArray::number(i + 2) + ';'
             + (i + 1 < Count ? ",\n" : ";\n");
    return "xof 0303txt 0032\nMesh strip {\n" + QByteArray::number(Count + 2) + ";\n" + v + QByteArray::number(Count)
           + ";\n" + f + "MeshTextureCoords {\n" + QByteArray::number(Count + 2) + ";\n" + uv + "}\n}\n";
}

} // namespace

TEST(XMeshIO, TextAndBinaryFilesKeepPositionsWindingNormalsAndColours)
{
    TSceneFolder folder;
    TRmMeshBuilder text;
    QString why;
    ASSERT_TRUE(XMeshIO::Load(folder.write(QStringLiteral("text.x"), TextTriangle), text, &why)) << qPrintable(why);
    expectTriangle(text, true);

    TRmMeshBuilder binary;
    ASSERT_TRUE(XMeshIO::Load(folder.write(QStringLiteral("binary.x"), binaryTriangle()), binary, &why))
        << qPrintable(why);
    expectTriangle(binary, true);

    // Missing and damaged files fail with a reason and add nothing.
    TRmMeshBuilder none;
    EXPECT_FALSE(XMeshIO::Load(folder.path(QStringLiteral("missing.x")), none, &why));
    EXPECT_FALSE(why.isEmpty());
    QByteArray cut = TextTriangle;
    cut.truncate(cut.indexOf("MeshNormals"));
    EXPECT_FALSE(XMeshIO::Load(folder.write(QStringLiteral("cut.x"), cut), none, &why));
    EXPECT_FALSE(XMeshIO::Load(folder.write(QStringLiteral("noise.x"), QByteArray(64, '\x7f')), none, &why));
    EXPECT_EQ(none.GetFaceCount(), 0);
}

TEST(XMeshIO, CacheRoundTripKeepsPositionsNormalsWindingAndColours)
{
    TSceneFolder folder;
    const TRmMeshBuilder original = twoColourMesh();
    const QString file = folder.path(QStringLiteral("cache.x"));
    ASSERT_TRUE(XMeshIO::Save(original, file));
    TRmMeshBuilder back;
    QString why;
    ASSERT_TRUE(XMeshIO::Load(file, back, &why)) << qPrintable(why);
    ASSERT_EQ(back.GetFaceCount(), original.GetFaceCount());
    for (int f = 0; f < original.GetFaceCount(); ++f) {
        EXPECT_EQ(back.Face(f).Colour, original.Face(f).Colour) << f;
        const auto a = original.GetFaceVertices(f), b = back.GetFaceVertices(f);
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            ExpectNear(b[k], a[k]);
            ExpectNear(back.Normals()[back.Face(f).Corners[k].Normal],
                       original.Normals()[original.Face(f).Corners[k].Normal]);
            EXPECT_FLOAT_EQ(back.U(int(back.Face(f).Corners[k].Vertex)),
                            original.U(int(original.Face(f).Corners[k].Vertex)));
            EXPECT_FLOAT_EQ(back.V(int(back.Face(f).Corners[k].Vertex)),
                            original.V(int(original.Face(f).Corners[k].Vertex)));
        }
    }
    // Nothing to write is refused rather than left as a file no reader takes.
    EXPECT_FALSE(XMeshIO::Save(TRmMeshBuilder(), folder.path(QStringLiteral("empty.x"))));
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("empty.x"))));
}

TEST(XMeshIO, CacheOfASmallTwoColourMeshEqualsTheGoldenFile)
{
    QFile golden(QStringLiteral(TEST_DATA_DIR "/two_colour_mesh.x"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(XMeshIO::ToText(twoColourMesh()), golden.readAll());
}

TEST(XMeshIO, ThreeObjectXmcBecomesOneMeshCachedBeside)
{
    TSceneFolder folder;
    QByteArray three;
    for (int k = 0; k < 3; ++k) {
        QByteArray one = TextTriangle;
        if (k > 0)
            one.remove(0, one.indexOf("Mesh {"));
        one.replace("1.0;2.0;3.0;", QByteArray::number(10 * k) + ".0;2.0;3.0;");
        three += one;
    }
    const QString xmc = folder.write(QStringLiteral("hull.xmc"), three);
    XMeshIO::TXFile file;
    ASSERT_TRUE(file.Open(xmc));
    EXPECT_EQ(file.ObjectCount(), 3);
    TRmMeshBuilder second;
    ASSERT_TRUE(XMeshIO::LoadByPosition(xmc, 1, second));
    EXPECT_FLOAT_EQ(second.GetFaceVertices(0)[0].x, 10);
    EXPECT_FALSE(XMeshIO::LoadByPosition(xmc, 3, second));

    WorldTest::TTestScene scene;
    auto frame = TRmFrame::Create(scene.scene);
    {
        TVisual visual(scene, xmc, frame);
        ASSERT_TRUE(visual.Mesh());
        EXPECT_EQ(visual.Mesh()->GetBox().Min.x, 0);
        EXPECT_EQ(visual.Mesh()->GetBox().Max.x, 20);
        EXPECT_EQ(frame->Meshes().size(), 1u);
    }
    EXPECT_TRUE(frame->Meshes().empty());   // the visual takes its mesh with it
    const QString cache = folder.path(QStringLiteral("hull.x"));
    ASSERT_TRUE(QFileInfo::exists(cache));
    // The next load takes the cache and writes nothing (its time set apart from any write's).
    const QDateTime written = QFileInfo(xmc).lastModified().addSecs(60);
    ASSERT_TRUE(HiveTest::setModified(cache, written));
    TVisual again(scene, xmc, frame);
    EXPECT_EQ(again.FileName(), folder.path(QStringLiteral("hull.x")));
    EXPECT_EQ(QFileInfo(cache).lastModified(), written);
    EXPECT_EQ(again.Mesh()->GetBox().Max.x, 20);
}

TEST(XMeshIO, EveryEncodingReadsAsItsPlainForm)
{
    TSceneFolder folder;
    const QByteArray strip = textStrip(1500);
    ASSERT_GT(strip.size(), 2 * 32768);   // three blocks, each referring back into the one before
    QByteArray strip64 = strip, triangle64 = TextTriangle;
    strip64.replace(12, 4, "0064");
    triangle64.replace(12, 4, "0064");
    // Text saved by editors with a byte-order mark, or as UTF-16.
    const QString wide = QString::fromLatin1(TextTriangle);
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    const struct
    {
        const char* name;
        QByteArray plain, other;
    } cases[] = {
        {"text, compressed", strip, XFileTest::Compressed(strip)},
        {"text, 64-bit", strip, strip64},
        {"text, 64-bit, compressed", TextTriangle, XFileTest::Compressed(triangle64)},
        {"binary, 64-bit", binaryTriangle(), binaryTriangle(true)},
        {"binary, compressed", binaryTriangle(), XFileTest::Compressed(binaryTriangle())},
        {"binary, 64-bit, compressed", binaryTriangle(), XFileTest::Compressed(binaryTriangle(true))},
        {"text after a UTF-8 mark", TextTriangle, "\xEF\xBB\xBF" + QByteArray(TextTriangle)},
        {"text in UTF-16", TextTriangle, utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRmMeshBuilder plain, other;
        QString why;
        ASSERT_TRUE(XMeshIO::Load(folder.write(QStringLiteral("plain.x"), c.plain), plain, &why)) << qPrintable(why);
        ASSERT_TRUE(XMeshIO::Load(folder.write(QStringLiteral("other.x"), c.other), other, &why)) << qPrintable(why);
        ASSERT_GT(plain.GetFaceCount(), 0);
        expectSameFaces(plain, other);
    }
    TRmMeshBuilder b;
    ASSERT_TRUE(XMeshIO::Load(folder.write(QStringLiteral("strip.x"), XFileTest::Compressed(strip)), b));
    ASSERT_EQ(b.GetFaceCount(), 1500);
    // Texture coordinates (u, v) as written, v from the top.
    const TRmFaceCorner last = b.Face(1499).Corners[2];
    ExpectNear(b.Vertices()[last.Vertex], {1501 * 0.25f, 1.5f, -1501});
    EXPECT_NEAR(b.U(int(last.Vertex)), 1501 % 7 / 7.0, 1e-6);
    EXPECT_NEAR(b.V(int(last.Vertex)), 1501 % 3 / 3.0, 1e-6);
}

// A ship frame moved 10 along x holding a hull of two materials (its own red one, a declared
// blue one with a texture, named by reference) and a mast frame turned a quarter about x and
// raised 5, whose triangle has no normals and no material; under the mast a flag frame
// stretched twice along x whose normal leans 45 degrees; beside the mast a frame whose only
// faces have two corners.
const char ShipFile[] = R"(xof 0303txt 0032
template Unused {
 <12345678-1234-1234-1234-123456789abc>
 DWORD n;
 array FLOAT v[n];
}
# comment
Material Blue {
 0.0;0.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
 TextureFilename { "paint\\\\blue.bmp"; }
}
Frame Ship {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,0.0,0.0,1.0;; }
 Mesh Hull {
  4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
  2; 3;0,1,2;, 3;0,2,3;;
  MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
  VertexDuplicationIndices { 4; 4; 0, 1, 2, 3; }
  MeshMaterialList {
   2; 2; 1, 0;;
   Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
   { Blue }
  }
 }
 Frame Mast {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,-1.0,0.0,0.0, 0.0,0.0,5.0,1.0;; }
  Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }
  Frame Flag {
   FrameTransformMatrix { 2.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
   Mesh {
    3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 0.0;0.0;1.0;;
    1; 3;0,1,2;;
    MeshNormals { 1; 0.707107;0.707107;0.0;; 1; 3;0,0,0;; }
   }
  }
 }
 Frame Rope { Mesh { 2; 0.0;0.0;0.0;, 1.0;1.0;1.0;; 2; 2;0,1;, 2;1,0;; } }
}
)";

TEST(XMeshIO, AFramesMeshesByMaterialThenItsChildFramesAreTheObjects)
{
    TSceneFolder folder;
    const QString file = folder.write(QStringLiteral("ship.x"), ShipFile);
    XMeshIO::TXFile x;
    QString why;
    ASSERT_TRUE(x.Open(file, &why)) << qPrintable(why);
    // Hull in red, hull in blue, the mast with its flag, the rope.
    ASSERT_EQ(x.ObjectCount(), 4);
    QStringList loaded;
    const XMeshIO::TTextureLoader loader = [&loaded](const QString& Name) {
        loaded << Name;
        return std::make_shared<TRmTexture>(QImage(1, 1, QImage::Format_RGB32), Name);
    };

    TRmMeshBuilder red, blue, mast, rope;
    ASSERT_TRUE(x.AddObject(0, red, loader));
    ASSERT_EQ(red.GetFaceCount(), 1);
    EXPECT_EQ(red.Face(0).Colour, 0xFFFF0000u);
    EXPECT_FALSE(red.Face(0).Texture);
    ExpectNear(red.GetFaceVertices(0)[2], {10, 1, 0});   // face 1: corners 0, 2, 3
    ASSERT_TRUE(x.AddObject(1, blue, loader));
    ASSERT_EQ(blue.GetFaceCount(), 1);
    EXPECT_EQ(blue.Face(0).Colour, 0xFF0000FFu);
    ASSERT_TRUE(blue.Face(0).Texture);
    EXPECT_EQ(loaded, QStringList{QStringLiteral("paint\\blue.bmp")});
    ExpectNear(blue.GetFaceVertices(0)[1], {11, 0, 0});
    ExpectNear(blue.Normals()[blue.Face(0).Corners[0].Normal], {0, 0, 1});

    ASSERT_TRUE(x.AddObject(2, mast, loader));
    ASSERT_EQ(mast.GetFaceCount(), 2);
    // The mast's own transform first, then the ship's; y turns to z.
    EXPECT_EQ(mast.Face(0).Colour, 0xFFFFFFFFu);
    const auto m = mast.GetFaceVertices(0);
    ExpectNear(m[0], {10, 0, 5});
    ExpectNear(m[1], {11, 0, 5});
    ExpectNear(m[2], {10, 0, 6});
    // The face's own normal, turned with it.
    ExpectNear(mast.Normals()[mast.Face(0).Corners[0].Normal], {0, -1, 0});
    // The flag: stretched, turned, raised, moved; its normal through the inverse transpose.
    const auto flag = mast.GetFaceVertices(1);
    ExpectNear(flag[1], {10, 0, 6});
    ExpectNear(flag[2], {10, -1, 5});
    ExpectNear(mast.Normals()[mast.Face(1).Corners[0].Normal], {0.447214f, 0, 0.894427f});

    // Faces of two corners are no faces; their corners still take vertices.
    ASSERT_TRUE(x.AddObject(3, rope, loader));
    EXPECT_EQ(rope.GetFaceCount(), 0);
    EXPECT_EQ(rope.GetVertexCount(), 4);
    EXPECT_FALSE(x.AddObject(4, rope, loader));

    // The whole file: each material's texture loaded once.
    loaded.clear();
    TRmMeshBuilder all;
    ASSERT_TRUE(XMeshIO::Load(file, all, &why, loader));
    EXPECT_EQ(all.GetFaceCount(), 4);
    EXPECT_EQ(loaded.size(), 1);
}

TEST(XMeshIO, TopLevelFramesAndMeshesAreObjectsInFileOrder)
{
    TSceneFolder folder;
    const QString file = folder.write(QStringLiteral("row.x"), R"(xof 0303txt 0032
Frame A { Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; } }
Mesh Two {
 3; 2.0;0.0;0.0;, 3.0;0.0;0.0;, 2.0;1.0;0.0;;
 2; 3;0,1,2;, 3;1,2,0;;
 MeshMaterialList { 2; 2; 1, 0;;
  Material { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
  Material { 1.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
}
Frame C { Frame D { Mesh { 3; 4.0;0.0;0.0;, 5.0;0.0;0.0;, 4.0;1.0;0.0;; 1; 3;0,1,2;; } } }
)");
    XMeshIO::TXFile x;
    QString why;
    ASSERT_TRUE(x.Open(file, &why)) << qPrintable(why);
    ASSERT_EQ(x.ObjectCount(), 4);
    const float firstX[] = {0, 3, 2, 4};   // frame A; the mesh's green face, then its yellow one; frame C
    const TRmColour colour[] = {0xFFFFFFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFFFFFF};
    for (int p = 0; p < 4; ++p) {
        TRmMeshBuilder b;
        ASSERT_TRUE(x.AddObject(p, b));
        ASSERT_EQ(b.GetFaceCount(), 1) << p;
        EXPECT_FLOAT_EQ(b.GetFaceVertices(0)[0].x, firstX[p]) << p;
        EXPECT_EQ(b.Face(0).Colour, colour[p]) << p;
    }
}
