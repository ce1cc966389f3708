// Test peer: logs the test sequence through a TLogger like the console does, says
// "logged <n>" once the first n messages are accepted and their event-loop pass is over, then
// keeps logging until it is killed (or a cap is reached). Usage: log_writer <log file> <n>

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "support/recording_node.h"

#include "../log_messages.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: log_writer <log file> <n>\n");
        return 64;
    }
    const int announce = QByteArray(argv[2]).toInt();

    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    reg.WriteString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), QStringLiteral("Velkor peer"));
    TConExchange ex;
    ex.AllowRemoteConnects = false;
    TestSupport::TRecordingNode node20(QStringLiteral("rec20"), 20, 100);
    node20.params = LogTest::makeRec<TNodeParamsRec>(20, mtBBUserData, 0x20);
    node20.version = LogTest::makeRec<TNodeVersionRec>(20, mtVersionData, 0x21);
    node20.SetConnection(&ex);
    node20.SetActive(true);

    TLogger logger;
    logger.SetRegCtrl(&reg);
    logger.SetConnection(&ex);
    logger.Loaded();
    if (!logger.LogOnFile(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s\n", qPrintable(logger.LastStatus()));
        return 2;
    }
    int i = 0;
    for (; i < announce; ++i)
        logger.LogMsg(LogTest::sequenceMsg(i));
    QCoreApplication::processEvents();
    std::printf("logged %d\n", i);
    std::fflush(stdout);

    // Then on, a message per turn of the loop, until killed.
    QTimer more;
    QObject::connect(&more, &QTimer::timeout, [&] {
        if (i < announce + 100000)
            logger.LogMsg(LogTest::sequenceMsg(i++));
    });
    more.start(0);
    return app.exec();
}
