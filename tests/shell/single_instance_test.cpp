/*
 * Tests the single-instance hand-over over a local socket. A first TApplicata listens at
 * ServerPath and passes handed-over lines to OnParams or OnParam. A later start sends its command
 * line as one framed message and waits for a one-byte acknowledgement. Tests play the later start
 * through send, through CheckSingleInstance, or by running the built program. The first instance
 * is a component in this process, a bare QLocalServer, or the running console.
 */
#include "shell/applicata.h"

#include "shell_fixture.h"
#include "velkor_process.h"

#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Prefixes the payload with its length as 4 bytes, low byte first: a 9-byte payload starts 09 00
// 00 00.
QByteArray frame(const QByteArray& payload)
{
    QByteArray out;
    const quint32 n = quint32(payload.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    return out + payload;
}

// The flags byte leads the payload, then the lines joined by newlines as UTF-8: macro({"PARAMS",
// "x"}) is 9 payload bytes and 13 framed.
QByteArray macro(const QStringList& lines, char flags = 0)
{
    return frame(QByteArray(1, flags) + lines.join(u'\n').toUtf8());
}

// A later start seen from the socket: sends bytes, then reads the answer (empty when none came
// before the first instance closed the connection).
QByteArray send(const QString& path, const QByteArray& bytes, bool close = false)
{
    QLocalSocket s;
    s.connectToServer(path);
    // A marker that no answer can equal, so a test fails visibly when nothing listens.
    if (!s.waitForConnected(2000))
        return "<no connection>";
    s.write(bytes);
    s.flush();
    // Closing at once models a sender that gives up mid-message; nothing is read.
    if (close) {
        s.disconnectFromServer();
        return QByteArray();
    }
    // Waits until an answer arrives or the first instance drops the connection.
    ShellTest::pumpUntil([&] { return s.bytesAvailable() > 0 || s.state() != QLocalSocket::ConnectedState; });
    return s.readAll();
}

class SingleInstance : public ShellTest::ShellFixture
{
protected:
    void TearDown() override
    {
        // The serving component is released before the fixture's own teardown runs.
        first.reset();
        ShellFixture::TearDown();
    }

    // The built program as a later start on this test's hive and runtime folder.
    void runSecond(ShellTest::VelkorProcess& v, const QStringList& args)
    {
        // The child gets this process's hive and runtime folder so it looks for the first instance
        // where this process serves.
        v.env.insert(QStringLiteral("VELKOR_HIVE"), QString::fromLocal8Bit(qgetenv("VELKOR_HIVE")));
        v.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
        v.start(args);
        ASSERT_TRUE(v.finished());
        EXPECT_EQ(v.p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(v.p.exitCode(), 0) << qPrintable(v.stderrText());
        // A handed-over start must end before opening the hive, which would leave a .lock file
        // beside it.
        EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(qgetenv("VELKOR_HIVE")) + ".lock")) << "it never took the hive";
    }

    // The first instance: serving, recording what it gets.
    void serve(QWidget* owner)
    {
        // ProgramID and HivePath are set before Loaded because ServerPath is derived from them.
        // The owner is passed because a component without one does not serve.
        first = std::make_unique<TApplicata>(owner);
        first->ProgramID = QStringLiteral("TESTQWERTX");
        first->HivePath = dir.filePath(QStringLiteral("Velkor.reg"));
        first->OnParams = [this](QObject*, const QStringList& p) { received.append(p); };
        first->OnParam = [this](QObject*, const QString& p) { single.append(p); };
        first->Loaded();
        ASSERT_EQ(first->InstanceCount(), 1);
    }

    QWidget window;
    std::unique_ptr<TApplicata> first;
    QList<QStringList> received;
    QStringList single;
};

} // namespace

TEST_F(SingleInstance, HandedOverArgumentsReachTheFirstInstance)
{
    serve(&window);
    const QString path = first->ServerPath();
    // The server path holds ProgramID followed by a dash.
    EXPECT_TRUE(path.contains(QLatin1String("TESTQWERTX-"))) << qPrintable(path);

    // PARAMS hands its remaining lines over as one list, and a line with a space is kept whole.
    EXPECT_EQ(send(path, macro({"PARAMS", "-S", "two words", "Sonar"})), "\x06");
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], (QStringList{"-S", "two words", "Sonar"}));

    // PARAM hands each remaining line over separately, one OnParam call per line.
    EXPECT_EQ(send(path, macro({"PARAM", "a", "b", "c"})), "\x06");
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return single.size() == 3; }));
    EXPECT_EQ(single, (QStringList{"a", "b", "c"}));

    // Other macros, and none at all, are acknowledged and ignored.
    EXPECT_EQ(send(path, macro({"OPEN", "x"})), "\x06");
    // Flags 1 with no lines at all.
    EXPECT_EQ(send(path, macro({}, 1)), "\x06");
    TestSupport::pumpPending();
    EXPECT_EQ(received.size(), 1);
}

TEST_F(SingleInstance, BadHandOversAreDroppedAndServingGoesOn)
{
    serve(&window);
    const QString path = first->ServerPath();
    QByteArray big(4, '\0');
    // A length prefix two bytes past 64 KiB, followed by far fewer bytes than it claims.
    const quint32 huge = 64 * 1024 + 2;
    for (int i = 0; i < 4; ++i)
        big[i] = char((huge >> (8 * i)) & 0xFF);
    struct Case { const char* what; QByteArray bytes; bool close; };
    // Each bad frame gets an empty answer: the connection closes with nothing sent back. The
    // unfinished case is the 4-byte length and 5 of its 9 payload bytes, then a close; the
    // not-UTF-8 case ends in two bytes invalid in UTF-8.
    const Case cases[] = {
        {"over 64 KiB", big + QByteArray(1000, 'x'), false},
        {"empty frame", frame(QByteArray()), false},
        {"not UTF-8", frame(QByteArray("\x00PARAMS\n\xff\xfe", 10)), false},
        {"unfinished", macro({"PARAMS", "x"}).left(9), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(path, c.bytes, c.close), QByteArray()) << c.what;
    TestSupport::pumpPending();
    EXPECT_TRUE(received.isEmpty());

    // Serving goes on after the bad frames.
    EXPECT_EQ(send(path, macro({"PARAMS", "after"})), "\x06");
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], QStringList{"after"});
}

TEST_F(SingleInstance, HandOversBeforeTheMainWindowWaitForIt)
{
    // Start-up's check: the first instance listens at once but has no handler yet.
    EXPECT_TRUE(CheckSingleInstance(QStringLiteral("TESTQWERTX"), dir.filePath(QStringLiteral("Velkor.reg")), {}));
    QString path;
    {
        TApplicata unowned;   // a component without owner does not serve
        unowned.ProgramID = QStringLiteral("TESTQWERTX");
        unowned.HivePath = dir.filePath(QStringLiteral("Velkor.reg"));
        unowned.OnParams = [this](QObject*, const QStringList& p) { received.append(p); };
        unowned.Loaded();
        path = unowned.ServerPath();
        // The unowned component still acknowledges, but nothing reaches OnParams while it lives.
        EXPECT_EQ(send(path, macro({"PARAMS", "early"}, 1)), "\x06");
        TestSupport::pumpPending();
        EXPECT_TRUE(received.isEmpty());
    }
    serve(&window);
    // Once an owned instance serves, the lines handed over earlier are delivered.
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], QStringList{"early"});
}

TEST_F(SingleInstance, ALaterStartHandsOverAndEnds)
{
    // The first instance here is a bare listener that acknowledges, or never does.
    for (bool answers : {true, false}) {
        // Stops any serving left from earlier so the bare listener can take the path.
        TApplicata::StopServing();
        QLocalServer server;
        QByteArray got;
        QString path;
        {
            // Never Loaded; used only to compute the path for this ProgramID and hive.
            TApplicata probe;
            probe.ProgramID = QStringLiteral("TESTQWERTX");
            probe.HivePath = dir.filePath(QStringLiteral("Velkor.reg"));
            path = probe.ServerPath();
        }
        // Removes a leftover socket file at the path before listening.
        QLocalServer::removeServer(path);
        ASSERT_TRUE(server.listen(path));
        QObject::connect(&server, &QLocalServer::newConnection, [&] {
            QLocalSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QLocalSocket::readyRead, [&, s] {
                got += s->readAll();
                // Answers once the length prefix and the flags byte are in; in the silent round it
                // never answers.
                if (answers && got.size() >= 4 + 1)
                    s->write("\x06");
            });
        });
        TApplicata::THandOver result = TApplicata::hoNone;
        QString error;
        // The later start gets false. It waits up to 10 s for the acknowledgement, or 300 ms in
        // the silent round, so that round ends quickly.
        EXPECT_FALSE(CheckSingleInstance(QStringLiteral("TESTQWERTX"), dir.filePath(QStringLiteral("Velkor.reg")),
                                         {"-P", "Sonar"}, &result, &error, answers ? 10000 : 300));
        EXPECT_EQ(got, macro({"PARAMS", "-P", "Sonar"}, 1)) << answers;
        EXPECT_EQ(result, answers ? TApplicata::hoAcknowledged : TApplicata::hoNoAnswer);
        EXPECT_EQ(error.isEmpty(), answers) << qPrintable(error);
    }
}

TEST_F(SingleInstance, TheSocketOfADeadInstanceIsTakenOver)
{
    QString path;
    {
        TApplicata probe;
        probe.ProgramID = QStringLiteral("TESTQWERTX");
        probe.HivePath = dir.filePath(QStringLiteral("Velkor.reg"));
        path = probe.ServerPath();
    }
    // A socket file nobody listens on, as a crashed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    // The path plus its terminating zero must fit sun_path.
    ASSERT_LT(size_t(p.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    // serve must still take the path over and answer.
    serve(&window);
    EXPECT_EQ(send(path, macro({"PARAMS", "x"})), "\x06");
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return received.size() == 1; }));
}

TEST_F(SingleInstance, OnlyOneComponentAtATime)
{
    auto a = std::make_unique<TApplicata>();
    // A second TApplicata while one exists throws TDuplicateError with this message.
    EXPECT_THROW(TApplicata b, TDuplicateError);
    try {
        TApplicata c;
    } catch (const TDuplicateError& e) {
        EXPECT_STREQ(e.what(), "You can have only one TApplicata component in a project");
    }
    a.reset();
    EXPECT_NO_THROW(TApplicata d);
    TApplicata e;
    // Once the first component is gone a new one may be made, and a default ProgramID is ten
    // characters, each from A to X.
    EXPECT_EQ(e.ProgramID.size(), 10);
    for (QChar c : e.ProgramID)
        EXPECT_TRUE(c >= u'A' && c <= u'X');
}

// The console in this process is the first instance; the built program is the second.
TEST_F(SingleInstance, ALaterStartHandsItsCommandLineToTheConsole)
{
    // Sonar is the app the console opens first; the later start asks for Profiler.
    makeData();
    addApp(QStringLiteral("Profiler"), QStringLiteral("1,2,P,"), {{QStringLiteral("P"), atProfiler}});
    start();
    form->show();
    ASSERT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));

    ShellTest::VelkorProcess v(dir.filePath(QStringLiteral("second")));
    runSecond(v, {QStringLiteral("Profiler")});
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return form->OpenAppName() == QLatin1String("Profiler"); }));

    // Without arguments it only brings the console forward.
    ShellTest::VelkorProcess bare(dir.filePath(QStringLiteral("bare")));
    // With no arguments, the open app stays and the console stays visible.
    runSecond(bare, {});
    TestSupport::pumpPending();
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Profiler"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SingleInstance, ALaterStartIsIgnoredWhileLogging)
{
    makeData();
    addApp(QStringLiteral("Profiler"), QStringLiteral("1,2,P,"), {{QStringLiteral("P"), atProfiler}});
    start();
    // While the logger writes to a file, a hand-over does not switch apps and logging continues.
    ASSERT_TRUE(data->Logger->LogOnFile(dir.filePath(QStringLiteral("busy.V4LOG")), true));
    ShellTest::VelkorProcess v(dir.filePath(QStringLiteral("second")));
    runSecond(v, {QStringLiteral("Profiler")});
    TestSupport::pumpPending();
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
    EXPECT_TRUE(data->Logger->IsLogging());
}
