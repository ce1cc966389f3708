// The Profiler pane's form offscreen: its tool bar and menus as the pane shows them, the pair
// button, the hand-controller panel's keys, the App Setup popup and the registration.

#include "profiler_pane_fixture.h"

#include "instruments/profiler/profiler_form_app_setup.h"
#include "instruments/profiler/profiler_head_popups.h"
#include "instruments/register_instruments.h"
#include "support/pump.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using ProfilerPaneFixture::PaneAppKey;
using ProfilerPaneFixture::PaneRig;

// The tool bar's items as a user sees them: the visible actions' texts.
QStringList profilerFormBarItems(const TbaProfilerForm& F)
{
    // Only visible actions are listed, in tool-bar order, so an item the pane hides drops out of
    // the list the tests compare against.
    QStringList out;
    for (QAction* a : F.ToolBar()->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

// A fresh single-pair pane: its title, the bar's items in order, both menus' captions, and then
// that the range, gain and scan panels are bound to the primary controller.
TEST(ProfilerPane, FormShowsThePrimaryPairsControlsAndTheMenus)
{
    PaneRig rig;
    TbaProfilerForm& f = rig.openForm();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Basic Profiler"));
    EXPECT_EQ(profilerFormBarItems(f), (QStringList{"Setup", "Head LED", "Gain", "Range", "Resolution",
                                                    "Pri Master Width", "Pri Slave Width", "Frequency"}));
    QStringList captions;
    for (QAction* a : f.PopupMenu()->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Cursor", "Markers", "Zoom", "Zoom Setup", "Position", "Display", "Setup", "Agc",
                                     "Config", "Pipetracker", "Pipe Setup", "App Setup", "Roll Correction",
                                     "Roll Setup"}));
    QStringList profiler;
    for (QAction* a : f.ProfilerMenu()->actions())
        profiler << a->text();
    EXPECT_EQ(profiler, (QStringList{"Colours", "Colour Setup"}));

    // The range follows the head's units; the controls drive the primary pair.
    TConProfiler& p = f.Pane().Primary();
    // Units 1 switches the range panel's format to feet, so the panel follows the head's units
    // rather than a fixed format.
    p.SetUnits(1);
    EXPECT_EQ(f.RangePanel()->DispProp.Format, QStringLiteral("%dFt"));
    // The spin's argument is picked from where the gain sits, so that the step is able to move it;
    // the inequality then shows the gain panel writes through to the primary controller.
    const int gain = p.Gain()->GetValue();
    f.GainPanel()->Spin(gain >= 100 ? 0 : 1);
    EXPECT_NE(p.Gain()->GetValue(), gain);
    // The primary slave's scan panel is bound to the primary controller itself, not to a separate
    // slave object.
    EXPECT_EQ(f.ScanPanel(phPriSlave)->DirProp.Head(), &p);
}

TEST(ProfilerPane, FormPairButtonSwitchesTheControlsToTheOtherPair)
{
    // PaneRig(true) gives the pane a second pair, which is what makes the secondary widths and the
    // pair button appear.
    PaneRig rig(true);
    TbaProfilerForm& f = rig.openForm();
    EXPECT_TRUE(profilerFormBarItems(f).contains(QStringLiteral("Sec Slave Width")));
    ASSERT_TRUE(f.PairItem()->isVisible());
    EXPECT_EQ(f.PairButton()->text(), QStringLiteral("Pri"));
    // The open Setup and Agc popups move over to the other pair at the same places.
    RegisterProfilerHeadPopups();
    TConProfiler& p = f.Pane().Primary();
    p.SetSetupFormPosn(QPoint(30, 40));
    p.ShowSetupForm(true);
    p.ShowAgcForm(true);
    ASSERT_TRUE(p.SetupFormVisible() && p.AgcFormVisible());
    // One click swaps the controls to the secondary pair and relabels the button "Sec".
    f.PairButton()->click();
    EXPECT_EQ(f.PairButton()->text(), QStringLiteral("Sec"));
    TConProfiler& s = f.Pane().Secondary();
    // The popups change pairs only once pending work runs, so the visibility checks come after
    // this.
    TestSupport::runPending();
    EXPECT_FALSE(p.SetupFormVisible() || p.AgcFormVisible());
    EXPECT_TRUE(s.SetupFormVisible());
    EXPECT_TRUE(s.AgcFormVisible());
    // Config was not open on the primary, so it is not opened on the secondary: only open popups
    // move.
    EXPECT_FALSE(s.ConfigFormVisible());
    EXPECT_EQ(s.PopupSlot(TConProfiler::ppSetup).Posn, QPoint(30, 40));
    // The menu's check marks are refreshed only by UpdatePopupMenu, so it is called before reading
    // them.
    f.UpdatePopupMenu();
    EXPECT_TRUE(f.PopupItem(TProfilerPane::pmSetup)->isChecked()) << "the menu shows the active pair's popups";
    const int before = s.Resolution()->GetValue();
    const int primary = f.Pane().Primary().Resolution()->GetValue();
    // Same direction choice as for the gain, at 3 instead of 100; the two checks show only the
    // secondary's resolution moves.
    f.ResolutionPanel()->Spin(before >= 3 ? 0 : 1);
    EXPECT_NE(s.Resolution()->GetValue(), before);
    EXPECT_EQ(f.Pane().Primary().Resolution()->GetValue(), primary);
    // The width panels keep their own heads.
    EXPECT_EQ(f.ScanPanel(phPriMaster)->WidProp.Head(), &f.Pane().Primary());
    EXPECT_EQ(f.ScanPanel(phSecMaster)->WidProp.Head(), &s);
}

// The hand-controller panel: a click on its centre key recentres the picture and shows the panel,
// and form ticks hide it again.
TEST(ProfilerPane, FormHandPanelKeysActOnThePicture)
{
    PaneRig rig;
    TbaProfilerForm& f = rig.openForm();
    ASSERT_FALSE(f.VuskPanel()->isVisible());
    f.Plot().SetPlotCentre(QPoint(10, 10));
    // Key 4 is the centre key, as its tool tip confirms.
    QWidget* centre = f.VuskKeyPanel(4);
    EXPECT_EQ(centre->toolTip(), QStringLiteral("Centre Display"));
    // A full click, press then release, at client point (3, 3) inside the key widget.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), centre->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), centre->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(centre, &press);
    QCoreApplication::sendEvent(centre, &release);
    // The centre set to (10, 10) above is back at the origin.
    EXPECT_EQ(f.Plot().PlotCentre(), QPoint(0, 0));
    EXPECT_TRUE(f.VuskPanel()->isVisible());
    // After three form ticks with both flags false the panel has hidden itself.
    for (int i = 0; i < 3; ++i)
        f.TimerTick(false, false);
    EXPECT_FALSE(f.VuskPanel()->isVisible());
}

TEST(ProfilerPane, FormAppSetupPopupEditsTheMenuFlagsInServiceModeOnly)
{
    // Each mode gets a fresh rig, so the first pass's saved flags cannot leak into the second.
    for (bool service : {false, true}) {
        PaneRig rig;
        // Service mode is set before the form opens.
        rig.globals.SetServiceMode(service);
        TbaProfilerForm& f = rig.openForm();
        f.UpdatePopupMenu();
        // The App Setup item shows in both modes; only the enabled state of the popup's
        // menu-visibility group differs.
        ASSERT_TRUE(f.PopupItem(TProfilerPane::pmAppSetup)->isVisible());
        f.PopupItem(TProfilerPane::pmAppSetup)->trigger();
        TfrmPopupProfilerAppSetup* setup = f.AppSetupForm();
        ASSERT_NE(setup, nullptr);
        EXPECT_TRUE(f.AppSetupFormVisible());
        EXPECT_EQ(setup->MenuVisibility()->isEnabled(), service);
        EXPECT_TRUE(setup->Box(QStringLiteral("chkMarkerFormEnable"))->isChecked());
        // The hints box acts at once, while the marker flag waits for the popup to close, as the
        // two checks that follow show.
        setup->Box(QStringLiteral("chkMarkerFormEnable"))->setChecked(false);
        setup->Box(QStringLiteral("chkHints"))->setChecked(false);
        EXPECT_FALSE(f.Pane().ShowHints) << "hints at once";
        EXPECT_TRUE(f.Pane().FormEnabled(QStringLiteral("MarkerFormEnable"))) << "flags on close";

        f.ToggleAppSetupForm();
        // Closing only schedules deletion; flushing deferred deletes is what makes AppSetupForm
        // return null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(f.AppSetupForm(), nullptr);
        EXPECT_FALSE(f.Pane().FormEnabled(QStringLiteral("MarkerFormEnable")));
        f.UpdatePopupMenu();
        EXPECT_FALSE(f.PopupItem(TProfilerPane::pmMarkers)->isVisible());

        // Saved, its position and state come back with the next pane.
        f.SaveSettings();
        // ReadBool defaults to true here, so a false result proves a stored false.
        EXPECT_FALSE(rig.reg.ReadBool(PaneAppKey, QStringLiteral("MarkerFormEnable"), true));
        EXPECT_FALSE(rig.reg.ReadBool(PaneAppKey, QStringLiteral("ShowHints"), true));
    }
}

TEST(ProfilerPane, RegisteredAsTheProfilerApplicationsForm)
{
    PaneRig rig;
    // Registration fills the application form table that the lookup below reads.
    RegisterInstruments();
    const TAppFormClass& make = AppFormClasses()[atProfiler];
    ASSERT_TRUE(make);
    std::unique_ptr<TBasicAppForm> f(
        make(TAppFormArgs{nullptr, &rig.reg, PaneAppKey, QStringLiteral("Profiler"), false}));
    auto* form = qobject_cast<TbaProfilerForm*>(f.get());
    ASSERT_NE(form, nullptr);
    // The form's head key and its primary controller's Key both come out as the master head key.
    EXPECT_EQ(form->HeadKey(), QStringLiteral("Heads\\Prf"));
    EXPECT_EQ(form->Pane().Primary().Key, QStringLiteral("Heads\\Prf"));
    // The form goes before the registration table is reset below.
    f.reset();
    // What later tests expect of a fresh program: the placeholder and no colour editor.
    SetAppFormClass(atProfiler, [](const TAppFormArgs& a) { return new TbaPlaceholderForm(a, atProfiler); });
    TPrfCols::SetSetupDialog({});
}

} // namespace
