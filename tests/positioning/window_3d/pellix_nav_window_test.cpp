// The 3-D positioning window offscreen on a console of its own: creation and first paint with the
// default scene and a job with a chart, the display switches and what they reach in the world,
// the stored values, and fixes moving the ship and the vehicle.

#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/files/chart_registry.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/nav_snail.h"
#include "positioning/register_positioning.h"
#include "positioning/window_3d/pellix_nav_fixture.h"
#include "positioning/window_3d/pellix_nav_form.h"
#include "positioning/window_3d/popups/popup_cn_chart_display.h"
#include "positioning/window_3d/popups/popup_pellix_nav_app_setup.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/chart_fixture.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "shell/app_form_classes.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_registry.h"
#include "support/pump.h"
#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace PellixNavTest;

// The first paint loads the scene: its bad line goes to the status line while it paints, and
// the notice opens only once the paint is over.
TEST_F(PromptsAndSignals, TheWindowsFirstPaintOpensNoPrompt)
{
    makeJob();
    // The scene is broken before the form exists, so the first paint's scene load is the one that
    // meets the bad ship line; the returned text is what the world reports for it.
    const QString refused = breakShipLine(5, QStringLiteral("nan"));
    auto form = made();
    QStringList status;
    // Collects every status-line text the form sends, so the refused line can be looked for apart
    // from any notice.
    form->OnAppMessage = [&](TBasicAppForm*, const QString& Text) { status << Text; };
    form->resize(900, 700);
    form->show();
    form->grab();   // the first paint, here and now
    EXPECT_FALSE(form->Pane().Loading());
    // Checked straight after the synchronous paint: a notice raised from inside the paint would
    // already be recorded here.
    EXPECT_TRUE(prompts.told.isEmpty()) << qPrintable(prompts.told.join(u'|'));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(status.contains(refused)) << qPrintable(status.join(u'|'));
    EXPECT_TRUE(form->World().Initialized());
    // The notice arrives only once queued events run, which pumpUntil does until something is
    // told.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
    EXPECT_EQ(prompts.told, QStringList{refused});
}

TEST_F(PellixNavWindow, FirstPaintLoadsTheSceneTheJobAndItsChartThenStartsTheNode)
{
    makeJob();
    // With "PPI Max" off the view is not refitted to the rings, so the chart keeps its own 1:10000
    // scale that the scale index and caption are checked against below.
    console.reg.WriteBool(formPath, QStringLiteral("ChartShowFullPPI"), false);
    auto form = made();
    // Created: still loading, the world not initialised, the node inactive.
    EXPECT_TRUE(form->Pane().Loading());
    EXPECT_FALSE(form->World().Initialized());
    EXPECT_FALSE(form->Nav().Node().Active());
    form->resize(900, 700);
    form->show();
    // show() only queues the first paint; loading ends when that paint has run, so events are
    // pumped until then.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !form->Pane().Loading(); }));

    TCN_D3DWorldModel& w = form->World();
    // On failure the world's queued messages are printed, which name the scene lines it could not
    // read.
    ASSERT_TRUE(w.Initialized()) << qPrintable(w.PendingMessages().join(u'\n'));
    // The shipped scene gives three mobiles; index 1 is moved as the ship and index 2 as the
    // vehicle in the tests below.
    ASSERT_EQ(w.Mobiles.size(), 3u);
    EXPECT_TRUE(chartLoaded(w));
    EXPECT_EQ(w.ChartOriginE, originE);
    EXPECT_EQ(form->ChartChooser()->count(), 1);
    EXPECT_EQ(form->ChartChooser()->currentText(), QStringLiteral("Harbour"));
    // The scale list of 18 from "1:10000"; the caption names chart and scale.
    EXPECT_EQ(form->ScaleSlider()->maximum(), 17);
    EXPECT_EQ(form->Pane().ScaleIdx(), 9);
    EXPECT_EQ(form->ChartGroup()->title(), QStringLiteral("Chart : \"Harbour\" Scale  1:10000"));
    // Position bars span the chart: east reversed, north as it is.
    EXPECT_EQ(form->Pane().EastBar().Tag, -1);
    EXPECT_EQ(form->Pane().NorthBar().Tag, 1);
    EXPECT_GT(form->EastBar()->maximum(), form->EastBar()->minimum());
    // A ship platform enables "ShowShip"; the node runs.
    EXPECT_TRUE(form->Box("ck_ShowShip")->isEnabled());
    EXPECT_TRUE(form->Nav().Node().Active());
    EXPECT_TRUE(form->Box("ck_ShowChart")->isChecked());
}

TEST_F(PellixNavWindow, ControlsWorkAfterFirstPaintWithoutSceneOrJob)
{
    // A scene file that is not there (and no other chosen) and no current job.
    console.reg.WriteString(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor\\ChartNav\\NAVWORLD"),
                            QStringLiteral("IniFilePath"), dir.filePath(QStringLiteral("nowhere")) + u'/');
    // With the path pointing at a folder never created under the temporary directory, the scene
    // load fails and the world stays uninitialised.
    console.reg.WriteString(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor\\ChartNav\\NAVWORLD"),
                            QStringLiteral("IniFileName"), QStringLiteral("Missing.ini"));
    auto form = shown();
    EXPECT_FALSE(form->World().Initialized());
    EXPECT_FALSE(form->Pane().Loading());
    // Unchecking first makes the final setChecked(true) a real change, so the grid switch reaches
    // the world whatever the box's starting state.
    form->Box("ck_ChartGrid")->setChecked(false);
    form->Box("ck_ChartGrid")->setChecked(true);
    EXPECT_TRUE(form->World().GridOn);
    // Once loading is over the trail length reaches the world at once, even with no scene
    // initialised.
    form->SnailLengthEdit()->setValue(300);
    EXPECT_EQ(form->World().SnailLength(), 300);
}

TEST_F(PellixNavWindow, BrightnessActsWhileLoadingDensityAndSnailLengthWait)
{
    auto form = made();
    ASSERT_TRUE(form->Pane().Loading());
    const int length = form->World().SnailLength();
    form->BrightnessEdit()->setValue(0.4);
    EXPECT_FLOAT_EQ(form->World().LightIntensity(), 0.4f);
    // The edit takes 500 but the world keeps the length it had; the value waits for the first
    // paint.
    form->SnailLengthEdit()->setValue(500);
    EXPECT_EQ(form->World().SnailLength(), length);
    // Flipping the box, whichever way, leaves the world's grid off while loading.
    form->Box("ck_ChartGrid")->setChecked(!form->Box("ck_ChartGrid")->isChecked());
    EXPECT_FALSE(form->World().GridOn);
}

TEST_F(PellixNavWindow, BackgroundColours)
{
    // Each channel loses one and alpha becomes FF: 255 becomes FE, and 166, 202, 240 become A5,
    // C9, EF after the alpha byte; zero stays zero.
    EXPECT_EQ(PellixNav::WorldColour(QColor(255, 255, 255)), 0xFFFEFEFEu);
    EXPECT_EQ(PellixNav::WorldColour(QColor(166, 202, 240)), 0xFFA5C9EFu);
    EXPECT_EQ(PellixNav::WorldColour(QColor(0, 0, 0)), 0xFF000000u);

    // No stored colour: the box's sky blue, not black.
    auto form = shown();
    EXPECT_EQ(form->BackgroundBox()->currentIndex(), PellixNav::DefaultColourIdx);
    EXPECT_EQ(form->Pane().BackgroundColour(), 0xFFA5C9EFu);
    EXPECT_EQ(form->World().FogColour(), 0xFFA5C9EFu);
    // Picked by its text so the test does not rest on White's place in the list.
    form->BackgroundBox()->setCurrentIndex(form->BackgroundBox()->findText(QStringLiteral("White")));
    EXPECT_EQ(form->World().FogColour(), 0xFFFEFEFEu);
    EXPECT_TRUE(form->World().FogEnabled());
}

TEST_F(PellixNavWindow, PPIMaxKeepsTheOperatorsAutoCentreChoice)
{
    makeJob();
    console.reg.WriteInteger(formPath, QStringLiteral("AutoCentreChartIdx"), 2);
    auto form = shown();
    // "PPI Max" (on by default) forces "Always Centre Ship"; the first paint's two fits keep 2.
    EXPECT_EQ(form->AutoCentreBox()->currentIndex(), 3);
    // The pane still holds the stored 2 while the box shows the forced 3.
    EXPECT_EQ(form->Pane().AutoCentreIdx(), 2);
    // The view fits the PPI rings: 1.1 x the node's range across the smaller side.
    TNavDisplayInfo info;
    form->World().GetNavDisplayInfo(info);
    ASSERT_GT(form->Nav().Node().GetRange(), 0);
    // The smaller half-extent of the view is compared with a tenth of the node's range times 1.1,
    // to within 0.2.
    EXPECT_NEAR(std::min(info.HalfViewWidth, info.HalfViewHeight), form->Nav().Node().GetRange() / 10.0 * 1.1, 0.2);
    // A resize with "PPI Max" on refits the view; the save afterwards must still write the
    // operator's 2, not the forced 3.
    form->Pane().Resized();
    form->SaveSettings();
    EXPECT_EQ(console.reg.ReadInteger(formPath, QStringLiteral("AutoCentreChartIdx"), -1), 2);
    form->Box("ck_PPIFullScreen")->setChecked(false);
    EXPECT_EQ(form->AutoCentreBox()->currentIndex(), 2);
    // A choice made outside "PPI Max" is the one kept.
    form->AutoCentreBox()->setCurrentIndex(4);
    form->Pane().Resized();
    EXPECT_EQ(form->AutoCentreBox()->currentIndex(), 4);
    form->SaveSettings();
    EXPECT_EQ(console.reg.ReadInteger(formPath, QStringLiteral("AutoCentreChartIdx"), -1), 4);
}

TEST_F(PellixNavWindow, GlobalSoundSpeedLeavesTheJobsWhileJobIsChecked)
{
    // A ship platform whose job carries its own sound speed of 1480.
    makeJob(1, 1480);
    auto form = shown();
    ASSERT_TRUE(form->JobVOSBox()->isChecked());
    EXPECT_EQ(form->Nav().VOS(), 1480);
    console.globals.SetVOS(1520);
    EXPECT_EQ(form->Nav().VOS(), 1480);
    EXPECT_EQ(form->VOSEdit()->value(), 1480);
    // Unchecking takes the current global value, 1520, and from then on global changes reach both
    // the node and the edit.
    form->JobVOSBox()->setChecked(false);
    EXPECT_EQ(form->Nav().VOS(), 1520);
    console.globals.SetVOS(1500);
    EXPECT_EQ(form->Nav().VOS(), 1500);
    EXPECT_EQ(form->VOSEdit()->value(), 1500);
}

TEST_F(PellixNavWindow, ShowShipAfterFirstPaintSwitchesOnlyTheOutline)
{
    // Stored before the first paint, so the outline is switched on by the paint itself.
    console.reg.WriteBool(formPath, QStringLiteral("ShowPPIShip"), true);
    makeJob(1);
    auto form = shown();
    TCN_D3DWorldModel& w = form->World();
    EXPECT_TRUE(w.PPI.ShipOutline.On);
    EXPECT_FLOAT_EQ(w.PPI.ShipOutline.Length, 40.0f);
    // 2.887 is 5 × tan 30°: half the job's 10 m beam, with 30° being 90° less half its 120° bow
    // angle, as in the ShipBowLength checks.
    EXPECT_NEAR(w.PPI.ShipOutline.Bow, 2.887f, 0.001f);
    form->Box("ck_ShowShip")->setChecked(false);
    EXPECT_FALSE(w.PPI.ShipOutline.On);
    form->Box("ck_ShowShip")->setChecked(true);
    EXPECT_TRUE(w.PPI.ShipOutline.On);

    // A fixed platform: no outline, the box disabled.
    makeJob(0);
    form->Nav().LoadJob();
    EXPECT_FALSE(w.PPI.ShipOutline.On);
    EXPECT_FALSE(form->Box("ck_ShowShip")->isEnabled());
}

TEST_F(PellixNavWindow, NorthUpWithoutAShipHeadingReverts)
{
    auto form = shown();
    // Enabled by hand so the choice can be made at all; with no job there is no ship heading.
    form->TrackPosStabBox()->setEnabled(true);
    form->TrackPosStabBox()->setCurrentIndex(1);
    // Index 1 is refused and the box goes back to 0, the world staying not north-up.
    EXPECT_EQ(form->TrackPosStabBox()->currentIndex(), 0);
    EXPECT_FALSE(form->World().GetNorthUp());
}

TEST_F(PellixNavWindow, ChartSetupFoldsTheDisplayControls)
{
    auto form = shown();
    ASSERT_TRUE(form->Box("ck_ChartSetup")->isChecked());
    EXPECT_EQ(form->ChartPanel()->height(), PellixNav::ChartPanelOpen);
    form->Box("ck_ChartSetup")->setChecked(false);
    EXPECT_EQ(form->ChartPanel()->height(), PellixNav::ChartPanelFolded);
    // A click on the chart group unfolds them again, and folds them once more.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The same press is sent twice: the first unfolds the panel, the second folds it again, and
    // the folded state is what gets saved.
    QCoreApplication::sendEvent(form->ChartGroup(), &press);
    EXPECT_EQ(form->ChartPanel()->height(), PellixNav::ChartPanelOpen);
    QCoreApplication::sendEvent(form->ChartGroup(), &press);
    form->SaveSettings();
    EXPECT_FALSE(console.reg.ReadBool(formPath, QStringLiteral("ShowChartControl"), true));
}

TEST_F(PellixNavWindow, StoredValuesOutsideTheirControlsTakeTheNearest)
{
    // Each stored value lies outside its control: 9 above the auto-centre list, -3 below the
    // colour list, 50 above the marker bar.
    console.reg.WriteInteger(formPath, QStringLiteral("AutoCentreChartIdx"), 9);
    console.reg.WriteInteger(formPath, QStringLiteral("ChartColourIdx"), -3);
    console.reg.WriteInteger(formPath, QStringLiteral("MarkerSize"), 50);
    // Each is held to its nearest end: index 4, index 0 and bar value 10.
    auto form = shown();
    EXPECT_EQ(form->Pane().AutoCentreIdx(), 4);
    EXPECT_EQ(form->BackgroundBox()->currentIndex(), 0);
    EXPECT_EQ(form->MarkerSizeBar()->value(), 10);
}

TEST_F(PellixNavWindow, ChartValuesRoundTrip)
{
    {
        // The first form lives only in this scope, so the second reads everything back from the
        // store alone.
        auto form = shown();
        form->DensityEdit()->setValue(0.3);
        form->BrightnessEdit()->setValue(0.7);
        form->SnailLengthEdit()->setValue(120);
        form->MarkerSizeBar()->setValue(7);
        // Index 15 is White, whose world colour 0xFFFEFEFE is checked below.
        form->BackgroundBox()->setCurrentIndex(15);
        for (const char* b : {"ck_ShowChart", "ck_ChartGrid", "ck_ShowPPI", "ck_PPIFullScreen", "ck_ShowDTM",
                              "ck_GridTicks"})
            form->Box(b)->setChecked(false);
        form->SaveSettings();
    }
    auto form = shown();
    const TQuorNavWorldValues& v = form->Pane().Values();
    EXPECT_DOUBLE_EQ(v.ChartAlpha, 0.3);
    EXPECT_DOUBLE_EQ(v.ChartAmbientLight, 0.7);
    EXPECT_EQ(v.SnailLength, 120);
    EXPECT_EQ(v.MarkerSize, 7);
    EXPECT_EQ(v.ChartColourIdx, 15);
    EXPECT_EQ(v.ChartBkGrdColour, 0xFFFEFEFEu);
    EXPECT_FALSE(v.ChartShowChart || v.ChartShowGrid || v.ChartShowPPI || v.ChartShowFullPPI || v.ChartShowDTM ||
                 v.ChartGridTicks);
    EXPECT_EQ(form->SnailLengthEdit()->value(), 120);
    EXPECT_FALSE(form->Box("ck_GridTicks")->isChecked());
    // What the first paint gave the world.
    EXPECT_FALSE(form->World().GridOn);
    EXPECT_FALSE(form->World().PPIOn);
    EXPECT_FALSE(form->World().ChartGrid.TicksOn);
}

TEST_F(PellixNavWindow, SavedKeysMatchTheirGoldenExport)
{
    {
        auto form = shown();
        form->SaveSettings();
    }
    // Values that follow the machine (the global VOS, where the world's scenes are) are fixed.
    const QString navWorld = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor\\ChartNav\\NAVWORLD");
    // Overwrites the scene folder, which follows the temporary directory, so the export is the
    // same on every run.
    console.reg.WriteString(navWorld, QStringLiteral("IniFilePath"), QStringLiteral("/scenes/"));
    const QString out = dir.filePath(QStringLiteral("export.reg"));
    const QString paneKey = console.reg.RegPath() + u'\\' + formPath;
    // Both keys are exported to the same file in turn; each export replaces the file, so its bytes
    // are read and appended after each one.
    ASSERT_TRUE(ExportRegEdit4(console.reg.RootKey(), paneKey, out, &console.reg.Hive()));
    QFile pane(out);
    ASSERT_TRUE(pane.open(QIODevice::ReadOnly));
    QByteArray got = pane.readAll();
    pane.close();
    ASSERT_TRUE(ExportRegEdit4(console.reg.RootKey(), navWorld, out, &console.reg.Hive()));
    ASSERT_TRUE(pane.open(QIODevice::ReadOnly));
    got += pane.readAll();
    QFile golden(QStringLiteral(TEST_DATA_DIR "/pellix_nav_settings.reg"));
    // Setting VELKOR_WRITE_GOLDEN rewrites the golden file from this run and ends the test without
    // comparing.
    if (qEnvironmentVariableIsSet("VELKOR_WRITE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(got);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(got, golden.readAll());
    // The default sky blue 0xFFA5C9EF is stored as its four bytes lowest first.
    EXPECT_TRUE(got.toLower().contains("\"chartbkgrdcolour\"=hex:ef,c9,a5,ff"));
}

TEST_F(PellixNavWindow, FixesMoveTheShipAndTheVehicle)
{
    makeJob();
    auto form = shown();
    TCN_D3DWorldModel& w = form->World();
    ASSERT_EQ(w.Mobiles.size(), 3u);
    const TD3DVector vehicleBefore = w.Mobiles[2]->Body->Position;
    TNavMarkEntry e;
    // 300 m east and 200 m north of the chart origin: the world holds the east offset in x and the
    // north offset in z.
    e.ShipX = originE + 300;
    e.ShipY = originN + 200;
    e.Valid = true;
    // A reply without a valid slot and a GPS fix move only the ship.
    form->Pane().UpdateWorldMobiles(e, false, 1);
    EXPECT_FLOAT_EQ(w.Mobiles[1]->Body->Position.x, 300.0f);
    EXPECT_FLOAT_EQ(w.Mobiles[1]->Body->Position.z, 200.0f);
    EXPECT_FLOAT_EQ(w.Mobiles[2]->Body->Position.x, vehicleBefore.x);
    TNavMarkSlot& slot = e.Slots[size_t(TNavSnail::SlotOf(1))];
    slot.Valid = true;
    slot.X = originE + 350;
    slot.Y = originN + 150;
    // With the second argument true the vehicle stays where it was even though its slot is valid.
    form->Pane().UpdateWorldMobiles(e, true, 1);
    EXPECT_FLOAT_EQ(w.Mobiles[2]->Body->Position.x, vehicleBefore.x);
    // With it false the valid slot moves the vehicle to its offset from the origin.
    form->Pane().UpdateWorldMobiles(e, false, 1);
    EXPECT_FLOAT_EQ(w.Mobiles[2]->Body->Position.x, 350.0f);
    EXPECT_FLOAT_EQ(w.Mobiles[2]->Body->Position.z, 150.0f);
    // Positions that are not numbers move nothing.
    e.ShipX = std::numeric_limits<double>::quiet_NaN();
    slot.X = std::numeric_limits<double>::infinity();
    form->Pane().UpdateWorldMobiles(e, false, 1);
    EXPECT_FLOAT_EQ(w.Mobiles[1]->Body->Position.x, 300.0f);
    EXPECT_FLOAT_EQ(w.Mobiles[2]->Body->Position.x, 350.0f);
}

TEST_F(PellixNavWindow, RegisteredForItsApplicationClass)
{
    // Fills the application class table, whose atPellixNav entry is checked to exist and then
    // called as the shell would, not replaying.
    RegisterPositioning();
    const TAppFormClass& make = AppFormClasses()[atPellixNav];
    ASSERT_TRUE(make);
    std::unique_ptr<TBasicAppForm> form(make(TAppFormArgs{nullptr, &console.reg, formPath, "Positioning3D", false}));
    EXPECT_NE(dynamic_cast<TbaPellixNavForm*>(form.get()), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Basic PellixNav"));
}

TEST_F(PellixNavWindow, MenuShowsTheChartEntriesOnlyWithAChartAndOpensItsPopups)
{
    {
        auto form = shown();
        // Emitted by hand so the menu's visibility update runs without opening it; with no job the
        // chart entry stays hidden.
        emit form->MainMenu()->aboutToShow();
        EXPECT_FALSE(form->MenuItem(TQuorNavPane::piChartDisplay)->isVisible());
    }
    makeJob();
    auto form = shown();
    emit form->MainMenu()->aboutToShow();
    EXPECT_TRUE(form->MenuItem(TQuorNavPane::piChartDisplay)->isVisible());
    // Each popup item opens its popup and closes it again.
    form->MenuItem(TQuorNavPane::piChartDisplay)->trigger();
    ASSERT_NE(form->ChartDisplayForm(), nullptr);
    EXPECT_TRUE(form->Nav().Hooks.ChartDisplayVisible());
    form->MenuItem(TQuorNavPane::piChartDisplay)->trigger();
    EXPECT_FALSE(form->Nav().Hooks.ChartDisplayVisible());
    // The closed popup is deleted later, so deferred deletions are run before its pointer is
    // checked to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->ChartDisplayForm(), nullptr);
    QAction* appSetup = form->MainMenu()->findChild<QAction*>(QStringLiteral("bb_AppSetup"));
    appSetup->trigger();
    ASSERT_NE(form->AppSetupForm(), nullptr);
    EXPECT_TRUE(form->Nav().Hooks.AppSetupVisible());
    appSetup->trigger();
    EXPECT_FALSE(form->Nav().Hooks.AppSetupVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->AppSetupForm(), nullptr);
    // Left open, they go with the window.
    appSetup->trigger();
    form->MenuItem(TQuorNavPane::piChartDisplay)->trigger();
    form->MainMenu()->findChild<QAction*>(QStringLiteral("mnuSetupJob"))->trigger();
    EXPECT_NE(form->JobSetupForm(), nullptr);
    EXPECT_TRUE(form->Nav().SetupTimerRunning());
}

// A length set in the chart display popup is the window's too: its edit shows it, the popup
// follows the edit, and the length is saved for the next start.
TEST_F(PellixNavWindow, ChartDisplayPopupsSnailLengthIsSaved)
{
    makeJob();
    {
        auto form = shown();
        form->MenuItem(TQuorNavPane::piChartDisplay)->trigger();
        TfrmCNPopupChartDisplay* popup = form->ChartDisplayForm();
        ASSERT_NE(popup, nullptr);
        popup->SnailPointsEdit()->setValue(340);
        EXPECT_EQ(form->World().SnailLength(), 340);
        EXPECT_EQ(form->SnailLengthEdit()->value(), 340);
        // Linked both ways: a change in the window's edit moves the popup's; the popup's last
        // value, 410, is the one saved.
        form->SnailLengthEdit()->setValue(90);
        EXPECT_EQ(popup->SnailPointsEdit()->value(), 90);
        popup->SnailPointsEdit()->setValue(410);
        form->SaveSettings();
    }
    EXPECT_EQ(console.reg.ReadInteger(formPath, QStringLiteral("SnailLength"), 0), 410);
    auto again = shown();
    EXPECT_EQ(again->SnailLengthEdit()->value(), 410);
    EXPECT_EQ(again->World().SnailLength(), 410);
}

// "Test1" of "Sonar Snapshots" puts the responder's picture over the world in its white panel.
TEST_F(PellixNavWindow, SonarSnapshotShowsOverTheWorld)
{
    constexpr TNodes Responder = 7;
    makeJob();
    console.reg.WriteInteger(formPath, QStringLiteral("SonarResponderNode"), Responder);
    auto form = shown();
    TSonPlot sonar;
    // A range of 100 is 10 m, so the picture is a square 20 m across.
    sonar.SetRange(100);
    SetNodeSonPlot(Responder, &sonar);
    EXPECT_FALSE(form->SnapshotPanel()->isVisible());
    auto* test1 = form->findChild<QPushButton*>(QStringLiteral("bt_SnapTest1"));
    ASSERT_NE(test1, nullptr);
    test1->click();
    // Unregistered straight away so the stack object is not left registered if a check below
    // returns early.
    SetNodeSonPlot(Responder, nullptr);
    const int b = int(std::lround(form->World().MetresToPixels(10)));
    ASSERT_GE(b, 1);
    EXPECT_TRUE(form->SnapshotPanel()->isVisible());
    // b is the pixels for 10 m at the world's current scale; a one-pixel border on each side makes
    // the panel 2b + 2 and the picture 2b.
    EXPECT_EQ(form->SnapshotPanel()->size(), QSize(2 * b + 2, 2 * b + 2));
    EXPECT_EQ(form->SnapshotImage()->pixmap().size(), QSize(2 * b, 2 * b));
    // The label gives the picture's top-left corner, one pixel inside the panel.
    const QPoint topLeft = form->SnapshotPanel()->pos() + QPoint(1, 1);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lbl_Snap2"))->text(),
              QString::asprintf("%d, %d", topLeft.x(), topLeft.y()));
}

TEST_F(PellixNavWindow, AnyCompassAllowsWorldPositions)
{
    // A fixed platform with compass type 1: the 2-D window needs a type above 1.
    TNavJobRec j;
    ClearNavJob(j);
    j.GPS.Ellipsoid = 9;
    j.Platform.PlatformType = 0;
    j.Platform.Compass = 1;
    ASSERT_TRUE(SaveNavJob(j, &console.reg, jobKey));
    console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), dir.filePath("jobs"));
    console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), jobName);
    auto form = shown();
    // Position type 1 is accepted and becomes the tracked index, with a world position available.
    form->Nav().SetTrackedPosType(1);
    EXPECT_TRUE(form->Nav().WorldPosition());
    EXPECT_EQ(form->Nav().TrackedPosIndex(), 1);
}

TEST_F(PellixNavWindow, ResizeKeepsTheMapScaleOverTheNewView)
{
    makeJob();
    // "PPI Max" off so the resize does not refit the view and change the scale.
    console.reg.WriteBool(formPath, QStringLiteral("ChartShowFullPPI"), false);
    auto form = shown();
    // Slider position 5 gives the 1:1000 scale checked after the resize.
    form->ScaleSlider()->setValue(5);
    const int before = form->World().SurfaceSize().width();
    form->resize(1200, 800);
    // The resize reaches the world through queued events, so the test waits for its surface to
    // widen.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return form->World().SurfaceSize().width() > before; }));
    TNavDisplayInfo info;
    form->World().GetNavDisplayInfo(info);
    EXPECT_DOUBLE_EQ(form->World().GetMapScale(), 1000);
    // Metres per pixel is the scale times 0.0254 m an inch over pixels an inch: at 96 that is 1000
    // × 0.0254 / 96 = 0.264583 m.
    const double mpp = 1000 * 0.0254 / form->ScreenPixelsPerInch();
    EXPECT_NEAR(info.MetresPerPixel, mpp, 1e-9);
    // The half width in metres follows the new client width, to within half a pixel.
    EXPECT_NEAR(info.HalfViewWidth, info.ClientWidth / 2.0 * mpp, 0.5 * mpp);
    EXPECT_EQ(info.ClientWidth, form->World().SurfaceSize().width());
}
