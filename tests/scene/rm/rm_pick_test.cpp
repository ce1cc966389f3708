#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_pick.h"

#include "scene/world_fixture.h"

#include <gtest/gtest.h>

using WorldTest::ExpectNear;

namespace {

// A square of side 2 * Half at height Y, centred on the frame's origin.
std::shared_ptr<TRmMesh> floorSquare(float Half, float Y)
{
    TRmMeshBuilder b;
    const std::vector<TD3DVector> v{{-Half, Y, -Half}, {-Half, Y, Half}, {Half, Y, Half}, {Half, Y, -Half}};
    const std::vector<TD3DVector> n{{0, 1, 0}};
    const uint32_t words[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
    b.AddFaces(v, n, words, std::size(words));
    return b.CreateMesh();
}

} // namespace

TEST(RmPick, FirstHitAlongTheRayInWorldPosition)
{
    auto scene = TRmFrame::Create();
    auto floor = TRmFrame::Create(scene);
    floor->SetPosition(nullptr, {10, -5, 10});
    floor->AddVisual(floorSquare(50, 0));
    auto shelf = TRmFrame::Create(scene);
    shelf->SetPosition(nullptr, {0, -2, 0});
    shelf->AddVisual(floorSquare(1, 0));

    // Down through the shelf first.
    auto hit = RmRayPick(*scene, nullptr, {0.5f, 0, 0.5f}, {0, -1, 0});
    ASSERT_TRUE(hit);
    ExpectNear(*hit, {0.5f, -2, 0.5f});
    // Beside the shelf, the floor.
    hit = RmRayPick(*scene, nullptr, {5, 0, 5}, {0, -1, 0});
    ASSERT_TRUE(hit);
    ExpectNear(*hit, {5, -5, 5});
    // Pointing away: nothing.
    EXPECT_FALSE(RmRayPick(*scene, nullptr, {5, 0, 5}, {0, 1, 0}));
    // From below, upward: the floor's underside.
    hit = RmRayPick(*scene, nullptr, {5, -20, 5}, {0, 1, 0});
    ASSERT_TRUE(hit);
    ExpectNear(*hit, {5, -5, 5});
    // Relative to a frame: its coordinates in and out.
    hit = RmRayPick(*scene, floor.get(), {0, 3, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    ExpectNear(*hit, {0, 0, 0});
    EXPECT_FALSE(RmRayPick(*scene, nullptr, {0, 0, 0}, {0, 0, 0}));
}

TEST(RmPick, PickOnlyFramesAreHitHiddenMeshesAndUnpickableFramesAreNot)
{
    auto scene = TRmFrame::Create();
    auto seabed = TRmFrame::Create(scene);
    seabed->AddVisual(floorSquare(10, -10));
    seabed->SetTraversalOptions(RmTraverse::Pick);   // not drawn, still hit
    auto hit = RmRayPick(*scene, nullptr, {0, 0, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->y, -10);

    auto ghost = TRmFrame::Create(scene);
    auto mesh = floorSquare(10, -3);
    mesh->SetHidden(true);
    ghost->AddVisual(mesh);
    hit = RmRayPick(*scene, nullptr, {0, 0, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->y, -10);

    auto drawnOnly = TRmFrame::Create(scene);
    drawnOnly->AddVisual(floorSquare(10, -5));
    drawnOnly->SetTraversalOptions(RmTraverse::Draw);
    hit = RmRayPick(*scene, nullptr, {0, 0, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->y, -10);
    // Children of an unpickable frame go with it.
    auto under = TRmFrame::Create(drawnOnly);
    under->AddVisual(floorSquare(10, -1));
    hit = RmRayPick(*scene, nullptr, {0, 0, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->y, -10);
}
