#pragma once

// An in-process exchange with a settings store over an in-memory hive, a clock and a tick list
// the test drives, and a logger stand-in: what the global values, attitude and sound nodes need.

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "platform/reg_tree.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QDateTime>

namespace GlobalsFixture {

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

inline const QString VelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
// The shipped defaults fragment of the system settings.
inline const QString SystemDefaults = QStringLiteral(VELKOR_SOURCE_DIR "/apps/velkor/defaults/20_system.reg");

struct GlobalsRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    TTimerList timers;
    uint32_t tick = 1000;
    QDateTime local{QDate(2024, 3, 1), QTime(10, 0, 0)};
    TTimeNow clock{nullptr, [this] { return tick; }, [this] { return local; }};
    TRecordingLogger logger;

    GlobalsRig()
    {
        reg.SetRegPath(VelkorPath);
        ex.AllowRemoteConnects = false;
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick()
        logger.logging = true;
        ex.SetLogger(&logger);
    }
    ~GlobalsRig() { ex.SetLogger(nullptr); }

    void attach(TConNode& n)
    {
        n.SetConnection(&ex);
        n.RegCtrl = &reg;
        n.TimeNow = &clock;
        n.TimerList = &timers;
    }
    // A recorder registered on nd, as a peer or a link would be.
    void listen(TRecordingNode& n, TNodes nd)
    {
        n.SetNode(nd);
        n.SetConnection(&ex);
        n.SetActive(true);
    }
};

} // namespace GlobalsFixture
