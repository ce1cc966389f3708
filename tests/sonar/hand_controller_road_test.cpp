// The card's hand controller driving the active one of two Sonar panes, each on its own
// simulated head.

#include "sim/sim_vusk.h"
#include "sonar/sonar_form.h"
#include "sonar/sonar_tools.h"
#include "sonar_head_fixture.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

using namespace SonarHeadFixture;

namespace {

// The second head's node, and the registry keys for its head and for the pane that uses it.
constexpr TNodes SecondNode = 3;
const QString SecondHeadKey = QStringLiteral("Heads\\Sonar2");
const QString SecondAppKey = QStringLiteral("Apps\\Sonar\\Sonar2");

// Builds a message from NodeQelm to the console, copying n payload bytes after the header.
TConMsg fromCard(uint8_t type, const uint8_t* payload, int n)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + n));
    m.setTx(NodeQelm);
    m.setRx(NodeConsole);
    SetMsgType(m, type, NodeQelm);
    m.setBytes(ConMsgHeaderSize, payload, size_t(n));
    return m;
}

struct HandControllerRoad : ::testing::Test
{
    Rig rig;
    TSimHeadNode sim2{SecondNode};
    TestSupport::TRecordingNode card{QStringLiteral("card"), NodeConsole, 128};
    TSimVusk vusk;
    std::unique_ptr<TbaSonarForm> first, second;

    // The tools are registered before either form opens. Both heads get the same range, step,
    // pulse and bin tables, and only the second head's key names its node.
    HandControllerRoad()
    {
        RegisterSonarTools();
        sim2.SetConnection(&rig.ex);
        sim2.Synchronous = true;
        sim2.Head().SetLinesPerTick(1);
        sim2.Head().SetChannelFrequencies(325, 675);
        sim2.SetActive(true);
        for (const QString& k : {HeadKey, SecondHeadKey}) {
            rig.reg.WriteInteger(k, QStringLiteral("Priority"), 100);
            rig.reg.WriteString(k, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,3000"));
            rig.reg.WriteString(k, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
            rig.reg.WriteString(k, QStringLiteral("TxPulse"), QStringLiteral("40,400,10,30"));
            rig.reg.WriteString(k, QStringLiteral("BinsPerMetre"), QStringLiteral("10,20,40,80"));
        }
        rig.reg.WriteInteger(SecondHeadKey, QStringLiteral("Node"), SecondNode);
        rig.reg.WriteString(AppKey, QStringLiteral("Head"), QStringLiteral("Sonar"));
        rig.reg.WriteString(SecondAppKey, QStringLiteral("Head"), QStringLiteral("Sonar2"));
        card.SetConnection(&rig.ex);
        card.SetActive(true);
        // The simulated card answers each hand controller request with a data message holding
        // whatever the simulated controller has queued since the last one.
        card.onWrite = [this](TestSupport::TRecordingNode* self, const TConMsgView& m) {
            if (m.MsgType() == mtVuskReq) {
                const auto d = vusk.TakeData();
                rig.ex.Send(self, NodeQelm, true, fromCard(mtVuskData, d.data(), int(d.size())));
            }
        };
        // The forms open after the registry is written, and the ticks let both heads answer before
        // the tests check CanSend.
        first = open(AppKey);
        second = open(SecondAppKey);
        tick();
    }
    ~HandControllerRoad() override
    {
        // The reply hook captures this, so it is cleared before the forms go; the factories are
        // emptied so the registration does not reach other tests.
        card.onWrite = nullptr;
        first.reset();
        second.reset();
        sim2.SetActive(false);
        SonarToolFactories() = TSonarToolFactories();
    }

    std::unique_ptr<TbaSonarForm> open(const QString& key, bool replaying = false)
    {
        TSonarPaneParts parts;
        parts.Connection = &rig.ex;
        parts.Clock = &rig.clock;
        auto f = std::make_unique<TbaSonarForm>(TAppFormArgs{nullptr, &rig.reg, key, QStringLiteral("Sonar"), replaying},
                                                parts);
        f->resize(300, 260);
        f->show();
        return f;
    }
    void tick(int n = 3)
    {
        for (int i = 0; i < n; ++i) {
            rig.sim.tick();
            sim2.tick();
        }
    }
    // The card says the hand controller has news: every hand controller object asks.
    void handNews()
    {
        // Only the 0x40 in the last byte is set, which marks news from the hand controller.
        const uint8_t alive[8] = {0, 0, 0, 0, 0, 0, 0, 0x40};
        rig.ex.Send(&card, NodeQelm, false, fromCard(mtAlive, alive, 8));
    }
    // Counts the head commands with the given sub-command that a simulated head has received; the
    // tests use 30 for gain and 15 for reversing the scan.
    static int commands(const TSimHeadNode& sim, uint8_t sub)
    {
        int n = 0;
        for (const TConMsg& m : sim.Head().Received())
            n += m.MsgType() == mtHeadCommand && m.u8(HeadCommand::SubCommandOffset) == sub;
        return n;
    }
    TConSonar& head(TbaSonarForm& f) { return f.Pane().SonClient(); }
};

} // namespace

TEST_F(HandControllerRoad, TheActivePaneAloneTakesKnobsAndKeys)
{
    ASSERT_TRUE(head(*first).CanSend() && head(*second).CanSend());
    second->Activate();
    const int gainFirst = head(*first).Gain()->GetValue(), gainSecond = head(*second).Gain()->GetValue();
    // Counts are taken first, so the checks below see only the commands this test's knob turn
    // causes.
    const int gainCmds = commands(sim2, 30), firstGainCmds = commands(rig.sim, 30);

    vusk.TurnKnob(0, 5);
    handNews();
    tick();
    EXPECT_EQ(head(*second).Gain()->GetValue(), gainSecond + 5);
    EXPECT_EQ(head(*first).Gain()->GetValue(), gainFirst);
    EXPECT_GT(commands(sim2, 30), gainCmds) << "its head takes the gain";
    EXPECT_EQ(commands(rig.sim, 30), firstGainCmds);

    const int resolution = head(*second).GetResolution();
    // Press and release each get their own news message, so the card reports both changes.
    vusk.PressKey(7);
    handNews();
    vusk.ReleaseKey(7);
    handNews();
    EXPECT_NE(head(*second).GetResolution(), resolution) << "key 7 steps the resolution";

    const int reverse = commands(sim2, 15);
    vusk.PressKey(5);
    handNews();
    vusk.ReleaseKey(5);
    handNews();
    tick();
    EXPECT_GT(commands(sim2, 15), reverse) << "key 5 reverses the scan";
    EXPECT_EQ(commands(rig.sim, 15), 0);

    // Activating the first pane moves the controller to it, and its gain changes at once, without
    // a tick.
    first->Activate();
    const int before = head(*first).Gain()->GetValue();
    vusk.TurnKnob(0, -2);
    handNews();
    EXPECT_EQ(head(*first).Gain()->GetValue(), before - 2) << "activation moves the controller";
}

TEST_F(HandControllerRoad, BadSyncMovesNothing)
{
    second->Activate();
    const int gain = head(*second).Gain()->GetValue();
    const uint8_t bad[18] = {0x79, 0x56, 0x20, 0x00, 0x20, 0x00, 0, 0, 9, 0};
    // A data message whose bytes the pane does not accept moves no gain and shows no panel.
    rig.ex.Send(&card, NodeQelm, true, fromCard(mtVuskData, bad, 18));
    EXPECT_EQ(head(*second).Gain()->GetValue(), gain);
    EXPECT_FALSE(second->Pane().VuskPanelShown()) << "no key or knob reached the pane";
}

TEST_F(HandControllerRoad, AReplayingPaneIgnoresTheHeadKeys)
{
    // The replaying pane is bound to the first head. Its keys 5 to 8 must change no resolution and
    // send neither head a reverse command, even after a tick.
    rig.reg.WriteString(QStringLiteral("Apps\\Sonar\\Replay"), QStringLiteral("Head"), QStringLiteral("Sonar"));
    auto replay = open(QStringLiteral("Apps\\Sonar\\Replay"), true);
    replay->Activate();
    const int resolution = head(*replay).GetResolution();
    const int reverse = commands(rig.sim, 15) + commands(sim2, 15);
    for (int key : {5, 6, 7, 8}) {
        replay->Pane().VuskKey(uint8_t(key), 100);
        EXPECT_EQ(head(*replay).GetResolution(), resolution) << key;
    }
    tick();
    EXPECT_EQ(commands(rig.sim, 15) + commands(sim2, 15), reverse);
}
