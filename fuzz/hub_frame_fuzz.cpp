// The positioning hub's high-speed serial output in arbitrary chunks with time passing between
// them: "!" frames are cut into blocks, and each block goes to the hub's node as parts that put
// together give the block back.
//
// Input: chunks of a byte of tens of milliseconds passed, a 16-bit length, the bytes.

#include "core/con_exchange.h"
#include "fuzz_support.h"
#include "links/con_quor_nav_ruvel_hs_comms.h"
#include "support/recording_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static TBasicConExchange* ex = new TBasicConExchange;
    static TestSupport::TRecordingNode* hub = [] {
        auto* n = new TestSupport::TRecordingNode("hub", 90, 100);
        n->SetConnection(ex);
        n->SetActive(true);
        return n;
    }();
    hub->Clear();

    Fuzz::Input in(data, size);
    int64_t now = 0;
    TConQuorNavRuvelHsComms link(nullptr, [&now] { return now; });
    link.SetConnection(ex);
    THubFrameCutter frames([&now] { return now; });
    QByteArray block;
    while (!in.empty()) {
        now += int64_t(in.u8()) * 10;
        frames.Append(in.chunk().toByteArray());
        while (frames.Next(block)) {
            FUZZ_CHECK(block.size() >= qsizetype(THubFrameCutter::MinBlock) &&
                       block.size() <= qsizetype(THubFrameCutter::MaxBlock));
            FUZZ_CHECK(LE::get32(reinterpret_cast<const uint8_t*>(block.constData())) == uint32_t(block.size()));
            hub->Clear();
            link.ForwardBlock(block);
            QByteArray joined;
            for (const TConMsg& m : hub->Messages())
                joined.append(reinterpret_cast<const char*>(m.data()) + ConMsgHeaderSize, m.Length() - ConMsgHeaderSize);
            FUZZ_CHECK(joined == block);
            FUZZ_CHECK(SeqIsLast(hub->Messages().back().Seq()));
        }
    }
    link.SetConnection(nullptr);
    return 0;
}
