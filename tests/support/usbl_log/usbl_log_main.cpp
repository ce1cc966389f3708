// velkor_usbl_log <file>
//
// The positioning road of the tests as a program: the simulated hub behind two pseudo-terminals
// (control on a Qelm serial channel, raw blocks on the hub link), the card group from the shipped
// settings, and the positioning node logging its raw blocks. The node pings the responder and
// transponders 3 and 5 twice each into a log at <file> (".V4LOG" added when missing), prints the
// log's path and exits 0; 1 when the road does not come up or a ping goes unanswered.

#include "support/usbl_road.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: velkor_usbl_log <file>\n");
        return 2;
    }
    TestSupport::UsblRoad road;
    TQuorNavParams p = TQuorNavParams::Default();
    for (int id : {3, 5})
        p.SetInIDSet(id, true);
    if (!road.start({{0, Eigen::Vector3d(20, 30, -80), 20, 1}, {3, Eigen::Vector3d(-40, 25, -100), 20, 3},
                     {5, Eigen::Vector3d(60, -35, -150), 20, 5}},
                    p)) {
        std::fprintf(stderr, "velkor_usbl_log: the hub did not come up on the road\n");
        return 1;
    }
    road.nav->LogRaw = true;
    if (!road.road.logger->LogOnFile(QFileInfo(args[1]).absoluteFilePath(), true)) {
        std::fprintf(stderr, "velkor_usbl_log: no log at %s\n", qPrintable(args[1]));
        return 1;
    }
    for (int k = 0; k < 6; ++k)
        if (!road.ping()) {
            std::fprintf(stderr, "velkor_usbl_log: ping %d unanswered\n", k + 1);
            return 1;
        }
    const QString file = road.road.logger->FileName();
    road.road.logger->LogOff();
    std::printf("%s\n", qPrintable(file));
    return 0;
}
