#pragma once

// The positioning node on the head-keys rig: its key in an in-memory hive, the rig's exchange,
// clock, ticks and recording logger; the simulated hub on the links' list answering at once, or
// blocks the test builds and hands in as the hub's parts.

#include "core/con_exchange.h"
#include "positioning/node/con_quor_nav.h"
#include "sim/sim_head_node.h"
#include "sim/sim_usbl_hub.h"
#include "support/head_fixture.h"
#include "support/head_keys_rig.h"
#include "support/link_hook_capture.h"

#include <memory>
#include <vector>

namespace PositioningRig {

constexpr TNodes HubNr = 90;
inline const QString NodeKey = QStringLiteral("Apps\\Usbl\\QuorNav");

// Short blocks keep the tests quick: a 10 ms sweep in a window of 3000 samples.
inline TQuorNavParams ShortParams()
{
    TQuorNavParams p = TQuorNavParams::Default();
    p.setU32(TQuorNavParams::At::PulseLen, 10000);
    p.setU32(TQuorNavParams::At::WindowLen, 3000);
    p.setU32(TQuorNavParams::At::PostTrigLen, 500);
    return p;
}

inline SimUsbl::TParams SimParams(const TQuorNavParams& p)
{
    SimUsbl::TParams s{};
    std::copy(p.Bytes.begin(), p.Bytes.end(), s.begin());
    return s;
}

// A block cut into the hub's parts, each stamped with Time.
inline std::vector<TConMsg> PartsOf(const std::vector<uint8_t>& Block, double Time)
{
    std::vector<TConMsg> parts;
    const size_t count = std::max<size_t>(1, (Block.size() + SimUsbl::MaxPart - 1) / SimUsbl::MaxPart);
    for (size_t i = 0; i < count; ++i) {
        const size_t off = i * SimUsbl::MaxPart;
        const size_t n = std::min<size_t>(SimUsbl::MaxPart, Block.size() - off);
        TConMsg m(uint16_t(ConMsgHeaderSize + n));
        m.setTime(Time);
        m.setTx(HubNr);
        m.setRx(NodeConsole);
        m.setMsgType(mtQuorNavRuvelHsData);
        m.setSeq(uint8_t(i | (i + 1 == count ? SeqLastBit : 0)));
        m.setNode(HubNr);
        m.setBytes(ConMsgHeaderSize, Block.data() + off, n);
        parts.push_back(std::move(m));
    }
    return parts;
}

struct Rig
{
    TestSupport::THeadKeysRig keys{HubNr, QStringLiteral("\\Software\\Brantel\\Velkor")};
    TestSupport::LinkHookCapture hooks;
    std::unique_ptr<TConQuorNav> nav;
    std::unique_ptr<TSimHeadNode> hub;
    std::vector<TConMsg> records;   // what OnData saw

    ~Rig()
    {
        nav.reset();
        hub.reset();
    }

    // The node on the rig's key and exchange; active unless told otherwise.
    TConQuorNav& make(bool Activate = true)
    {
        nav = std::make_unique<TConQuorNav>();
        nav->RegCtrl = &keys.reg;
        nav->Key = NodeKey;
        nav->SetConnection(&keys.ex);
        nav->TimeNow = &keys.clock;
        nav->TimerList = &keys.timers;
        nav->OnData = [this](TConHead*, TNodes, const TConMsgView& m) { records.push_back(TConMsg::copyOf(m)); };
        if (Activate)
            nav->SetActive(true);
        return *nav;
    }

    // The simulated hub on the links' list, answering before a send returns.
    TSimHead& makeHub()
    {
        hub = std::make_unique<TSimHeadNode>(HubNr);
        hub->Head().SetUsblHub(true);
        hub->Synchronous = true;
        hub->TimeNow = &keys.clock;
        hub->SetConnection(&keys.ex);
        hub->SetActive(true);
        return hub->Head();
    }

    // Alives until the node holds the hub's configuration and the hub its parameters.
    bool handshake()
    {
        for (int i = 0; i < 6 && !(nav->HasUserCfg && hub->Head().Usbl().HasParams()); ++i)
            hub->tick();
        hub->tick();   // the hub now has its parameters: the node sends what is pending
        return nav->HasUserCfg && hub->Head().Usbl().HasParams();
    }

    // The hub's version as the node would have it, without a hub on the line.
    void giveVersion(int Revision) { keys.deliver(HeadFixture::version(15, Revision, HubNr)); }

    void deliverBlock(const std::vector<uint8_t>& Block, double Time = 45000.5)
    {
        for (const TConMsg& m : PartsOf(Block, Time))
            keys.deliver(m);
    }

    std::vector<TUSBLNavRec> fixes() const
    {
        std::vector<TUSBLNavRec> out;
        for (const TConMsg& m : records)
            if (m.MsgType() == mtQuorNavData)
                out.push_back(TUSBLNavRec::deserialize(m.view()));
        return out;
    }
};

} // namespace PositioningRig
