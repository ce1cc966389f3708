// The "Nav Setup" popup's logic on a recording view, over a real positioning node: what it shows
// as it opens, which ID-set bits the operator's boxes reach, and what the node and the window hold
// once it closes.

#include "popups_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace PopupsRig;
using namespace QuorNavAppSetup;

// The members are built in declaration order, so the node, host and recording view all exist
// before the popup is constructed over the view and the host.
struct AppSetupRig
{
    TConQuorNav node;
    TTestAppSetupHost host;
    TRecordingAppSetupView view;
    TQuorNavAppSetup setup{view, &host};

    // The node gets its responder flag, block and transponder mode before the host is pointed at
    // it, so the popup only ever reaches a fully set-up node.
    AppSetupRig(const TQuorNavParams& P, bool Responder, bool TransponderMode)
    {
        node.ResponderPresent = Responder;
        node.SetParams(P);
        node.SetTransponderMode(TransponderMode);
        host.Node = &node;
    }
};

TEST(PositioningPopups, IdCodeTableNamesCountsAndColumns)
{
    const char* names[] = {"IdM0",     "IdM 1",    "IdM 1-3",   "IdM 1-7",  "IdM 1-15",
                           "IdM 1-31", "IdM 1-63", "IdM 1-127", "IdM 1-255"};
    // Each count is the number of IDs the code addresses: "IdM 1-15" gives 16 and "IdM 1-255"
    // gives 255.
    const int counts[] = {0, 2, 4, 8, 16, 32, 64, 128, 255};
    // TransponderColumns is checked on the counts rather than the indexes: 16 IDs lay out in 4
    // columns and 255 in 63.
    const int columns[] = {1, 1, 1, 2, 4, 8, 16, 32, 63};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(IdCodeName(i), QLatin1String(names[i])) << i;
        EXPECT_EQ(TransponderCount(i), counts[i]) << i;
        EXPECT_EQ(TransponderColumns(counts[i]), columns[i]) << i;
        // The list holds one name fewer than the count, and none for "IdM0": 16 gives T1 to T15, 2
        // gives only T1, and 0 gives max(0, -1) = 0.
        EXPECT_EQ(TransponderNames(counts[i]).size(), std::max(0, counts[i] - 1)) << i;
    }
    // Indexes -1 and 9 fall just outside the nine-entry table, and both give an empty name and a
    // count of 0.
    for (int outside : {-1, 9})
        EXPECT_TRUE(IdCodeName(outside).isEmpty() && TransponderCount(outside) == 0) << outside;
    // The node addresses transponders with the same table.
    for (int i = 0; i < OfferedIdCodes; ++i) {
        // Only the first OfferedIdCodes entries are compared with the node's table, since these
        // are the ones the popup offers.
        EXPECT_EQ(IdCodeName(i), QLatin1String(QuorNav::IdCodes[size_t(i)].Name));
        EXPECT_EQ(TransponderCount(i), QuorNav::IdCodes[size_t(i)].Ids);
    }
    EXPECT_EQ(TransponderNames(16).front(), "T1");
    EXPECT_EQ(TransponderNames(16).back(), "T15");
    // A count of 255 ends at T254, which matches the count-minus-one rule.
    EXPECT_EQ(TransponderNames(255).back(), "T254");
}

// The popup opens on ForcedIdCodeIdx with the box disabled, whether the node held index 0, 2 or 4,
// so it always lists 15 items in 4 columns.
TEST(PositioningPopups, OpensOnIdM115WhateverTheNodeHeldAndStoresIt)
{
    for (int held : {0, 2, 4}) {
        AppSetupRig r(ParamsWith(held, {0, 1, 3, 15}), true, true);
        r.setup.Create();
        const TRecordingAppSetupView& v = r.view;
        // Only the first five ID codes of the table are offered.
        EXPECT_EQ(v.IdCodes, (QStringList{"IdM0", "IdM 1", "IdM 1-3", "IdM 1-7", "IdM 1-15"})) << held;
        EXPECT_EQ(v.IdIndex, ForcedIdCodeIdx);
        EXPECT_FALSE(v.IdEnabled);
        EXPECT_TRUE(v.ListVisible);
        EXPECT_EQ(v.Columns, 4);
        ASSERT_EQ(v.Items.size(), 15);
        EXPECT_EQ(v.Items.first(), "T1");
        EXPECT_EQ(v.Items.last(), "T15");
        EXPECT_TRUE(v.Responder);
        std::vector<bool> ticked(15, false);
        // Item i stands for ID i + 1 and ID 0 is the responder's box, so IDs 1, 3 and 15 tick
        // items 0, 2 and 14, and ID 0 ticks the responder.
        ticked[0] = ticked[2] = ticked[14] = true;
        EXPECT_EQ(v.Transponders, ticked);
        EXPECT_TRUE(v.ResponderEnabled);
        EXPECT_TRUE(v.GroupEnabled);
        // The node keeps its block until the popup closes.
        EXPECT_EQ(r.node.Params().IDCodeIdx(), held);
        r.setup.Close();
        // The forced index reaches the node only on Close, and the ID set passes through
        // unchanged. Because a responder is present, ID 0 stays in the schedule.
        EXPECT_EQ(r.node.Params().IDCodeIdx(), ForcedIdCodeIdx) << held;
        EXPECT_EQ(IdsOf(r.node.Params()), (std::vector<int>{0, 1, 3, 15}));
        EXPECT_EQ(ScheduledIds(r.node), (std::vector<int>{0, 1, 3, 15}));
    }
}

TEST(PositioningPopups, WithoutResponderClosingDropsR0FromTheSchedule)
{
    // Without a responder, the box is unticked and disabled even though ID 0 is in the set, and
    // closing removes ID 0 from the set itself.
    AppSetupRig r(ParamsWith(4, {0, 2, 5}), false, true);
    r.setup.Create();
    EXPECT_FALSE(r.view.Responder);
    EXPECT_FALSE(r.view.ResponderEnabled);
    EXPECT_TRUE(r.view.Transponders[1] && r.view.Transponders[4]) << "the transponders stay ticked";
    r.setup.Close();
    EXPECT_EQ(IdsOf(r.node.Params()), (std::vector<int>{2, 5}));
    EXPECT_EQ(ScheduledIds(r.node), (std::vector<int>{2, 5}));
    // A responder set up later is not pinged until it is chosen again.
    r.node.ResponderPresent = true;
    // The schedule is rebuilt from the stored set, which no longer holds ID 0.
    r.node.BuildSchedule();
    EXPECT_EQ(ScheduledIds(r.node), (std::vector<int>{2, 5}));
}

TEST(PositioningPopups, TransponderGroupFollowsTheNodesTransponderMode)
{
    for (bool mode : {false, true}) {
        AppSetupRig r(ParamsWith(4, {1}), true, mode);
        r.setup.Create();
        EXPECT_EQ(r.view.GroupEnabled, mode);
    }
    // A host with no node leaves the transponder group and the responder's box disabled.
    TTestAppSetupHost noNode;
    TRecordingAppSetupView v;
    TQuorNavAppSetup s(v, &noNode);
    s.Create();
    EXPECT_FALSE(v.GroupEnabled);
    EXPECT_FALSE(v.ResponderEnabled);
}

TEST(PositioningPopups, BoxesReachTheirBitsOfTheIdSetOnly)
{
    AppSetupRig r(ParamsWith(4, {0, 1}), true, true);
    r.setup.Create();
    // This snapshot is taken so the block can later be compared byte for byte, except for its ID
    // set.
    const TQuorNavParams before = r.setup.Params();
    struct Step
    {
        int Item;   // -1: the responder's box
        bool On;
    };
    // In order: the responder off drops ID 0 and item 0 off drops ID 1. Items 6, 14, 253 and 254
    // add IDs 7, 15, 254 and 255. Items -2 and 10000 are ignored.
    for (const Step& s : {Step{-1, false}, Step{0, false}, Step{6, true}, Step{14, true}, Step{253, true},
                          Step{254, true}, Step{-2, true}, Step{10000, true}}) {
        if (s.Item == -1)
            r.setup.ResponderClicked(s.On);
        else
            r.setup.TransponderToggled(s.Item, s.On);
    }
    // Item 254 (ID 255) is the last; beyond it and below 0 nothing changes.
    EXPECT_EQ(IdsOf(r.setup.Params()), (std::vector<int>{7, 15, 254, 255}));
    TQuorNavParams rest = r.setup.Params();
    // The 32 ID-set bytes from before are copied over, so any remaining difference would lie
    // outside the ID set.
    std::copy_n(before.Bytes.begin() + TQuorNavParams::At::IDSet, 32, rest.Bytes.begin() + TQuorNavParams::At::IDSet);
    EXPECT_EQ(rest, before) << "only the ID set changed";
    r.setup.Close();
    EXPECT_EQ(IdsOf(r.node.Params()), (std::vector<int>{7, 15, 254, 255}));
    // IDs 254 and 255 stay in the set but are not scheduled, because the forced "IdM 1-15"
    // addresses only IDs up to 15.
    EXPECT_EQ(ScheduledIds(r.node), (std::vector<int>{7, 15}));
}

TEST(PositioningPopups, IdSettingChangeRebuildsTheListFromTheSet)
{
    // The set {0, 2, 3, 9} is kept through every change of the ID setting.
    AppSetupRig r(ParamsWith(4, {0, 2, 3, 9}), true, true);
    r.setup.Create();
    r.setup.IdCodeChanged(2);   // "IdM 1-3": T1 .. T3
    EXPECT_EQ(r.setup.Params().IDCodeIdx(), 2);
    // For a count of 4, the list shows T1 to T3 in 1 column, so IDs 2 and 3 tick items 1 and 2. ID
    // 9 has no item but stays in the set.
    EXPECT_EQ(r.view.Items, (QStringList{"T1", "T2", "T3"}));
    EXPECT_EQ(r.view.Columns, 1);
    EXPECT_EQ(r.view.Transponders, (std::vector<bool>{false, true, true}));
    r.setup.IdCodeChanged(0);   // "IdM0": no transponders, the group hidden
    EXPECT_FALSE(r.view.ListVisible);
    EXPECT_TRUE(r.view.Items.isEmpty());
    // Index -1, index 5 (the first one not offered) and index 8 (in the table but not offered) all
    // leave the index at 0.
    for (int bad : {-1, 5, 8}) {
        r.setup.IdCodeChanged(bad);
        EXPECT_EQ(r.setup.Params().IDCodeIdx(), 0) << bad;
    }
    EXPECT_EQ(IdsOf(r.setup.Params()), (std::vector<int>{0, 2, 3, 9})) << "the set is kept";
}

// Hints reach the host as soon as they are clicked. Beep waits for the close, and a second Close
// records nothing more.
TEST(PositioningPopups, HintsApplyAtOnceBeepAndSnailOnCloseOnce)
{
    AppSetupRig r(ParamsWith(4, {0}), true, true);
    r.host.Hints = false;
    r.host.Beep = true;
    r.setup.Create();
    EXPECT_FALSE(r.view.Hints);
    EXPECT_TRUE(r.view.Beep);
    r.setup.HintsClicked(true);
    EXPECT_TRUE(r.host.Hints);
    r.setup.BeepClicked(false);
    // Item 3 is ID 4, which is the ID the snail change later has to see in the block.
    r.setup.TransponderToggled(3, true);
    EXPECT_TRUE(r.host.Beep) << "the beep switch waits for the close";
    EXPECT_EQ(r.host.Calls, QStringList{"SetShowHint"});
    r.setup.Close();
    // Calling Close again must not repeat the beep or the snail change.
    r.setup.Close();
    EXPECT_FALSE(r.host.Beep);
    EXPECT_EQ(r.host.Calls, (QStringList{"SetShowHint", "SetBeepOnPingOk", "USBLPPIPlotSnailChange"}));
    ASSERT_TRUE(r.host.ParamsAtSnailChange);
    EXPECT_TRUE(r.host.ParamsAtSnailChange->InIDSet(4)) << "the snail is rebuilt for the new selection";
}

// The window changes the node's block (range, speed of sound) while the popup is open: closing
// the popup hands back only the ID setting and set, so those changes stay.
TEST(PositioningPopups, ClosingKeepsWhatTheWindowChangedMeanwhile)
{
    // The block starts on index 1 with IDs {0, 1}, and ticking item 1 adds ID 2.
    AppSetupRig r(ParamsWith(1, {0, 1}), true, true);
    r.setup.Create();
    r.setup.TransponderToggled(1, true);
    r.node.SetRange(350);
    r.node.SetVOS(1510);
    // The timeout is read after the window's changes, so Close must leave it exactly as the window
    // left it.
    const uint32_t timeout = r.node.Params().ReplyTimeout();
    r.setup.Close();
    EXPECT_FLOAT_EQ(r.node.Params().Range(), 350.0F);
    EXPECT_FLOAT_EQ(r.node.Params().VOS(), 1510.0F);
    EXPECT_EQ(r.node.Params().ReplyTimeout(), timeout);
    EXPECT_EQ(r.node.Params().IDCodeIdx(), ForcedIdCodeIdx);
    EXPECT_EQ(IdsOf(r.node.Params()), (std::vector<int>{0, 1, 2}));
    // The node's outgoing block carries the same bytes.
    const TConMsgView m = r.node.ParamsMsg();
    // The message body, after ConMsgHeaderSize bytes, must equal the node's block byte for byte.
    EXPECT_TRUE(std::equal(r.node.Params().Bytes.begin(), r.node.Params().Bytes.end(), m.data() + ConMsgHeaderSize));
}

TEST(PositioningPopups, WithoutAWindowTheDefaultsShowAndNothingIsWritten)
{
    TRecordingAppSetupView v;
    // With no host, the popup falls back to defaults: hints on, the forced index, 15 items and no
    // responder.
    TQuorNavAppSetup s(v, nullptr);
    s.Create();
    EXPECT_TRUE(v.Hints);
    EXPECT_EQ(v.IdIndex, ForcedIdCodeIdx);
    EXPECT_EQ(v.Items.size(), 15);
    EXPECT_FALSE(v.Responder);
    s.HintsClicked(false);
    s.Close();
    // Across Create, the click and Close, only one ShowHints reaches the view.
    EXPECT_EQ(v.Calls.count("ShowHints"), 1);
}

} // namespace
