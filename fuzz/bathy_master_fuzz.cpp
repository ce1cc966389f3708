// Bathy messages reaching the master of a node: from its head (data, configuration) and what a
// peer or a stray sender may put on its list (parameters, modes, profile notices, requests and
// columns). The first byte sets the scene (logging, image type, depth alarm).

#include "bathy_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    BathyFuzz::Rig rig(in.u8());
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { rig.deliver(*rig.master, p, held); });
    return 0;
}
