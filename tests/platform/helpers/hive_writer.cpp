// Test peer: holds a hive file like the program does, writes one value, says "ready" and runs
// until SIGTERM/SIGINT, then closes the hive (final save) and exits 0.
// Usage: hive_writer <hive path> <value name> <value text>

#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "platform/signal_quit.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: hive_writer <hive> <name> <text>\n");
        return 64;
    }
    SignalQuit quit;
    Registry::HiveFile file(Registry::hive());
    file.setSaveDelays(3600 * 1000, 3600 * 1000);   // only the final save writes
    if (!file.open(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s\n", qPrintable(file.statusText()));
        return 2;
    }
    Registry::hive()
        .openKey(Registry::Root::CurrentUser, QStringLiteral("Software\\Brantel\\Test"), true)
        ->setValue(QString::fromLocal8Bit(argv[2]), Registry::REG_SZ,
                   Registry::RegValue::textData(QString::fromLocal8Bit(argv[3])));
    std::printf("ready %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    const int rc = app.exec();
    return file.close() ? rc : 1;
}
