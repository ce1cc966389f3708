// The positioning form with its pieces plugged in: the popups its menu opens and releases, the
// user features and chart overlays, and the test panel fed through the node.

#include "positioning/features/features_rig.h"
#include "positioning/nav_files_support.h"
#include "positioning/positioning_node_rig.h"
#include "positioning/test_panel/test_panel_rig.h"
#include "core/data_folder.h"
#include "core/registry_ctrl.h"
#include "positioning/features/quor_nav_features.h"
#include "positioning/features/quor_nav_features_panel.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/job_setup/popup_quor_nav_setup.h"
#include "positioning/popups/popup_chart_display.h"
#include "positioning/popups/popup_quor_nav_app_setup.h"
#include "positioning/quor_nav/quor_nav_form.h"
#include "positioning/test_panel/quor_nav_test_panel.h"
#include "positioning/test_panel/quor_nav_test_panel_form.h"
#include "positioning/usbl_synth.h"
#include "quor_nav_rig.h"
#include "support/data_folder_fixture.h"
#include "support/head_fixture.h"
#include "support/pump.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPointF>
#include <QPointer>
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
