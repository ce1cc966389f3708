// A log replayed as the console replays one: the logger opens it (finishing it when its writer
// never closed it), imports its settings snapshot, and plays every record into the exchange,
// where a head controller takes what comes for its node.

#include "core/con_exchange.h"
#include "log/logger.h"
#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct Rig
{
    QTemporaryDir dir;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    TTimerList timers;
    TLogger logger;

    Rig()
    {
        FUZZ_CHECK(dir.isValid());
        ex.AllowRemoteConnects = false;
        timers.SetInterval(24 * 3600 * 1000);
        reg.SetRegPath(QStringLiteral("\\Software\\Fuzz"));
        logger.SetRegCtrl(&reg);
        logger.SetConnection(&ex);
        logger.SetTimerList(&timers);
        logger.SetLogPath(dir.path());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;
    const QString name = rig->dir.filePath(QStringLiteral("replay.V4LOG"));
    for (const QString& f : {name, LogFormat::IndexWorkName(name), LogFormat::NodesWorkName(name)})
        QFile::remove(f);
    {
        QFile f(name);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly));
        FUZZ_CHECK(f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    Fuzz::Head head(20);
    head.Priority = 100;
    head.SetConnection(&rig->ex);
    head.SetActive(true);
    if (rig->logger.ReplayFromFile(name)) {
        const int64_t n = std::min<int64_t>(rig->logger.RecordCount(), 4096);
        for (int64_t i = 1; i < n && rig->logger.IsReplaying(); ++i)
            rig->logger.PlayRecord(i);
        rig->logger.CloseReplay();
    } else {
        FUZZ_CHECK(!rig->logger.IsReplaying());
    }
    FUZZ_CHECK(rig->reg.RegPath() == QStringLiteral("\\Software\\Fuzz"));   // the console's own settings again
    head.SetActive(false);
    head.SetConnection(nullptr);
    return 0;
}
