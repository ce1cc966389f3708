#include "shell_fixture.h"
#include "velkor_process.h"

#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "shell/app_form_classes.h"
#include "shell/v4_splitter_panel.h"
#include "links/app_command_records.h"
#include "links/generic_data_msg.h"
#include "support/log_capture.h"
#include "support/recording_node.h"
#include "support/tcp_test_client.h"

#include <QLabel>

#include <csignal>

using namespace ShellTest;

namespace {

class ShellStart : public ShellFixture
{
};

} // namespace

TEST_F(ShellStart, FirstStartOpensTheDefaultApplication)
{
    start();
    ASSERT_TRUE(form->Created());
    EXPECT_TRUE(reg().RegistryLoaded());
    EXPECT_EQ(reg().ReadString(QStringLiteral("Locations"), QStringLiteral("LOCAL"), QString()), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
    ASSERT_EQ(form->AppList.Count(), 1);
    auto* pane = qobject_cast<TbaPlaceholderForm*>(form->AppList.GetApp(0));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->Kind(), atSonar);
    EXPECT_TRUE(pane->Text().contains(QLatin1String("TbaSonarForm")));
    EXPECT_EQ(pane->RegPath(), QStringLiteral("Apps\\Sonar\\Sonar"));
    EXPECT_TRUE(data->MainConnection->Active());
    EXPECT_TRUE(data->ConGlobals1->Active());
    EXPECT_TRUE(data->ConGenericGPS->IsRegistered());
    // The Applications menu lists it, marked; the Sound menu has its Sonar pane.
    ASSERT_TRUE(form->ApplicationsGroup->checkedAction());
    EXPECT_EQ(form->ApplicationsGroup->checkedAction()->text(), QStringLiteral("Sonar"));
    EXPECT_EQ(form->SoundMenu->actions().last()->text(), QStringLiteral("Sonar"));
    // The shipped settings put a simulated card with its hand controller on the bus.
    EXPECT_TRUE(ShellTest::pumpUntil([&] {
        return form->lbQelm()->text() == QLatin1String("Qelm OK") && form->lbVusk()->text() == QLatin1String("Vusk OK");
    })) << qPrintable(form->lbQelm()->text() + u' ' + form->lbVusk()->text());
}

TEST_F(ShellStart, ARejectedLayoutFallsBackToTheShippedOne)
{
    makeData();
    const QString bad = QStringLiteral("2,2,50,A");   // too few items for two panes
    reg().WriteString(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"), bad + u',');
    start();
    EXPECT_EQ(form->StatusPanels[5]->text(), QStringLiteral("Layout of Sonar rejected: 5 items where 2 panes need 7"));
    ASSERT_EQ(form->AppList.Count(), 1);
    EXPECT_EQ(form->AppList.GetApp(0)->AppKey(), QStringLiteral("Sonar"));
    form->CloseApplication();
    EXPECT_EQ(layoutOf(QStringLiteral("Sonar")), bad + u',') << "the stored layout is kept";
}

// An application of the operator's own has no shipped layout to fall back on: its window stays
// empty, and the status bar keeps saying why while it is open, after passing messages and ahead of
// the hive's state, which is not hidden either.
TEST_F(ShellStart, ARejectedLayoutWithoutAShippedOneStaysInTheStatusBar)
{
    makeData();
    const QString stored = QStringLiteral("3,2,33,66,Sonar,Profiler,Sidescan,,");
    addApp(QStringLiteral("Three"), stored,
           {{QStringLiteral("Sonar"), atSonar}, {QStringLiteral("Profiler"), atProfiler}, {QStringLiteral("Sidescan"), atSidescan}});
    reg().SetCurrentApp(QStringLiteral("Three"));
    const QString why = QStringLiteral("Layout of Three rejected: 9 items where 3 panes need 10");
    TestSupport::LogCapture log;
    start();
    ASSERT_EQ(form->OpenAppName(), QStringLiteral("Three"));
    EXPECT_EQ(form->AppList.Count(), 0);
    EXPECT_TRUE(log.has(QStringLiteral("layout of \"Three\" rejected: \"9 items where 3 panes need 10\"")))
        << qPrintable(log.warnings().join(u'\n'));
    const auto panel = [&] { return form->StatusPanels[5]->text(); };
    // Start-up shows the hive's state next, as the program does; ticks pass.
    form->ShowStatusText(QStringLiteral("Settings loaded from here"));
    EXPECT_EQ(panel(), why);
    for (int tick = 0; tick < 3; ++tick)
        form->TimerClientTimer();
    EXPECT_EQ(panel(), why + QStringLiteral("; Settings loaded from here")) << qPrintable(panel());
    form->ShowAppMessage(QStringLiteral("Help file x not found"));
    EXPECT_EQ(panel(), QStringLiteral("Help file x not found")) << qPrintable(panel());
    for (int tick = 0; tick < 2; ++tick)
        form->TimerClientTimer();
    EXPECT_EQ(panel(), why + QStringLiteral("; Settings loaded from here")) << qPrintable(panel());
    form->ShowStatusText(QStringLiteral("Cannot save settings to here"));
    EXPECT_EQ(panel(), why + QStringLiteral("; Cannot save settings to here")) << qPrintable(panel());
    // Another application: the reason goes, the hive's state stays.
    form->OpenApplication(QStringLiteral("Sonar"));
    EXPECT_EQ(form->AppList.Count(), 1);
    EXPECT_EQ(panel(), QStringLiteral("Cannot save settings to here")) << qPrintable(panel());
    EXPECT_EQ(layoutOf(QStringLiteral("Three")), stored) << "the stored layout is kept";
}

// A log named on the command line that cannot be replayed still leaves the application open.
TEST_F(ShellStart, AFailedReplayOpensTheApplication)
{
    const QString log = dir.filePath(QStringLiteral("broken.V4LOG"));
    ASSERT_TRUE(HiveTest::writeBytes(log, "not a log"));
    start({QStringLiteral("-P"), log});
    const QString failed = form->StatusPanels[5]->text();
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Replay of %1 failed").arg(log))) << qPrintable(failed);
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
    EXPECT_FALSE(data->Logger->IsReplaying());
    // The message goes at the second tick, back to what the hive said.
    form->ShowStatusText(QStringLiteral("hive saved"));
    form->TimerClientTimer();
    EXPECT_EQ(form->StatusPanels[5]->text(), failed);
    form->TimerClientTimer();
    EXPECT_EQ(form->StatusPanels[5]->text(), QStringLiteral("hive saved"));
    form->TimerClientTimer();
    EXPECT_EQ(form->StatusPanels[5]->text(), QStringLiteral("hive saved"));
}

TEST_F(ShellStart, WithoutADisplayTheProgramSaysSo)
{
    VelkorProcess v(dir.filePath(QStringLiteral("nodisplay")));
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        v.env.remove(QString::fromLatin1(var));
    v.start({});
    ASSERT_TRUE(v.finished());
    EXPECT_EQ(v.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(v.p.exitCode(), 2);
    const QString err = v.stderrText();
    EXPECT_TRUE(err.contains(QLatin1String("no display"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QLatin1String("xvfb-run"))) << qPrintable(err);
    EXPECT_EQ(err.count(u'\n'), 1) << qPrintable(err);
    EXPECT_FALSE(QFile::exists(v.hive()));
}

// Default settings that do not import: the program ends and the hive stays as it was.
TEST_F(ShellStart, DefaultsThatDoNotImportEndTheProgram)
{
    VelkorProcess v(dir.filePath(QStringLiteral("badDefaults")));
    QDir().mkpath(QFileInfo(v.dataFile(QStringLiteral("Velkor.reg"))).path());
    ASSERT_TRUE(HiveTest::writeBytes(v.dataFile(QStringLiteral("Velkor.reg")), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\x]\r\n\"v\"=hex:zz\r\n"));
    const QByteArray hive = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Other]\r\n\"Kept\"=\"yes\"\r\n\r\n";
    ASSERT_TRUE(HiveTest::writeBytes(v.hive(), hive));
    v.start({QStringLiteral("-P"), QStringLiteral("-R")});
    ASSERT_TRUE(v.finished());
    EXPECT_NE(v.p.exitCode(), 0);
    EXPECT_TRUE(v.stderrText().contains(QLatin1String("Registry Not Loaded, Exiting"))) << qPrintable(v.stderrText());
    EXPECT_EQ(HiveTest::readBytes(v.hive()), hive);
}

// The module at work: instrument lines reach the global values and the command clients hear of
// them; a client's choice of the open application is followed.
TEST_F(ShellStart, TheModuleFeedsGlobalsAndCommandClients)
{
    makeData();
    addApp(QStringLiteral("Profiler"), QStringLiteral("1,2,P,"), {{QStringLiteral("P"), atProfiler}});
    start({QStringLiteral("-R")});
    ASSERT_TRUE(data->AppCommsServer->Listening());
    TestSupport::TcpTestClient client(data->AppCommsServer->ListeningPort());
    ASSERT_TRUE(client.waitConnected());
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return data->AppCommsServer->ActiveConnections() == 1; }));
    TestSupport::TRecordingNode line(NodeGps);
    const auto send = [&](TNodes nd, uint16_t kind, const QByteArray& text) {
        data->MainConnection->Send(&line, nd, false, MakeGenericDataMsg(nd, kind, text));
    };
    const auto notified = [&](uint8_t op) {
        std::vector<QByteArray> out;
        for (const auto& p : client.commands())
            if (p.byte(2) == op)
                out.push_back(p.bytes);
        return out;
    };

    const QByteArray gga = "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76";
    send(NodeGps, 6, gga);   // a GPS block of another kind is not a sentence
    EXPECT_TRUE(data->ConGlobals1->GPSSentence().isEmpty());
    send(NodeGps, 5, gga);
    EXPECT_EQ(data->ConGlobals1->GPSSentence(), QString::fromLatin1(gga));
    ASSERT_TRUE(client.waitPackets(1, '#'));
    EXPECT_EQ(notified(84).size(), 1u);

    client.clear();
    send(NodeAux, 8, "not an aux line at all");
    send(NodeAux, 8, "");
    ASSERT_TRUE(client.waitPackets(1, '#'));
    TestSupport::pumpPending();
    const auto aux = notified(70);
    ASSERT_EQ(aux.size(), 1u) << "an unparsed line is still heard; an empty one is not";
    EXPECT_EQ(uint8_t(aux[0][3]), NodeAux);

    // Setting the open application again changes nothing; another one opens.
    const QPointer<TBasicAppForm> pane = form->AppList.GetApp(0);
    client.sendCommand(AppCmd::Encode(10, TAppCmdShape::String, QStringLiteral("Sonar")));
    TestSupport::pumpPending();
    EXPECT_TRUE(pane) << "not closed and opened again";
    client.sendCommand(AppCmd::Encode(10, TAppCmdShape::String, QStringLiteral("Profiler")));
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return form->OpenAppName() == QLatin1String("Profiler"); }));
    EXPECT_TRUE(ShellTest::pumpUntil([&] { return !notified(8).empty(); })) << "the new current application is told";
}

// A log from a program whose settings hold no applications (the single-sonar program without
// the sample's keys) still replays; the status says why no pane shows.
TEST_F(ShellStart, ALogNamingNoApplicationReplaysWithAStatus)
{
    makeData();
    const QString log = dir.filePath(QStringLiteral("other.V4LOG"));
    const QString ownPath = reg().RegPath();
    reg().SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Pellix"));
    reg().WriteString(QStringLiteral("Heads\\Sonar 2"), QStringLiteral("Node"), QStringLiteral("2"));
    ASSERT_TRUE(data->Logger->LogOnFile(log, true)) << qPrintable(data->Logger->LastStatus());
    for (int i = 0; i < 5; ++i) {
        TConMsg m(uint16_t(ConMsgHeaderSize + 8));
        m.setTx(2);
        m.setRx(NodeConsole);
        m.setMsgType(2);
        m.setSeq(SeqSingle);
        m.setNode(2);
        data->Logger->LogMsg(m);
    }
    data->Logger->LogOff();
    reg().SetRegPath(ownPath);

    start({QStringLiteral("-P"), QStringLiteral("-R"), log});
    EXPECT_TRUE(data->Logger->IsReplaying()) << qPrintable(data->Logger->LastStatus());
    EXPECT_EQ(form->StatusPanels[5]->text(),
              QStringLiteral("The log names no application to open; it replays without one"));
    EXPECT_EQ(form->AppList.Count(), 0);
    // The message is a passing one.
    form->TimerClientTimer();
    form->TimerClientTimer();
    EXPECT_NE(form->StatusPanels[5]->text(),
              QStringLiteral("The log names no application to open; it replays without one"));
    data->Logger->CloseReplay();
}
