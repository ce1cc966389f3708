#include "support/hive_test_util.h"

#include "platform/hive_codec.h"
#include "platform/reg_tree.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace HiveTest;

namespace {

// The built program, offscreen, on a hive of its own.
class VelkorApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hive = dir.filePath(QStringLiteral("Velkor.reg"));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("run")));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Data folder and single-instance socket of the test's own, and no port of a real console.
    void start(QProcess& p, const QStringList& args = {QStringLiteral("-P"), QStringLiteral("-R")})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELKOR_HIVE"), hive);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(VELKOR_EXE));
        p.setArguments(args);
        p.start();
    }

    // A sanitized console on a busy machine may take well over half a minute to start or end;
    // the waits end as soon as it has.
    static constexpr int ProcessCeilingMs = 100000;

    // Up once it holds the hive's lock (written in full); bounded, and false when it ended first.
    bool startAndWait(QProcess& p)
    {
        start(p);
        return TestSupport::pumpUntil([&] {
            return readBytes(hive + ".lock").contains('\n') || p.state() == QProcess::NotRunning;
        }, ProcessCeilingMs) && p.state() != QProcess::NotRunning;
    }

    static bool finished(QProcess& p)
    {
        return TestSupport::pumpUntil([&] { return p.state() == QProcess::NotRunning; }, ProcessCeilingMs);
    }

    QTemporaryDir dir;
    QString hive;
};

} // namespace

TEST_F(VelkorApp, SigtermAndSigintAreAnOrderlyQuit)
{
    const QByteArray golden = readBytes(QStringLiteral(TEST_DATA_DIR "/golden.reg"));
    for (int sig : {SIGTERM, SIGINT}) {
        ASSERT_TRUE(writeBytes(hive, golden));
        QProcess p;
        ASSERT_TRUE(startAndWait(p)) << p.readAllStandardError().constData();
        ASSERT_EQ(::kill(pid_t(p.processId()), sig), 0);
        ASSERT_TRUE(finished(p)) << sig;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(p.exitCode(), 0) << sig << p.readAllStandardError().constData();
        EXPECT_FALSE(QFile::exists(hive + ".lock"));
        Registry::RegHive back;
        Registry::HiveError err;
        EXPECT_TRUE(Registry::HiveCodec::read(readBytes(hive), back, &err)) << qPrintable(err.text());
        EXPECT_EQ(text(back, QStringLiteral("Software\\Brantel\\Velkor"), QStringLiteral("Caption")),
                  QStringLiteral("Velkor console"));
    }
}

// The first start on a new hive path installs the default settings and leaves them in a valid
// hive at SIGTERM.
TEST_F(VelkorApp, FirstStartCreatesTheHive)
{
    hive = dir.filePath(QStringLiteral("new/folder/Velkor.reg"));
    QProcess p;
    ASSERT_TRUE(startAndWait(p)) << p.readAllStandardError().constData();
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
    ASSERT_TRUE(finished(p));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_FALSE(QFile::exists(hive + ".lock"));
    Registry::RegHive back;
    Registry::HiveError err;
    EXPECT_TRUE(Registry::HiveCodec::read(readBytes(hive), back, &err)) << qPrintable(err.text());
    EXPECT_TRUE(back.keyExists(Registry::Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Log")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("data/Velkor/Velkor.reg"))));
    // Closed in order: the window's placement is what only closing the application writes.
    EXPECT_TRUE(value(back, QStringLiteral("Software\\Brantel\\Velkor\\Apps\\Sonar"), QStringLiteral("Position")));
}

// A second console on the same hive hands its arguments to the first and ends; the hive stays
// the first one's.
TEST_F(VelkorApp, SecondInstanceOnTheSameHiveHandsOver)
{
    QProcess first;
    ASSERT_TRUE(startAndWait(first)) << first.readAllStandardError().constData();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return QFile::exists(hive); }, ProcessCeilingMs));
    const QByteArray lockBefore = readBytes(hive + ".lock");

    QProcess second;
    start(second, {QStringLiteral("-P"), QStringLiteral("-R"), QStringLiteral("Sonar")});
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    EXPECT_EQ(readBytes(hive + ".lock"), lockBefore);

    first.terminate();
    ASSERT_TRUE(finished(first));
    EXPECT_EQ(first.exitCode(), 0);
}

// A hive held by a program that is no console (it answers no hand-over) is refused untouched.
TEST_F(VelkorApp, HiveHeldByAnotherProgramIsRefused)
{
    QProcess holder;
    holder.setProgram(QStringLiteral(HIVE_WRITER_EXE));
    holder.setArguments({hive, QStringLiteral("Held"), QStringLiteral("yes")});
    holder.start();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }, ProcessCeilingMs));
    ASSERT_TRUE(holder.readLine().startsWith("ready"));
    const QByteArray lockBefore = readBytes(hive + ".lock");

    QProcess second;
    start(second);
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(err.contains(hive)) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("in use by process %1").arg(holder.processId()))) << qPrintable(err);
    EXPECT_FALSE(QFile::exists(hive));
    EXPECT_EQ(readBytes(hive + ".lock"), lockBefore);

    holder.terminate();
    ASSERT_TRUE(finished(holder));
    EXPECT_EQ(holder.exitCode(), 0);
}

TEST_F(VelkorApp, DamagedHiveStillStarts)
{
    ASSERT_TRUE(writeBytes(hive, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex:zz\r\n"));
    QProcess p;
    ASSERT_TRUE(startAndWait(p)) << p.readAllStandardError().constData();
    p.terminate();
    ASSERT_TRUE(finished(p));
    EXPECT_EQ(p.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QLatin1String("line 4: bad hex pair"))) << qPrintable(err);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Velkor.reg.corrupt-*")}).size(), 1);
    Registry::RegHive back;
    EXPECT_TRUE(Registry::HiveCodec::read(readBytes(hive), back)) << "a fresh hive at the old path";
    EXPECT_TRUE(back.keyExists(Registry::Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Log")))
        << "with the defaults in it";
}
