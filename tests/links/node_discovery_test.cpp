#include "links/con_setup.h"

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sim/sim_head_node.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using TestSupport::pumpPending;
using TestSupport::pumpUntil;
using TestSupport::TRecordingNode;

namespace {

// Simulated heads on an exchange and node discovery listening to what they say.
struct NodeDiscovery : ::testing::Test {
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    std::vector<std::unique_ptr<TSimHeadNode>> sims;
    TConSetup setup;
    QStringList events;

    NodeDiscovery()
    {
        timers.SetInterval(24 * 3600 * 1000);
        setup.SetConnection(&ex);
        setup.TimerList = &timers;
        setup.TimeNow = &clock;
        setup.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) { events << QString("Alive %1").arg(nd); };
        setup.OnVersion = [this](TConHead*, TNodes nd, const TVersionInfo&) { events << QString("Version %1").arg(nd); };
        setup.OnBBUser = [this](TConHead*, TNodes nd, const TUserCfg&) { events << QString("BBUser %1").arg(nd); };
        setup.OnTimeout = [this](TConHead*, TNodes nd) { events << QString("Timeout %1").arg(nd); };
    }
    ~NodeDiscovery() override
    {
        setup.SetActive(false);
        for (auto& s : sims)
            s->SetActive(false);
    }

    TSimHeadNode& addSim(TNodes nd, uint32_t version = 0x0105)
    {
        sims.push_back(std::make_unique<TSimHeadNode>(nd));
        TSimHeadNode& s = *sims.back();
        s.Head().SetVersionRecord({version, 0x4000, 0x1234, 0});
        s.SetConnection(&ex);
        s.TimeNow = &clock;
        s.SetActive(true);
        return s;
    }
    void tickAll()
    {
        for (auto& s : sims)
            s->tick();
        pumpPending();
    }
    bool allConfigured(std::initializer_list<TNodes> nodes)
    {
        return pumpUntil([&] {
            for (TNodes nd : nodes)
                if (!setup.HasUserCfg(nd))
                    return false;
            return true;
        });
    }
};

} // namespace

TEST_F(NodeDiscovery, OneObjectPerHeardNodeAndNoneForTheConsolesOwn)
{
    for (TNodes nd : {20, 21, 22})
        addSim(nd);
    addSim(NodeGps);
    setup.SetActive(true);
    EXPECT_EQ(setup.Node(), NodeConsole);
    EXPECT_EQ(setup.Priority, 0);
    EXPECT_EQ(setup.RemoteConnectType, 6);

    tickAll();
    ASSERT_NE(setup.Discovered(20), nullptr);
    TConHead* first = setup.Discovered(20);
    EXPECT_NE(setup.Discovered(21), nullptr);
    EXPECT_NE(setup.Discovered(22), nullptr);
    EXPECT_EQ(setup.Discovered(NodeGps), nullptr);
    EXPECT_TRUE(events.filter("Alive").isEmpty()) << "the discovering alive is not handed on";
    EXPECT_EQ(first->Priority, 1);
    EXPECT_TRUE(first->AlwaysSend);
    EXPECT_FALSE(first->AutoGetData);
    EXPECT_TRUE(first->StopLoadSettings);
    EXPECT_EQ(first->TimerList, &timers);

    tickAll();
    EXPECT_EQ(setup.Discovered(20), first) << "two alives, one object";
    EXPECT_EQ(events.filter("Alive 20").size(), 1);
    tickAll();   // the second alive it hears asks for the version
    ASSERT_TRUE(allConfigured({20, 21, 22}));
    EXPECT_FALSE(first->NoReboot) << "a configured node may be rebooted";
    int objects = 0;
    for (int nd = 0; nd < 256; ++nd)
        objects += setup.Discovered(TNodes(nd)) != nullptr;
    EXPECT_EQ(objects, 3);

    EXPECT_EQ(setup.GetCpuId(21), 0x0105u);
    EXPECT_EQ(setup.GetProgramLength(21), 0x4000u);
    EXPECT_EQ(setup.GetChecksum(21), 0x1234);
    EXPECT_EQ(setup.GetBoardType(21), 1);
    EXPECT_EQ(setup.GetTypeName(21), "Sonar");
    EXPECT_EQ(setup.GetVersionInfo(21).Node, 21);
    EXPECT_FALSE(setup.HasFpgaVersion(21));

    // Nodes nobody heard answer with nothing.
    EXPECT_EQ(setup.GetCpuId(30), 0u);
    EXPECT_FALSE(setup.HasUserCfg(30));
    EXPECT_TRUE(setup.GetTypeName(30).isEmpty());
    EXPECT_FALSE(setup.ProgramHead(30));
    EXPECT_FALSE(setup.EditConfig(NodeGps));
}

TEST_F(NodeDiscovery, BoardTypeAndExcludedNodes)
{
    addSim(20, 0xF05);
    setup.SetActive(true);
    tickAll();
    tickAll();
    tickAll();
    ASSERT_TRUE(allConfigured({20}));
    EXPECT_EQ(setup.GetBoardType(20), 15);
    EXPECT_EQ(setup.GetTypeName(20), "GBT(0)");

    for (int nd = 0; nd < 256; ++nd) {
        const bool excluded = nd == 229 || nd == 241 || (nd >= 244 && nd <= 248) || nd == 251 || nd == 253;
        EXPECT_EQ(TConSetup::IsExcluded(TNodes(nd)), excluded) << nd;
    }
}

TEST_F(NodeDiscovery, TimeoutForgetsTheNodeUntilItIsHeardAgain)
{
    TSimHeadNode& quiet = addSim(20);
    addSim(21);
    setup.SetActive(true);
    tickAll();
    tickAll();
    tickAll();
    ASSERT_TRUE(allConfigured({20, 21}));
    events.clear();

    quiet.Head().Silence(3);
    for (int i = 0; i < 3; ++i) {
        tickAll();
        timers.Tick();
    }
    EXPECT_EQ(events.filter("Timeout").join(','), "Timeout 20");
    EXPECT_FALSE(setup.HasUserCfg(20));
    EXPECT_TRUE(setup.HasUserCfg(21));
    ASSERT_NE(setup.Discovered(20), nullptr) << "a timeout keeps the object";
    EXPECT_TRUE(setup.Discovered(20)->NoReboot);
    EXPECT_EQ(setup.GetCpuId(20), 0x0105u) << "the version stays for the row until it is asked again";

    tickAll();
    ASSERT_TRUE(allConfigured({20}));
    EXPECT_FALSE(setup.Discovered(20)->NoReboot);
}

TEST_F(NodeDiscovery, RebuildRebootsAllNodesAndTheListRefills)
{
    TRecordingNode link{"link", NodeConsole, 0};
    link.SetConnection(&ex);
    link.SetActive(true);
    addSim(20);
    addSim(21);

    TConSetup idle;
    idle.RebuildNodeList();   // no connection: nothing
    setup.SetActive(true);
    tickAll();
    tickAll();
    tickAll();
    ASSERT_TRUE(allConfigured({20, 21}));
    link.Clear();

    setup.RebuildNodeList();
    ASSERT_EQ(link.Count(mtReBoot), 1);
    EXPECT_EQ(link.Last(mtReBoot)->Rx(), NodeConsole);
    EXPECT_FALSE(setup.HasUserCfg(20));
    EXPECT_FALSE(setup.HasUserCfg(21));
    tickAll();
    ASSERT_TRUE(allConfigured({20, 21}));
    link.SetActive(false);
}

TEST_F(NodeDiscovery, NodeConsoleAskedAtOnceAndEveryObjectFreed)
{
    TRecordingNode card{"card", NodeConsole, 100};   // stands for the card group, which is node 255
    card.SetConnection(&ex);
    card.SetActive(true);
    addSim(20);
    setup.SetActive(true);
    auto alive255 = [&] {
        TConMsg m(23);
        InitMsgHeader(m, 23, NodeConsole);
        SetMsgType(m, mtAlive, NodeConsole);
        m.setTx(NodeConsole);
        ex.Send(&card, NodeConsole, false, m);
    };
    alive255();
    ASSERT_NE(setup.Discovered(NodeConsole), nullptr);
    card.Clear();
    alive255();   // the first alive it hears asks for the version at once
    EXPECT_EQ(card.Count(mtSendVersion), 1);
    EXPECT_TRUE(events.contains("Alive 255"));

    tickAll();
    const QPointer<TConHead> h20 = setup.Discovered(20);
    const QPointer<TConHead> h255 = setup.Discovered(NodeConsole);
    ASSERT_TRUE(h20 && h255);
    setup.SetActive(false);
    EXPECT_EQ(setup.Discovered(20), nullptr);
    EXPECT_EQ(setup.Discovered(NodeConsole), nullptr);
    EXPECT_FALSE(h255->Active());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(h20.isNull());
    EXPECT_TRUE(h255.isNull()) << "node 255's object is freed with the others";
    EXPECT_EQ(ex.GetNodeList(20), nullptr);
    card.SetActive(false);
}
