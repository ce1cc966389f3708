#pragma once

// A built program as a test runs it: offscreen, on a hive, data folder and runtime folder of
// the test's own, no ports of a real console unless the arguments ask for them.

#include "support/hive_test_util.h"
#include "support/pump.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace TestSupport {

class ProgramProcess
{
public:
    // Name: the program's, which names its hive file and data folder.
    ProgramProcess(const QString& root, const QString& Exe, const QString& Name)
        : root(root), exe(Exe), name(Name)
    {
        QDir().mkpath(root + QStringLiteral("/run"));
        QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELKOR_HIVE"), hive());
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    ~ProgramProcess()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    QString hive() const { return root + u'/' + name + QStringLiteral(".reg"); }
    QString dataFile(const QString& File) const { return root + QStringLiteral("/data/") + name + u'/' + File; }

    void start(const QStringList& args)
    {
        p.setProcessEnvironment(env);
        p.setProgram(exe);
        p.setArguments(args);
        p.start();
    }
    // Up once it holds the hive (its lock written in full); false when it ended first.
    bool startAndWait(const QStringList& args)
    {
        start(args);
        return TestSupport::pumpUntil([&] {
            return HiveTest::readBytes(hive() + ".lock").contains('\n') || p.state() == QProcess::NotRunning;
        }, 30000) && p.state() != QProcess::NotRunning;
    }
    bool finished(int ms = 30000)
    {
        return TestSupport::pumpUntil([&] { return p.state() == QProcess::NotRunning; }, ms);
    }
    QString stderrText() { return err += QString::fromLocal8Bit(p.readAllStandardError()); }

    QString root;
    QProcessEnvironment env;
    QProcess p;

private:
    QString exe, name;
    QString err;
};

} // namespace TestSupport
