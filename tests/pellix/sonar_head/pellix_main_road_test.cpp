// Pellix's main road: the simulated head behind a pseudo-terminal on "Comms\Qelm_1", through the
// card group and the main exchange to Pellix's head controller on "Heads\Sonar 2", and its pings
// into the picture.

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/sonar_head/pellix_sonar_head_fixture.h"
#include "sensors/con_globals.h"
#include "sonar/son_plot.h"
#include "support/sector_echoes.h"
#include "support/card_group.h"
#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"
#include "support/pty_head_peer.h"
#include "support/pty_pair.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using PellixSonarHeadFixture::PellixHeadNode;
using PellixSonarHeadFixture::PellixRoot;
using PellixSonarHeadFixture::TRecordingPellixSonarView;
using TestSupport::pumpUntil;

constexpr int PellixSerialPort = 12;

class PellixMainRoad : public ::testing::Test
{
protected:
    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
    TRegistryCtrl& reg = ports.reg;
    // The store is Pellix's, and the port table's: rooted before the terminal is mapped.
    const bool rooted = (reg.SetRegPath(PellixRoot), true);
    TConExchange main;
    TTimeNow clock;
    TTimerList timers;
    TConGlobals globals;
    TestSupport::PtyPair pty{PellixSerialPort};
    TestSupport::PtyHeadPeer peer{pty, PellixHeadNode};
    std::unique_ptr<TConQelmGroup> group;
    TSonPlot plot;
    TRecordingPellixSonarView view;
    std::unique_ptr<Pellix::TPellixSonarHead> head;
    int pings = 0;

    PellixMainRoad()
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
        const QString com = QStringLiteral("Comms\\Qelm_1");
        reg.WriteByte(com, QStringLiteral("ComDevice"), 1);
        reg.WriteBool(com, QStringLiteral("Enabled"), true);
        reg.WriteInteger(com, QStringLiteral("Port"), PellixSerialPort);
        const QString key = Pellix::SonarHeadKey;
        reg.WriteString(key, QStringLiteral("Name"), QStringLiteral("Sonar 2"));
        reg.WriteInteger(key, QStringLiteral("Node"), PellixHeadNode);
        reg.WriteInteger(key, QStringLiteral("Priority"), 128);
        reg.WriteString(key, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,500,750,1000"));
        reg.WriteString(key, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
        reg.WriteString(key, QStringLiteral("TxPulse"), QStringLiteral("40,400,10,30"));
        reg.WriteString(key, QStringLiteral("BinsPerMetre"), QStringLiteral("10,20,40,80"));
        reg.WriteInteger(key, QStringLiteral("MaxBins"), 800);
        peer.head.SetSeabedScene(1);

        view.Settings = &reg;
        view.Key = Pellix::SonarSettingsKey;
        view.HeadKey = key;
        plot.SetClientSize(320, 320);
        plot.Loaded();
    }
    ~PellixMainRoad() override
    {
        // The links go before the pseudo-terminal they read.
        head.reset();
        group.reset();
    }

    // The window's activation order: the exchange's links, then the head.
    void start(const Pellix::TSonarHeadSettings& Stored)
    {
        group = TestSupport::makeCardGroup(reg, main, clock, timers);
        group->Loaded();
        group->SetActive(true);
        TConsoleParts parts;
        parts.Connection = &main;
        parts.Clock = &clock;
        parts.Timers = &timers;
        parts.RegCtrl = &reg;
        parts.Globals = &globals;
        head = std::make_unique<Pellix::TPellixSonarHead>(plot, view, parts);
        TConSonar& s = head->SonClient();
        auto prev = s.OnData;
        s.OnData = [this, prev](TConHead* h, TNodes nd, const TConMsgView& m) {
            ++pings;
            prev(h, nd, m);
        };
        head->LoadSettings(Stored);
        head->Start();
        head->AfterFirstPaint(plot.RadiusPixels());
    }

    bool runUntil(const std::function<bool()>& Done, int TimeoutMs = TestSupport::DefaultPatienceMs)
    {
        return pumpUntil([&] {
            peer.tick();
            return Done();
        }, TimeoutMs);
    }

    std::vector<TConMsg> commands(uint8_t Sub) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : peer.head.Received())
            if (m.MsgType() == mtHeadCommand && m.u8(HeadCommand::SubCommandOffset) == Sub)
                out.push_back(m);
        return out;
    }
};

} // namespace

TEST_F(PellixMainRoad, HeadComesAliveTakesTheBlockOfItsKeyAndDrawsEchoesInsideTheSector)
{
    // 90 degrees pointing at 0, Normal.
    start({3, 1, 1});
    TConSonar& s = head->SonClient();
    ASSERT_TRUE(runUntil([&] { return s.CanSend() && pings > 0; })) << "the head comes alive and sends data";
    ASSERT_FALSE(commands(HeadCommand::Params).empty()) << "command 29 went out";
    ASSERT_TRUE(runUntil([&] { return !s.ParamsPending(); }));
    const TConMsg last = commands(HeadCommand::Params).back();
    EXPECT_EQ(last.u16(HeadCommand::PayloadOffset + SonarParamsOffset::RangeWord), s.Params().RangeWord());
    EXPECT_EQ(last.u16(HeadCommand::PayloadOffset + SonarParamsOffset::LeftLimit), s.Params().LeftLimit());
    EXPECT_EQ(last.u16(HeadCommand::PayloadOffset + SonarParamsOffset::RightLimit), s.Params().RightLimit());
    EXPECT_EQ(s.GetScanWidth(), 90);
    EXPECT_EQ(view.SectorCaption, QString::fromUtf8("90\xc2\xb0"));

    // Scanned through more than once, from the moment the head took the sector.
    const int ll = s.Params().LeftLimit(), rl = s.Params().RightLimit();
    plot.ClearPings(true);
    const int sweep = ((rl - ll + 6400) % 6400) / std::max(1, int(s.Params().Step())) + 1;
    const int target = pings + 2 * sweep + 2;
    ASSERT_TRUE(runUntil([&] { return pings >= target; }, 60000));
    group->SetActive(false);

    const TestSupport::TSectorEchoes seen = TestSupport::CountSectorEchoes(plot, ll, rl, 2 * s.Params().Step() + 8);
    EXPECT_GT(seen.Echoes, 50);
    EXPECT_EQ(seen.Stray, 0) << "echoes outside the scanned sector";
}
