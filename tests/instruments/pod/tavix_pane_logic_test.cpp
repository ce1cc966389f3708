// The Tavix pane's logic on simulated pods, sonar and bathy head: cameras from the buttons and
// the hand controller, units, the head enables and their keys, settings, the popup menu and the
// sonar's pings.

#include "sonar/sonar_tools.h"
#include "tavix_pane_fixture.h"

#include <gtest/gtest.h>

namespace TavixPaneLogicTest {

using namespace TavixPaneFixture;
using Params = std::array<uint8_t, 7>;

// Each test gets a fresh TavixRig, so its settings hive and simulated heads start from the rig's
// constructor every time; pod 2 is off there because Tavix2Enable is never written.
class TavixPaneLogic : public ::testing::Test
{
protected:
    TavixRig rig;

    // The pane started with pod 2 on, its pods given their parameters.
    TTavixPane& startBoth()
    {
        // Written before start() because the pane reads its enables only as it starts; without it
        // pod 2 stays inactive and sent(2) would stay empty.
        rig.reg.WriteBool(TavixAppKey, QStringLiteral("Tavix2Enable"), true);
        TTavixPane& p = rig.start();
        // Each simulated head answers one line a tick, so the pods' parameter messages can take
        // several ticks; tickUntil gives up after 30 ticks.
        EXPECT_TRUE(rig.tickUntil([this] {
            return !tavixParamsSent(rig.pod1.Head()).empty() && !tavixParamsSent(rig.pod2.Head()).empty();
        }));
        // Cleared so that every later sent() counts only the messages the test itself causes, not
        // the start-up parameters.
        rig.pod1.Head().ClearReceived();
        rig.pod2.Head().ClearReceived();
        return p;
    }
    // podHead maps 2 to pod 2 and any other number to pod 1.
    std::vector<Params> sent(int Pod) { return tavixParamsSent(rig.podHead(Pod)); }
};

TEST_F(TavixPaneLogic, MoveButtonsSendOneStartAndOneStopToTheirPod)
{
    TTavixPane& p = startBoth();
    // Camera 2 is turned on first: with camera 1 alone the moves are disabled (see
    // CameraGroupFollowsThePodsCameras), so the moves below would send nothing.
    p.CamEnableClick(2, 1, true);
    rig.pod2.Head().ClearReceived();

    struct Case
    {
        // One of TTavixPane's cm move codes, passed to CamMove.
        int kind;
        int at;          // the params byte it moves
        uint8_t start;   // the value while pressed
    };
    // Worked values: up puts 2 in the tilt byte and down 1, left 1 and right 2 in the pan byte,
    // focus in 1 and out 2; every release writes 0 back to that byte.
    const Case cases[] = {
        {TTavixPane::cmUp, tpTilt, 2},      {TTavixPane::cmDown, tpTilt, 1},
        {TTavixPane::cmLeft, tpPan, 1},     {TTavixPane::cmRight, tpPan, 2},
        {TTavixPane::cmFocusIn, tpFocus, 1}, {TTavixPane::cmFocusOut, tpFocus, 2},
    };
    for (const Case& c : cases) {
        // Cleared each round so the press and the release are exactly the two messages counted.
        rig.pod2.Head().ClearReceived();
        p.CamMove(2, c.kind, true);
        p.CamMove(2, c.kind, false);
        const auto s = sent(2);
        // ASSERT rather than EXPECT so s[1] is never read when fewer than two messages came.
        ASSERT_EQ(s.size(), 2u) << c.kind;
        EXPECT_EQ(s[0][size_t(c.at)], c.start) << c.kind;
        EXPECT_EQ(s[1][size_t(c.at)], 0) << c.kind;
        // The camera 2 enable byte travels in the move message too: each message carries all seven
        // bytes, not only the one that moved.
        EXPECT_EQ(s[0][tpCam2Enable], 1) << "the whole set goes each time";
    }
    EXPECT_TRUE(sent(1).empty()) << "pod 1 was never moved";
}

TEST_F(TavixPaneLogic, CameraGroupFollowsThePodsCameras)
{
    TTavixPane& p = startBoth();
    struct Case
    {
        bool cam1, cam2;
        bool moves, line;
        int glyph;
    };
    // Camera 2 alone selects line 1; both on keep the line; camera 1 alone gives line 0.
    const Case cases[] = {
        {false, false, false, false, 0},
        {true, false, false, false, 0},
        {false, true, true, false, 1},
        {true, true, true, true, 1},
    };
    // Each case sets both cameras in turn; Cameras[1] holds pod 2's look because ShowCameras
    // stores pod 2 at index 1.
    for (const Case& c : cases) {
        p.CamEnableClick(2, 0, c.cam1);
        p.CamEnableClick(2, 1, c.cam2);
        const TTavixCameraLook& l = rig.view.Cameras[1];
        EXPECT_EQ(l.Cam1Down, c.cam1);
        EXPECT_EQ(l.Cam2Down, c.cam2);
        EXPECT_EQ(l.MovesEnabled, c.moves) << c.cam1 << c.cam2;
        EXPECT_EQ(l.LineEnabled, c.line) << c.cam1 << c.cam2;
        EXPECT_EQ(l.LineGlyph, c.glyph) << c.cam1 << c.cam2;
    }
    // After the last case both cameras are on with glyph 1; a line click toggles it back to 0.
    p.LineSelectClick(2);
    EXPECT_EQ(rig.view.Cameras[1].LineGlyph, 0);
    // The reference choice goes both to the view and into the tpCpRef byte of the next parameter
    // message.
    p.CpRefClick(2, 2);
    EXPECT_EQ(rig.view.Cameras[1].CpRef, 2);
    EXPECT_EQ(sent(2).back()[tpCpRef], 2);
    // The pane reports the send with the head's name and node, here Tavix 2 on node 51.
    EXPECT_TRUE(rig.view.Messages.contains(QStringLiteral("Params for Tavix 2 51")));
}

TEST_F(TavixPaneLogic, HandControllerMovesTheSelectedPod)
{
    TTavixPane& p = startBoth();
    // Pod 1 is the hand controller's pod at start.
    EXPECT_EQ(rig.view.VuskPod, 1);
    // State and Down both carry bit 4, so the key event fires and the pod swaps to 2.
    rig.vusk(1u << 4, 1u << 4);
    EXPECT_EQ(rig.view.VuskPod, 2);
    // A release (Up only, State 0) comes between presses; each new press of key 4 swaps again, so
    // three presses end on pod 2.
    rig.vusk(0, 0, 1u << 4);
    rig.vusk(1u << 4, 1u << 4);
    EXPECT_EQ(rig.view.VuskPod, 1) << "key 4 alternates";
    rig.vusk(0, 0, 1u << 4);
    rig.vusk(1u << 4, 1u << 4);
    rig.vusk(0, 0, 1u << 4);
    ASSERT_EQ(p.VuskPod(), 2);

    // Key 0 held: pan left on pod 2 at the press and at each state report, stop at release.
    rig.vusk(1u << 0, 1u << 0);
    // State alone, with no Down bit: a held key's repeat, which pans again.
    rig.vusk(1u << 0);
    rig.vusk(0, 0, 1u << 0);
    const auto s = sent(2);
    // The press call raises a key event and a state report and the state call one more, then the
    // release stops: four messages, the last with pan 0.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0][tpPan], 1);
    EXPECT_EQ(s[2][tpPan], 1);
    EXPECT_EQ(s[3][tpPan], 0);
    EXPECT_TRUE(sent(1).empty());
}

TEST_F(TavixPaneLogic, KeyStateMovesOnlyTheCameraKeys)
{
    startBoth();
    // Bits 0..5 and 11 move (4 is the pod swap, which moves nothing); 6..10 do not.
    struct Case
    {
        int bit;
        int at;
        uint8_t value;
    };
    const Case moving[] = {{0, tpPan, 1}, {1, tpTilt, 1}, {2, tpPan, 2}, {3, tpTilt, 2}, {5, tpFocus, 1},
                           {11, tpFocus, 2}};
    for (const Case& c : moving) {
        rig.pod1.Head().ClearReceived();
        // Only State is set, so no key-down event fires; each listed bit must still give exactly
        // one message to pod 1, which stays selected because no swap happened.
        rig.vusk(uint16_t(1u << c.bit));
        const auto s = sent(1);
        ASSERT_EQ(s.size(), 1u) << c.bit;
        EXPECT_EQ(s[0][size_t(c.at)], c.value) << c.bit;
    }
    rig.pod1.Head().ClearReceived();
    // Bits 6 to 10 and bit 4 in the state alone: bit 4 swaps only on a key-down event, so nothing
    // at all reaches pod 1.
    rig.vusk(uint16_t(0x07C0 | (1u << 4)));
    EXPECT_TRUE(sent(1).empty());
}

TEST_F(TavixPaneLogic, SwappingPodsWhileAKeyIsHeldStopsTheOldPod)
{
    startBoth();
    // Bit 3 tilts with value 2.
    rig.vusk(1u << 3, 1u << 3);   // tilt up on pod 1, held
    ASSERT_EQ(sent(1).back()[tpTilt], 2);
    rig.pod1.Head().ClearReceived();

    // Key 4 goes down while key 3 is still in the state: the old pod gets exactly one stop, and
    // the repeat of key 3 in the same report is not passed to pod 2.
    rig.vusk((1u << 3) | (1u << 4), 1u << 4);   // swap while held
    const auto old = sent(1);
    ASSERT_EQ(old.size(), 1u) << "one stop for the old pod";
    EXPECT_EQ(old[0][tpTilt], 0);
    EXPECT_TRUE(sent(2).empty()) << "the held key's repeat does not move the new pod";

    // A further state repeat of key 3 still does not move pod 2.
    rig.vusk(1u << 3);
    rig.vusk(0, 0, (1u << 3) | (1u << 4));
    EXPECT_TRUE(sent(2).empty()) << "nor its release";
    // Pod 1 still has only the single stop since it was cleared.
    EXPECT_EQ(sent(1).size(), 1u);

    // Only a fresh key-down of key 3 moves the newly selected pod.
    rig.vusk(1u << 3, 1u << 3);   // pressed again: now it moves pod 2
    ASSERT_FALSE(sent(2).empty());
    EXPECT_EQ(sent(2).back()[tpTilt], 2);
}

TEST_F(TavixPaneLogic, YardsOnTheSonarMakeThePaneImperial)
{
    TTavixPane& p = rig.start();
    // The sonar is active by default because SonHead1 names a key with a node.
    ASSERT_TRUE(p.SonClient().Active());
    // Units 3 on the sonar switches the pane to 1 and writes 1 back to the sonar.
    p.SonClient().SetUnits(3);
    EXPECT_EQ(p.Units(), 1);
    EXPECT_EQ(p.SonClient().Units(), 1) << "the sonar set back to feet";
    EXPECT_EQ(rig.view.RangeFormat, QStringLiteral("%dFt"));
    for (int pod : {1, 2}) {
        EXPECT_EQ(rig.view.Labels[std::make_pair(pod, int(TavixReadouts::ulDepth))], QStringLiteral("Ft"));
        EXPECT_EQ(rig.view.Labels[std::make_pair(pod, int(TavixReadouts::ulPodTemp))], QString::fromUtf8("°F"));
        EXPECT_EQ(rig.view.Labels[std::make_pair(pod, int(TavixReadouts::ulCygnus))], QStringLiteral("in"));
    }
    p.SonClient().SetUnits(0);
    EXPECT_EQ(p.Units(), 0);
    EXPECT_EQ(rig.view.RangeFormat, QStringLiteral("%dM"));

    // The temperature alarm is kept in degrees C and edited in the pane's units.
    p.SetUnits(1);
    // 100 °F is stored as 38 °C: (100 − 32) × 5 / 9 = 37.8, rounded to 38.
    p.SetTempAlarm(100);
    EXPECT_EQ(p.Readouts().TempAlarm, 38);
    // Read back in °F: 38 × 9 / 5 + 32 = 100.4, shown as 100.
    EXPECT_EQ(p.GetTempAlarm(), 100);
    p.SetUnits(0);
    EXPECT_EQ(p.GetTempAlarm(), 38);
    // An out-of-range value is stored in the field as given and not passed on to the sonar.
    p.SetUnits(7);
    EXPECT_EQ(p.Units(), 7) << "only the field";
    EXPECT_EQ(p.SonClient().Units(), 0);
}

TEST_F(TavixPaneLogic, MissingHeadNamesActivateAndWriteNothing)
{
    for (const char* v : {"Head2", "SonHead1", "BathyHead1"})
        rig.reg.DeleteValue(TavixAppKey, QString::fromLatin1(v));
    // A root with values of its own that a blank key would read.
    rig.reg.WriteInteger(QStringLiteral("Heads"), QStringLiteral("Node"), TavixSonarNode);
    for (const char* v : {"Tavix2Enable", "Sonar1Enable", "Bathy1Enable"})
        rig.reg.WriteBool(TavixAppKey, QString::fromLatin1(v), true);

    TTavixPane& p = rig.start();
    // Three ticks let any head that was wrongly started begin talking, so the Received check below
    // can catch it.
    rig.tick(3);
    EXPECT_TRUE(p.Pod(1).Active());
    EXPECT_FALSE(p.Pod(2).Active());
    EXPECT_FALSE(p.SonClient().Active());
    EXPECT_FALSE(p.Bathy(1).Active());
    EXPECT_FALSE(p.PodKeyed(2) || p.SonarKeyed() || p.BathyKeyed(1) || p.BathyKeyed(2));
    EXPECT_EQ(rig.view.HeadMenus, (std::array<bool, 3>{false, false, false}));
    EXPECT_TRUE(rig.pod2.Head().Received().empty()) << "nothing reached pod 2";

    rig.close();
    QStringList root;
    rig.reg.GetValueNames(QStringLiteral("Heads"), root);
    // close() saves first, so this also shows that saving writes nothing under the root.
    EXPECT_EQ(root, QStringList{QStringLiteral("Node")}) << "nothing written into the root";
    // The enables stay true even though their heads could not start.
    for (const char* v : {"Tavix2Enable", "Sonar1Enable", "Bathy1Enable"})
        EXPECT_TRUE(rig.reg.ReadBool(TavixAppKey, QString::fromLatin1(v), false)) << v << " kept";
}

TEST_F(TavixPaneLogic, BathyModesSurviveARestartAndAReEnable)
{
    rig.reg.WriteBool(TavixAppKey, QStringLiteral("Bathy1Enable"), true);
    TTavixPane& p = rig.start();
    ASSERT_TRUE(p.Bathy(1).Active());
    p.Bathy(1).SetDensityMode(bmManual);
    p.Bathy(1).SetBarometerMode(bmManual);
    p.Bathy(1).SetLocVOSMode(bmNull);

    // Disabling and enabling again must not reset the bathy head's modes to their defaults.
    p.EnableBathy1(false);
    p.EnableBathy1(true);
    EXPECT_EQ(p.Bathy(1).DensityMode(), bmManual) << "re-enabled from App Setup";
    EXPECT_EQ(p.Bathy(1).BarometerMode(), bmManual);
    EXPECT_EQ(p.Bathy(1).LocVOSMode(), bmNull);

    // start() closes the old pane, which saves the modes, and then reads them into the new pane.
    TTavixPane& again = rig.start();
    ASSERT_TRUE(again.Bathy(1).Active());
    EXPECT_EQ(again.Bathy(1).DensityMode(), bmManual) << "after a restart";
    EXPECT_EQ(again.Bathy(1).BarometerMode(), bmManual);
    EXPECT_EQ(again.Bathy(1).LocVOSMode(), bmNull);
}

TEST_F(TavixPaneLogic, PopupMenuFollowsTheEnables)
{
    TTavixPane& p = rig.start();
    // By default the sonar is enabled and bathy 1 is not, so only the sonar menu is on.
    EXPECT_EQ(rig.view.HeadMenus, (std::array<bool, 3>{true, false, false}));
    EXPECT_TRUE(p.ItemEnabled(TTavixPane::pmSonarSetup));
    EXPECT_FALSE(p.ItemEnabled(TTavixPane::pmBathy1Setup));
    p.EnableBathy1(true);
    p.EnableSonar(false);
    EXPECT_EQ(rig.view.HeadMenus, (std::array<bool, 3>{false, true, false}));
    EXPECT_FALSE(p.ItemEnabled(TTavixPane::pmSonarSetup));
    EXPECT_TRUE(p.ItemEnabled(TTavixPane::pmBathy1Setup));
    // Bathy 2 has no head key in the rig, so its setup stays disabled.
    EXPECT_FALSE(p.ItemEnabled(TTavixPane::pmBathy2Setup)) << "no key named";

    // Shown by each part's enable flag.
    EXPECT_TRUE(p.ItemShown(TTavixPane::pmDiagTavix1));
    // Each pod part has its own popup slot flag; clearing it hides the matching item.
    p.Pod(1).PopupSlot(TConTavix::tpDiag).Enable = false;
    EXPECT_FALSE(p.ItemShown(TTavixPane::pmDiagTavix1));
    p.AppSetupFormEnable = false;
    EXPECT_FALSE(p.ItemShown(TTavixPane::pmAppSetup));
    int toggles = 0;
    p.OnToggleAppSetup = [&] { ++toggles; };
    // ItemClick still calls OnToggleAppSetup after the item is hidden.
    p.ItemClick(TTavixPane::pmAppSetup);
    EXPECT_EQ(toggles, 1);
}

TEST_F(TavixPaneLogic, SettingsRoundTripAndNothingIsWrittenWhileReplaying)
{
    TTavixPane& p = rig.start();
    p.SetUnits(1);
    p.SetDensity(1.025);
    // The zero is refused, so 1.025 is the value saved.
    p.SetDensity(0);   // refused
    p.SetTempAlarm(86);
    p.Readouts().BatVAlarm = 20;
    p.Readouts().AlarmBeeps = false;
    p.SetUserText(0, QStringLiteral("ROV A"));
    p.SetUserText(4, QStringLiteral("dive 7"));
    p.SetShowHints(false);
    p.EnablePod2(true);
    p.EnableSonar(false);
    p.AppSetupFormPosn = QPoint(30, 40);

    // start() closes p, which saves everything above, before q reads it.
    TTavixPane& q = rig.start();
    EXPECT_EQ(q.Units(), 1);
    EXPECT_FLOAT_EQ(q.Readouts().Density, 1.025f);
    // 86 °F converts to exactly 30 °C: (86 − 32) × 5 / 9.
    EXPECT_EQ(q.Readouts().TempAlarm, 30);
    EXPECT_EQ(q.GetTempAlarm(), 86);
    EXPECT_EQ(q.Readouts().BatVAlarm, 20);
    EXPECT_FALSE(q.Readouts().AlarmBeeps);
    EXPECT_EQ(rig.view.UserTexts[0], QStringLiteral("ROV A"));
    EXPECT_EQ(rig.view.UserTexts[4], QStringLiteral("dive 7"));
    EXPECT_FALSE(rig.view.Hints);
    EXPECT_TRUE(q.Pod(2).Active());
    EXPECT_FALSE(q.SonClient().Active());
    EXPECT_TRUE(q.Sonar1Enable == false && q.Tavix2Enable);
    EXPECT_EQ(q.AppSetupFormPosn, QPoint(30, 40));

    // A replaying pane writes nothing back.
    rig.close();
    // Read by the pane at start; with it set, the edits below and the save at close must not reach
    // the registry.
    rig.view.Replaying = true;
    TTavixPane& r = rig.start();
    r.SetUnits(0);
    r.SetUserText(0, QStringLiteral("replayed"));
    r.EnablePod2(false);
    rig.close();
    EXPECT_EQ(rig.reg.ReadByte(TavixAppKey, QStringLiteral("Units"), 0), 1);
    EXPECT_EQ(rig.reg.ReadString(TavixAppKey, QStringLiteral("UserStr1"), QString()), QStringLiteral("ROV A"));
    EXPECT_TRUE(rig.reg.ReadBool(TavixAppKey, QStringLiteral("Tavix2Enable"), false));
}

TEST_F(TavixPaneLogic, PodReadoutsAndTheNeverReportedPod)
{
    // Thresholds of 10 sit below the simulated battery's 24, so no alarm should go red.
    rig.reg.WriteInteger(TavixAppKey, QStringLiteral("BatVAlarm"), 10);
    rig.reg.WriteInteger(TavixAppKey, QStringLiteral("WaterAlarm"), 10);
    TTavixPane& p = rig.start();
    // Readings are kept for the picture's next frame; showReadings pumps until none are owed.
    ASSERT_TRUE(rig.showReadings());
    // Pod 2 is off and never reported: "N/A", no alarm, no beep.
    EXPECT_EQ(rig.view.text(2, TavixReadouts::roMainBat), QStringLiteral("N/A"));
    EXPECT_FALSE(rig.view.red(2, TavixReadouts::alMainBat));
    EXPECT_FALSE(rig.view.red(2, TavixReadouts::alWaterAl));
    EXPECT_TRUE(rig.hooks.beeps.empty());

    // Pod 1 needs a few ticks before its first data arrives.
    ASSERT_TRUE(rig.tickUntil([&] { return p.Pod(1).HasData(); }));
    ASSERT_TRUE(rig.showReadings());
    EXPECT_EQ(rig.view.text(1, TavixReadouts::roMainBat), QStringLiteral("24"));
    EXPECT_FALSE(rig.view.text(1, TavixReadouts::roPodDepth).isEmpty());
    EXPECT_NE(rig.view.text(1, TavixReadouts::roPodDepth), QStringLiteral("N/A"));

    // A disabled pod shows N/A again, even though it has reported before.
    p.EnablePod1(false);
    ASSERT_TRUE(rig.showReadings());
    EXPECT_EQ(rig.view.text(1, TavixReadouts::roPodDepth), QStringLiteral("N/A"));
}

TEST_F(TavixPaneLogic, PingsReachThePictureThroughTheInterpolator)
{
    // Registered before start, with InterpolateOn set, so the started pane has an interpolator
    // switched on.
    RegisterSonarTools();
    rig.reg.WriteBool(TavixAppKey, QStringLiteral("InterpolateOn"), true);
    TTavixPane& p = rig.start();
    ASSERT_NE(p.Interpolator(), nullptr);
    ASSERT_TRUE(p.Interpolator()->InterpolateOn());
    const auto stored = [this] {
        int n = 0;
        // Counts every plot slot that holds a ping.
        for (int slot = 0; slot < 6400; ++slot)
            n += rig.plot.Ping(slot) != nullptr;
        return n;
    };
    int lines = 0;
    // The pane's own handler is kept and called from the wrapper, so pings still reach the
    // interpolator and the plot while they are counted.
    auto prev = p.SonClient().OnPing;
    p.SonClient().OnPing = [&](TConSonar* h, TNodes nd, const TSonarPing& m) {
        ++lines;
        prev(h, nd, m);
    };
    ASSERT_TRUE(rig.tickUntil([&] { return lines >= 4; }, 60));
    // More filled slots than received lines means the interpolator wrote pings between the
    // received bearings.
    EXPECT_GT(stored(), lines) << "the gaps between bearings filled";
    // Restored before `lines` and `prev`, which the wrapper captures by reference, go out of
    // scope.
    p.SonClient().OnPing = prev;
}

} // namespace TavixPaneLogicTest
