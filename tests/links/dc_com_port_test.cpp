#include "links/dc_com_port.h"
#include "serial_port_fixture.h"
#include "support/log_capture.h"
#include "support/pty_pair.h"
#include "support/pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <vector>

using TestSupport::LogCapture;
using TestSupport::PtyPair;
using TestSupport::pumpPending;
using TestSupport::pumpUntil;

namespace {

// A port on COM<n> that records its events.
struct Port
{
    TDcComPort port;
    int opened = 0, closed = 0, timeouts = 0;
    bool waitingAtClose = false;
    std::vector<QByteArray> lines;
    QByteArray bytes;

    explicit Port(int n)
    {
        port.SetPort(uint32_t(n));
        port.OnOpen = [this](QObject*) { ++opened; };
        port.OnClose = [this](QObject*) {
            ++closed;
            waitingAtClose = port.Waiting();
        };
        port.OnTmo = [this](QObject*) { ++timeouts; };
    }
    // Bytes as they come, read in each receive event.
    void readBytes()
    {
        port.SetEvents(evRxChar);
        port.OnRxChar = [this](QObject*, uint32_t n) {
            QByteArray s;
            port.ReadStr(s, int(n));
            bytes += s;
        };
    }
    void readLines()
    {
        port.SetEvents(evRxFlag);
        port.OnRxMsg = [this](QObject*, const QByteArray& line) { lines.push_back(line); };
    }
};

} // namespace

TEST_F(SerialPort, OpensAPseudoTerminalAtAnyRate)
{
    PtyPair pty(7);
    ASSERT_TRUE(pty.ok());
    struct Case
    {
        TBaudRate baud;
        uint32_t user;
        uint32_t rate;
    };
    // 14400, 56000 and user rates have no classic rate constant; each open starts from what
    // the one before left on the line, with every framing option on.
    for (const Case& c : {Case{br9600, 0, 9600}, Case{br14400, 0, 14400}, Case{br56000, 0, 56000},
                          Case{brUser, 250000, 250000}, Case{br57600, 0, 57600}, Case{brUser, 115200, 115200}}) {
        SCOPED_TRACE(c.rate);
        Port p(7);
        if (c.baud == brUser)
            p.port.SetBaudRateUser(c.user);
        else
            p.port.SetBaudRate(c.baud);
        p.port.SetParity(prMark);
        p.port.SetStopBits(sbTwoStopBits);
        p.port.FlowControl = {true, false, dtrEnable, rtsHandshake, true, true};
        p.port.Open();
        ASSERT_TRUE(p.port.Connected()) << hooks.messages.join('\n').toStdString();
        EXPECT_EQ(p.opened, 1);
        EXPECT_EQ(pty.lineRate(), c.rate);
        p.port.Close();
        EXPECT_EQ(p.closed, 1);
        EXPECT_FALSE(p.port.Active());
    }
    EXPECT_TRUE(hooks.messages.isEmpty());
}

TEST_F(SerialPort, OpenFailuresShowTheSystemTextAndWait)
{
    PtyPair pty(7);
    struct Case
    {
        const char* name;
        int port;
        bool rateZero;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing device", 9, false, "Unable to open COM9:, No such file or directory "},
        {"rate 0 would hang up", 7, true, "Unable to open COM7:, Invalid argument "},
        {"not a terminal", 8, false, "Unable to open COM8:, Inappropriate ioctl for device "},
    };
    QFile plain(ports.path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ports.table().SetDevicePath(8, plain.fileName());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.messages.clear();
        Port p(c.port);
        if (c.rateZero)
            p.port.SetBaudRateUser(0);
        p.port.Open();
        EXPECT_EQ(hooks.messages, QStringList{QString::fromLatin1(c.message)});
        EXPECT_FALSE(p.port.Connected());
        EXPECT_TRUE(p.port.Active());   // waiting for its device
        EXPECT_EQ(p.opened, 0);
        EXPECT_EQ(p.port.WriteStr("x"), 0);
        p.port.Close();
        EXPECT_FALSE(p.port.Active());
        EXPECT_EQ(p.closed, 0);
    }
}

TEST_F(SerialPort, APortHeldElsewhereIsBusy)
{
    PtyPair pty(7);
    Port a(7), b(7);
    a.port.Open();
    ASSERT_TRUE(a.port.Connected());
    b.port.Open();
    EXPECT_EQ(hooks.messages, QStringList{QStringLiteral("Unable to open COM7:, Device or resource busy ")});
    EXPECT_FALSE(b.port.Connected());
    // Once the first lets go, the waiting one takes the device by itself.
    a.port.Close();
    EXPECT_TRUE(pumpUntil([&] { return b.port.Connected(); }));
    EXPECT_EQ(b.opened, 1);
    EXPECT_EQ(hooks.messages.size(), 1);
}

TEST_F(SerialPort, AMissingDeviceOpensWhenItArrives)
{
    Port p(7);
    p.port.Open();
    ASSERT_FALSE(p.port.Connected());
    PtyPair pty(7);
    ASSERT_TRUE(pumpUntil([&] { return p.port.Connected(); }));
    EXPECT_EQ(p.opened, 1);
    EXPECT_EQ(hooks.messages.size(), 1);   // only the explicit open spoke
    p.readBytes();
    ASSERT_TRUE(pty.write("hello"));
    EXPECT_TRUE(pumpUntil([&] { return p.bytes == "hello"; }));
}

TEST_F(SerialPort, UnplugClosesAndReplugReopens)
{
    PtyPair pty(7);
    Port p(7);
    p.readBytes();
    p.port.Open();
    ASSERT_TRUE(p.port.Connected());
    pty.write("one");
    ASSERT_TRUE(pumpUntil([&] { return p.bytes == "one"; }));

    pty.unplug();
    ASSERT_TRUE(pumpUntil([&] { return p.closed == 1; }));
    EXPECT_TRUE(p.waitingAtClose);
    EXPECT_FALSE(p.port.Connected());
    EXPECT_TRUE(p.port.Active());
    EXPECT_EQ(p.port.WriteStr("lost"), 0);   // nothing goes to the closed device

    pty.replug();
    ASSERT_TRUE(pumpUntil([&] { return p.port.Connected(); }));
    EXPECT_EQ(p.opened, 2);
    EXPECT_TRUE(hooks.messages.isEmpty());
    pty.write("two");
    EXPECT_TRUE(pumpUntil([&] { return p.bytes == "onetwo"; }));
    EXPECT_EQ(p.port.WriteStr("back"), 4);
    EXPECT_TRUE(pty.waitForReceived(4));
    EXPECT_EQ(pty.received, "back");
}

TEST_F(SerialPort, AWriteToAVanishedDeviceFailsAsConfigured)
{
    for (bool raise : {true, false}) {
        SCOPED_TRACE(raise);
        PtyPair pty(7);
        Port p(7);
        p.port.RaiseErrors = raise;
        p.port.Open();
        ASSERT_TRUE(p.port.Connected());
        pty.unplug();   // the port has not seen the hang-up yet
        if (raise) {
            try {
                p.port.WriteStr("x");
                ADD_FAILURE() << "no exception";
            } catch (const EComIO& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Operation failed: 5"));
            }
        } else {
            EXPECT_EQ(p.port.WriteStr("x"), 0);
        }
        EXPECT_TRUE(pumpUntil([&] { return p.closed == 1; }));
    }
}

// A device that stops reading: writes still return at once and whole, what the terminal cannot
// hold waits in the port up to its bound (later writes are refused whole, never cut), the event
// loop keeps turning, and once the device reads again every byte accepted arrives in order.
TEST_F(SerialPort, AStalledLineNeitherBlocksNorGrowsWithoutBound)
{
    PtyPair pty(7);
    pty.setReading(false);
    Port p(7);
    constexpr int Bound = 256 * 1024;
    p.port.SetWriteBufSize(Bound);
    // A short budget: a write that waits for the device shows as a short count, not a hang.
    p.port.Timeouts.WrTotalTOMultiplier = 0;
    p.port.Timeouts.WrTotalTOConstant = 50;
    p.port.Open();
    ASSERT_TRUE(p.port.Connected());

    constexpr int Chunk = 1000;
    constexpr int MaxChunks = 4 * 1024;   // 4 MB: far past any terminal and the bound
    QByteArray accepted;
    int refused = 0, last = 0;
    for (int i = 0; i < MaxChunks && refused == 0; ++i) {
        QByteArray chunk(Chunk, char('a' + i % 26));
        chunk.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
        last = p.port.WriteStr(chunk);
        if (last == Chunk)
            accepted += chunk;
        else
            ++refused;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(last, 0);   // refused whole: no frame is cut
    EXPECT_GE(accepted.size(), Bound - Chunk);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(pty.received.size(), 0);

    pty.setReading(true);
    ASSERT_TRUE(pty.waitForReceived(accepted.size(), 30000));
    EXPECT_EQ(pty.received.size(), accepted.size());
    EXPECT_TRUE(pty.received == accepted);
    EXPECT_EQ(p.port.WriteStr("tail"), 4);   // room again
    ASSERT_TRUE(pty.waitForReceived(accepted.size() + 4));
    EXPECT_EQ(pty.received.mid(accepted.size()), "tail");
}

TEST_F(SerialPort, LinesArriveWholeAndOverLongLinesAreDropped)
{
    PtyPair pty(7);
    Port p(7);
    p.readLines();
    std::vector<QByteArray> monitored;
    p.port.MonitorLine = [&](const QByteArray& l) { monitored.push_back(l); };
    p.port.SetReadBufSize(256);   // smaller than the long line: it must not stall the port
    p.port.Open();
    ASSERT_TRUE(p.port.Connected());

    pty.write("$GPGGA,1");
    pumpUntil([&] { return p.port.InQueCount() == 8; });
    pty.write("23*4F\r\nsecond\n");
    ASSERT_TRUE(pumpUntil([&] { return p.lines.size() == 2; }));
    EXPECT_EQ(p.lines[0], "$GPGGA,123*4F\r\n");
    EXPECT_EQ(p.lines[1], "second\n");

    // A line longer than 4096 bytes goes, up to its end; the next line is delivered.
    pty.write(QByteArray(5000, 'x'));
    pty.write(QByteArray(300, 'y') + "\nthird\n");
    ASSERT_TRUE(pumpUntil([&] { return p.lines.size() == 3; }));
    EXPECT_EQ(p.lines[2], "third\n");
    EXPECT_EQ(p.port.OverLongLines(), 1);
    EXPECT_EQ(monitored, p.lines);
}

// With a rest between reads and without one: a full queue stops reading (bytes the device
// holds then wake nothing) and the port reads on from where it stopped.
TEST_F(SerialPort, AFullInputQueueStopsReadingAndLosesNothing)
{
    for (const uint32_t rest : {1u, 0u}) {
        SCOPED_TRACE(rest);
        PtyPair pty(7);
        Port p(7);
        p.port.SetEvents(evRxChar | evRx80Full);
        p.port.SetReadBufSize(100);
        p.port.RxSleepTime = rest;
        int full = 0, rxChar = 0;
        bool reading = false;
        p.port.OnRx80Full = [&](QObject*) { ++full; };
        p.port.OnRxChar = [&](QObject*, uint32_t n) {
            ++rxChar;
            if (!reading)
                return;   // the owner is busy: bytes stay queued
            QByteArray s;
            p.port.ReadStr(s, int(n));
            p.bytes += s;
        };
        p.port.Open();
        QByteArray sent;
        for (int i = 0; i < 1000; ++i)
            sent.append(char('a' + i % 26));
        ASSERT_TRUE(pty.write(sent.left(100)));
        ASSERT_TRUE(pumpUntil([&] { return p.port.InQueCount() == 100; }));
        EXPECT_GE(full, 1);
        pumpPending();
        const int fullThen = full, rxCharThen = rxChar;
        ASSERT_TRUE(pty.write(sent.mid(100, 50)));   // waits in the terminal
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(full, fullThen);
        EXPECT_EQ(rxChar, rxCharThen);
        reading = true;
        pty.write(sent.mid(150));   // the terminal holds what the port does not take yet
        // A read frees room; reading goes on from where it stopped.
        QByteArray s;
        p.port.ReadStr(s, 100);
        p.bytes += s;
        ASSERT_TRUE(pumpUntil([&] { return p.bytes.size() == sent.size(); }));
        EXPECT_EQ(p.bytes, sent);
    }
}

// A handler that runs an event loop of its own (a message box) gets no receive event inside
// it; what came meanwhile is handed over after it returns. With and without a rest.
TEST_F(SerialPort, AHandlersOwnEventLoopReadsNothing)
{
    for (const uint32_t rest : {1u, 0u}) {
        SCOPED_TRACE(rest);
        PtyPair pty(7);
        Port p(7);
        p.readBytes();
        p.port.RxSleepTime = rest;
        int depth = 0, deepest = 0;
        const auto read = p.port.OnRxChar;
        p.port.OnRxChar = [&](QObject* sender, uint32_t n) {
            ++depth;
            deepest = std::max(deepest, depth);
            read(sender, n);
            if (p.bytes == "first") {
                pty.write("second");
                QEventLoop loop;
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                loop.exec();
                EXPECT_EQ(p.bytes, "first");
            }
            --depth;
        };
        p.port.Open();
        ASSERT_TRUE(pty.write("first"));
        ASSERT_TRUE(pumpUntil([&] { return p.bytes == "firstsecond"; }));
        EXPECT_EQ(deepest, 1);
    }
}

TEST_F(SerialPort, EventTimeOutFiresOnSilenceAndDeliversWaitingBytes)
{
    PtyPair pty(7);
    Port p(7);
    p.port.SetEvents(evRxFlag);   // only the event character wakes the owner
    p.port.SetEvTimeout(30);
    std::vector<uint32_t> flagged;
    p.port.OnRxFlag = [&](QObject*, uint32_t n) {
        flagged.push_back(n);
        QByteArray s;
        p.port.ReadStr(s, int(n));
    };
    p.port.Open();
    ASSERT_TRUE(pumpUntil([&] { return p.timeouts >= 2; }));
    EXPECT_TRUE(flagged.empty());
    pty.write("abc");   // no event character: the time-out hands it over
    ASSERT_TRUE(pumpUntil([&] { return !flagged.empty(); }));
    EXPECT_EQ(flagged[0], 3u);
}

TEST_F(SerialPort, SettingsReopenAnOpenPortButDataBitsDoNot)
{
    PtyPair pty(7);
    Port p(7);
    p.port.Open();
    ASSERT_TRUE(p.port.Connected());
    p.port.SetDataBits(4);
    EXPECT_EQ(p.port.DataBits(), 5);
    p.port.SetDataBits(9);
    EXPECT_EQ(p.port.DataBits(), 8);
    EXPECT_EQ(p.closed, 0);
    p.port.SetBaudRate(br57600);
    EXPECT_EQ(p.closed, 1);
    EXPECT_EQ(p.opened, 2);
    EXPECT_EQ(pty.lineRate(), 57600u);
    p.port.SetBaudRate(br57600);   // unchanged: no reopen
    EXPECT_EQ(p.opened, 2);
}

TEST_F(SerialPort, WhatTermiosCannotExpressIsLoggedOncePerOpen)
{
    PtyPair pty(7);
    LogCapture log;
    Port p(7);
    p.port.SetStopBits(sbOne5StopBits);
    p.port.FlowControl.ControlDtr = dtrHandshake;
    p.port.FlowControl.OutDsrFlow = true;
    p.port.Open();
    ASSERT_TRUE(p.port.Connected());
    const QStringList infos = log.lines(QtInfoMsg);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].contains(QStringLiteral("1.5 stop bits sent as 2")));
    EXPECT_TRUE(infos[0].contains(QStringLiteral("DTR handshake")));
    EXPECT_TRUE(infos[0].contains(QStringLiteral("DSR output flow ignored")));
}

TEST_F(SerialPort, AnExceptionInAHandlerGoesToTheMessageHook)
{
    PtyPair pty(7);
    Port p(7);
    p.port.SetEvents(evRxChar);
    int calls = 0;
    p.port.OnRxChar = [&](QObject*, uint32_t n) {
        QByteArray s;
        p.port.ReadStr(s, int(n));
        if (++calls == 1)
            throw EComIO(QStringLiteral("Operation failed: 5"));
    };
    p.port.Open();
    pty.write("a");
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    EXPECT_EQ(hooks.messages, QStringList{QStringLiteral("Operation failed: 5")});
    pty.write("b");
    EXPECT_TRUE(pumpUntil([&] { return calls == 2; }));   // the port keeps running
}

TEST_F(SerialPort, FreeRoutines)
{
    struct Scan
    {
        QByteArray buf;
        int len;
        int pos;
    };
    for (const Scan& s : {Scan{"", 0, 0}, Scan{"abc", 3, 0}, Scan{"abx", 2, 0}, Scan{"x", 1, 1},
                          Scan{"axbx", 4, 2}, Scan{QByteArray("a\0x", 3), 3, 3}}) {
        EXPECT_EQ(ScanChar('x', s.len, s.buf.constData()), s.pos) << s.buf.toStdString();
    }

    TDcComPort port;
    EXPECT_EQ(ComPortSettingsStr(&port), QStringLiteral("COM1:9600,8,N,1"));
    port.SetPort(3);
    port.SetBaudRateUser(250000);
    port.SetDataBits(7);
    port.SetParity(prEven);
    port.SetStopBits(sbOne5StopBits);
    EXPECT_EQ(ComPortSettingsStr(&port), QStringLiteral("COM3:USER,7,E,1.5"));
    port.SetParity(prSpace);
    port.SetStopBits(sbTwoStopBits);
    port.SetBaudRate(br115200);
    EXPECT_EQ(ComPortSettingsStr(&port), QStringLiteral("COM3:115200,7,S,2"));
}
