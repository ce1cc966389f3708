#include "scene/rm/rm_draw_list.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_viewport.h"

#include "scene/world_fixture.h"

#include <gtest/gtest.h>

using WorldTest::ExpectNear;

namespace {

const std::vector<TD3DVector> Quad{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
const std::vector<TD3DVector> Up{{0, 1, 0}};

} // namespace

TEST(RmMesh, FaceWordsAddWholeFacesOrNothing)
{
    TRmMeshBuilder b;
    // A quad and a triangle, then the 0.
    const uint32_t good[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 3, 0, 0, 2, 0, 3, 0, 0};
    std::vector<int> faces;
    ASSERT_TRUE(b.AddFaces(Quad, Up, good, std::size(good), &faces));
    EXPECT_EQ(faces, (std::vector<int>{0, 1}));
    EXPECT_EQ(b.GetFaceCount(), 2);
    EXPECT_EQ(b.GetVertexCount(), 4);
    ASSERT_EQ(b.Face(0).Corners.size(), 4u);
    EXPECT_EQ(b.Face(0).Corners[2].Vertex, 2u);

    // A second call's indexes count from its own arrays.
    const uint32_t tri[] = {3, 0, 0, 1, 0, 2, 0, 0};
    ASSERT_TRUE(b.AddFaces(Quad, Up, tri, std::size(tri)));
    EXPECT_EQ(b.Face(2).Corners[1].Vertex, 5u);

    const struct
    {
        const char* what;
        std::vector<uint32_t> words;
    } bad[] = {
        {"no 0 at the end", {3, 0, 0, 1, 0, 2, 0}},
        {"vertex out of range", {3, 0, 0, 1, 0, 4, 0, 0}},
        {"normal out of range", {3, 0, 0, 1, 1, 2, 0, 0}},
        {"two corners", {2, 0, 0, 1, 0, 0}},
        {"count beyond the words", {9, 0, 0, 1, 0, 0}},
        {"empty", {}},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(b.AddFaces(Quad, Up, c.words.data(), c.words.size())) << c.what;
        EXPECT_EQ(b.GetFaceCount(), 3) << c.what;
        EXPECT_EQ(b.GetVertexCount(), 8) << c.what;
    }

    // Faces become triangles in their winding, grouped by colour.
    b.SetFaceColor(1, 0x80FF0000);
    const auto mesh = b.CreateMesh();
    ASSERT_EQ(mesh->GetGroupCount(), 2);
    EXPECT_EQ(mesh->Group(0).Triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(mesh->Group(1).Colour, 0x80FF0000u);
    EXPECT_EQ(mesh->Group(1).Triangles.size(), 3u);
}

TEST(RmMesh, BoxAfterScaleCountsOnlyVerticesFacesUse)
{
    TRmMeshBuilder b;
    // A stray vertex far off (a grid point without data) is in no face.
    std::vector<TD3DVector> v = Quad;
    v.push_back({0, 99999, 0});
    const uint32_t words[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
    ASSERT_TRUE(b.AddFaces(v, Up, words, std::size(words)));
    TRmBox box = b.GetBox();
    ExpectNear(box.Max, {1, 0, 1});
    auto mesh = b.CreateMesh();
    mesh->Scale(2, 3, -4);
    box = mesh->GetBox();
    ExpectNear(box.Min, {0, 0, -4});
    ExpectNear(box.Max, {2, 0, 0});
    // Normals follow the surface: still up.
    ExpectNear(mesh->Group(0).Vertices[0].Normal, {0, 1, 0});
    EXPECT_EQ(mesh->Version(), 2u);
}

TEST(RmMesh, ChartWrapShowsThePictureFromAboveNorthUp)
{
    // A chart w wide (east) and h high (north), wrapped with direction (0, 1, 0), up (0, 0, 1)
    // and scale (-1/w, -1/h): u = x / w, v = -z / h, then shifted into 0..1.
    const float w = 40, h = 20;
    TRmMeshBuilder b;
    const std::vector<TD3DVector> v{{0, 0, 0}, {0, 0, h}, {w, 0, h}, {w, 0, 0}};
    const uint32_t words[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
    ASSERT_TRUE(b.AddFaces(v, Up, words, std::size(words)));
    TRmWrap wrap;
    wrap.Direction = {0, 1, 0};
    wrap.Up = {0, 0, 1};
    wrap.SU = -1 / w;
    wrap.SV = -1 / h;
    ASSERT_TRUE(b.ApplyWrap(wrap));
    struct
    {
        int vertex;
        float u, v;
    } const expect[] = {
        {1, 0, 0},   // north-west: the picture's top-left
        {2, 1, 0},   // north-east
        {3, 1, 1},   // south-east: bottom-right
        {0, 0, 1},
    };
    for (const auto& e : expect) {
        EXPECT_NEAR(b.U(e.vertex), e.u, 1e-5) << e.vertex;
        EXPECT_NEAR(b.V(e.vertex), e.v, 1e-5) << e.vertex;
    }
    wrap.Up = {0, 1, 0};
    EXPECT_FALSE(b.ApplyWrap(wrap));
}

TEST(RmMesh, DrawListSortsTransparentItemsBackToFront)
{
    auto scene = TRmFrame::Create();
    auto camera = TRmFrame::Create(scene);   // at the origin, looking north
    TRmViewport view;
    view.SetCamera(camera);
    const auto at = [&](float z, TRmColour colour) {
        TRmMeshBuilder b;
        const uint32_t words[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
        b.AddFaces(Quad, Up, words, std::size(words));
        b.SetColor(colour);
        auto f = TRmFrame::Create(scene);
        f->SetPosition(nullptr, {0, 0, z});
        f->AddVisual(b.CreateMesh());
        return f;
    };
    auto nearGlass = at(5, 0x80FFFFFF);
    auto opaque = at(7, 0xFFFF0000);
    auto farGlass = at(20, 0x40FFFFFF);
    auto midGlass = at(10, 0x80FFFFFF);
    auto hidden = at(15, 0x80FFFFFF);
    hidden->SetTraversalOptions(RmTraverse::Pick);

    const TRmDrawList list = RmDrawList(*scene, view, 100, 100);
    ASSERT_EQ(list.Opaque.size(), 1u);
    ASSERT_EQ(list.Transparent.size(), 3u);
    EXPECT_NEAR(list.Transparent[0].Depth, 20.5, 1e-4);
    EXPECT_NEAR(list.Transparent[1].Depth, 10.5, 1e-4);
    EXPECT_NEAR(list.Transparent[2].Depth, 5.5, 1e-4);
    // The back clip reaches the farthest corner of what is drawn.
    EXPECT_NEAR(list.Back, std::sqrt(1 + 21 * 21) * 1.01f, 1e-3);
}
