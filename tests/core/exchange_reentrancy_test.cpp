// Receivers that change the exchange from inside Write (and the other walks): each object that
// is registered when its turn comes gets each message once; nothing dangles.

#include "node_fixture.h"

#include "support/pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <map>
#include <memory>
#include <random>
#include <set>

using namespace NodeFixture;

namespace {

using Got = std::map<QString, std::vector<uint32_t>>;
// Every scenario uses node 5's list; only the node 0 case sends elsewhere.
constexpr TNodes Nd = 5;

// The exchange, the objects by name (guarded: some die during a scenario) and what each got.
struct Ctx
{
    TBasicConExchange ex;
    // A QPointer turns null when its node is destroyed mid-scenario, so at() then returns nullptr
    // and cleanup skips it.
    std::map<QString, QPointer<TRecordingNode>> nodes;
    std::map<QString, std::function<void(Ctx&, const TConMsgView&)>> actions;
    Got got;
    // Pushed and popped around each action, so the random test can tell whether an object's Write
    // is still running further up the stack.
    std::vector<TRecordingNode*> receiving;   // objects whose Write is on the call stack

    Ctx() { ex.SetActive(true); }
    // Callbacks are cleared on every surviving node before any is deleted, so deletions that
    // disturb the list cannot run an action against this Ctx while it is being torn down; deleting
    // the data of a null QPointer does nothing.
    ~Ctx()
    {
        for (auto& [name, n] : nodes) {
            if (n)
                n->onWrite = nullptr;
        }
        for (auto& [name, n] : nodes)
            delete n.data();
    }

    TRecordingNode* make(const QString& name, TNodes nd, TPriority prio, bool activate = true)
    {
        auto* n = new TRecordingNode(name, nd, prio);
        n->SetConnection(&ex);
        // Each delivery logs the first payload word under the receiver's name, then runs that
        // receiver's action, if any, with the receiver on the receiving stack for its duration.
        n->onWrite = [this](TRecordingNode* self, const TConMsgView& msg) {
            const QString name = self->objectName();
            got[name].push_back(msg.u32(ConMsgOffset::Payload));
            if (auto it = actions.find(name); it != actions.end() && it->second) {
                receiving.push_back(self);
                it->second(*this, msg);
                receiving.pop_back();
            }
        };
        nodes[name] = n;
        if (activate)
            n->SetActive(true);
        return n;
    }
    // Uses operator[], so an unknown name adds a null entry; a destroyed node also reads as
    // nullptr.
    TRecordingNode* at(const char* name) { return nodes[QString::fromLatin1(name)].data(); }
    // Runs f once, on the first message with this id.
    void once(const char* name, uint32_t id, std::function<void(Ctx&)> f)
    {
        // The flag is held in a shared_ptr so every copy of the stored function sees that it
        // already fired; a later once() for the same name replaces this action.
        auto done = std::make_shared<bool>(false);
        actions[QString::fromLatin1(name)] = [id, f, done](Ctx& c, const TConMsgView& msg) {
            if (*done || msg.u32(ConMsgOffset::Payload) != id)
                return;
            *done = true;
            f(c);
        };
    }
};

// Expected logs leave out names that received nothing, matching what withoutEmpty keeps.
struct Scenario
{
    const char* name;
    std::function<void(Ctx&)> setup;      // after A(200) B(150) C(100) D(50) joined node 5
    const char* sender;                   // nullptr: sent from outside
    Got afterFirst;                       // message 1 (then events are pumped)
    Got afterSecond;                      // message 2, added to the first
};

// deleteLater outside a running event loop waits for an explicit turn.
void runDeferredDeletes()
{
    TestSupport::pumpPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Got merged(Got a, const Got& b)
{
    // Appends b's ids after a's for each name, giving the total log expected after the second
    // message.
    for (const auto& [k, v] : b)
        a[k].insert(a[k].end(), v.begin(), v.end());
    return a;
}

Got withoutEmpty(Got g)
{
    // Lookups through got[name] can leave names with no ids; dropping them lets the maps compare
    // equal.
    for (auto it = g.begin(); it != g.end();)
        it = it->second.empty() ? g.erase(it) : std::next(it);
    return g;
}

} // namespace

TEST(ExchangeReentrancy, ReceiversChangingTheListInsideWrite)
{
    const std::vector<uint32_t> m1{1}, m2{2}, m12{1, 2};
    // Priorities order the list A, B, C, D. Objects added during a walk wait for the next message
    // (E at 255 and F at 0 miss message 1), objects removed or destroyed before their turn miss
    // it, and the sender never gets its own message.
    const Scenario scenarios[] = {
        {"add to the same list (front and back)",
         [](Ctx& c) {
             c.once("B", 1, [](Ctx& c) {
                 c.make("E", Nd, 255);
                 c.make("F", Nd, 0);
             });
         },
         nullptr, {{"A", m1}, {"B", m1}, {"C", m1}, {"D", m1}}, {{"A", m2}, {"B", m2}, {"C", m2}, {"D", m2}, {"E", m2}, {"F", m2}}},
        {"remove an earlier object",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { c.at("A")->SetActive(false); }); },
         nullptr, {{"A", m1}, {"B", m1}, {"C", m1}, {"D", m1}}, {{"B", m2}, {"C", m2}, {"D", m2}}},
        {"remove a later object",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { c.at("D")->SetActive(false); }); },
         nullptr, {{"A", m1}, {"B", m1}, {"C", m1}}, {{"A", m2}, {"B", m2}, {"C", m2}}},
        {"destroy a later object at once",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { delete c.at("C"); }); },
         nullptr, {{"A", m1}, {"B", m1}, {"D", m1}}, {{"A", m2}, {"B", m2}, {"D", m2}}},
        {"destroy the sender",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { delete c.at("A"); }); },
         "A", {{"B", m1}, {"C", m1}, {"D", m1}}, {{"B", m2}, {"C", m2}, {"D", m2}}},
        {"free itself with deleteLater",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { c.at("B")->deleteLater(); }); },
         nullptr, {{"A", m1}, {"B", m1}, {"C", m1}, {"D", m1}}, {{"A", m2}, {"C", m2}, {"D", m2}}},
        {"send to the same node",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { c.ex.Send(c.at("B"), Nd, false, makeMsg(100)); }); },
         nullptr, {{"A", {1, 100}}, {"B", m1}, {"C", {100, 1}}, {"D", {100, 1}}},
         {{"A", m2}, {"B", m2}, {"C", m2}, {"D", m2}}},
        {"nested send whose receiver removes a later object",
         [](Ctx& c) {
             // Message 100 runs to its end before message 1 resumes. So C and D log 100 before 1,
             // A logs it after 1, and B, the sender, skips 100.
             c.once("B", 1, [](Ctx& c) { c.ex.Send(c.at("B"), Nd, false, makeMsg(100)); });
             // C's action runs inside the nested walk, so D misses both 100 and the rest of
             // message 1.
             c.once("C", 100, [](Ctx& c) { c.at("D")->SetActive(false); });
         },
         nullptr, {{"A", {1, 100}}, {"B", m1}, {"C", {100, 1}}}, {{"A", m2}, {"B", m2}, {"C", m2}}},
        {"deactivate everything",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { c.ex.DeactivateAll(); }); },
         nullptr, {{"A", m1}, {"B", m1}}, {}},
        {"remove and re-add a later object",
         [](Ctx& c) {
             // C is taken off and put back before its turn, and still gets message 1 exactly once.
             c.once("B", 1, [](Ctx& c) {
                 c.at("C")->SetActive(false);
                 c.at("C")->SetActive(true);
             });
         },
         nullptr, {{"A", m1}, {"B", m1}, {"C", m1}, {"D", m1}}, {{"A", m2}, {"B", m2}, {"C", m2}, {"D", m2}}},
        {"empty the list, then start it again",
         [](Ctx& c) {
             // G joins during message 1, so it gets only message 2; the others are gone from then
             // on.
             c.once("B", 1, [](Ctx& c) {
                 for (const char* n : {"A", "B", "C", "D"})
                     c.at(n)->SetActive(false);
                 c.make("G", Nd, 10);
             });
         },
         nullptr, {{"A", m1}, {"B", m1}}, {{"G", m2}}},
        {"raise a later object to the front",
         [](Ctx& c) { c.once("B", 1, [](Ctx& c) { c.ex.SetNodePriority(c.at("D"), 255); }); },
         nullptr, {{"A", m1}, {"B", m1}, {"C", m1}, {"D", m1}}, {{"A", m2}, {"B", m2}, {"C", m2}, {"D", m2}}},
        {"move a later object to the front",
         [](Ctx& c) { c.once("C", 1, [](Ctx& c) { c.ex.MoveToFront(c.at("D"), Nd); }); },
         nullptr, {{"A", m1}, {"B", m1}, {"C", m1}, {"D", m1}}, {{"A", m2}, {"B", m2}, {"C", m2}, {"D", m2}}},
        {"send to node 0 from inside",
         [](Ctx& c) {
             // X is on node 9, yet message 7 to node 0 reaches it as well as every object of node
             // 5 except its sender B.
             c.make("X", 9, 100);
             c.once("B", 1, [](Ctx& c) { c.ex.Send(c.at("B"), 0, false, makeMsg(7)); });
         },
         nullptr, {{"A", {1, 7}}, {"B", m1}, {"C", {7, 1}}, {"D", {7, 1}}, {"X", {7}}},
         {{"A", m2}, {"B", m2}, {"C", m2}, {"D", m2}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Ctx c;
        for (auto [name, prio] : {std::pair{"A", 200}, {"B", 150}, {"C", 100}, {"D", 50}})
            c.make(QString::fromLatin1(name), Nd, TPriority(prio));
        s.setup(c);
        // A nullptr sender means the message comes from outside the list.
        TRecordingNode* sender = s.sender ? c.at(s.sender) : nullptr;
        c.ex.Send(sender, Nd, false, makeMsg(1));
        EXPECT_EQ(withoutEmpty(c.got), s.afterFirst);
        // B's deleteLater takes effect here, so B is gone before message 2.
        runDeferredDeletes();
        // Looked up again because the first message may have destroyed the sender, in which case
        // message 2 comes from outside.
        sender = s.sender ? c.at(s.sender) : nullptr;
        c.ex.Send(sender, Nd, false, makeMsg(2));
        EXPECT_EQ(withoutEmpty(c.got), merged(s.afterFirst, s.afterSecond));
        // Whatever the list holds afterwards is alive.
        std::set<const TConNode*> live;
        for (const auto& [name, n] : c.nodes)
            if (n)
                live.insert(n.data());
        // GetNodeList can return nullptr; every item still on the list must be one of the live
        // nodes.
        if (const TConNodeList* l = c.ex.GetNodeList(Nd)) {
            for (int i = 0; i < l->Count(); ++i)
                EXPECT_TRUE(live.count(l->Items(i)));
        }
    }
}

TEST(ExchangeReentrancy, FirstOnlyDeliversOnlyToTheFirstWhenTheWalkBegan)
{
    Ctx c;
    c.make("A", Nd, 200);
    c.make("B", Nd, 100);
    c.once("A", 1, [](Ctx& c) {
        c.at("A")->SetActive(false);
        c.make("Z", Nd, 255);
    });
    // The true flag delivers only to the first object as the walk began. A deactivates itself and
    // adds Z at 255 inside its Write, yet neither B nor Z gets message 1.
    c.ex.Send(nullptr, Nd, true, makeMsg(1));
    EXPECT_EQ(withoutEmpty(c.got), (Got{{"A", {1}}}));
    // By message 2, Z heads the list and alone gets it.
    c.ex.Send(nullptr, Nd, true, makeMsg(2));
    EXPECT_EQ(withoutEmpty(c.got), (Got{{"A", {1}}, {"Z", {2}}}));
}

TEST(ExchangeReentrancy, ExchangeFreedWithDeleteLaterFromInsideWrite)
{
    // Allocated with new because it is freed with deleteLater; guard shows when that has happened.
    auto* ex = new TBasicConExchange;
    QPointer<TBasicConExchange> guard(ex);
    ex->SetActive(true);
    TRecordingNode a(QStringLiteral("a"), Nd, 200), b(QStringLiteral("b"), Nd, 100);
    for (TRecordingNode* n : {&a, &b}) {
        n->SetConnection(ex);
        n->SetActive(true);
    }
    // Freeing the exchange from a's Write must still let the walk go on to b.
    a.onWrite = [ex](TRecordingNode*, const TConMsgView&) { ex->deleteLater(); };
    ex->Send(nullptr, Nd, false, makeMsg(1));
    EXPECT_EQ(a.Ids().size(), 1u);
    EXPECT_EQ(b.Ids().size(), 1u);
    // The exchange was active, so it deactivates both on its way out.
    runDeferredDeletes();
    ASSERT_TRUE(guard.isNull());
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_EQ(a.Connection(), nullptr);
}

TEST(ExchangeReentrancy, ListNoticeHandlersDestroyingOthers)
{
    Ctx c;
    c.make("A", Nd, 200);
    c.make("B", Nd, 150);
    c.make("C", Nd, 100);
    // Notices run last first: C, then B (which destroys A before its turn), then A would.
    std::vector<QString> noticed;
    for (const char* n : {"A", "B", "C"})
        c.at(n)->onListChanged = [&noticed](TRecordingNode* self, TNodes) { noticed.push_back(self->objectName()); };
    bool done = false;
    // This replaces B's generic handler; it deletes A only on its first call, which comes during
    // D's arrival.
    c.at("B")->onListChanged = [&](TRecordingNode* self, TNodes) {
        noticed.push_back(self->objectName());
        if (!done) {
            done = true;
            delete c.at("A");
        }
    };
    c.make("D", Nd, 50);
    // D's arrival: C, B (destroys A; A's removal notice then reaches D, C and B again), no A.
    ASSERT_GE(noticed.size(), 2u);
    EXPECT_EQ(noticed[0], QStringLiteral("C"));
    EXPECT_EQ(noticed[1], QStringLiteral("B"));
    EXPECT_EQ(std::count(noticed.begin(), noticed.end(), QStringLiteral("A")), 0);
    EXPECT_EQ(order(c.ex, Nd), (std::vector<QString>{"B", "C", "D"}));
    // The handlers capture noticed and done, which are destroyed before c; clearing the handlers
    // keeps c's destructor from running them.
    for (const char* n : {"B", "C", "D"})
        c.at(n)->onListChanged = nullptr;
}

TEST(ExchangeReentrancy, ConnectedStateHandlerDeactivatingOthers)
{
    Ctx c;
    c.make("A", 1, 100);
    c.make("B", 2, 100);
    c.make("C", 3, 100);
    // Drops the calls from the setup joins, so only calls caused by D's arrival are counted.
    for (const char* n : {"A", "B", "C"})
        c.at(n)->connectedCalls.clear();
    // Calls run node 0..255, last item first: A (node 1) takes B (node 2) away before its turn.
    c.at("A")->OnConnectedState = [&](TConNode*, TNodes, bool on) {
        // Only a true call deletes B; once B is gone, at() returns nullptr and a later true call
        // deletes nothing.
        if (on)
            delete c.at("B");
    };
    c.make("D", 4, 100);
    // B's destruction tells everyone "false" in between; each survivor hears "true" once.
    for (const char* n : {"A", "C", "D"}) {
        const auto& calls = c.at(n)->connectedCalls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), true), 1) << n;
    }
    EXPECT_EQ(c.at("B"), nullptr);
    // The handler refers to c, so it is cleared before c's destructor deletes the nodes.
    c.at("A")->OnConnectedState = nullptr;
}

// Random changes from inside Write, checked against what must hold whatever the order:
// nobody gets a message twice, nobody added during its walk gets it, and everybody on the
// list at the start that nobody took away gets it.
TEST(ExchangeReentrancy, RandomChangesKeepTheDeliveryRules)
{
    // A fixed seed makes every round repeatable; each round starts with six objects at priority 0,
    // 60, 120 or 180.
    std::mt19937 rng(20240301);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Ctx c;
        int made = 0;
        auto newName = [&] { return QStringLiteral("N%1").arg(made++); };
        for (int i = 0; i < 6; ++i)
            c.make(newName(), Nd, TPriority(rng() % 4 * 60));

        struct Walk
        {
            uint32_t id;
            std::set<QString> atStart, touched;   // touched: removed, destroyed or re-added meanwhile
        };
        // A stack with one entry per send still in progress; nested sends push their own.
        std::vector<Walk> walks;
        uint32_t nextId = 1;
        int depth = 0;
        // Declared ahead of its body so that act can call it and nest sends.
        std::function<void(TNodes)> send;

        // Marks the name on every open walk, since a change made inside a nested send also happens
        // during each outer walk.
        auto touch = [&](const QString& name) {
            for (Walk& w : walks)
                w.touched.insert(name);
        };
        // Picks a random node that is alive and still registered, or nullptr when there is none.
        auto anyLive = [&]() -> TRecordingNode* {
            std::vector<TRecordingNode*> live;
            for (auto& [name, n] : c.nodes)
                if (n && n->IsRegistered())
                    live.push_back(n.data());
            return live.empty() ? nullptr : live[rng() % live.size()];
        };
        auto act = [&](Ctx&, const TConMsgView&) {
            // Cases 0 to 5 add, deactivate, destroy, nest a send, reprioritise or move to the
            // front; 6 and 7 do nothing. Reprioritising and moving are not marked touched, so the
            // moved object must still get the message exactly once.
            switch (rng() % 8) {
            case 0: {
                TRecordingNode* n = c.make(newName(), Nd, TPriority(rng() % 4 * 60));
                touch(n->objectName());
                break;
            }
            case 1:
                if (TRecordingNode* n = anyLive()) {
                    touch(n->objectName());
                    n->SetActive(false);
                }
                break;
            case 2:
                if (TRecordingNode* n = anyLive()) {
                    // An object whose Write is still running may only go with deleteLater.
                    if (std::find(c.receiving.begin(), c.receiving.end(), n) != c.receiving.end()) {
                        // deleteLater defers the deletion, so the object is not marked touched and
                        // is still expected to get the message.
                        n->deleteLater();
                    } else {
                        touch(n->objectName());
                        delete n;
                    }
                }
                break;
            case 3:
                // Nesting stops at three sends deep.
                if (depth < 3)
                    send(Nd);
                break;
            case 4:
                if (TRecordingNode* n = anyLive())
                    c.ex.SetNodePriority(n, TPriority(rng() % 256));
                break;
            case 5:
                if (TRecordingNode* n = anyLive())
                    c.ex.MoveToFront(n, Nd);
                break;
            default:
                break;
            }
        };
        send = [&](TNodes nd) {
            // Records who is on the list when the message starts; touched fills in while the
            // message is delivered.
            Walk w{nextId++, {}, {}};
            if (const TConNodeList* l = c.ex.GetNodeList(nd))
                for (int i = 0; i < l->Count(); ++i)
                    w.atStart.insert(l->Items(i)->objectName());
            walks.push_back(w);
            const uint32_t id = w.id;
            ++depth;
            c.ex.Send(nullptr, nd, false, makeMsg(id));
            --depth;
            // Copied before popping, after nested sends have pushed and popped above it and touch
            // has finished adding to it.
            Walk done = walks.back();
            walks.pop_back();
            // No name may log this id twice, and only names on the list at the start may log it at
            // all.
            for (auto& [name, ids] : c.got) {
                const auto n = std::count(ids.begin(), ids.end(), id);
                EXPECT_LE(n, 1) << name.toStdString() << " got " << id << " twice";
                if (n == 1) {
                    EXPECT_TRUE(done.atStart.count(name)) << name.toStdString() << " joined during " << id;
                }
            }
            // Each start member that no change reached must log the id exactly once; got[name]
            // inserts an empty log for one that got nothing, which then counts 0.
            for (const QString& name : done.atStart)
                if (!done.touched.count(name)) {
                    const auto& ids = c.got[name];
                    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << name.toStdString() << " missed " << id;
                }
        };
        // The first six nodes get the random action here; the loop below gives one to nodes made
        // during earlier messages.
        for (auto& [name, n] : c.nodes)
            c.actions[name] = act;
        for (int m = 0; m < 5; ++m) {
            // Newcomers act too.
            for (auto& [name, n] : c.nodes)
                if (!c.actions.count(name))
                    c.actions[name] = act;
            send(Nd);
        }
        c.actions.clear();
    }
}
