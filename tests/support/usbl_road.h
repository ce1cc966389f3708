#pragma once

// The positioning road on the card road: the simulated hub behind two pseudo-terminals as a hub
// is wired (its control on a Qelm serial channel, "Comms" ComDevice 1; its raw blocks on the hub
// link, ComDevice 8, node 90), the card group made from the shipped settings plus those two
// channels, and the positioning node on the main exchange. Header only: whoever includes it
// links the positioning library.

#include "core/con_exchange.h"
#include "positioning/node/con_quor_nav.h"
#include "sim/sim_usbl_hub.h"
#include "support/card_road.h"
#include "support/pty_head_peer.h"
#include "support/pty_pair.h"
#include "support/pump.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace TestSupport {

class UsblRoad
{
public:
    static constexpr TNodes HubNode = SimUsbl::HubNode;
    static constexpr int ControlCom = 17, DataCom = 18;
    static inline const QString NodeKey = QStringLiteral("Apps\\Usbl\\QuorNav");

    CardRoad road;
    PtyPair control{ControlCom};
    PtyPair data{DataCom};
    PtyHubPeer hub{control, data};
    std::unique_ptr<TConQuorNav> nav;
    std::vector<TUSBLNavRec> fixes;   // every record the node passed on
    int alives = 0;

    UsblRoad()
    {
        TRegistryCtrl& r = road.reg;
        const QString ctl = QStringLiteral("Comms\\UsblHub"), hs = QStringLiteral("Comms\\UsblHubHs");
        r.WriteByte(ctl, QStringLiteral("ComDevice"), 1);
        r.WriteBool(ctl, QStringLiteral("Enabled"), true);
        r.WriteInteger(ctl, QStringLiteral("Port"), ControlCom);
        r.WriteByte(hs, QStringLiteral("ComDevice"), 8);
        r.WriteBool(hs, QStringLiteral("Enabled"), true);
        r.WriteInteger(hs, QStringLiteral("Port"), DataCom);
        r.WriteInteger(hs, QStringLiteral("Node"), HubNode);
    }
    ~UsblRoad() { nav.reset(); }
    UsblRoad(const UsblRoad&) = delete;
    UsblRoad& operator=(const UsblRoad&) = delete;

    // A positioning node on Ex with the road's store, clock and ticks.
    std::unique_ptr<TConQuorNav> makeNode(TBasicConExchange& Ex, std::vector<TUSBLNavRec>* Fixes)
    {
        auto n = std::make_unique<TConQuorNav>();
        n->RegCtrl = &road.reg;
        n->Key = NodeKey;
        n->TimeNow = &road.clock;
        n->TimerList = &road.timers;
        n->SetConnection(&Ex);
        if (Fixes)
            n->OnData = [Fixes](TConHead*, TNodes, const TConMsgView& m) {
                if (m.MsgType() == mtQuorNavData)
                    Fixes->push_back(TUSBLNavRec::deserialize(m));
            };
        return n;
    }

    // The card group up, the hub's targets, the node pinging the IDs of Params (the responder
    // when in its ID set) after the hub's alives brought its configuration and took the
    // parameters.
    bool start(const std::vector<SimUsbl::TTarget>& Targets, TQuorNavParams Params)
    {
        road.start();
        hub.head.Usbl().Targets = Targets;
        nav = makeNode(road.main, &fixes);
        nav->OnAlive = [this](TConHead*, TNodes, const TAliveRec&) { ++alives; };
        nav->SetActive(true);
        if (!nav->Active())
            return false;
        nav->SetVOS(Params.VOS());
        Params.Bytes[TQuorNavParams::At::TransponderMode] = 1;
        nav->ResponderPresent = Params.InIDSet(0);
        nav->SetParams(Params);
        nav->SendParams();
        return handshake();
    }

    // Alive by alive: the first is heard, the second brings version and configuration, the
    // third takes the parameters to the hub.
    bool handshake()
    {
        for (int i = 0; i < 2; ++i) {
            const int seen = alives;
            hub.tick();
            if (!pumpUntil([&] { return alives > seen; }))
                return false;
        }
        if (!pumpUntil([&] { return nav->HasUserCfg; }))
            return false;
        hub.tick();
        return pumpUntil([&] { return hub.head.Usbl().HasParams(); });
    }

    // One ping of the schedule; true once its record arrived.
    bool ping(int TimeoutMs = 10000)
    {
        const size_t before = fixes.size();
        nav->PingTick();
        return pumpUntil([&] { return fixes.size() > before; }, TimeoutMs);
    }
};

// Short blocks keep a road quick (a 10 ms sweep in a window of 3000 samples); only Ids are asked.
inline TQuorNavParams ShortRoadParams(std::initializer_list<int> Ids)
{
    TQuorNavParams p = TQuorNavParams::Default();
    p.setU32(TQuorNavParams::At::PulseLen, 10000);
    p.setU32(TQuorNavParams::At::WindowLen, 3000);
    p.setU32(TQuorNavParams::At::PostTrigLen, 500);
    p.SetInIDSet(0, false);
    for (int id : Ids)
        p.SetInIDSet(id, true);
    return p;
}

} // namespace TestSupport
