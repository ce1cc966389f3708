#pragma once

// A profiler pair on an exchange: the master's and the slave's head keys and the application
// key in an in-memory hive, a clock and a tick list the test drives, a logger stand-in, and a
// recorder on node 255 in the links' place that keeps what the heads are sent. The heads
// themselves are played by the test: it delivers their alives, version, configuration and
// lines to each head's node list.

#include "core/con_exchange.h"
#include "core/disp_prop.h"
#include "core/registry_ctrl.h"
#include "core/sonar_params.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/profiler/con_profiler.h"
#include "platform/reg_tree.h"
#include "support/head_fixture.h"
#include "support/head_line.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <vector>

namespace ProfilerFixture {

constexpr TNodes MasterNode = 20, SlaveNode = 21;
// A version whose head type is no sonar's: the configuration then sets no frequencies.
constexpr int HeadVersionType = 5;
inline const QString VelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString AppKey = QStringLiteral("Apps\\Profiler\\Profiler");
inline const QString MasterKey = QStringLiteral("Heads\\Prf");
inline const QString SlaveKey = QStringLiteral("Heads\\PrfSlave");

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

// A profile line of a few samples from head tx; records after the samples when given.
inline TConMsg profileLine(TNodes tx, std::vector<uint16_t> samples = {100, 200, 300},
                           TestSupport::Bytes records = {})
{
    TestSupport::ProfileLine l;
    l.tx = tx;
    l.samples = std::move(samples);
    l.records = std::move(records);
    TConMsg m = l.build();
    if (!l.records.empty())
        m.setU8(HeadData::Flags, HeadData::RecordsFollow);
    return m;
}

struct Rig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TRecordingLogger logger;
    TRecordingNode link{"link", NodeConsole, 128};   // the links' place
    QStringList events;
    std::vector<TConMsg> prfLines;   // what OnPrfData raised

    Rig()
    {
        reg.SetRegPath(VelkorPath);
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick()
        logger.logging = true;
        ex.SetLogger(&logger);
        link.SetConnection(&ex);
        link.SetActive(true);
        reg.WriteString(AppKey, QStringLiteral("Head"), QStringLiteral("Prf"));
        reg.WriteString(AppKey, QStringLiteral("Head1"), QStringLiteral("PrfSlave"));
        reg.WriteInteger(MasterKey, QStringLiteral("Node"), MasterNode);
        reg.WriteInteger(MasterKey, QStringLiteral("Priority"), 100);
        reg.WriteString(MasterKey, QStringLiteral("RangesDM"), QStringLiteral("50,100,200"));
        reg.WriteString(MasterKey, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
        reg.WriteString(MasterKey, QStringLiteral("TxPulse"), QStringLiteral("20,400,10,30"));
        reg.WriteString(SlaveKey, QStringLiteral("Name"), QStringLiteral("Slave"));
        reg.WriteInteger(SlaveKey, QStringLiteral("Node"), SlaveNode);
        reg.WriteInteger(SlaveKey, QStringLiteral("Priority"), 100);
    }
    ~Rig() { ex.SetLogger(nullptr); }

    // A controller on the master key with the application settings read, not yet active.
    std::unique_ptr<TConProfiler> make(const QString& name = QStringLiteral("prf"))
    {
        auto p = std::make_unique<TConProfiler>();
        p->setObjectName(name);
        p->RegCtrl = &reg;
        p->Key = MasterKey;
        p->TimeNow = &clock;
        p->TimerList = &timers;
        p->SetConnection(&ex);
        p->LoadAppSettings(&reg, AppKey);
        return p;
    }

    // Events of the pair as short texts, lines kept.
    void record(TConProfiler& p)
    {
        p.OnPrfData = [this](TConHead* s, TNodes nd, const TConMsgView& m) {
            events << QStringLiteral("PrfData %1 %2").arg(s->objectName()).arg(nd);
            prfLines.push_back(TConMsg::copyOf(m));
        };
        p.OnData = [this](TConHead*, TNodes nd, const TConMsgView&) { events << QStringLiteral("Data %1").arg(nd); };
        p.OnSyncErr = [this](TConHead* s, TNodes nd) {
            events << QStringLiteral("SyncErr %1 %2").arg(s->metaObject()->className()).arg(nd);
        };
        p.OnPingSyncErr = [this](TConHead* s, TNodes nd) {
            events << QStringLiteral("PingSyncErr %1 %2").arg(s->metaObject()->className()).arg(nd);
        };
        p.OnHeadEnable = [this](TConHead*, TNodes nd) { events << QStringLiteral("HeadEnable %1").arg(nd); };
        p.OnTimeout = [this](TConHead*, TNodes nd) { events << QStringLiteral("Timeout %1").arg(nd); };
        p.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) { events << QStringLiteral("Alive %1").arg(nd); };
    }

    // A message from a head, as a link hands it to the head's node list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }

    // A head's start-up up to its first parameters: alives, version, configuration, then an
    // alive holding the configuration and asking for parameters.
    void startHead(TNodes nd)
    {
        using namespace HeadFixture;
        deliver(alive(0, 0, nd));
        deliver(alive(0, 0, nd));
        deliver(version(HeadVersionType, 5, nd));
        deliver(bbUser(0, 0, 0, nd));
        deliver(alive(AliveSentCfg, 1, nd));
    }
    // An alive of a running head holding its parameters: what waits goes out, and with
    // willSend 0 a data request follows.
    void aliveReady(TNodes nd, uint8_t willSend = 1)
    {
        deliver(HeadFixture::alive(HeadFixture::AliveSentCfg, willSend, nd));
    }

    // Head commands of sub-command sub sent to node nd, oldest first.
    std::vector<TConMsg> commands(TNodes nd, uint8_t sub) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : link.Messages())
            if (m.MsgType() == mtHeadCommand && m.Rx() == nd && m.u8(HeadCommand::SubCommandOffset) == sub)
                out.push_back(m);
        return out;
    }
    int sentTo(TNodes nd, uint8_t msgType) const
    {
        int n = 0;
        for (const TConMsg& m : link.Messages())
            n += m.MsgType() == msgType && m.Rx() == nd;
        return n;
    }
    // The block of the latest command 29 to nd (all zero when none went).
    TSonarParamsRec lastBlock(TNodes nd) const
    {
        TSonarParamsRec b;
        const auto sent = commands(nd, HeadCommand::Params);
        if (!sent.empty())
            ReadParamsCommand(sent.back(), b);
        return b;
    }
};

// Counts the changes a parameter object reports to its bound controls.
struct ChangeCount
{
    int n = 0;
    TNotifyProp watch;
    explicit ChangeCount(TProp* Prop) : watch(Prop, [this](QObject*) { ++n; }) {}
};

// The bytes of a block as text ("04 03 05 ..."), for readable golden comparisons.
inline QString hexOf(const uint8_t* p, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1").arg(p[i], 2, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

} // namespace ProfilerFixture
