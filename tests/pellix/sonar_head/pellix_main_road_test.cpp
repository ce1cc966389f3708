// Pellix's main road: the simulated head behind a pseudo-terminal on "Comms\Qelm_1", through the
// card group and the main exchange of the program's controller to its head controller on
// "Heads\Sonar 2", and its pings into the picture; recorded by the program's logger and played
// back into the same picture.

#include "core/con_exchange.h"
#include "core/con_msg.h"
#include "core/sonar_params.h"
#include "core/sonar_processor.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "log/logger.h"
#include "pellix/controller/pellix_controller_fixture.h"
#include "pellix/replay/pellix_replay_fixture.h"
#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/sonar_head/pellix_sonar_head_fixture.h"
#include "pellix/tools/pellix_tools.h"
#include "pellix/settings/pellix_settings.h"
#include "pellix/tools/tools_menu.h"
#include "sensors/con_globals.h"
#include "shell/registry_ctrl_v4.h"
#include "sonar/son_plot.h"
#include "support/link_hook_capture.h"
#include "support/pty_head_peer.h"
#include "support/pty_pair.h"
#include "support/pump.h"
#include "support/sector_echoes.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using PellixReplay::BytesOf;
using PellixReplay::BytesWithoutTime;
using PellixSonarHeadFixture::PellixHeadNode;
using PellixSonarHeadFixture::TRecordingPellixSonarView;
using TestSupport::pumpUntil;

constexpr int PellixSerialPort = 12;

class PellixMainRoad : public PellixTest::ControllerFixture
{
protected:
    TestSupport::LinkHookCapture hooks;
    std::unique_ptr<TestSupport::PtyPair> pty;
    std::unique_ptr<TestSupport::PtyHeadPeer> peer;
    TSonPlot plot;
    TRecordingPellixSonarView view;
    std::unique_ptr<Pellix::TPellixSonarHead> head;
    PellixReplay::TScriptedLoggerUi loggerUi;
    PellixReplay::TRecordingToolsView toolsView;
    std::unique_ptr<Pellix::TPellixTools> tools;
    std::unique_ptr<PellixReplay::TToolsWiring> wiring;
    int pings = 0;
    TConMsg lastPing;
    std::vector<TConMsg> sentData;   // every data message the head put out
    std::vector<TConMsg> replayed;   // the pings the head controller took while a log played

    PellixMainRoad()
    {
        make();
        TRegistryCtrlV4& reg = *controller->Store();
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
        // The terminal is mapped in the program's own settings, which the port table uses.
        pty = std::make_unique<TestSupport::PtyPair>(PellixSerialPort);
        peer = std::make_unique<TestSupport::PtyHeadPeer>(*pty, PellixHeadNode);
        peer->head.SetSeabedScene(1);
        peer->onSend = [this](const TConMsg& m) {
            if (m.MsgType() == mtHeadData)
                sentData.push_back(m);
        };

        view.Settings = &reg;
        view.Key = Pellix::SonarSettingsKey;
        view.HeadKey = key;
        plot.SetClientSize(320, 320);
        plot.Loaded();
    }
    ~PellixMainRoad() override
    {
        // The window's parts go before the controller, the links before the terminal they read;
        // the head gives up what the closing port no longer reads.
        pty->abandoned = true;
        wiring.reset();
        tools.reset();
        head.reset();
        controller.reset();
        peer.reset();
        pty.reset();
    }

    // As the window starts: its head's stored choices, the controller's parts up in their order
    // with the head among them, then what the head takes over its stored block; the tools menu
    // on the logger.
    void start(const Pellix::TSonarHeadSettings& Stored)
    {
        head = std::make_unique<Pellix::TPellixSonarHead>(plot, view, controller->Parts());
        TConSonar& s = head->SonClient();
        auto prev = s.OnPing;
        s.OnPing = [this, prev](TConSonar* h, TNodes nd, const TSonarPing& m) {
            ++pings;
            lastPing = TConMsg::copyOf(m);
            if (controller->Logger()->IsReplaying())
                replayed.push_back(TConMsg::copyOf(m));
            prev(h, nd, m);
        };
        head->LoadSettings(Stored);
        controller->SetHead(&s);
        controller->Start();
        head->Start();
        head->AfterFirstPaint(plot.RadiusPixels());

        TLogger& logger = *controller->Logger();
        logger.Ui = &loggerUi;
        tools = std::make_unique<Pellix::TPellixTools>(toolsView, logger);
        wiring = std::make_unique<PellixReplay::TToolsWiring>(*tools, logger, *head, view);
    }

    bool runUntil(const std::function<bool()>& Done, int TimeoutMs = TestSupport::DefaultPatienceMs)
    {
        return pumpUntil([&] {
            peer->tick();
            return Done();
        }, TimeoutMs);
    }

    std::vector<TConMsg> commands(uint8_t Sub) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : peer->head.Received())
            if (m.MsgType() == mtHeadCommand && m.u8(HeadCommand::SubCommandOffset) == Sub)
                out.push_back(m);
        return out;
    }

    // Pings for two sweeps of the sector the head scans now.
    int twoSweeps()
    {
        const TSonarParamsRec p = head->SonClient().Params();
        const int sweep = ((p.RightLimit() - p.LeftLimit() + 6400) % 6400) / std::max(1, int(p.Step())) + 1;
        return 2 * sweep + 2;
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
    const int target = pings + twoSweeps();
    ASSERT_TRUE(runUntil([&] { return pings >= target; }, 60000));
    controller->CardGroup()->SetActive(false);

    const TestSupport::TSectorEchoes seen = TestSupport::CountSectorEchoes(plot, ll, rl, 2 * s.Params().Step() + 8);
    EXPECT_GT(seen.Echoes, 50);
    EXPECT_EQ(seen.Stray, 0) << "echoes outside the scanned sector";
}

TEST_F(PellixMainRoad, RecordLogsEveryPingAndPlayDrawsThemAgainThenRestoresGainAndRange)
{
    start({3, 1, 1});
    TConSonar& s = head->SonClient();
    TLogger& logger = *controller->Logger();
    ASSERT_TRUE(runUntil([&] { return s.CanSend() && pings > 0 && !s.ParamsPending(); }));
    const int ll = s.Params().LeftLimit(), rl = s.Params().RightLimit();
    const int loggedGain = s.Gain()->GetValue(), loggedRange = s.RangeIdx()->GetValue();

    // Record: the operator names the file.
    const QString file = dir.filePath(QStringLiteral("dive"));
    logger.OnCheckLogOn = [&](TLogger*, bool& Ok, QString& Name) {
        Ok = true;
        Name = file;
    };
    plot.ClearPings(true);
    const int pingsAtStart = pings;
    tools->RecordClicked();
    ASSERT_TRUE(logger.IsLogging()) << qPrintable(logger.LastStatus());
    EXPECT_EQ(toolsView.Statuses.back(), QStringLiteral("Logging"));
    EXPECT_TRUE(toolsView.Checked_[Pellix::TToolsItem::LogRecord]);
    EXPECT_FALSE(toolsView.Enabled_[Pellix::TToolsItem::LogPlay]);
    const int target = pings + twoSweeps();
    // The dive's speed of sound and latitude, set during it, go into the log.
    head->SetVOS(1520);
    controller->Globals()->SetLatitude(61.5);
    ASSERT_TRUE(runUntil([&] { return pings >= target; }, 60000));

    // Paused, the head sends nothing more once the console has taken what it sent. The head
    // sends data only when asked, and the console asks only once it holds the head's
    // configuration, so each line the head sent is one the head controller takes.
    head->PauseClick();
    ASSERT_TRUE(s.Paused);
    ASSERT_TRUE(pumpUntil([&] { return pings == int(sentData.size()); })) << "a line the head sent never arrived";
    const int64_t size = logger.GetLogSize();
    const QString logFile = logger.FileName();
    tools->RecordClicked();
    ASSERT_FALSE(logger.IsLogging());
    EXPECT_TRUE(toolsView.Status.isEmpty()) << "the status hides when the log stops";
    EXPECT_FALSE(toolsView.Checked_[Pellix::TToolsItem::LogRecord]);
    EXPECT_TRUE(toolsView.Enabled_[Pellix::TToolsItem::LogPlay]);

    // "Log %dk" after every message, growing to the size the log had at its last message.
    std::vector<int> kilos;
    for (const QString& t : toolsView.Statuses)
        if (t.startsWith(QLatin1String("Log ")) && t.endsWith(u'k'))
            kilos.push_back(t.mid(4, t.size() - 5).toInt());
    ASSERT_GT(kilos.size(), 10u);
    EXPECT_TRUE(std::is_sorted(kilos.begin(), kilos.end()));
    EXPECT_GT(kilos.back(), kilos.front()) << "the status follows the log as it grows";
    EXPECT_EQ(toolsView.Statuses.filter(QStringLiteral("Log ")).back(), Pellix::LogStatusText(size));

    // The log holds every data message the head sent from the one the head controller took
    // first after the log began, byte for byte but the time the console stamps on arrival.
    QString why;
    const std::vector<TConMsg> records = PellixReplay::LogRecords(logFile, &why);
    ASSERT_FALSE(records.empty()) << qPrintable(why);
    const std::vector<TConMsg> logged = PellixReplay::OfType(records, mtHeadData);
    ASSERT_GT(logged.size(), size_t(target / 2));
    const size_t from = size_t(pingsAtStart);
    ASSERT_EQ(logged.size(), sentData.size() - from) << "a ping the head sent is missing from the log";
    for (size_t i = 0; i < logged.size(); ++i)
        ASSERT_EQ(BytesWithoutTime(logged[i]), BytesWithoutTime(sentData[from + i])) << "ping " << i << " changed in the log";

    // The operator moves on: another gain, range, speed of sound and latitude before playing
    // the log back.
    head->StepGain(12);
    head->StepRange(1);
    head->SetVOS(1480);
    controller->Globals()->SetLatitude(43.25);
    const int liveGain = s.Gain()->GetValue(), liveRange = s.RangeIdx()->GetValue();
    ASSERT_NE(liveGain, loggedGain);
    ASSERT_NE(liveRange, loggedRange);

    // Play: the console's replay window steps through the log into the same picture.
    plot.ClearPings(true);
    const size_t framesBefore = peer->frames.size();
    loggerUi.ReplayFile = logFile;
    logger.SetReplaySpeed(0);
    tools->PlayClicked();
    ASSERT_TRUE(logger.IsReplaying()) << qPrintable(logger.LastStatus());
    EXPECT_TRUE(toolsView.ReplayLocked);
    EXPECT_FALSE(toolsView.Enabled_[Pellix::TToolsItem::LogRecord]);
    EXPECT_TRUE(toolsView.Checked_[Pellix::TToolsItem::LogPlay]);
    ASSERT_TRUE(pumpUntil([&] { return logger.Pause(); }, 60000)) << "the replay reaches its last record";
    EXPECT_EQ(toolsView.Status, QStringLiteral("Play %1").arg(logger.RecordCount() - 1));

    ASSERT_EQ(replayed.size(), logged.size()) << "every logged ping replayed once";
    for (size_t i = 0; i < logged.size(); ++i)
        ASSERT_EQ(BytesOf(replayed[i]), BytesOf(logged[i])) << "replayed ping " << i;
    const TestSupport::TSectorEchoes seen = TestSupport::CountSectorEchoes(plot, ll, rl, 2 * s.Params().Step() + 8);
    EXPECT_GT(seen.Echoes, 50) << "the replay draws the echoes";
    EXPECT_EQ(seen.Stray, 0);
    EXPECT_EQ(peer->frames.size(), framesBefore) << "nothing reaches the head while a log plays";
    EXPECT_EQ(s.Gain()->GetValue(), loggedGain) << "the log's gain while it plays";
    EXPECT_EQ(s.RangeIdx()->GetValue(), loggedRange) << "the log's range while it plays";
    EXPECT_EQ(controller->Globals()->VOS(), 1520) << "the log's speed of sound while it plays";
    EXPECT_EQ(controller->Globals()->Latitude(), 61.5);

    // The replay ends: the program's own settings again, the operator's gain and range come
    // back, and reach the head.
    logger.CloseReplay();
    ASSERT_FALSE(logger.IsReplaying());
    EXPECT_EQ(controller->Store()->RegPath(), Pellix::PellixRootPath);
    EXPECT_EQ(controller->Store()->ReadString(Pellix::SonarHeadKey, QStringLiteral("Name"), QString()),
              QStringLiteral("Sonar 2"));
    EXPECT_EQ(s.Gain()->GetValue(), liveGain);
    EXPECT_EQ(s.RangeIdx()->GetValue(), liveRange);
    EXPECT_EQ(controller->Globals()->VOS(), 1480) << "the operator's speed of sound, not the log's";
    EXPECT_EQ(controller->Globals()->Latitude(), 43.25);
    EXPECT_TRUE(s.Active());
    EXPECT_FALSE(toolsView.ReplayLocked);
    EXPECT_TRUE(toolsView.Enabled_[Pellix::TToolsItem::LogRecord]);
    EXPECT_TRUE(toolsView.Enabled_[Pellix::TToolsItem::LogPlay]);
    EXPECT_FALSE(toolsView.Checked_[Pellix::TToolsItem::LogPlay]);

    const TSonarParamsRec restored = s.Params();
    head->PauseClick();
    const auto carriesRestored = [&](const TConMsg& m) {
        return m.u16(HeadCommand::PayloadOffset + SonarParamsOffset::RangeWord) == restored.RangeWord()
            && m.u8(HeadCommand::PayloadOffset + SonarParamsOffset::ChanGain) == restored.ChanGain(0)
            && m.u8(HeadCommand::PayloadOffset + SonarParamsOffset::ChanGain + 1) == restored.ChanGain(1);
    };
    ASSERT_TRUE(runUntil([&] {
        const auto sent = commands(HeadCommand::Params);
        return !sent.empty() && carriesRestored(sent.back()) && !s.ParamsPending();
    })) << "the head works at the restored gain and range";
    const int before = pings;
    ASSERT_TRUE(runUntil([&] { return pings > before + 2; }));
    EXPECT_EQ(lastPing.u16(HeadData::Range), restored.RangeWord());

    // And the next dive records.
    logger.OnCheckLogOn = [&](TLogger*, bool& Ok, QString& Name) {
        Ok = true;
        Name = dir.filePath(QStringLiteral("next"));
    };
    tools->RecordClicked();
    ASSERT_TRUE(logger.IsLogging()) << qPrintable(logger.LastStatus());
    const int64_t empty = logger.GetLogSize();
    const int more = pings + 3;
    ASSERT_TRUE(runUntil([&] { return pings >= more; }));
    EXPECT_GT(logger.GetLogSize(), empty);
    tools->RecordClicked();
}
