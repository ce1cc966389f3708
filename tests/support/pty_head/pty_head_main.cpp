// velkor_pty_head <path> [--node N] [--tick MS] [--scene SEED] [--bathy TYPE] [--hub DATAPATH]
//
// Makes a pseudo-terminal, publishes its terminal end as a symbolic link at <path> and runs the
// simulated head behind it speaking "@" frames: an alive every tick, data requests answered one
// ping time later. A console reaches it through a serial channel whose COM number its settings
// map to <path> ("COM<n>"="<path>" on the "Comms" key). Prints "ready <path>" once the link is
// there and "console on the line" when the first bytes come; ends on SIGTERM or SIGINT, removing
// the link. With --bathy 2 or 4 the head is a bathy head of that image type on its dive. With
// --hub it is the positioning hub (node 90 unless --node says otherwise): control on <path>, its
// raw blocks as "!" frames on a second terminal published at DATAPATH, the responder and
// transponders 3 and 5 answering its pings.
//
// With --rov it is the tethered vehicle instead: each command heard is answered --delay ms later
// with a telemetry frame from the scripted --heading and --depth words (comma lists, the last
// kept), with --garbage bytes before each '@', each frame --split in two writes, --double frames
// in one write, or --silent. It prints "frames sent <n>" and "commands heard <n>" as it ends.

#include "support/pty_head_peer.h"
#include "support/pty_pair.h"
#include "support/pty_rov_peer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("A simulated sonar head behind a pseudo-terminal."));
    args.addHelpOption();
    args.addPositionalArgument(QStringLiteral("path"), QStringLiteral("Where the terminal is published."));
    const QCommandLineOption nodeOpt(QStringLiteral("node"), QStringLiteral("The head's node (2)."), QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption tickOpt(QStringLiteral("tick"), QStringLiteral("Alive period in ms (1000)."), QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption sceneOpt(QStringLiteral("scene"), QStringLiteral("Seabed scene seed (1); -1 for the test pattern."), QStringLiteral("SEED"), QStringLiteral("1"));
    const QCommandLineOption bathyOpt(QStringLiteral("bathy"), QStringLiteral("A bathy head of image type 2 or 4 (0: none)."), QStringLiteral("TYPE"), QStringLiteral("0"));
    const QCommandLineOption hubOpt(QStringLiteral("hub"), QStringLiteral("The positioning hub, its blocks published at DATAPATH."), QStringLiteral("DATAPATH"));
    const QCommandLineOption rovOpt(QStringLiteral("rov"), QStringLiteral("The tethered vehicle instead of a head."));
    const QCommandLineOption headingOpt(QStringLiteral("heading"), QStringLiteral("Vehicle: heading words (90)."), QStringLiteral("LIST"), QStringLiteral("90"));
    const QCommandLineOption depthOpt(QStringLiteral("depth"), QStringLiteral("Vehicle: depth words (350)."), QStringLiteral("LIST"), QStringLiteral("350"));
    const QCommandLineOption delayOpt(QStringLiteral("delay"), QStringLiteral("Vehicle: answer delay in ms (50)."), QStringLiteral("MS"), QStringLiteral("50"));
    const QCommandLineOption garbageOpt(QStringLiteral("garbage"), QStringLiteral("Vehicle: bytes before each frame (0)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption splitOpt(QStringLiteral("split"), QStringLiteral("Vehicle: each frame in two writes."));
    const QCommandLineOption doubleOpt(QStringLiteral("double"), QStringLiteral("Vehicle: two frames in one write."));
    const QCommandLineOption silentOpt(QStringLiteral("silent"), QStringLiteral("Vehicle: never answers."));
    args.addOptions({nodeOpt, tickOpt, sceneOpt, bathyOpt, hubOpt, rovOpt, headingOpt, depthOpt, delayOpt, garbageOpt,
                     splitOpt, doubleOpt, silentOpt});
    args.process(app);
    bool nodeOk = false, tickOk = false, sceneOk = false, bathyOk = false;
    const bool hub = args.isSet(hubOpt);
    const QString nodeText = hub && !args.isSet(nodeOpt) ? QString::number(SimUsbl::HubNode) : args.value(nodeOpt);
    const int node = nodeText.toInt(&nodeOk);
    const int tickMs = args.value(tickOpt).toInt(&tickOk);
    const int seed = args.value(sceneOpt).toInt(&sceneOk);
    const int bathy = args.value(bathyOpt).toInt(&bathyOk);
    if (args.positionalArguments().size() != 1 || !nodeOk || node < 1 || node > 254 || !tickOk || tickMs < 1 || !sceneOk
        || !bathyOk || (bathy != 0 && bathy != 2 && bathy != 4) || (hub && bathy != 0))
        args.showHelp(2);
    const bool rov = args.isSet(rovOpt);
    std::vector<TSimRov::TStep> script;
    bool delayOk = false, garbageOk = false;
    const int delayMs = args.value(delayOpt).toInt(&delayOk);
    const int garbage = args.value(garbageOpt).toInt(&garbageOk);
    if (rov) {
        const QStringList headings = args.value(headingOpt).split(QLatin1Char(','));
        const QStringList depths = args.value(depthOpt).split(QLatin1Char(','));
        for (qsizetype i = 0; i < std::max(headings.size(), depths.size()); ++i) {
            bool hOk = false, dOk = false;
            const uint heading = headings[std::min(i, headings.size() - 1)].trimmed().toUInt(&hOk);
            const uint depth = depths[std::min(i, depths.size() - 1)].trimmed().toUInt(&dOk);
            if (!hOk || !dOk || heading > 0xFFFF || depth > 0xFFFF)
                args.showHelp(2);
            script.push_back({uint16_t(heading), uint16_t(depth)});
        }
        if (hub || bathy != 0 || !delayOk || delayMs < 0 || !garbageOk || garbage < 0 || garbage > 1000)
            args.showHelp(2);
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        std::perror("velkor_pty_head: socketpair");
        return 1;
    }

    const QString path = args.positionalArguments().constFirst();
    TestSupport::PtyPair pair(path);
    if (!pair.ok()) {
        std::fprintf(stderr, "velkor_pty_head: no pseudo-terminal at %s\n", qPrintable(path));
        return 1;
    }
    std::unique_ptr<TestSupport::PtyPair> data;
    std::unique_ptr<TestSupport::PtyHeadPeer> peer;
    std::unique_ptr<TestSupport::PtyHubPeer> hubPeer;
    std::unique_ptr<TestSupport::PtyRovPeer> rovPeer;
    if (rov) {
        rovPeer = std::make_unique<TestSupport::PtyRovPeer>(pair, delayMs);
        TSimRov& v = rovPeer->rov;
        v.Script = script;
        v.Garbage = QByteArray(garbage, 'x');
        v.SplitFrame = args.isSet(splitOpt);
        v.TwoFrames = args.isSet(doubleOpt);
        v.Silent = args.isSet(silentOpt);
    } else if (hub) {
        data = std::make_unique<TestSupport::PtyPair>(args.value(hubOpt));
        if (!data->ok()) {
            std::fprintf(stderr, "velkor_pty_head: no pseudo-terminal at %s\n", qPrintable(args.value(hubOpt)));
            return 1;
        }
        hubPeer = std::make_unique<TestSupport::PtyHubPeer>(pair, *data, TNodes(node));
        hubPeer->head.Usbl().Targets = {{0, Eigen::Vector3d(20, 30, -80), 20, 1},
                                        {3, Eigen::Vector3d(-40, 25, -100), 20, 3},
                                        {5, Eigen::Vector3d(60, -35, -150), 20, 5}};
    } else {
        peer = std::make_unique<TestSupport::PtyHeadPeer>(pair, TNodes(node));
        peer->paced = true;
        if (bathy != 0)
            peer->head.SetBathy(bathy);
        else if (seed >= 0)
            peer->head.SetSeabedScene(uint32_t(seed));
    }

    // A signal may come while a write waits for a console that has gone: that write gives up, so
    // the program ends at once rather than after the write's ceiling.
    QSocketNotifier quit(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, [&] {
        pair.abandoned = true;
        if (data)
            data->abandoned = true;
        QCoreApplication::quit();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    QTimer ticker;
    bool heard = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!heard && !pair.received.isEmpty()) {
            heard = true;
            std::printf("console on the line\n");
            std::fflush(stdout);
        }
        // What the tests keep for inspection is of no use here.
        pair.received.clear();
        if (rovPeer) {
            // The vehicle answers what it hears; nothing is due on a tick.
        } else if (hubPeer) {
            hubPeer->frames.clear();
            hubPeer->head.ClearReceived();
            hubPeer->tick();
        } else {
            peer->frames.clear();
            peer->tick();
        }
    });
    ticker.start(tickMs);

    std::printf("ready %s\n", qPrintable(path));
    std::fflush(stdout);
    const int rc = app.exec();
    if (rovPeer) {
        std::printf("frames sent %d\ncommands heard %d\n", rovPeer->rov.FramesSent(), int(rovPeer->rov.Commands().size()));
        std::fflush(stdout);
    }
    return rc;
}
