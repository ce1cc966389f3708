#pragma once

// Tavix pod controllers on an exchange with two simulated pods behind list 255 (answering at
// once, one data message per tick), head keys and the application key in an in-memory hive, a
// clock and a tick list the test drives, a logger stand-in, and a low-priority recorder on
// pod 1's node standing in for a peer console.

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/pod/con_tavix.h"
#include "platform/reg_tree.h"
#include "sim/sim_head_node.h"
#include "support/head_fixture.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"
#include "support/test_msg.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace TavixFixture {

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;
using TestSupport::hexOf;

constexpr TNodes Pod1Node = 50, Pod2Node = 51;
inline const QString VelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString AppKey = QStringLiteral("Apps\\Tavix\\Tavix");
inline const QString Pod1Key = QStringLiteral("Heads\\Tavix 50");
inline const QString Pod2Key = QStringLiteral("Heads\\Tavix 51");

// A 36-byte record laid out by hand, field by field at its wire offset.
struct RecordBytes
{
    std::vector<uint8_t> b = std::vector<uint8_t>(36, 0);
    RecordBytes& u8(int at, uint8_t v)
    {
        b[size_t(at)] = v;
        return *this;
    }
    RecordBytes& u16(int at, uint16_t v)
    {
        LE::put16(b.data() + at, v);
        return *this;
    }
    RecordBytes& u32(int at, uint32_t v)
    {
        LE::put32(b.data() + at, v);
        return *this;
    }
};

struct Rig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TRecordingLogger logger;
    TSimHeadNode sim1{Pod1Node};
    TSimHeadNode sim2{Pod2Node};
    TRecordingNode peer{"peer", Pod1Node, 1};   // a console that watches pod 1
    std::unique_ptr<TConTavix> pod1, pod2;
    QStringList events;

    Rig()
    {
        reg.SetRegPath(VelkorPath);
        ex.AllowRemoteConnects = false;
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick()
        logger.logging = true;
        ex.SetLogger(&logger);
        for (TSimHeadNode* s : {&sim1, &sim2}) {
            s->SetConnection(&ex);
            s->Synchronous = true;
            s->Head().SetTavixPod();
            s->Head().SetLinesPerTick(1);
            s->SetActive(true);
        }
        writeHead(Pod1Key, 100, Pod1Node);
        writeHead(Pod2Key, 100, Pod2Node);
    }
    ~Rig()
    {
        pod1.reset();
        pod2.reset();
        peer.SetActive(false);
        sim1.SetActive(false);
        sim2.SetActive(false);
        ex.SetLogger(nullptr);
    }

    void writeHead(const QString& key, TPriority prio, TNodes nd)
    {
        reg.WriteInteger(key, QStringLiteral("Node"), nd);
        reg.WriteInteger(key, QStringLiteral("Priority"), prio);
    }

    // A controller on key, named and tagged as the application makes them, not yet active.
    std::unique_ptr<TConTavix> make(const QString& key, const QString& name, int tag)
    {
        auto p = std::make_unique<TConTavix>();
        p->setObjectName(name);
        p->Tag = tag;
        p->RegCtrl = &reg;
        p->Key = key;
        p->TimeNow = &clock;
        p->TimerList = &timers;
        p->SetConnection(&ex);
        return p;
    }

    // Events as short texts.
    void record(TConTavix& p)
    {
        const QString n = p.objectName();
        p.OnTavixData = [this, n](TConTavix*, const TTavixData&) { events << n + QStringLiteral(" TavixData"); };
        p.OnData = [this, n](TConHead*, TNodes, const TConMsgView&) { events << n + QStringLiteral(" Data"); };
        p.OnParams = [this, n](TConHead*, TNodes nd) { events << n + QStringLiteral(" Params %1").arg(nd); };
    }

    // Both pods' controllers made, recorded and active; the peer on pod 1's node.
    void bringUp()
    {
        pod1 = make(Pod1Key, QStringLiteral("TavixClient1"), 1);
        pod2 = make(Pod2Key, QStringLiteral("TavixClient2"), 2);
        record(*pod1);
        record(*pod2);
        pod1->SetActive(true);
        pod2->SetActive(true);
        peer.SetConnection(&ex);
        peer.SetActive(true);
    }

    // Alive periods of both pods until done holds.
    bool tickUntil(const std::function<bool()>& done, int ticks = 30)
    {
        for (int i = 0; i < ticks && !done(); ++i) {
            sim1.tick();
            sim2.tick();
        }
        return done();
    }
    // Until both controllers hold their pod's configuration and each pod its parameters.
    bool startPods()
    {
        return tickUntil([this] {
            return pod1->HasUserCfg && pod2->HasUserCfg && sim1.Head().HasParams() && sim2.Head().HasParams();
        });
    }
    int dataCount(const QString& name) const { return int(events.count(name + QStringLiteral(" TavixData"))); }
    // Until pod 1's controller has decoded n more data messages.
    bool pollPod1(int n)
    {
        const int want = dataCount(QStringLiteral("TavixClient1")) + n;
        return tickUntil([&] { return dataCount(QStringLiteral("TavixClient1")) >= want; }, 4 * n + 10);
    }

    // A message from pod 1 (or nd), as its link hands it to the pod's list.
    void fromPod(uint8_t type, const std::vector<uint8_t>& payload, TNodes nd = Pod1Node)
    {
        TSimHeadNode& s = nd == Pod2Node ? sim2 : sim1;
        const TConMsg m = HeadFixture::fromHead(type, payload, SeqSingle, nd);
        ex.Send(&s, nd, false, m);
    }

    // Messages of a type the pod got, oldest first.
    static std::vector<TConMsg> received(const TSimHeadNode& s, uint8_t msgType)
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : s.Head().Received())
            if (m.MsgType() == msgType)
                out.push_back(m);
        return out;
    }
};

} // namespace TavixFixture
