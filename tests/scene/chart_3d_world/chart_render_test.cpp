#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/gl/gl_renderer.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"

#include "scene/chart_3d_world/chart_fixture.h"
#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The chart world drawn through OpenGL: its default scene on a fresh data folder, a 2000 x 1000 m
// chart with a colour per quadrant fitted to a 160 x 80 view (12.5 m a pixel), the observer over
// the chart's centre, as the window sets them up (another view size may be set before Open).
class TChartRenderRig : public WorldTest::TWorldRig
{
public:
    int W = 160, H = 80;

    bool Open(QString& Why)
    {
        TGlRenderer probe;
        if (!probe.Open(&Why))
            return false;
        world = std::make_unique<TCN_D3DWorldModel>();
        world->SetRegistry(&settings);
        world->Loaded();
        world->Initialize();
        if (!world->Initialized()) {
            Why = world->PendingMessages().join(u'|');
            return false;
        }
        world->SetLightIntensity(1);
        world->Resize(W, H);
        world->SetPixelsPerInch(96);
        world->SetMapInfo(ChartTest::MapInfo(QStringLiteral("Quadrants"),
                                             ChartTest::QuadrantChart(folder, QStringLiteral("quadrants.bmp")), 2000,
                                             1000, 400000, 5800000));
        TNavDisplayInfo display;
        world->GetNavDisplayInfo(display);
        world->SetMapScale(display.FitScale);
        world->GetCurrentCamera()->SetOrthoField(float(world->GetViewField()));
        TMobile& observer = *world->Mobiles[0];
        observer.SetPosition({1000, observer.GetPosition().y, 500});
        world->SetViewCentre(observer.GetPosition());
        const TChartGridPos c = world->WorldToGrid(observer.GetPosition());
        world->ViewGeometry.ViewCentreE = c.E;
        world->ViewGeometry.ViewCentreN = c.N;
        return true;
    }

    // The host's ship's-head-up view at heading Degrees.
    void HeadUp(double Degrees)
    {
        const double r = Degrees * M_PI / 180;
        world->Mobiles[0]->Body->SetAttitude(0, 0, float(-r));
        world->SetViewRotation(r);
    }

    QImage Frame()
    {
        world->RenderFrame(16);
        return world->LastFrame();
    }

    std::unique_ptr<TCN_D3DWorldModel> world;
};

#define CHART_REQUIRE_GL(rig)                                                                                         \
    do {                                                                                                              \
        QString why;                                                                                                  \
        if (!(rig).Open(why)) {                                                                                       \
            if (qEnvironmentVariable("VELKOR_REQUIRE_GL") == QLatin1String("1"))                                      \
                FAIL() << "no OpenGL context: " << qPrintable(why);                                                   \
            GTEST_SKIP() << qPrintable(TGlRenderer::NoContextText());                                                 \
        }                                                                                                             \
    } while (false)

void expectChartColour(const QImage& Image, QPoint At, QRgb Want)
{
    ASSERT_TRUE(Image.rect().contains(At)) << At.x() << "," << At.y();
    const QRgb got = Image.pixel(At);
    EXPECT_NEAR(qRed(got), qRed(Want), 12) << "at " << At.x() << "," << At.y();
    EXPECT_NEAR(qGreen(got), qGreen(Want), 12) << "at " << At.x() << "," << At.y();
    EXPECT_NEAR(qBlue(got), qBlue(Want), 12) << "at " << At.x() << "," << At.y();
}

} // namespace

TEST(GlRender, ChartRenderNorthUpShowsTheNorthWestQuadrantAtTheTopLeft)
{
    TChartRenderRig rig;
    CHART_REQUIRE_GL(rig);
    const QImage frame = rig.Frame();
    ASSERT_EQ(frame.size(), QSize(rig.W, rig.H)) << qPrintable(rig.world->Notice());
    expectChartColour(frame, {20, 12}, ChartTest::NorthWest);
    expectChartColour(frame, {140, 12}, ChartTest::NorthEast);
    expectChartColour(frame, {20, 68}, ChartTest::SouthWest);
    expectChartColour(frame, {140, 68}, ChartTest::SouthEast);
}

TEST(GlRender, ChartRenderHeadUpAtNinetyDegreesPutsTheEastEdgeAtTheTop)
{
    TChartRenderRig rig;
    CHART_REQUIRE_GL(rig);
    rig.HeadUp(90);
    const QImage frame = rig.Frame();
    ASSERT_FALSE(frame.isNull()) << qPrintable(rig.world->Notice());
    // North to the left, east up: the chart's 1000 m north-south across the middle half.
    expectChartColour(frame, {50, 8}, ChartTest::NorthEast);
    expectChartColour(frame, {110, 8}, ChartTest::SouthEast);
    expectChartColour(frame, {50, 72}, ChartTest::NorthWest);
    expectChartColour(frame, {110, 72}, ChartTest::SouthWest);
    // Beyond the chart's north and south edges, the background.
    const QRgb left = frame.pixel(10, 40), right = frame.pixel(150, 40);
    EXPECT_LT(qRed(left) + qGreen(left) + qBlue(left), 40);
    EXPECT_LT(qRed(right) + qGreen(right) + qBlue(right), 40);
}

TEST(GlRender, ChartRenderGridPointsLandWhereTheRendererDrawsThem)
{
    TChartRenderRig rig;
    CHART_REQUIRE_GL(rig);
    for (const double heading : {0.0, 90.0, 30.0}) {
        rig.HeadUp(heading);
        const QImage frame = rig.Frame();
        ASSERT_FALSE(frame.isNull());
        // Points of each quadrant, 150 m inside its corner of the chart.
        const struct
        {
            double X, Z;
            QRgb Colour;
        } points[] = {{850, 650, ChartTest::NorthWest}, {1150, 650, ChartTest::NorthEast},
                      {850, 350, ChartTest::SouthWest}, {1150, 350, ChartTest::SouthEast}};
        for (const auto& p : points) {
            const QPoint s = rig.world->GridToScreen(400000 + p.X, 5800000 + p.Z);
            float px = 0, py = 0;
            ASSERT_TRUE(rig.world->Viewport().Project({float(p.X), 0, float(p.Z)}, rig.W,
                                                      rig.H, 5000, px, py));
            EXPECT_NEAR(s.x(), px, 1.0) << heading << ": " << p.X << "," << p.Z;
            EXPECT_NEAR(s.y(), py, 1.0) << heading << ": " << p.X << "," << p.Z;
            expectChartColour(frame, s, p.Colour);
        }
    }
}

namespace {

int changedPixels(const QImage& A, const QImage& B)
{
    int n = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            n += A.pixel(x, y) != B.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace

TEST(GlRender, ChartRenderOverlaysFollowTheirSwitchesInTheHeadUpView)
{
    // Grid lines stand 10 cm apart on the screen: a view wide enough for a few.
    TChartRenderRig rig;
    rig.W = 800;
    rig.H = 400;
    CHART_REQUIRE_GL(rig);
    TCN_D3DWorldModel& w = *rig.world;
    rig.HeadUp(90);
    w.SetNorthUp(false);
    TNavDisplayInfo info;
    w.GetNavDisplayInfo(info);
    const TChartGridPos c = w.WorldToGrid(w.ViewCentrePos());
    w.ViewGeometry.ViewOriginE = c.E - info.HalfViewWidth;
    w.ViewGeometry.ViewOriginN = c.N - info.HalfViewHeight;
    w.UpdateViewBounds();
    w.UpdateGrid();
    w.BuildGrid();
    w.SetPPIPosition({1000, 0, 500});
    w.SetPPIRange(50);   // 20 pixels at 2.5 m a pixel
    w.UpdatePPI();
    const QImage plain = rig.Frame();
    ASSERT_FALSE(plain.isNull());

    // The grid in the ship's-head-up view draws its ticks and labels without the PPI.
    w.GridOn = true;
    const QImage grid = rig.Frame();
    EXPECT_GT(changedPixels(plain, grid), 20);
    // The PPI: red rings about the ship.
    w.GridOn = false;
    w.PPIOn = true;
    const QImage ppi = rig.Frame();
    int red = 0;
    for (int x = 415; x <= 425; ++x) {
        const QRgb p = ppi.pixel(x, 200);
        red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90 ? 1 : 0;
    }
    EXPECT_GT(red, 0);
    // Both off: the frame as drawn.
    w.PPIOn = false;
    EXPECT_EQ(changedPixels(plain, rig.Frame()), 0);
}

namespace {

// A view that counts the frames it is shown.
class TCountingView : public TD3DWorldView
{
public:
    explicit TCountingView(QSize S) : size(S) {}
    bool Shown() const override { return true; }
    QSize SurfaceSize() const override { return size; }
    void ShowFrame(const QImage&) override { ++Frames; }
    void ShowNotice(const QString&) override {}

    QSize size;
    int Frames = 0;
};

// The chart world behind a counting view, its passes on the test's clock: the caption's two
// seconds already over, so nothing moves by itself.
class TPacedRig : public TChartRenderRig
{
public:
    qint64 now = 1000;
    std::unique_ptr<TCountingView> view;
    int ticks = 0;

    bool Open(QString& Why)
    {
        if (!TChartRenderRig::Open(Why))
            return false;
        world->SetClock([this] { return now; });
        world->CaptionTime = 2000;
        // The PPI's rings about the observer, shown once PPIOn.
        world->SetPPIPosition({1000, 0, 500});
        world->SetPPIRange(50);
        world->UpdatePPI();
        world->OnTick = [this](TD3DWorldModel*, int) { ++ticks; };
        view = std::make_unique<TCountingView>(QSize(W, H));
        world->SetView(view.get());
        return true;
    }
    ~TPacedRig()
    {
        if (world)
            world->SetView(nullptr);
    }

    // Frames shown over Ms of the test's clock, the world's timer calling when it armed it.
    int Run(qint64 Ms)
    {
        const int before = view->Frames;
        for (const qint64 end = now + Ms; now + world->TimerDueMs() <= end;) {
            now += world->TimerDueMs();
            world->IdleRender();
        }
        return view->Frames - before;
    }

    // Frames shown over Count passes of the timer's 16 ms.
    int Frames(int Count)
    {
        const int before = view->Frames;
        for (int k = 0; k < Count; ++k) {
            now += 16;
            world->IdleRender();
        }
        return view->Frames - before;
    }
};

} // namespace

TEST(GlRender, ChartWorldShowsAStillPictureOnceAndEachChangeOnce)
{
    TPacedRig rig;
    CHART_REQUIRE_GL(rig);
    TCN_D3DWorldModel& w = *rig.world;
    EXPECT_EQ(rig.Frames(1), 1);
    EXPECT_EQ(rig.Frames(8), 0);
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"an overlay switched on", [&] { w.PPIOn = true; }},
        {"the observer moved", [&] { w.Mobiles[0]->SetPosition({1010, w.Mobiles[0]->GetPosition().y, 500}); }},
        {"the view resized", [&] { rig.view->size = QSize(rig.W / 2, rig.H); }},
        {"the caption's time restarted", [&] { w.CaptionTime = 0; }},
    };
    for (const auto& c : changes) {
        c.change();
        EXPECT_EQ(rig.Frames(8), 1) << c.what;
    }
    // The caption goes after its two seconds: one frame without it, then none.
    EXPECT_EQ(rig.Frames(130), 1);
    EXPECT_EQ(rig.Frames(8), 0);
}

TEST(GlRender, ChartWorldFramesKeepThePaceAndAStillWorldRests)
{
    TPacedRig rig;
    CHART_REQUIRE_GL(rig);
    TCN_D3DWorldModel& w = *rig.world;
    ASSERT_EQ(rig.Frames(1), 1);
    // A change in the same millisecond as the last frame waits for the pace.
    w.PPIOn = true;
    EXPECT_FALSE(w.IdleRender());
    EXPECT_EQ(rig.view->Frames, 1);
    EXPECT_EQ(rig.Frames(1), 1);

    // Still for a fifth of a second: the passes rest, stepping nothing.
    rig.Frames(20);
    ASSERT_TRUE(w.Resting());
    const int ticks = rig.ticks;
    EXPECT_EQ(rig.Frames(10), 0);
    EXPECT_EQ(rig.ticks, ticks);
    // A change made without a word is seen by the next look, and drawn on the pass after.
    w.PPIOn = false;
    EXPECT_EQ(rig.Frames(2), 1);
    EXPECT_FALSE(w.Resting());
    EXPECT_EQ(rig.ticks, ticks + 1);

    // A fix wakes the world at once, and its mark's states run on every pass until they end.
    rig.Frames(20);
    ASSERT_TRUE(w.Resting());
    std::vector<int> lags;
    w.OnTick = [&](TD3DWorldModel*, int Lag) { lags.push_back(Lag); };
    w.UpdateMobileTrack(2, false, false, true, true);
    EXPECT_FALSE(w.Resting());
    EXPECT_GE(rig.Frames(1), 1);
    EXPECT_EQ(lags, (std::vector<int>{16}));   // one pass's time, not the time rested
    rig.Frames(20);
    EXPECT_FALSE(w.Resting());
}

TEST(GlRender, ChartWorldDrawsAFrameForEachFixAndBetweenOnlyWhatItsMarksChange)
{
    TPacedRig rig;
    CHART_REQUIRE_GL(rig);
    TCN_D3DWorldModel& w = *rig.world;
    rig.Run(500);
    ASSERT_TRUE(w.Resting());
    // A fix a second for 8 s: each moves the vehicle and its mark, which stays red for 10 s.
    int ticks = rig.ticks;
    for (int k = 0; k < 8; ++k) {
        w.Mobiles[2]->SetPosition({float(900 + 10 * k), 0, 500});
        w.UpdateMobileTrack(2, false, false, true, true);
        EXPECT_EQ(rig.Run(1000), 1) << "fix " << k;
    }
    EXPECT_EQ(rig.ticks - ticks, 8) << "one pass a fix: the red mark waits without passes";
    EXPECT_FALSE(w.Resting());
    // Then the mark blinks red and orange for 10 s each (a turn after 256 ms of passes), and
    // goes: a frame for each turn, and a pass for each frame but the few turns of state alone
    // and the fifth of a second of still passes before the world rests.
    ticks = rig.ticks;
    const int blinks = rig.Run(32000);
    EXPECT_GE(blinks, 2 * 10000 / 272);
    EXPECT_LE(blinks, 2 * 10000 / 256 + 8);
    EXPECT_LE(rig.ticks - ticks, blinks + 4 + 12);
    EXPECT_TRUE(w.Resting());
    EXPECT_EQ(rig.Run(5000), 0);
}
