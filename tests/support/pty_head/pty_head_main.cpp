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

#include "support/pty_head_peer.h"
#include "support/pty_pair.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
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
    args.addOptions({nodeOpt, tickOpt, sceneOpt, bathyOpt, hubOpt});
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
    if (hub) {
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
        if (hubPeer) {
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
    return app.exec();
}
