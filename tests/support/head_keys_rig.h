#pragma once

// Head controllers that read their keys, on an exchange: the keys in an in-memory hive, a clock
// and a tick list the test drives, a logger stand-in, and a recorder on node 255 in the links'
// place that keeps what the head is sent. The test plays the head on its node (alives, version,
// configuration, data); each head's fixture adds how its controllers are made.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "platform/reg_tree.h"
#include "support/head_fixture.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace TestSupport {

struct THeadKeysRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TRecordingLogger logger;
    TRecordingNode link{"link", NodeConsole, 128};   // the links' place
    QStringList events;
    TNodes headNode;

    THeadKeysRig(TNodes HeadNode, const QString& RegPath) : headNode(HeadNode)
    {
        reg.SetRegPath(RegPath);
        ex.AllowRemoteConnects = false;
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick()
        logger.logging = true;
        ex.SetLogger(&logger);
        link.SetConnection(&ex);
        link.SetActive(true);
    }
    ~THeadKeysRig()
    {
        link.SetActive(false);
        ex.SetLogger(nullptr);
    }

    void writeHead(const QString& key, TPriority prio, TNodes nd)
    {
        reg.WriteInteger(key, QStringLiteral("Node"), nd);
        reg.WriteInteger(key, QStringLiteral("Priority"), prio);
    }
    void writeHead(const QString& key, TPriority prio) { writeHead(key, prio, headNode); }

    // A message from the head, as a link hands it to the head's node list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }

    // Start-up up to the parameters: alives, version of the image type, configuration, then an
    // alive that holds the configuration and asks for parameters.
    void startHead(int imageType, const std::vector<uint8_t>& cfg)
    {
        using namespace HeadFixture;
        deliver(alive(0, 0, headNode));
        deliver(alive(0, 0, headNode));
        deliver(version(imageType, 5, headNode));
        deliver(fromHead(mtBBUserData, cfg, SeqSingle, headNode));
        deliver(alive(AliveSentCfg | AliveNeedsParams, 1, headNode));
    }

    // What went to the links' place, by message type.
    std::vector<TConMsg> sent(uint8_t msgType) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : link.Messages())
            if (m.MsgType() == msgType)
                out.push_back(m);
        return out;
    }
    size_t loggedOf(uint8_t msgType) const
    {
        return size_t(std::count_if(logger.logged.begin(), logger.logged.end(),
                                    [msgType](const TConMsg& m) { return m.MsgType() == msgType; }));
    }
};

} // namespace TestSupport
