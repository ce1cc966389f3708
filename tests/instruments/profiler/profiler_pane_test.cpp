// The Profiler pane's logic through a recording view: the popup-menu list, the hand
// controller's keys and the panel's hold, the heads' events, node positions, the pair switch,
// the pause and the settings rules.

#include "profiler_pane_fixture.h"

#include "core/sonar_units.h"
#include "support/pump.h"

#include <gtest/gtest.h>

using namespace ProfilerPaneFixture;

namespace {

using PaneT = TProfilerPane;

TEST(ProfilerPane, PopupMenuVisibilityHidesOnlyItsZeroEntries)
{
    struct Case
    {
        const char* text;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {"", {}},
        {"1,0,1", {PaneT::pmMarkers}},
        {"0", {PaneT::pmCursor}},
        {" 0 , x,0", {PaneT::pmCursor, PaneT::pmZoom}},          // blanks round a 0; a non-number shows
        {"2,-1,00", {PaneT::pmZoom}},                         // any other number shows
        {"1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0", {PaneT::pmRollSetup}},   // past the menu: cut
    };
    for (const Case& c : cases) {
        const PaneT::TMenuVisibility v = PaneT::ParseMenuVisibility(QString::fromLatin1(c.text));
        for (int i = 0; i < PaneT::PopupItemCount; ++i) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), i) != c.hidden.end();
            EXPECT_EQ(v[size_t(i)], !hidden) << '"' << c.text << "\" item " << PaneT::PopupCaptions[size_t(i)];
        }
    }
}

// Both the stored list and the item's enable flag must allow an item before ItemShown reports it,
// and the picture's popup slot follows the same result.
TEST(ProfilerPane, StoredMenuVisibilityHidesTheItemWhateverItsFlag)
{
    PaneRig rig;
    // The list is written before start() because the pane reads its settings when it starts;
    // "1,0,1" hides only the second item, pmMarkers.
    rig.reg.WriteString(PaneAppKey, QStringLiteral("PopupMenuVisibility"), QStringLiteral("1,0,1"));
    PaneT& pane = rig.start();
    EXPECT_TRUE(pane.ItemShown(PaneT::pmCursor));
    EXPECT_FALSE(pane.ItemShown(PaneT::pmMarkers));
    EXPECT_TRUE(pane.ItemShown(PaneT::pmZoom));
    EXPECT_TRUE(pane.ItemShown(PaneT::pmRollSetup));
    // An item listed as shown still needs its enable flag.
    pane.SetFormEnabled(QStringLiteral("CursorFormEnable"), false);
    EXPECT_FALSE(pane.ItemShown(PaneT::pmCursor));
    EXPECT_FALSE(rig.plot.PopupSlot(TPrfPlot::ppCursor).Enable);
}

// Keys 0 to 3 move the plot centre one step each way, and key 4 sends it to (0,0).
TEST(ProfilerPane, KeysMoveThePlotCentreStepResolutionAndToggleZoomAndFrequency)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    rig.plot.SetPlotCentre(QPoint(5, 5));
    struct Case
    {
        uint8_t key;
        QPoint centre;
    };
    // The cases build on each other in order from (5,5): key 0 gives (4,5), key 1 gives (4,4), key
    // 2 gives (5,4), key 3 goes back to (5,5), and key 4 sends it to (0,0).
    for (const Case& c : {Case{0, {4, 5}}, Case{1, {4, 4}}, Case{2, {5, 4}}, Case{3, {5, 5}}, Case{4, {0, 0}}}) {
        pane.VuskKey(c.key);
        EXPECT_EQ(rig.plot.PlotCentre(), c.centre) << "key " << int(c.key);
    }

    TIntProp* res = pane.Primary().Resolution();
    // Key 7 steps the resolution through 0..3 and wraps, so from 3 it goes to 0.
    for (int from : {0, 1, 2, 3}) {
        res->SetValue(from);
        pane.VuskKey(7);
        EXPECT_EQ(res->GetValue(), (from + 1) % 4) << "from " << from;
    }

    ASSERT_FALSE(rig.plot.ZoomVisible());
    // Key 8 toggles the zoom window, and while it is on the pmZoom menu item shows as pressed.
    pane.VuskKey(8);
    EXPECT_TRUE(rig.plot.ZoomVisible());
    EXPECT_TRUE(pane.ItemDown(PaneT::pmZoom));
    pane.VuskKey(8);
    EXPECT_FALSE(rig.plot.ZoomVisible());

    TBooProp* freq = pane.Primary().Frequency();
    const bool f0 = freq->GetValue();
    // Key 6 clicks the frequency toggle only when the view reports the toggle enabled; with
    // FrequencyOn false the value stays as it was.
    rig.view.FrequencyOn = false;
    pane.VuskKey(6);
    EXPECT_EQ(freq->GetValue(), f0) << "a disabled frequency toggle is not clicked";
    rig.view.FrequencyOn = true;
    pane.VuskKey(6);
    EXPECT_NE(freq->GetValue(), f0);

    // Other keys only show the panel.
    const QPoint c = rig.plot.PlotCentre();
    // Keys 5, 9, 10 and 11 only bring up the hand panel, so the centre they leave must equal the
    // one before.
    for (uint8_t k : {5, 9, 10, 11})
        pane.VuskKey(k);
    EXPECT_EQ(rig.plot.PlotCentre(), c);
}

// A key shows the hand panel with a hold of three ticks. A tick that reports the mouse over the
// controls or the panel takes nothing off the hold, and the third tick with neither flag hides the
// panel.
TEST(ProfilerPane, HandPanelShowsForThreeTicksUnlessTheMouseStays)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    pane.VuskKey(0);
    ASSERT_TRUE(rig.view.VuskPanelShown);
    EXPECT_EQ(pane.VuskPanelHold(), 3);
    // Over the controls or the panel: no tick is taken.
    pane.Tick(true, false);
    pane.Tick(false, true);
    EXPECT_EQ(pane.VuskPanelHold(), 3);
    pane.Tick(false, false);
    pane.Tick(false, false);
    EXPECT_TRUE(rig.view.VuskPanelShown);
    pane.Tick(false, false);
    EXPECT_FALSE(rig.view.VuskPanelShown);
    // There are two ShowVuskPanel calls in all, the show after the key and the hide on the third
    // tick.
    EXPECT_EQ(rig.view.count(QStringLiteral("ShowVuskPanel")), 2);
    // Hidden, the mouse over a control shows it again; a knob too.
    pane.Tick(true, false);
    EXPECT_TRUE(rig.view.VuskPanelShown);
    for (int i = 0; i < 3; ++i)
        pane.Tick(false, false);
    ASSERT_FALSE(rig.view.VuskPanelShown);
    pane.VuskKnob(0, 1);
    EXPECT_TRUE(rig.view.VuskPanelShown);
}

// The picture's range is the pane's RangeScale times 100, but at least 100. For example, if the
// scale were 0 at start, the picture would still get 100.
TEST(ProfilerPane, RangeReachesThePictureInHundredthsAndUnitsChangeTheFormat)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    TConProfiler& p = pane.Primary();
    EXPECT_EQ(rig.plot.RangeScale(), std::max<uint32_t>(100, p.RangeScale() * 100));
    p.RangeIdx()->SetValue(3);
    ASSERT_GT(p.RangeScale(), 0u);
    EXPECT_EQ(rig.plot.RangeScale(), p.RangeScale() * 100);

    EXPECT_EQ(rig.view.RangeFormat, QStringLiteral("%dM"));
    // Units value 1 switches the range label format from metres to feet and passes the units to
    // the picture.
    p.SetUnits(1);
    EXPECT_EQ(rig.view.RangeFormat, QStringLiteral("%dFt"));
    EXPECT_EQ(rig.plot.Units(), 1);
}

// An alive with nothing left to send logs "Alive From Head <node> [<bearing>]". The bearing mark
// on that head's panel is 360 minus the bearing in degrees, so the mark turns the other way from
// the steps.
TEST(ProfilerPane, AliveReportsItsHeadAndMarksTheBearingOnThatHeadsPanel)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    (void)pane;
    rig.deliver(rig.alive(PaneSlaveNode, 1600));
    EXPECT_TRUE(rig.view.Messages.contains(QStringLiteral("Alive From Head 21 [1600]")))
        << rig.view.Messages.join('|').toStdString();
    ASSERT_EQ(rig.view.BearMarks.count(phPriSlave), 1u);
    EXPECT_EQ(rig.view.BearMarks[phPriSlave], 360 - StepsToDeg(1600));

    // With WillSend 2 the head is still sending, so no message is logged, but the master's mark
    // still moves.
    rig.deliver(rig.alive(PaneMasterNode, 100, 2));   // still sending: no message, the mark moves
    EXPECT_FALSE(rig.view.Messages.contains(QStringLiteral("Alive From Head 20 [100]")));
    EXPECT_EQ(rig.view.BearMarks[phPriMaster], 360 - StepsToDeg(100));
    // No secondary pair: no secondary panel is touched.
    EXPECT_EQ(rig.view.BearMarks.count(phSecMaster) + rig.view.BearMarks.count(phSecSlave), 0u);
}

// SetNodePos works only for nodes that a picture head is mapped to. It stores X, Y, Rotation and
// TimeCoor on that head and reports the position back through the view's PaneNodePos.
TEST(ProfilerPane, NodePositionsOfTheMappedHeadsOnly)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    TAppCmdNodePos pos{PaneSlaveNode, 1500, -250, 12.5f, 30};
    ASSERT_TRUE(pane.SetNodePos(pos));
    const TPrfHeadPos h = rig.plot.GetHeadPos(phPriSlave);
    EXPECT_EQ(h.X, 1500);
    EXPECT_EQ(h.Y, -250);
    EXPECT_DOUBLE_EQ(h.Rotation, 12.5);
    EXPECT_EQ(h.TimeCoor, 30);
    // The picture reports the new position back for the command clients.
    ASSERT_FALSE(rig.view.NodePositions.empty());
    EXPECT_EQ(rig.view.NodePositions.back(), pos);

    TAppCmdNodePos q{PaneSlaveNode};
    ASSERT_TRUE(pane.GetNodePos(q));
    EXPECT_EQ(q, pos);
    // A node no head is mapped to, and node 0 (the absent secondary pair's), answer false.
    for (TNodes nd : {TNodes(30), TNodes(0), PaneMaster2Node}) {
        TAppCmdNodePos r{nd};
        EXPECT_FALSE(pane.GetNodePos(r)) << int(nd);
        EXPECT_FALSE(pane.SetNodePos(r)) << int(nd);
    }
    // Extreme values are taken as given; drawing them clips.
    const TAppCmdNodePos far{PaneMasterNode, INT32_MAX, INT32_MIN, 1e9f, INT32_MIN};
    // INT32_MAX and INT32_MIN are stored without clamping.
    ASSERT_TRUE(pane.SetNodePos(far));
    EXPECT_EQ(rig.plot.GetHeadPos(phPriMaster).X, INT32_MAX);
}

// With no Head2 key the secondary pair stays inactive, its picture heads map to node 0, and
// SwitchPair leaves the primary pair active.
TEST(ProfilerPane, WithoutHead2OnlyThePrimaryPairRuns)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    EXPECT_FALSE(pane.HasSecondary());
    EXPECT_FALSE(pane.Secondary().Active());
    EXPECT_FALSE(rig.view.SecondaryShown);
    EXPECT_FALSE(rig.plot.SecondaryPair);
    EXPECT_TRUE(rig.view.PrimaryShownActive);
    EXPECT_EQ(rig.view.Bound, &pane.Primary());
    EXPECT_EQ(rig.plot.GetHeadNode(phPriMaster), PaneMasterNode);
    EXPECT_EQ(rig.plot.GetHeadNode(phPriSlave), PaneSlaveNode);
    EXPECT_EQ(rig.plot.GetHeadNode(phSecMaster), 0);
    EXPECT_EQ(rig.plot.GetHeadNode(phSecSlave), 0);
    pane.SwitchPair();
    EXPECT_TRUE(pane.PrimaryActive());
    EXPECT_EQ(&pane.ActiveClient(), &pane.Primary());
}

// With Head2 and Head3 set, the secondary pair runs on nodes 22 and 23 and its popup captions say
// "Secondary". SwitchPair rebinds the view and carries the open popups' positions over to the pair
// that becomes active.
TEST(ProfilerPane, Head2AddsTheSecondaryPairAndTheSwitchHandsOverThePopups)
{
    PaneRig rig(true);
    PaneT& pane = rig.start();
    ASSERT_TRUE(pane.HasSecondary());
    EXPECT_TRUE(pane.Secondary().Active());
    EXPECT_TRUE(rig.view.SecondaryShown);
    EXPECT_TRUE(rig.plot.SecondaryPair);
    EXPECT_TRUE(rig.view.PrimaryShownActive) << "the button reads Pri after creation";
    EXPECT_EQ(rig.view.Bound, &pane.Primary());
    EXPECT_EQ(rig.plot.GetHeadNode(phSecMaster), PaneMaster2Node);
    EXPECT_EQ(rig.plot.GetHeadNode(phSecSlave), PaneSlave2Node);
    EXPECT_EQ(pane.Primary().PopupCaption(TConProfiler::ppSetup), QStringLiteral("Setup Primary"));
    EXPECT_EQ(pane.Secondary().PopupCaption(TConProfiler::ppConfig), QStringLiteral("Config Secondary"));

    pane.Primary().SetSetupFormPosn(QPoint(40, 50));
    pane.Primary().SetRollCorFormPosn(QPoint(7, 8));
    pane.SwitchPair();
    EXPECT_FALSE(pane.PrimaryActive());
    EXPECT_FALSE(rig.view.PrimaryShownActive);
    EXPECT_EQ(rig.view.Bound, &pane.Secondary());
    EXPECT_EQ(&pane.ActiveClient(), &pane.Secondary());
    EXPECT_EQ(pane.Secondary().PopupSlot(TConProfiler::ppSetup).Posn, QPoint(40, 50));
    EXPECT_EQ(pane.Secondary().PopupSlot(TConProfiler::ppRollCor).Posn, QPoint(7, 8));

    // The tool bar's and the keys' head is the active one now.
    TIntProp* res = pane.Secondary().Resolution();
    res->SetValue(3);
    const int primaryRes = pane.Primary().Resolution()->GetValue();
    // Key 7 now acts on the secondary pair, whose resolution wraps from 3 to 0, while the primary
    // pair's resolution stays unchanged.
    pane.VuskKey(7);
    EXPECT_EQ(res->GetValue(), 0);
    EXPECT_EQ(pane.Primary().Resolution()->GetValue(), primaryRes);

    // Lines of the secondary heads reach their own picture heads; an alive marks their panels.
    rig.deliver(rig.alive(PaneSlave2Node, 3200));
    EXPECT_EQ(rig.view.BearMarks[phSecSlave], 360 - StepsToDeg(3200));
}

// On activation the pane reports both heads as enabled. Disabling the slave greys its panel and
// hides only its profile in the picture, and enabling it again restores both.
TEST(ProfilerPane, HeadEnableColoursItsPanelAndHidesItsProfile)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    ASSERT_EQ(rig.view.HeadsEnabled.count(phPriSlave), 1u) << "activation reports both heads";
    EXPECT_TRUE(rig.view.HeadsEnabled[phPriSlave]);
    pane.Primary().SetSlaveEnable(false);
    EXPECT_FALSE(rig.view.HeadsEnabled[phPriSlave]);
    EXPECT_FALSE(rig.plot.GetHeadVisible(phPriSlave));
    EXPECT_TRUE(rig.plot.GetHeadVisible(phPriMaster));
    pane.Primary().SetSlaveEnable(true);
    EXPECT_TRUE(rig.view.HeadsEnabled[phPriSlave]);
    EXPECT_TRUE(rig.plot.GetHeadVisible(phPriSlave));
}

TEST(ProfilerPane, PauseReachesEveryHead)
{
    PaneRig rig(true);
    PaneT& pane = rig.start();
    // One TogglePause reaches all four heads of both pairs and the view's master state; a second
    // call clears them again.
    pane.TogglePause();
    for (TConHead* h : std::initializer_list<TConHead*>{&pane.Primary(), pane.Primary().Slave(), &pane.Secondary(),
                                                         pane.Secondary().Slave()})
        EXPECT_TRUE(h->Paused) << h->Node();
    EXPECT_TRUE(rig.view.MasterPaused);
    pane.TogglePause();
    EXPECT_FALSE(pane.Secondary().Slave()->Paused);
    EXPECT_FALSE(rig.view.MasterPaused);
}

// In service mode the stored AppSetupFormEnable is ignored, so the item shows despite the stored
// false, and saving does not write it back. For example, in service mode the read falls back to
// its default of false, while outside it the saved true is read.
TEST(ProfilerPane, AppSetupFlagIsNeitherReadNorWrittenInServiceMode)
{
    for (bool service : {false, true}) {
        PaneRig rig;
        rig.globals.SetServiceMode(service);
        rig.reg.WriteBool(PaneAppKey, QStringLiteral("AppSetupFormEnable"), false);
        PaneT& pane = rig.start();
        EXPECT_EQ(pane.ItemShown(PaneT::pmAppSetup), service) << "service " << service;
        pane.AppSetupFormEnable = true;
        pane.SaveSettings();
        EXPECT_EQ(rig.reg.ReadBool(PaneAppKey, QStringLiteral("AppSetupFormEnable"), false), !service)
            << "service " << service;
    }
}

// While the view is replaying, SaveSettings writes nothing, so the key is still missing. Once
// replaying is off, the same call stores ShowHints as false.
TEST(ProfilerPane, SavesNothingWhileReplaying)
{
    PaneRig rig;
    rig.view.Replaying = true;
    PaneT& pane = rig.start();
    pane.ShowHints = false;
    pane.SaveSettings();
    EXPECT_FALSE(rig.reg.ValueExists(PaneAppKey, QStringLiteral("ShowHints")));
    rig.view.Replaying = false;
    pane.SaveSettings();
    EXPECT_FALSE(rig.reg.ReadBool(PaneAppKey, QStringLiteral("ShowHints"), true));
}

// Ten timer ticks with no alives time out all four heads, but only the primary pair's timeouts
// reach the view as "Timeout <node>".
TEST(ProfilerPane, TimeoutsOfThePrimaryPairOnlyAreReported)
{
    PaneRig rig(true);
    rig.start();
    for (int i = 0; i < 10; ++i)
        rig.timers.Tick();
    for (TNodes nd : {PaneMasterNode, PaneSlaveNode})
        EXPECT_TRUE(rig.view.Messages.contains(QStringLiteral("Timeout %1").arg(nd)))
            << rig.view.Messages.join('|').toStdString();
    for (TNodes nd : {PaneMaster2Node, PaneSlave2Node})
        EXPECT_FALSE(rig.view.Messages.contains(QStringLiteral("Timeout %1").arg(nd)));
}

// The first pane on a pair becomes its master and may send, and its head controls are enabled to
// match.
TEST(ProfilerPane, OnlyTheMasterPaneMaySendAndItsControlsFollow)
{
    PaneRig rig;
    PaneT& pane = rig.start();
    EXPECT_TRUE(pane.Primary().CanSend());
    EXPECT_TRUE(rig.view.MasterCanSend);
    EXPECT_TRUE(rig.view.HeadControlsOn);

    // A second pane on the same pair comes second on the heads' lists.
    TPrfPlot plot2;
    TPrfCols colours2;
    ProfilerPaneFixture::TRecordingProfilerView view2;
    view2.Settings = &rig.reg;
    view2.Key = PaneAppKey;
    view2.HeadKey = rig.view.HeadKey;
    plot2.SetClientSize(100, 100);
    plot2.Loaded();
    {
        // The second pane uses the same exchange parts, so it comes second on the heads' lists. It
        // may not send, and its head and frequency controls stay off.
        PaneT second(plot2, colours2, view2, rig.parts());
        second.Start();
        EXPECT_FALSE(second.Primary().CanSend());
        EXPECT_TRUE(view2.count(QStringLiteral("ShowMaster")) > 0);
        EXPECT_FALSE(view2.MasterCanSend);
        EXPECT_FALSE(view2.HeadControlsOn);
        EXPECT_FALSE(view2.FrequencyControlOn);
    }
    // The second pane is destroyed at the end of the block, before this check, and the first pane
    // stays master.
    EXPECT_TRUE(pane.Primary().CanSend()) << "the first pane stays master";
}

} // namespace
