// The main road of a scanning sonar's lines: "@" frames as a head sends them over a serial
// line, handed on by the card group's serial card link 4 KiB at a time, cut and rebuilt,
// stamped by the group, through the main exchange to the sonar controller, written to an open
// log and drawn into a picture of radius 1000 pixels (at frames, as on screen). The stream is
// recorded from the simulated head: 8-bit lines of 500 bins stepping 16 at a time round the
// turn. Radius 0 draws nothing: the road's own share.
//
// BM_MainRoad hands the bytes to the port where its read(2) hands them on, so the figure is the
// console's own; BM_MainRoadPty writes them through a pseudo-terminal, the kernel included.

#include "bench_app.h"
#include "son_plot_setup.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "links/com_port_table.h"
#include "links/con_qelm_group.h"
#include "links/dc_com_port.h"
#include "links/v4_frame.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "sim/sim_head.h"
#include "sonar/con_sonar.h"
#include "sonar/scan_utils.h"
#include "support/head_request.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

// Stands in for read(2): the bytes are queued as the port's own reads queue them and handed on
// by the same call. False when the port would not read now (resting, handing on, or closed).
struct TDcComPortReadSeam
{
    [[gnu::noinline]] static bool Read(TDcComPort& Port, QByteArrayView Bytes)   // one place to profile
    {
        if (uint64_t(Port.inQueue.size()) + uint64_t(Bytes.size()) > Port.readBufSize || !Port.startRead())
            return false;
        const qsizetype before = Port.inQueue.size();
        Port.inQueue.append(Bytes);
        Port.handOn(before);
        return true;
    }
};

namespace {

constexpr TNodes HeadNode = 2;
constexpr int ComPort = 9;
constexpr int ReadSize = 4096;
constexpr int LinesRecorded = ScanSteps / 16;   // one turn

// The device end of the console's serial port.
struct Pty
{
    int master = -1, slave = -1;
    QString path;

    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // What the console wrote to the head.
    QByteArray read()
    {
        QByteArray out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(master, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }
    // As much of bytes as the terminal takes now.
    qsizetype write(QByteArrayView bytes)
    {
        const ssize_t n = ::write(master, bytes.data(), size_t(bytes.size()));
        return n > 0 ? n : 0;
    }
};

void appendFrame(QByteArray& stream, const TConMsgView& m)
{
    QByteArray f;
    BuildV4Frame(m, f);
    stream += f;
}

// The console's side: the settings a console without its card has for a head on a serial
// port, the card group, the sonar controller with its picture, and a log being written.
struct Console
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    QTemporaryDir dir;
    TConExchange main;
    TTimeNow clock;
    TLogger logger;
    std::unique_ptr<TConQelmGroup> group;
    std::unique_ptr<TConSonar> sonar;
    TSonPlot plot;
    int64_t pings = 0;

    Console(const QString& device, int Radius)
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        reg.WriteString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), QStringLiteral("bench"));
        TComPortTable::Instance().SetRegistry(&reg);
        TComPortTable::Instance().SetDevicePath(ComPort, device);
        reg.WriteInteger(QStringLiteral("System"), QStringLiteral("Irq"), 10);   // the card's settings, as shipped
        reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
        const QString link = QStringLiteral("Comms\\Head");
        reg.WriteByte(link, QStringLiteral("ComDevice"), 1);
        reg.WriteBool(link, QStringLiteral("Enabled"), true);
        reg.WriteInteger(link, QStringLiteral("Port"), ComPort);
        reg.WriteInteger(link, QStringLiteral("ComRxSleepTime"), 0);   // read as soon as bytes come
        const QString head = QStringLiteral("Heads\\Sonar");
        reg.WriteInteger(head, QStringLiteral("Node"), HeadNode);
        reg.WriteInteger(head, QStringLiteral("Priority"), 100);
        reg.WriteString(head, QStringLiteral("RangesDM"), QStringLiteral("500"));
        reg.WriteString(head, QStringLiteral("Steps"), QStringLiteral("16"));
        reg.WriteString(head, QStringLiteral("BinsPerMetre"), QStringLiteral("10"));

        logger.SetRegCtrl(&reg);
        main.SetLogger(&logger);
        loadSonarPicture(plot, Radius);

        group = std::make_unique<TConQelmGroup>();
        group->RegCtrl = &reg;
        group->Key = QStringLiteral("System");
        group->SetConnection(&main);
        group->TimeNow = &clock;
        group->Loaded();
        group->SetActive(true);

        sonar = std::make_unique<TConSonar>();
        sonar->RegCtrl = &reg;
        sonar->Key = head;
        sonar->TimeNow = &clock;
        sonar->SetConnection(&main);
        // As the pane does: the picture takes the controller's parse of the line.
        sonar->OnPing = [this, Radius](TConSonar*, TNodes, const TSonarPing& p) {
            if (Radius > 0)
                plot.AddPing(p, false);
            ++pings;
        };
        sonar->SetActive(true);
    }
    ~Console()
    {
        sonar.reset();
        group.reset();
        logger.LogOff();
        main.SetLogger(nullptr);
        TComPortTable::Instance().SetDevicePath(ComPort, QString());
        TComPortTable::Instance().SetRegistry(nullptr);
    }

    bool startLog() { return logger.LogOnFile(dir.filePath(QStringLiteral("road.V4LOG")), true); }
};

// The simulated head answers the console over the terminal until the controller holds its
// configuration and draws lines.
bool bringUp(Pty& pty, Console& console, TSimHead& head)
{
    TV4FrameCutter cutter(V4Sync, [] { return 0u; });
    QElapsedTimer t;
    t.start();
    int round = 0;
    while (!(console.sonar->HasUserCfg && head.HasParams() && console.pings > 0)) {
        if (t.elapsed() > 10000)
            return false;
        if (round++ % 50 == 0)
            head.tick();
        cutter.Append(pty.read());
        QByteArrayView rec;
        TConMsg m;
        while (cutter.Next(rec))
            if (RebuildV4Message(rec, m))
                head.receive(m);
        cutter.Compact();
        QByteArray out;
        while (head.TakeOutput(m))
            appendFrame(out, m);
        for (qsizetype done = 0; done < out.size(); QCoreApplication::processEvents())
            done += pty.write(QByteArrayView(out).sliced(done));
        QCoreApplication::processEvents();
    }
    return true;
}

// A turn of lines as the head sends them, with the frame ends in the stream.
QByteArray recordTurn(std::vector<qsizetype>& frameEnds)
{
    TSimHead head(HeadNode);
    TSonarParamsRec p;
    p.SetHeadControls(0x0003);   // 8-bit samples, continuous
    p.SetHeadType(2);
    p.SetRange(500, 0);
    p.SetRightLimit(ScanSteps - 1);
    p.SetAdSpan(50);
    p.SetStep(16);
    p.SetBins(500);
    head.receive(MakeParamsCommand(p, HeadNode));
    head.TakeAllOutput();
    QByteArray stream;
    for (int i = 0; i < LinesRecorded; ++i) {
        head.receive(TestSupport::headRequest(mtSendData, HeadNode));
        for (const TConMsg& m : head.TakeAllOutput()) {
            appendFrame(stream, m);
            frameEnds.push_back(stream.size());
        }
    }
    return stream;
}

// The console over the terminal, brought up by the live head, logging; the recorded turn and
// its frame ends.
struct Road
{
    Pty pty;
    std::unique_ptr<Console> console;
    TSimHead live{HeadNode};
    std::vector<qsizetype> frameEnds;
    QByteArray stream;
    int64_t pings0 = 0;

    bool setUp(benchmark::State& state)
    {
        ensureBenchApp();
        if (pty.master < 0) {
            state.SkipWithError("no pseudo-terminal");
            return false;
        }
        console = std::make_unique<Console>(pty.path, int(state.range(0)));
        if (!bringUp(pty, *console, live)) {
            state.SkipWithError("the controller did not come up");
            return false;
        }
        if (!console->startLog()) {
            state.SkipWithError("no log");
            return false;
        }
        stream = recordTurn(frameEnds);
        pings0 = console->pings;
        return true;
    }
    // Lines whose frames end within the first sent bytes of the stream, round and round.
    int64_t linesIn(int64_t sent) const
    {
        const qsizetype size = stream.size();
        const auto whole = std::upper_bound(frameEnds.begin(), frameEnds.end(), qsizetype(sent % size));
        return sent / size * int64_t(frameEnds.size()) + (whole - frameEnds.begin());
    }
    bool finish(benchmark::State& state, int64_t sent)
    {
        QElapsedTimer t;
        t.start();
        while (console->pings - pings0 < linesIn(sent)) {
            QCoreApplication::processEvents();
            if (t.elapsed() > 5000) {
                state.SkipWithError("lines went missing");
                return false;
            }
        }
        state.SetItemsProcessed(console->pings - pings0);
        state.SetBytesProcessed(sent);
        return true;
    }
};

// Each iteration is a pass of the event loop (what the last read posted, the frames) and one
// 4 KiB read's worth of the stream (round and round) handed to the port as its read would.
void BM_MainRoad(benchmark::State& state)
{
    Road road;
    if (!road.setUp(state))
        return;
    TConQelmCom* link = road.console->group->CardComLinks().value(0);
    TDcComPort* port = link ? link->ComPort()->ComPort() : nullptr;
    if (!port || !port->Connected()) {
        state.SkipWithError("no serial card link");
        return;
    }
    const QByteArray twice = road.stream + road.stream;   // every piece lies in one stretch
    const qsizetype size = road.stream.size();
    int64_t sent = 0, iterations = 0;
    for (auto _ : state) {
        const QByteArrayView piece = QByteArrayView(twice).sliced(qsizetype(sent % size), ReadSize);
        do
            QCoreApplication::processEvents();
        while (!TDcComPortReadSeam::Read(*port, piece));
        sent += ReadSize;
        if (++iterations % 16 == 0)
            road.pty.read();   // the controller's data requests, so the terminal never fills
        if (road.console->pings - road.pings0 != road.linesIn(sent)) {
            state.SkipWithError("lines went missing");
            return;
        }
    }
    road.finish(state, sent);
}
BENCHMARK(BM_MainRoad)->Arg(1000)->Arg(0)->ArgName("R")->Unit(benchmark::kMicrosecond)->UseRealTime();

// As above through the terminal: each iteration writes 4 KiB to the head's end and runs the
// console until every line that completes is drawn.
void BM_MainRoadPty(benchmark::State& state)
{
    Road road;
    if (!road.setUp(state))
        return;
    const qsizetype size = road.stream.size();
    int64_t sent = 0;
    for (auto _ : state) {
        for (qsizetype left = ReadSize; left > 0; QCoreApplication::processEvents()) {
            const qsizetype at = qsizetype(sent % size);
            const qsizetype n = road.pty.write(QByteArrayView(road.stream).sliced(at, std::min(left, size - at)));
            left -= n;
            sent += n;
        }
        QElapsedTimer t;
        t.start();
        while (road.console->pings - road.pings0 < road.linesIn(sent)) {
            QCoreApplication::processEvents();
            if (t.elapsed() > 5000) {
                state.SkipWithError("lines went missing");
                return;
            }
        }
        road.pty.read();   // the controller's data requests
    }
    road.finish(state, sent);
}
BENCHMARK(BM_MainRoadPty)->Arg(1000)->Arg(0)->ArgName("R")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
