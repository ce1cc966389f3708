/*
 * Drives TConVusk through an exchange whose only other member is a recording card node. Requests
 * the object sends reach the card; when answer is set, the card replies with a TSimVusk data
 * message delivered first-only to the NodeQelm list. The object turns that reply into knob, key,
 * key-up, state and timeout callbacks, which Events records in order. The cases cover the request
 * record and its checksum, when requests go out, how card alive and timeout messages trigger them,
 * decoding, data that yields no events, and which object of the list gets the data.
 */
#include "node_fixture.h"

#include "core/con_vusk.h"
#include "sim/sim_vusk.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

using namespace NodeFixture;

namespace {

// A data message from the hand controller, as the card hands it on.
TConMsg vuskData(const uint8_t* payload, int n)
{
    // The length is header plus payload, and the type is set with NodeQelm as node, matching the
    // sender.
    TConMsg m(uint16_t(ConMsgHeaderSize + n));
    m.setTx(NodeQelm);
    m.setRx(NodeConsole);
    SetMsgType(m, mtVuskData, NodeQelm);
    m.setBytes(ConMsgHeaderSize, payload, size_t(n));
    return m;
}

TConMsg vuskData(TSimVusk& sim)
{
    // Wraps whatever TakeData returns into one data message.
    const auto d = sim.TakeData();
    return vuskData(d.data(), int(d.size()));
}

TConMsg cardMsg(uint8_t type, uint8_t aliveFlags = 0)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + 8));
    m.setTx(NodeQelm);
    m.setRx(NodeConsole);
    SetMsgType(m, type, NodeQelm);
    // The alive flags sit in the last of the eight payload bytes; the other payload bytes stay
    // zero.
    m.setU8(ConMsgOffset::Payload + 7, aliveFlags);
    return m;
}

// What one hand controller object reported, in order.
struct Events
{
    std::vector<std::pair<int, int>> knobs;
    std::vector<int> keys, keysUp;
    std::vector<std::array<uint16_t, 3>> states;
    int timeouts = 0;
    // order records the interleaving across all callbacks, so a test can check that knobs come
    // before keys and the state comes last.
    std::vector<QString> order;   // "knob", "key", "up", "state", "timeout"

    void attach(TConVusk& v)
    {
        v.OnVuskKnob = [this](TConVusk*, TPotCodes k, int c) { knobs.emplace_back(int(k), c); order.push_back("knob"); };
        v.OnVuskKey = [this](TConVusk*, TButCodes k) { keys.push_back(int(k)); order.push_back("key"); };
        v.OnVuskKeyUp = [this](TConVusk*, TButCodes k) { keysUp.push_back(int(k)); order.push_back("up"); };
        v.OnVuskKeyState = [this](TConVusk*, TButCodeSet s, TButCodeSet d, TButCodeSet u) {
            states.push_back({s.word(), d.word(), u.word()});
            order.push_back("state");
        };
        v.OnTimeout = [this](TConVusk*) { ++timeouts; order.push_back("timeout"); };
    }
};

// The exchange with a card on list 255 whose hand controller answers every request with its
// state, handed to the master of list 253 only (as the card does).
struct HandController : ::testing::Test
{
    TBasicConExchange ex;
    // The card node sits on NodeConsole's list at priority 128 and records every message written
    // to it.
    TRecordingNode card{QStringLiteral("card"), NodeConsole, 128};
    TSimVusk sim;
    bool answer = false;

    void SetUp() override
    {
        card.SetConnection(&ex);
        card.SetActive(true);
        // Replies only to requests, and only while answer is set, so tests that inspect request
        // bytes see no data traffic; the true flag hands the reply to the first object on
        // NodeQelm's list only.
        card.onWrite = [this](TRecordingNode* self, const TConMsgView& m) {
            if (answer && m.MsgType() == mtVuskReq)
                ex.Send(self, NodeQelm, true, vuskData(sim));
        };
    }
    // onWrite captures this fixture, so it is cleared before the members go away.
    void TearDown() override { card.onWrite = nullptr; }

    std::unique_ptr<TConVusk> vusk(const char* name, Events& ev)
    {
        auto v = std::make_unique<TConVusk>();
        v->setObjectName(QString::fromLatin1(name));
        v->SetConnection(&ex);
        // Activation with a connection registers the object on NodeQelm's list; objects made later
        // stand behind earlier ones, as the a, b order below shows.
        v->SetActive(true);
        ev.attach(*v);
        return v;
    }
    std::vector<TConMsg> requests() const
    {
        // Filters the card's log down to requests, skipping any other message written to it.
        std::vector<TConMsg> r;
        for (const TConMsg& m : card.Messages())
            if (m.MsgType() == mtVuskReq)
                r.push_back(m);
        return r;
    }
};

} // namespace

TEST_F(HandController, RequestRecordAndChecksum)
{
    Events ev;
    auto v = vusk("v", ev);
    v->SendRequest();
    v->SendRequest();
    const auto r = requests();
    ASSERT_EQ(r.size(), 2u);
    // The first request is a 15-byte header addressed to 253, followed by the 22-byte record whose
    // last byte is its checksum.
    const std::vector<uint8_t> first = {37, 0,  0, 0, 0, 0, 0, 0, 0, 0, 255, 253, 12, 0x80, 253,
                                        0x00, 0x03, 0x0F, 0xFF, 0x0F, 0x01, 0x01,
                                        4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 1, 0, 1, 0, 0xC8};
    EXPECT_EQ(std::vector<uint8_t>(r[0].data(), r[0].data() + r[0].Length()), first);
    // Byte 21 drops from 1 to 0 on the second request, so the checksum at 36 rises by one, from
    // 0xC8 to 0xC9, keeping the record's byte sum a multiple of 256.
    EXPECT_EQ(r[1].u8(21), 0);     // only the first request after creation says so
    EXPECT_EQ(r[1].u8(36), 0xC9);
    for (const TConMsg& m : r)
        EXPECT_EQ(std::accumulate(m.data() + 15, m.data() + 37, 0) % 256, 0);
}

TEST_F(HandController, RequestsOnlyWhileActiveAndConnected)
{
    TConVusk loose;   // no exchange
    // Without SetConnection there is no exchange to send through, so the call must produce
    // nothing.
    loose.SetActive(true);
    loose.SendRequest();
    Events ev;
    auto v = vusk("v", ev);
    v->SetActive(false);
    v->SendRequest();
    EXPECT_TRUE(requests().empty());
    v->SetActive(true);   // Ready again without any settings
    // Reactivating puts v back at the head of NodeQelm's list as its master.
    EXPECT_EQ(ex.GetMaster(NodeQelm), v.get());
    v->SendRequest();
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(HandController, AliveAndTimeoutAskAgain)
{
    Events ev;
    auto v = vusk("v", ev);
    // Only bit 6 of the alive flags byte calls for a request: 0xBF sets every other bit and sends
    // nothing, while 0x40 sends one.
    ex.Send(&card, NodeQelm, false, cardMsg(mtAlive, 0xBF));   // every flag but bit 6
    EXPECT_TRUE(requests().empty());
    ex.Send(&card, NodeQelm, false, cardMsg(mtAlive, 0x40));
    EXPECT_EQ(requests().size(), 1u);
    // A timeout is reported to OnTimeout and is also followed by a fresh request.
    ex.Send(&card, NodeQelm, false, cardMsg(mtTimeout));
    EXPECT_EQ(ev.timeouts, 1);
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(HandController, DataBecomesKnobAndKeyEvents)
{
    Events ev;
    auto v = vusk("v", ev);
    answer = true;
    sim.TurnKnob(3, 2);
    sim.TurnKnob(0, -1);
    sim.PressKey(11);
    sim.PressKey(0);
    v->SendRequest();
    // Knobs come out in knob order whatever order they were turned in. Knobs 3 and 4 report four
    // times their turns (2 becomes 8, -3 becomes -12), while knob 0 reports its -1 unchanged.
    EXPECT_EQ(ev.knobs, (std::vector<std::pair<int, int>>{{0, -1}, {3, 8}}));
    EXPECT_EQ(ev.keys, (std::vector<int>{0, 11}));
    // One data message gives all knob events first, then key presses in ascending key order, then
    // a single state callback.
    EXPECT_EQ(ev.order, (std::vector<QString>{"knob", "knob", "key", "key", "state"}));
    ASSERT_EQ(ev.states.size(), 1u);
    // The state triple is held, newly pressed and newly released words: keys 0 and 11 are bits 0
    // and 11, 0x0801.
    EXPECT_EQ(ev.states[0], (std::array<uint16_t, 3>{0x0801, 0x0801, 0}));

    sim.ReleaseKey(0);
    sim.TurnKnob(4, -3);
    v->SendRequest();
    EXPECT_EQ(ev.knobs.back(), (std::pair<int, int>{4, -12}));
    EXPECT_EQ(ev.keysUp, (std::vector<int>{0}));
    // After key 0 is released, only key 11 is held (0x0800) and nothing is newly pressed; bit 0
    // shows in the released word and as one key-up event.
    EXPECT_EQ(ev.states.back(), (std::array<uint16_t, 3>{0x0800, 0, 0x0001}));
}

TEST_F(HandController, MessagesThatCountForNothingGiveOnlyTheKeyState)
{
    Events ev;
    auto v = vusk("v", ev);
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        std::array<uint16_t, 3> state;
    };
    // Each payload lacks something events need: a newly pressed key, the first sync byte, or the
    // full 18 bytes. The three state words are still read from payload bytes 2, 4 and 6, as far as
    // they exist.
    const std::vector<Case> cases = {
        // Keys held but nothing pressed, released or turned.
        {"idle", {0x78, 0x56, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {5, 0, 0}},
        {"bad sync", {0x79, 0x56, 0x01, 0x00, 0x01, 0x00, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0}},
        // Under 18 bytes: the words it holds, the rest 0; its knob count is never reported.
        {"short", {0x78, 0x56, 0x02, 0x00, 0x02, 0x00, 0x04, 0x00, 1}, {2, 2, 4}},
        {"sync only", {0x78, 0x56}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ev = Events();
        ev.attach(*v);
        ex.Send(&card, NodeQelm, true, vuskData(c.payload.data(), int(c.payload.size())));
        EXPECT_EQ(ev.order, (std::vector<QString>{"state"}));
        ASSERT_EQ(ev.states.size(), 1u);
        EXPECT_EQ(ev.states[0], c.state);
    }
}

TEST_F(HandController, TakeControlMovesTheDataToThatObject)
{
    Events first, second;
    auto a = vusk("a", first);
    auto b = vusk("b", second);
    answer = true;
    // a joined before b, so a is the master and is the one to receive first-only data.
    EXPECT_EQ(order(ex, NodeQelm), (std::vector<QString>{"a", "b"}));

    sim.TurnKnob(0, 5);
    b->SendRequest();   // any object asks; the master hears
    EXPECT_EQ(first.knobs.size(), 1u);
    EXPECT_TRUE(second.knobs.empty());

    // TakeControl moves b to the front of NodeQelm's list, so the answer to a's request now goes
    // to b.
    b->TakeControl();
    EXPECT_EQ(order(ex, NodeQelm), (std::vector<QString>{"b", "a"}));
    sim.TurnKnob(1, 2);
    a->SendRequest();
    EXPECT_EQ(first.knobs.size(), 1u);
    EXPECT_EQ(second.knobs, (std::vector<std::pair<int, int>>{{1, 2}}));
}
