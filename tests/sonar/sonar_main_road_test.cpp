// The main road end to end: a head (on the simulated card's LAN, or on a pseudo-terminal behind
// a serial card link) through the card group and the main exchange to a Sonar pane's head
// controller and picture, and into a log; the operator's changes back to the head; the log
// replayed into a new pane.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/card_status_text.h"
#include "links/con_qelm_group.h"
#include "links/v4_frame.h"
#include "log/logger.h"
#include "sim/sim_qelm_card.h"
#include "sonar/son_plot_widget.h"
#include "sonar/sonar_form.h"
#include "support/sector_echoes.h"
#include "support/card_road.h"
#include "support/pty_head_peer.h"
#include "support/pump.h"
#include "widgets/head_controls.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using TestSupport::pumpUntil;

constexpr TNodes RoadHeadNode = 2;
constexpr int SerialPort = 9;
const QString RoadAppKey = QStringLiteral("Apps\\Sonar\\Sonar");
const QString RoadHeadKey = QStringLiteral("Heads\\Sonar");

// The gain byte of channel Chan in a command 30.
uint8_t gainByte(const TConMsg& m, int Chan)
{
    return m.u8(HeadCommand::PayloadOffset + SonarParamsOffset::ChanGain - SonarGainsOffset + Chan);
}

// The gain a command carries to the head: command 30 alone, or within the whole block of 29,
// which takes a changed gain along when it goes first (after a reboot on a busy machine); -1
// for other commands.
int gainCarried(const TConMsg& m, int Chan)
{
    if (m.MsgType() != mtHeadCommand)
        return -1;
    switch (m.u8(HeadCommand::SubCommandOffset)) {
    case HeadCommand::Gains: return gainByte(m, Chan);
    case HeadCommand::Params: return m.u8(HeadCommand::PayloadOffset + SonarParamsOffset::ChanGain + Chan);
    default: return -1;
    }
}

QByteArray pictureOf(TbaSonarForm& F)
{
    TV4Bitmap& bmp = F.PlotWidget().Plot().Bitmap();
    return {reinterpret_cast<const char*>(bmp.GetBits()), bmp.BytesPerLine() * bmp.Height()};
}

int echoPixels(const QByteArray& Picture)
{
    return int(std::count_if(Picture.begin(), Picture.end(), [](char v) { return (uint8_t(v) & 0x7F) >= 6; }));
}

enum class Path { Card, Serial };

class SonarMainRoad : public ::testing::TestWithParam<Path>
{
protected:
    TestSupport::CardRoad road;
    TRegistryCtrl& reg = road.reg;
    TConExchange& main = road.main;
    TConExchange& replayEx = road.replayEx;
    TTimeNow& clock = road.clock;
    TTimerList& timers = road.timers;
    QTemporaryDir& logDir = road.logDir;
    std::unique_ptr<TLogger>& logger = road.logger;
    std::unique_ptr<TConQelmGroup>& group = road.group;
    std::unique_ptr<TestSupport::PtyPair> pty;
    std::unique_ptr<TestSupport::PtyHeadPeer> peer;
    std::vector<std::unique_ptr<TbaSonarForm>> panes;

    SonarMainRoad()
    {
        if (GetParam() == Path::Serial) {
            reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
            const QString key = QStringLiteral("Comms\\Sonar");
            reg.WriteByte(key, QStringLiteral("ComDevice"), 1);
            reg.WriteBool(key, QStringLiteral("Enabled"), true);
            reg.WriteInteger(key, QStringLiteral("Port"), SerialPort);
            pty = std::make_unique<TestSupport::PtyPair>(SerialPort);
            peer = std::make_unique<TestSupport::PtyHeadPeer>(*pty, RoadHeadNode);
            peer->head.SetSeabedScene(1);
        }
    }
    ~SonarMainRoad() override
    {
        // The links go before the pseudo-terminal they read.
        panes.clear();
        if (logger && logger->IsLogging())
            logger->LogOff();
        group.reset();
        logger.reset();
    }

    void startGroup()
    {
        road.start(20, [this](TConQelmGroup& g) {
            // The status-bar labels, as the main window keeps them.
            g.OnComError = [this](TConQelmCom* l, TV4SerError err) { comLabel = CardStatusText::ComLabel(int(err), l->ComPortNumber()); };
            g.OnNetStatus = [this](TConQelmGroup* g) {
                const CardStatusText::TNetLabels l = CardStatusText::NetLabels(g->LanStatus(), g->CardActive(), g->LanErrorCount());
                if (l.Qelm)
                    qelmLabel = *l.Qelm;
                lanLabel = l.Lan;
                lanLabels << l.Lan;
            };
        });
        if (GetParam() == Path::Card) {
            ASSERT_NE(group->SimCard(), nullptr);
        }
    }
    QString comLabel = CardStatusText::ComInitial();
    QString qelmLabel = CardStatusText::QelmInitial();
    QString lanLabel = CardStatusText::LanInitial();
    QStringList lanLabels;   // every one shown: a message read after the loss puts the LAN back to OK

    TbaSonarForm& open(TBasicConExchange& ex, bool replaying)
    {
        TSonarPaneParts parts;
        parts.Connection = &ex;
        parts.Timers = &timers;
        parts.Clock = &clock;
        panes.push_back(std::make_unique<TbaSonarForm>(TAppFormArgs{nullptr, &reg, RoadAppKey, QStringLiteral("Sonar"), replaying},
                                                       parts));
        TbaSonarForm& f = *panes.back();
        f.OnAppMessage = [this](TBasicAppForm*, const QString& t) { appMessages << t; };
        f.resize(320, 280);
        f.show();
        return f;
    }

    // The head's received messages, oldest first.
    std::vector<TConMsg> received()
    {
        if (peer)
            return {peer->head.Received().begin(), peer->head.Received().end()};
        std::vector<TConMsg> out;
        group->SimCard()->WithHead([&](TSimHead& h) { out.assign(h.Received().begin(), h.Received().end()); });
        return out;
    }
    std::vector<TConMsg> commands(uint8_t sub)
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : received())
            if (m.MsgType() == mtHeadCommand && m.u8(HeadCommand::SubCommandOffset) == sub)
                out.push_back(m);
        return out;
    }

    // Runs the road until Done; the pseudo-terminal head is ticked by hand (an alive period
    // a loop), the card's by its own clock.
    bool runUntil(const std::function<bool()>& Done, int TimeoutMs = TestSupport::DefaultPatienceMs)
    {
        return pumpUntil([&] {
            if (peer)
                peer->tick();
            return Done();
        }, TimeoutMs);
    }

    QStringList appMessages;   // of every pane

    // The head stops answering (no alives, no data), or speaks again.
    void silenceHead(bool On)
    {
        const int ticks = On ? 1 << 30 : 0;
        if (peer)
            peer->head.Silence(ticks);
        else
            group->SimCard()->WithHead([&](TSimHead& h) { h.Silence(ticks); });
    }
    // The link to the head goes (the pseudo-terminal's far end closes; the head leaves the
    // card's LAN), or comes back.
    void unplug()
    {
        if (pty)
            pty->unplug();
        else
            group->SimCard()->UnplugHead();
    }
    void replug()
    {
        if (pty)
            pty->replug();
        else
            group->SimCard()->PlugHead();
    }

    // Slow ticks, the loop run before each, until the pane reports its head lost: the ticks it
    // took, or 0.
    int ticksUntilTimeout()
    {
        const QString text = QStringLiteral("Timeout %1").arg(RoadHeadNode);
        const qsizetype before = appMessages.count(text);
        for (int n = 1; n <= 10; ++n) {
            TestSupport::pumpPending();
            timers.Tick();
            if (appMessages.count(text) > before)
                return n;
        }
        return 0;
    }

    // A pane on the road, logging, its head alive and pinging.
    TbaSonarForm& startLogged(const QString& LogName)
    {
        startGroup();
        EXPECT_TRUE(logger->LogOnFile(logDir.filePath(LogName)));
        TbaSonarForm& f = open(main, false);
        countPings(f);
        EXPECT_TRUE(runUntil([&] { return f.Pane().SonClient().CanSend() && pingsSeen > 2; }));
        return f;
    }

    // Its head lost, the pane runs on for three more slow ticks with what it had.
    void expectRunsOn(TbaSonarForm& F)
    {
        const QByteArray picture = pictureOf(F);
        const int seen = pingsSeen;
        const int64_t logSize = logger->GetLogSize();
        for (int i = 0; i < 3; ++i) {
            runUntil([] { return true; });
            timers.Tick();
        }
        EXPECT_EQ(pingsSeen, seen);
        EXPECT_TRUE(pictureOf(F) == picture) << "the picture changed without its head";
        EXPECT_TRUE(logger->IsLogging());
        EXPECT_GE(logger->GetLogSize(), logSize);
    }

    // Once Return brings the head back, the pane takes it up afresh (its configuration, then
    // its parameters), draws its pings on a cleared picture and logs them with the earlier ones.
    void expectTakenUpAgain(TbaSonarForm& F, const std::function<void()>& Return)
    {
        const size_t params = commands(HeadCommand::Params).size();
        const QString cfgText = QStringLiteral("BBUser From Head %1").arg(RoadHeadNode);
        const qsizetype cfgs = appMessages.count(cfgText);
        F.PlotWidget().Plot().ClearPings(true);
        ASSERT_EQ(echoPixels(pictureOf(F)), 0);
        const int seen = pingsSeen;
        Return();
        ASSERT_TRUE(runUntil([&] { return pingsSeen > seen + 5; }));
        EXPECT_GT(appMessages.count(cfgText), cfgs) << "no configuration after the head came back";
        EXPECT_GT(commands(HeadCommand::Params).size(), params) << "no 29 after the head came back";
        EXPECT_GT(echoPixels(pictureOf(F)), 50);
        const auto live = pingStamps;
        const QString logFile = logger->FileName();
        logger->LogOff();
        const auto logged = replayLog(logFile);
        for (const auto& p : live)
            EXPECT_NE(std::find(logged.begin(), logged.end(), p), logged.end()) << "a ping missing from the log: bearing " << p.second;
    }

    // Plays a log into a new pane (the last of panes): the pings it meets.
    std::vector<std::pair<double, int>> replayLog(const QString& File)
    {
        EXPECT_TRUE(road.replay(File, [&] {
            TbaSonarForm& r = open(replayEx, true);
            pingsSeen = 0;
            pingStamps.clear();
            countPings(r);
        })) << File.toStdString();
        return pingStamps;
    }

    int pingsSeen = 0;
    std::vector<std::pair<double, int>> pingStamps;   // time and bearing of each ping seen
    void countPings(TbaSonarForm& f)
    {
        TConSonar& s = f.Pane().SonClient();
        auto prev = s.OnPing;
        s.OnPing = [this, prev](TConSonar* h, TNodes nd, const TSonarPing& m) {
            ++pingsSeen;
            pingStamps.emplace_back(m.Time(), m.u16(HeadData::Bearing));
            prev(h, nd, m);
        };
    }
};

} // namespace

TEST_P(SonarMainRoad, PingsReachThePictureAndTheLogAndReplayRedrawsThem)
{
    // The sector test wants the head scanning a sector, not the full circle the shipped
    // settings open with, which would leave the circle's echoes round the narrowed sector.
    reg.DeleteValue(QStringLiteral("Heads\\Sonar"), QStringLiteral("ScanMode"));
    startGroup();
    // Logged from the start, so that the replay meets every ping the live picture holds.
    ASSERT_TRUE(logger->LogOnFile(logDir.filePath(QStringLiteral("road"))));
    TbaSonarForm& f = open(main, false);
    TConSonar& s = f.Pane().SonClient();
    countPings(f);
    ASSERT_TRUE(runUntil([&] { return s.CanSend() && pingsSeen > 0; })) << "the head comes alive and sends data";
    ASSERT_FALSE(commands(HeadCommand::Params).empty()) << "the head key's block went out";
    EXPECT_EQ(commands(HeadCommand::Params).front().u16(HeadCommand::PayloadOffset + SonarParamsOffset::RangeWord),
              s.Params().RangeWord());

    // A narrow sector, scanned through more than once.
    s.ScanWidth()->SetValue(30);
    ASSERT_TRUE(runUntil([&] { return !s.ParamsPending(); }));
    const int ll = s.Params().LeftLimit(), rl = s.Params().RightLimit();
    const int sweep = ((rl - ll + 6400) % 6400) / std::max(1, int(s.Params().Step())) + 1;
    const int target = pingsSeen + 2 * sweep + 2;
    ASSERT_TRUE(runUntil([&] { return pingsSeen >= target; }, 60000));
    // The head is cut off first: closing the log lets events run.
    group->SetActive(false);
    const int logged = pingsSeen;
    const QString logFile = logger->FileName();
    logger->LogOff();
    ASSERT_EQ(pingsSeen, logged);

    // Echoes inside the sector only; background elsewhere (decorations aside).
    TSonPlot& plot = f.PlotWidget().Plot();
    const TestSupport::TSectorEchoes seen = TestSupport::CountSectorEchoes(plot, ll, rl, 2 * s.Params().Step() + 8);
    EXPECT_GT(seen.Echoes, 50);
    EXPECT_EQ(seen.Stray, 0) << "echoes outside the scanned sector";
    const QByteArray picture = pictureOf(f);

    // The log holds every ping; replayed into a new pane it draws the same picture.
    const auto live = pingStamps;
    const auto replayed = replayLog(logFile);
    // A line that came before the head's configuration was logged, not drawn; the replay
    // starts with the configuration and draws it.
    EXPECT_GE(pingsSeen, logged);
    for (const auto& p : live)
        EXPECT_NE(std::find(replayed.begin(), replayed.end(), p), replayed.end())
            << "every ping drawn live is in the log: bearing " << p.second;
    const QByteArray redrawn = pictureOf(*panes.back());
    ASSERT_EQ(redrawn.size(), picture.size());
    EXPECT_TRUE(redrawn == picture) << "the replayed picture differs from the live one";
}

TEST_P(SonarMainRoad, OperatorChangesReachTheHead)
{
    startGroup();
    TbaSonarForm& f = open(main, false);
    TConSonar& s = f.Pane().SonClient();
    countPings(f);
    ASSERT_TRUE(runUntil([&] { return s.CanSend() && pingsSeen > 0; }));
    const size_t frames0 = peer ? peer->frames.size() : 0;

    // Gain 50 %: 105 in the current channel's byte of the last command carrying gains.
    s.Gain()->SetValue(50);
    ASSERT_TRUE(runUntil([&] {
        const auto r = received();
        for (auto m = r.rbegin(); m != r.rend(); ++m)
            if (const int g = gainCarried(*m, s.GetChannel()); g >= 0)
                return g == 105;
        return false;
    }));
    if (peer) {
        bool seen = false;
        for (size_t i = frames0; i < peer->frames.size(); ++i) {
            TConMsg m;   // "@" and four length digits, then the record
            if (RebuildV4Message(QByteArrayView(peer->frames[i]).sliced(5), m))
                seen = seen || gainCarried(m, s.GetChannel()) == 105;
        }
        EXPECT_TRUE(seen) << "the gain byte in the frame off the pseudo-terminal";
    }

    // A step of the range panel: command 29 with the new range and what CalcBins made of it.
    const uint16_t rangeBefore = s.Params().RangeWord();
    f.RangePanel()->Spin(1);
    ASSERT_NE(s.Params().RangeWord(), rangeBefore);
    ASSERT_TRUE(runUntil([&] {
        const auto c = commands(HeadCommand::Params);
        return !c.empty() && c.back().u16(HeadCommand::PayloadOffset + SonarParamsOffset::RangeWord) == s.Params().RangeWord();
    }));
    const TConMsg last = commands(HeadCommand::Params).back();
    EXPECT_EQ(last.u16(HeadCommand::PayloadOffset + SonarParamsOffset::AdInterval), s.Params().AdInterval());
    EXPECT_EQ(last.u16(HeadCommand::PayloadOffset + SonarParamsOffset::Bins), s.Params().Bins());
    EXPECT_EQ(last.u16(HeadCommand::PayloadOffset + SonarParamsOffset::TxPulse), s.Params().TxPulse());

    // A second pane on the same head follows the master's 29 and sends nothing itself.
    TbaSonarForm& g = open(main, false);
    TConSonar& second = g.Pane().SonClient();
    ASSERT_TRUE(runUntil([&] { return second.Active() && second.Params().RangeWord() == s.Params().RangeWord(); }));
    EXPECT_FALSE(second.CanSend());
    EXPECT_FALSE(g.RangePanel()->isEnabled()) << "head controls are off where the console may not send";
    const size_t before = received().size();
    second.Gain()->SetValue(20);
    const int lines = pingsSeen;
    ASSERT_TRUE(runUntil([&] { return pingsSeen >= lines + 3; }));
    for (size_t i = before; i < received().size(); ++i)
        EXPECT_FALSE(received()[i].MsgType() == mtHeadCommand && gainByte(received()[i], second.GetChannel()) == 20 * 210 / 100);
    s.RangeIdx()->SetValue(s.RangeIdx()->GetValue() + 1);
    ASSERT_TRUE(runUntil([&] { return second.Params().RangeWord() == s.Params().RangeWord(); }));
}

TEST_P(SonarMainRoad, SilentHeadTimesOutAndThePaneRunsOnUntilItSpeaksAgain)
{
    TbaSonarForm& f = startLogged(QStringLiteral("silent"));
    silenceHead(true);
    const int ticks = ticksUntilTimeout();
    ASSERT_GT(ticks, 0) << "no \"Timeout 2\"";
    EXPECT_GE(ticks, 3) << "lost before three silent ticks";
    expectRunsOn(f);
    expectTakenUpAgain(f, [&] { silenceHead(false); });
}

TEST_P(SonarMainRoad, LostLinkShowsItsStatusAndTheHeadIsTakenUpOnItsReturn)
{
    TbaSonarForm& f = startLogged(QStringLiteral("lost"));
    const bool serial = GetParam() == Path::Serial;
    EXPECT_EQ((serial ? comLabel : qelmLabel).toStdString(), serial ? "Com OK" : "Qelm OK");

    // The link goes: its status shows, the head is reported lost, the pane runs on.
    lanLabels.clear();
    unplug();
    ASSERT_TRUE(runUntil([&] { return serial ? comLabel == QStringLiteral("COM%1: Err").arg(SerialPort) : lanLabels.contains(QStringLiteral("1")); }))
        << (serial ? comLabel : lanLabels.join(QLatin1Char('|'))).toStdString();
    ASSERT_GT(ticksUntilTimeout(), 0);
    expectRunsOn(f);
    if (serial) {
        EXPECT_FALSE(group->CardComLinks().front()->ComPort()->Connected());
    }

    // The head comes back: the port opens again (it retries every second) and the status with it.
    expectTakenUpAgain(f, [&] { replug(); });
    if (serial) {
        EXPECT_TRUE(group->CardComLinks().front()->ComPort()->Connected());
        EXPECT_EQ(comLabel.toStdString(), "Com OK");
    } else {
        EXPECT_EQ(qelmLabel.toStdString(), "Qelm OK");
        EXPECT_EQ(lanLabel.toStdString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(, SonarMainRoad, ::testing::Values(Path::Card, Path::Serial),
                         [](const ::testing::TestParamInfo<Path>& i) {
                             return std::string(i.param == Path::Card ? "SimulatedCard" : "PseudoTerminal");
                         });
