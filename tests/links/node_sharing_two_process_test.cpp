// Two consoles, each its own process: A owns the head, B drives it through A.

#include "support/pump.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::runUntil;

namespace {

constexpr int Patience = 30000;   // a hang guard

class Peer
{
public:
    Peer(const QString& name, const QTemporaryDir& dir) : name(name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELKOR_HIVE"), dir.filePath(name + QStringLiteral(".reg")));
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&proc, &QProcess::readyReadStandardOutput, [this] {
            buffer += proc.readAllStandardOutput();
            for (qsizetype at; (at = buffer.indexOf('\n')) >= 0;) {
                lines << QString::fromUtf8(buffer.left(at));
                buffer.remove(0, at + 1);
            }
        });
    }
    ~Peer()
    {
        if (proc.state() != QProcess::NotRunning) {
            send(QStringLiteral("quit"));
            proc.closeWriteChannel();
            if (!proc.waitForFinished(5000))
                proc.kill();
            proc.waitForFinished(5000);
        }
    }

    void start(const QStringList& args) { proc.start(QStringLiteral(SHARE_PEER_EXE), args); }
    void send(const QString& line) { proc.write((line + u'\n').toUtf8()); }
    // Waits for a line starting with prefix, at or after the index from; its index, or -1.
    int waitFor(const QString& prefix, int from = 0)
    {
        int found = -1;
        runUntil(
            [&] {
                for (int i = from; i < lines.size(); ++i)
                    if (lines[i].startsWith(prefix)) {
                        found = i;
                        return true;
                    }
                return proc.state() == QProcess::NotRunning;
            },
            Patience);
        return found;
    }
    QString line(int i) const { return lines.value(i); }
    int count() const { return int(lines.size()); }
    QString all() const { return name + QStringLiteral(": ") + lines.join(QStringLiteral(" | ")); }

    QProcess proc;

private:
    QString name;
    QByteArray buffer;
    QStringList lines;
};

} // namespace

TEST(NodeSharingTwoProcess, RemoteConsoleDrivesTheHeadAndItsParameters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Peer a(QStringLiteral("A"), dir), b(QStringLiteral("B"), dir);

    a.start({QStringLiteral("serve"), QStringLiteral("2")});
    const int listening = a.waitFor(QStringLiteral("listening "));
    ASSERT_GE(listening, 0) << a.all().toStdString();
    const QString port = a.line(listening).section(u' ', 1);
    ASSERT_GE(a.waitFor(QStringLiteral("cansend 1")), 0) << a.all().toStdString();

    // B attaches with the higher priority: it becomes master and A's controller may not send.
    b.start({QStringLiteral("attach"), QStringLiteral("2"), port});
    const int aLost = a.waitFor(QStringLiteral("cansend 0"));
    ASSERT_GE(aLost, 0) << a.all().toStdString();
    ASSERT_GE(b.waitFor(QStringLiteral("cansend 1")), 0) << b.all().toStdString();
    // B walks the head through its start-up by way of A.
    for (const char* step : {"alive", "version", "bbuser", "data"})
        ASSERT_GE(b.waitFor(QLatin1String(step)), 0) << step << " " << b.all().toStdString();

    int from = b.count();
    b.send(QStringLiteral("get Gain"));
    int at = b.waitFor(QStringLiteral("info "), from);
    ASSERT_GE(at, 0) << b.all().toStdString();
    EXPECT_EQ(b.line(at), QStringLiteral("info Gain,50,tkClass,TIntProp"));

    // A write from B goes through A's parameter and its bound display.
    const int aFrom = a.count();
    b.send(QStringLiteral("set Gain 70"));
    at = a.waitFor(QStringLiteral("display "), aFrom);
    ASSERT_GE(at, 0) << a.all().toStdString();
    EXPECT_EQ(a.line(at), QStringLiteral("display 70"));
    a.send(QStringLiteral("gain"));
    at = a.waitFor(QStringLiteral("gain "), aFrom);
    ASSERT_GE(at, 0) << a.all().toStdString();
    EXPECT_EQ(a.line(at), QStringLiteral("gain 70"));
    from = b.count();
    b.send(QStringLiteral("get gain"));
    at = b.waitFor(QStringLiteral("info "), from);
    ASSERT_GE(at, 0) << b.all().toStdString();
    EXPECT_EQ(b.line(at), QStringLiteral("info gain,70,tkClass,TIntProp"));

    // B leaves: A's controller is master again.
    b.send(QStringLiteral("detach"));
    ASSERT_GE(b.waitFor(QStringLiteral("detached")), 0) << b.all().toStdString();
    EXPECT_GE(a.waitFor(QStringLiteral("cansend 1"), aLost), 0) << a.all().toStdString();
}
