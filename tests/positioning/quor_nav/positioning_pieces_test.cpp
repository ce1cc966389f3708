// The positioning form with its pieces plugged in: the popups its menu opens and releases, the
// user features and chart overlays, and the test panel fed through the node.

#include "core/data_folder.h"
#include "core/registry_ctrl.h"
#include "positioning/chart_2d/chart_track.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/chart_features/features_rig.h"
#include "positioning/chart_features/quor_nav_features.h"
#include "positioning/chart_features/quor_nav_features_panel.h"
#include "positioning/job_setup/popup_quor_nav_setup.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/nav_files_support.h"
#include "positioning/popups/popup_chart_display.h"
#include "positioning/popups/popup_quor_nav_app_setup.h"
#include "positioning/positioning_node_rig.h"
#include "positioning/quor_nav/nav_texts.h"
#include "positioning/quor_nav/quor_nav_form.h"
#include "positioning/test_panel/quor_nav_test_panel.h"
#include "positioning/test_panel/quor_nav_test_panel_form.h"
#include "positioning/test_panel/test_panel_rig.h"
#include "positioning/usbl_synth.h"
#include "quor_nav_rig.h"
#include "sensors/mercator.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_widget.h"
#include "support/data_folder_fixture.h"
#include "support/head_fixture.h"
#include "support/pump.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <vector>

using namespace QuorNavRig;

namespace PiecesTest {

const QString formPath = QStringLiteral("Apps\\Positioning\\Positioning");

std::unique_ptr<TbaQuorNavForm> piecesForm(PaneConsoleFixture::PaneConsole& Console)
{
    Console.reg.WriteString(PiecesTest::formPath, QStringLiteral("Head"), QStringLiteral("QuorNav 90"));
    Console.headKey(HeadKey, QStringLiteral("QuorNav"), 90);
    auto form = Console.showForm<TbaQuorNavForm>(PiecesTest::formPath, QStringLiteral("Positioning"), 900, 700, false);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return !form->Pane().Loading(); }));
    return form;
}

// Job Name stored under the console's jobs and made current, its folder Folder.
void makeCurrentJob(TRegistryCtrl& Reg, const QString& Name, const QString& Folder)
{
    TNavJobRec j;
    ClearNavJob(j);
    j.GPS.Ellipsoid = 9;
    ASSERT_TRUE(SaveNavJob(j, &Reg, QStringLiteral("NavV4\\NavJobs\\") + Name));
    Reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), Folder);
    Reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), Name);
}

QAction* menuAction(TbaQuorNavForm& Form, const char* Name)
{
    return Form.MainMenu()->findChild<QAction*>(QLatin1String(Name));
}

} // namespace PiecesTest

using namespace PiecesTest;
using FeaturesTest::ChartFeatures;
using TestPanelRig::PositioningTestPanel;

// --- popups -------------------------------------------------------------------------------------

TEST(PositioningPopups, SetupAppAndChartDisplayOpenOnceAndReleaseOnTheSecondClick)
{
    PaneConsoleFixture::PaneConsole console;
    auto form = piecesForm(console);
    TQuorNavPane& p = form->Pane();

    // "Setup App": the popup's data object is the window, whose beep switch it shows and keeps.
    menuAction(*form, "bb_AppSetup")->trigger();
    ASSERT_NE(form->AppSetupForm(), nullptr);
    EXPECT_TRUE(form->AppSetupForm()->isVisible());
    EXPECT_TRUE(form->AppSetupFormVisible());
    EXPECT_EQ(form->AppSetupForm()->parent(), form.get());
    menuAction(*form, "bb_AppSetup")->trigger();
    EXPECT_TRUE(TestSupport::runUntil([&] { return form->AppSetupForm() == nullptr; }));

    // "Chart Display" (the chart shown): one popup on the window's chart, none after two clicks.
    form->DisplayChartBox()->setChecked(true);
    emit form->MainMenu()->aboutToShow();
    ASSERT_TRUE(form->MenuItem(TQuorNavPane::piChartDisplay)->isVisible());
    form->MenuItem(TQuorNavPane::piChartDisplay)->trigger();
    ASSERT_NE(form->ChartDisplayForm(), nullptr);
    EXPECT_TRUE(p.ItemDown(TQuorNavPane::piChartDisplay));
    form->MenuItem(TQuorNavPane::piChartDisplay)->trigger();
    EXPECT_TRUE(TestSupport::runUntil([&] { return form->ChartDisplayForm() == nullptr; }));
    EXPECT_FALSE(p.ItemDown(TQuorNavPane::piChartDisplay));
    EXPECT_TRUE(form->findChildren<TfrmPopupChartDisplay*>().isEmpty());
}

TEST(PositioningPopups, SetupJobOpensOnceAndClosingItReadsTheJobAgain)
{
    TestSupport::TScriptedShellPrompts prompts;
    PaneConsoleFixture::PaneConsole console;
    QTemporaryDir folder;
    makeCurrentJob(console.reg, QStringLiteral("First"), folder.path());
    auto form = piecesForm(console);
    TQuorNavPane& p = form->Pane();
    ASSERT_EQ(p.Job().JobName, QStringLiteral("First"));

    menuAction(*form, "mnuSetupJob")->trigger();
    QPointer<TfrmPopupQuorNavSetup> setup = form->JobSetupForm();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isVisible());
    // A second "&Setup Job" while it is open makes no other.
    menuAction(*form, "mnuSetupJob")->trigger();
    EXPECT_EQ(form->findChildren<TfrmPopupQuorNavSetup*>().size(), 1);

    // Another job made current while the popup is open is the window's once it closes.
    makeCurrentJob(console.reg, QStringLiteral("Second"), folder.path());
    EXPECT_EQ(p.Job().JobName, QStringLiteral("First"));
    setup->close();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return p.Job().JobName == QStringLiteral("Second"); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return setup.isNull(); }));
    EXPECT_FALSE(p.SetupTimerRunning());
}

// --- user features and chart overlays ------------------------------------------------------------

TEST_F(ChartFeatures, FeaturesGroupFollowsTheMarkersAndOverlaysFollowTheReferenceFiles)
{
    struct Case
    {
        const char* Name;
        bool Markers;
        bool ReferenceFile;
    };
    for (const Case c : {Case{"markers and a reference file", true, true}, Case{"neither", false, false}}) {
        SCOPED_TRACE(c.Name);
        TestSupport::TDataFolderFixture ownData;
        QTemporaryDir jobDir;
        if (c.Markers) {
            const QString markers = DataFolder::Resolve(QStringLiteral("Markers"));
            QDir().mkpath(markers);
            QFile::copy(QStringLiteral(TEST_DATA_DIR "/markers/buoy24.bmp"), markers + QStringLiteral("/buoy24.bmp"));
            ASSERT_TRUE(NavFilesTest::writeAll(markers + QStringLiteral("/MarkerFiles.Ini"),
                                               "MarkerFileV1.0A\r\nMarkers,1\r\nMK,1,Buoy,buoy24.bmp\r\n"));
        }
        QDir().mkpath(jobDir.filePath(QStringLiteral("Features")));
        if (c.ReferenceFile) {
            ASSERT_TRUE(NavFilesTest::writeAll(jobDir.filePath(QStringLiteral("Features/wrecks.txt")),
                                               "*POINTFILEA,0,Wrecks\r\n*RECTYPE,2\r\n*COORDTYPE,0\r\n"
                                               "\"A\",5030.000000,N,00300.000000,W\r\n"));
        }
        PaneConsoleFixture::PaneConsole console;
        makeCurrentJob(console.reg, QStringLiteral("Survey"), jobDir.path());
        auto form = piecesForm(console);
        form->DisplayChartBox()->setChecked(true);
        ASSERT_TRUE(form->Pane().ChartShown());

        EXPECT_EQ(form->Features().MarkersLoaded(), c.Markers);
        EXPECT_EQ(form->Group(TQuorNavPane::gpFeatures), form->FeaturesPanel().UserGroup());
        EXPECT_EQ(form->FeaturesPanel().UserGroup()->isVisibleTo(form.get()), c.Markers);
        EXPECT_EQ(form->FeaturesPanel().FeaturesGrid()->rowCount(), 1);
        EXPECT_EQ(form->Features().FeaturesPresent(), c.ReferenceFile);

        emit form->MainMenu()->aboutToShow();
        QAction* overlays = form->MenuItem(TQuorNavPane::piChartOverlays);
        EXPECT_EQ(overlays->isEnabled(), c.ReferenceFile);
        QGroupBox* group = form->FeaturesPanel().OverlaysGroup();
        EXPECT_EQ(form->OverlaysGroup(), group);
        EXPECT_FALSE(group->isVisibleTo(form.get()));
        if (c.ReferenceFile) {
            overlays->trigger();
            EXPECT_TRUE(group->isVisibleTo(form.get()));
        }
    }
}

TEST_F(ChartFeatures, TheWindowKeepsTheUserFeatureOptions)
{
    PaneConsoleFixture::PaneConsole console;
    console.reg.WriteBool(PiecesTest::formPath, QStringLiteral("PlotNewFeatures"), true);
    auto form = piecesForm(console);
    EXPECT_TRUE(form->Features().ShowUserFeatures());
    EXPECT_TRUE(form->FeaturesPanel().ShowUserFeaturesBox()->isChecked());
    form->FeaturesPanel().ShowUserFeaturesBox()->click();
    ASSERT_FALSE(form->Features().ShowUserFeatures());
    form->SaveSettings();
    EXPECT_FALSE(console.reg.ReadBool(PiecesTest::formPath, QStringLiteral("PlotNewFeatures"), true));
}

// --- placing features from the chart and the PPI --------------------------------------------------

namespace PiecesTest {

const QString zonedJob = QStringLiteral("Zoned");

// A fixed-datum job at 53° 30.5' N, 2° 15' W (UTM zone 30, band U) whose charts lie in other
// zones: "East" (zone 31, its current chart, 2 km square at 10 m a pixel) and "North" (zone 32).
void makeZonedJob(TRegistryCtrl& Reg, const QString& Folder)
{
    TNavJobRec j;
    ClearNavJob(j);
    j.GPS.Ellipsoid = 9;
    j.GPS.LLtoEN = true;
    j.GPS.IsUTM = true;
    j.Platform.PlatformType = 0;
    j.Platform.Datum.Geog = {53.508333333, -2.25, 4.0};
    ASSERT_TRUE(SaveNavJob(j, &Reg, QStringLiteral("NavV4\\NavJobs\\") + zonedJob));
    Reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), Folder);
    Reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), zonedJob);
    ASSERT_TRUE(writeJobCharts(Reg, QStringLiteral("NavV4\\NavJobs\\") + zonedJob, Folder,
                               {{QStringLiteral("East"), 200, 200, 2000, 2000, 399000, 5930000, 31, 'U'},
                                {QStringLiteral("North"), 100, 100, 1000, 1000, 500000, 6000000, 32, 'V'}},
                               QStringLiteral("East")));
}

void press(QWidget* W, Qt::MouseButton Button, QPoint At)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(At), W->mapToGlobal(QPointF(At)), Button, Button,
                  Qt::NoModifier);
    QApplication::sendEvent(W, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, QPointF(At), W->mapToGlobal(QPointF(At)), Button, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(W, &r);
}

} // namespace PiecesTest

// The chart's cursor carries the band and zone of the chart's origin, not the job datum's: the
// feature's grid position keeps them and its latitude and longitude follow.
TEST_F(ChartFeatures, AChartClickCarriesTheZoneOfTheChartsOrigin)
{
    PaneRig rig;
    QTemporaryDir charts;
    makeZonedJob(rig.console.reg, charts.path());
    rig.chart.SetClientSize(100, 80);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    ASSERT_TRUE(rig.chart.Loaded) << rig.chart.Status().toStdString();
    load();
    p.Hooks.PlaceFeature = [this](Qt::MouseButton B, const TGridPosRec& G, QPoint At) { features.MouseDown(B, G, At); };

    struct Case
    {
        const char* Chart;
        double E, N;
        int Zone;
        char Band;
    };
    for (const Case c : {Case{"East", 400000, 5931000, 31, 'U'}, Case{"North", 500500, 6000500, 32, 'V'}}) {
        SCOPED_TRACE(c.Chart);
        p.ChartsChange(int(p.ChartNames().indexOf(QLatin1String(c.Chart))));
        ASSERT_EQ(rig.chart.CurrentChartName, QLatin1String(c.Chart));
        p.ChartCursor(c.E, c.N);
        EXPECT_EQ(p.ChartPoint().Zone, c.Zone);
        p.ChartMouseDown(Qt::LeftButton, QPoint(40, 30));
        ASSERT_TRUE(features.FeaturePending());
        const TNAVPoint& f = features.PendingFeature();
        EXPECT_EQ(f.Grid.Zone, c.Zone);
        EXPECT_EQ(f.Grid.Band, c.Band);
        EXPECT_DOUBLE_EQ(f.Grid.Easting, c.E);
        EXPECT_DOUBLE_EQ(f.Grid.Northing, c.N);
        TLatLonRec want;
        UtmToLatLon(want, f.Grid, 9);
        EXPECT_NEAR(f.Geog.Lat, want.Lat, 1e-9);
        EXPECT_NEAR(f.Geog.Lon, want.Lon, 1e-9);
        EXPECT_GT(f.Geog.Lon, 0.5);   // east of Greenwich; the datum's zone would put it near 4.5° W
        // The "Geog" read-out converts in the chart's zone too.
        p.SetCursorGeog(true);
        p.ChartCursor(c.E, c.N);
        EXPECT_EQ(p.Text(QuorNavPane::txChCursor), QuorNavTexts::FormatLatLon(want, p.Settings.LL_DMS));
        p.SetCursorGeog(false);
        // The second click commits the point as drawn.
        p.ChartMouseDown(Qt::LeftButton, QPoint(40, 30));
        ASSERT_FALSE(features.FeaturePending());
        EXPECT_EQ(features.UserFeatures().Points.back().Grid.Zone, c.Zone);
    }
    // A right click with nothing pending places nothing.
    p.ChartMouseDown(Qt::RightButton, QPoint(40, 30));
    EXPECT_FALSE(features.FeaturePending());
}

// In the window: a left click on the chart places a feature in the chart's zone, a right click
// abandons it; on the PPI a left click places one at the cursor's grid position, here the datum.
TEST_F(ChartFeatures, TheWindowsChartAndPPIClicksPlaceFeatures)
{
    PaneConsoleFixture::PaneConsole console;
    QTemporaryDir charts;
    makeZonedJob(console.reg, charts.path());
    auto form = piecesForm(console);
    TQuorNavFeatures& f = form->Features();

    // The PPI: its centre is the datum.
    ASSERT_TRUE(form->PPI()->isVisibleTo(form.get()));
    const QPoint centre = form->PPI()->Plot().Centre();
    press(form->PPI(), Qt::LeftButton, centre);
    ASSERT_TRUE(f.FeaturePending());
    TGridPosRec datum;
    LatLonToUtm(datum, {53.508333333, -2.25, 0}, 9);
    EXPECT_EQ(f.PendingFeature().Grid.Zone, datum.Zone);
    EXPECT_EQ(f.PendingFeature().Grid.Band, datum.Band);
    EXPECT_NEAR(f.PendingFeature().Grid.Easting, datum.Easting, 2.0);
    EXPECT_NEAR(f.PendingFeature().Grid.Northing, datum.Northing, 2.0);
    EXPECT_NEAR(f.PendingFeature().Geog.Lon, -2.25, 1e-4);
    // The window keeps the PPI position panel hidden, so its text stays empty.
    EXPECT_TRUE(form->Label(QuorNavPane::txPPIPos)->text().isEmpty());
    press(form->PPI(), Qt::RightButton, centre);
    ASSERT_FALSE(f.FeaturePending());

    // The chart.
    form->DisplayChartBox()->setChecked(true);
    ASSERT_TRUE(form->Pane().ChartShown());
    TChartTrack* chart = form->Chart();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return chart->isVisible() && chart->width() > 0; }));
    // The datum's trail point centred the chart on the ship, off this chart: back to its middle.
    form->Pane().ChartCentreChange(400000, 5930000 + 5932000 - 5931000);
    press(chart, Qt::LeftButton, QPoint(chart->width() / 2, chart->height() / 2));
    ASSERT_TRUE(f.FeaturePending());
    EXPECT_EQ(f.PendingFeature().Grid.Zone, 31);
    EXPECT_NEAR(f.PendingFeature().Grid.Easting, 400000, 20);
    EXPECT_NEAR(f.PendingFeature().Grid.Northing, 5931000, 20);
    EXPECT_GT(f.PendingFeature().Geog.Lon, 0.5);
    const size_t drawn = f.UserFeatures().Points.size();
    press(chart, Qt::RightButton, QPoint(10, 10));
    EXPECT_FALSE(f.FeaturePending());
    EXPECT_EQ(f.UserFeatures().Points.size(), drawn - 1);
}

// The window's chart strip: the chooser lists the job's charts, the bars and the slider follow
// the chart and move it.
TEST(PositioningJob, TheWindowsChartStripFollowsAndMovesTheChart)
{
    PaneConsoleFixture::PaneConsole console;
    QTemporaryDir charts;
    makeZonedJob(console.reg, charts.path());
    auto form = piecesForm(console);
    form->DisplayChartBox()->setChecked(true);
    TChartView& view = form->Chart()->View();
    ASSERT_TRUE(view.Loaded);

    QComboBox* chooser = form->ChartChooser();
    ASSERT_EQ(chooser->count(), 2);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("East"));
    QScrollBar* east = form->ChartEastBar();
    QScrollBar* north = form->ChartNorthBar();
    EXPECT_EQ(east->minimum(), 399000);
    EXPECT_EQ(east->maximum(), 401000);
    EXPECT_EQ(north->minimum(), 5930000);
    EXPECT_EQ(north->maximum(), 5932000);
    EXPECT_NEAR(east->value(), 400000, 10);
    EXPECT_NEAR(north->value(), 5931000, 10);

    // The operator's bars centre the chart; the north bar's top is the chart's top.
    north->setValue(north->minimum() + 200);
    EXPECT_NEAR(view.GetCentre().y(), 5932000 - 200, 10);
    east->setValue(east->minimum() + 300);
    EXPECT_NEAR(view.GetCentre().x(), 399300, 10);

    // The slider sets a table scale; box and slider follow the chart.
    form->ChartZoomSlider()->setValue(5);
    EXPECT_DOUBLE_EQ(view.GetScale(), 1000);
    EXPECT_EQ(form->MapScaleBox()->currentIndex(), 5);
    EXPECT_EQ(form->ChartZoomSlider()->value(), 5);

    // Choosing the other chart loads it and spans the bars over it.
    const int other = chooser->findText(QStringLiteral("North"));
    chooser->setCurrentIndex(other);
    emit chooser->activated(other);
    EXPECT_EQ(view.CurrentChartName, QStringLiteral("North"));
    EXPECT_EQ(east->minimum(), 500000);
    EXPECT_EQ(north->maximum(), 6001000);
    EXPECT_EQ(east->value(), view.GetCentre().x());
    EXPECT_EQ(form->Pane().ChartPoint().Zone, 32);
}

// --- the test panel ------------------------------------------------------------------------------

TEST_F(PositioningTestPanel, TestGroupOnlyInServiceModeWithTestTicked)
{
    PaneConsoleFixture::PaneConsole console;
    console.reg.WriteBool(PiecesTest::formPath, QStringLiteral("ShowRawDataPlot"), true);
    auto form = piecesForm(console);
    TQuorNavTestPanelForm& test = form->TestPanel();
    QCheckBox* box = test.ShowRawDataBox();
    EXPECT_EQ(form->TestGroup(), &test);

    // Outside service mode neither the box nor the group shows.
    EXPECT_FALSE(box->isVisibleTo(form.get()));
    EXPECT_FALSE(test.isVisibleTo(form.get()));

    console.globals.SetServiceMode(true);
    EXPECT_TRUE(box->isVisibleTo(form.get()));
    EXPECT_FALSE(test.isVisibleTo(form.get()));
    box->click();
    EXPECT_TRUE(test.isVisibleTo(form.get()));
    EXPECT_TRUE(form->Pane().Node().LogRaw);
    form->SaveSettings();
    EXPECT_TRUE(console.reg.ReadBool(PiecesTest::formPath, QStringLiteral("ShowRawDataPlot"), false));

    // Leaving service mode unticks the box and hides both.
    console.globals.SetServiceMode(false);
    EXPECT_FALSE(box->isVisibleTo(form.get()));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(test.isVisibleTo(form.get()));
}

TEST_F(PositioningTestPanel, ARawBlockFromTheHubReachesTheTestCharts)
{
    PaneConsoleFixture::LinkedPaneConsole console;
    auto form = piecesForm(console);
    console.globals.SetServiceMode(true);
    TQuorNavTestPanelForm& test = form->TestPanel();
    if (!test.ShowRawDataBox()->isChecked())
        test.ShowRawDataBox()->click();
    ASSERT_TRUE(test.Panel().ShowRawData());

    console.deliver(HeadFixture::version(15, 6, PositioningRig::HubNr));
    std::vector<std::array<int16_t, 4>> s(120);
    for (size_t k = 0; k < s.size(); ++k)
        s[k] = {int16_t(k), int16_t(2 * k), int16_t(3 * k), int16_t(-int(k))};
    const QByteArray raw = UsblSynth::rawBlock(UsblSynth::BlockShape{}, s);
    for (const TConMsg& m : PositioningRig::PartsOf(std::vector<uint8_t>(raw.begin(), raw.end()), 45000.5))
        console.deliver(m);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return test.ChannelSeries(0)->count() == 120; }));
    EXPECT_EQ(test.ChannelSeries(2)->at(5), QPointF(5, 15));
    EXPECT_TRUE(test.Label(QuorNavTestPanel::TLabel::RawHsData)->text().startsWith(QStringLiteral("SampleOffset ")));
}
