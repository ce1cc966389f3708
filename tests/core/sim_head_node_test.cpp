/*
 * TSimHeadNode puts a simulated head on an exchange as the node on 255, at priority 128, with the
 * master role there. It takes what a head object sends towards 255 and passes on only messages for
 * its head's node. The head's answers reach the listener on that node, either later through the
 * event loop or before Send returns when Synchronous is set. Ticks produce alives stamped by the
 * linked clock while the node is active. The tests drive it through a bench of exchange, simulated
 * head, listener and a second object on 255.
 */
#include "sim/sim_head_node.h"

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "support/head_request.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

using TestSupport::headRequest;
using TestSupport::TRecordingNode;

namespace {

constexpr TNodes SimNodeHeadNode = 9;

// An exchange with the simulated head on 255 and a listener on the head's node.
struct Bench
{
    TBasicConExchange ex;
    TSimHeadNode sim{SimNodeHeadNode};
    // The listener stands for the head object, and every answer the device gives is expected to
    // arrive here.
    TRecordingNode listener{SimNodeHeadNode, 0};
    TRecordingNode console{NodeConsole, 0};   // a second object on 255: sees what is sent there

    Bench()
    {
        // All three nodes are joined to the same exchange and activated before any test sends.
        for (TConNode* n : {static_cast<TConNode*>(&sim), static_cast<TConNode*>(&listener),
                            static_cast<TConNode*>(&console)}) {
            n->SetConnection(&ex);
            n->SetActive(true);
        }
    }
    ~Bench()
    {
        // Nodes are deactivated in the reverse order they were set up.
        console.SetActive(false);
        listener.SetActive(false);
        sim.SetActive(false);
    }
    // What a head object does: send towards the device through list 255.
    void toHead(const TConMsg& m) { ex.Send(&listener, NodeConsole, false, m); }
};

} // namespace

TEST(SimHeadNode, SitsOnTheLinkListAndAnswersThroughTheEventLoop)
{
    Bench b;
    EXPECT_EQ(b.sim.Node(), NodeConsole);
    EXPECT_EQ(b.sim.Priority, 128);
    // The simulated head must be the master of list 255, ahead of the second object there.
    EXPECT_EQ(b.ex.GetMaster(NodeConsole), &b.sim);

    b.toHead(headRequest(mtSendVersion, SimNodeHeadNode));
    EXPECT_EQ(b.sim.Head().ReceivedCount(mtSendVersion), 1);
    // Without Synchronous, the answer is queued until the event loop runs.
    EXPECT_TRUE(b.listener.Messages().empty()) << "a link answers later, not inside Send";
    TestSupport::pumpPending();
    ASSERT_EQ(b.listener.Types(), std::vector<uint8_t>{mtVersionData});
    const TConMsgView v = b.listener.Messages()[0];
    EXPECT_EQ(v.Tx(), SimNodeHeadNode);
    EXPECT_EQ(v.Rx(), NodeConsole);
    EXPECT_TRUE(b.console.Messages().size() == 1 && b.console.Messages()[0].MsgType() == mtSendVersion)
        << "the head's answer goes to the head's list, not back to 255";
}

TEST(SimHeadNode, SynchronousAnswersBeforeSendReturns)
{
    Bench b;
    // Synchronous delivers answers before Send returns, so no pumping is needed.
    b.sim.Synchronous = true;
    b.toHead(headRequest(mtSendBBUser, SimNodeHeadNode));
    ASSERT_EQ(b.listener.Types(), std::vector<uint8_t>{mtBBUserData});
    b.sim.tick();
    ASSERT_EQ(b.listener.Types(), (std::vector<uint8_t>{mtBBUserData, mtAlive}));
    // Delivered counts both the reply and the alive.
    EXPECT_EQ(b.sim.Delivered(), 2);
}

TEST(SimHeadNode, IgnoresMessagesForOtherNodes)
{
    Bench b;
    b.sim.Synchronous = true;
    // A request addressed to node 10 must not reach the simulated head at all.
    b.toHead(headRequest(mtSendVersion, SimNodeHeadNode + 1));
    EXPECT_TRUE(b.sim.Head().Received().empty());
    EXPECT_TRUE(b.listener.Messages().empty());
}

TEST(SimHeadNode, TicksStampWithTheLinkedClockAndStopWhenInactive)
{
    Bench b;
    // The clock always returns 5000 ms and a fixed date and time, so the alive's stamp comes from
    // it.
    TTimeNow clock(nullptr, [] { return uint32_t(5000); },
                   [] { return QDateTime(QDate(2024, 5, 6), QTime(12, 0)); });
    b.sim.TimeNow = &clock;
    b.sim.tick();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !b.listener.Messages().empty(); }, 1000));
    EXPECT_EQ(b.listener.Messages()[0].MsgType(), mtAlive);
    EXPECT_GT(b.listener.Messages()[0].Time(), 45000.0);

    // An inactive node neither sends nor leaves output queued in the head.
    b.sim.SetActive(false);
    b.sim.Synchronous = true;
    b.sim.tick();
    EXPECT_EQ(b.listener.Messages().size(), 1u) << "nothing travels while the link is down";
    EXPECT_FALSE(b.sim.Head().HasOutput());
}

TEST(SimHeadNode, SynchronousRequestLoopIsIterative)
{
    Bench b;
    b.sim.Synchronous = true;
    int depth = 0, maxDepth = 0, lines = 0;
    b.listener.onWrite = [&](TRecordingNode*, const TConMsgView& m) {
        if (m.MsgType() != mtHeadData)
            return;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // Each line asks for the next until 50 lines have arrived.
        if (++lines < 50)
            b.toHead(headRequest(mtSendData, SimNodeHeadNode));
        --depth;
    };
    b.toHead(headRequest(mtSendData, SimNodeHeadNode));
    EXPECT_EQ(lines, 50);
    EXPECT_EQ(maxDepth, 1) << "answers are delivered by the outer loop, not recursively";
    // Bearings follow each other as the head stepped.
    for (int i = 1; i < 50; ++i)
        EXPECT_EQ(b.listener.Messages()[size_t(i)].view().u16(42),
                  (b.listener.Messages()[size_t(i - 1)].view().u16(42) + 16) % 6400);
}

TEST(SimHeadNode, QueuedRequestLoopGivesTheEventLoopBackEachTurn)
{
    Bench b;
    int lines = 0;
    b.listener.onWrite = [&](TRecordingNode*, const TConMsgView& m) {
        if (m.MsgType() == mtHeadData) {
            ++lines;
            // The handler keeps asking, so only returning to the event loop stops this loop.
            b.toHead(headRequest(mtSendData, SimNodeHeadNode));   // never stops asking
        }
    };
    b.toHead(headRequest(mtSendData, SimNodeHeadNode));
    TestSupport::pumpPending();   // a few turns: a few lines, and it returns
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 10);
    // The handler is cleared first, so the final pump drains the last answer without asking again.
    b.listener.onWrite = nullptr;
    TestSupport::pumpPending();
}

TEST(SimHeadNode, DestroyedWithAnswersPendingDropsThem)
{
    TBasicConExchange ex;
    TRecordingNode listener(SimNodeHeadNode, 0);
    listener.SetConnection(&ex);
    listener.SetActive(true);
    {
        TSimHeadNode sim(SimNodeHeadNode);
        sim.SetConnection(&ex);
        sim.SetActive(true);
        ex.Send(&listener, NodeConsole, false, headRequest(mtSendVersion, SimNodeHeadNode));
    }
    TestSupport::pumpPending();
    EXPECT_TRUE(listener.Messages().empty());
    listener.SetActive(false);
}
