/*
 * Checks that TGlRenderer turns an RmDrawList, built from a TRmFrame tree and a TRmViewport, into
 * a W by H QImage whose pixels sit where the viewport's Project maths puts the geometry. Each test
 * first opens its renderer through REQUIRE_GL, builds a small scene (most often a TTopView looking
 * straight down), renders once, then samples single pixels with expectColour, which allows a few
 * levels of difference per channel. The tests cover lit colour and placement, which way a wrapped
 * texture lies, fog, decal transparency, and whether a shown TD3DWorldWidget paints the same frame
 * its world drew.
 */
#include "scene/gl/gl_renderer.h"
#include "scene/rm/rm_draw_list.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_light.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/rm/rm_viewport.h"
#include "scene/simulator/d3d_world_widget.h"

#include "scene/world_fixture.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

#include <cmath>

namespace {

// With W = 128 and a TTopView field of 10 m from the centre to the east edge, one metre is 64 / 10
// = 6.4 pixels, the scale the tests below work with.
constexpr int W = 128, H = 96;

// The OpenGL groups need a context: under xvfb-run they run; elsewhere they skip, unless
// VELKOR_REQUIRE_GL says a missing context is a failure.
#define REQUIRE_GL(renderer)                                                                                          \
    do {                                                                                                              \
        QString why;                                                                                                  \
        if (!(renderer).Open(&why)) {                                                                                 \
            if (qEnvironmentVariable("VELKOR_REQUIRE_GL") == QLatin1String("1"))                                      \
                FAIL() << "no OpenGL context: " << qPrintable(why);                                                   \
            GTEST_SKIP() << qPrintable(TGlRenderer::NoContextText());                                                 \
        }                                                                                                             \
    } while (false)

// A flat square of side 2 * Half at y = 0, facing up.
std::shared_ptr<TRmMesh> flatSquare(float Half, TRmColour Colour, const std::shared_ptr<TRmTexture>& Texture = nullptr)
{
    TRmMeshBuilder b;
    const std::vector<TD3DVector> v{{-Half, 0, -Half}, {-Half, 0, Half}, {Half, 0, Half}, {Half, 0, -Half}};
    const std::vector<TD3DVector> n{{0, 1, 0}};
    // The words give one face: a corner count of 4, then a vertex index and a normal index for
    // each corner, every corner using normal 0, the single upward normal.
    const uint32_t words[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
    b.AddFaces(v, n, words, std::size(words));
    b.SetColor(Colour);
    if (Texture) {
        b.SetTexture(Texture);
        TRmWrap wrap;
        // The wrap starts at the corner at x = -Half, z = -Half (the south-west one in a TTopView)
        // and projects along y onto the face.
        wrap.Origin = {-Half, 0, -Half};
        wrap.Direction = {0, 1, 0};
        wrap.Up = {0, 0, 1};
        // A scale of -1 / (2 * Half) lets one copy of the texture span the whole side; for the 12
        // m chart below Half = 6, so -1/12 per metre, and that test checks which texel lands in
        // each corner.
        wrap.SU = -1 / (2 * Half);
        wrap.SV = -1 / (2 * Half);
        b.ApplyWrap(wrap);
    }
    return b.CreateMesh();
}

// A scene seen from straight above, north up, through an orthographic camera: Field metres from
// the centre to the picture's east edge; a light shining down.
struct TTopView
{
    std::shared_ptr<TRmFrame> scene = TRmFrame::Create();
    // The camera is made a child of scene, the root frame the draw list is built from.
    std::shared_ptr<TRmFrame> camera = TRmFrame::Create(scene);
    TRmViewport viewport;

    explicit TTopView(float Field)
    {
        // Twenty metres up, looking down -y with +z as the picture's up, so north (+z) is the top
        // edge and east (+x) the right edge; in an orthographic view the height does not change
        // the scale.
        camera->SetPosition(nullptr, {0, 20, 0});
        camera->SetOrientation(nullptr, {0, -1, 0}, {0, 0, 1});
        viewport.SetCamera(camera);
        viewport.SetProjection(TRmProjection::Orthographic);
        viewport.SetField(Field);
        auto sun = TRmFrame::Create(scene);
        // The light takes the camera's orientation, so it shines straight down onto faces whose
        // normal points up, such as flatSquare's.
        sun->SetOrientation(nullptr, {0, -1, 0}, {0, 0, 1});
        sun->AddLight(std::make_shared<TRmLight>(TRmLightType::Directional));
        // An opaque background with blue 0x40; the tests expect qRgb(0, 0, 0x40) wherever nothing
        // is drawn.
        scene->SetSceneBackground(0xFF000040);
    }

    QImage draw(TGlRenderer& r)
    {
        QImage frame;
        QString why;
        // EXPECT rather than ASSERT: a failed render marks the test failed, and the frame is still
        // returned to the caller's checks.
        EXPECT_TRUE(r.Render(RmDrawList(*scene, viewport, W, H), frame, &why)) << qPrintable(why);
        return frame;
    }
};

void expectColour(const QImage& image, int x, int y, QRgb want, int tolerance = 8)
{
    // Alpha is not compared; only red, green and blue, each within the tolerance.
    const QRgb got = image.pixel(x, y);
    EXPECT_NEAR(qRed(got), qRed(want), tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(qGreen(got), qGreen(want), tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(qBlue(got), qBlue(want), tolerance) << "at " << x << "," << y;
}

} // namespace

// The square of side 4 centred at east 5, north 2.5 spans x 3..7 and z 0.5..4.5; its upward face
// meets the downward light head on and is expected in plain red.
TEST(GlRender, LitRedQuadWhereTheMathsPutsIt)
{
    TGlRenderer r;
    REQUIRE_GL(r);
    TTopView view(10);
    auto quad = TRmFrame::Create(view.scene);
    quad->SetPosition(nullptr, {5, 0, 2.5f});
    quad->AddVisual(flatSquare(2, 0xFFFF0000));
    const QImage frame = view.draw(r);
    ASSERT_EQ(frame.size(), QSize(W, H));

    // Its corners, projected: 6.4 pixels a metre, east right, north up.
    float x0, y0, x1, y1;
    ASSERT_TRUE(view.viewport.Project({3, 0, 4.5f}, W, H, 100, x0, y0));   // north-west corner
    ASSERT_TRUE(view.viewport.Project({7, 0, 0.5f}, W, H, 100, x1, y1));   // south-east corner
    // North-west corner (3, 4.5): x = 64 + 3 * 6.4 = 83.2, y = 48 - 4.5 * 6.4 = 19.2; the
    // south-east one gives 108.8, 44.8, so the middle sample is at (96, 32).
    EXPECT_NEAR(x0, 83.2, 0.01);
    EXPECT_NEAR(y0, 19.2, 0.01);
    expectColour(frame, int((x0 + x1) / 2), int((y0 + y1) / 2), qRgb(255, 0, 0));
    // Samples two pixels in from each corner show that the edges, not just the middle, are where
    // the maths puts them.
    expectColour(frame, int(x0) + 2, int(y0) + 2, qRgb(255, 0, 0));
    expectColour(frame, int(x1) - 2, int(y1) - 2, qRgb(255, 0, 0));
    // Just outside it, the background.
    expectColour(frame, int(x0) - 3, int((y0 + y1) / 2), qRgb(0, 0, 0x40));
    expectColour(frame, int((x0 + x1) / 2), int(y1) + 3, qRgb(0, 0, 0x40));
    expectColour(frame, 10, 80, qRgb(0, 0, 0x40));
    EXPECT_FALSE(r.RendererName().isEmpty());
}

TEST(GlRender, WrappedPictureShowsItsTopLeftTexelAtTheNorthWest)
{
    TGlRenderer r;
    REQUIRE_GL(r);
    TTopView view(10);
    // Each texel of the 2 by 2 picture covers a 6 m quarter of the 12 m chart.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));     // top left
    picture.setPixel(1, 0, qRgb(0, 255, 0));     // top right
    picture.setPixel(0, 1, qRgb(0, 0, 255));     // bottom left
    picture.setPixel(1, 1, qRgb(255, 255, 255));
    auto chart = TRmFrame::Create(view.scene);
    chart->AddVisual(flatSquare(6, 0xFFFFFFFF, std::make_shared<TRmTexture>(picture, QStringLiteral("chart.bmp"))));
    const QImage frame = view.draw(r);
    // Texel centres: 3 m from the centre of the 12 m chart, each way.
    const auto at = [&](float e, float n) {
        float x, y;
        EXPECT_TRUE(view.viewport.Project({e, 0, n}, W, H, 100, x, y));
        return QPoint(int(x), int(y));
    };
    // at(-3, 3) is (64 - 19.2, 48 - 19.2), truncated to (44, 28): the middle of the north-west
    // quarter.
    QPoint p = at(-3, 3);
    expectColour(frame, p.x(), p.y(), qRgb(255, 0, 0), 12);   // north-west
    p = at(3, 3);
    expectColour(frame, p.x(), p.y(), qRgb(0, 255, 0), 12);
    p = at(-3, -3);
    expectColour(frame, p.x(), p.y(), qRgb(0, 0, 255), 12);
    p = at(3, -3);
    expectColour(frame, p.x(), p.y(), qRgb(255, 255, 255), 12);
}

TEST(GlRender, FogColoursAFarQuad)
{
    TGlRenderer r;
    REQUIRE_GL(r);
    auto scene = TRmFrame::Create();
    auto camera = TRmFrame::Create(scene);   // at the origin, looking north
    TRmViewport viewport;
    viewport.SetCamera(camera);
    viewport.SetField(0.5f);
    auto lamp = TRmFrame::Create(scene);
    // Only ambient light, so each square shows its own flat colour unless fog changes it.
    lamp->AddLight(std::make_shared<TRmLight>(TRmLightType::Ambient));
    scene->SetSceneFogEnable(true);
    scene->SetSceneFogColor(0xFF00FF00);
    // The squares placed below sit at 5 m and 30 m, on either side of the fog's first two values.
    scene->SetSceneFogParams(10, 20, 0.5f);
    scene->SetSceneBackground(0xFF000000);
    // A white square standing across the view at 30 m (beyond the fog's end), and a red one at
    // 5 m (before its start) covering the left half.
    const auto standing = [&](float e, float n, float half, TRmColour c) {
        auto f = TRmFrame::Create(scene);
        f->SetPosition(nullptr, {e, 0, n});
        f->SetOrientation(nullptr, {0, 1, 0}, {0, 0, -1});   // its up (y) now faces the camera
        f->AddVisual(flatSquare(half, c));
    };
    // The far square is 80 m wide and fills the view behind; the near one spans east -5..0.
    standing(0, 30, 40, 0xFFFFFFFF);
    standing(-2.5f, 5, 2.5f, 0xFFFF0000);
    QImage frame;
    ASSERT_TRUE(r.Render(RmDrawList(*scene, viewport, W, H), frame));
    // x = 118 lies right of centre, where only the far square shows; x = 20 lies over the red one.
    expectColour(frame, W - 10, H / 2, qRgb(0, 255, 0));   // far: all fog
    expectColour(frame, 20, H / 2, qRgb(255, 0, 0));       // near: its own colour
}

TEST(GlRender, DecalBlackBorderShowsTheBackground)
{
    TGlRenderer r;
    REQUIRE_GL(r);
    TTopView view(10);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // White 4 by 4 texels inside an 8 by 8 black picture: across the 8 m decal the white covers
    // -2..2 m from the centre and the black border 2..4 m.
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    auto sprite = std::make_shared<TRmTexture>(picture, QStringLiteral("ping.bmp"));
    // Origin 4, 4 is the picture's middle, so the decal is centred on its frame at the scene's
    // centre, pixel (64, 48).
    sprite->SetDecalOrigin(4, 4);
    sprite->SetDecalSize(8, 8);   // 51 pixels across: 4 m a side each way
    sprite->SetDecalTransparency(true);
    auto at = TRmFrame::Create(view.scene);
    at->SetPosition(nullptr, {0, 0, 0});
    at->AddVisual(sprite);
    QImage frame = view.draw(r);
    // The centre shows white; the border samples use 3 * 6.4 = 19.2, truncated to 19, so x = 83.
    expectColour(frame, W / 2, H / 2, qRgb(255, 255, 255));
    // 3 m east of the centre lies in the black border: the background shows through.
    expectColour(frame, W / 2 + int(3 * 6.4), H / 2, qRgb(0, 0, 0x40));
    // Without transparency the border is black.
    sprite->SetDecalTransparency(false);
    // The second draw goes through a newly opened renderer rather than r; its Open is asserted,
    // since REQUIRE_GL has already found a context.
    TGlRenderer fresh;
    ASSERT_TRUE(fresh.Open());
    frame = view.draw(fresh);
    expectColour(frame, W / 2 + int(3 * 6.4), H / 2, qRgb(0, 0, 0));
}

TEST(GlRender, TheWorldWidgetShownPaintsTheFrameTheRendererDrew)
{
    // probe only decides, through REQUIRE_GL, whether the test runs; nothing is drawn with it.
    TGlRenderer probe;
    REQUIRE_GL(probe);
    WorldTest::TSceneFolder folder;
    TestSupport::TScriptedShellPrompts prompts;
    // A floor grid and a box model are written into the scene folder, then an ini naming the floor
    // as seabed and sonar seabed, the box as the ROV's body, and one camera.
    folder.flatGrid(QStringLiteral("Media/floor.ENZ"), 4, 4, 10, -20);
    folder.box(QStringLiteral("Media/rov.x"), {-1, -0.5f, -1}, {1, 0.5f, 1}, 0xFFFFCC00);
    const QString scene = folder.scene(QStringLiteral("small.ini"), {
        QStringLiteral("[MODEL]"), QStringLiteral("MEDIAFILEPATH=Media\\"), QStringLiteral("MODELITEMS=SEABED"),
        QStringLiteral("SEABED=floor.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Floor,0,0,floor.ENZ,FALSE,TRUE"),
        QStringLiteral("SONARSEABED=floor.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Floor,0,0,floor.ENZ,FALSE,TRUE"),
        QStringLiteral("VEHICLES=ROV1"), QStringLiteral("[ROV1]"), QStringLiteral("CLASS=ROV"),
        QStringLiteral("BODY=rov.x,0,1,1,1,20,20,-15,0,1,0,0,0,1,ROV"),
        QStringLiteral("CAMERA1=,0,1,1,1,0,-6,2,0,1,-0.4,0,0.4,1,Cam,45,3,,0.5,0.5")});
    TD3DWorldWidget widget;
    widget.resize(160, 120);
    widget.World().SetParticlesEnabled(false);
    widget.World().SetLightIntensity(1);
    widget.World().SetIniFile(scene);
    widget.World().Initialize();
    // When the scene is refused, the world's pending messages say why.
    ASSERT_TRUE(widget.World().Initialized()) << qPrintable(widget.World().PendingMessages().join(u'\n'));
    widget.World().CaptionTime = 2000;   // no caption over the picture
    widget.show();
    QElapsedTimer t;
    t.start();
    // Waits up to 20 s, pumping events in 50 ms slices, for the world's first frame.
    while (widget.World().LastFrame().isNull() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage drawn = widget.World().LastFrame();
    ASSERT_FALSE(drawn.isNull());
    // With rendering stopped, the grab below shows the same frame that was drawn, not a newer one.
    widget.World().SetRenderScene(false);   // the frame stays as it is
    // Equal sizes show the frame is drawn at the widget's 160 by 120; RGB32 matches the form the
    // pixels are compared in.
    const QImage grabbed = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), drawn.size());
    // The seabed fills part of the frame: not all one colour.
    EXPECT_NE(drawn.pixel(80, 110), drawn.pixel(80, 2));
    // The centre, two corners and the bottom middle must match the drawn frame within 2 per
    // channel.
    for (const QPoint p : {QPoint(80, 60), QPoint(5, 5), QPoint(150, 110), QPoint(80, 110)})
        expectColour(grabbed, p.x(), p.y(), drawn.pixel(p), 2);
}
