#pragma once

// The fixture of the CardGroup tests: a card group made and activated as the data module does
// it, on a main exchange, with its settings in a hive of its own that starts from the card's
// shipped default settings (the simulated card on the PCI bus, its sonar head on node 2). The
// settings store is the one the port table uses, so pseudo-terminals serve its COM ports.

#include "core/con_exchange.h"
#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "links/con_qelm_wdm.h"
#include "platform/reg_tree.h"
#include "sim/sim_qelm_card.h"
#include "support/card_group.h"
#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class CardGroup : public ::testing::Test
{
protected:
    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
    Registry::RegHive& hive = ports.hive;
    TRegistryCtrl& reg = ports.reg;
    TConExchange main;
    TTimeNow clock;
    TTimerList timers;
    std::vector<std::unique_ptr<TestSupport::TRecordingNode>> nodes;
    std::unique_ptr<TConQelmGroup> group;

    CardGroup()
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        importDefaults();
    }
    ~CardGroup() override
    {
        group.reset();
        nodes.clear();
    }

    void importDefaults() { ASSERT_TRUE(ImportRegEdit4(QString(), QStringLiteral(CARD_DEFAULTS_REG), HKEY_CURRENT_USER, true, &hive)); }

    // Made and activated as the data module does it.
    TConQelmGroup& start()
    {
        make();
        group->SetActive(true);
        return *group;
    }
    TConQelmGroup& make()
    {
        group = TestSupport::makeCardGroup(reg, main, clock, timers);
        group->Loaded();
        return *group;
    }

    // An object on list nd of the main exchange that records what reaches it.
    TestSupport::TRecordingNode& listen(TNodes nd, TPriority prio = 0)
    {
        nodes.push_back(std::make_unique<TestSupport::TRecordingNode>(nd, prio));
        nodes.back()->SetConnection(&main);
        nodes.back()->SetActive(true);
        return *nodes.back();
    }

    TSimQelmCard& sim() { return *group->SimCard(); }

    // A "Comms" channel: a device type on a COM port, enabled.
    QString channel(const QString& name, uint8_t device, int port = 0)
    {
        const QString key = QStringLiteral("Comms\\") + name;
        reg.WriteByte(key, QStringLiteral("ComDevice"), device);
        reg.WriteBool(key, QStringLiteral("Enabled"), true);
        if (port)
            reg.WriteInteger(key, QStringLiteral("Port"), port);
        return key;
    }
};
