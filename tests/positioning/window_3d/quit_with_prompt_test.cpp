// A quit signal while a modal prompt is open, from outside: a program started as the console's
// programs start (velkor_prompt_quit) holds a prompt of each kind open, then asks again and again
// as code that walks a list would; the signal ends it in order all the same.

#include "platform/hive_codec.h"
#include "platform/reg_tree.h"
#include "positioning/window_3d/pellix_nav_fixture.h"

#include "support/hive_test_util.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>

using namespace PellixNavTest;

namespace {

// A sanitized program on a busy machine may take long to start; the waits end when it has.
constexpr int StartCeilingMs = 100000;
// How long a program may take to end once signalled, whatever it was showing.
constexpr int QuitDeadlineMs = 10000;

} // namespace

TEST_F(PromptsAndSignals, AQuitSignalEndsTheProgramWhicheverPromptIsOpen)
{
    breakShipLine(5, QStringLiteral("nan"));
    const QString scene = DefaultScene::Folder() + NavWorldAssets::SceneName();
    struct Case
    {
        const char* kind;
        int signo;
    };
    // The shell's notices, questions, text and file choosers, a node operation's notice, a
    // dialog's and a menu's own loops, and the notice of a scene's refused lines.
    const Case cases[] = {{"tell", SIGTERM}, {"ask", SIGINT}, {"text", SIGTERM}, {"file", SIGTERM},
                          {"core", SIGINT},  {"dialog", SIGTERM}, {"menu", SIGTERM}, {"scene", SIGTERM}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        const QString hive = dir.filePath(QStringLiteral("quit-%1.reg").arg(QLatin1String(k.kind)));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PROMPT_QUIT_EXE), {hive, QLatin1String(k.kind), scene});
        QByteArray out;
        ASSERT_TRUE(TestSupport::pumpUntil([&] {
            out += p.readAllStandardOutput();
            return out.contains("prompt open") || p.state() == QProcess::NotRunning;
        }, StartCeilingMs));
        ASSERT_TRUE(out.contains("prompt open")) << p.readAllStandardError().constData();

        ASSERT_EQ(::kill(pid_t(p.processId()), k.signo), 0);
        QElapsedTimer quitting;
        quitting.start();
        const bool ended = TestSupport::pumpUntil([&] { return p.state() == QProcess::NotRunning; }, QuitDeadlineMs);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "still running " << quitting.elapsed() << " ms after the signal";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_FALSE(QFile::exists(hive + QStringLiteral(".lock")));
        // The window closed in order, and its last word reached the file.
        Registry::RegHive back;
        Registry::HiveError err;
        ASSERT_TRUE(Registry::HiveCodec::read(HiveTest::readBytes(hive), back, &err)) << qPrintable(err.text());
        const Registry::RegValue* closed = HiveTest::value(back, QStringLiteral("Software\\Brantel\\PromptQuit"),
                                                           QStringLiteral("Closed"));
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->toDword(), 1u);
    }
}
