#pragma once

// A console's main road on the simulated card, for whole-road tests of an application: the
// shipped default settings in a hive of their own (fragment by fragment, as the console installs
// them; the store is the port table's), the card group made and activated as the data module
// does it on a main exchange with a logger on it, a second exchange for replays, a clock, and a
// timer list that ticks only when a test calls Tick. Header only: the support library need not
// link the libraries above it.

#include "core/con_exchange.h"
#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "shell/console_parts.h"
#include "sim/sim_qelm_card.h"
#include "support/card_group.h"
#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace TestSupport {

class CardRoad
{
public:
    PortTableScope ports;
    LinkHookCapture hooks;
    TRegistryCtrl& reg = ports.reg;
    TConExchange main;
    TConExchange replayEx;   // the replay's, apart from the devices
    TTimeNow clock;
    TTimerList timers;
    QTemporaryDir logDir;
    std::unique_ptr<TLogger> logger;
    std::unique_ptr<TConQelmGroup> group;

    CardRoad()
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        const QDir defaults(QStringLiteral(VELKOR_SOURCE_DIR "/apps/velkor/defaults"));
        const QStringList files = defaults.entryList({QStringLiteral("*.reg")}, QDir::Files, QDir::Name);
        EXPECT_GT(files.size(), 1);
        for (const QString& f : files)
            EXPECT_TRUE(ImportRegEdit4(QString(), defaults.filePath(f), HKEY_CURRENT_USER, true, &ports.hive))
                << f.toStdString();
    }
    ~CardRoad()
    {
        if (logger && logger->IsLogging())
            logger->LogOff();
        group.reset();
        logger.reset();
    }
    CardRoad(const CardRoad&) = delete;
    CardRoad& operator=(const CardRoad&) = delete;

    // The logger on the main exchange, then the card group (Setup runs on it before it is
    // loaded: its event handlers); with the simulated card, its heads alive every TickMs.
    void start(int TickMs = 20, const std::function<void(TConQelmGroup&)>& Setup = {})
    {
        logger = std::make_unique<TLogger>();
        logger->UseRegistry = false;
        logger->SetRegCtrl(&reg);
        logger->SetConnection(&main);
        logger->Loaded();
        group = makeCardGroup(reg, main, clock, timers);
        if (Setup)
            Setup(*group);
        group->Loaded();
        group->SetActive(true);
        if (group->SimCard())
            group->SimCard()->SetTickInterval(TickMs);
    }

    // The parts a pane on Ex (the main exchange or the replay's) is made with: the road's clock,
    // timers and store, and the given environment node.
    TConsoleParts parts(TBasicConExchange& Ex, TConGlobals& Globals)
    {
        TConsoleParts p;
        p.Connection = &Ex;
        p.Clock = &clock;
        p.Timers = &timers;
        p.RegCtrl = &reg;
        p.Globals = &Globals;
        return p;
    }

    // The simulated card; the settings must select it.
    TSimQelmCard& card() { return *group->SimCard(); }

    // Plays a log, record by record, into the replay exchange through a logger of its own (the
    // opening plays the first).
    // Before: what to make on the replay exchange once the player is on it (a replaying pane).
    bool replay(const QString& File, const std::function<void()>& Before = {})
    {
        TLogger player;
        player.UseRegistry = false;
        player.SetRegCtrl(&reg);
        player.SetConnection(&replayEx);
        player.Loaded();
        if (Before)
            Before();
        if (!player.ReplayFromFile(File))
            return false;
        for (int64_t i = 1; i < player.RecordCount(); ++i)
            player.PlayRecord(i);
        player.CloseReplay();
        return true;
    }
};

} // namespace TestSupport
