// The Tavix pane's form offscreen on simulated pods, sonar and bathy head: camera buttons pressed
// and released, the hand controller's indicator, units on its labels, the App Setup popup, the
// centre's swap to video and the right-button menu.

#include "instruments/pod/popup_tavix_app_setup.h"
#include "instruments/pod/tavix_form.h"
#include "shell/tools/video_tool.h"
#include "support/card_road.h"
#include "support/pump.h"
#include "support/test_video_devices.h"
#include "support/widget_checks.h"
#include "tavix_pane_fixture.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace TavixPaneTest {

using namespace TavixPaneFixture;

// A left-button press or release in the middle of a widget, delivered straight to it.
void tavixMouse(QWidget* W, QEvent::Type Type)
{
    // The centre of the widget's own rect, in its local coordinates.
    const QPointF at = QRectF(W->rect()).center();
    const bool press = Type == QEvent::MouseButtonPress;
    // A press reports the left button as held; a release reports no buttons held, as a real
    // release does.
    QMouseEvent e(Type, at, W->mapToGlobal(at), Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    // sendEvent delivers straight to the widget and returns only after it has handled the event,
    // so a test can check the effects on the next line.
    QApplication::sendEvent(W, &e);
}
void press(QWidget* W) { tavixMouse(W, QEvent::MouseButtonPress); }
void release(QWidget* W) { tavixMouse(W, QEvent::MouseButtonRelease); }
// A press then a release on the same widget, enough for a button's clicked signal.
void click(QWidget* W)
{
    press(W);
    release(W);
}

// Each test builds its form on the rig's settings and simulated heads; the test video devices
// stand in for the cameras the form lists.
class TavixPane : public ::testing::Test
{
protected:
    TavixRig rig;
    TestSupport::TTestVideoDevices cameras;
    std::unique_ptr<TbaTavixForm> form;

    // The form is closed before the cameras and the rig it uses.
    ~TavixPane() override { form.reset(); }

    TbaTavixForm& open(bool Replaying = false)
    {
        // The old form is destroyed before the new one is built, so two forms never exist together
        // on the same rig.
        form.reset();
        // No parent widget, the rig's registry and app key, and the replay flag passed to the
        // pane.
        form = std::make_unique<TbaTavixForm>(TAppFormArgs{nullptr, &rig.reg, TavixAppKey, QStringLiteral("Tavix"),
                                                           Replaying},
                                              rig.parts(), &cameras);
        // Sized and shown so its widgets get real geometry and isVisible() answers as on screen.
        form->resize(900, 600);
        form->show();
        return *form;
    }
    std::vector<std::array<uint8_t, 7>> sent(int Pod) { return tavixParamsSent(rig.podHead(Pod)); }
};

TEST_F(TavixPane, CameraGroupButtonsDriveTheirPod)
{
    rig.reg.WriteBool(TavixAppKey, QStringLiteral("Tavix2Enable"), true);
    TbaTavixForm& f = open();
    // Pod 2's first parameters show that the pane has started it.
    ASSERT_TRUE(rig.tickUntil([this] { return !sent(2).empty(); }));

    // Camera 1 only (the stored parameters): moves off, "Line" off on line 0.
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(f.MoveButton(2, k)->isEnabled()) << k;
    // The stored parameters enable camera 1 only, so the moves and the Line button start off.
    EXPECT_TRUE(f.CamEnableButton(2, 0)->isChecked());
    EXPECT_FALSE(f.LineButton(2)->isEnabled());
    EXPECT_EQ(f.LineGlyph(2), 0);

    // A click on camera 2 sends the set with the camera 2 enable byte at 1 and turns on the moves
    // and the Line button.
    click(f.CamEnableButton(2, 1));
    EXPECT_EQ(sent(2).back()[tpCam2Enable], 1);
    EXPECT_TRUE(f.MoveButton(2, TTavixPane::cmUp)->isEnabled());
    EXPECT_TRUE(f.LineButton(2)->isEnabled()) << "both cameras on";

    rig.pod2.Head().ClearReceived();
    // Pressing a move button sends at once, with no wait for its release.
    press(f.MoveButton(2, TTavixPane::cmUp));
    ASSERT_EQ(sent(2).size(), 1u) << "pressed: one message";
    EXPECT_EQ(sent(2)[0][tpTilt], 2);
    release(f.MoveButton(2, TTavixPane::cmUp));
    ASSERT_EQ(sent(2).size(), 2u);
    EXPECT_EQ(sent(2)[1][tpTilt], 0);
    // Pod 1 was never cleared, so it may still hold its one start-up message and nothing more.
    EXPECT_TRUE(sent(1).size() <= 1u) << "pod 1 only had its parameters";

    EXPECT_EQ(f.LineGlyph(2), 0) << "both on keep the line camera 1 gave";
    click(f.LineButton(2));
    EXPECT_EQ(f.LineGlyph(2), 1);
    EXPECT_EQ(sent(2).back()[tpLineSelect], 1);
    click(f.CpRefButton(2, 1));
    EXPECT_EQ(sent(2).back()[tpCpRef], 1);
}

TEST_F(TavixPane, AnAlarmShownAgainLeavesItsReadoutsStyleAlone)
{
    TbaTavixForm& form = open();
    // Called through the readouts view interface, the same calls the pane makes.
    TTavixReadoutsView& f = form;
    QLabel* bat = form.Readout(1, TavixReadouts::roMainBat);
    // Counts the StyleChange events the label receives once the filter is installed.
    TestSupport::EventCounter counter(QEvent::StyleChange);
    const int& changes = counter.count;
    bat->installEventFilter(&counter);

    f.ShowAlarm(1, TavixReadouts::alMainBat, true);
    const QString red = bat->styleSheet();
    EXPECT_FALSE(red.isEmpty());
    const int raised = changes;
    EXPECT_GT(raised, 0);
    // A second red for an alarm that is already red must not set the style sheet again.
    f.ShowAlarm(1, TavixReadouts::alMainBat, true);   // the next record, still low
    EXPECT_EQ(changes, raised) << "a red readout is not polished again";
    EXPECT_EQ(bat->styleSheet(), red);
    // Clearing the alarm empties the style sheet, which causes a further style change.
    f.ShowAlarm(1, TavixReadouts::alMainBat, false);
    EXPECT_TRUE(bat->styleSheet().isEmpty());
    EXPECT_GT(changes, raised);
    bat->removeEventFilter(&counter);
}

TEST_F(TavixPane, AReadoutsNewTextLaysOutItsPanelOnlyWhenItsSizeMoves)
{
    TbaTavixForm& form = open();
    TTavixReadoutsView& f = form;
    QLabel* yaw = form.Readout(1, TavixReadouts::roYaw);
    // The read-out's grandparent is its group, which lies inside pod 1's panel.
    QWidget* group = yaw->parentWidget()->parentWidget();
    QWidget* panel = form.findChild<QWidget*>(QStringLiteral("panTavix1"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isAncestorOf(group));
    f.ShowReadout(1, TavixReadouts::roYaw, QStringLiteral("0.0"));
    // The first text is laid out and its events pumped before counting starts, so only later texts
    // are counted.
    TestSupport::pumpPending();

    TestSupport::EventCounter counter(QEvent::LayoutRequest);
    const int& requests = counter.count;
    group->installEventFilter(&counter);
    panel->installEventFilter(&counter);

    // Headings of a turning pod: new texts of a size the read-out already has.
    for (const char* heading : {"9.0", "342.0", "351.0"}) {
        f.ShowReadout(1, TavixReadouts::roYaw, QLatin1String(heading));
        TestSupport::pumpPending();
        EXPECT_EQ(yaw->text(), QLatin1String(heading));
    }
    // Texts no wider than the read-out already is must not make the group or the panel ask for a
    // new layout.
    EXPECT_EQ(requests, 0) << "the pod panel was laid out again for texts of the same size";

    // A text wider than the read-out widens it, as a label in the layout would be.
    const int narrow = yaw->width();
    f.ShowReadout(1, TavixReadouts::roYaw, QStringLiteral("1234567890123.0"));
    // A wider text makes the label grow, which shows up after the layout pass the pump runs.
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return yaw->width() > narrow; }));
    EXPECT_GT(requests, 0);
    // After growing, the label still fills the place its parent gives it.
    EXPECT_EQ(yaw->geometry(), yaw->parentWidget()->rect()) << "the read-out fills its place";
    group->removeEventFilter(&counter);
    panel->removeEventFilter(&counter);
}

TEST_F(TavixPane, HandControllerIndicatorAndMoves)
{
    rig.reg.WriteBool(TavixAppKey, QStringLiteral("Tavix2Enable"), true);
    TbaTavixForm& f = open();
    // Both pods need their parameters before their indicators can be read.
    ASSERT_TRUE(rig.tickUntil([this] { return !sent(1).empty() && !sent(2).empty(); }));
    EXPECT_TRUE(f.VuskIndicatorRed(1));
    EXPECT_FALSE(f.VuskIndicatorRed(2));

    TConVusk& v = f.Pane().Vusk();
    // The key events are raised on the pane's hand controller directly; key 4 swaps to pod 2 and
    // the indicator follows.
    v.OnVuskKey(&v, But4);
    EXPECT_TRUE(f.VuskIndicatorRed(2));
    EXPECT_FALSE(f.VuskIndicatorRed(1));
    v.OnVuskKeyUp(&v, But4);

    rig.pod2.Head().ClearReceived();
    v.OnVuskKey(&v, But0);
    v.OnVuskKeyUp(&v, But0);
    // Only key events are raised here, with no state report, so a press and a release give exactly
    // two messages.
    ASSERT_EQ(sent(2).size(), 2u);
    EXPECT_EQ(sent(2)[0][tpPan], 1);
    EXPECT_EQ(sent(2)[1][tpPan], 0);
}

TEST_F(TavixPane, SonarInYardsTurnsTheLabelsImperial)
{
    TbaTavixForm& f = open();
    // Yards on the sonar switch every unit label on both pods and the range panel to imperial.
    f.Pane().SonClient().SetUnits(3);
    for (int p : {1, 2}) {
        EXPECT_EQ(f.UnitLabel(p, TavixReadouts::ulDepth)->text(), QStringLiteral("Ft"));
        EXPECT_EQ(f.UnitLabel(p, TavixReadouts::ulDQAlt)->text(), QStringLiteral("Ft"));
        EXPECT_EQ(f.UnitLabel(p, TavixReadouts::ulPodTemp)->text(), QString::fromUtf8("°F"));
        EXPECT_EQ(f.UnitLabel(p, TavixReadouts::ulCygnus)->text(), QStringLiteral("in"));
    }
    EXPECT_EQ(f.RangePanel()->DispProp.Format, QStringLiteral("%dFt"));
}

TEST_F(TavixPane, AppSetupEditsThePaneAndKeepsUnkeyedHeadsOff)
{
    // With no head name for bathy 1, its enable check box must stay disabled.
    rig.reg.DeleteValue(TavixAppKey, QStringLiteral("BathyHead1"));
    TbaTavixForm& f = open();
    // The App Setup form is created on its first toggle, so AppSetupForm() is read only
    // afterwards.
    f.ToggleAppSetupForm();
    TfrmPopupTavixAppSetup* s = f.AppSetupForm();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(f.AppSetupFormVisible());

    EXPECT_TRUE(s->chkEnables[0]->isEnabled());
    EXPECT_TRUE(s->chkEnables[1]->isEnabled());
    // Index 3 is bathy 1, whose head key was deleted; index 4 is disabled too.
    EXPECT_FALSE(s->chkEnables[3]->isEnabled()) << "no key named for bathy 1";
    EXPECT_FALSE(s->chkEnables[4]->isEnabled());

    s->cbUnits->setCurrentIndex(1);
    EXPECT_EQ(f.Pane().Units(), 1);
    // Entered in °F while the units are imperial: 100 °F is kept as 38 °C.
    s->seTempAlarm->setValue(100);
    EXPECT_EQ(f.Pane().Readouts().TempAlarm, 38);
    s->cbUnits->setCurrentIndex(0);
    // Switching back to metric refills the spin box from the stored °C.
    EXPECT_EQ(s->seTempAlarm->value(), 38) << "refilled in degrees C";

    s->chkEnables[1]->setChecked(true);
    EXPECT_TRUE(f.Pane().Pod(2).Active());
    // Text box index 2 sets user panel 2 and is saved under the 1-based name UserStr3.
    s->edtTexts[2]->setText(QStringLiteral("Tether"));
    EXPECT_EQ(f.UserPanel(2)->text(), QStringLiteral("Tether"));

    f.SaveSettings();
    // The alarm is saved in °C whatever units the form shows.
    EXPECT_EQ(rig.reg.ReadInteger(TavixAppKey, QStringLiteral("TempAlarm"), 0), 38);
    EXPECT_TRUE(rig.reg.ReadBool(TavixAppKey, QStringLiteral("AppSetupFormVisible"), false));
    EXPECT_EQ(rig.reg.ReadString(TavixAppKey, QStringLiteral("UserStr3"), QString()), QStringLiteral("Tether"));
}

TEST_F(TavixPane, CentreSwapsToVideoWithItsDialogItemsOff)
{
    // One synthetic 320 × 240 device, so the form has a camera to take.
    cameras.Add(QStringLiteral("Synthetic"), {QSize(320, 240)}, QSize(320, 240));
    TbaTavixForm& f = open();
    EXPECT_TRUE(f.SonarPanel()->isVisible());
    EXPECT_FALSE(f.Video().isVisible());
    EXPECT_EQ(f.Video().DeviceIndex(), 0) << "the first camera taken";
    click(f.ToggleDisplayButton());
    EXPECT_FALSE(f.SonarPanel()->isVisible());
    EXPECT_TRUE(f.Video().isVisible());
    // With the video shown, all three of its dialog items are disabled.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(f.VideoItem(i)->isEnabled()) << i;
    click(f.ToggleDisplayButton());
    EXPECT_TRUE(f.SonarPanel()->isVisible());
    EXPECT_FALSE(f.Video().isVisible());
}

TEST_F(TavixPane, RightButtonMenuFollowsTheEnables)
{
    TbaTavixForm& f = open();
    // The menu's actions are refreshed from the pane's enables only when this is called, so it is
    // called again after each change.
    f.UpdatePopupMenu();
    EXPECT_TRUE(f.PopupItem(TTavixPane::pmSonarSetup)->isEnabled());
    EXPECT_FALSE(f.PopupItem(TTavixPane::pmBathy1Setup)->isEnabled());
    EXPECT_TRUE(f.PopupItem(TTavixPane::pmAppSetup)->isVisible());
    f.Pane().EnableSonar(false);
    f.Pane().EnableBathy1(true);
    f.UpdatePopupMenu();
    EXPECT_FALSE(f.PopupItem(TTavixPane::pmSonarSetup)->isEnabled());
    EXPECT_TRUE(f.PopupItem(TTavixPane::pmBathy1Setup)->isEnabled());
    // Acoustic zoom stays disabled because the sonar may not send.
    EXPECT_FALSE(f.PopupItem(TTavixPane::pmSonarAcoZoom)->isEnabled()) << "the sonar may not send";

    // Triggering the action shows the App Setup form; the checked mark appears after the next
    // refresh.
    f.PopupItem(TTavixPane::pmAppSetup)->trigger();
    EXPECT_TRUE(f.AppSetupFormVisible());
    f.UpdatePopupMenu();
    EXPECT_TRUE(f.PopupItem(TTavixPane::pmAppSetup)->isChecked());
}

TEST_F(TavixPane, ReplayingFormWritesNothing)
{
    TbaTavixForm& f = open(true);
    f.Pane().SetUnits(1);
    f.Pane().SetUserText(0, QStringLiteral("replay"));
    f.SaveSettings();
    form.reset();
    // The rig writes neither value, so their absence shows that the replaying form wrote nothing,
    // even on SaveSettings and close.
    EXPECT_FALSE(rig.reg.ValueExists(TavixAppKey, QStringLiteral("Units")));
    EXPECT_FALSE(rig.reg.ValueExists(TavixAppKey, QStringLiteral("UserStr1")));
}

// The hand controller of the simulated card: key 4 swaps the pod, key 0 pans the selected pod's
// camera while held; the other pod stays still.
TEST_F(TavixPane, HandControllerKeysOnTheCard)
{
    using TestSupport::pumpUntil;
    // The card road brings its own registry and simulated card, separate from the rig's hive and
    // heads.
    TestSupport::CardRoad road;
    TConGlobals globals;
    TRegistryCtrl& reg = road.reg;
    // The first pod's node comes from the road's settings; 0 means the settings name no simulated
    // pod.
    const TNodes first = TNodes(reg.ReadInteger(QStringLiteral("Comms"), QStringLiteral("SimTavixNode"), 0));
    ASSERT_NE(first, 0) << "the shipped settings carry a simulated pod";
    constexpr TNodes second = 61;
    const QString secondKey = QStringLiteral("Heads\\Tavix 61");
    // A head key for the second pod on node 61, named as Head2 and enabled, written before the
    // road starts.
    reg.WriteInteger(secondKey, QStringLiteral("Node"), second);
    reg.WriteInteger(secondKey, QStringLiteral("Priority"), 100);
    reg.WriteString(TavixAppKey, QStringLiteral("Head2"), QStringLiteral("Tavix 61"));
    reg.WriteBool(TavixAppKey, QStringLiteral("Tavix2Enable"), true);
    road.start();
    // The card must have a pod on node 61 to answer the pane's second head.
    ASSERT_TRUE(road.card().AddHead(TSimQelmCard::MakeTavixPod(second)));

    // Built on the road's registry and parts, not the rig's, so the pane talks to the card.
    auto f = std::make_unique<TbaTavixForm>(
        TAppFormArgs{nullptr, &reg, TavixAppKey, QStringLiteral("Tavix"), false}, road.parts(road.main, globals),
        &cameras);
    f->resize(900, 600);
    f->show();
    f->Pane().Activated();
    const auto pan = [&](TNodes Node) {
        int v = -1;
        // -1 when the head has not been given parameters yet, and also when WithHead never calls
        // back.
        road.card().WithHead(Node, [&](TSimHead& h) { v = h.HasParams() ? h.TavixParams()[tpPan] : -1; });
        return v;
    };
    ASSERT_TRUE(pumpUntil([&] { return pan(first) == 0 && pan(second) == 0; }, 10000)) << "both pods given parameters";

    // Key presses on the card reach the pane through its hand controller node, so the swap shows
    // only after pumping.
    road.card().PressKey(4);
    ASSERT_TRUE(pumpUntil([&] { return f->VuskIndicatorRed(2); }, 10000));
    EXPECT_FALSE(f->VuskIndicatorRed(1));
    road.card().ReleaseKey(4);

    road.card().PressKey(0);
    // While key 0 is held, the pan byte on the second pod holds 1; its release puts 0 back.
    ASSERT_TRUE(pumpUntil([&] { return pan(second) == 1; }, 10000)) << "pod 2 pans left while the key is held";
    road.card().ReleaseKey(0);
    ASSERT_TRUE(pumpUntil([&] { return pan(second) == 0; }, 10000)) << "and stops at its release";
    EXPECT_EQ(pan(first), 0) << "pod 1 never moved";
    // The form is closed before the card's head group is deactivated.
    f.reset();
    road.group->SetActive(false);
}

} // namespace TavixPaneTest
