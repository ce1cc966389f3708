// A log a video simulator peer could have left, for the whole-program driver's video simulator
// case: velkor_videosim_log <file> [--still]. The settings snapshot is the shipped defaults with
// "VideoSim" the current application, stored by the logger as the console stores its own; the
// records are a switch to camera video, a load of the shipped scene "SimV4_3.ini" for the
// simulator's node and a few command lists that dim the vehicle's light; with --still a last
// one switches the particles off. ".V4LOG" is added when missing. Prints the log's path last;
// exit 1 when no log was written.

#include "core/con_exchange.h"
#include "core/date_time.h"
#include "core/con_msg.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "shell/registry_ctrl_v4.h"

#include "support/video_control_msg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// "Heads\VideoSim" in the shipped defaults. A replay hands each record to the objects of its
// sender's node, so the commands carry the node as sender too, as its own frame marks do.
constexpr TNodes VideoSimNode = 243;
const QString VideoSimApp = QStringLiteral("VideoSim");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velkor"));
    const QStringList args = QCoreApplication::arguments();
    const bool still = args.size() == 3 && args[2] == QLatin1String("--still");
    if ((args.size() != 2 && !still) || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: velkor_videosim_log <file> [--still]\n");
        return 2;
    }

    // The console's own settings store on a hive of its own: the shipped defaults installed as
    // on a first start, then the video simulator made current.
    Registry::RegHive hive;
    TRegistryCtrlV4 reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    reg.SetRegRoot(rpCurrentUser);
    reg.Loaded();
    if (!reg.RootExists()) {
        std::fprintf(stderr, "velkor_videosim_log: the default settings did not install: %s\n",
                     qPrintable(reg.LastError()));
        return 1;
    }
    reg.SetCurrentApp(VideoSimApp);
    if (reg.CurrentApp() != VideoSimApp) {
        std::fprintf(stderr, "velkor_videosim_log: the defaults have no application %s\n", qPrintable(VideoSimApp));
        return 1;
    }

    TConExchange ex;
    ex.AllowRemoteConnects = false;
    TLogger logger;
    logger.UseRegistry = true;   // the snapshot goes into the log, as the console's logs carry it
    logger.SetRegCtrl(&reg);
    logger.SetConnection(&ex);
    logger.Loaded();
    if (!logger.LogOnFile(QFileInfo(args[1]).absoluteFilePath(), true)) {
        std::fprintf(stderr, "velkor_videosim_log: %s\n", qPrintable(logger.LastStatus()));
        return 1;
    }

    // A tenth of a second between records: the replay paces them as they came.
    const TDateTime start = logger.Now();
    int n = 0;
    const auto log = [&](TConMsg M) {
        M.setTime(start + double(n++) * 100 / MsPerDay);
        logger.LogMsg(M.view());
    };
    using namespace TestSupport;
    // A replay plays its first record as it opens: camera video, as the pane starts, so the
    // scene comes only when the replay runs.
    log(loadVideoMsg(VideoSimNode, VideoSimNode));
    log(loadSimulationMsg(VideoSimNode, "SimV4_3.ini", VideoSimNode));
    // The ROV's flood light dimming step by step. No camera is placed: placing one also
    // narrows its field to 0.1 at most, and the view would show little of the scene.
    for (int k = 1; k <= 4; ++k)
        log(TWorldCommandList().VehicleLight(0, 0, 0.8f - 0.1f * float(k)).Msg(VideoSimNode, true, VideoSimNode));
    if (still)
        log(TWorldCommandList().Particles(false, 20).Msg(VideoSimNode, true, VideoSimNode));
    const QString file = logger.FileName();
    logger.LogOff();
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "velkor_videosim_log: no log at %s: %s\n", qPrintable(file), qPrintable(logger.LastStatus()));
        return 1;
    }
    std::printf("%s\n", qPrintable(file));
    return 0;
}
