// The positioning node joining the hub's raw data parts and processing each whole block, for a
// hub of each firmware revision. The first byte sets the scene: the revision (0..7), raw parts
// logged, a replay running, and whether a genuine block comes first: the simulated hub's block
// for a target placed by the next bytes, so the whole chain from parts to a fix runs on small
// inputs. The rest of the input is parts as the hub link hands them on (any bytes, typed as raw
// data from the hub's node).
//
// After each part: nothing waits half-processed, the join holds at most one block of the
// largest size, and every navigation record the node sent is whole.

#include "core/registry_ctrl.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "positioning/node/con_quor_nav.h"
#include "sim/sim_usbl_hub.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr TNodes QuorNavRawFuzzNode = 90;
const QString QuorNavRawFuzzKey = QStringLiteral("Apps\\Usbl\\QuorNav");

struct QuorNavRawFuzzRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    Fuzz::ExchangeRig ex;
    TestSupport::TRecordingNode peer{"peer", QuorNavRawFuzzNode, 0};   // another object on the node
    std::unique_ptr<TConQuorNav> node;

    explicit QuorNavRawFuzzRig(uint8_t scene)
    {
        ex.Begin(scene & 0x08);
        ex.logger.replaying = scene & 0x20;
        node = std::make_unique<TConQuorNav>();
        node->RegCtrl = &reg;
        node->Key = QuorNavRawFuzzKey;
        node->LogRaw = scene & 0x10;
        ex.Attach(*node);
        node->SetActive(true);
        FUZZ_CHECK(node->Active());
        peer.SetConnection(&ex.ex);
        peer.SetActive(true);
        std::vector<uint8_t> ver(11, 0);
        LE::put32(ver.data(), uint32_t(scene & 0x07) | (15u << 8));
        toNode(head(mtVersionData, ver));
    }
    ~QuorNavRawFuzzRig()
    {
        peer.SetActive(false);
        ex.End({node.get()});
    }

    static TConMsg head(uint8_t type, const std::vector<uint8_t>& payload)
    {
        TConMsg m(uint16_t(ConMsgHeaderSize + payload.size()));
        m.setTx(QuorNavRawFuzzNode);
        m.setRx(NodeConsole);
        m.setMsgType(type);
        m.setSeq(SeqSingle);
        m.setNode(QuorNavRawFuzzNode);
        m.setBytes(ConMsgHeaderSize, payload.data(), payload.size());
        return m;
    }
    void toNode(const TConMsg& m) { ex.ex.Send(&ex.link, QuorNavRawFuzzNode, false, m.view()); }

    void check()
    {
        FUZZ_CHECK(!node->Processing());
        FUZZ_CHECK(node->RawJoin().Capacity() <= TQuorNavRawJoin::MaxBlock);
        FUZZ_CHECK(node->RawJoin().Size() <= node->RawJoin().Capacity());
        for (const TConMsg& m : peer.Messages())
            if (m.MsgType() == mtQuorNavData)
                FUZZ_CHECK(m.Length() == TUSBLNavRec::MsgSize);
        peer.Clear();
    }

    // The simulated hub's block for a target placed by the input, in parts.
    void genuineBlock(Fuzz::Input& in, int revision)
    {
        SimUsbl::TTarget t;
        t.Id = in.u8() % 16;
        t.Pos = Eigen::Vector3d(int16_t(in.u16()), int16_t(in.u16()), int16_t(in.u16()));
        t.SnrDb = in.u8() % 40;
        t.Seed = in.u8();
        TQuorNavParams p = TQuorNavParams::Default();
        const uint32_t n = 200 + in.u16() % 3800;
        p.setU32(TQuorNavParams::At::WindowLen, n);
        p.setU32(TQuorNavParams::At::PostTrigLen, n / 10);
        p.setU32(TQuorNavParams::At::PulseLen, 1000u * (in.u8() % 20));
        p.setU32(TQuorNavParams::At::DataPostTrigLen, in.u8() * 16u);
        node->SetParams(p);
        SimUsbl::TBlockContent b;
        std::copy(p.Bytes.begin(), p.Bytes.end(), b.Params.begin());
        b.Revision = revision;
        b.Id = t.Id;
        b.Target = &t;
        const std::vector<uint8_t> block = SimUsbl::Block(b);
        const size_t count = (block.size() + SimUsbl::MaxPart - 1) / SimUsbl::MaxPart;
        for (size_t i = 0; i < count; ++i) {
            const size_t off = i * SimUsbl::MaxPart, len = std::min<size_t>(SimUsbl::MaxPart, block.size() - off);
            TConMsg m = head(mtQuorNavRuvelHsData, std::vector<uint8_t>(block.begin() + long(off), block.begin() + long(off + len)));
            m.setSeq(uint8_t(i | (i + 1 == count ? SeqLastBit : 0)));
            toNode(m);
            check();
        }
    }

    void deliver(const uint8_t* p, size_t held)
    {
        std::vector<uint8_t> b(p, p + held);
        if (b.size() >= size_t(ConMsgHeaderSize)) {
            b[ConMsgOffset::Tx] = QuorNavRawFuzzNode;
            b[ConMsgOffset::MsgType] = mtQuorNavRuvelHsData;
        }
        node->Write(TConMsgView(b.data(), b.size()));
        check();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const uint8_t scene = in.u8();
    QuorNavRawFuzzRig rig(scene);
    if (scene & 0x80)
        rig.genuineBlock(in, scene & 0x07);
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { rig.deliver(p, held); });
    return 0;
}
