/*
 * TNavDisplayInfo's chart-fit arithmetic, checked against worked numbers. A screen density, a
 * control size and a chart record yield metres per pixel, the fit scale, half extents and the
 * orthographic view field. A map scale or a zoom range is then applied on top. The tests cover
 * landscape and portrait controls, a control of height zero, refused non-finite or negative input,
 * what TakeChart returns for each kind of record, and the list of scale texts against
 * MapScales::WorldScales.
 */
#include "positioning/files/map_scales.h"
#include "scene/chart_3d_view/chart_display.h"
#include "scene/chart_3d_world/chart_fixture.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <limits>

namespace {

using TChartTaken = TNavDisplayInfo::TChartTaken;

TNavMapInfo chart(double Width, double Height, const QString& File = QStringLiteral("/charts/a.bmp"))
{
    // Every test chart comes from ChartTest::MapInfo named "A". Only the size and bitmap path
    // change.
    return ChartTest::MapInfo(QStringLiteral("A"), File, Width, Height);
}

// The host's order: density, control size, chart.
TNavDisplayInfo fitted(double ChartW, double ChartH, int ClientW, int ClientH)
{
    // 96 pixels per inch gives 0.0254 / 96, about 0.000264583 m per screen pixel. The later maths
    // scales this by the map scale.
    TNavDisplayInfo d;
    EXPECT_TRUE(d.SetPixelsPerInch(96));
    d.SetClientSize(ClientW, ClientH);
    EXPECT_EQ(d.TakeChart(chart(ChartW, ChartH), true), TChartTaken::Sized);
    return d;
}

struct TSizes
{
    double chartW, chartH;
    int clientW, clientH;
};

// Landscape and portrait controls, each with a chart wider and one taller than the control.
const TSizes Shapes[] = {
    {2000, 1000, 800, 400}, {300, 1200, 640, 480}, {2000, 1000, 400, 800},
    {500, 2000, 400, 800},  {100, 4000, 300, 1000}, {5000, 5000, 600, 600},
};

} // namespace

// MetresPerPixel is screen metres times the scale, whatever the chart: 0.000264583 × 1000 =
// 0.264583. The half sizes use integer halves of the client, times that.
TEST(ChartDisplayMaths, MapScaleIsScreenMetresTimesTheScaleWhateverTheChart)
{
    for (const TSizes& s : Shapes) {
        TNavDisplayInfo d = fitted(s.chartW, s.chartH, s.clientW, s.clientH);
        EXPECT_NEAR(d.ScreenMetresPerPixel, 0.000264583, 1e-9);
        ASSERT_TRUE(d.SetMapScale(1000));
        EXPECT_EQ(d.MapScale, 1000);
        EXPECT_NEAR(d.MetresPerPixel, 0.264583, 1e-6) << s.chartW << " x " << s.chartH;
        EXPECT_EQ(d.HalfClientWidth, s.clientW / 2);
        EXPECT_EQ(d.HalfClientHeight, s.clientH / 2);
        EXPECT_NEAR(d.HalfViewWidth, (s.clientW / 2) * d.MetresPerPixel, 1e-9);
        EXPECT_NEAR(d.HalfViewHeight, (s.clientH / 2) * d.MetresPerPixel, 1e-9);
    }
}

TEST(ChartDisplayMaths, WideChartOnWideControlFitsByWidthAndZoomsToRange)
{
    // 2000 × 1000 m on 800 × 400 px. Both aspects are 2, so the chart fits by width: 2000 / 800 =
    // 2.5 m/px, with a half extent of 1000 m. The fit scale is 2.5 / 0.000264583, about 9449.
    TNavDisplayInfo d = fitted(2000, 1000, 800, 400);
    EXPECT_EQ(d.ChartAspect, 2);
    EXPECT_EQ(d.ClientAspect, 2);
    EXPECT_EQ(d.HalfExtent, 1000);
    EXPECT_EQ(d.FitMetresPerPixel, 2.5);
    EXPECT_NEAR(d.FitScale, 2.5 / (0.0254 / 96), 1e-6);

    // At the fit scale the chart's width fills the control.
    ASSERT_TRUE(d.SetMapScale(d.FitScale));
    EXPECT_NEAR(d.MetresPerPixel * 800, 2000, 1e-9);
    EXPECT_NEAR(d.ViewField, 1000, 1e-9);

    // A 500 m range makes the smaller side, 400 px, span 1000 m, which is again 2.5 m/px.
    ASSERT_TRUE(d.ZoomToRange(500));
    EXPECT_NEAR(d.MetresPerPixel, 2.5, 1e-12);
    EXPECT_NEAR(2 * d.HalfViewHeight, 1000, 1e-9);   // the client height spans twice the range
}

// The orthographic field spans the larger view side, so it must stay half that side at the
// record's own metres per pixel on portrait controls too, and a range must fit the smaller side.
TEST(ChartDisplayMaths, ViewFieldIsHalfTheLargerSideOnEveryControlShape)
{
    for (const TSizes& s : Shapes) {
        // For every shape the larger client side sets the view field and the smaller side sets the
        // range. On 400 × 800, for example, the field is 400 px of metres and a 50 m range fits
        // 100 m into 400 px.
        TNavDisplayInfo d = fitted(s.chartW, s.chartH, s.clientW, s.clientH);
        const double larger = std::max(s.clientW, s.clientH);
        const double smaller = std::min(s.clientW, s.clientH);
        for (double scale : {d.FitScale, 500.0, 1000.0, 25000.0}) {
            ASSERT_TRUE(d.SetMapScale(scale));
            EXPECT_NEAR(d.ViewField, larger / 2 * d.MetresPerPixel, 1e-6 * d.ViewField)
                << s.chartW << " x " << s.chartH << " on " << s.clientW << " x " << s.clientH << " at 1:" << scale;
        }
        for (double range : {50.0, 500.0}) {
            ASSERT_TRUE(d.ZoomToRange(range));
            EXPECT_NEAR(smaller * d.MetresPerPixel, 2 * range, 1e-9)
                << s.chartW << " x " << s.chartH << " on " << s.clientW << " x " << s.clientH;
        }
    }
}

TEST(ChartDisplayMaths, PortraitControlWithTallerChartUsesHalfItsHeight)
{
    // The 500 m wide chart fills 400 px at 1.25 m/px. The 800 px height then spans 1000 m, half of
    // which is the 500 m half extent.
    TNavDisplayInfo d = fitted(500, 2000, 400, 800);
    EXPECT_EQ(d.ClientAspect, 0.5);
    EXPECT_EQ(d.HalfExtent, 500);   // the view is 1000 m high when the chart's width fills it
    EXPECT_EQ(d.FitMetresPerPixel, 1.25);
}

TEST(ChartDisplayMaths, ControlOfHeightZeroOnlyStoresTheScale)
{
    // With height zero there is no aspect, so nothing is fitted. The scale is stored, but metres
    // per pixel and the field stay 0. ZoomToRange refuses and leaves the scale at 1000.
    TNavDisplayInfo d;
    ASSERT_TRUE(d.SetPixelsPerInch(96));
    d.SetClientSize(800, 0);
    EXPECT_EQ(d.TakeChart(chart(2000, 1000), true), TChartTaken::Sized);
    EXPECT_EQ(d.ClientAspect, 0);
    EXPECT_EQ(d.HalfExtent, 0);
    EXPECT_EQ(d.FitScale, 0);
    ASSERT_TRUE(d.SetMapScale(1000));
    EXPECT_EQ(d.MapScale, 1000);
    EXPECT_EQ(d.MetresPerPixel, 0);
    EXPECT_EQ(d.ViewField, 0);
    EXPECT_FALSE(d.ZoomToRange(100));
    EXPECT_EQ(d.MapScale, 1000);

    // Sizing the control later fits the chart.
    d.SetClientSize(800, 400);
    // Giving the control a height fits the chart already taken, without taking it again.
    EXPECT_EQ(d.HalfExtent, 1000);
    ASSERT_TRUE(d.SetMapScale(1000));
    EXPECT_NEAR(d.MetresPerPixel, 0.264583, 1e-6);
}

TEST(ChartDisplayMaths, TakingChartRecords)
{
    TNavDisplayInfo d = fitted(2000, 1000, 800, 400);

    // Width 0: named "NoMap", still loaded when the file exists.
    EXPECT_EQ(d.TakeChart(chart(0, 1000), true), TChartTaken::NoMap);
    EXPECT_TRUE(d.Loaded);
    EXPECT_EQ(d.MapInfo.Name, QStringLiteral("NoMap"));
    EXPECT_EQ(d.TakeChart(chart(1000, -1), true), TChartTaken::NoMap);

    // A missing bitmap: not loaded, the record still taken.
    EXPECT_EQ(d.TakeChart(chart(300, 600, QStringLiteral("/charts/gone.bmp")), false), TChartTaken::Missing);
    EXPECT_FALSE(d.Loaded);
    EXPECT_EQ(d.MapInfo.BmpFile, QStringLiteral("/charts/gone.bmp"));
    EXPECT_EQ(d.MapInfo.Origin.Northing, 6000000);

    // A new size refits.
    EXPECT_EQ(d.TakeChart(chart(400, 100), true), TChartTaken::Sized);
    EXPECT_EQ(d.ChartAspect, 4);
    EXPECT_EQ(d.FitMetresPerPixel, 0.5);
    EXPECT_EQ(d.HalfExtent, 200);
}

TEST(ChartDisplayMaths, BadNumbersChangeNothing)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    TNavDisplayInfo d = fitted(2000, 1000, 800, 400);
    ASSERT_TRUE(d.SetMapScale(1000));
    // A copy taken before the bad calls, so any field a refused call touched would show up.
    const TNavDisplayInfo before = d;

    for (double ppi : {0.0, -96.0, nan, inf})
        EXPECT_FALSE(d.SetPixelsPerInch(ppi)) << ppi;
    for (double scale : {-1.0, nan, inf})
        EXPECT_FALSE(d.SetMapScale(scale)) << scale;
    for (double range : {0.0, -10.0, nan, inf})
        EXPECT_FALSE(d.ZoomToRange(range)) << range;
    EXPECT_EQ(d.ScreenMetresPerPixel, before.ScreenMetresPerPixel);
    EXPECT_EQ(d.MapScale, before.MapScale);
    EXPECT_EQ(d.MetresPerPixel, before.MetresPerPixel);
    EXPECT_EQ(d.ViewField, before.ViewField);

    // Nothing fitted before a density is known: no division by zero reaches the scale.
    TNavDisplayInfo noDensity;
    // Without a density there is no fit scale and no zoom. A scale is accepted, but it gives 0
    // m/px rather than dividing by zero.
    noDensity.SetClientSize(800, 400);
    noDensity.TakeChart(chart(2000, 1000), true);
    EXPECT_EQ(noDensity.FitScale, 0);
    EXPECT_FALSE(noDensity.ZoomToRange(100));
    ASSERT_TRUE(noDensity.SetMapScale(1000));
    EXPECT_EQ(noDensity.MetresPerPixel, 0);
}

TEST(ChartDisplayMaths, ScaleTextsMatchTheHostsDenominators)
{
    // Each text is "1:" plus the denominator with thousands commas. Stripping both must give the
    // matching WorldScales entry. The middle entry is written without a comma, and entry 13 with
    // one.
    const QStringList& texts = NavDisplayScaleTexts();
    ASSERT_EQ(texts.size(), int(MapScales::WorldScales.size()));
    for (int i = 0; i < texts.size(); ++i) {
        QString n = texts[i];
        ASSERT_TRUE(n.startsWith(QStringLiteral("1:"))) << n.toStdString();
        n = n.mid(2).remove(u',');
        EXPECT_EQ(n.toDouble(), MapScales::WorldScales[size_t(i)]) << texts[i].toStdString();
    }
    EXPECT_EQ(texts[texts.size() / 2], QStringLiteral("1:10000"));
    EXPECT_EQ(texts[13], QStringLiteral("1:100,000"));
}
