#include "shell_fixture.h"
#include "velkor_process.h"

#include "core/con_generic.h"
#include "core/con_globals.h"
#include "shell/app_form_classes.h"
#include "shell/v4_splitter_panel.h"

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
    EXPECT_EQ(form->StatusPanels[1]->text(), QStringLiteral("Qelm N/A"));
    EXPECT_EQ(form->StatusPanels[4]->text(), QStringLiteral("Vusk N/A"));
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

// A log named on the command line that cannot be replayed still leaves the application open.
TEST_F(ShellStart, AFailedReplayOpensTheApplication)
{
    const QString log = dir.filePath(QStringLiteral("broken.V4LOG"));
    ASSERT_TRUE(HiveTest::writeBytes(log, "not a log"));
    start({QStringLiteral("-P"), log});
    EXPECT_EQ(form->StatusPanels[5]->text(), QStringLiteral("Replay of %1 failed").arg(log));
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
    EXPECT_FALSE(data->Logger->IsReplaying());
    // The message goes at the second tick, back to what the hive said.
    form->ShowStatusText(QStringLiteral("hive saved"));
    form->TimerClientTimer();
    EXPECT_EQ(form->StatusPanels[5]->text(), QStringLiteral("Replay of %1 failed").arg(log));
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
