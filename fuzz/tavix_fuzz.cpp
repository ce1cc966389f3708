// Tavix messages reaching a pod's controllers: data, configuration, version and alives from the
// pod, and parameter messages a peer console may put on its list. The first byte sets the
// scene (logging, the pod's image type, its stored parameters and which controller hears the
// messages); the master of node 50 has a watcher below it and a recorder in the peers' place.
// What must hold after each message: the parameters are the stored ones, every parameter
// message that goes out is whole and carries them, only the master talks to the pod, one
// message sets off at most one data request, and no index reads outside the record.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "instruments/pod/con_tavix.h"
#include "platform/reg_tree.h"

#include <array>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr TNodes PodNode = 50;
const QString MasterKey = QStringLiteral("Heads\\Tavix 50");
const QString WatcherKey = QStringLiteral("Heads\\Tavix 50 Watch");

// The types a byte picks from: the pod's two messages first, then what a head sends besides.
constexpr uint8_t Types[] = {mtTavixData, mtTavixParams, mtBBUserData, mtVersionData, mtAlive, mtTavixData};

struct Rig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    Fuzz::ExchangeRig ex;
    TestSupport::TRecordingNode obs{"obs", PodNode, 1};
    std::unique_ptr<TConTavix> master, watcher;
    std::array<uint8_t, TavixMsg::ParamsCount> stored{};

    explicit Rig(uint8_t scene)
    {
        for (size_t i = 0; i < stored.size(); ++i)
            stored[i] = uint8_t((scene >> (i % 4)) & 3);
        for (const QString& k : {MasterKey, WatcherKey}) {
            reg.WriteInteger(k, QStringLiteral("Node"), PodNode);
            reg.WriteBinary(k, QStringLiteral("Params"), stored.data(), int(stored.size()));
        }
        reg.WriteInteger(MasterKey, QStringLiteral("Priority"), 100);
        reg.WriteInteger(WatcherKey, QStringLiteral("Priority"), 50);
        ex.Begin(scene & 1);
        master = make(MasterKey);
        watcher = make(WatcherKey);
        obs.SetConnection(&ex.ex);
        obs.SetActive(true);
        // The pod's version and configuration: image type 8 or another, fields from the scene.
        std::vector<uint8_t> ver(11, 0);
        LE::put32(ver.data(), 3u | (uint32_t((scene & 2) ? 8 : 5) << 8));
        toMaster(fromPod(mtVersionData, ver));
        std::vector<uint8_t> cfg(250, 0);
        for (size_t i = 46; i < cfg.size(); ++i)
            cfg[i] = uint8_t(scene * (i + 1));
        toMaster(fromPod(mtBBUserData, cfg));
    }
    ~Rig()
    {
        watcher->SetActive(false);
        master->SetActive(false);
        obs.SetActive(false);
        ex.End({});
    }

    std::unique_ptr<TConTavix> make(const QString& key)
    {
        auto p = std::make_unique<TConTavix>();
        p->RegCtrl = &reg;
        p->Key = key;
        ex.Attach(*p);
        p->SetActive(true);
        FUZZ_CHECK(p->Active());
        return p;
    }

    static TConMsg fromPod(uint8_t type, const std::vector<uint8_t>& payload)
    {
        TConMsg m(uint16_t(ConMsgHeaderSize + payload.size()));
        m.setTx(PodNode);
        m.setRx(NodeConsole);
        m.setMsgType(type);
        m.setSeq(SeqSingle);
        m.setNode(PodNode);
        m.setBytes(ConMsgHeaderSize, payload.data(), payload.size());
        return m;
    }
    void toMaster(const TConMsg& m) { ex.ex.Send(&ex.link, PodNode, true, m.view()); }

    static std::vector<uint8_t> retype(const uint8_t* p, size_t held)
    {
        std::vector<uint8_t> b(p, p + held);
        if (b.size() > size_t(ConMsgOffset::MsgType))
            b[ConMsgOffset::MsgType] = Types[b[ConMsgOffset::MsgType] % std::size(Types)];
        return b;
    }

    void checkParams(const TConMsg& m) const
    {
        FUZZ_CHECK(m.Length() == TavixMsg::ParamsMsgSize);
        for (int i = 0; i < TavixMsg::ParamsCount; ++i)
            FUZZ_CHECK(m.u8(size_t(TavixMsg::PayloadAt + i)) == stored[size_t(i)]);
    }

    void deliver(TConTavix& Target, const uint8_t* p, size_t held)
    {
        const std::vector<uint8_t> bytes = retype(p, held);
        Target.Write(TConMsgView(bytes.data(), bytes.size()));
        int requests = 0;
        for (const TConMsg& m : ex.link.Messages()) {
            FUZZ_CHECK(m.view().valid());
            if (m.MsgType() == mtTavixParams)
                checkParams(m);
            requests += m.MsgType() == mtSendData;
        }
        FUZZ_CHECK(requests <= 1);
        for (const TConMsg& m : obs.Messages())
            if (m.MsgType() == mtTavixParams)
                checkParams(m);
        for (const TConTavix* c : {master.get(), watcher.get()}) {
            FUZZ_CHECK(c->ParamBytes() == stored);
            FUZZ_CHECK(c->GetParam(TavixMsg::ParamsCount) == 0);
            FUZZ_CHECK(c->V55Value(4) == 0);
        }
        obs.Clear();
        ex.link.Clear();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const uint8_t scene = in.u8();
    Rig rig(scene);
    TConTavix& target = (scene & 0x80) ? *rig.watcher : *rig.master;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { rig.deliver(target, p, held); });
    return 0;
}
