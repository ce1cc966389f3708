// Logs crossing between the two programs, both in this process one after the other: Pellix on its
// sample settings (imported from its data folder as on a first start) with the simulated card,
// and Velkor's data module and main window on its shipped defaults. A dive logged by one is
// played by the other, and a replayed GPS fix never sets the computer's clock.

#include "core/con_defs.h"
#include "core/con_exchange.h"
#include "core/con_msg.h"
#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/app_comms_server.h"
#include "links/con_qelm_group.h"
#include "log/logger.h"
#include "pellix/controller/pellix_controller_fixture.h"
#include "pellix/replay/pellix_replay_fixture.h"
#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/sonar_head/pellix_sonar_head_fixture.h"
#include "pellix/tools/pellix_tools.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "sensors/sensor_records.h"
#include "shell/applicata.h"
#include "shell/data_mod.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/velkor_main_form.h"
#include "sim/sim_qelm_card.h"
#include "sonar/register_sonar.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_widget.h"
#include "sonar/sonar_form.h"
#include "support/pump.h"
#include "widgets/v4_bitmap.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace PellixCrossReplayTest {

// The node of the sample's head and of Velkor's default sonar alike.
constexpr TNodes CrossSonarNode = 2;

// Counts the pixels whose low seven bits are 6 or more, reading one byte per pixel and stepping
// rows by BytesPerLine. The tests take more than 50 as a drawn picture.
int crossEchoPixels(TSonPlot& Plot)
{
    TV4Bitmap& bmp = Plot.Bitmap();
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            n += (bmp.GetBits()[y * bmp.BytesPerLine() + x] & 0x7F) >= 6 ? 1 : 0;
    return n;
}

// The sample as the start script puts it in the data folder, and the operator's choice of the
// time source that sets the computer's clock.
QByteArray sampleWithClockFromRmc()
{
    QFile f(QStringLiteral(PELLIX_SAMPLE));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // Appends a section that picks the RMC time source. The dword is seven zeros followed by the
    // decimal number, which gives eight digits equal to TimeRMC only while that value is a single
    // digit. EXPECT is used rather than ASSERT because the function returns a value.
    return f.readAll() + QByteArrayLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Pellix\\GPS]\r\n\"SetTimeMsg\"=dword:0000000")
        + QByteArray::number(TGPSRec::TimeRMC) + QByteArrayLiteral("\r\n");
}

class PellixCrossReplay : public PellixTest::ControllerFixture
{
protected:
    PellixCrossReplay()
    {
        // Registers the sonar once per process, however many fixtures are built.
        static const bool registered = (RegisterSonar(), true);
        (void)registered;
    }
    ~PellixCrossReplay() override
    {
        // Pellix first, then Velkor. Each stop can run when its side was never started or is
        // already stopped.
        stopPellix();
        stopVelkor();
    }

    // --- Pellix, as its window starts it ------------------------------------------------------
    TSonPlot plot;
    PellixSonarHeadFixture::TRecordingPellixSonarView view;
    std::unique_ptr<Pellix::TPellixSonarHead> head;
    PellixReplay::TScriptedLoggerUi loggerUi;
    PellixReplay::TRecordingToolsView toolsView;
    std::unique_ptr<Pellix::TPellixTools> tools;
    std::unique_ptr<PellixReplay::TToolsWiring> wiring;
    // Copies of every ping Pellix's head controller took, live or replayed.
    std::vector<TConMsg> pellixPings;   // what its head controller took, live or replayed
    int pellixClockSets = 0;

    void startPellix()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Pellix"));
        ASSERT_TRUE(writeSettingsFile(sampleWithClockFromRmc()));
        Pellix::TPellixController& c = make();
        // Counts clock sets and reports success, so a test sees each time the clock would be set.
        c.Globals()->ClockSetter = [this](qint64, QString&) {
            ++pellixClockSets;
            return true;
        };
        view.Settings = c.Store();
        view.Key = Pellix::SonarSettingsKey;
        view.HeadKey = Pellix::SonarHeadKey;
        // The plot is sized and loaded before the head is built on it.
        plot.SetClientSize(320, 320);
        plot.Loaded();
        head = std::make_unique<Pellix::TPellixSonarHead>(plot, view, c.Parts());
        TConSonar& s = head->SonClient();
        auto prev = s.OnPing;
        // Wraps the handler already set: a copy is kept and the head still gets the ping.
        s.OnPing = [this, prev](TConSonar* h, TNodes nd, const TSonarPing& m) {
            pellixPings.push_back(TConMsg::copyOf(m));
            prev(h, nd, m);
        };
        // The same order as the window: head settings, controller start, head start, then the
        // first paint's radius.
        head->LoadSettings({});
        c.SetHead(&s);
        c.Start();
        head->Start();
        head->AfterFirstPaint(plot.RadiusPixels());
        // The scripted UI answers the logger's questions, including the replay file set before
        // PlayClicked.
        c.Logger()->Ui = &loggerUi;
        tools = std::make_unique<Pellix::TPellixTools>(toolsView, *c.Logger());
        wiring = std::make_unique<PellixReplay::TToolsWiring>(*tools, *c.Logger(), *head, view);
        // Node 2 in the store shows the sample was imported.
        ASSERT_EQ(c.Store()->ReadInteger(Pellix::SonarHeadKey, QStringLiteral("Node"), 0), CrossSonarNode) << "the sample is in";
        ASSERT_TRUE(c.CardGroup()->SimCard()) << "the sample's simulated card";
        c.CardGroup()->SimCard()->SetTickInterval(20);
    }
    void stopPellix()
    {
        // Released in reverse order of making: wiring refers to tools, logger and head, and the
        // controller goes last.
        wiring.reset();
        tools.reset();
        head.reset();
        controller.reset();
    }

    // --- Velkor, as its start-up makes it -----------------------------------------------------
    Registry::RegHive velkorHive;
    std::unique_ptr<TDataMod> data;
    std::unique_ptr<TVelkorMainForm> form;
    std::vector<TConMsg> velkorPings;   // what its Sonar pane's head controller took
    int velkorClockSets = 0;

    void startVelkor(const std::function<void(TRegistryCtrlV4&)>& Settings = {})
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velkor"));
        data = std::make_unique<TDataMod>(nullptr, &velkorHive);
        data->SharingPort = 0;
        data->AppCommsServer->SetPort(0);
        data->AppReg->HostInfo = [] { return TLocalHostInfo{QStringLiteral("TESTHOST"), QStringLiteral("127.0.0.1")}; };
        data->Loaded();
        // One day, so the timer list fires only when a test calls Tick.
        data->TimerList->SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        // Counts Velkor's clock sets the same way as Pellix's.
        data->ConGlobals1->ClockSetter = [this](qint64, QString&) {
            ++velkorClockSets;
            return true;
        };
        // Runs after Loaded and before the main form, so the form starts with these settings.
        if (Settings)
            Settings(*data->AppReg);
        form = std::make_unique<TVelkorMainForm>(*data, QStringList{QStringLiteral("-P"), QStringLiteral("-R")});
        // Each Sonar pane the window opens has its pings kept: a replay's once the window has
        // opened the log's application.
        watchSonarPanes();
        // A replay opens its log's application with new panes, which are watched once it has
        // started.
        QObject::connect(data.get(), &TDataMod::ReplayStarted, form.get(), [this] { watchSonarPanes(); });
    }
    void stopVelkor()
    {
        // An open replay is closed before the form and data module go.
        if (data && data->Logger->IsReplaying())
            data->Logger->CloseReplay();
        form.reset();
        data.reset();
        TApplicata::StopServing();
    }
    // The open application's Sonar pane (one closed may wait for its deletion).
    TbaSonarForm* sonarPane() const
    {
        if (!form)
            return nullptr;
        for (TbaSonarForm* f : form->findChildren<TbaSonarForm*>())
            if (f->Pane().SonClient().Active())
                return f;
        return nullptr;
    }
    // QPointer entries go null when their pane is deleted; each pane is wrapped only once.
    std::vector<QPointer<TbaSonarForm>> watched;
    void watchSonarPanes()
    {
        for (TbaSonarForm* f : form->findChildren<TbaSonarForm*>()) {
            if (std::find(watched.begin(), watched.end(), f) != watched.end())
                continue;
            watched.emplace_back(f);
            TConSonar& s = f->Pane().SonClient();
            auto prev = s.OnPing;
            s.OnPing = [this, prev](TConSonar* h, TNodes nd, const TSonarPing& m) {
                velkorPings.push_back(TConMsg::copyOf(m));
                prev(h, nd, m);
            };
        }
    }

    // A receiver's fix reaching a console's GPS node, as its serial link hands it on.
    static void deliverFix(TConExchange& Ex, TDateTime Time)
    {
        // Sends the timed fix line to the GPS node with no sender, as a live receiver would.
        Ex.Send(nullptr, NodeGps, false, PellixReplay::GpsLine(PellixReplay::TimedFix(), Time));
    }
};

} // namespace PellixCrossReplayTest

using PellixCrossReplayTest::PellixCrossReplay;

TEST_F(PellixCrossReplay, APellixLogPlaysInVelkorsSonarPaneOnThePellixHeadKey)
{
    startPellix();
    ASSERT_FALSE(HasFatalFailure());
    Pellix::TPellixController& c = *controller;
    TConSonar& s = head->SonClient();
    TLogger& logger = *c.Logger();
    // The sample's simulated head is running before logging starts.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return s.CanSend() && !pellixPings.empty(); })) << "the sample's head pings";

    // A dive logged: pings around a fix from the receiver, which sets the clock live.
    const QString file = dir.filePath(QStringLiteral("pellix_dive.V4LOG"));
    ASSERT_TRUE(logger.LogOnFile(file)) << qPrintable(logger.LastStatus());
    const size_t from = pellixPings.size();
    // Thirty pings, the fix, then thirty more, so the fix lies inside the log.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return pellixPings.size() >= from + 30; }, 60000));
    deliverFix(*c.MainConn(), c.Clock()->Now());
    EXPECT_EQ(pellixClockSets, 1) << "a live fix with the chosen time source sets the clock";
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return pellixPings.size() >= from + 60; }, 60000));
    // The card stops and pending events are handled, so no ping arrives after the live copy is
    // taken and the live and logged counts can match.
    c.CardGroup()->SetActive(false);
    TestSupport::pumpPending();
    const std::vector<TConMsg> live(pellixPings.begin() + ptrdiff_t(from), pellixPings.end());
    logger.LogOff();
    QString why;
    const std::vector<TConMsg> records = PellixReplay::LogRecords(file, &why);
    const std::vector<TConMsg> logged = PellixReplay::OfType(records, mtHeadData);
    ASSERT_EQ(logged.size(), live.size()) << qPrintable(why);
    for (size_t i = 0; i < live.size(); ++i)
        ASSERT_EQ(PellixReplay::BytesOf(logged[i]), PellixReplay::BytesOf(live[i])) << "ping " << i;
    // The fix is logged once, as generic data.
    ASSERT_EQ(PellixReplay::OfType(records, mtGenericData).size(), 1u) << "the fix is in the log";
    // Pellix is stopped before Velkor starts in the same process.
    stopPellix();

    // Velkor replays it: the log's settings copy names Pellix's one-pane Sonar application.
    startVelkor();
    ASSERT_TRUE(form);
    velkorPings.clear();
    data->Logger->SetReplaySpeed(0);
    ASSERT_TRUE(data->Logger->ReplayFromFile(file)) << qPrintable(data->Logger->LastStatus());
    // The log's settings copy opens the one-pane application on Pellix's head key and node.
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Single Sonar"));
    TbaSonarForm* pane = sonarPane();
    ASSERT_TRUE(pane) << "a Sonar pane opened";
    EXPECT_EQ(pane->Pane().SonClient().Key, QStringLiteral("Heads\\Sonar 2"));
    EXPECT_EQ(pane->Pane().SonClient().Node(), PellixCrossReplayTest::CrossSonarNode);
    // The logger pauses at the end of the replay.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return data->Logger->Pause(); }, 60000)) << "the replay reaches its end";

    // Every logged ping reaches Velkor's pane once, byte for byte.
    ASSERT_EQ(velkorPings.size(), logged.size()) << "every ping of the log, once";
    for (size_t i = 0; i < logged.size(); ++i)
        ASSERT_EQ(PellixReplay::BytesOf(velkorPings[i]), PellixReplay::BytesOf(logged[i])) << "ping " << i << " changed on its way";
    EXPECT_GT(PellixCrossReplayTest::crossEchoPixels(pane->PlotWidget().Plot()), 50) << "the pane draws the echoes";
    // Compared trimmed, since line endings may differ.
    EXPECT_EQ(data->ConGlobals1->GPSSentence().trimmed(), QString::fromLatin1(PellixReplay::TimedFix()).trimmed())
        << "the replayed fix reached the global values";
    EXPECT_EQ(velkorClockSets, 0) << "a replayed fix never sets the clock";
    // Closed before teardown.
    data->Logger->CloseReplay();
}

TEST_F(PellixCrossReplay, AVelkorLogPlaysInPellixsHeadController)
{
    // Velkor on its shipped defaults (its sonar on node 2 of the simulated card), the clock set
    // from the receiver's RMC time.
    startVelkor([](TRegistryCtrlV4& Reg) {
        // Written before the main form is made, so the live fix sets the clock.
        Reg.WriteInteger(QStringLiteral("GPS"), QStringLiteral("SetTimeMsg"), TGPSRec::TimeRMC);
    });
    ASSERT_TRUE(form);
    ASSERT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
    TbaSonarForm* pane = sonarPane();
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->Pane().SonClient().Node(), PellixCrossReplayTest::CrossSonarNode);
    ASSERT_TRUE(data->QelmGroup->SimCard());
    data->QelmGroup->SimCard()->SetTickInterval(20);
    TConSonar& vs = pane->Pane().SonClient();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return vs.CanSend() && !velkorPings.empty(); })) << "Velkor's head pings";

    const QString file = dir.filePath(QStringLiteral("velkor_dive.V4LOG"));
    ASSERT_TRUE(data->Logger->LogOnFile(file)) << qPrintable(data->Logger->LastStatus());
    const size_t from = velkorPings.size();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return velkorPings.size() >= from + 30; }, 60000));
    // Velkor's fix goes through its own main connection, timed by its own clock.
    deliverFix(*data->MainConnection, data->TimeNow->Now());
    EXPECT_EQ(velkorClockSets, 1) << "a live fix with the chosen time source sets the clock";
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return velkorPings.size() >= from + 60; }, 60000));
    data->QelmGroup->SetActive(false);
    TestSupport::pumpPending();
    const std::vector<TConMsg> live(velkorPings.begin() + ptrdiff_t(from), velkorPings.end());
    data->Logger->LogOff();
    QString why;
    const std::vector<TConMsg> records = PellixReplay::LogRecords(file, &why);
    const std::vector<TConMsg> logged = PellixReplay::OfType(records, mtHeadData);
    ASSERT_EQ(logged.size(), live.size()) << qPrintable(why);
    ASSERT_EQ(PellixReplay::OfType(records, mtGenericData).size(), 1u) << "the fix is in the log";
    // Velkor is stopped before Pellix starts.
    stopVelkor();

    // Pellix, live on its own head first, is cut from it and plays the Velkor log.
    startPellix();
    ASSERT_FALSE(HasFatalFailure());
    Pellix::TPellixController& c = *controller;
    TConSonar& s = head->SonClient();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return s.CanSend() && !pellixPings.empty(); })) << "Pellix's own head pings";
    // Pellix is cut from its own card and its pings and picture are cleared, so only replayed
    // pings are counted.
    c.CardGroup()->SetActive(false);
    TestSupport::pumpPending();
    pellixPings.clear();
    plot.ClearPings(true);
    // The file the scripted UI gives when PlayClicked asks for one.
    loggerUi.ReplayFile = file;
    c.Logger()->SetReplaySpeed(0);
    // Starts the replay through the tools, as the Play button would.
    tools->PlayClicked();
    ASSERT_TRUE(c.Logger()->IsReplaying()) << qPrintable(c.Logger()->LastStatus());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return c.Logger()->Pause(); }, 60000)) << "the replay reaches its end";

    // The replay reached the same head controller that ran live.
    EXPECT_EQ(s.objectName(), QStringLiteral("SonarClient1"));
    ASSERT_EQ(pellixPings.size(), logged.size()) << "every ping of the log, once";
    for (size_t i = 0; i < logged.size(); ++i)
        ASSERT_EQ(PellixReplay::BytesOf(pellixPings[i]), PellixReplay::BytesOf(logged[i])) << "ping " << i << " changed on its way";
    EXPECT_GT(PellixCrossReplayTest::crossEchoPixels(plot), 50) << "the picture draws the echoes";
    EXPECT_EQ(c.Globals()->GPSSentence().trimmed(), QString::fromLatin1(PellixReplay::TimedFix()).trimmed())
        << "the replayed fix reached the global values";
    EXPECT_EQ(pellixClockSets, 0) << "a replayed fix never sets the clock";
    c.Logger()->CloseReplay();
}
