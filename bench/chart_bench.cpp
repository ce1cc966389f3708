// The 2-D chart's repaint on one core: a 1280 x 1024 view of a 2000 x 1500 chart at zoom 1.5
// with the grid shown, two full 200-point trails and 500 reference features (250 joined by
// lines with 16 x 16 markers, 250 dots). Whole: the face, the chart stretched over the view and
// everything over it, as after the view moved. Kept back: the control's repaint when only points
// changed, the back image copied and the rest drawn over it.

#include "bench_app.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/chart_2d/chart_painter.h"
#include "positioning/chart_2d/chart_view.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_ChartRepaint(benchmark::State& state)
{
    ensureBenchApp();
    const bool keptBack = state.range(0) != 0;
    QTemporaryDir dir;
    QImage chart(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < chart.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(chart.scanLine(y));
        for (int x = 0; x < chart.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    const QString bmp = dir.filePath(QStringLiteral("chart.bmp"));
    chart.save(bmp, "BMP");
    Registry::RegHive hive;
    TRegistryCtrl store(nullptr, &hive);
    const QString key = QStringLiteral("\\Software\\Brantel\\Velkor\\NavV4\\NavJobs\\Bench\\Charts");
    store.WriteString(key + QStringLiteral("\\Chart"), QStringLiteral("BmpPath"), bmp);
    store.WriteFloat(key + QStringLiteral("\\Chart"), QStringLiteral("SizeX"), 2000);
    store.WriteFloat(key + QStringLiteral("\\Chart"), QStringLiteral("SizeY"), 1500);
    store.WriteFloat(key + QStringLiteral("\\Chart"), QStringLiteral("OriginX"), 500000);
    store.WriteFloat(key + QStringLiteral("\\Chart"), QStringLiteral("OriginY"), 6000000);

    TChartView view(96);
    view.ChartRoot = &store;
    view.ChartKey = key;
    view.SetClientSize(1280, 1024);
    if (!view.LoadChart(QStringLiteral("Chart"))) {
        state.SkipWithError("the chart did not load");
        return;
    }
    view.ClampZoom = false;
    view.SetZoom(1.5);
    view.SetShowGrid(true);
    view.SetMaxNavPoints(200);
    for (int k = 0; k < 250; ++k)
        for (uint8_t t = 0; t < 2; ++t) {
            TNAVSnailPt p;
            p.SnailIndex = t;
            p.Point.Grid.Easting = 500600 + 3.0 * k;
            p.Point.Grid.Northing = 6000500 + 2.0 * k + 40 * t;
            view.AddSnailPoint(p);
        }
    view.SetMarkerCount(TChartView::MaxMarkers);
    for (int i = 0; i < TChartView::MaxMarkers; ++i) {
        QImage m(16, 16, QImage::Format_ARGB32);
        m.fill(Qt::transparent);
        QPainter mp(&m);
        mp.setBrush(QColor::fromHsv(i * 7, 255, 255));
        mp.drawEllipse(1, 1, 13, 13);
        view.Markers[size_t(i)] = {QStringLiteral("M%1").arg(i), m, 8, 13};
    }
    TNavPointRecArray sets(2);
    for (int s = 0; s < 2; ++s) {
        sets[size_t(s)].Visible = true;
        sets[size_t(s)].RecType = s == 0 ? 1 : 0;
        sets[size_t(s)].Pen = TPen{};
        for (int k = 0; k < 250; ++k) {
            TNAVPoint p;
            p.IdCode = s == 0 ? k % 60 : 0;
            p.Line = s == 0;
            p.Grid.Easting = 500450 + (k * 37) % 900;
            p.Grid.Northing = 6000400 + (k * 53) % 650 + 300 * s;
            sets[size_t(s)].Points.push_back(p);
        }
    }
    view.RefFeatures = &sets;

    const QColor face(240, 240, 240);
    QImage target(1280, 1024, QImage::Format_RGB32);
    QImage back(1280, 1024, QImage::Format_RGB32);
    {
        QPainter bp(&back);
        PaintChartBack(bp, view, face);
    }
    for (auto _ : state) {
        QPainter p(&target);
        if (keptBack) {
            p.drawImage(0, 0, back);
            PaintChartOverlay(p, view, face);
        } else {
            PaintChartView(p, view, face);
        }
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ChartRepaint)->Arg(0)->Arg(1)->ArgName("kept_back")->Unit(benchmark::kMillisecond);

} // namespace
