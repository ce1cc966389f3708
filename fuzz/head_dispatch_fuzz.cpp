// Messages from a head as the links deliver them to the master head controller registered on
// an exchange: any type, any length, any sequence of parts. The first byte sets the scene (the
// head master or passive, a log being written, data requested automatically).

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

namespace {

constexpr TNodes HeadNode = 20;

using Rig = Fuzz::ExchangeRig;

// Whatever a view says, it never reaches past Length, and Length never past the bytes held.
void checkView(const TConMsgView& v, const uint8_t* p, size_t held)
{
    const uint16_t len = held >= 2 ? uint16_t(p[0] | (p[1] << 8)) : 0;
    FUZZ_CHECK(v.valid() == (held >= 15 && len >= 15 && len <= held));
    FUZZ_CHECK(v.Length() <= held);
    uint8_t out[24];
    for (size_t off : {size_t(0), size_t(13), size_t(v.Length()) - 1, size_t(v.Length()), size_t(65530)}) {
        const size_t got = v.copyOut(off, out, sizeof out);
        FUZZ_CHECK(got <= sizeof out && (got == 0 || off + got <= v.Length()));
        FUZZ_CHECK(v.u32(off) == 0 || off + 4 <= v.Length());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;
    Fuzz::Input in(data, size);
    const uint8_t scene = in.u8();
    rig->Begin(scene & 2);

    Fuzz::Head head(HeadNode);
    head.Priority = (scene & 1) ? 100 : 0;
    head.AutoGetData = scene & 4;
    rig->Attach(head);
    int lines = 0;
    head.OnData = [&lines](TConHead*, TNodes, const TConMsgView& m) {
        FUZZ_CHECK(m.valid());
        ++lines;
    };
    head.SetActive(true);

    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView v(p, held);
        checkView(v, p, held);
        rig->ex.Send(&rig->link, HeadNode, false, v);
        if (scene & 8)
            head.TimerTick(nullptr);   // the watchdog between messages
    });

    for (const TConMsgView& stored : {head.VersionMsg(), head.FpgaVersionMsg(), head.UserCfgMsg()})
        FUZZ_CHECK(stored.Length() == 0 || stored.valid());
    rig->End({&head});
    return 0;
}
