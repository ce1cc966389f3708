#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_maths.h"

#include "scene/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using WorldTest::ExpectNear;

namespace {

constexpr float HalfPi = RmPi / 2;

} // namespace

TEST(RmFrames, BasisRuleMakesXEastFacingNorthAndRefusesDegenerateInput)
{
    struct TCase
    {
        TD3DVector dir, up, x, y, z;
    };
    const TCase cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // north, up: x east
        {{0, 0, 5}, {0, 3, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // lengths do not matter
        {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // looking down, north up: x east
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},    // east: x south
        {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // up made square to the direction
    };
    for (const TCase& c : cases) {
        TD3DVector x, y, z;
        ASSERT_TRUE(RmBasis(c.dir, c.up, x, y, z));
        ExpectNear(x, c.x);
        ExpectNear(y, c.y);
        ExpectNear(z, c.z);
    }
    TD3DVector x, y, z;
    EXPECT_FALSE(RmBasis({0, 0, 0}, {0, 1, 0}, x, y, z));
    EXPECT_FALSE(RmBasis({0, 0, 1}, {0, 0, 0}, x, y, z));
    EXPECT_FALSE(RmBasis({0, 0, 1}, {0, 0, -2}, x, y, z));
    EXPECT_FALSE(RmBasis({NAN, 0, 1}, {0, 1, 0}, x, y, z));

    // A frame keeps its orientation when asked for a degenerate one.
    auto f = TRmFrame::Create();
    ASSERT_TRUE(f->SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(f->SetOrientation(nullptr, {0, 1, 0}, {0, 1, 0}));
    TD3DVector d, u;
    f->GetOrientation(nullptr, d, u);
    ExpectNear(d, {1, 0, 0});
    ExpectNear(u, {0, 1, 0});
}

TEST(RmFrames, PlacementRelativeToAnyFrame)
{
    auto root = TRmFrame::Create();
    auto parent = TRmFrame::Create(root);
    parent->SetPosition(nullptr, {10, 0, 0});
    parent->SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0});   // facing east
    auto child = TRmFrame::Create(parent);
    child->SetPosition(parent.get(), {0, 0, 2});   // 2 ahead of the parent: east of it

    ExpectNear(child->GetPosition(nullptr), {12, 0, 0});
    ExpectNear(child->GetPosition(parent.get()), {0, 0, 2});
    ExpectNear(child->Transform().Position(), {0, 0, 2});

    // Relative to a sibling frame elsewhere.
    auto other = TRmFrame::Create(root);
    other->SetPosition(nullptr, {0, 5, 0});
    child->SetPosition(other.get(), {1, 1, 1});
    ExpectNear(child->GetPosition(nullptr), {1, 6, 1});
    ExpectNear(child->GetPosition(other.get()), {1, 1, 1});

    // Orientation relative to the parent turns with it.
    child->SetOrientation(parent.get(), {0, 0, 1}, {0, 1, 0});
    TD3DVector d, u;
    child->GetOrientation(nullptr, d, u);
    ExpectNear(d, {1, 0, 0});

    // A separate root is a world of its own.
    auto sonar = TRmFrame::Create();
    sonar->SetPosition(nullptr, {100, 0, 0});
    auto copy = TRmFrame::Create(sonar);
    copy->SetPosition(sonar.get(), {1, 0, 0});
    ExpectNear(copy->GetPosition(nullptr), {101, 0, 0});
    EXPECT_EQ(copy->Root(), sonar.get());
    EXPECT_EQ(child->Root(), root.get());
}

TEST(RmFrames, OrientationRoundTrip)
{
    auto parent = TRmFrame::Create();
    parent->SetOrientation(nullptr, {1, 1, 0}, {0, 0, 1});
    parent->SetPosition(nullptr, {3, -4, 5});
    auto f = TRmFrame::Create(parent);
    const std::pair<TD3DVector, TD3DVector> cases[] = {
        {{0, 0, 1}, {0, 1, 0}}, {{1, 2, 3}, {0, 1, 0}}, {{-0.3f, -0.9f, 0.1f}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}}};
    for (const TRmFrame* ref : std::initializer_list<const TRmFrame*>{nullptr, parent.get()}) {
        for (const auto& [dir, up] : cases) {
            ASSERT_TRUE(f->SetOrientation(ref, dir, up));
            TD3DVector d, u, x, y, z;
            f->GetOrientation(ref, d, u);
            ASSERT_TRUE(RmBasis(dir, up, x, y, z));
            ExpectNear(d, z);
            ExpectNear(u, y);
        }
    }
}

TEST(RmFrames, RotationCombinedBeforeTurnsInTheFramesOwnAxes)
{
    // Facing north, up: x is east. A positive turn about z takes x toward y.
    auto f = TRmFrame::Create();
    f->SetPosition(nullptr, {1, 2, 3});
    f->SetOrientation(nullptr, {0, 0, 1}, {0, 1, 0});
    f->AddRotation(TRmCombine::Before, {0, 0, 1}, HalfPi);
    ExpectNear(f->WorldTransform().Axis(0), {0, 1, 0});
    ExpectNear(f->WorldTransform().Axis(1), {-1, 0, 0});
    ExpectNear(f->GetPosition(nullptr), {1, 2, 3});

    // Before acts in the frame's axes: facing east, a turn about its own z rolls it about east.
    auto g = TRmFrame::Create();
    g->SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0});
    g->AddRotation(TRmCombine::Before, {0, 0, 1}, HalfPi);
    TD3DVector d, u;
    g->GetOrientation(nullptr, d, u);
    ExpectNear(d, {1, 0, 0});
    ExpectNear(u, {0, 0, 1});

    // After acts in the parent's axes: the same turn about the world's z swings the direction.
    auto h = TRmFrame::Create();
    h->SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0});
    h->AddRotation(TRmCombine::After, {0, 0, 1}, HalfPi);
    h->GetOrientation(nullptr, d, u);
    ExpectNear(d, {0, 1, 0});

    // Replace sets the rotation and keeps the position. A positive turn about up takes north to
    // east, as a compass turns.
    f->AddRotation(TRmCombine::Replace, {0, 1, 0}, HalfPi);
    ExpectNear(f->WorldTransform().Axis(2), {1, 0, 0});
    ExpectNear(f->GetPosition(nullptr), {1, 2, 3});

    // AddTransform replaces the matrix as given.
    TRmMatrix m = RmRotation({0, 1, 0}, HalfPi);
    m.SetPosition({7, 8, 9});
    f->AddTransform(TRmCombine::Replace, m);
    ExpectNear(f->GetPosition(nullptr), {7, 8, 9});
    f->GetOrientation(nullptr, d, u);
    ExpectNear(d, {1, 0, 0});
}

TEST(RmFrames, ChildrenMoveBetweenParentsAndOutliveNoParent)
{
    auto a = TRmFrame::Create();
    auto b = TRmFrame::Create();
    auto c = TRmFrame::Create(a);
    c->SetPosition(a.get(), {1, 0, 0});
    b->AddChild(c);
    EXPECT_EQ(c->Parent(), b.get());
    EXPECT_TRUE(a->Children().empty());
    ExpectNear(c->GetPosition(b.get()), {1, 0, 0});
    // No loops: a frame cannot go under its own child.
    c->AddChild(b);
    EXPECT_EQ(b->Parent(), nullptr);
    b.reset();
    EXPECT_EQ(c->Parent(), nullptr);
}

TEST(RmFrames, ChildrenLetGoInAnyOrderLeaveTheRestInOrder)
{
    auto root = TRmFrame::Create();
    std::vector<std::shared_ptr<TRmFrame>> kids;
    for (int k = 0; k < 8; ++k)
        kids.push_back(TRmFrame::Create(root));
    const auto names = [&] {
        std::vector<int> at;
        for (const auto& c : root->Children())
            at.push_back(int(std::find(kids.begin(), kids.end(), c) - kids.begin()));
        return at;
    };
    root->DeleteChild(kids[0].get());
    root->DeleteChild(kids[5].get());
    root->DeleteChild(kids[5].get());   // twice: nothing more
    auto stranger = TRmFrame::Create();
    root->DeleteChild(stranger.get());  // not a child: nothing
    root->DeleteChild(nullptr);
    EXPECT_EQ(names(), (std::vector<int>{1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(kids[0]->Parent(), nullptr);
    EXPECT_EQ(kids[5]->Parent(), nullptr);
    // Back again: at the end; a child moved elsewhere leaves; one let go while others wait.
    root->AddChild(kids[0]);
    stranger->AddChild(kids[2]);
    root->DeleteChild(kids[7].get());
    root->DeleteChild(kids[1].get());
    EXPECT_EQ(names(), (std::vector<int>{3, 4, 6, 0}));
    EXPECT_EQ(kids[2]->Parent(), stranger.get());
    root->DeleteChild(kids[0].get());
    EXPECT_EQ(names(), (std::vector<int>{3, 4, 6}));

    // A vehicle of a hundred thousand instruments is let go front first, as its lists are.
    std::vector<std::shared_ptr<TRmFrame>> many;
    for (int k = 0; k < 100000; ++k)
        many.push_back(TRmFrame::Create(root));
    for (const auto& f : many)
        root->DeleteChild(f.get());
    EXPECT_EQ(names(), (std::vector<int>{3, 4, 6}));
    // The root goes with gaps of its own: the children it still has are told.
    root->DeleteChild(kids[3].get());
    root.reset();
    EXPECT_EQ(kids[4]->Parent(), nullptr);
    EXPECT_EQ(kids[6]->Parent(), nullptr);
}
