// A headless console for the two-console test, on the real libraries and its own hive
// ($VELKOR_HIVE). Commands come on stdin, one a line; events go to stdout, one a line.
//
//   share_peer serve <node>
//       owns the simulated head on <node> and a head controller (priority 100) with a display
//       bound to its "Gain"; says "listening <port>" once it serves.
//       Events: "cansend 0|1", "display <text>", "gain <value>". Commands: "gain", "quit".
//   share_peer attach <node> <port>
//       a head controller (priority 200) for <node> whose link is on the console at
//       127.0.0.1:<port>. Events: "cansend 0|1", "alive", "version", "bbuser", "data",
//       "info <text>", "names <text>", "detached". Commands: "get <name>", "names",
//       "set <name> <value>", "detach", "quit".

#include "core/con_exchange.h"
#include "core/disp_prop.h"
#include "core/registry_ctrl.h"
#include "links/con_remote_client_socket.h"
#include "links/node_sharing.h"
#include "links/remote_con_exchange.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "sim/sim_head_node.h"
#include "support/test_sonar_head.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Calls onLine for each line on stdin; quits at its end.
class StdinLines : public QObject
{
public:
    explicit StdinLines(std::function<void(const QString&)> onLine) : notifier(0, QSocketNotifier::Read), handler(std::move(onLine))
    {
        connect(&notifier, &QSocketNotifier::activated, this, [this] {
            char chunk[512];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) {
                notifier.setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            pending.append(chunk, int(n));
            for (qsizetype at; (at = pending.indexOf('\n')) >= 0;) {
                const QString line = QString::fromUtf8(pending.left(at)).trimmed();
                pending.remove(0, at + 1);
                if (!line.isEmpty())
                    handler(line);
            }
        });
    }

private:
    QSocketNotifier notifier;
    std::function<void(const QString&)> handler;
    QByteArray pending;
};

// Reports whether the controller may send, each time that changes.
void reportCanSend(TestSupport::TestSonarHead& head)
{
    auto last = std::make_shared<int>(-1);
    const auto report = [&head, last] {
        const int now = head.CanSend() ? 1 : 0;
        if (now != *last) {
            *last = now;
            say(QStringLiteral("cansend %1").arg(now));
        }
    };
    head.OnConNodeListChanged = [report](TConNode*, TNodes) { report(); };
    report();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool serving = args.size() == 3 && args[1] == QLatin1String("serve");
    const bool attaching = args.size() == 4 && args[1] == QLatin1String("attach");
    if (!serving && !attaching) {
        std::fprintf(stderr, "usage: share_peer serve <node> | share_peer attach <node> <port>\n");
        return 64;
    }
    const TNodes node = TNodes(args[2].toUInt());

    Registry::HiveFile hive(Registry::hive());
    if (!hive.open(Registry::HiveFile::defaultPath(QStringLiteral("SharePeer")))) {
        std::fprintf(stderr, "%s\n", qPrintable(hive.statusText()));
        return 2;
    }
    TRegistryCtrl settings;
    settings.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    InstallNodeSharing({0, quint16(attaching ? args[3].toUInt() : 0), &settings});

    TConExchange ex;
    TestSupport::TestSonarHead head(serving ? QStringLiteral("A") : QStringLiteral("B"), serving ? 100 : 200, node);
    std::unique_ptr<TSimHeadNode> sim;
    std::unique_ptr<TIntDispProp> gainDisplay;
    QTimer poll;

    if (serving) {
        ex.SetActive(true);
        auto* server = qobject_cast<TBasicServerSocket*>(ex.Server());
        if (!server) {
            std::fprintf(stderr, "no listener\n");
            return 3;
        }
        sim = std::make_unique<TSimHeadNode>(node);
        sim->Head().SetLinesPerTick(1);
        sim->SetConnection(&ex);
        sim->SetActive(true);
        head.SetConnection(&ex);
        head.SetActive(true);
        gainDisplay = std::make_unique<TIntDispProp>([](const QString& t) { say(QStringLiteral("display ") + t); });
        gainDisplay->IntParam = QStringLiteral("Gain");
        gainDisplay->SetControl(&head);
        reportCanSend(head);
        // The head's alive period.
        QObject::connect(&poll, &QTimer::timeout, sim.get(), [&sim] { sim->tick(); });
        poll.start(50);
        say(QStringLiteral("listening %1").arg(server->ListeningPort()));
    } else {
        ex.AllowRemoteConnects = false;
        ex.SetActive(true);
        head.RemoteConnectType = 1;
        head.ForceRemote = true;
        head.SetIP_Addr(QStringLiteral("127.0.0.1"));
        head.SetConnection(&ex);
        head.OnRemotePropertyInfo = [](TConNode*, TNodes, const QString& s) { say(QStringLiteral("info ") + s); };
        head.OnRemotePropertyNames = [](TConNode*, TNodes, const QString& s) { say(QStringLiteral("names ") + s); };
        head.SetActive(true);
        reportCanSend(head);
        // Start-up milestones, each said once.
        QObject::connect(&poll, &QTimer::timeout, &head, [&head, said = std::make_shared<QStringList>()] {
            const auto once = [&said](bool reached, const char* what) {
                if (reached && !said->contains(QLatin1String(what))) {
                    said->append(QLatin1String(what));
                    say(QLatin1String(what));
                }
            };
            once(head.alives > 0, "alive");
            once(head.versions > 0, "version");
            once(head.configs > 0, "bbuser");
            once(!head.lines.empty(), "data");
        });
        poll.start(20);
    }

    const auto toServer = [&head, node](uint8_t cmd, const QString& text) {
        auto* rex = qobject_cast<TRemoteConExchange*>(head.Connection());
        TConSocketProcessor* p = rex && rex->AttachClient() ? rex->AttachClient()->Processor() : nullptr;
        if (!p) {
            say(QStringLiteral("error not connected"));
            return;
        }
        if (text.isEmpty()) {
            QByteArray packet = TConSocketProcessor::MakeControl(node, cmd);
            p->SendControl(packet);
        } else {
            p->SendControlText(node, cmd, text);
        }
    };
    StdinLines input([&](const QString& line) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w[0] == QLatin1String("quit"))
            QCoreApplication::quit();
        else if (w[0] == QLatin1String("gain"))
            say(QStringLiteral("gain %1").arg(head.Gain()->GetValue()));
        else if (w[0] == QLatin1String("get") && w.size() == 2)
            toServer(GetPropertyInfo, w[1]);
        else if (w[0] == QLatin1String("names"))
            toServer(GetPropertyNames, {});
        else if (w[0] == QLatin1String("set") && w.size() == 3)
            toServer(SetProperty, w[1] + u',' + w[2]);
        else if (w[0] == QLatin1String("detach")) {
            head.SetActive(false);
            say(QStringLiteral("detached"));
        } else
            say(QStringLiteral("error ") + line);
    });

    const int rc = app.exec();
    poll.stop();
    head.OnConNodeListChanged = nullptr;
    gainDisplay.reset();
    head.SetActive(false);
    if (sim)
        sim->SetActive(false);
    ex.SetActive(false);
    hive.close();
    return rc;
}
