// What any head may send to the spectrum controller: alives (listed or rebooted), records, head
// and test data, and sweeps whose count says more or less than they hold. The first byte sets
// the scene (logging, a head chosen and which).

#include "service_head_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    ServiceHeadFuzz::Rig<TConSpectrum> rig(in.u8());
    rig.con.OnSpectrum = [&](TConSpectrum*, TNodes, const TSpectReplyRec& s) {
        FUZZ_CHECK(s.Points() <= s.Count);
        FUZZ_CHECK(s.Levels.size() == size_t(s.Points()) * HeadSpectrum::LevelsPerPoint);
        ++rig.events;
    };
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        rig.deliver(p, held, HeadSpectrum::CmdSize, HeadSpectrum::SubCommand);
    });
    return 0;
}
