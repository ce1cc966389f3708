/*
 * Tests the node exchange, which keeps a priority-ordered list of registered objects for each node
 * number. The tests cover ordering, choice of master, message delivery and its filters,
 * list-change notices, activation, logging and replay, teardown, property access as text, the
 * per-object posting window, settings read from the registry store, and the console exchange's
 * choice between local and remote. The Exchange fixture owns one exchange and the nodes made
 * through node(), which attaches each node and usually activates it. Tests that need their own
 * exchange are plain TEST()s, because their subject is the order in which things are destroyed.
 * RecordingHooks installs the process-wide remote hooks for one test and removes them afterwards.
 */
#include "node_fixture.h"

#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "platform/reg_tree.h"
#include "core/timer_list.h"
#include "support/log_capture.h"
#include "support/pump.h"

#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <memory>
#include <thread>

using namespace NodeFixture;
using TestSupport::LogCapture;

namespace {

using Names = std::vector<QString>;

// Members are destroyed in reverse order of declaration, so nodes are destroyed before ex. Each
// node therefore unregisters from an exchange that still exists.
struct Exchange : ::testing::Test
{
    TBasicConExchange ex;
    // Each element is a unique_ptr, so a node keeps its address when the vector grows. This
    // matters because the exchange and the tests hold raw pointers to the nodes.
    std::vector<std::unique_ptr<TRecordingNode>> nodes;

    // Handlers and loggers of a test body are locals: forget them before the nodes go.
    void TearDown() override
    {
        ex.OnConNodeListChanged = nullptr;
        ex.OnConNodeConnected = nullptr;
        ex.SetLogger(nullptr);
        // Node handlers are cleared as well. When one node leaves, the other nodes still listed
        // are notified, and a handler that captures test locals must not run after those locals
        // are gone.
        for (const auto& n : nodes) {
            n->onWrite = nullptr;
            n->onListChanged = nullptr;
        }
    }

    // Builds a node named name with node number nd and priority prio, attaches it to ex and
    // activates it unless told not to. Activation is what puts a node on a list, so activate=false
    // gives a node that is attached but not listed. The returned pointer is owned by nodes.
    TRecordingNode* node(const char* name, TNodes nd, TPriority prio, bool activate = true)
    {
        nodes.push_back(std::make_unique<TRecordingNode>(QString::fromLatin1(name), nd, prio));
        TRecordingNode* n = nodes.back().get();
        // The connection must be set before SetActive: ActivationLifecycle shows that activating
        // without an exchange does nothing.
        n->SetConnection(&ex);
        if (activate)
            n->SetActive(true);
        return n;
    }
};

} // namespace

// The higher priority goes first, while equal priorities keep their arrival order. d100 joins
// after a100 and b100, so it lands behind them and c200 leads the list.
TEST_F(Exchange, PriorityOrderNewcomersBehindEquals)
{
    node("a100", 20, 100);
    node("b100", 20, 100);
    TRecordingNode* c = node("c200", 20, 200);
    node("d100", 20, 100);
    EXPECT_EQ(order(ex, 20), (Names{"c200", "a100", "b100", "d100"}));
    EXPECT_EQ(ex.GetMaster(20), c);
    for (const auto& n : nodes)
        EXPECT_EQ(ex.IsMaster(n.get()), n.get() == c) << n->objectName().toStdString();
    EXPECT_TRUE(c->CanSend());
    // nodes[0] is a100, second on list 20 and without AlwaysSend, so it may not send.
    EXPECT_FALSE(nodes[0]->CanSend());

    // Priorities compare unsigned: 255 beats 128.
    node("e255", 21, 255);
    node("f128", 21, 128);
    node("g0", 21, 0);
    node("h129", 21, 129);
    // With a signed byte, 255 and 128 would read as -1 and -128 and sort last. The expected order
    // e255, h129, f128, g0 rules that out.
    EXPECT_EQ(order(ex, 21), (Names{"e255", "h129", "f128", "g0"}));
}

// GetMaster returns the head of the list whatever its priority, but IsMaster also needs a priority
// above zero. AlwaysSend lets a node send without being master. While the logger replays, no node
// counts as master.
TEST_F(Exchange, MasterRule)
{
    TRecordingNode* zero = node("zero", 30, 0);
    EXPECT_EQ(ex.GetMaster(30), zero);
    // zero heads list 30 but has priority 0, so it is returned by GetMaster yet is not master.
    EXPECT_FALSE(ex.IsMaster(zero));
    EXPECT_FALSE(zero->CanSend());
    zero->AlwaysSend = true;
    EXPECT_TRUE(zero->CanSend());
    // A null node gives false instead of failing.
    EXPECT_FALSE(ex.IsMaster(nullptr));

    TRecordingNode* lone = node("lone", 31, 200);
    EXPECT_TRUE(ex.IsMaster(lone));
    // detached has the same node number and priority as lone but was never attached or activated.
    // It is not on list 31, so lone stays the only item there.
    TRecordingNode detached(QStringLiteral("nowhere"), 31, 200);
    EXPECT_FALSE(detached.CanSend());   // no Connection

    TRecordingLogger logger;
    ex.SetLogger(&logger);
    // While the logger reports replaying, the exchange treats no one as master, so live nodes stay
    // silent during playback. Turning replay off restores lone without registering it again.
    logger.replaying = true;
    EXPECT_FALSE(ex.IsMaster(lone));
    EXPECT_FALSE(lone->CanSend());
    EXPECT_TRUE(zero->CanSend());       // AlwaysSend still does
    logger.replaying = false;
    EXPECT_TRUE(ex.IsMaster(lone));
}

// The second argument to SetLogger ties the link to a guard object. The guard is destroyed while
// the logger still exists, which shows that the link ends with the guard: Logger() becomes null
// and IsReplaying falls back to false.
TEST_F(Exchange, LoggerLinkEndsWithItsGuard)
{
    auto guard = std::make_unique<QObject>();
    TRecordingLogger logger;
    logger.replaying = true;
    ex.SetLogger(&logger, guard.get());
    EXPECT_TRUE(ex.IsReplaying());
    guard.reset();
    EXPECT_EQ(ex.Logger(), nullptr);
    EXPECT_FALSE(ex.IsReplaying());
}

// Sending to node 0 fans out to every other list and skips list 0 itself and the sender. FirstOnly
// has no effect here: both on7a and on7b receive, and so does on255 with priority 0.
TEST_F(Exchange, SendToZeroReachesEveryListButZeroAndIgnoresFirstOnly)
{
    TRecordingNode* sender = node("sender", 1, 100);
    TRecordingNode* on0 = node("on0", 0, 100);
    TRecordingNode* on1 = node("on1", 1, 50);
    TRecordingNode* on7a = node("on7a", 7, 100);
    TRecordingNode* on7b = node("on7b", 7, 100);
    TRecordingNode* on255 = node("on255", 255, 0);
    ex.Send(sender, 0, true, makeMsg(42));
    // on0 is registered on list 0, yet that list is left out of the fan-out.
    EXPECT_TRUE(on0->Ids().empty());
    EXPECT_TRUE(sender->Ids().empty());
    for (TRecordingNode* n : {on1, on7a, on7b, on255})
        EXPECT_EQ(n->Ids(), std::vector<uint32_t>{42}) << n->objectName().toStdString();
}

// Sending to a given list reaches every item on it except the sender. FirstOnly limits delivery to
// item 0, and if item 0 is the sender, no one receives the message.
TEST_F(Exchange, SendDeliversToAllButSenderAndFirstOnlyStopsAtIndexZero)
{
    TRecordingNode* a = node("a", 9, 200);
    TRecordingNode* b = node("b", 9, 100);
    TRecordingNode* c = node("c", 9, 100);

    ex.Send(b, 9, false, makeMsg(1));
    EXPECT_EQ(a->Ids(), std::vector<uint32_t>{1});
    EXPECT_TRUE(b->Ids().empty());
    EXPECT_EQ(c->Ids(), std::vector<uint32_t>{1});

    // Item 0 of list 9 is a with priority 200, so only a gets message 2. Neither b nor the sender
    // c receives it.
    ex.Send(c, 9, true, makeMsg(2));    // only item 0
    EXPECT_EQ(a->Ids(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(b->Ids().size(), 0u);
    EXPECT_EQ(c->Ids().size(), 1u);

    ex.Send(a, 9, true, makeMsg(3));    // the sender is item 0: nobody
    EXPECT_EQ(a->Ids().size(), 2u);
    EXPECT_EQ(b->Ids().size(), 0u);
    EXPECT_EQ(c->Ids().size(), 1u);

    // There is no list 10, so the call does nothing. With a null sender on list 9, no item is
    // excluded.
    ex.Send(nullptr, 10, false, makeMsg(4));   // no list: nothing, no crash
    ex.Send(nullptr, 9, false, makeMsg(5));    // no sender: everyone
    EXPECT_EQ(a->Ids().back(), 5u);
    EXPECT_EQ(b->Ids().back(), 5u);
    EXPECT_EQ(c->Ids().back(), 5u);
}

// SendToPassivePeers reaches only heads with priority 0, SendToPeerSockets reaches only nodes
// flagged as sockets, and SendToPeers reaches every other item on the sender's list.
TEST_F(Exchange, SocketsAndPassiveHeadsAreSelected)
{
    TRecordingNode* master = node("master", 12, 200);
    master->head = true;
    TRecordingNode* passiveHead = node("passiveHead", 12, 0);
    passiveHead->head = true;
    // activeHead is a head but has priority 100, and passivePlain has priority 0 but is not a
    // head. Neither counts as a passive head.
    TRecordingNode* activeHead = node("activeHead", 12, 100);
    activeHead->head = true;
    TRecordingNode* passivePlain = node("passivePlain", 12, 0);
    TRecordingNode* socket = node("socket", 12, 100);
    socket->socket = true;

    master->SendToPassivePeers(makeMsg(1));
    EXPECT_EQ(passiveHead->Ids(), std::vector<uint32_t>{1});
    EXPECT_TRUE(activeHead->Ids().empty());
    EXPECT_TRUE(passivePlain->Ids().empty());
    EXPECT_TRUE(socket->Ids().empty());

    master->SendToPeerSockets(makeMsg(2));
    EXPECT_EQ(socket->Ids(), std::vector<uint32_t>{2});
    EXPECT_EQ(passiveHead->Ids().size(), 1u);

    // Unlike Send, SendToSockets does not fan node 0 out to the other lists.
    ex.SendToSockets(nullptr, 0, false, makeMsg(3));   // node 0 is not expanded
    EXPECT_EQ(socket->Ids().size(), 1u);
    ex.SendToSockets(nullptr, 12, true, makeMsg(4));   // FirstOnly: item 0 is no socket
    EXPECT_EQ(socket->Ids().size(), 1u);

    master->SendToPeers(makeMsg(5));
    for (TRecordingNode* n : {passiveHead, activeHead, passivePlain, socket})
        EXPECT_EQ(n->Ids().back(), 5u);
    EXPECT_TRUE(master->Ids().empty());

    // A non-master without AlwaysSend sends nothing to its peers.
    activeHead->SendToPeers(makeMsg(6));
    // activeHead is not master (master holds priority 200) and has no AlwaysSend, so master
    // receives nothing.
    EXPECT_EQ(master->Ids().size(), 0u);
}

// The list-changed handler sees a list still present, with Count 0, when its last object leaves.
// Only after that does GetNodeList or GetMaster return null.
TEST_F(Exchange, LastObjectLeavingReportsThenFreesTheList)
{
    TRecordingNode* a = node("a", 40, 100);
    TRecordingNode* b = node("b", 40, 50);
    std::vector<std::pair<TNodes, int>> seen;   // node number, list count at the notice
    // The handler looks the list up from inside the notice. A recorded -1 would mean the list was
    // already gone when the notice ran.
    ex.OnConNodeListChanged = [&](TBasicConExchange* sender, TNodes nd) {
        const TConNodeList* l = sender->GetNodeList(nd);
        seen.push_back({nd, l ? l->Count() : -1});
    };
    // The notices produced while a and b were created are cleared, so only those caused by b
    // leaving are counted.
    a->listChanges.clear();
    b->SetActive(false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<TNodes, int>{40, 1}));
    // a is still listed, so it hears about list 40 once.
    EXPECT_EQ(a->listChanges, std::vector<TNodes>{40});
    a->SetActive(false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::pair<TNodes, int>{40, 0}));   // reported before it is freed
    EXPECT_EQ(ex.GetNodeList(40), nullptr);
    EXPECT_EQ(ex.GetMaster(40), nullptr);
}

// When c joins, the notices go from the last item to the first: c, whose priority of 50 puts it
// last, is told first, then b, then a.
TEST_F(Exchange, ListNoticesRunLastItemFirst)
{
    std::vector<QString> calls;
    TRecordingNode* a = node("a", 41, 200);
    TRecordingNode* b = node("b", 41, 100);
    TRecordingNode* c = node("c", 41, 50, false);
    for (TRecordingNode* n : {a, b, c})
        n->onListChanged = [&](TRecordingNode* self, TNodes) { calls.push_back(self->objectName()); };
    c->SetActive(true);
    EXPECT_EQ(calls, (Names{"c", "b", "a"}));
}

// Activation needs ready to be true and an exchange attached. It registers the node, tells each
// registered object it is connected and hooks the node into its TimerList. Deactivation tells them
// it is disconnected while the node is still listed, then removes it from the list and the timer.
TEST_F(Exchange, ActivationLifecycle)
{
    TTimerList timers;
    timers.SetInterval(24 * 3600 * 1000);   // ticks only when the test calls Tick()
    TRecordingNode* other = node("other", 2, 100);
    // other's own connected call from its activation is cleared, so only the effects of n are
    // counted.
    other->connectedCalls.clear();

    TRecordingNode* n = node("n", 3, 100, false);
    // TimerList is assigned before activation. The tick counts below show that activation hooks
    // the node in and deactivation takes it out.
    n->TimerList = &timers;
    n->ready = false;
    n->SetActive(true);                       // not ready: nothing
    EXPECT_FALSE(n->Active());
    EXPECT_EQ(ex.GetNodeList(3), nullptr);

    n->ready = true;
    // The node is detached to test the second precondition on its own.
    n->SetConnection(nullptr);
    n->SetActive(true);                       // no exchange: nothing
    EXPECT_FALSE(n->Active());

    n->SetConnection(&ex);
    n->SetActive(true);
    EXPECT_TRUE(n->Active());
    EXPECT_TRUE(n->IsRegistered());
    EXPECT_EQ(other->connectedCalls, std::vector<bool>{true});   // every registered object hears it
    EXPECT_EQ(n->connectedCalls, std::vector<bool>{true});
    timers.Tick();
    EXPECT_EQ(n->ticks, 1);

    n->SetActive(false);
    EXPECT_FALSE(n->Active());
    EXPECT_FALSE(n->IsRegistered());
    EXPECT_EQ(other->connectedCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(n->connectedCalls, (std::vector<bool>{true, false}));   // told while still listed
    timers.Tick();
    // After deactivation, a Tick leaves the count at 1.
    EXPECT_EQ(n->ticks, 1);
}

// PeerCount is the size of the node's list, itself included. HasPeers is true only when some item
// lies behind the node. A node that is not registered counts 0.
TEST_F(Exchange, PeersAndRegistration)
{
    TRecordingNode* a = node("a", 50, 200);
    EXPECT_EQ(a->PeerCount(), 1);
    EXPECT_FALSE(a->HasPeers());
    TRecordingNode* b = node("b", 50, 100);
    EXPECT_EQ(a->PeerCount(), 2);
    EXPECT_TRUE(a->HasPeers());
    EXPECT_FALSE(b->HasPeers());   // the last item has no one behind it
    TRecordingNode* idle = node("idle", 51, 100, false);
    EXPECT_EQ(idle->PeerCount(), 0);
    EXPECT_FALSE(idle->IsRegistered());
}

// SetIP_Addr takes effect only while the node is not registered. While it is registered the call
// is ignored.
TEST_F(Exchange, SetIP_AddrIgnoredWhileRegistered)
{
    TRecordingNode* n = node("n", 60, 100, false);
    n->SetIP_Addr(QStringLiteral("10.1.1.1"));
    EXPECT_EQ(n->IP_Addr(), QStringLiteral("10.1.1.1"));
    // The address is cleared before activation, so the ignored call shows up as the address
    // staying empty.
    n->SetIP_Addr(QString());
    n->SetActive(true);
    n->SetIP_Addr(QStringLiteral("10.1.1.2"));
    EXPECT_EQ(n->IP_Addr(), QString());
    n->SetActive(false);
    n->SetIP_Addr(QStringLiteral("10.1.1.2"));
    EXPECT_EQ(n->IP_Addr(), QStringLiteral("10.1.1.2"));
}

// SetNodePriority re-sorts the node by the newcomer rule, which places it behind the nodes of
// equal priority already listed. MoveToFront puts a node first whatever its priority. Each call
// that changes the order sends one notice.
TEST_F(Exchange, PriorityChangeAndMoveToFront)
{
    TRecordingNode* a = node("a", 70, 200);
    node("b", 70, 100);
    TRecordingNode* c = node("c", 70, 100);
    int notices = 0;
    ex.OnConNodeListChanged = [&](TBasicConExchange*, TNodes) { ++notices; };

    ex.SetNodePriority(c, 100);   // unchanged: nothing
    EXPECT_EQ(notices, 0);
    // With priority 200, c ties with a and is placed behind it.
    ex.SetNodePriority(c, 200);   // behind a, its equal
    EXPECT_EQ(order(ex, 70), (Names{"a", "c", "b"}));
    EXPECT_EQ(notices, 1);
    // a drops to priority 0 and goes to the end, giving c200, b100, a0. The notice count is now 2.
    ex.SetNodePriority(a, 0);
    EXPECT_EQ(order(ex, 70), (Names{"c", "b", "a"}));

    ex.MoveToFront(a, 70);
    EXPECT_EQ(order(ex, 70), (Names{"a", "c", "b"}));
    // Three notices: two priority changes and one move.
    EXPECT_EQ(notices, 3);
    ex.MoveToFront(a, 70);        // already first
    ex.MoveToFront(a, 71);        // not on that list
    // A move is ignored when the node is already first or the node is not on the named list, and
    // no notice is sent.
    EXPECT_EQ(notices, 3);

    TRecordingLogger logger;
    logger.replaying = true;
    ex.SetLogger(&logger);
    // nodes[1] is b. While replaying, the move is refused and the order stays a, c, b.
    ex.MoveToFront(nodes[1].get(), 70);
    EXPECT_EQ(order(ex, 70), (Names{"a", "c", "b"}));
}

// InvalidateNode reaches only the master of that list, so s1 is not told. InvalidateOthers reaches
// m2, master of another list, but not m1 itself.
TEST_F(Exchange, InvalidateReachesMasters)
{
    TRecordingNode* m1 = node("m1", 80, 100);
    TRecordingNode* s1 = node("s1", 80, 50);
    TRecordingNode* m2 = node("m2", 81, 100);
    ex.InvalidateNode(80);
    EXPECT_EQ(m1->invalidated, std::vector<TNodes>{80});
    EXPECT_TRUE(s1->invalidated.empty());
    ex.InvalidateOthers(m1);
    EXPECT_EQ(m1->invalidated.size(), 1u);
    EXPECT_EQ(m2->invalidated, std::vector<TNodes>{81});
    // There is no list 82, so nothing is invalidated and nothing fails.
    ex.InvalidateNode(82);   // no list
}

// NodeActivity forwards the report to the master of the named list. link sits on list 255 and
// reports activity for 90, and master counts it.
TEST_F(Exchange, NodeActivityReachesTheMaster)
{
    TRecordingNode* master = node("master", 90, 100);
    TRecordingNode* link = node("link", 255, 100);
    link->NodeActivity(link, 90);
    EXPECT_EQ(master->activitySeen, 1);
    link->NodeActivity(link, 91);   // nobody there
    // List 91 does not exist, so the report goes nowhere. link itself is not counted either.
    EXPECT_EQ(link->activitySeen, 0);
}

// MasterClass reads the head's class. NodeClass reports atSonar even though head a has atNull, so
// it looks past the head. GetClassesText gives one comma-separated entry for each node number from
// 0 to 255.
TEST_F(Exchange, ClassesText)
{
    TRecordingNode* a = node("a", 1, 200);
    TRecordingNode* b = node("b", 1, 100);
    b->ConClass = atSonar;
    TRecordingNode* c = node("c", 255, 100);
    c->ConClass = TAppClasses(0x80 | atBathy);   // bit 7 is not reported
    EXPECT_EQ(a->ConClass, atNull);
    EXPECT_EQ(ex.MasterClass(1), atNull);
    EXPECT_EQ(ex.NodeClass(1), atSonar);
    const QStringList parts = ex.GetClassesText().split(QLatin1Char(','));
    ASSERT_EQ(parts.size(), 256);
    // List 0 holds no object, so its entry is 0.
    EXPECT_EQ(parts[0], QStringLiteral("0"));
    EXPECT_EQ(parts[1], QString::number(int(atSonar)));
    EXPECT_EQ(parts[255], QString::number(int(atBathy)));
    // Entry 128 stays 0: the stray bit 7 in c's class did not move its class to another slot.
    EXPECT_EQ(parts[128], QStringLiteral("0"));

    TBasicConExchange empty;
    // An exchange with no lists still produces all 256 entries.
    EXPECT_EQ(empty.GetClassesText().split(QLatin1Char(',')).size(), 256);
}

TEST_F(Exchange, LogEventStoresRecordsUnlessReplaying)
{
    TRecordingLogger logger;
    ex.SetLogger(&logger);
    TRecordingNode* n = node("n", 5, 100);
    TConMsg ver = makeMsg(7, 5, mtVersionData);
    n->version.Assign(ver);
    n->LogEvent(1);   // not "logging starts"
    EXPECT_TRUE(logger.versions.empty());
    n->LogEvent(0);
    ASSERT_EQ(logger.versions.size(), 1u);
    ASSERT_EQ(logger.params.size(), 1u);
    // The stored version keeps the length of the message assigned to it.
    EXPECT_EQ(logger.versions[0].Length(), 19);
    EXPECT_EQ(logger.versions[0].Tx(), 5);
    // params was never assigned, so it is stored with length 0.
    EXPECT_EQ(logger.params[0].Length(), 0);
    logger.replaying = true;
    n->LogEvent(0);
    EXPECT_EQ(logger.versions.size(), 1u);

    ex.LogMsg(makeMsg(9));   // not logging
    logger.logging = true;
    ex.LogMsg(makeMsg(10));
    EXPECT_EQ(logger.Ids(), std::vector<uint32_t>{10});
}

// Each object on a list logs what it handles; within one delivery the exchange keeps one copy
// of the same bytes, whoever else logs them.
TEST(ExchangeLog, OneDeliveryLogsEachMessageOnce)
{
    using Script = std::function<void(TBasicConExchange&, const TConMsgView&)>;
    // plain logs the view exactly as it was delivered.
    const Script plain = [](TBasicConExchange& ex, const TConMsgView& m) { ex.LogMsg(m); };
    // copied logs a separate copy with identical bytes. It is still treated as the same message
    // within the delivery.
    const Script copied = [](TBasicConExchange& ex, const TConMsgView& m) { ex.LogMsg(TConMsg::copyOf(m)); };
    // own changes the payload to 2, so its bytes differ from the delivered message and are logged
    // as a second record.
    const Script own = [](TBasicConExchange& ex, const TConMsgView& m) {
        TConMsg edited = TConMsg::copyOf(m);
        edited.setU32(ConMsgOffset::Payload, 2);
        ex.LogMsg(edited);
    };
    // A single receiver logging the same bytes twice keeps both records. The later plain
    // receiver's record is dropped as a duplicate.
    const Script twice = [](TBasicConExchange& ex, const TConMsgView& m) {
        ex.LogMsg(m);
        ex.LogMsg(m);
    };
    // Logs, then hands the same bytes to list 6, whose object logs them as a delivery of its own.
    const Script relay = [](TBasicConExchange& ex, const TConMsgView& m) {
        // The relayed Send to list 6 is a new delivery, so the list-6 object's log of the same
        // bytes is kept. The plain receiver after relay on list 5 is then dropped.
        ex.LogMsg(m);
        ex.Send(nullptr, 6, false, TConMsg::copyOf(m));
    };
    struct Case
    {
        const char* name;
        std::vector<Script> receivers;   // on list 5, in this order
        std::vector<uint32_t> logged;
    };
    const std::vector<Case> cases = {
        {"every receiver logs the message", {plain, copied, plain}, {1}},
        {"a receiver's own version beside the message", {own, plain, copied}, {2, 1}},
        {"one receiver logging it twice means it", {twice, plain}, {1, 1}},
        {"the same bytes delivered from inside the delivery", {relay, plain}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBasicConExchange ex;
        TRecordingLogger logger;
        logger.logging = true;
        ex.SetLogger(&logger);
        std::vector<std::unique_ptr<TRecordingNode>> nodes;
        // add makes an unnamed node with priority 100 whose onWrite runs the script. Equal
        // priorities keep arrival order, so the receivers sit on list 5 in the order given.
        auto add = [&](TNodes nd, Script s) {
            nodes.push_back(std::make_unique<TRecordingNode>(nd, 100));
            // ex is captured by reference. This holds only because nodes is cleared before ex goes
            // out of scope at the end of the iteration.
            nodes.back()->onWrite = [&ex, s](TRecordingNode*, const TConMsgView& m) { s(ex, m); };
            nodes.back()->SetConnection(&ex);
            nodes.back()->SetActive(true);
        };
        for (const Script& s : c.receivers)
            add(5, s);
        // A list-6 object is added in every case, but only relay sends to it, so it logs nothing
        // in the other cases.
        add(6, plain);
        ex.Send(nullptr, 5, false, makeMsg(1, 5));
        EXPECT_EQ(logger.Ids(), c.logged);
        nodes.clear();
        // logger is declared after ex and so is destroyed before it, which is why the link is cut
        // here first.
        ex.SetLogger(nullptr);
    }
}

// Duplicates are merged only within one delivery. Here the first Send keeps one record from a and
// b, the two direct LogMsg calls keep two, and the second Send keeps one more, for four in all.
TEST_F(Exchange, LogOutsideADeliveryAndLaterDeliveriesAreKept)
{
    TRecordingLogger logger;
    logger.logging = true;
    ex.SetLogger(&logger);
    for (const char* name : {"a", "b"})
        node(name, 5, 100)->onWrite = [this](TRecordingNode*, const TConMsgView& m) { ex.LogMsg(m); };
    const TConMsg m = makeMsg(1, 5);
    ex.Send(nullptr, 5, false, m);
    ex.LogMsg(m);   // an application logging on its own, outside any delivery
    ex.LogMsg(m);
    ex.Send(nullptr, 5, false, m);   // the head saying the same again
    EXPECT_EQ(logger.Ids(), (std::vector<uint32_t>{1, 1, 1, 1}));
}

// Assign copies no more than the record holds. A 40-byte message is cut to the 26 bytes of
// TNodeVersionRec, stays a valid view and keeps Tx 3. An empty view leaves length 0.
TEST(ExchangeRecords, AssignKeepsLengthWithinTheRecord)
{
    TNodeVersionRec rec;
    TConMsg longMsg(40);
    longMsg.setTx(3);
    rec.Assign(longMsg);
    EXPECT_EQ(rec.Length(), 26);     // cut to what it holds
    EXPECT_TRUE(rec.view().valid());
    EXPECT_EQ(rec.Tx(), 3);
    rec.Assign(TConMsgView());
    EXPECT_EQ(rec.Length(), 0);
    EXPECT_EQ(sizeof(TNodeParamsRec::bytes), 265u);
    EXPECT_EQ(sizeof(TNodeVersionRec::bytes), 26u);
}

// When a node activates, it is fed the master's version record and then its params record. This
// happens only while replaying, only when the params Tx equals the list's node number and only
// when the version is not empty. The late node registers in every case.
TEST_F(Exchange, ReplayFeedAtActivation)
{
    TRecordingLogger logger;
    ex.SetLogger(&logger);
    TRecordingNode* master = node("master", 14, 100);
    const TConMsg ver = makeMsg(1, 14, mtVersionData);
    TConMsg params(265);
    params.setTx(14);
    params.setMsgType(mtBBUserData);
    params.setU32(ConMsgOffset::Payload, 2);
    master->version.Assign(ver);
    master->params.Assign(params);

    struct Case { const char* name; bool replaying; TNodes tx; bool emptyVersion; std::vector<uint32_t> fed; };
    const Case cases[] = {
        {"fed", true, 14, false, {1, 2}},
        {"not replaying", false, 14, false, {}},
        {"params for another node", true, 15, false, {}},
        {"no version", true, 14, true, {}},
    };
    for (const Case& c : cases) {
        logger.replaying = c.replaying;
        // The Tx byte is written straight into the record, so the match rule is tested without
        // assigning the params again.
        master->params.bytes[ConMsgOffset::Tx] = c.tx;
        // The version is cleared permanently. This works only because "no version" is the last
        // case.
        if (c.emptyVersion)
            master->version.Clear();
        // Priority 0 sorts late behind master, which keeps master as the source of the feed.
        TRecordingNode* late = node("late", 14, 0);
        EXPECT_EQ(late->Ids(), c.fed) << c.name;
        EXPECT_TRUE(late->IsRegistered()) << c.name;
        // late leaves the list before the next case, but its node stays owned by the fixture's
        // nodes vector.
        late->SetActive(false);
    }
}

// Destroying an exchange whose lists still hold objects logs critical messages naming the list and
// its count, and clears each object's Connection. The objects stay usable afterwards.
TEST(ExchangeDestroy, FullListsAreReportedAndDetached)
{
    LogCapture catcher;
    auto ex = std::make_unique<TBasicConExchange>();
    TRecordingNode a(QStringLiteral("a"), 4, 100);
    TRecordingNode b(QStringLiteral("b"), 4, 50);
    a.SetConnection(ex.get());
    b.SetConnection(ex.get());
    // Registered but never activated, so deactivating everything leaves them listed.
    ex->Add(&a, 4);
    ex->Add(&b, 4);
    ex.reset();
    EXPECT_EQ(a.Connection(), nullptr);
    EXPECT_EQ(b.Connection(), nullptr);
    ASSERT_EQ(catcher.criticals().size(), 3);
    EXPECT_EQ(catcher.criticals()[0], QStringLiteral("TBasicConExchange.FreeNodeMap ERROR [4].Count=2 <> 0"));
    EXPECT_TRUE(catcher.criticals()[1].startsWith(QStringLiteral("TBasicConExchange.FreeNodeMap ERROR [4].Count=2 Freeing ")));
    // Both objects live on and can still be used and freed.
    EXPECT_FALSE(a.IsRegistered());
    // With no connection left, activation does nothing.
    a.SetActive(true);
    EXPECT_FALSE(a.Active());
}

// An active exchange deactivates its nodes when it is destroyed. The lists are then empty and
// nothing critical is logged.
TEST(ExchangeDestroy, ActiveExchangeDeactivatesEveryone)
{
    LogCapture catcher;
    auto ex = std::make_unique<TBasicConExchange>();
    ex->SetActive(true);
    TRecordingNode a(QStringLiteral("a"), 4, 100);
    a.SetConnection(ex.get());
    a.SetActive(true);
    ex.reset();
    EXPECT_FALSE(a.Active());
    EXPECT_TRUE(catcher.criticals().isEmpty());
}

// Destroying a node removes it from each list it is on, including lists it joined through Add
// without activating.
TEST(ExchangeDestroy, DestroyedNodeLeavesEveryList)
{
    TBasicConExchange ex;
    TRecordingNode keeper(QStringLiteral("keeper"), 6, 100);
    keeper.SetConnection(&ex);
    keeper.SetActive(true);
    auto gone = std::make_unique<TRecordingNode>(QStringLiteral("gone"), 6, 200);
    gone->SetConnection(&ex);
    gone->SetActive(true);
    auto plain = std::make_unique<TConNode>();   // registered by hand on two lists, never active
    ex.Add(plain.get(), 6);
    ex.Add(plain.get(), 7);
    keeper.listChanges.clear();
    gone.reset();
    plain.reset();
    EXPECT_EQ(order(ex, 6), Names{"keeper"});
    EXPECT_EQ(ex.GetNodeList(7), nullptr);
    // keeper hears list 6 twice, once for gone and once for plain. List 7 is freed because plain
    // was its only item.
    EXPECT_EQ(keeper.listChanges, (std::vector<TNodes>{6, 6}));
    // With gone removed, keeper is the only item of list 6 and becomes master.
    EXPECT_TRUE(ex.IsMaster(&keeper));
}

// --- remote properties -----------------------------------------------------------------------

namespace {

// Declares properties of several kinds for the text-based property tests: double, a flags type,
// read-only, 64-bit and QChar. Q_OBJECT needs the moc file included at the end of this file.
class PropNode : public TConNode
{
    Q_OBJECT
public:
    enum Option { OptA = 1, OptB = 2, OptC = 4 };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)
    Q_PROPERTY(double Gain MEMBER Gain)
    Q_PROPERTY(Options Opts READ GetOpts WRITE SetOpts)
    Q_PROPERTY(int ReadOnly READ ReadOnly)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(QChar Letter MEMBER Letter)

public:
    using TConNode::TConNode;
    // ReadOnly has no WRITE accessor, so setting it by name fails.
    int ReadOnly() const { return 7; }
    Options GetOpts() const { return Opts; }
    void SetOpts(Options v) { Opts = v; }
    double Gain = 1.5;
    Options Opts = OptA;
    qint64 Big = 0;
    QChar Letter = QLatin1Char('x');
};

} // namespace

// GetRemoteProperty and SetRemoteProperty read and write properties by name as text. Set returns
// false and leaves the value unchanged when the text fails to parse, is out of range, names an
// unknown property or names one without a setter.
TEST(ExchangeRemoteProperty, ReadAndWriteByName)
{
    PropNode n;
    n.Priority = 120;
    n.ConClass = atSonar;
    n.Key = QStringLiteral("Sonar1");

    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("Priority")), QStringLiteral("120"));
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("Priority"), QStringLiteral("200")));
    EXPECT_EQ(n.Priority, 200);
    // 300 is rejected, matching the 0 to 255 range of priorities seen in the ordering tests.
    EXPECT_FALSE(n.SetRemoteProperty(QStringLiteral("Priority"), QStringLiteral("300")));   // out of range
    EXPECT_FALSE(n.SetRemoteProperty(QStringLiteral("Priority"), QStringLiteral("twelve")));
    EXPECT_EQ(n.Priority, 200);

    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("ConClass")), QStringLiteral("atSonar"));
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("ConClass"), QStringLiteral("atBathy")));
    EXPECT_EQ(n.ConClass, atBathy);
    // Enum names are matched without regard to case.
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("ConClass"), QStringLiteral("ATPROFILER")));
    EXPECT_EQ(n.ConClass, atProfiler);
    EXPECT_FALSE(n.SetRemoteProperty(QStringLiteral("ConClass"), QStringLiteral("atNothing")));
    EXPECT_EQ(n.ConClass, atProfiler);

    // Booleans read back as "False" and "True".
    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("ForceRemote")), QStringLiteral("False"));
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("ForceRemote"), QStringLiteral("True")));
    EXPECT_TRUE(n.ForceRemote);

    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("Node"), QStringLiteral("23")));
    EXPECT_EQ(n.Node(), 23);
    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("Node")), QStringLiteral("23"));
    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("Key")), QStringLiteral("Sonar1"));

    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("Gain")), QStringLiteral("1.5"));
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("Gain"), QStringLiteral("0.25")));
    EXPECT_EQ(n.Gain, 0.25);
    // A comma as the decimal separator is rejected, and Gain keeps 0.25.
    EXPECT_FALSE(n.SetRemoteProperty(QStringLiteral("Gain"), QStringLiteral("0,5")));   // "." only
    EXPECT_EQ(n.Gain, 0.25);

    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("Opts")), QStringLiteral("OptA"));
    // Flags are accepted as a bracketed list but read back without the brackets. Empty text clears
    // all flags.
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("Opts"), QStringLiteral("[OptA,OptC]")));
    EXPECT_EQ(n.Opts, PropNode::Options(PropNode::OptA | PropNode::OptC));
    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("Opts")), QStringLiteral("OptA,OptC"));
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("Opts"), QString()));
    EXPECT_EQ(n.Opts, PropNode::Options());

    // The value lies beyond the 32-bit range, and the qint64 property takes it whole.
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("Big"), QStringLiteral("-5000000000")));
    EXPECT_EQ(n.Big, -5000000000LL);
    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("Letter")), QStringLiteral("x"));
    EXPECT_TRUE(n.SetRemoteProperty(QStringLiteral("Letter"), QStringLiteral("q")));
    EXPECT_EQ(n.Letter, QLatin1Char('q'));

    // No write access, unknown names: empty text, nothing changes.
    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("ReadOnly")), QStringLiteral("7"));
    EXPECT_FALSE(n.SetRemoteProperty(QStringLiteral("ReadOnly"), QStringLiteral("8")));
    EXPECT_EQ(n.GetRemoteProperty(QStringLiteral("NoSuchThing")), QString());
    EXPECT_FALSE(n.SetRemoteProperty(QStringLiteral("NoSuchThing"), QStringLiteral("1")));
}

// --- hidden window ---------------------------------------------------------------------------

namespace {

// Records each WndProc call made in one test: its code and the thread it ran on.
struct WndLog
{
    std::vector<int> msgs;
    std::vector<Qt::HANDLE> threads;
};

class WndNode : public TConNode
{
public:
    // The log is held by reference, so each test declares WndLog before the node that writes to
    // it.
    explicit WndNode(WndLog& log) : log(log) {}
    void WndProc(int Msg, quintptr, qintptr LParam) override
    {
        // Packs the message code and LParam into one int, Msg*1000 + LParam, so the order of calls
        // can be checked as a single vector.
        log.msgs.push_back(Msg * 1000 + int(LParam));
        log.threads.push_back(QThread::currentThreadId());
    }
    WndLog& log;
};

} // namespace

// GetHandle returns the same handle for an object each time. Posts from any thread are queued and
// run on the test's thread, never inside PostMessage. Destroying the node releases the handle and
// drops pending posts, and later posts return false.
TEST(ExchangeNodeWindow, PostsRunOnTheMainThreadAndDieWithTheNode)
{
    WndLog log;
    auto n = std::make_unique<WndNode>(log);
    TNodeHandle h = n->GetHandle();
    EXPECT_EQ(n->GetHandle(), h);   // one window per object

    // The join makes sure post 1 is queued before post 2 is posted from this thread, so the runs
    // come in the order 1, 2.
    std::thread worker([h] { h->PostMessage(WM_NodeEvent, 0, 1); });
    worker.join();
    n->PostMessage(WM_NodeEvent, 0, 2);
    EXPECT_TRUE(log.msgs.empty());  // never synchronous
    // Events are pumped until both posts have run or the limit passes.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return log.msgs.size() == 2; }, 2000));
    EXPECT_EQ(log.msgs, (std::vector<int>{2024001, 2024002}));
    // Both posts ran on the test's thread, including the one sent from the worker thread.
    for (Qt::HANDLE t : log.threads)
        EXPECT_EQ(t, QThread::currentThreadId());

    h->PostMessage(WM_NodeEvent, 0, 3);
    n.reset();                      // pending post is dropped
    // h outlives the node and reports that it has been released.
    EXPECT_TRUE(h->Released());
    EXPECT_FALSE(h->PostMessage(WM_NodeEvent, 0, 4));
    // Any remaining events are pumped to show that post 3 never runs.
    TestSupport::pumpPending();
    EXPECT_EQ(log.msgs.size(), 2u);
}

// ReleaseHandle drops queued posts and makes the old handle refuse new ones. The next PostMessage
// on the node gets a new window.
TEST(ExchangeNodeWindow, ReleaseHandleDropsPendingPosts)
{
    WndLog log;
    WndNode n(log);
    TNodeHandle h = n.GetHandle();
    h->PostMessage(WM_NodeEvent, 0, 1);
    n.ReleaseHandle();
    EXPECT_FALSE(h->PostMessage(WM_NodeEvent, 0, 2));
    TestSupport::pumpPending();
    EXPECT_TRUE(log.msgs.empty());
    // A fresh window works again.
    n.PostMessage(WM_NodeEvent, 0, 5);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !log.msgs.empty(); }, 2000));
    EXPECT_EQ(log.msgs, std::vector<int>{2024005});
}

// A post whose WndProc releases its window ends the run: the posts after it are dropped, and
// the freed window and receiver are not touched again.
TEST(ExchangeNodeWindow, APostThatReleasesItsWindowDropsThePostsAfterIt)
{
    // Releases its window while handling post 2. Posts 3 and 4 were queued earlier and must not
    // run.
    struct ReleasingNode : WndNode
    {
        using WndNode::WndNode;
        void WndProc(int Msg, quintptr WParam, qintptr LParam) override
        {
            WndNode::WndProc(Msg, WParam, LParam);
            if (LParam == 2)
                ReleaseHandle();
        }
    };
    WndLog log;
    ReleasingNode n(log);
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(n.PostMessage(WM_NodeEvent, 0, k));
    // The test waits for the first two posts, then pumps what is left to show that posts 3 and 4
    // never arrive.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return log.msgs.size() >= 2; }, 2000));
    TestSupport::pumpPending();
    EXPECT_EQ(log.msgs, (std::vector<int>{2024001, 2024002}));
    // The node's next window starts afresh.
    n.PostMessage(WM_NodeEvent, 0, 5);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return log.msgs.size() == 3; }, 2000));
    EXPECT_EQ(log.msgs.back(), 2024005);
}

// A link that posts faster than its posts run still leaves the event loop its turns: each wake
// runs the posts waiting at it, and those posted meanwhile go at the next.
TEST(ExchangeNodeWindow, PostsArrivingWhileOthersRunWaitForTheNextTurn)
{
    constexpr int Flood = 1000;
    // Each handled post queues the next one until LParam reaches Flood, so posts keep arriving
    // while others run.
    struct FloodedNode : WndNode
    {
        using WndNode::WndNode;
        void WndProc(int Msg, quintptr WParam, qintptr LParam) override
        {
            WndNode::WndProc(Msg, WParam, LParam);
            if (LParam < Flood)
                PostMessage(WM_NodeEvent, 0, LParam + 1);
        }
    };
    WndLog log;
    FloodedNode n(log);
    size_t seenByTheLoop = 0;
    n.PostMessage(WM_NodeEvent, 0, 1);
    // This zero-delay timer is queued just after the first post. It records how many posts had run
    // when the event loop reached it.
    QTimer::singleShot(0, [&] { seenByTheLoop = log.msgs.size(); });
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return log.msgs.size() == size_t(Flood); }));
    EXPECT_LT(seenByTheLoop, 3u) << "the loop had its turn only after " << seenByTheLoop << " posts";
    // The posts keep their order across wakes: entry k holds LParam k+1.
    for (size_t k = 0; k < log.msgs.size(); ++k)
        ASSERT_EQ(log.msgs[k], 2024001 + int(k));
}

// RegName adds the objectName as a prefix only when Tag is nonzero. GetMsOfDay is 0 with no clock.
// With a clock at 00:00:10 it is 10 s × 1000 = 10000 ms.
TEST(ExchangeConNode, RegNameAndClock)
{
    TConNode n;
    n.setObjectName(QStringLiteral("Sonar2"));
    EXPECT_EQ(n.RegName(QStringLiteral("Gain")), QStringLiteral("Gain"));
    n.Tag = 1;
    EXPECT_EQ(n.RegName(QStringLiteral("Gain")), QStringLiteral("Sonar2Gain"));

    EXPECT_EQ(n.GetMsOfDay(), 0u);
    TTimeNow clock(nullptr, [] { return uint32_t(5000); }, [] {
        return QDateTime(QDate(2024, 3, 1), QTime(0, 0, 10));
    });
    n.TimeNow = &clock;
    EXPECT_EQ(n.GetMsOfDay(), 10000u);
    n.SetNode(9);
    TConMsg m(15);
    // InitMsgHeader fills Rx and Node with the node's number, 9. StampTime writes the same time
    // that GetNow returns.
    n.InitMsgHeader(m, 15);
    n.SetMsgType(m, mtSendVersion);
    n.StampTime(m);
    EXPECT_EQ(m.Rx(), 9);
    EXPECT_EQ(m.Node(), 9);
    EXPECT_EQ(m.MsgType(), mtSendVersion);
    EXPECT_DOUBLE_EQ(m.Time(), n.GetNow());
}

// ReadNodeKey reads Node, Priority, AppClass and RemoteConnectType from the node's key and uses
// the defaults where a value is missing. Out-of-range integers are clamped to 0..255, so 300 gives
// 255 and -4 gives 0. An unknown class byte such as 200 falls back to the default class.
TEST(ExchangeConNode, NodeKeyValuesOutOfRangeReadAsTheirLimitOrTheDefaultClass)
{
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    QString key;
    const TConNode::TKeyDefaults defaults{QString(), 7, 9, atTavix, 1};
    struct Case
    {
        const char* name;
        std::function<void()> write;
        int node, priority;
        TAppClasses cls;
        uint8_t remote;
    };
    const std::vector<Case> cases = {
        {"nothing stored: the defaults", [] {}, 7, 9, atTavix, 1},
        {"in range", [&] {
             reg.WriteInteger(key, QStringLiteral("Node"), 50);
             reg.WriteInteger(key, QStringLiteral("Priority"), 100);
             reg.WriteByte(key, QStringLiteral("AppClass"), uint8_t(atBathy));
             reg.WriteByte(key, QStringLiteral("RemoteConnectType"), 0);
         }, 50, 100, atBathy, 0},
        {"too large", [&] {
             reg.WriteInteger(key, QStringLiteral("Node"), 300);
             reg.WriteInteger(key, QStringLiteral("Priority"), 1000);
             reg.WriteByte(key, QStringLiteral("AppClass"), 200);
         }, 255, 255, atTavix, 1},
        {"negative", [&] {
             reg.WriteInteger(key, QStringLiteral("Node"), -4);
             reg.WriteInteger(key, QStringLiteral("Priority"), -1);
         }, 0, 0, atTavix, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own subkey named after it, so values written by one case do not reach
        // the next.
        key = QStringLiteral("Heads\\%1").arg(QString::fromLatin1(c.name));
        c.write();
        TConNode n;
        n.RegCtrl = &reg;
        n.Key = key;
        n.ReadNodeKey(reg, defaults);
        EXPECT_EQ(int(n.Node()), c.node);
        EXPECT_EQ(int(n.Priority), c.priority);
        EXPECT_EQ(n.ConClass, c.cls);
        EXPECT_EQ(n.RemoteConnectType, c.remote);
    }
}

// SetLocation looks the name up under Locations in the settings store and makes that value the
// IP_Addr. With no store, the address is unchanged. A missing value or "LOCAL" leaves it empty.
TEST(ExchangeConNode, SetLocationReadsTheLocationsKey)
{
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    reg.WriteString(QStringLiteral("Locations"), QStringLiteral("Bridge"), QStringLiteral("10.0.0.7"));

    TConNode n;
    n.SetIP_Addr(QStringLiteral("keep"));
    n.SetLocation(QStringLiteral("Bridge"));   // no settings store: nothing
    EXPECT_EQ(n.IP_Addr(), QStringLiteral("keep"));

    n.RegCtrl = &reg;
    n.SetLocation(QStringLiteral("Bridge"));
    EXPECT_EQ(n.IP_Addr(), QStringLiteral("10.0.0.7"));
    n.SetLocation(QStringLiteral("Nowhere"));  // missing value: empty
    EXPECT_EQ(n.IP_Addr(), QString());
    n.SetLocation(QStringLiteral("Bridge"));
    n.SetLocation(QStringLiteral("LOCAL"));
    EXPECT_EQ(n.IP_Addr(), QString());

    // The link ends with the store.
    {
        TRegistryCtrl gone(nullptr, &hive);
        // RegCtrl is a guarded pointer, so it turns null when the store it points to is destroyed.
        // SetLocation then clears the address.
        n.RegCtrl = &gone;
    }
    EXPECT_TRUE(n.RegCtrl.isNull());
    n.SetLocation(QStringLiteral("Bridge"));
    EXPECT_EQ(n.IP_Addr(), QString());
}

// --- the console exchange: local or remote ---------------------------------------------------

namespace {

// Records each call made to the remote factory: the list number and the node placed remotely.
struct RemoteCall
{
    TNodes nd;
    TConNode* node;
};

// Installs a recording remote factory for one test and removes it afterwards.
struct RecordingHooks
{
    std::vector<RemoteCall> calls;
    int serversOpened = 0;
    RecordingHooks()
    {
        // The first hook creates a remote exchange for each node placed remotely, and the second
        // creates a server object. Both are parented to the console exchange, so they are
        // destroyed with it.
        TConExchange::InstallRemoteHooks(
            [this](TConExchange* self, TNodes nd, TConNode* node) -> TBasicConExchange* {
                calls.push_back({nd, node});
                return new TBasicConExchange(self);
            },
            [this](TConExchange* self) -> QObject* {
                ++serversOpened;
                return new QObject(self);
            });
    }
    // The hooks are process-wide, so they are cleared here to keep them out of later tests.
    ~RecordingHooks() { TConExchange::InstallRemoteHooks({}, {}); }
};

TLocalHostInfo testHost(const char* name = "Velkor-PC", const char* ip = "192.168.1.20")
{
    return {QString::fromLatin1(name), QString::fromLatin1(ip)};
}

} // namespace

// IsDottedAddress accepts exactly four dot-separated decimal parts of up to three digits each.
// Empty parts, a trailing or fifth part, four digits, letters and fewer than four parts are
// rejected.
TEST(ExchangeConsole, DottedAddressRule)
{
    struct Case { const char* text; bool dotted; };
    const Case cases[] = {
        {"192.168.1.20", true}, {"0.0.0.0", true}, {"10.0.0", false}, {"10..0.1", false},
        {"1.2.3.4.", false}, {"1234.1.1.1", false}, {"1.2.3.4.5", false}, {"a.b.c.d", false},
        {"", false}, {"1.2.3.x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TConExchange::IsDottedAddress(QString::fromLatin1(c.text)), c.dotted) << c.text;
}

// On activation a node stays local when its address is empty, matches the host name without regard
// to case, or equals the host's IP. Dotted addresses are compared with the IP and other addresses
// with the host name. Any other address goes remote through one hook call.
TEST(ExchangeConsole, AddChoosesLocalOrRemote)
{
    struct Case
    {
        const char* name;
        const char* host;
        const char* ip;
        const char* ipAddr;
        bool forceRemote, forceLocal, replaying;
        bool local;
        const char* ipAddrAfter;
    };
    const Case cases[] = {
        {"no location", "Velkor-PC", "192.168.1.20", "", false, false, false, true, ""},
        {"host name, other case", "Velkor-PC", "192.168.1.20", "velkor-pc", false, false, false, true, "velkor-pc"},
        {"first IP", "Velkor-PC", "192.168.1.20", "192.168.1.20", false, false, false, true, "192.168.1.20"},
        {"another IP", "Velkor-PC", "192.168.1.20", "192.168.1.21", false, false, false, false, "192.168.1.21"},
        {"another host", "Velkor-PC", "192.168.1.20", "SURVEY2", false, false, false, false, "SURVEY2"},
        // Not dotted: compared with the host name, so a host of that name is local.
        {"two dots", "10.0.0", "192.168.1.20", "10.0.0", false, false, false, true, "10.0.0"},
        {"double dot", "10..0.1", "10.0.0.1", "10..0.1", false, false, false, true, "10..0.1"},
        {"trailing dot", "1.2.3.4.", "1.2.3.4", "1.2.3.4.", false, false, false, true, "1.2.3.4."},
        {"four digits", "1234.1.1.1", "1.1.1.1", "1234.1.1.1", false, false, false, true, "1234.1.1.1"},
        {"two dots, other host", "Velkor-PC", "10.0.0.0", "10.0.0", false, false, false, false, "10.0.0"},
        {"forced remote, no location", "Velkor-PC", "192.168.1.20", "", true, false, false, false, "VELKOR-PC"},
        {"forced remote, own host", "Velkor-PC", "192.168.1.20", "VELKOR-PC", true, false, false, false, "VELKOR-PC"},
        {"forced local", "Velkor-PC", "192.168.1.20", "10.9.9.9", false, true, false, true, "10.9.9.9"},
        {"replay forces local", "Velkor-PC", "192.168.1.20", "10.9.9.9", true, false, true, true, "10.9.9.9"},
    };
    for (const Case& c : cases) {
        RecordingHooks hooks;
        TRecordingLogger logger;
        logger.replaying = c.replaying;
        TConExchange ex;
        ex.SetLogger(&logger);
        int lookups = 0;
        ex.SetHostInfoSource([&] {
            ++lookups;
            return testHost(c.host, c.ip);
        });
        TRecordingNode n(QStringLiteral("n"), 33, 100);
        n.SetConnection(&ex);
        n.SetIP_Addr(QString::fromLatin1(c.ipAddr));
        n.ForceRemote = c.forceRemote;
        n.ForceLocal = c.forceLocal;
        n.SetActive(true);
        EXPECT_EQ(n.IsRegistered(), c.local) << c.name;
        EXPECT_EQ(hooks.calls.size(), c.local ? 0u : 1u) << c.name;
        EXPECT_EQ(ex.RemoteCount(), c.local ? 0 : 1) << c.name;
        if (!c.local && !hooks.calls.empty()) {
            EXPECT_EQ(hooks.calls[0].nd, 33) << c.name;
            EXPECT_EQ(hooks.calls[0].node, &n) << c.name;
        }
        EXPECT_EQ(n.IP_Addr(), QString::fromLatin1(c.ipAddrAfter)) << c.name;
        // Host information is fetched at most once for each exchange.
        EXPECT_LE(lookups, 1) << c.name;
        if (c.replaying) {
            EXPECT_TRUE(n.ForceLocal) << c.name;
        }
        n.SetActive(false);
    }
}

// The host source runs once across two activations. LocalHost keeps the name in upper case.
TEST(ExchangeConsole, HostLookedUpOnce)
{
    RecordingHooks hooks;
    TConExchange ex;
    int lookups = 0;
    ex.SetHostInfoSource([&] {
        ++lookups;
        return testHost();
    });
    TRecordingNode a(QStringLiteral("a"), 1, 100), b(QStringLiteral("b"), 2, 100);
    for (TRecordingNode* n : {&a, &b}) {
        n->SetConnection(&ex);
        n->SetIP_Addr(QStringLiteral("velkor-pc"));
        n->SetActive(true);
        EXPECT_TRUE(n->IsRegistered());
    }
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(ex.LocalHost().HostName, QStringLiteral("VELKOR-PC"));
}

// With no hooks installed, activating the exchange opens no server. A remote node then stays
// unregistered with no remote exchange, and the status text and a single warning name its address.
TEST(ExchangeConsole, WithoutLinksARemoteNodeStaysUnregistered)
{
    TConExchange::InstallRemoteHooks({}, {});
    LogCapture catcher;
    TConExchange ex;
    ex.SetHostInfoSource([] { return testHost(); });
    ex.SetActive(true);
    EXPECT_EQ(ex.Server(), nullptr);   // no port opened
    TRecordingNode n(QStringLiteral("n"), 40, 100);
    n.SetConnection(&ex);
    n.SetIP_Addr(QStringLiteral("10.3.3.3"));
    n.SetActive(true);
    EXPECT_FALSE(n.IsRegistered());
    EXPECT_EQ(ex.RemoteCount(), 0);
    EXPECT_TRUE(ex.RemoteStatus().contains(QStringLiteral("10.3.3.3")));
    ASSERT_EQ(catcher.warnings().size(), 1);
    EXPECT_TRUE(catcher.warnings()[0].contains(QStringLiteral("10.3.3.3")));
    n.SetActive(false);
}

// The server opens only when the exchange activates with AllowRemoteConnects set. Deactivation
// destroys the server and the remote exchanges, which QPointer shows by turning null, and
// reactivation opens a new server.
TEST(ExchangeConsole, ServerAndRemotesFollowActivation)
{
    RecordingHooks hooks;
    auto ex = std::make_unique<TConExchange>();
    ex->SetHostInfoSource([] { return testHost(); });
    ex->AllowRemoteConnects = false;
    ex->SetActive(true);
    EXPECT_EQ(hooks.serversOpened, 0);
    ex->SetActive(false);
    ex->AllowRemoteConnects = true;
    ex->SetActive(true);
    EXPECT_EQ(hooks.serversOpened, 1);
    QPointer<QObject> server = ex->Server();
    ASSERT_TRUE(server);

    TRecordingNode n(QStringLiteral("n"), 40, 100);
    n.SetConnection(ex.get());
    n.SetIP_Addr(QStringLiteral("10.3.3.3"));
    n.SetActive(true);
    ASSERT_EQ(ex->RemoteCount(), 1);
    QPointer<TBasicConExchange> remote = ex->GetRemote(0);
    // Index 1 is past the single remote, so GetRemote returns null.
    EXPECT_EQ(ex->GetRemote(1), nullptr);

    ex->SetActive(false);   // closes the server and frees the remote exchanges
    EXPECT_FALSE(server);
    EXPECT_FALSE(remote);
    EXPECT_EQ(ex->RemoteCount(), 0);
    ex->SetActive(true);
    EXPECT_EQ(hooks.serversOpened, 2);
    ex.reset();
    n.SetActive(false);
}

#include "exchange_test.moc"
