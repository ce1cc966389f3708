// Navigation records reaching the positioning node (mtQuorNavData from the hub, a peer or a
// replayed log), of any length, with the hub's alives and versions between them. The first byte
// sets the scene: logging, a replay running, the replay recomputing, a ping outstanding, each
// record computed again as a replaying window asks.
//
// After each message: a record shorter than 199 bytes is neither kept nor passed on, a whole one
// is kept byte for byte, whatever went on is whole and went on with a fix, any record re-arms the
// ping timer, and a record computed again gives back the fix the node then holds (a short one
// changes nothing).

#include "core/registry_ctrl.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "positioning/node/con_quor_nav.h"

#include <iterator>
#include <memory>
#include <vector>

namespace {

const QString QuorNavDataFuzzKey = QStringLiteral("Apps\\Usbl\\QuorNav");

constexpr uint8_t QuorNavDataFuzzTypes[] = {mtQuorNavData, mtQuorNavData, mtQuorNavData, mtAlive, mtVersionData};

struct QuorNavDataFuzzRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    Fuzz::ExchangeRig ex;
    std::unique_ptr<TConQuorNav> node;
    std::vector<TConMsg> passed;
    int fixesHanded = 0;
    bool recompute = false;

    explicit QuorNavDataFuzzRig(uint8_t scene)
    {
        ex.Begin(scene & 1);
        ex.logger.replaying = scene & 2;
        node = std::make_unique<TConQuorNav>();
        node->RegCtrl = &reg;
        node->Key = QuorNavDataFuzzKey;
        node->ReplayRecompute = scene & 4;
        node->ReplayFresh = scene & 8;
        node->OnData = [this](TConHead*, TNodes, const TConMsgView& m) { passed.push_back(TConMsg::copyOf(m)); };
        node->OnNavFix = [this](TConQuorNav*, const TConMsgView& m, const TQuorNavFix&) {
            FUZZ_CHECK(m.valid() && m.Length() >= TUSBLNavRec::MsgSize);
            ++fixesHanded;
        };
        recompute = scene & 32;
        ex.Attach(*node);
        node->SetActive(true);
        FUZZ_CHECK(node->Active());
        if (scene & 16) {
            node->ResponderPresent = true;
            node->BuildSchedule();
            node->PingTick();
        }
    }
    ~QuorNavDataFuzzRig() { ex.End({node.get()}); }

    void deliver(const uint8_t* p, size_t held)
    {
        std::vector<uint8_t> b(p, p + held);
        uint8_t type = 0;
        if (b.size() > size_t(ConMsgOffset::MsgType)) {
            type = QuorNavDataFuzzTypes[b[ConMsgOffset::MsgType] % std::size(QuorNavDataFuzzTypes)];
            b[ConMsgOffset::MsgType] = type;
        }
        const TConMsgView v(b.data(), b.size());
        // Bytes, not fields: a record may carry NaNs, which equal nothing.
        const auto before = node->LastReply().bytes();
        passed.clear();
        fixesHanded = 0;
        node->Write(v);
        if (type == mtQuorNavData && v.valid()) {
            if (v.Length() >= TUSBLNavRec::MsgSize)
                FUZZ_CHECK(node->LastReply().bytes() == TUSBLNavRec::deserialize(v).bytes());
            else
                FUZZ_CHECK(node->LastReply().bytes() == before);
            FUZZ_CHECK(node->GetPingTimerEnabled() && !node->AwaitingReply());
        }
        int records = 0;
        for (const TConMsg& m : passed) {
            FUZZ_CHECK(m.view().valid() && (m.MsgType() != mtQuorNavData || m.Length() >= TUSBLNavRec::MsgSize));
            records += m.MsgType() == mtQuorNavData;
        }
        FUZZ_CHECK(fixesHanded == records);
        if (recompute && type == mtQuorNavData) {
            const bool before = node->FixValid();
            const TQuorNavFix f = node->ReplayNavRecord(v);
            FUZZ_CHECK(f.Valid == node->FixValid());
            if (!v.valid() || v.Length() < TUSBLNavRec::MsgSize)
                FUZZ_CHECK(node->FixValid() == before);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    QuorNavDataFuzzRig rig(in.u8());
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { rig.deliver(p, held); });
    return 0;
}
