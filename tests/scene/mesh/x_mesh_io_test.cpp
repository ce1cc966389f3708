#include "scene/mesh/model_visual.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"

#include "scene/world_fixture.h"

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

// The same triangle in the binary form: tokens of a 16-bit tag, lists with a 32-bit count.
class TBinaryX
{
public:
    TBinaryX() { bytes = "xof 0303bin 0032"; }
    TBinaryX& name(const char* s)
    {
        word(1);
        dword(uint32_t(std::strlen(s)));
        bytes.append(s);
        return *this;
    }
    TBinaryX& open() { return word(0x0a); }
    TBinaryX& close() { return word(0x0b); }
    TBinaryX& ints(std::initializer_list<uint32_t> v)
    {
        word(6);
        dword(uint32_t(v.size()));
        for (uint32_t i : v)
            dword(i);
        return *this;
    }
    TBinaryX& floats(std::initializer_list<float> v)
    {
        word(7);
        dword(uint32_t(v.size()));
        for (float f : v) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            dword(u);
        }
        return *this;
    }
    QByteArray bytes;

private:
    TBinaryX& word(uint16_t w)
    {
        bytes.append(char(w & 0xFF)).append(char(w >> 8));
        return *this;
    }
    void dword(uint32_t d)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((d >> (8 * i)) & 0xFF));
    }
};

QByteArray binaryTriangle()
{
    TBinaryX x;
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
    // The next load takes the cache and writes nothing.
    const QDateTime written = QFileInfo(cache).lastModified();
    TVisual again(scene, xmc, frame);
    EXPECT_EQ(again.FileName(), folder.path(QStringLiteral("hull.x")));
    EXPECT_EQ(QFileInfo(cache).lastModified(), written);
    EXPECT_EQ(again.Mesh()->GetBox().Max.x, 20);
}
