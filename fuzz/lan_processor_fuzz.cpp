// Runs of message parts as a head sends a long reply: parts in and out of order, aborted, cut
// short, longer together than a message can be. A joined message is whole and ends with the
// part that completed it.

#include "core/lan_processor.h"
#include "fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    TLanProcessor lan;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView part(p, held);
        if (part.valid() && part.MsgType() == 0xFF) {
            // Raw bytes behind the join, as a controller appends them.
            lan.AppendData(p + ConMsgHeaderSize, part.PayloadSize());
        } else if (lan.AddPart(part)) {
            const TConMsgView joined = lan.GetMsg();
            FUZZ_CHECK(joined.valid());
            FUZZ_CHECK(joined.Seq() == SeqSingle);
            const int n = part.PayloadSize();
            FUZZ_CHECK(joined.Length() >= ConMsgHeaderSize + n);
            FUZZ_CHECK(std::memcmp(joined.data() + joined.Length() - n, p + ConMsgHeaderSize, size_t(n)) == 0);
        }
        FUZZ_CHECK(lan.PayloadCount() >= 0 && lan.PayloadCount() <= ConMsgMaxLength - ConMsgHeaderSize);
        FUZZ_CHECK(lan.GetMsg().Length() == 0 || lan.GetMsg().valid());
    });
    return 0;
}
