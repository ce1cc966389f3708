// The Bathy form offscreen: it shows what its pane decides, its charts are set up as the pane
// expects, beeps go through the hook, the charts go below 500 pixels, and the profile series
// stays the pane's chart under hours of live records.

#include "bathy_pane_fixture.h"

#include "instruments/bathy/bathy_form.h"
#include "instruments/bathy/bathy_form_app_setup.h"
#include "instruments/bathy/con_bathy.h"
#include "sensors/con_globals.h"
#include "support/globals_fixture.h"
#include "support/link_hook_capture.h"
#include "support/pump.h"
#include "support/widget_checks.h"
#include "widgets/aled.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QValueAxis>

#include <cmath>
#include <memory>
#include <string>

namespace BathyFormTest {

using namespace BathyPane;

struct FormRig
{
    GlobalsFixture::GlobalsRig rig;
    TConGlobals globals;
    TestSupport::LinkHookCapture hooks;
    std::unique_ptr<TbaBathyForm> form;

    FormRig()
    {
        rig.attach(globals);
        globals.SetVOS(1500);
        const QString path = QStringLiteral("Apps\\Bathy\\Pane1");
        rig.reg.WriteString(path, QStringLiteral("Head"), QStringLiteral("Bathy 40"));
        TAppFormArgs args;
        args.RegCtrl = &rig.reg;
        args.RegPath = path;
        args.AppKey = QStringLiteral("Apps\\Bathy");
        TConsoleParts parts;
        parts.Connection = &rig.ex;
        parts.Clock = &rig.clock;
        parts.Timers = &rig.timers;
        parts.RegCtrl = &rig.reg;
        parts.Globals = &globals;
        form = std::make_unique<TbaBathyForm>(args, parts);
    }
    ~FormRig() { form.reset(); }
};

TBathyReading reading(double Depth)
{
    TBathyReading r;
    r.DepthComputed = true;
    r.Depth = Depth;
    r.EchoValid = true;
    r.Echo = 10000;
    r.DepthAlarmOn = true;
    r.StampMs = 1.7e12;
    return r;
}

TEST(BathyForm, ShowsReadingsChartsAndBeeps)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    EXPECT_EQ(f.Pane().BatClient().Key, "Heads\\Bathy 40");
    EXPECT_EQ(f.TimeAxis()->format(), "hh:mm:ss");
    EXPECT_TRUE(f.DepthAxis()->isReverse());
    EXPECT_EQ(f.ProfileInfo()->text(), " New Profile - Unsaved");

    f.Pane().BathyData(reading(12.5));
    EXPECT_EQ(f.Panel(pnDepth)->text(), "12.50m");
    EXPECT_EQ(f.Panel(pnAltimeter)->text(), "1.500m");
    EXPECT_EQ(f.Panel(pnConductivity)->text(), "N/A");
    ASSERT_EQ(f.TimePoints(tsDepth).size(), 1);
    EXPECT_EQ(f.TimePoints(tsDepth).at(0), QPointF(1.7e12, 12.5));
    EXPECT_DOUBLE_EQ(f.TimePoints(tsSeabed).at(0).y(), 14.0);
    EXPECT_DOUBLE_EQ(f.DepthAxis()->max(), 12.5 + 7.5);

    r.rig.timers.Tick();
    EXPECT_TRUE(f.DepthAlarmRed());
    r.rig.timers.Tick();
    EXPECT_FALSE(f.DepthAlarmRed());
    EXPECT_EQ(r.hooks.beeps.size(), 2u);
}

// Style changes a widget goes through.
struct StyleChanges : QObject
{
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

TEST(BathyForm, ARepeatedReadingLeavesThePanelsStyleAlone)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.resize(900, 700);
    f.show();
    f.Pane().BathyData(reading(12.5));
    QApplication::processEvents();
    const QString sheet = f.Panel(pnDepth)->styleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    StyleChanges changes;
    f.Panel(pnDepth)->installEventFilter(&changes);
    f.Pane().BathyData(reading(12.5));
    f.Pane().BathyData(reading(13.0));
    QApplication::processEvents();
    EXPECT_EQ(f.Panel(pnDepth)->text(), "13.00m");
    EXPECT_EQ(f.Panel(pnDepth)->styleSheet(), sheet);
    EXPECT_EQ(changes.count, 0) << "the same look is not polished again";

    // The alarm's red is a new sheet, and it is set.
    r.rig.timers.Tick();
    ASSERT_TRUE(f.DepthAlarmRed());
    EXPECT_NE(f.Panel(pnDepth)->styleSheet(), sheet);
    EXPECT_GT(changes.count, 0);
    f.Panel(pnDepth)->removeEventFilter(&changes);
}

TEST(BathyForm, NoChartsBelow500PixelsAndHover)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.resize(900, 700);
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.TimeChart()->isVisible());
    EXPECT_TRUE(f.ProfileChart()->isVisible());

    // Hover: the value under the mouse in the displayed column's read-out.
    f.ProfileChart()->resize(400, 300);
    f.Pane().ShowColumn(psTemp);
    f.ProfileSeries()->replace(QList<QPointF>{{0, 0}, {100, 10}});
    auto* x = static_cast<QValueAxis*>(f.ProfileChart()->chart()->axes(Qt::Horizontal).first());
    auto* y = static_cast<QValueAxis*>(f.ProfileChart()->chart()->axes(Qt::Vertical).first());
    x->setRange(0, 100);
    y->setRange(0, 10);
    QApplication::processEvents();
    QChart* c = f.ProfileChart()->chart();
    const QPointF inChart = c->mapToPosition(QPointF(50, 5), f.ProfileSeries());
    f.ProfileMouseAt(f.ProfileChart()->mapFromScene(c->mapToScene(inChart)));
    EXPECT_NEAR(f.Readout(roTemp)->text().toDouble(), 5, 0.1);
    EXPECT_NEAR(f.Readout(roPsi)->text().toDouble(), 50, 0.6);

    f.resize(450, 700);
    QApplication::processEvents();
    ASSERT_EQ(f.width(), 450);
    EXPECT_EQ(f.Pane().ScreenMode, 0);
    EXPECT_FALSE(f.TimeChart()->isVisible());
    EXPECT_FALSE(f.ProfileChart()->isVisible());
}

using TestSupport::PaintRecorder;

TEST(BathyForm, TimeLinesOverTheChartLookAsTheChartDrawsThem)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.resize(1200, 900);
    f.show();
    ASSERT_TRUE(f.TimeChart()->isVisible());
    // The shown chart beside the chart drawing the same lines from its own series at the range
    // the lines are drawn at.
    const auto sameAsTheChart = [&](const std::string& what) {
        TestSupport::pumpPending();
        const QImage shown = f.TimeChart()->viewport()->grab().toImage();
        const QDateTime from = f.TimeAxis()->min(), to = f.TimeAxis()->max();
        f.TimeOverlay()->hide();
        f.DepthSeries()->replace(f.TimePoints(tsDepth));
        f.SeabedSeries()->replace(f.TimePoints(tsSeabed));
        f.TimeAxis()->setRange(QDateTime::fromMSecsSinceEpoch(qint64(f.TimeFromMs())),
                               QDateTime::fromMSecsSinceEpoch(qint64(f.TimeToMs())));
        TestSupport::pumpPending();
        const QImage drawn = f.TimeChart()->viewport()->grab().toImage();
        f.DepthSeries()->clear();
        f.SeabedSeries()->clear();
        f.TimeAxis()->setRange(from, to);
        f.TimeOverlay()->show();
        ASSERT_EQ(shown.size(), drawn.size());
        EXPECT_EQ(TestSupport::DifferingPixels(shown, drawn), 0) << what;
    };
    const auto at = [&](double StampMs, double Depth, double Echo = 10000) {
        TBathyReading g = reading(Depth);
        g.DepthAlarmOn = false;
        g.StampMs = StampMs;
        g.Echo = Echo;
        f.Pane().BathyData(g);
    };
    // Whole seconds and a quarter, so that the chart's own axis lags the lines' range.
    const double t0 = 1.7e12 + 250;
    at(t0, 5);
    sameAsTheChart("one point");
    at(t0 + 1000, 5.5, 12000);
    sameAsTheChart("two points");
    // A dive at a point a second past the left of the plot and below the depth axis, with the
    // seabed above and below the plot, then more than the series hold.
    for (int k = 2; k < 400; ++k)
        at(t0 + 1000.0 * k, 5 + 40 * std::sin(k / 60.0), 10000 + 8000 * std::sin(k / 7.0));
    ASSERT_LT(f.TimePoints(tsDepth).first().x(), f.TimeFromMs());
    sameAsTheChart("a dive off the left and off the depth axis");
    for (int k = 400; k < 1150; ++k)
        at(t0 + 1000.0 * k + (k % 4) * 250, 20 + 0.05 * (k % 40));
    ASSERT_LT(f.TimePoints(tsDepth).size(), 1000);
    sameAsTheChart("a dropped start and points a quarter second apart");
}

TEST(BathyForm, PointsMoveTheChartOnlyWhenItsTimeLabelsChangeAndRepaintTheLinesThatMoved)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.resize(1200, 900);
    f.show();
    const auto at = [&](double StampMs, double Depth) {
        TBathyReading g = reading(Depth);
        g.DepthAlarmOn = false;
        g.StampMs = StampMs;
        f.Pane().BathyData(g);
    };
    const double t0 = 1.7e12;
    for (int k = 0; k < 200; ++k)
        at(t0 + 1000.0 * k, 12.5 + 0.01 * k);
    TestSupport::pumpPending();
    const double shownFrom = f.TimeFromMs();
    EXPECT_EQ(double(f.TimeAxis()->min().toMSecsSinceEpoch()), shownFrom);

    // Points within the second: the lines follow the range, the chart stays as it is.
    int sceneChanges = 0;
    QObject::connect(f.TimeChart()->chart()->scene(), &QGraphicsScene::changed, [&] { ++sceneChanges; });
    const double last = t0 + 199000.0;
    for (const double ms : {250.0, 500.0, 750.0})
        at(last + ms, 14.5);
    TestSupport::pumpPending();
    EXPECT_EQ(f.TimeFromMs(), shownFrom + 750);
    EXPECT_EQ(double(f.TimeAxis()->min().toMSecsSinceEpoch()), shownFrom);
    EXPECT_EQ(sceneChanges, 0);
    // The next second's labels read differently: the chart takes the range, and its new labels
    // are repainted with the lines, not the whole chart.
    PaintRecorder recorder;
    f.TimeOverlay()->installEventFilter(&recorder);
    at(last + 1000, 14.5);
    TestSupport::pumpPending();
    EXPECT_EQ(double(f.TimeAxis()->min().toMSecsSinceEpoch()), shownFrom + 1000);
    EXPECT_GT(sceneChanges, 0);
    qint64 paintedArea = 0;
    for (const QRect& p : recorder.painted)
        paintedArea += qint64(p.width()) * p.height();
    EXPECT_LT(paintedArea, qint64(f.TimeOverlay()->width()) * f.TimeOverlay()->height() / 4);

    // A point at the time of the last repaints the lines' ends, not the lines.
    recorder.painted = QRegion();
    at(last + 1000, 14.5);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !recorder.painted.isEmpty(); }));
    TestSupport::pumpPending();
    const QRect plot = f.TimeChart()->mapFromScene(f.TimeChart()->chart()->plotArea()).boundingRect();
    const QRect box = recorder.painted.boundingRect();
    EXPECT_LT(box.width(), plot.width() / 8) << "the lines' ends";
    EXPECT_GT(box.right(), plot.left() + plot.width() * 0.7) << "at the right of the lines";
    // A reading without depth or altitude moves nothing and repaints nothing.
    recorder.painted = QRegion();
    TBathyReading none;
    none.StampMs = last + 1250;
    f.Pane().BathyData(none);
    TestSupport::pumpPending();
    EXPECT_TRUE(recorder.painted.isEmpty());
    f.TimeOverlay()->removeEventFilter(&recorder);
}

TEST(BathyForm, AppSetupStoresItsOptions)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.show();
    f.ToggleAppSetupForm();
    ASSERT_TRUE(f.AppSetupFormVisible());
    QCheckBox* box = f.AppSetupForm()->Box(QStringLiteral("chkUpdateManualDensity"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(f.Pane().UpdateManualDensity);
    f.SaveSettings();
    EXPECT_TRUE(r.rig.reg.ReadBool(QStringLiteral("Apps\\Bathy\\Pane1"), QStringLiteral("UpdateManualDensity"), false));
    EXPECT_TRUE(r.rig.reg.ReadBool(QStringLiteral("Apps\\Bathy\\Pane1"), QStringLiteral("AppSetupFormVisible"), false));
    // Closing the pane with the popup open saves it as open, and the next pane opens it.
    r.form.reset();
    EXPECT_TRUE(r.rig.reg.ReadBool(QStringLiteral("Apps\\Bathy\\Pane1"), QStringLiteral("AppSetupFormVisible"), false));
}

// The form's profile series holds what its pane's chart holds through hours of dives, and a
// record that changes nothing on the chart leaves the chart's picture alone.
TEST(BathyLiveChart, TheFormsSeriesIsThePanesChartAndRedrawsOnlyOnAChange)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.resize(1200, 900);
    f.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noct.BP3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BathyPaneFixture::Bp3Text(BathyPaneFixture::NoCtProfileRows()));
    file.close();
    ASSERT_TRUE(f.Pane().BatClient().LoadProfile(path));
    const int top = f.Pane().Profile().Top();
    f.Pane().ShowColumn(psTemp);

    const TSimBathyDive dive = TSimBathyDive::Default();
    TBathyReading g;
    for (double s = 0; s < 3 * dive.Duration(); s += dive.SamplePeriod) {
        TSimBathyWater w = SimBathyWaterAt(dive, s);
        w.Temperature += s / 3600;
        g = BathyPaneFixture::DiveReading(w, 1.7e12 + s * 1000);
        f.Pane().BathyData(g);
    }
    EXPECT_EQ(f.ProfileSeries()->points(), f.Pane().ProfilePoints());
    EXPECT_GT(f.ProfileSeries()->count(), 80);
    EXPECT_LE(f.ProfileSeries()->count(), 1 + top + 1);
    TestSupport::pumpPending();

    int sceneChanges = 0;
    QObject::connect(f.ProfileChart()->chart()->scene(), &QGraphicsScene::changed, [&] { ++sceneChanges; });
    f.Pane().BathyData(g);
    TestSupport::pumpPending();
    EXPECT_EQ(sceneChanges, 0);
    g.Temperature += 0.5;
    f.Pane().BathyData(g);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return sceneChanges > 0; }));
    EXPECT_EQ(f.ProfileSeries()->points(), f.Pane().ProfilePoints());
}

} // namespace BathyFormTest
