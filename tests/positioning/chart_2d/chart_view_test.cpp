// The chart view without a widget: loading a chart from the job's chart list, the map scale and
// its table, the conversions between screen, grid and bitmap, the trails and the point-drawing
// decisions, and the picture painted onto a QImage.

#include "positioning/chart_2d/chart_rig.h"

#include "positioning/chart_2d/chart_painter.h"
#include "positioning/chart_2d/chart_view.h"
#include "sensors/mercator.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ChartTest;

namespace {

const QColor Face(240, 240, 240);

// A view on the rig's chart list with a client of the given size.
struct ViewRig : ChartRig
{
    TChartView view;

    ViewRig(double Dpi, int Width, int Height) : view(Dpi)
    {
        attach(view);
        view.SetClientSize(Width, Height);
    }

    // A zoom as it is, off the table.
    void zoomTo(double Z)
    {
        view.ClampZoom = false;
        view.SetZoom(Z);
    }

    QImage paint()
    {
        QImage img(view.Width(), view.Height(), QImage::Format_RGB32);
        QPainter p(&img);
        PaintChartView(p, view, Face);
        return img;
    }
};

} // namespace

TEST(ChartView, LoadChartReadsTheChartAndItsOptions)
{
    ViewRig r(DpiFor2m, 100, 80);
    r.addChart(QStringLiteral("Harbour"), pixelCoded(200, 150), 400, 300, 500000.4, 6000000.6);
    r.store.WriteBool(ChartKey, QStringLiteral("ShowGrid"), true);
    r.store.WriteBool(ChartKey, QStringLiteral("ClampZoom"), false);
    r.store.WriteInteger(r.key(QStringLiteral("Harbour")), QStringLiteral("Ellipsoid"), 3);
    r.store.WriteFloat(r.key(QStringLiteral("Harbour")), QStringLiteral("LatDeg"), 54.0);
    r.store.WriteFloat(r.key(QStringLiteral("Harbour")), QStringLiteral("LonDeg"), -3.0);
    r.view.SetMaxNavPoints(5);
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("Harbour"))) << r.view.Status().toStdString();
    r.view.AddSnailPoint(snail(0, 500100, 6000100));
    ASSERT_EQ(r.view.Snails[0].Count, 1);
    // Loading again starts the trails afresh.
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("Harbour"))) << r.view.Status().toStdString();
    EXPECT_TRUE(r.view.Loaded);
    EXPECT_EQ(r.view.Snails[0].Count, 0);
    EXPECT_EQ(r.view.BitmapWidth, 200);
    EXPECT_EQ(r.view.BitmapHeight, 150);
    EXPECT_EQ(r.view.OriginE, 500000);
    EXPECT_EQ(r.view.OriginN, 6000001);
    EXPECT_DOUBLE_EQ(r.view.MppX, 2.0);
    EXPECT_DOUBLE_EQ(r.view.MppY, 2.0);
    EXPECT_NEAR(r.view.NativeScale, 5000.0, 1e-6);
    EXPECT_EQ(r.view.GetCentre(), QPoint(500200, 6000151));
    EXPECT_TRUE(r.view.ShowGrid);
    EXPECT_FALSE(r.view.ClampZoom);
    EXPECT_TRUE(r.view.EllipsoidSet);
    EXPECT_EQ(r.view.Ellipsoid, 3);
    EXPECT_EQ(r.view.CurrentChartName, QStringLiteral("Harbour"));
    EXPECT_EQ(r.store.ReadString(ChartKey, QStringLiteral("CurrentChart"), QString()), QStringLiteral("Harbour"));

    // Options go back only to a chart list that is there.
    r.view.SetShowGrid(false);
    r.view.SaveOptions();
    EXPECT_FALSE(r.store.ReadBool(ChartKey, QStringLiteral("ShowGrid"), true));
    r.view.ChartKey = QStringLiteral("NavV4\\NavJobs\\Gone\\Charts");
    r.view.SaveOptions();
    EXPECT_FALSE(r.store.KeyExists(r.view.ChartKey, QString()));
}

TEST(ChartView, LoadChartTakesEitherPathSeparator)
{
    ViewRig r(DpiFor2m, 100, 80);
    QDir(r.dir.path()).mkdir(QStringLiteral("maps"));
    const QString path = r.dir.filePath(QStringLiteral("maps/bay.bmp"));
    ASSERT_TRUE(pixelCoded(20, 10).save(path, "BMP"));
    r.addChart(QStringLiteral("Bay"), QImage(), 40, 20, 1000, 2000);
    r.store.WriteString(r.key(QStringLiteral("Bay")), QStringLiteral("BmpPath"),
                        r.dir.path() + QStringLiteral("\\maps\\bay.bmp"));
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("Bay"))) << r.view.Status().toStdString();
    EXPECT_EQ(r.view.ChartFile, path);
}

TEST(ChartView, UnusableChartsLoadNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(ViewRig&)> spoil;
        QString name = QStringLiteral("Chart");
    };
    const auto setFloat = [](const char* Value, double V) {
        return [=](ViewRig& r) { r.store.WriteFloat(r.key(QStringLiteral("Chart")), QString::fromLatin1(Value), V); };
    };
    const auto drop = [](const char* Value) {
        return [=](ViewRig& r) { r.store.DeleteValue(r.key(QStringLiteral("Chart")), QString::fromLatin1(Value)); };
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"no SizeX", drop("SizeX")},
        {"no OriginY", drop("OriginY")},
        {"SizeY 0", setFloat("SizeY", 0)},
        {"SizeX negative", setFloat("SizeX", -40)},
        {"SizeX not a number", setFloat("SizeX", nan)},
        {"SizeX infinite", setFloat("SizeX", std::numeric_limits<double>::infinity())},
        {"SizeX below a metre", setFloat("SizeX", 0.3)},
        {"OriginX beyond int", setFloat("OriginX", 1e12)},
        {"SizeX a string",
         [](ViewRig& r) { r.store.WriteString(r.key(QStringLiteral("Chart")), QStringLiteral("SizeX"), QStringLiteral("40")); }},
        {"bitmap missing", [](ViewRig& r) { QFile::remove(r.dir.filePath(QStringLiteral("Chart.bmp"))); }},
        {"bitmap unreadable",
         [](ViewRig& r) {
             QFile f(r.dir.filePath(QStringLiteral("Chart.bmp")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("BM this is no bitmap");
         }},
        {"no BmpPath", drop("BmpPath")},
        {"no such chart", [](ViewRig&) {}, QStringLiteral("Other")},
        {"empty name", [](ViewRig&) {}, QString()},
        {"name with a key separator", [](ViewRig&) {}, QStringLiteral("..\\Chart")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig r(DpiFor2m, 100, 80);
        r.addChart(QStringLiteral("Chart"), pixelCoded(20, 10), 40, 20, 1000, 2000);
        r.addChart(QStringLiteral("Good"), pixelCoded(20, 10), 40, 20, 1000, 2000);
        ASSERT_TRUE(r.view.LoadChart(QStringLiteral("Good")));
        c.spoil(r);
        EXPECT_FALSE(r.view.LoadChart(c.name));
        // The chart before is gone too: nothing but the face is painted, and points are ignored.
        EXPECT_FALSE(r.view.Loaded);
        EXPECT_FALSE(r.view.HasChart());
        EXPECT_FALSE(r.view.Status().isEmpty());
        EXPECT_EQ(r.view.CurrentChartName, QString());
        EXPECT_EQ(r.view.Scale, 0);
        r.view.SetMaxNavPoints(3);
        r.view.AddSnailPoint(snail(0, 1010, 2010));
        EXPECT_EQ(r.view.Snails[0].Count, 0);
        const QImage img = r.paint();
        EXPECT_EQ(img.pixel(50, 40), Face.rgb());
    }
}

TEST(ChartView, CurrentChartMustBeListed)
{
    ViewRig r(DpiFor2m, 100, 80);
    r.addChart(QStringLiteral("A"), pixelCoded(20, 10), 40, 20, 0, 0);
    r.addChart(QStringLiteral("B"), pixelCoded(20, 10), 40, 20, 0, 0);
    r.store.WriteString(ChartKey, QStringLiteral("CurrentChart"), QStringLiteral("Gone"));
    EXPECT_EQ(r.view.GetCurrentChart(), QString());
    r.store.WriteString(ChartKey, QStringLiteral("CurrentChart"), QStringLiteral("B"));
    EXPECT_EQ(r.view.GetCurrentChart(), QStringLiteral("B"));
    r.store.WriteString(ChartKey, QStringLiteral("CurrentChart"), QStringLiteral("A"));
    EXPECT_EQ(r.view.GetCurrentChart(), QStringLiteral("B"));   // kept until the list is read again
    EXPECT_EQ(r.view.ListCharts(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(r.view.GetCurrentChart(), QStringLiteral("A"));

    TChartView unset;
    EXPECT_EQ(unset.GetCurrentChart(), QString());
    EXPECT_TRUE(unset.ListCharts().isEmpty());
    EXPECT_FALSE(unset.LoadChart(QStringLiteral("A")));
}

TEST(ChartView, ScalesSnapToTheTable)
{
    // One metre a pixel at 127 dpi: zoom 1 is 1:5000 (index 8). The bitmap is 400 x 300 in a
    // 300 x 100 view, so the fit clamp needs zoom 0.75 across.
    struct Case
    {
        bool clamp;
        double scale;
        int index;
        double zoom;
    };
    const Case cases[] = {
        {true, 2500, 7, 2.0},     // on the table
        {true, 3000, 7, 2.0},     // off it: the next table scale with a larger zoom
        {false, 3000, 7, 2.0},
        {true, 16000, 8, 1.0},    // 0.3125 would show more than the bitmap: 1:5000 is the first above 0.75
        {false, 16000, 9, 0.5},
        {true, 20000, 10, 0.25},  // a table scale is taken as it is, whatever the clamp
        {false, 1000000, 14, 0.01},   // below the zoom floor: the furthest scale the floor allows
        {true, 10000000, 14, 0.01},
        {true, 10, 0, 200.0},     // beyond the table's largest zoom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "1:" << c.scale << (c.clamp ? " clamped" : ""));
        ViewRig r(DpiFor1m, 300, 100);
        r.addChart(QStringLiteral("C"), pixelCoded(400, 300), 400, 300, 0, 0);
        ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
        r.view.ClampZoom = c.clamp;
        std::vector<int> reported;
        r.view.OnScrScale = [&](float, double, int Idx) { reported.push_back(Idx); };
        r.view.SetScale(c.scale);
        EXPECT_EQ(r.view.ScaleIndex, c.index);
        EXPECT_NEAR(r.view.Zoom, c.zoom, 1e-12);
        EXPECT_NEAR(r.view.Scale, TChartView::ScaleTable[size_t(c.index)], 1e-6);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), c.index);
    }
}

TEST(ChartView, BadScalesAndZoomsAreRefused)
{
    ViewRig r(DpiFor1m, 300, 100);
    r.addChart(QStringLiteral("C"), pixelCoded(400, 300), 400, 300, 0, 0);
    TChartView none(DpiFor1m);
    none.SetScale(2500);   // nothing without a chart
    EXPECT_EQ(none.Zoom, 1.0);
    EXPECT_EQ(none.ScaleIndex, 0);

    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
    r.view.ClampZoom = false;
    r.view.SetScale(2500);
    for (double s : {0.0, -2500.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        r.view.SetScale(s);
        EXPECT_EQ(r.view.Zoom, 2.0) << s;
        EXPECT_EQ(r.view.ScaleIndex, 7) << s;
    }
    r.view.SetZoom(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(r.view.Zoom, 2.0);
    r.view.SetZoom(0.005);
    EXPECT_EQ(r.view.Zoom, 0.01);
    EXPECT_EQ(r.view.ScaleIndex, -1);
    EXPECT_DOUBLE_EQ(r.view.Scale, 500000.0);
}

TEST(ChartView, ScreenGridAndPixelRoundTrips)
{
    // Two metres a bitmap pixel at zoom 2: a screen pixel is one metre.
    ViewRig r(DpiFor2m, 160, 120);
    r.addChart(QStringLiteral("C"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
    r.zoomTo(2);
    TChartView& v = r.view;
    // The view's middle is the chart's: bitmap pixel (100, 75), 40 pixels either side.
    EXPECT_EQ(v.SourceRect.Left, 60);
    EXPECT_EQ(v.SourceRect.Top, 45);
    EXPECT_EQ(v.SourceRect.Right, 140);
    EXPECT_EQ(v.SourceRect.Bottom, 105);
    EXPECT_DOUBLE_EQ(v.ViewLeftE, 500120);
    EXPECT_DOUBLE_EQ(v.ViewBottomN, 6000090);
    EXPECT_NEAR(v.ScreenDistToGrid(10), 10, 1e-9);
    EXPECT_NEAR(v.ViewBounds.Left, 500120, 1e-6);
    EXPECT_NEAR(v.ViewBounds.Right, 500280, 1e-6);
    EXPECT_NEAR(v.ViewBounds.Top, 6000210, 1e-6);
    EXPECT_NEAR(v.ViewBounds.Bottom, 6000090, 1e-6);
    for (int x : {0, 1, 37, 159, 160}) {
        EXPECT_EQ(v.GridXToScreen(v.ScreenXToGrid(x)), x);
        EXPECT_EQ(v.GridYToScreen(v.ScreenYToGrid(x)), x);
    }
    for (QPoint px : {QPoint(0, 0), QPoint(60, 45), QPoint(199, 149), QPoint(200, 150)}) {
        const QPoint g = v.PixelToGrid(px);
        EXPECT_EQ(v.GridToPixel(g.x(), g.y()), px);
    }
    EXPECT_EQ(v.PixelToGrid(QPoint(0, 150)), QPoint(500000, 6000000));
    EXPECT_EQ(v.GridToPixel(500400, 6000300), QPoint(200, 0));
    // The screen's pixel lies in the bitmap pixel the stretch shows there.
    EXPECT_EQ(v.ScreenToPixel(0, 0), QPoint(60, 45));
    EXPECT_EQ(v.ScreenToPixel(3, 5), QPoint(61, 47));
}

TEST(ChartView, PaintedChartMatchesTheConversions)
{
    // Square pixels and pixels twice as wide as high: a grid position is painted where the
    // conversions put it, over the bitmap pixel that holds it.
    struct Case
    {
        double sizeX;
        double zoom;
    };
    for (const Case& c : {Case{400, 2}, Case{800, 2}, Case{400, 1}, Case{800, 1}}) {
        SCOPED_TRACE(testing::Message() << "SizeX " << c.sizeX << " zoom " << c.zoom);
        ViewRig r(DpiFor2m, 160, 120);
        r.addChart(QStringLiteral("C"), pixelCoded(200, 150), c.sizeX, 300, 500000, 6000000);
        ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
        r.zoomTo(c.zoom);
        const QImage img = r.paint();
        const TChartView& v = r.view;
        int seen = 0;
        for (int col = 0; col < 200; col += 7)
            for (int row = 0; row < 150; row += 11) {
                // A quarter into the pixel: its middle lies on a screen pixel's edge at zoom 1.
                const double e = 500000 + (col + 0.25) * v.MppX;
                const double n = 6000000 + (150 - row - 0.25) * v.MppY;
                const int x = v.GridXToScreen(e), y = v.GridYToScreen(n);
                if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
                    continue;
                ++seen;
                ASSERT_EQ(img.pixel(x, y), qRgb(col, row, 255)) << "column " << col << " row " << row;
                EXPECT_NEAR(v.ScreenXToGrid(x), e, v.MppX);
                EXPECT_NEAR(v.ScreenYToGrid(y), n, v.MppY);
            }
        EXPECT_GT(seen, 20);
    }
}

TEST(ChartView, TrailsFadeFromTheBackground)
{
    ViewRig r(DpiFor2m, 160, 120);
    r.addChart(QStringLiteral("C"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
    r.zoomTo(2);
    r.view.SetMaxNavPoints(3);
    const QRgb bg = Face.rgb();
    const auto colour = [&](int t, int k) { return r.view.TrailColour(t, k, bg); };
    // Blue over the face: (240, 240, 240) + k (-80, -80, 5).
    EXPECT_EQ(colour(0, 0), bg);
    EXPECT_EQ(colour(0, 1), qRgb(160, 160, 245));
    EXPECT_EQ(colour(0, 2), qRgb(80, 80, 250));
    EXPECT_EQ(colour(1, 2), qRgb(250, 80, 80));

    const double e0 = 500150, n0 = 6000150;
    const auto trail = [&](int t) {
        std::vector<std::pair<double, int>> seen;
        r.view.ForEachTrailPoint(t, [&](const TNAVPoint& p, int k) { seen.push_back({p.Grid.Easting, k}); });
        return seen;
    };
    r.view.AddSnailPoint(snail(1, e0, n0));        // A
    r.view.AddSnailPoint(snail(1, e0 + 10, n0));   // B
    using Seen = std::vector<std::pair<double, int>>;
    EXPECT_EQ(trail(1), (Seen{{e0, 1}, {e0 + 10, 2}}));
    r.view.AddSnailPoint(snail(1, e0 + 20, n0));   // C
    r.view.AddSnailPoint(snail(1, e0 + 30, n0));   // D
    EXPECT_EQ(r.view.Snails[1].Count, 3);
    EXPECT_EQ(trail(1), (Seen{{e0 + 10, 0}, {e0 + 20, 1}, {e0 + 30, 2}}));
    EXPECT_TRUE(trail(0).empty());

    // Painted as two-by-two dots; A is gone, B took the background's colour.
    const QImage img = r.paint();
    const auto at = [&](double e) { return QPoint(r.view.GridXToScreen(e), r.view.GridYToScreen(n0)); };
    EXPECT_EQ(img.pixel(at(e0 + 30)), colour(1, 2));
    EXPECT_EQ(img.pixel(at(e0 + 30) + QPoint(1, 1)), colour(1, 2));
    EXPECT_EQ(img.pixel(at(e0 + 20)), colour(1, 1));
    EXPECT_EQ(img.pixel(at(e0 + 10)), bg);
    const QPoint a = at(e0);
    EXPECT_EQ(img.pixel(a), r.view.ChartBitmap.pixel(r.view.ScreenToPixel(a.x(), a.y())));

    // Points closer than the spacing are dropped; one trail's index beyond the two, ignored.
    r.view.SnailMinSpacing = 5;
    r.view.AddSnailPoint(snail(1, e0 + 33, n0));
    r.view.AddSnailPoint(snail(2, e0 + 60, n0));
    EXPECT_EQ(trail(1), (Seen{{e0 + 10, 0}, {e0 + 20, 1}, {e0 + 30, 2}}));
    r.view.ClearSnails(false);
    EXPECT_TRUE(trail(1).empty());
}

TEST(ChartView, TrailsOfNoCapacityStayEmpty)
{
    for (int capacity : {0, -4}) {
        SCOPED_TRACE(capacity);
        ViewRig r(DpiFor2m, 160, 120);
        r.addChart(QStringLiteral("C"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
        ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
        r.view.SetMaxNavPoints(capacity);
        r.view.NavPoints.push_back(gridPoint(1, 1));
        r.view.SetMaxNavPoints(capacity);
        EXPECT_TRUE(r.view.NavPoints.empty());
        for (int k = 0; k < 3; ++k) {
            r.view.AddSnailPoint(snail(0, 500150 + k, 6000150));
            r.view.AddSnailPoint(snail(1, 500150 + k, 6000150));
        }
        for (const TNavSnailRec& s : r.view.Snails) {
            EXPECT_EQ(s.Count, 0);
            EXPECT_TRUE(s.Track.Points.empty());
        }
        EXPECT_EQ(r.view.TrailColour(0, 2, Face.rgb()), Face.rgb());
        const QImage img = r.paint();
        const int x = r.view.GridXToScreen(500150), y = r.view.GridYToScreen(6000150);
        EXPECT_EQ(img.pixel(x, y), r.view.ChartBitmap.pixel(r.view.ScreenToPixel(x, y)));
    }
}

TEST(ChartView, AutoCentreMovesOnlyOutsideTheInnerBox)
{
    ViewRig r(DpiFor2m, 160, 120);
    r.addChart(QStringLiteral("C"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
    r.zoomTo(2);
    r.view.SetMaxNavPoints(10);
    const TChartView::TBounds in = r.view.InnerBounds;
    // The view is 160 x 120 m from (500120, 6000090): the inner box 16 and 12 m in from each edge.
    EXPECT_NEAR(in.Left, 500136, 1e-6);
    EXPECT_NEAR(in.Right, 500264, 1e-6);
    EXPECT_NEAR(in.Top, 6000198, 1e-6);
    EXPECT_NEAR(in.Bottom, 6000102, 1e-6);
    const QPoint centre = r.view.GetCentre();
    r.view.AddSnailPoint(snail(0, 500137, 6000197, true));
    r.view.AddSnailPoint(snail(0, 500263, 6000103, true));
    EXPECT_EQ(r.view.GetCentre(), centre);
    r.view.AddSnailPoint(snail(0, 500136, 6000150, true));   // on the box's edge
    EXPECT_NEAR(r.view.GetCentre().x(), 500136, 2);
    EXPECT_NEAR(r.view.GetCentre().y(), 6000150, 2);
    r.view.AddSnailPoint(snail(1, 500300, 6000050, true));
    EXPECT_NEAR(r.view.GetCentre().x(), 500300, 2);
    EXPECT_NEAR(r.view.GetCentre().y(), 6000050, 2);
    EXPECT_EQ(r.view.Snails[0].Count, 3);
    EXPECT_EQ(r.view.Snails[1].Count, 1);
    // Points no position can be: the view stays.
    const QPoint now = r.view.GetCentre();
    r.view.AutoCentreOn(std::numeric_limits<double>::quiet_NaN(), 6000050);
    EXPECT_EQ(r.view.GetCentre(), now);
}

TEST(ChartView, PointsTakeTheirOwnMarkerOrTheirSets)
{
    ViewRig r(DpiFor2m, 160, 120);
    r.addChart(QStringLiteral("C"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
    r.zoomTo(2);
    r.view.SetMarkerCount(60);
    ASSERT_EQ(r.view.Markers.size(), size_t(TChartView::MaxMarkers));
    for (int i = 0; i < TChartView::MaxMarkers; ++i) {
        if (i == 5)
            continue;   // a marker whose bitmap was not there
        QImage m(5, 6, QImage::Format_ARGB32);
        m.fill(qRgb(10 + i, 0, 0));
        r.view.Markers[size_t(i)] = {QStringLiteral("M%1").arg(i), m, 2, 3};
    }
    const TNAVPointArray points = {
        gridPoint(500150, 6000150, 60),        // beyond the markers: the set's
        gridPoint(500160, 6000150, 3, true),   // its own
        gridPoint(500170, 6000150, 5, true),   // its own, without a bitmap: dots
        gridPoint(0, 6000150, 1, true),        // no position: skipped
        gridPoint(500180, 2e10, 1, true),      // too far off: skipped
        gridPoint(500190, 6000150, -1, false),
    };
    const auto marks = r.view.PlacePoints(points, 8, false);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].Marker, 8);
    EXPECT_FALSE(marks[0].LineTo);
    EXPECT_EQ(marks[1].Marker, 3);
    EXPECT_TRUE(marks[1].LineTo);
    EXPECT_EQ(marks[2].Marker, -1);
    EXPECT_EQ(marks[3].Marker, 8);
    EXPECT_FALSE(marks[3].LineTo);
    // A closed polygon draws its first point again, with the last point's line flag.
    const TNAVPointArray poly = {gridPoint(500150, 6000150), gridPoint(500160, 6000150, 0, true),
                                 gridPoint(500160, 6000160, 0, true)};
    const auto closed = r.view.PlacePoints(poly, -1, true);
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_EQ(closed[3].X, closed[0].X);
    EXPECT_TRUE(closed[3].LineTo);
    EXPECT_EQ(r.view.PlacePoints(TNAVPointArray(poly.begin(), poly.begin() + 2), -1, true).size(), 2u);

    // Painted: marker 8's bitmap with its hot spot on the point, dots for the bare one.
    TNavPointRecArray sets(2);
    sets[0].Visible = true;
    sets[0].RecType = 2;
    sets[0].Pen = TPen{};
    sets[0].Points = points;
    sets[1].Visible = false;   // hidden: nothing of it is drawn
    sets[1].RecType = 2;
    sets[1].Points = {gridPoint(500200, 6000140, 3)};
    r.view.RefFeatures = &sets;
    const QImage img = r.paint();
    // (The line to the next point runs along the point's own row.)
    const QPoint p0(marks[0].X, marks[0].Y);
    EXPECT_EQ(img.pixel(p0 + QPoint(0, -1)), qRgb(18, 0, 0));
    EXPECT_EQ(img.pixel(p0 + QPoint(-2, -3)), qRgb(18, 0, 0));
    EXPECT_EQ(img.pixel(p0 + QPoint(2, 2)), qRgb(18, 0, 0));
    EXPECT_NE(img.pixel(p0 + QPoint(-3, 0)), qRgb(18, 0, 0));
    EXPECT_NE(img.pixel(p0 + QPoint(0, 3)), qRgb(18, 0, 0));
    EXPECT_EQ(img.pixel(marks[1].X - 1, marks[1].Y - 1), qRgb(13, 0, 0));
    EXPECT_EQ(img.pixel(marks[2].X, marks[2].Y), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(marks[2].X + 1, marks[2].Y + 1), qRgb(0, 0, 0));
    const int hx = r.view.GridXToScreen(500200), hy = r.view.GridYToScreen(6000140);
    EXPECT_EQ(img.pixel(hx, hy), r.view.ChartBitmap.pixel(r.view.ScreenToPixel(hx, hy)));
    // The line from marker 3's point to the bare one, in the set's pen.
    EXPECT_EQ(img.pixel((marks[1].X + marks[2].X) / 2, marks[1].Y), qRgb(0, 0, 0));
}

TEST(ChartView, NavPointsShowOnlyOnALoadedChart)
{
    ViewRig r(DpiFor2m, 160, 120);
    r.addChart(QStringLiteral("C"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
    r.view.SetShowNavPoints(true);
    EXPECT_FALSE(r.view.ShowNavPoints);
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
    r.zoomTo(2);
    r.view.NavPoints = {gridPoint(500150, 6000150, 40)};
    const int x = r.view.GridXToScreen(500150), y = r.view.GridYToScreen(6000150);
    EXPECT_NE(r.paint().pixel(x, y), qRgb(255, 0, 0));
    r.view.SetShowNavPoints(true);
    EXPECT_EQ(r.paint().pixel(x, y), qRgb(255, 0, 0));
}

TEST(ChartView, GridEveryTenthOfTheScale)
{
    // At 63.5 dpi a tenth of the scale is 250 screen pixels, whatever the scale.
    ViewRig r(DpiFor2m, 600, 520);
    r.addChart(QStringLiteral("C"), pixelCoded(200, 150), 400, 300, 500000, 6000000);
    ASSERT_TRUE(r.view.LoadChart(QStringLiteral("C")));
    r.zoomTo(2);   // 1:2500, a screen pixel a metre
    r.view.SetShowGrid(true);
    const TChartView::TGridLines g = r.view.GridLines();
    EXPECT_NEAR(g.Spacing, 250, 1e-9);
    EXPECT_DOUBLE_EQ(g.FirstE, std::trunc(r.view.ViewLeftE / g.Spacing) * g.Spacing);
    const QImage img = r.paint();
    const QRgb grey = qRgb(128, 128, 128);
    int lines = 0;
    for (int k = 0; k < g.CountE; ++k) {
        const int x = r.view.GridXToScreen(g.FirstE + k * g.Spacing);
        if (x < 0 || x >= img.width())
            continue;
        ++lines;
        // The line runs the full height; its label lies beside it, below the top.
        EXPECT_EQ(img.pixel(x, img.height() - 1), grey);
        EXPECT_EQ(img.pixel(x, img.height() / 2), grey);
    }
    EXPECT_GE(lines, 2);
    for (int k = 0; k < g.CountN; ++k) {
        const int y = r.view.GridYToScreen(g.FirstN + k * g.Spacing);
        if (y >= 0 && y < img.height()) {
            EXPECT_EQ(img.pixel(img.width() - 1, y), grey);
        }
    }

    r.view.GridDivisor = -10;   // no spacing above 0: no grid
    EXPECT_EQ(r.view.GridLines().Spacing, 0);
    const QImage bare = r.paint();
    for (int x = 0; x < bare.width(); ++x)
        ASSERT_NE(bare.pixel(x, bare.height() - 1), grey) << x;
}

TEST(ChartView, ProjectionModeAsTheNavigationCalculation)
{
    struct Case
    {
        int ellipsoid;
        bool llToEn, isUtm;
        int mode;
    };
    const Case cases[] = {
        {9, false, false, 1}, {0, true, true, 2}, {0, true, false, 3}, {9, true, false, 4}, {9, true, true, 2},
        {4, true, false, 2},
    };
    for (const Case& c : cases) {
        TChartView v;
        v.SetEllipsoid(c.ellipsoid);
        v.SetLLtoEN(c.llToEn);
        v.SetIsUTM(c.isUtm);
        EXPECT_EQ(v.ProjMode, c.mode) << c.ellipsoid << c.llToEn << c.isUtm;
    }
    TChartView v;
    EXPECT_EQ(v.ProjMode, 0);
    v.SetEllipsoid(12);   // no such ellipsoid: the default
    EXPECT_EQ(v.Ellipsoid, 9);
    v.SetLLtoEN(false);
    TGridPosRec g;
    LatLonToUtm(g, TLatLonRec{54.25, -3.5, 0}, 9);
    TLatLonRec back{0, 0, 7};
    v.GridToLatLon(back, g);
    EXPECT_NEAR(back.Lat, 54.25, 1e-7);
    EXPECT_NEAR(back.Lon, -3.5, 1e-7);
}
