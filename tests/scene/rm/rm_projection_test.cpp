#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_viewport.h"

#include <gtest/gtest.h>

namespace {

struct TPixel
{
    float x = -1, y = -1;
};

TPixel project(const TRmViewport& v, const TD3DVector& p, int w, int h)
{
    TPixel px;
    EXPECT_TRUE(v.Project(p, w, h, 1000, px.x, px.y));
    return px;
}

} // namespace

TEST(RmProjection, PerspectiveFieldFillsTheLargerSide)
{
    auto camera = TRmFrame::Create();
    camera->SetOrientation(nullptr, {0, 0, 1}, {0, 1, 0});   // looking north
    TRmViewport v;
    v.SetCamera(camera);
    v.SetFront(1);
    v.SetField(0.5f);   // +-0.5 at unit distance: 45 degrees to either side

    struct TCase
    {
        int w, h;
        TD3DVector p;
        float x, y;
    };
    const TCase cases[] = {
        {200, 100, {0, 0, 10}, 100, 50},     // straight ahead: the centre
        {200, 100, {5, 0, 10}, 200, 50},     // east on the right edge
        {200, 100, {-5, 0, 10}, 0, 50},
        {200, 100, {0, 2.5f, 10}, 100, 0},   // landscape: the height takes half the field
        {100, 200, {2.5f, 0, 10}, 100, 100}, // portrait: the width takes half
        {100, 200, {0, -5, 10}, 50, 200},
    };
    for (const TCase& c : cases) {
        const TPixel px = project(v, c.p, c.w, c.h);
        EXPECT_NEAR(px.x, c.x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(px.y, c.y, 0.01) << c.w << "x" << c.h;
    }
    // Behind the camera is not on the picture.
    float x, y;
    EXPECT_FALSE(v.Project({0, 0, -3}, 200, 100, 1000, x, y));
}

TEST(RmProjection, OrthographicFromAboveNorthUp)
{
    auto camera = TRmFrame::Create();
    camera->SetPosition(nullptr, {100, 50, 200});
    camera->SetOrientation(nullptr, {0, -1, 0}, {0, 0, 1});
    TRmViewport v;
    v.SetCamera(camera);
    v.SetProjection(TRmProjection::Orthographic);
    v.SetFront(1);
    v.SetField(10);   // half the width of a landscape picture, in metres

    const TPixel centre = project(v, {100, 0, 200}, 200, 100);
    EXPECT_NEAR(centre.x, 100, 0.01);
    EXPECT_NEAR(centre.y, 50, 0.01);
    const TPixel east = project(v, {110, 0, 200}, 200, 100);
    EXPECT_NEAR(east.x, 200, 0.01);
    const TPixel north = project(v, {100, -20, 205}, 200, 100);   // height does not matter
    EXPECT_NEAR(north.x, 100, 0.01);
    EXPECT_NEAR(north.y, 0, 0.01);
    // Portrait: 10 m is half the height.
    const TPixel south = project(v, {100, 0, 190}, 100, 200);
    EXPECT_NEAR(south.y, 200, 0.01);
}

TEST(RmProjection, PlaneAndFieldTheLaterCallWins)
{
    auto camera = TRmFrame::Create();
    TRmViewport v;
    v.SetCamera(camera);
    v.SetFront(2);
    v.SetField(0.1f);
    float l, r, b, t;
    v.FrontRect(100, 100, l, r, b, t);
    EXPECT_FLOAT_EQ(r, 0.2f);   // perspective: f * front
    EXPECT_FLOAT_EQ(b, -0.2f);
    v.SetPlane(-0.5f, 0.5f, -0.25f, 0.75f);
    v.FrontRect(100, 100, l, r, b, t);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.75f);
    EXPECT_FLOAT_EQ(v.GetField(), 0.25f);   // half width at unit distance
    // Landscape squeezes the plane's height about its centre.
    v.FrontRect(200, 100, l, r, b, t);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FLOAT_EQ(t, 0.5f);
    v.SetField(0.05f);
    EXPECT_FLOAT_EQ(v.GetField(), 0.05f);
    v.FrontRect(100, 100, l, r, b, t);
    EXPECT_FLOAT_EQ(r, 0.1f);
    // Orthographic: the field is in world units.
    v.SetProjection(TRmProjection::Orthographic);
    v.FrontRect(100, 100, l, r, b, t);
    EXPECT_FLOAT_EQ(r, 0.05f);
}

TEST(RmProjection, BackClipReachesTheFarthestCornerOfWhatIsDrawn)
{
    auto camera = TRmFrame::Create();
    camera->SetPosition(nullptr, {0, 0, 0});
    TRmViewport v;
    v.SetCamera(camera);
    v.SetFront(1);
    TRmBox box;
    EXPECT_FLOAT_EQ(v.BackClip(box), 2);   // nothing drawn: front + 1
    box.Add({-3, 0, 0});
    box.Add({3, 4, 0});
    EXPECT_NEAR(v.BackClip(box), 5 * 1.01f, 1e-4);
    // Moving the camera moves the back clip with it.
    camera->SetPosition(nullptr, {0, 0, -12});
    EXPECT_NEAR(v.BackClip(box), 13 * 1.01f, 1e-4);
    // A box close to the camera still leaves front + 1.
    TRmBox near;
    near.Add({0, 0, -11.9f});
    EXPECT_FLOAT_EQ(v.BackClip(near), 2);
}
