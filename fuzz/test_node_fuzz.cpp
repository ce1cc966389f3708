// What any head may send to the test controller: alives, records, head data, spectrum data and
// test replies, short, cut into parts or aborted. The first byte sets the scene (logging, a head
// chosen and which).

#include "service_head_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    ServiceHeadFuzz::Rig<TConTest> rig(in.u8());
    rig.con.OnTest = [&](TConTest*, TNodes, const TTestReplyRec& r) { rig.events += int(r.Samples.size() == 500); };
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        rig.deliver(p, held, HeadTest::CmdSize, HeadTest::SubCommand);
    });
    return 0;
}
