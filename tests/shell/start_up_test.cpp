#include "velkor_process.h"

#include "links/link_hooks.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "shell/main_window_host.h"
#include "shell/shell_start.h"
#include "support/hive_test_util.h"
#include "support/pump.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

// What every program's main does around its window, in process where it can be, and through the
// built console where it ends the process.

namespace {

class TTestHost : public TMainWindowHost
{
public:
    QWidget* DialogParent() override { return &window; }
    void HandleVuskKey(uint8_t) override {}
    void ShowAppMessage(const QString&) override {}

    QWidget window;
};

// Runs the application's event loop until it is ended, or gives up and says so.
int execWithPatience()
{
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    patience.start(TestSupport::DefaultPatienceMs);
    return QApplication::exec();
}

} // namespace

// A quit request is orderly: a dialog waiting for an answer is turned down and the main window
// closes, so it saves; without a window the event loop ends.
TEST(StartUp, SignalsTurnDownDialogsThenCloseTheWindowOrEndTheLoop)
{
    for (const int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signo);
        TShellStart start(QStringLiteral("Test"));
        TTestHost host;
        InstallMainWindowHost(&host);
        host.window.show();
        QDialog dialog(&host.window);
        dialog.show();
        bool rejected = false;
        QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });

        ASSERT_FALSE(start.QuitRequested());
        std::raise(signo);
        EXPECT_TRUE(TestSupport::pumpUntil([&] { return !host.window.isVisible(); }));
        EXPECT_TRUE(rejected);
        EXPECT_TRUE(start.QuitRequested());
        InstallMainWindowHost(nullptr);

        // No window in view: the loop ends.
        QTimer::singleShot(0, [signo] { std::raise(signo); });
        EXPECT_EQ(execWithPatience(), 0);
    }
}

// Once asked to quit nothing may wait for an answer: the links' messages no longer open a box.
TEST(StartUp, AfterAQuitRequestLinkMessagesOpenNoBox)
{
    TShellStart start(QStringLiteral("Test"));
    start.InstallLinkHooks();
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    ASSERT_EQ(execWithPatience(), 0);
    ASSERT_TRUE(start.QuitRequested());

    bool boxOpened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxOpened = true;
            box->close();
        }
    });
    LinkMessage(QStringLiteral("port 7 cannot open"));
    TestSupport::pumpPending();
    EXPECT_FALSE(boxOpened);
}

// A hive another process holds: the program says whose it is, ends with exit 2 and leaves the
// file as it was.
TEST(StartUp, AHeldHiveEndsTheProgramAndStaysUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ShellTest::VelkorProcess v(dir.filePath(QStringLiteral("held")));
    const QByteArray text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps]\r\n"
                            "\"CurrentApp\"=\"Mine\"\r\n\r\n";
    ASSERT_TRUE(HiveTest::writeBytes(v.hive(), text));
    Registry::RegHive hive;
    Registry::HiveFile holder(hive);
    ASSERT_TRUE(holder.open(v.hive()));

    v.start({QStringLiteral("-P"), QStringLiteral("-R")});
    ASSERT_TRUE(v.finished());
    EXPECT_EQ(v.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(v.p.exitCode(), TShellStart::HeldHiveExit);
    const QString err = v.stderrText();
    EXPECT_TRUE(err.contains(QStringLiteral("Velkor: Settings file %1 is in use by process %2\n")
                                 .arg(v.hive())
                                 .arg(QCoreApplication::applicationPid())))
        << qPrintable(err);
    EXPECT_EQ(HiveTest::readBytes(v.hive()), text);
    EXPECT_EQ(holder.mode(), Registry::HiveFile::Mode::Saving) << "the holder keeps its hive";
}
