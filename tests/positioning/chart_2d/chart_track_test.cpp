// The chart control offscreen: what it shows is where the view's conversions put it, it follows
// the view as it moves, hands the mouse on in grid coordinates and writes its options back.

#include "positioning/chart_2d/chart_rig.h"

#include "positioning/chart_2d/chart_track.h"
#include "support/widget_events.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace ChartTest;

namespace {

struct TrackRig : ChartRig
{
    std::unique_ptr<TChartTrack> track = std::make_unique<TChartTrack>();

    TChartView& view() { return track->View(); }

    // A 200 x 150 chart, two metres a pixel, shown at zoom 2 (a screen pixel a metre) in a
    // 640 x 480 control at 63.5 dpi, so grid lines lie 250 pixels apart.
    void showChart()
    {
        addChart(QStringLiteral("Harbour"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
        attach(view());
        track->resize(640, 480);
        track->show();
        view().SetScreenDpi(DpiFor2m);
        ASSERT_TRUE(view().LoadChart(QStringLiteral("Harbour"))) << view().Status().toStdString();
        view().ClampZoom = false;
        view().SetZoom(2);
        ASSERT_EQ(view().Width(), 640);
    }

    QImage grab() { return track->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

TEST(ChartTrackWidget, ShowsTheChartGridAndTrailWhereTheViewPutsThem)
{
    TrackRig r;
    EXPECT_DOUBLE_EQ(r.view().ScreenMpp, 0.0254 / r.track->logicalDpiY());
    r.showChart();
    r.view().SetShowGrid(true);
    r.view().SetMaxNavPoints(4);
    for (int k = 0; k < 6; ++k)
        r.view().AddSnailPoint(snail(0, 500150 + 10 * k, 6000160));
    r.view().AddSnailPoint(snail(1, 500180, 6000120));
    const QImage g = r.grab();
    const TChartView& v = r.view();
    const QRgb face = r.track->Face().rgb();

    // The bitmap: a screen pixel shows the bitmap pixel under it.
    for (QPoint at : {QPoint(130, 100), QPoint(319, 240), QPoint(420, 371)}) {
        const QPoint px = v.ScreenToPixel(at.x(), at.y());
        ASSERT_TRUE(QRect(0, 0, 200, 150).contains(px));
        EXPECT_EQ(g.pixel(at), qRgb(px.x(), px.y(), 255)) << at.x() << "," << at.y();
    }
    // Outside the bitmap, the face.
    EXPECT_EQ(g.pixel(639, 5), face);

    // A grid line: at 500250 E, the full height in grey.
    const int x = v.GridXToScreen(500250);
    EXPECT_EQ(x, 370);
    EXPECT_EQ(g.pixel(x, 300), qRgb(128, 128, 128));
    EXPECT_EQ(g.pixel(x, 479), qRgb(128, 128, 128));

    // The ship's trail: the newest point in the ramp's last colour, the oldest kept in its
    // first (the face), those pushed out gone; the sub's single point at the top of its ramp.
    const auto at = [&](double e, double n) { return QPoint(v.GridXToScreen(e), v.GridYToScreen(n)); };
    EXPECT_EQ(g.pixel(at(500200, 6000160)), v.TrailColour(0, 3, face));
    EXPECT_EQ(g.pixel(at(500200, 6000160) + QPoint(1, 1)), v.TrailColour(0, 3, face));
    EXPECT_EQ(g.pixel(at(500190, 6000160)), v.TrailColour(0, 2, face));
    EXPECT_EQ(g.pixel(at(500170, 6000160)), face);
    const QPoint gone = at(500150, 6000160);
    const QPoint under = v.ScreenToPixel(gone.x(), gone.y());
    EXPECT_EQ(g.pixel(gone), qRgb(under.x(), under.y(), 255));
    EXPECT_EQ(g.pixel(at(500180, 6000120)), v.TrailColour(1, 3, face));
}

TEST(ChartTrackWidget, FollowsTheViewAndHandsOnTheMouse)
{
    TrackRig r;
    r.showChart();
    std::vector<int> indexes;
    r.track->OnScrScale = [&](TChartTrack* Sender, float, double, int Idx) {
        EXPECT_EQ(Sender, r.track.get());
        indexes.push_back(Idx);
    };
    const QImage before = r.grab();
    r.view().CentreOn(QPoint(500100, 6000100));
    ASSERT_FALSE(indexes.empty());
    const QImage after = r.grab();
    const QPoint px = r.view().ScreenToPixel(320, 240);
    EXPECT_EQ(px, QPoint(50, 100));
    EXPECT_EQ(after.pixel(320, 240), qRgb(50, 100, 255));
    EXPECT_NE(before.pixel(320, 240), after.pixel(320, 240));

    struct Heard
    {
        int x = 0, y = 0;
        double rx = 0, ry = 0;
        bool click = false;
        int calls = 0;
    } heard;
    r.track->OnCursor = [&](TChartTrack*, int X, int Y, Qt::KeyboardModifiers, bool Click) {
        heard.x = X;
        heard.y = Y;
        heard.click = Click;
        ++heard.calls;
    };
    r.track->OnRealCursor = [&](TChartTrack*, double X, double Y, Qt::KeyboardModifiers, bool) {
        heard.rx = X;
        heard.ry = Y;
    };
    ShellTest::mouse(r.track.get(), QEvent::MouseMove, QPoint(321, 243), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_FALSE(heard.click);
    // Bitmap pixel (50, 101): its top-left corner in whole metres; the screen pixel's own edge.
    EXPECT_EQ(heard.x, 500100);
    EXPECT_EQ(heard.y, 6000098);
    EXPECT_NEAR(heard.rx, 500101, 1e-6);
    EXPECT_NEAR(heard.ry, 6000097, 1e-6);
    ShellTest::mouse(r.track.get(), QEvent::MouseButtonPress, QPoint(321, 243), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(heard.calls, 1);
    ShellTest::mouse(r.track.get(), QEvent::MouseButtonPress, QPoint(321, 243), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(heard.calls, 2);
    EXPECT_TRUE(heard.click);

    // Without a chart the mouse tells nothing.
    EXPECT_FALSE(r.view().LoadChart(QStringLiteral("Missing")));
    ShellTest::mouse(r.track.get(), QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(heard.calls, 2);
    const QImage bare = r.grab();
    EXPECT_EQ(bare.pixel(320, 240), r.track->Face().rgb());
}

TEST(ChartTrackWidget, WritesItsOptionsBackWhenItGoes)
{
    TrackRig r;
    r.showChart();
    r.view().SetShowGrid(true);
    r.view().SetShowChart(false);
    EXPECT_FALSE(r.store.ReadBool(ChartKey, QStringLiteral("ShowGrid"), false));
    r.track.reset();
    EXPECT_TRUE(r.store.ReadBool(ChartKey, QStringLiteral("ShowGrid"), false));
    EXPECT_FALSE(r.store.ReadBool(ChartKey, QStringLiteral("ShowChart"), true));
    EXPECT_FALSE(r.store.ReadBool(ChartKey, QStringLiteral("ClampZoom"), true));
}
